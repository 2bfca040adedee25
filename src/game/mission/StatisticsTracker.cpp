/*
 * Keeps a flight's score in two places: per-pilot counters held by the pilot table, and a linked
 * chain of mission records whose newest is current. startMission clears the per-mission counters,
 * pushes a record and fills it from the objectives file. Setters then move the objective counters,
 * updateObjectives turns them into states, and endMission pops the record. resolvePilotNumber sits
 * on top and may advance a roster cursor of the current record, so its answer depends on earlier
 * calls.
 */
#include "game/mission/StatisticsTracker.h"

#include <cstdio>
#include <cstring>

#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/engine/StrDup.h"
#include "engine/graphics/Random.h"
#include "game/mission/CampaignHooks.h"
#include "game/mission/PilotTable.h"

namespace StatisticsTracker {

namespace {

constexpr uint32_t kMissionForm = iffTag("MISN");
constexpr uint32_t kNameChunk = iffTag("NAME");
constexpr uint32_t kObjectivesForm = iffTag("MOBJ");
constexpr uint32_t kObjectiveCountChunk = iffTag("NUMO");
constexpr uint32_t kObjectiveChunk = iffTag("MOBJ");
constexpr uint32_t kRostersForm = iffTag("PLTS");
constexpr uint32_t kRosterChunk = iffTag("SQDN");
constexpr uint32_t kKillBoardForm = iffTag("DBLK");
constexpr uint32_t kKillBoardChunk = iffTag("PLST");
constexpr int32_t kObjectiveWords = 9;
constexpr int32_t kLocationRoom = 256;
constexpr int32_t kNameRoom = 256;

// Top of the chain linked through previous. It owns the records below it too, so dropping this
// pointer without endMission would leak them.
constinit MissionStatistics* current = nullptr;

// Keeps a null pointer away from the %s formats and from strDup.
const char* printable(const char* text) { return text != nullptr ? text : "(null)"; }

// The detour through unsigned makes the largest value wrap to the smallest; a plain signed ++
// would be undefined there.
void increment(int32_t& value) { value = int32_t(uint32_t(value) + 1u); }
void decrement(int32_t& value) { value = int32_t(uint32_t(value) - 1u); }

// Objectives come from new[], the number lists from the memory manager, so each needs its own way
// of freeing. Pointers and counts are cleared together because the record may live on, empty,
// after a failed read.
void freeArrays(MissionStatistics& record) {
  delete[] record.objectives;
  record.objectives = nullptr;
  record.objectiveCount = 0;
  MemoryManager::free(record.killBoard);
  record.killBoard = nullptr;
  record.killBoardCount = 0;
  for (int32_t list = 0; list < kRosterCount; ++list) {
    MemoryManager::free(record.rosters[list]);
    record.rosters[list] = nullptr;
    record.rosterCounts[list] = 0;
    record.rosterCursors[list] = 0;
  }
}

// Does not unlink the record: the caller must have moved current off it first.
void freeRecord(MissionStatistics* record) {
  freeArrays(*record);
  MemoryManager::free(record->fileName);
  delete record;
}

// Pilot numbers filling the rest of the entered chunk (n of them).
int32_t* readPilotNumbers(Iff& iff, int32_t n) { return n > 0 ? iff.readInt32Array(n, nullptr) : nullptr; }

// Fills the record as it goes and stops at the first fault, so false can leave it half read;
// startMission then empties it. The three inner forms are optional, and each missing one leaves
// its defaults in place.
bool readObjectives(Iff& iff, MissionStatistics& record) {
  char location[kLocationRoom];
  // Fatal may return, so the lambda answers false and a caller can report and leave in one
  // statement.
  auto fail = [&](const char* what) {
    Fatal("StatisticsTracker::startMission - (DB) %s in the objectives of %s (%s)", what,
          printable(record.fileName), iff.describeLocation(location, kLocationRoom));
    return false;
  };
  iff.goToTop();
  if (!iff.seek(kMissionForm, Iff::kFormOnly | Iff::kEnter)) return fail("no FORM MISN");

  if (iff.seek(kNameChunk, Iff::kChunkOnly | Iff::kRewind | Iff::kEnter)) {
    if (iff.getChunkLength() < 4) return fail("CHUNK NAME too short");
    record.nameId = iff.readInt32();
    iff.exitChunk();
  }

  if (iff.seek(kObjectivesForm, Iff::kFormOnly | Iff::kRewind | Iff::kEnter)) {
    if (!iff.seek(kObjectiveCountChunk, Iff::kChunkOnly | Iff::kEnter)) return fail("no CHUNK NUMO");
    if (iff.getChunkLength() < 4) return fail("CHUNK NUMO too short");
    const int32_t n = iff.readInt32();
    iff.exitChunk();
    // The count sizes the array: it must not promise more than is there.
    if (n < 0 || n > iff.getCount(Iff::kChunkOnly | Iff::kMatchTag, kObjectiveChunk))
      return fail("an objective count beyond its MOBJ chunks");
    // With no objectives the pointer stays null, which is harmless because objectiveOf lets no
    // index past a count of 0.
    if (n > 0) record.objectives = new (MM_HERE) MissionObjective[size_t(n)];
    record.objectiveCount = n;
    for (int32_t i = 0; i < n; ++i) {
      if (!iff.seek(kObjectiveChunk, Iff::kChunkOnly | Iff::kEnter)) return fail("a missing CHUNK MOBJ");
      // Nine words make 36 bytes. The check comes before the first read so that the run of
      // readInt32 calls below stays inside the chunk.
      if (iff.getChunkLength() < kObjectiveWords * 4) return fail("a CHUNK MOBJ too short");
      MissionObjective& objective = record.objectives[i];
      // Reduced to 0 or 1 before it is stored in a byte: a plain cast would turn 256 into 0.
      objective.disabled = iff.readInt32() != 0 ? 1 : 0;
      objective.category = iff.readInt32();
      objective.textId = iff.readInt32();
      objective.unused = iff.readInt32();
      objective.state = iff.readInt32();
      objective.tracked = iff.readInt32() != 0 ? 1 : 0;
      objective.total = iff.readInt32();
      objective.needed = iff.readInt32();
      objective.count = iff.readInt32();
      iff.exitChunk();
    }
    iff.exitForm();
  }

  if (iff.seek(kRostersForm, Iff::kFormOnly | Iff::kRewind | Iff::kEnter)) {
    while (iff.seek(kRosterChunk, Iff::kChunkOnly | Iff::kEnter)) {
      const int32_t length = iff.getChunkLength();
      if (length < 4) return fail("a CHUNK SQDN too short");
      const int32_t list = iff.readInt32();
      if (list < 0 || list >= kRosterCount) return fail("a roster index outside 0..5");
      // The roster index takes the first word. A length of 24 gives 24 / 4 - 1 = 5 pilots, and a
      // length of 4 gives 0, an empty roster.
      const int32_t n = length / 4 - 1;
      // A roster given twice keeps the later one.
      MemoryManager::free(record.rosters[list]);
      record.rosters[list] = readPilotNumbers(iff, n);
      // The count follows the pointer, so a count above 0 means there is an array. nextFromRoster
      // and setRosterEntry check only the count and rely on this.
      record.rosterCounts[list] = record.rosters[list] != nullptr ? n : 0;
      record.rosterCursors[list] = 0;
      iff.exitChunk();
    }
    iff.exitForm();
  }

  if (iff.seek(kKillBoardForm, Iff::kFormOnly | Iff::kRewind | Iff::kEnter)) {
    if (iff.seek(kKillBoardChunk, Iff::kChunkOnly | Iff::kEnter)) {
      // No minimum length is needed here: fewer than 4 bytes give 0 pilots and a null list.
      const int32_t n = iff.getChunkLength() / 4;
      record.killBoard = readPilotNumbers(iff, n);
      record.killBoardCount = record.killBoard != nullptr ? n : 0;
      // The kill board looks each one up in the pilot table.
      for (int32_t i = 0; i < record.killBoardCount; ++i) {
        const int32_t pilot = record.killBoard[i];
        // The upper bound is inclusive, as in startMission's loop: with a count of 100, pilot 100
        // passes and 101 is fatal.
        if (pilot < 0 || pilot > PilotTable::getCount()) {
          Fatal(
              "StatisticsTracker::startMission - (DB) kill board pilot %d out of range [0,%d] in the objectives of %s",
              int(pilot), int(PilotTable::getCount()), printable(record.fileName));
          return false;
        }
      }
      iff.exitChunk();
    }
    iff.exitForm();
  }
  iff.exitForm();
  return true;
}

// The common gate of the objective setters. The pointer is good only until the record ends, so it
// is fetched anew for each call.
MissionObjective* objectiveOf(int32_t objective) {
  if (current == nullptr || objective < 0 || objective >= current->objectiveCount) return nullptr;
  return &current->objectives[objective];
}

// The hooks the series controller calls: the pilot table alone.
void loadPilotTable() { PilotTable::load(); }
void freePilotTable() { PilotTable::free(); }
void startMissionByName(const char* missionFileName) { startMission(missionFileName); }

}  // namespace

// Clearing first lets a second install start from fresh state.
void install() {
  reset();
  PilotTable::load();
}

// Each endMission pops one record, so the loop ends once the oldest one is gone.
void reset() {
  PilotTable::free();
  while (current != nullptr) endMission();
}

void remove() { reset(); }

void installHooks() {
  CampaignHooks::Services& services = CampaignHooks::services();
  services.resetStatistics = reset;
  services.loadPilots = loadPilotTable;
  services.freePilots = freePilotTable;
  services.startMissionStatistics = startMissionByName;
  services.endMissionStatistics = endMission;
  services.missionResult = getMissionResult;
}

// Each service is compared before it is cleared, so one that has since been replaced by another
// module stays in place.
void removeHooks() {
  CampaignHooks::Services& services = CampaignHooks::services();
  if (services.resetStatistics == reset) services.resetStatistics = nullptr;
  if (services.loadPilots == loadPilotTable) services.loadPilots = nullptr;
  if (services.freePilots == freePilotTable) services.freePilots = nullptr;
  if (services.startMissionStatistics == startMissionByName) services.startMissionStatistics = nullptr;
  if (services.endMissionStatistics == endMission) services.endMissionStatistics = nullptr;
  if (services.missionResult == getMissionResult) services.missionResult = nullptr;
  remove();
}

void startMission(const char* missionFileName) {
  // The objectives file is named after the mission file without its
  // extension.
  char name[kNameRoom];
  std::snprintf(name, sizeof name, "%s", printable(missionFileName));
  // Cuts at the first dot: both "raid.msn" and "raid.v2.msn" give "raid". The uncut name is still
  // what the record keeps for its reports.
  if (char* dot = std::strchr(name, '.')) *dot = 0;
  Iff iff;
  // Optional, because a mission without objectives is allowed; the null passed on below then leads
  // to an empty record.
  const bool found = iff.open(FileName(FT_MISSION, name).get(), Iff::kOptional);
  startMission(missionFileName, found ? &iff : nullptr);
}

// The record is pushed before anything is read, so it is current whichever value comes back. Each
// call therefore needs its own endMission, even after false.
bool startMission(const char* missionFileName, Iff* objectives) {
  // Kills and counter 1 run over the whole campaign; the rest are the
  // mission's.
  for (int32_t pilot = 0; pilot <= PilotTable::getCount(); ++pilot) {
    // The loop includes the pilot whose number equals the count; numbers without a record are
    // skipped.
    if (PilotStatistics* record = PilotTable::getStatisticsRecord(pilot)) {
      record->counter2 = 0;
      record->counter3 = 0;
      record->bulletsFired = 0;
      record->missilesFired = 0;
    }
  }
  auto* record = new (MM_HERE) MissionStatistics;
  record->fileName = strDup(printable(missionFileName));
  record->previous = current;
  current = record;
  if (objectives == nullptr) {
    char name[kNameRoom];
    std::snprintf(name, sizeof name, "%s", printable(missionFileName));
    if (char* dot = std::strchr(name, '.')) *dot = 0;
    Warning("Mission %s missing mission objective info! Creating dummy stats and objectives\n", name);
    // A missing file is not a failure: the record stands with no objectives, no rosters and an
    // undecided result.
    return true;
  }
  if (!readObjectives(*objectives, *record)) {
    // What was read of a broken file goes; the mission runs on an empty
    // record should the report return.
    freeArrays(*record);
    // The name is read before the parts that can fail later, and freeArrays does not touch it. The
    // file name and the previous link must stay, since endMission needs them.
    record->nameId = -1;
    return false;
  }
  return true;
}

void endMission() {
  MissionStatistics* ended = current;
  if (ended == nullptr) return;
  // Moved before the record is freed, so current never points at freed memory.
  current = ended->previous;
  freeRecord(ended);
}

MissionStatistics* getMissionStatistics() { return current; }

int32_t getMissionResult() { return current != nullptr ? current->result : kResultUndecided; }

void setMissionResult(int32_t result) {
  if (current != nullptr) current->result = result;
}

// Works on disabled objectives too, so one that is enabled later already shows its proper state.
void updateObjectives() {
  if (current == nullptr) return;
  for (int32_t i = 0; i < current->objectiveCount; ++i) {
    MissionObjective& objective = current->objectives[i];
    // Untracked objectives keep whatever state the setters gave them.
    if (!objective.tracked) continue;
    // A total of 0 or less has no percent to give (and must not divide).
    if (objective.total <= 0) {
      objective.percent = 0.0f;
      continue;
    }
    const float total = float(objective.total);
    objective.percent = float(objective.count) * 100.0f / total;
    // A failure a script set is final: the counters do not undo it.
    if (objective.state == kObjectiveFailed) continue;
    // With total 8 and needed 6 the mark is 75: count 5 gives 62.5, in progress, and count 6 gives
    // 75, complete. Both sides use the same formula, so a count equal to needed reaches the mark.
    // A completed objective falls back to in progress if its count drops again.
    objective.state =
        objective.percent >= float(objective.needed) * 100.0f / total ? kObjectiveComplete : kObjectiveInProgress;
  }
}

// A pilot number without a record is ignored, so callers need not check it. The total carries over
// from mission to mission.
void countKill(int32_t pilot) {
  if (PilotStatistics* r = PilotTable::getStatisticsRecord(pilot)) ++r->kills;
}
void countBulletFired(int32_t pilot) {
  if (PilotStatistics* r = PilotTable::getStatisticsRecord(pilot)) ++r->bulletsFired;
}
void countMissileFired(int32_t pilot) {
  if (PilotStatistics* r = PilotTable::getStatisticsRecord(pilot)) ++r->missilesFired;
}
void countCounter1(int32_t pilot) {
  if (PilotStatistics* r = PilotTable::getStatisticsRecord(pilot)) ++r->counter1;
}
// Starts from 0 again with each startMission, unlike counter 1.
void countCounter2(int32_t pilot) {
  if (PilotStatistics* r = PilotTable::getStatisticsRecord(pilot)) ++r->counter2;
}
void countCounter3(int32_t pilot) {
  if (PilotStatistics* r = PilotTable::getStatisticsRecord(pilot)) ++r->counter3;
}

// Hands out a copy: later shots and kills do not show in it.
PilotStatistics getStatistics(int32_t pilot) {
  const PilotStatistics* r = PilotTable::getStatisticsRecord(pilot);
  return r != nullptr ? *r : PilotStatistics{};
}

// On a tracked objective with a total above 0 this lasts only while the counters agree, because
// updateObjectives works the state out again.
bool objectiveSetComplete(int32_t objective) {
  MissionObjective* o = objectiveOf(objective);
  if (o != nullptr) o->state = kObjectiveComplete;
  return o != nullptr;
}
// Sticks even on a tracked objective, since updateObjectives passes over failed ones. Of the
// setters here, only objectiveSetComplete lifts it.
bool objectiveSetFailure(int32_t objective) {
  MissionObjective* o = objectiveOf(objective);
  if (o != nullptr) o->state = kObjectiveFailed;
  return o != nullptr;
}
bool objectiveIncrementCount(int32_t objective) {
  MissionObjective* o = objectiveOf(objective);
  if (o != nullptr) increment(o->count);
  return o != nullptr;
}
// May go below 0, which gives a negative percent.
bool objectiveDecrementCount(int32_t objective) {
  MissionObjective* o = objectiveOf(objective);
  if (o != nullptr) decrement(o->count);
  return o != nullptr;
}
// Any value is taken. With 0 or less, updateObjectives shows 0 percent and leaves the state alone.
bool objectiveSetTotal(int32_t objective, int32_t value) {
  MissionObjective* o = objectiveOf(objective);
  if (o != nullptr) o->total = value;
  return o != nullptr;
}
bool objectiveIncrementTotal(int32_t objective) {
  MissionObjective* o = objectiveOf(objective);
  if (o != nullptr) increment(o->total);
  return o != nullptr;
}
// Going from 1 to 0 freezes the state as it was at the last update.
bool objectiveDecrementTotal(int32_t objective) {
  MissionObjective* o = objectiveOf(objective);
  if (o != nullptr) decrement(o->total);
  return o != nullptr;
}
bool objectiveEnable(int32_t objective) {
  MissionObjective* o = objectiveOf(objective);
  if (o != nullptr) o->disabled = 0;
  return o != nullptr;
}
bool objectiveDisable(int32_t objective) {
  MissionObjective* o = objectiveOf(objective);
  if (o != nullptr) o->disabled = 1;
  return o != nullptr;
}
// A needed value of 0 sets the mark at 0 percent, so a tracked objective with count 0 and a total
// above 0 completes at the next update.
bool objectiveSetNeeded(int32_t objective, int32_t value) {
  MissionObjective* o = objectiveOf(objective);
  if (o != nullptr) o->needed = value;
  return o != nullptr;
}
// Can put a completed tracked objective back in progress at the next update.
bool objectiveIncrementNeeded(int32_t objective) {
  MissionObjective* o = objectiveOf(objective);
  if (o != nullptr) increment(o->needed);
  return o != nullptr;
}
bool objectiveDecrementNeeded(int32_t objective) {
  MissionObjective* o = objectiveOf(objective);
  if (o != nullptr) decrement(o->needed);
  return o != nullptr;
}

int32_t getRosterCount(int32_t list) {
  if (current == nullptr || list < 0 || list >= kRosterCount) return 0;
  return current->rosterCounts[list];
}

// Each successful call uses up an entry: a roster of 7, 9, 12 gives 7, 9, 12 and then 7 again.
int32_t nextFromRoster(int32_t list) {
  if (current == nullptr) {
    Fatal("StatisticsTracker::nextFromRoster - no mission to take a pilot of roster %d from", int(list));
    return 0;
  }
  if (list < 0 || list >= kRosterCount) {
    Fatal("StatisticsTracker::nextFromRoster - (DB) roster %d out of range [0,%d] in mission %s", int(list),
          int(kRosterCount - 1), printable(current->fileName));
    return 0;
  }
  const int32_t n = current->rosterCounts[list];
  if (n <= 0) {
    Fatal("StatisticsTracker::nextFromRoster - (DB) roster %d of mission %s is empty", int(list),
          printable(current->fileName));
    return 0;
  }
  int32_t& cursor = current->rosterCursors[list];
  // The wrap happens here and not after the advance, so between calls the cursor may rest at n,
  // one past the last entry.
  if (cursor < 0 || cursor >= n) cursor = 0;
  return current->rosters[list][cursor++];
}

// Replaces an existing entry and cannot lengthen the roster. The cursor stays put, so a change
// behind it is drawn only in the next round.
bool setRosterEntry(int32_t list, int32_t i, int32_t pilot) {
  if (current == nullptr || list < 0 || list >= kRosterCount || i < 0 || i >= current->rosterCounts[list])
    return false;
  current->rosters[list][i] = pilot;
  return true;
}

bool setKillBoardEntry(int32_t i, int32_t pilot) {
  if (current == nullptr || i < 0 || i >= current->killBoardCount) return false;
  current->killBoard[i] = pilot;
  return true;
}

}  // namespace StatisticsTracker

// Numbers 125 to 129 can give a different pilot on each call, so a caller should resolve once and
// keep the result.
int32_t resolvePilotNumber(int32_t n) {
  // The random picks scale the generator's 0..32767 with integer division,
  // so the top pilot comes only with its largest number.
  constexpr int32_t kFromRoster0 = 125;
  constexpr int32_t kFromRoster2 = 126;
  constexpr int32_t kFromRoster1 = 127;
  constexpr int32_t kRandomPilot = 128;
  constexpr int32_t kWideRandomPilot = 129;
  constexpr int32_t kRandomFirst = 86;
  constexpr int32_t kRandomSpan = 5;
  constexpr int32_t kWideFirst = 99;
  constexpr int32_t kWideSpan = 15;
  switch (n) {
    case kFromRoster0:
      // An empty roster or no mission is fatal inside; should that return, the answer is pilot 0.
      return StatisticsTracker::nextFromRoster(0);
    case kFromRoster2:
      return StatisticsTracker::nextFromRoster(2);
    case kFromRoster1:
      return StatisticsTracker::nextFromRoster(1);
    case kRandomPilot:
      // A draw of 20000 gives 100000 / 32767 = 3, so pilot 89. Multiplying first matters: dividing
      // first would give 0 for nearly every draw.
      return kRandomFirst + randomNumber() * kRandomSpan / kRandomMax;
    case kWideRandomPilot:
      // The same draw of 20000 gives 300000 / 32767 = 9 here, so pilot 108.
      return kWideFirst + randomNumber() * kWideSpan / kRandomMax;
    default:
      // Passed through without a range check; the counting functions ignore a number that has no
      // record.
      return n;
  }
}
