/*
 * Checks the pilot table and the mission statistics by writing small IFF files, loading them
 * through the game's own readers and looking at the resulting records. Most tests build a source
 * struct, let a databuild writer turn it into a file, then call PilotTable::load or
 * StatisticsTracker::startMission. The table and the stack of mission records are shared module
 * state, so tests load pilots before crediting counters or checking kill boards, and the fixture
 * clears that state afterwards. Broken files are tested by expecting the process to exit with code
 * 1 and a given message. The last test reaches the same module through a running campaign.
 */
#include "game/mission/StatisticsTracker.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "databuild/IffWriter.h"
#include "databuild/PilotWriter.h"
#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/graphics/Random.h"
#include "game/flight/PilotData.h"
#include "game/mission/StatisticsCampaignFixture.h"
#include "game/mission/CampaignHooks.h"
#include "game/mission/PilotTable.h"
#include "host/DebugOutput.h"
#include "support/DataFileFixture.h"

namespace {

using databuild::MissionObjectivesSource;
using databuild::ObjectiveSource;
using databuild::PilotSource;
using databuild::PilotsSource;
using StatisticsTracker::MissionObjective;
using StatisticsTracker::MissionStatistics;

// Objectives that name the mission and nothing else.
MissionObjectivesSource namedMission(int32_t nameId) {
  MissionObjectivesSource source;
  source.nameId = nameId;
  return source;
}

// Gives each test a data directory that the tree file system searches, with disc 1 mounted, no
// campaign hooks left over and debug output captured. The helpers write into that directory under
// the paths the loaders read.
class StatisticsTrackerTest : public DataFileFixture {
 protected:
  // The base SetUp has to run first because it provides the directory registered below. The
  // capture is started here so that a test can search the warnings of a mission start.
  void SetUp() override {
    DataFileFixture::SetUp();
    FileName::registerTypes(fileTypeTable, kFileTypeCount);
    TreeFile::addSearchDirectory(directory.string().c_str(), 0);
    TreeFile::setMountedDisc(1);
    CampaignHooks::reset();
    host::startDebugCapture();
  }
  // The module is cleared before the base fixture is torn down, so no mission record or pilot
  // table reaches the next test.
  void TearDown() override {
    StatisticsTracker::remove();
    DataFileFixture::TearDown();
  }

  void writePilots(const PilotsSource& source) { write("pilots/pilots.iff", databuild::pilotsFile(source)); }
  void loadPilots(const PilotsSource& source) {
    writePilots(source);
    PilotTable::load();
  }
  void writeObjectives(const std::string& mission, const MissionObjectivesSource& source) {
    write("mission/" + mission + ".iff", databuild::objectivesFile(source));
  }
  // The mission "m.mis" with these objectives, started.
  MissionStatistics* startWith(const std::vector<ObjectiveSource>& objectives) {
    // Calling this again overwrites mission/m.iff but does not end the running mission. A test
    // that loops over it calls endMission itself, or the records would nest.
    MissionObjectivesSource source;
    source.objectives = objectives;
    writeObjectives("m", source);
    StatisticsTracker::startMission("m.mis");
    return StatisticsTracker::getMissionStatistics();
  }

  static PilotSource pilot(uint32_t number, const std::string& name) {
    PilotSource p;
    p.number = number;
    p.name = name;
    // The comm set names end in their disc number, so an expected "third3" shows at once that disc
    // 3 was used.
    p.commSets = {name + "1", name + "2", name + "3"};
    return p;
  }
};
using StatisticsTrackerDeathTest = StatisticsTrackerTest;

// The table is indexed by pilot number with valid records 0 to N, where N is NUM_. Since record 0
// has no form, a file with NUM_ = 3 carries two forms, and with pilots 3 and 1 given, record 2 is
// left empty.
TEST_F(StatisticsTrackerTest, PilotsGoWhereTheirNumbersSayNotWhereTheirFormsStand) {
  // NUM_ = 3 reads two forms: pilots 3 and 1, in that order.
  PilotsSource source;
  source.count = 3;
  source.pilots = {pilot(3, "third"), pilot(1, "first")};
  source.pilots[0].valueA = 11;
  source.pilots[0].callsign = 42;
  source.pilots[0].valueB = 12;
  // Each value differs from the others, so a swapped or shifted field shows up. valueCId counts
  // from 1, which makes C1 = 21 and C6 = 26, the 20 + i of the check below.
  source.pilots[0].valuesC = {21, 22, 23, 24, 25, 26};
  source.pilots[0].squadron = 2;
  source.pilots[0].statistics = {7, 6, 5, 4, 3, 2};
  // Pilot 1 is still expected to load as "first", so the loader must accept a pilot form whose
  // type and data chunk tag are not the usual ones.
  source.pilots[1].formType = "OTHR";
  source.pilots[1].chunkTag = "INFO";
  loadPilots(source);

  ASSERT_TRUE(PilotTable::isLoaded());
  EXPECT_EQ(PilotTable::getCount(), 3);
  const PilotData* third = PilotTable::getPilot(3);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->ids[PilotTable::kNumberId], 3);
  EXPECT_EQ(third->ids[PilotTable::kValueAId], 11);
  EXPECT_EQ(third->ids[PilotData::kCallsignId], 42);
  EXPECT_EQ(third->ids[PilotTable::kValueBId], 12);
  for (int32_t i = 1; i <= 6; ++i) EXPECT_EQ(third->ids[PilotTable::valueCId(i)], 20 + i) << "C" << i;
  EXPECT_EQ(third->ids[PilotTable::kSquadronId], 2);
  // A filled record holds 0 in the dead and spare ids, while a record that no form filled holds -1
  // in every id.
  EXPECT_EQ(third->ids[PilotTable::kDeadId], 0);
  EXPECT_EQ(third->ids[PilotTable::kSpareId], 0);
  EXPECT_STREQ(PilotTable::getName(3), "third");
  EXPECT_STREQ(PilotTable::getName(1), "first");
  // The six statistics of the file are carried into the pilot's counters: the first becomes kills,
  // the second counter 1 and the last missiles fired.
  const StatisticsTracker::PilotStatistics carried = StatisticsTracker::getStatistics(3);
  EXPECT_EQ(carried.kills, 7u);
  EXPECT_EQ(carried.counter1, 6u);
  EXPECT_EQ(carried.missilesFired, 2u);

  // Pilot 2 was in no form: an empty record.
  const PilotData* second = PilotTable::getPilot(2);
  ASSERT_NE(second, nullptr);
  for (int32_t id : second->ids) EXPECT_EQ(id, -1);
  EXPECT_EQ(PilotTable::getName(2), nullptr);
  // With N = 3 the last record is 3, so 4 and -1 lie just outside and give null, unlike the empty
  // record 2, which exists.
  EXPECT_EQ(PilotTable::getPilot(4), nullptr);
  EXPECT_EQ(PilotTable::getPilot(-1), nullptr);

  // The comm set of the disc mounted now; an unknown disc gives the first.
  EXPECT_STREQ(PilotTable::getCommSetName(3), "third1");
  // The disc is changed without reloading the pilots, so the name must be picked at the time of
  // the call. The two-argument form below names the disc itself and ignores the mounted one.
  TreeFile::setMountedDisc(3);
  EXPECT_STREQ(PilotTable::getCommSetName(3), "third3");
  EXPECT_STREQ(PilotTable::getCommSetName(1, 2), "first2");
  EXPECT_STREQ(PilotTable::getCommSetName(1, 9), "first1");

  PilotTable::free();
  EXPECT_FALSE(PilotTable::isLoaded());
  EXPECT_EQ(PilotTable::getCount(), 0);
}

// Builds the file by hand because the test needs chunks between the pilot forms. The loader has to
// find two forms for NUM_ = 3 without counting the NOTE chunks as pilots.
TEST_F(StatisticsTrackerTest, ARepeatedNumberKeepsItsLaterFormAndOtherChunksAreStepped) {
  // NUM_ = 3 with pilot 2 given twice, loose chunks before and between the
  // forms: pilot 2 ends as its second form says, pilot 1 stays empty.
  auto addPilot = [](databuild::IffForm& root, uint32_t number, const std::string& name, uint32_t kills) {
    databuild::IffForm& form = root.form("PILT");
    databuild::IffChunk& data = form.chunk("DATA");
    data.u32(number);
    // Number, ten values and six statistics make 17 words, the 68 bytes a pilot chunk needs. The
    // kills come right after the ten values, at word 11 counted from 0.
    for (int32_t i = 0; i < 10; ++i) data.u32(uint32_t(i));
    data.u32(kills);
    for (int32_t i = 0; i < 5; ++i) data.u32(0);
    form.chunk("COMM").str(name).str(name + "1").str(name + "2").str(name + "3");
  };
  databuild::IffForm root("DATA");
  root.chunk("NUM_").i32(3);
  root.chunk("NOTE").i32(1);
  addPilot(root, 2, "old", 4);
  root.chunk("NOTE").i32(2);
  addPilot(root, 2, "new", 9);
  write("pilots/pilots.iff", root.bytes());
  PilotTable::load();
  ASSERT_TRUE(PilotTable::isLoaded());
  EXPECT_STREQ(PilotTable::getName(2), "new");
  EXPECT_STREQ(PilotTable::getCommSetName(2, 3), "new3");
  // The later form replaces the statistics too: kills are 9, neither the old 4 nor the sum 13.
  EXPECT_EQ(StatisticsTracker::getStatistics(2).kills, 9u);
  EXPECT_EQ(PilotTable::getName(1), nullptr);
  EXPECT_EQ(StatisticsTracker::getStatistics(1).kills, 0u);

  // NUM_ = 1 holds no pilot forms: a table of the unused record 0 and an
  // empty pilot 1.
  PilotsSource none;
  none.count = 1;
  // The second load comes without a free in between and must replace the table, so the count drops
  // from 3 to 1 and "new" is gone.
  loadPilots(none);
  ASSERT_TRUE(PilotTable::isLoaded());
  EXPECT_EQ(PilotTable::getCount(), 1);
  EXPECT_EQ(PilotTable::getName(1), nullptr);
  EXPECT_EQ(PilotTable::getPilot(2), nullptr);
}

// A counter call for a number outside the table is ignored, with no error. Record 0 counts like
// the others although no pilot form can fill it.
TEST_F(StatisticsTrackerTest, CountersCreditOnlyPilotsOfTheTable) {
  // Without a table nothing counts.
  StatisticsTracker::countKill(1);
  EXPECT_EQ(StatisticsTracker::getStatistics(1).kills, 0u);

  loadPilots(databuild::numberedPilots(3));  // N = 4
  struct Case {
    const char* name;
    std::function<void(int32_t)> count;
    // The pointer to member lets one loop read whichever counter the case's function is meant to
    // raise.
    uint32_t StatisticsTracker::PilotStatistics::*field;
  };
  const Case cases[] = {
      {"kill", StatisticsTracker::countKill, &StatisticsTracker::PilotStatistics::kills},
      {"bullet", StatisticsTracker::countBulletFired, &StatisticsTracker::PilotStatistics::bulletsFired},
      {"missile", StatisticsTracker::countMissileFired, &StatisticsTracker::PilotStatistics::missilesFired},
      {"counter 1", StatisticsTracker::countCounter1, &StatisticsTracker::PilotStatistics::counter1},
      {"counter 2", StatisticsTracker::countCounter2, &StatisticsTracker::PilotStatistics::counter2},
      {"counter 3", StatisticsTracker::countCounter3, &StatisticsTracker::PilotStatistics::counter3},
  };
  for (const Case& c : cases) {
    // With N = 4 the numbers 0, 2 and 4 are credited, while -1 and 5 are dropped. The extra call
    // for 2 makes its count 2, which tells adding from setting to 1.
    for (int32_t number : {-1, 0, 2, 4, 5}) c.count(number);
    c.count(2);
    EXPECT_EQ(StatisticsTracker::getStatistics(0).*c.field, 1u) << c.name;
    EXPECT_EQ(StatisticsTracker::getStatistics(2).*c.field, 2u) << c.name;
    EXPECT_EQ(StatisticsTracker::getStatistics(4).*c.field, 1u) << c.name;
    EXPECT_EQ(StatisticsTracker::getStatistics(5).*c.field, 0u) << c.name;
    EXPECT_EQ(StatisticsTracker::getStatistics(-1).*c.field, 0u) << c.name;
  }

  // A mission's start keeps kills and counter 1 and zeroes the rest.
  StatisticsTracker::startMission("m.mis");
  const StatisticsTracker::PilotStatistics after = StatisticsTracker::getStatistics(2);
  EXPECT_EQ(after.kills, 2u);
  EXPECT_EQ(after.counter1, 2u);
  EXPECT_EQ(after.counter2, 0u);
  EXPECT_EQ(after.counter3, 0u);
  EXPECT_EQ(after.bulletsFired, 0u);
  EXPECT_EQ(after.missilesFired, 0u);
}

// Loads one file with every section filled and checks it field by field, then edits the kill board
// and a roster. The table has N = 11, so kill board pilot 10 is within range.
TEST_F(StatisticsTrackerTest, TheObjectivesFileFillsTheRecord) {
  loadPilots(databuild::numberedPilots(10));
  MissionObjectivesSource source;
  source.nameId = 7;
  // The first value, 5, and the sixth, 9, are flags and come out as 1 in disabled and tracked. The
  // other seven values arrive unchanged.
  ObjectiveSource first{5, 3, 12, 99, 1, 9, 8, 6, 4};
  source.objectives = std::vector<ObjectiveSource>{first, ObjectiveSource{}};
  // Roster 4 is given with two pilots and again with three. A count of 3 shows that the later one
  // replaces the first, where appending would give 5.
  source.rosters = {{4, {3, 5}}, {0, {9}}, {4, {8, 2, 1}}};
  source.killBoard = std::vector<int32_t>{10, 0, 4};
  writeObjectives("long", source);
  // The mission name is cut at its first dot, so this finds mission/long.iff. Cutting at the last
  // dot would look for long.mission.iff and yield an empty record.
  StatisticsTracker::startMission("long.mission.mis");

  const MissionStatistics* record = StatisticsTracker::getMissionStatistics();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->nameId, 7);
  ASSERT_EQ(record->objectiveCount, 2);
  const MissionObjective& o = record->objectives[0];
  EXPECT_EQ(o.disabled, 1);
  EXPECT_EQ(o.category, 3);
  EXPECT_EQ(o.textId, 12);
  EXPECT_EQ(o.unused, 99);
  EXPECT_EQ(o.state, 1);
  EXPECT_EQ(o.tracked, 1);
  EXPECT_EQ(o.total, 8);
  EXPECT_EQ(o.needed, 6);
  EXPECT_EQ(o.count, 4);
  // A roster given twice keeps the later one.
  EXPECT_EQ(StatisticsTracker::getRosterCount(4), 3);
  EXPECT_EQ(StatisticsTracker::getRosterCount(0), 1);
  EXPECT_EQ(StatisticsTracker::getRosterCount(1), 0);
  EXPECT_EQ(StatisticsTracker::getRosterCount(6), 0);
  ASSERT_EQ(record->killBoardCount, 3);
  EXPECT_EQ(record->killBoard[0], 10);
  EXPECT_EQ(record->result, StatisticsTracker::kResultUndecided);

  EXPECT_TRUE(StatisticsTracker::setKillBoardEntry(2, 6));
  // The record was fetched before the edit, so the setter must write to the live record and not to
  // a copy.
  EXPECT_EQ(record->killBoard[2], 6);
  EXPECT_FALSE(StatisticsTracker::setKillBoardEntry(3, 6));
  EXPECT_TRUE(StatisticsTracker::setRosterEntry(4, 0, 7));
  // This is the first draw from roster 4 in this mission, so it returns entry 0, which was 8 in
  // the file and is now 7.
  EXPECT_EQ(StatisticsTracker::nextFromRoster(4), 7);
  // Three entries make index 3 the first invalid one. The setters refuse bad indices by returning
  // false, without a fatal error.
  EXPECT_FALSE(StatisticsTracker::setRosterEntry(4, 3, 7));
  EXPECT_FALSE(StatisticsTracker::setRosterEntry(-1, 0, 7));
}

// A missing file is not fatal: the mission still gets a record, with no objectives, no kill board
// and empty rosters. Setters then fail softly because no index is valid.
TEST_F(StatisticsTrackerTest, AMissingObjectivesFileWarnsAndGivesAnEmptyRecord) {
  StatisticsTracker::startMission("lost.mis");
  EXPECT_NE(
      host::debugCapture().find("Mission lost missing mission objective info! Creating dummy stats and objectives\n"),
      std::string::npos);
  const MissionStatistics* record = StatisticsTracker::getMissionStatistics();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->objectiveCount, 0);
  EXPECT_EQ(record->killBoardCount, 0);
  for (int32_t list = 0; list < StatisticsTracker::kRosterCount; ++list)
    EXPECT_EQ(StatisticsTracker::getRosterCount(list), 0);
  EXPECT_EQ(StatisticsTracker::getMissionResult(), StatisticsTracker::kResultUndecided);
  EXPECT_FALSE(StatisticsTracker::objectiveSetComplete(0));
}

// Percent is 100 * count / total, and a tracked objective is complete when that reaches 100 *
// needed / total. State 0 is open, 1 failed and 2 complete. With total 4 and needed 3 the mark is
// 75, so a count of 2 gives 50 and stays open.
TEST_F(StatisticsTrackerTest, TrackedObjectivesFollowTheirCounters) {
  struct Case {
    const char* name;
    ObjectiveSource objective;
    float percent;
    int32_t state;
  };
  // Tracked defaults to 1 because the update recomputes tracked objectives alone. The last case
  // passes 0 to show that percent and state are then left as loaded.
  auto objective = [](int32_t total, int32_t needed, int32_t count, int32_t state, int32_t tracked = 1) {
    ObjectiveSource o;
    o.total = total;
    o.needed = needed;
    o.count = count;
    o.state = state;
    o.tracked = tracked;
    return o;
  };
  const Case cases[] = {
      {"4, 3, 2 is half done", objective(4, 3, 2, 0), 50.0f, 0},
      {"4, 3, 3 is complete (75 >= 75)", objective(4, 3, 3, 0), 75.0f, 2},
      {"a script's complete is recomputed", objective(4, 3, 2, 2), 50.0f, 0},
      {"beyond the total", objective(4, 3, 6, 0), 150.0f, 2},
      {"a total of 0 keeps the state", objective(0, 0, 3, 2), 0.0f, 2},
      {"a negative total keeps the state", objective(-2, 1, 3, 0), 0.0f, 0},
      {"a script's failure stays", objective(4, 3, 4, 1), 100.0f, 1},
      {"untracked is left alone", objective(4, 3, 4, 2, 0), 0.0f, 2},
  };
  std::vector<ObjectiveSource> objectives;
  // The objectives go in by case order, so index i names the same case in the record and in the
  // table.
  for (const Case& c : cases) objectives.push_back(c.objective);
  MissionStatistics* record = startWith(objectives);
  ASSERT_NE(record, nullptr);
  StatisticsTracker::updateObjectives();
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_FLOAT_EQ(record->objectives[i].percent, cases[i].percent) << cases[i].name;
    EXPECT_EQ(record->objectives[i].state, cases[i].state) << cases[i].name;
  }
}

// Each setter returns true and changes its field for a valid index, and returns false for one
// outside the list. Expected values follow from the start of total 4, needed 3 and count 2, so
// "needed +" gives 4.
TEST_F(StatisticsTrackerTest, TheObjectiveSettersChangeOneFieldOfTheirObjective) {
  struct Case {
    const char* name;
    std::function<bool(int32_t)> set;
    std::function<int32_t(const MissionObjective&)> field;
    int32_t expected;
  };
  namespace st = StatisticsTracker;
  const Case cases[] = {
      {"complete", st::objectiveSetComplete, [](const MissionObjective& o) { return o.state; }, 2},
      {"failure", st::objectiveSetFailure, [](const MissionObjective& o) { return o.state; }, 1},
      {"count +", st::objectiveIncrementCount, [](const MissionObjective& o) { return o.count; }, 3},
      {"count -", st::objectiveDecrementCount, [](const MissionObjective& o) { return o.count; }, 1},
      {"total =", [](int32_t i) { return st::objectiveSetTotal(i, 9); },
       [](const MissionObjective& o) { return o.total; }, 9},
      {"total +", st::objectiveIncrementTotal, [](const MissionObjective& o) { return o.total; }, 5},
      {"total -", st::objectiveDecrementTotal, [](const MissionObjective& o) { return o.total; }, 3},
      {"enable", st::objectiveEnable, [](const MissionObjective& o) { return int32_t(o.disabled); }, 0},
      {"disable", st::objectiveDisable, [](const MissionObjective& o) { return int32_t(o.disabled); }, 1},
      {"needed =", [](int32_t i) { return st::objectiveSetNeeded(i, 8); },
       [](const MissionObjective& o) { return o.needed; }, 8},
      {"needed +", st::objectiveIncrementNeeded, [](const MissionObjective& o) { return o.needed; }, 4},
      {"needed -", st::objectiveDecrementNeeded, [](const MissionObjective& o) { return o.needed; }, 2},
  };
  ObjectiveSource start;
  start.total = 4;
  start.needed = 3;
  start.count = 2;
  start.state = 0;
  for (const Case& c : cases) {
    // Objective 1 of two fresh ones; objective 0 and an index beyond the
    // count stay as they were.
    MissionStatistics* record = startWith({start, start});
    // The objective has to be disabled beforehand, or the check for 0 could pass with an enable
    // that does nothing.
    if (c.name == std::string("enable")) record->objectives[1].disabled = 1;
    EXPECT_TRUE(c.set(1)) << c.name;
    EXPECT_EQ(c.field(record->objectives[1]), c.expected) << c.name;
    EXPECT_FALSE(c.set(2)) << c.name;
    EXPECT_FALSE(c.set(-1)) << c.name;
    // Objective 0 is checked after the calls with 2 and -1 as well, so a bad index that was
    // clamped or wrapped onto it would show here.
    MissionObjective untouched = record->objectives[0];
    EXPECT_EQ(untouched.state, 0) << c.name;
    EXPECT_EQ(untouched.count, 2) << c.name;
    EXPECT_EQ(untouched.total, 4) << c.name;
    EXPECT_EQ(untouched.needed, 3) << c.name;
    // Ending the mission drops this case's record, so the next startWith does not stack a new one
    // on top.
    StatisticsTracker::endMission();
  }
  // Counting past the largest int wraps instead of overflowing.
  ObjectiveSource top = start;
  top.count = INT32_MAX;
  MissionStatistics* record = startWith({top});
  EXPECT_TRUE(StatisticsTracker::objectiveIncrementCount(0));
  EXPECT_EQ(record->objectives[0].count, INT32_MIN);
}

// Mission records form a stack linked through previous: startMission pushes, endMission pops, and
// the getters look at the top. The result is stored per record, so an inner mission cannot change
// the outer one's.
TEST_F(StatisticsTrackerTest, MissionRecordsNest) {
  EXPECT_EQ(StatisticsTracker::getMissionStatistics(), nullptr);
  StatisticsTracker::endMission();  // nothing to end
  // Without a mission there is no record to hold a result, so the call is ignored and the result
  // still reads undecided.
  StatisticsTracker::setMissionResult(StatisticsTracker::kResultSuccess);
  EXPECT_EQ(StatisticsTracker::getMissionResult(), StatisticsTracker::kResultUndecided);

  writeObjectives("outer", namedMission(1));
  writeObjectives("inner", namedMission(2));
  StatisticsTracker::startMission("outer.mis");
  MissionStatistics* outer = StatisticsTracker::getMissionStatistics();
  StatisticsTracker::setMissionResult(StatisticsTracker::kResultFailure);
  StatisticsTracker::startMission("inner.mis");
  ASSERT_NE(StatisticsTracker::getMissionStatistics(), outer);
  EXPECT_EQ(StatisticsTracker::getMissionStatistics()->nameId, 2);
  EXPECT_EQ(StatisticsTracker::getMissionStatistics()->previous, outer);
  // The new record starts undecided although the outer mission has already failed.
  EXPECT_EQ(StatisticsTracker::getMissionResult(), StatisticsTracker::kResultUndecided);
  StatisticsTracker::setMissionResult(StatisticsTracker::kResultSuccess);

  StatisticsTracker::endMission();
  EXPECT_EQ(StatisticsTracker::getMissionStatistics(), outer);
  EXPECT_EQ(outer->nameId, 1);
  // The outer failure is back after the inner success, which a single shared result could not
  // give.
  EXPECT_EQ(StatisticsTracker::getMissionResult(), StatisticsTracker::kResultFailure);
  StatisticsTracker::endMission();
  EXPECT_EQ(StatisticsTracker::getMissionStatistics(), nullptr);
}

// Numbers 125 to 127 draw from a roster, 128 and 129 draw at random, and other numbers name a
// pilot directly. The direct case works before a mission starts or a pilot table is loaded.
TEST_F(StatisticsTrackerTest, PilotNumbersResolveThroughRostersAndTheGenerator) {
  for (int32_t n : {124, 130, 0, -5, 1})
    EXPECT_EQ(resolvePilotNumber(n), n) << n;

  MissionObjectivesSource source;
  // Rosters of length 2, 1 and 3 run out at different times. The interleaved draws below show that
  // each keeps its own position: roster 0 gives 11, 12, 11 while roster 2 goes through 31, 32, 33
  // and back to 31.
  source.rosters = {{0, {11, 12}}, {1, {21}}, {2, {31, 32, 33}}};
  writeObjectives("m", source);
  StatisticsTracker::startMission("m.mis");
  // 125 draws from roster 0, 126 from roster 2, 127 from roster 1; an
  // exhausted roster starts again at its first pilot.
  const std::vector<std::pair<int32_t, int32_t>> draws = {
      {125, 11}, {126, 31}, {127, 21}, {125, 12}, {127, 21}, {125, 11}, {126, 32}, {126, 33}, {126, 31}};
  for (const auto& [n, expected] : draws) EXPECT_EQ(resolvePilotNumber(n), expected) << n;

  // 128 and 129 scale the design's generator with integer division.
  seedRandom(1234);
  // This private generator has the same seed and is stepped once for each number resolved, so both
  // stay in step. An additional draw inside resolvePilotNumber would shift the whole sequence and
  // fail the test.
  RandomGenerator replay(1234);
  for (int i = 0; i < 500; ++i) {
    const int32_t random = resolvePilotNumber(128);
    // The product is taken before the division; dividing first would give 0 for every value below
    // kRandomMax. A draw at about half the maximum gives 86 + 2 = 88, and 91 needs a draw of
    // kRandomMax itself.
    EXPECT_EQ(random, 86 + replay.next() * 5 / kRandomMax);
    const int32_t wide = resolvePilotNumber(129);
    EXPECT_EQ(wide, 99 + replay.next() * 15 / kRandomMax);
    EXPECT_GE(wide, 99);
    EXPECT_LE(wide, 114);
    EXPECT_GE(random, 86);
    EXPECT_LE(random, 91);
  }
}

// Calls the module through the campaign's service pointers, in the order load, start, end, free.
// Then it removes the hooks while a table and a mission are active.
TEST_F(StatisticsTrackerTest, TheHooksLetTheCampaignDriveTheModule) {
  StatisticsTracker::installHooks();
  CampaignHooks::Services& services = CampaignHooks::services();
  writePilots(databuild::numberedPilots(5));
  writeObjectives("m", namedMission(3));
  services.resetStatistics();
  services.loadPilots();
  // Five numbered pilots make N = 6, because the announced count includes the unused record 0.
  EXPECT_EQ(PilotTable::getCount(), 6);
  services.startMissionStatistics("m.mis");
  EXPECT_EQ(StatisticsTracker::getMissionStatistics()->nameId, 3);
  StatisticsTracker::setMissionResult(StatisticsTracker::kResultSuccess);
  EXPECT_EQ(services.missionResult(), StatisticsTracker::kResultSuccess);
  services.endMissionStatistics();
  EXPECT_EQ(StatisticsTracker::getMissionStatistics(), nullptr);
  services.freePilots();
  EXPECT_FALSE(PilotTable::isLoaded());

  // The table and a mission are set up again so that removeHooks has something to clean up.
  services.loadPilots();
  services.startMissionStatistics("m.mis");
  // Removing the hooks clears the service pointers and also drops the mission record and the pilot
  // table. The reference taken above sees the cleared pointers.
  StatisticsTracker::removeHooks();
  EXPECT_EQ(services.loadPilots, nullptr);
  EXPECT_EQ(services.missionResult, nullptr);
  EXPECT_EQ(services.startMissionStatistics, nullptr);
  EXPECT_FALSE(PilotTable::isLoaded());
  EXPECT_EQ(StatisticsTracker::getMissionStatistics(), nullptr);
}

// Ties the demo data files together: the pilots they mention must exist, and the wingman rosters
// must stay clear of the player's own number.
TEST_F(StatisticsTrackerTest, TheDemoPilotsAndObjectivesLoad) {
  loadPilots(databuild::demoPilots());
  // The count includes record 0, so one is taken off to get the number of pilots.
  EXPECT_GE(PilotTable::getCount() - 1, 120);
  // The kill board reads the player's pilot 74; the random picks reach up
  // to 114.
  EXPECT_NE(PilotTable::getName(74), nullptr);
  EXPECT_NE(PilotTable::getName(114), nullptr);
  writeObjectives("demo", databuild::demoObjectives());
  StatisticsTracker::startMission("demo.mis");
  const MissionStatistics* record = StatisticsTracker::getMissionStatistics();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->objectiveCount, 3);
  // Pilots 1 to 73: the board adds the player (74) itself.
  EXPECT_EQ(record->killBoardCount, 73);
  for (int32_t i = 0; i < record->killBoardCount; ++i) EXPECT_EQ(record->killBoard[i], i + 1) << i;
  // Every squadron's pilot below the player, once; a full turn of every
  // roster never flies the player's record as a wingman.
  EXPECT_EQ(StatisticsTracker::getRosterCount(0) + StatisticsTracker::getRosterCount(1) +
                StatisticsTracker::getRosterCount(2),
            73);
  for (int32_t n : {125, 126, 127}) {
    for (int32_t draw = 0; draw < 25; ++draw) {
      const int32_t number = resolvePilotNumber(n);
      EXPECT_GE(number, 1) << n;
      EXPECT_LE(number, 73) << n;
    }
  }
}

// Each case damages one thing in a sound file of two pilots with N = 3. A form's number must lie
// in 1 to N, so 0 is refused here although the table has a record 0.
TEST_F(StatisticsTrackerDeathTest, BrokenPilotTablesAreFatal) {
  struct Case {
    const char* name;
    std::function<void(PilotsSource&)> breakIt;
    const char* message;
  };
  // The messages are regular expressions, hence the escaped brackets and full stops. The case
  // beyond int expects 2147483649, so the number must be printed unsigned and not as a negative
  // value.
  const Case cases[] = {
      {"number above N", [](PilotsSource& s) { s.pilots[1].number = 4; },
       "Pilot number is out of range \\[1,3\\] Pindex=4\\."},
      {"number 0", [](PilotsSource& s) { s.pilots[0].number = 0; },
       "Pilot number is out of range \\[1,3\\] Pindex=0\\."},
      {"number beyond int", [](PilotsSource& s) { s.pilots[0].number = 0x80000001u; },
       "Pilot number is out of range \\[1,3\\] Pindex=2147483649\\."},
      {"more pilots announced than forms", [](PilotsSource& s) { s.count = 4; },
       "4 pilots announced, 2 pilot forms"},
      {"count 0", [](PilotsSource& s) { s.count = 0; }, "pilot count 0 out of range"},
      {"huge count", [](PilotsSource& s) { s.count = 0x7fffffff; }, "pilot count 2147483647 out of range"},
      {"short pilot chunk", [](PilotsSource& s) { s.pilots[1].dropWords = 1; }, "pilot chunk of 64 bytes, 68 needed"},
      {"no COMM", [](PilotsSource& s) { s.pilots[0].withComm = false; }, "pilot 1 has no CHUNK COMM"},
  };
  for (const Case& c : cases) {
    PilotsSource source;
    source.count = 3;
    source.pilots = {pilot(1, "a"), pilot(2, "b")};
    c.breakIt(source);
    writePilots(source);
    // The load runs in a child process, so its exit does not end the test and leaves no table
    // behind in this one. The file is written beforehand by the parent.
    EXPECT_EXIT(PilotTable::load(), testing::ExitedWithCode(1), c.message) << c.name;
  }
  // This is a well-formed IFF file of the wrong kind: its outer form is MISN where the pilot
  // loader wants DATA.
  write("pilots/pilots.iff", databuild::objectivesFile({}));
  EXPECT_EXIT(PilotTable::load(), testing::ExitedWithCode(1), "no FORM DATA with CHUNK NUM_");
}

// Every bad objectives file must stop the start of the mission, in contrast to a missing one,
// which only warns. The pilot table is loaded first because kill board entries are checked against
// its N.
TEST_F(StatisticsTrackerDeathTest, BrokenObjectivesFilesAreFatal) {
  loadPilots(databuild::numberedPilots(4));  // N = 5
  struct Case {
    const char* name;
    MissionObjectivesSource source;
    const char* message;
  };
  std::vector<Case> cases;
  MissionObjectivesSource source;
  source.objectives = std::vector<ObjectiveSource>(2);
  // Three objectives are announced with two chunks present, and the -1 below reuses the same two
  // chunks.
  source.objectiveCount = 3;
  cases.push_back({"count beyond the chunks", source, "an objective count beyond its MOBJ chunks"});
  source.objectiveCount = -1;
  cases.push_back({"negative count", source, "an objective count beyond its MOBJ chunks"});
  // Clearing the source removes the bad objective count, so the roster cases fail for their own
  // reason alone.
  source = {};
  source.rosters = {{6, {1}}};
  cases.push_back({"roster 6", source, "a roster index outside 0..5"});
  source.rosters = {{-1, {1}}};
  cases.push_back({"roster -1", source, "a roster index outside 0..5"});
  source = {};
  // With N = 5 the entry 6 is the first one too high. The lower bound is 0, so -1 is the nearest
  // bad value on the other side.
  source.killBoard = std::vector<int32_t>{1, 6};
  cases.push_back(
      {"kill board beyond N", source, "kill board pilot 6 out of range \\[0,5\\] in the objectives of m.mis"});
  source.killBoard = std::vector<int32_t>{-1};
  cases.push_back({"kill board below 0", source, "kill board pilot -1 out of range"});
  for (const Case& c : cases) {
    // Every case overwrites the same mission/m.iff. The start then happens in the child process,
    // so the parent has no mission to end between cases.
    writeObjectives("m", c.source);
    EXPECT_EXIT(StatisticsTracker::startMission("m.mis"), testing::ExitedWithCode(1), c.message) << c.name;
  }

  // Hand-made chunks the writer cannot make short.
  databuild::IffForm shortObjective("MISN");
  databuild::IffForm& objectives = shortObjective.form("MOBJ");
  objectives.chunk("NUMO").i32(1);
  // The chunk holds two 32-bit values, 8 bytes, while the announced count of 1 is right, so the
  // length check is what must fail.
  objectives.chunk("MOBJ").i32(0).i32(1);
  write("mission/m.iff", shortObjective.bytes());
  EXPECT_EXIT(StatisticsTracker::startMission("m.mis"), testing::ExitedWithCode(1), "a CHUNK MOBJ too short");
  databuild::IffForm shortRoster("MISN");
  // The roster chunk ends after a single 16-bit value.
  shortRoster.form("PLTS").chunk("SQDN").i16(1);
  write("mission/m.iff", shortRoster.bytes());
  EXPECT_EXIT(StatisticsTracker::startMission("m.mis"), testing::ExitedWithCode(1), "a CHUNK SQDN too short");
  // This has the outer form of a pilots file, so the objectives reader finds no MISN form.
  databuild::IffForm other("DATA");
  other.chunk("NUM_").i32(1);
  write("mission/m.iff", other.bytes());
  EXPECT_EXIT(StatisticsTracker::startMission("m.mis"), testing::ExitedWithCode(1), "no FORM MISN in the objectives");
}

// Drawing a pilot has no soft failure: without a mission, from an empty roster or from a roster
// index above 5 it is fatal. By contrast, getRosterCount answers 0 for roster 6.
TEST_F(StatisticsTrackerDeathTest, AnEmptyRosterOrNoMissionIsFatal) {
  EXPECT_EXIT(resolvePilotNumber(125), testing::ExitedWithCode(1), "no mission to take a pilot of roster 0 from");
  MissionObjectivesSource source;
  // Roster 2 is given without pilots and roster 1 is not given at all. Both must end in the same
  // "is empty" message, while roster 0 still works.
  source.rosters = {{0, {4}}, {2, {}}};
  writeObjectives("m", source);
  StatisticsTracker::startMission("m.mis");
  EXPECT_EQ(resolvePilotNumber(125), 4);
  EXPECT_EXIT(resolvePilotNumber(126), testing::ExitedWithCode(1), "roster 2 of mission m.mis is empty");
  EXPECT_EXIT(resolvePilotNumber(127), testing::ExitedWithCode(1), "roster 1 of mission m.mis is empty");
  EXPECT_EXIT(StatisticsTracker::nextFromRoster(6), testing::ExitedWithCode(1), "roster 6 out of range");
}

// The series controller and the mission drive the module through the
// campaign hooks that the game installs.
class StatisticsCampaignTest : public StatisticsCampaignFixture {};

// Runs the demo campaign itself, with nothing in the test calling startMission. The record can
// exist only because the controller called the installed hooks.
TEST_F(StatisticsCampaignTest, TheDemoMissionStartsItsStatisticsFromItsObjectivesFile) {
  writeDemoCampaign();
  write("pilots/pilots.iff", databuild::pilotsFile(databuild::demoPilots()));
  // The pilot and objectives files have to be in place before the frames run, since the hooks read
  // them while the campaign starts up.
  write("mission/demo.iff", databuild::objectivesFile(databuild::demoObjectives()));
  new (MM_HERE) CMcp("demo", true);
  frames(3);
  ASSERT_NE(mission(), nullptr);
  // The 120 demo pilots and record 0 make 121.
  EXPECT_EQ(PilotTable::getCount(), 121);
  const MissionStatistics* record = StatisticsTracker::getMissionStatistics();
  ASSERT_NE(record, nullptr);
  EXPECT_STREQ(record->fileName, "demo.mis");
  EXPECT_EQ(record->nameId, 0);
  EXPECT_EQ(record->objectiveCount, 3);
  // A null previous shows that the mission was started once, with no record left below it.
  EXPECT_EQ(record->previous, nullptr);
  // The absent warning proves the objectives came from the file, which nameId 0 alone would not
  // show.
  EXPECT_EQ(host::debugCapture().find("missing mission objective info"), std::string::npos);
  StatisticsTracker::setMissionResult(StatisticsTracker::kResultSuccess);
  EXPECT_EQ(CampaignHooks::services().missionResult(), StatisticsTracker::kResultSuccess);
}

}  // namespace
