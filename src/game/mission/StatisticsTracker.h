// StatisticsTracker: the pilot table of the campaign (read once from
// "pilots", PilotTable.h), a statistics record per pilot (kills, three
// counters, bullets and missiles fired) and the current mission's
// statistics: its objectives, the squadron rosters anonymous pilots are
// drawn from, the kill board list and the result.
//
// Who calls what:
// - the series controller resets the module and loads the pilot table, and
//   frees it when it goes (through CampaignHooks, which installHooks fills);
// - a mission starts its record when its file is read and ends it when the
//   mission goes; records nest, so the end brings back the record that was
//   current at the start;
// - the flight counts shots, missiles and kills by pilot number; a number
//   outside 0..N (N the pilot count; nothing while no table is loaded)
//   counts nothing;
// - the SF_ objective commands move the objective counters; the objectives
//   viewer recomputes the tracked ones each frame (updateObjectives).
//
// The objectives file ("mission\<mission name>.iff", its name being the
// mission file's up to the first "."), optional:
//     FORM MISN {
//       [NAME { int32 mission name string number }]
//       [FORM MOBJ { NUMO { int32 n }, n x MOBJ { nine int32 } }]
//       [FORM PLTS { SQDN { int32 roster 0..5, pilot numbers } ... }]
//       [FORM DBLK { PLST { pilot numbers (0..N) } }]
//     }
// It is untrusted: the objective count must lie in 0 to the MOBJ chunks
// present, every chunk must be long enough, roster indices lie in 0..5 and
// kill board pilots in 0..N; anything else is a fatal report.
//
// Objective and roster setters take indices from scripts: an index outside
// the record changes nothing and answers false, so that the command can
// report it in its own words.
//
// Main thread only.
#pragma once

#include <cstdint>

class Iff;

namespace StatisticsTracker {

// The statistics record of a pilot: kills, counters 1 to 3, bullets fired,
// missiles fired (zeros outside the table).
struct PilotStatistics {
  uint32_t kills = 0;
  uint32_t counter1 = 0;
  uint32_t counter2 = 0;
  uint32_t counter3 = 0;
  uint32_t bulletsFired = 0;
  uint32_t missilesFired = 0;
};

constexpr int32_t kObjectiveInProgress = 0;
constexpr int32_t kObjectiveFailed = 1;
constexpr int32_t kObjectiveComplete = 2;

struct MissionObjective {
  uint8_t disabled = 0;  // a disabled objective is not listed
  int32_t category = 0;  // 1 to 3: the objectives viewer's three groups
  int32_t textId = 0;    // string number in "Objectives"
  int32_t unused = 0;
  int32_t state = kObjectiveInProgress;
  uint8_t tracked = 0;  // the state follows the counters; the percent is shown
  int32_t total = 0;
  int32_t needed = 0;  // total needed for success
  int32_t count = 0;
  float percent = 0.0f;
};

constexpr int32_t kResultUndecided = 0;
constexpr int32_t kResultFailure = 1;
constexpr int32_t kResultSuccess = 2;
constexpr int32_t kRosterCount = 6;

struct MissionStatistics {
  char* fileName = nullptr;  // the mission file's name, for reports (heap)
  int32_t nameId = -1;       // string number in "Mission Names"; -1 none
  int32_t objectiveCount = 0;
  MissionObjective* objectives = nullptr;
  int32_t result = kResultUndecided;
  int32_t* killBoard = nullptr;
  int32_t killBoardCount = 0;
  int32_t* rosters[kRosterCount] = {};
  int32_t rosterCounts[kRosterCount] = {};
  int32_t rosterCursors[kRosterCount] = {};
  MissionStatistics* previous = nullptr;
};

// Clears the table and the mission records, then loads "pilots".
void install();
// Frees the pilot table and every mission record.
void reset();
void remove();
// Fills the pilot and statistics services of CampaignHooks; removeHooks
// clears those that are still this module's and frees everything.
void installHooks();
void removeHooks();

// A new mission record, read from the mission's objectives file; it
// becomes current and remembers the one before.
void startMission(const char* missionFileName);
// The same from an open objectives file (null: the file is missing).
// False when a fatal report returned; the record is current all the same.
bool startMission(const char* missionFileName, Iff* objectives);
// The record before the current one becomes current again; the ended one is
// freed. Without a record nothing happens.
void endMission();
// The current record, null outside a mission.
MissionStatistics* getMissionStatistics();
int32_t getMissionResult();
void setMissionResult(int32_t result);

// Tracked objectives: percent := count * 100 / total; complete when the
// percent reaches needed * 100 / total, else in progress. A total of 0 or
// less gives percent 0 and keeps the state; a failure stays a failure.
void updateObjectives();

// Counters, each for a pilot number.
void countKill(int32_t pilot);
void countBulletFired(int32_t pilot);
void countMissileFired(int32_t pilot);
void countCounter1(int32_t pilot);
void countCounter2(int32_t pilot);
void countCounter3(int32_t pilot);
PilotStatistics getStatistics(int32_t pilot);

// Objective setters of the current record (false: no such objective).
bool objectiveSetComplete(int32_t objective);
bool objectiveSetFailure(int32_t objective);
bool objectiveIncrementCount(int32_t objective);
bool objectiveDecrementCount(int32_t objective);
bool objectiveSetTotal(int32_t objective, int32_t value);
bool objectiveIncrementTotal(int32_t objective);
bool objectiveDecrementTotal(int32_t objective);
bool objectiveEnable(int32_t objective);
bool objectiveDisable(int32_t objective);
bool objectiveSetNeeded(int32_t objective, int32_t value);
bool objectiveIncrementNeeded(int32_t objective);
bool objectiveDecrementNeeded(int32_t objective);

// Rosters (0 to 5) and the kill board list of the current record.
int32_t getRosterCount(int32_t list);
// The entry at the roster's cursor, which advances; an exhausted roster
// starts again at its first entry. An empty roster, a roster outside 0..5
// or no mission at all is fatal (0 if the report returns).
int32_t nextFromRoster(int32_t list);
bool setRosterEntry(int32_t list, int32_t i, int32_t pilot);
bool setKillBoardEntry(int32_t i, int32_t pilot);

}  // namespace StatisticsTracker

// The pilot number a mission names: 125 the next pilot of roster 0, 126 of
// roster 2, 127 of roster 1, 128 a random pilot 86 to 91, 129 one of 99 to
// 114 (the top one only when the generator gives its largest number); any
// other number is itself.
int32_t resolvePilotNumber(int32_t n);
