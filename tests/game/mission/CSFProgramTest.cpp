#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "databuild/PilotWriter.h"
#include "engine/engine/ControlMessageQueue.h"
#include "engine/engine/Iff.h"
#include "game/flight/CSpaceflight.h"
#include "game/flight/FlightFixture.h"
#include "game/flight/Formation.h"
#include "game/flight/Missile.h"
#include "game/flight/MissileFixture.h"
#include "game/flight/MissileSystem.h"
#include "game/flight/ObjectRegistry.h"
#include "game/flight/PlayerControl.h"
#include "game/frontend/EndSpaceflight.h"
#include "game/mission/CSFProgram.h"
#include "game/mission/CampaignHooks.h"
#include "game/mission/ScriptFixture.h"
#include "game/mission/StatisticsTracker.h"

namespace {

// n commands that change nothing but a scratch word.
std::string busy(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "  _Add_FFi s7, s7, 1\n";
  return text;
}

// A function of the name that loops `times` times calling `callee` (each
// turn of the loop fetches six commands).
std::string looping(const std::string& name, int times, const std::string& callee) {
  return "function " + name + "\n  _Assign_Fi s0, 0\nloop:\n  _Call_ii " + callee +
         ", 0\n  _Add_FFi s0, s0, 1\n  _Compare_Fii s0, <, " + std::to_string(times) +
         "\n  _If_F cond\n  {\n    _Goto loop\n  }\nend\n";
}

class CSFProgramTest : public ScriptFixture {};
using CSFProgramDeathTest = CSFProgramTest;

// Each level of a run starts a fresh budget: 60 commands in the main
// function and 60 in a function it calls stay within the guard, and the
// caller's own count goes on where it was.
TEST_F(CSFProgramTest, EachCallLevelHasItsOwnBudget) {
  missionCode("function Main\n" + busy(60) + "  _Call_ii Helper, 0\n" + busy(30) + "  DONE\nend\n" +
              "function Helper\n" + busy(60) + "end\n");
  CSFProgram program;
  program.start(function("Main"));
  const CommandWord* word = program.run();
  ASSERT_NE(word, nullptr);
  EXPECT_EQ(*word, ScriptFixture::word("DONE", 0));
  EXPECT_FALSE(program.hasFailed());
  EXPECT_GT(program.getTurnCount(), CProgram::kCommandGuard + 1);
}

TEST_F(CSFProgramDeathTest, APlainProgramCountsCallsInItsOneBudget) {
  missionCode("function Main\n" + busy(60) + "  _Call_ii Helper, 0\n" + busy(30) + "  DONE\nend\n" +
              "function Helper\n" + busy(60) + "end\n");
  CEventProgram program;
  program.start(function("Main"));
  EXPECT_DEATH(program.run(), "Executed more than 100 mission system");
}

// The words of the spaceflight program's owner come back from a called
// function, and the next run goes on inside it.
TEST_F(CSFProgramTest, OtherWordsGoBackToTheControl) {
  missionCode("function Main\n  _Call_ii Inner, 0\n  AFTER\nend\nfunction Inner\n  AI_Something s0\nend\n");
  CSFProgram program;
  program.start(function("Main"));
  EXPECT_EQ(program.getOwner(), nullptr);
  const CommandWord* word = program.run();
  ASSERT_NE(word, nullptr);
  EXPECT_EQ(*word, ScriptFixture::word("AI_Something", 4));
  EXPECT_EQ(program.getCallDepth(), 1);
  word = program.run();
  ASSERT_NE(word, nullptr);
  EXPECT_EQ(*word, ScriptFixture::word("AFTER", 0));
  EXPECT_EQ(program.getCallDepth(), 0);
}

// SF_Exit is the program's own: it stops the flight and the program goes on
// to the next word, which goes back to the control.
TEST_F(CSFProgramTest, SFExitStopsTheFlightAndGoesOn) {
  missionCode("function Main\n  SF_Exit\n  AFTER\nend\n");
  EXPECT_EQ(ScriptFixture::word("SF_Exit", 0), CSFProgram::kExit);
  CSFProgram program;
  program.start(function("Main"));
  ASSERT_FALSE(CSpaceflight::isFlightStopped());
  const CommandWord* word = program.run();
  EXPECT_TRUE(CSpaceflight::isFlightStopped());
  ASSERT_NE(word, nullptr);
  EXPECT_EQ(*word, ScriptFixture::word("AFTER", 0));
  EXPECT_EQ(program.run(), nullptr);
}

// Loops of calls four deep stay within every level's budget, but would
// multiply their work by each level: one turn is held to its ceiling.
TEST_F(CSFProgramDeathTest, NestedLoopsOfCallsEndInTheGuardNotAHang) {
  missionCode(looping("Main", 15, "Level2") + looping("Level2", 15, "Level3") + looping("Level3", 15, "Level4") +
              looping("Level4", 15, "Bottom") + "function Bottom\n  _Return\nend\n");
  EXPECT_DEATH(
      {
        CSFProgram program;
        program.start(function("Main"));
        program.run();
      },
      "CSFProgram::process \\(.*\\) - WARNING! Executed more than 10100 mission system \n"
      "commands in one turn! Possible infinite loop detected!");
}

TEST_F(CSFProgramDeathTest, ALoopOfCallsStillTripsTheCallersGuard) {
  missionCode("function Main\nloop:\n  _Call_ii Quick, 0\n  _Goto loop\nend\nfunction Quick\n  _Return\nend\n");
  EXPECT_DEATH(
      {
        CSFProgram program;
        program.start(function("Main"));
        program.run();
      },
      "Executed more than 100 mission system");
}

// Runs script bodies on a spaceflight program, over a flight fixture.
template <class Fixture>
class SFRunner : public Fixture {
 protected:
  // Runs the body on a program that the owner owns (null: none); the
  // result register's value when the body is done.
  int32_t resultOf(const std::string& body, SpaceObject* programOwner) {
    this->missionCode("function Main\n" + body + "  REPORT result\nend\n");
    CSFProgram program;
    program.setOwner(programOwner);
    program.start(this->function("Main"));
    const CommandWord* word = program.run();
    EXPECT_FALSE(program.hasFailed());
    if (word == nullptr || *word != ScriptFixture::word("REPORT", 4)) {
      ADD_FAILURE() << "the body did not run to its end:\n" << body;
      return INT32_MIN;
    }
    return program.getInt32FlagValueFromCrc(ScriptOperand(word[1]));
  }
};

// The spaceflight words against a flight world with registered objects.
class SFWordsTest : public SFRunner<FlightFixture> {
 protected:
  void TearDown() override {
    for (SpaceObject* object : objects) delete object;
    objects.clear();
    StatisticsTracker::reset();
    CSpaceflight::setAutopilotMode(CSpaceflight::kAutopilotNormal);
    CSFProgram::landingCreated = 0;
    FlightFixture::TearDown();
  }

  // A registered object numbered so, at the position.
  SpaceObject* registered(const char* name, int32_t number, Vector position = Vector::zero) {
    SpaceObject* object = makeObject(name, OBJECT_SHIP, 12, position);
    object->objectNumber = number;
    EXPECT_TRUE(ObjectRegistry::add(object));
    objects.push_back(object);
    return object;
  }

  std::vector<SpaceObject*> objects;
};
using SFWordsDeathTest = SFWordsTest;

// Hit points as percent of the maximum: reading clamps to 0..100, setting
// does not clamp, adding and subtracting clamp to 0..maximum.
TEST_F(SFWordsTest, HitPointWords) {
  struct Case {
    const char* body;
    float before;
    float after;
    int32_t result;
  };
  const Case cases[] = {
      {"  _Assign_Fi s0, 150\n  SF_SubHitPoints s0\n", 100.0f, 0.0f, -1},
      {"  _Assign_Fi s0, 150\n  SF_AddHitPoints s0\n", 100.0f, 200.0f, -1},
      {"  _Assign_Fi s0, 150\n  SF_SetHitPoints s0\n", 100.0f, 300.0f, -1},
      {"  _Assign_Fi s0, 10\n  SF_AddHitPoints s0\n", 100.0f, 120.0f, -1},
      {"  _Assign_Fi s0, 10\n  SF_SubHitPoints s0\n", 100.0f, 80.0f, -1},
      {"  _Assign_Fi s0, -20\n  SF_SetHitPoints s0\n", 100.0f, -40.0f, -1},
      {"  SF_GetHitPoints\n", 300.0f, 300.0f, 100},
      {"  SF_GetHitPoints\n", 51.0f, 51.0f, 25},
      {"  SF_GetHitPoints\n", -10.0f, -10.0f, 0},
  };
  SpaceObject* self = registered("self", 1);
  for (const Case& c : cases) {
    self->maxHitPoints = 200.0f;
    self->hitPoints = c.before;
    const int32_t result = resultOf("  _Assign_Fi result, -1\n" + std::string(c.body), self);
    EXPECT_FLOAT_EQ(self->hitPoints, c.after) << c.body;
    EXPECT_EQ(result, c.result) << c.body;
  }
}

// Both bounds are strict; a missing or inactive object is out of range
// without a fault.
TEST_F(SFWordsTest, WithinRangeAtItsBounds) {
  struct Case {
    int32_t number;
    int32_t low;
    int32_t high;
    int32_t result;
  };
  const Case cases[] = {
      {7, 99, 101, 1}, {7, 100, 200, 0}, {7, 50, 100, 0}, {7, 0, 1000, 1}, {8, 0, 1000, 0}, {9, 0, 1000, 0},
  };
  SpaceObject* self = registered("self", 1);
  registered("target", 7, Vector{100.0f, 0.0f, 0.0f});
  registered("asleep", 9, Vector{10.0f, 0.0f, 0.0f})->deactivate();
  for (const Case& c : cases) {
    const std::string operands = "  _Assign_Fi s0, " + std::to_string(c.number) + "\n  _Assign_Fi s1, " +
                                 std::to_string(c.low) + "\n  _Assign_Fi s2, " + std::to_string(c.high) + "\n";
    EXPECT_EQ(resultOf(operands + "  SF_WithinRangeObj s0, s1, s2\n", self), c.result)
        << c.number << " " << c.low << " " << c.high;
    EXPECT_EQ(resultOf(operands + "  _Assign_Fi s3, 1\n  SF_WithinRangeObjObj s3, s0, s1, s2\n", nullptr), c.result)
        << c.number << " " << c.low << " " << c.high;
  }
}

// The unnamed state word answers 0, 1 or 2 and reports nothing for an
// unregistered number.
TEST_F(SFWordsTest, ObjectStateWord) {
  registered("awake", 4);
  registered("asleep", 5)->deactivate();
  const std::pair<int32_t, int32_t> cases[] = {{3, 0}, {5, 1}, {4, 2}};
  for (const auto& [number, state] : cases) {
    EXPECT_EQ(resultOf("  _Assign_Fi s0, " + std::to_string(number) + "\n  0xf2ed2c04 s0\n", nullptr), state) << number;
  }
}

// Positions, distances and flags of the owner and of other objects.
TEST_F(SFWordsTest, PositionsDistancesAndFlags) {
  SpaceObject* self = registered("self", 1);
  SpaceObject* other = registered("other", 2, Vector{30.0f, -40.0f, 0.0f});
  EXPECT_EQ(resultOf("  _Assign_Fi s0, 3\n  _Assign_Fi s1, -7\n  _Assign_Fi s2, 9\n  0x3ecead0c s0, s1, s2\n"
                     "  SF_GetY\n",
                     self),
            -7);
  Vector position;
  self->getWorld().getPosition(position);
  EXPECT_EQ(position.x, 3.0f);
  EXPECT_EQ(position.y, -7.0f);
  EXPECT_EQ(position.z, 9.0f);
  EXPECT_EQ(resultOf("  _Assign_Fi s0, 2\n  SF_GetXObj s0\n", self), 30);
  EXPECT_EQ(resultOf("  _Assign_Fi s0, 2\n  SF_GetYObj s0\n", self), -40);
  self->localTransform().m[7] = 0.0f;
  self->localTransform().m[3] = 0.0f;
  self->localTransform().m[11] = 0.0f;
  self->updateWorldTransform();
  EXPECT_EQ(resultOf("  _Assign_Fi s0, 2\n  SF_GetDistance s0\n", self), 50);

  EXPECT_EQ(
      resultOf("  _Assign_Fi s0, 1\n  _Assign_Fi s1, 1\n  SF_SetObjectFlag s0, s1\n  SF_GetObjectFlag s0\n", self), 1);
  EXPECT_EQ(resultOf("  _Assign_Fi s0, 2\n  _Assign_Fi s1, 3\n  _Assign_Fi s2, 5\n  0xe26fe30c s0, s1, s2\n"
                     "  _Assign_Fi s0, 77\n  0xe26fe30c s0, s1, s2\n  _Assign_Fi result, 0\n",
                     self),
            0);
  EXPECT_EQ(other->getSide(), 5);
}

// The player's words without a player ship answer 0 or do nothing, and
// the landing gate stays shut: the landing word does nothing and the
// program goes on.
TEST_F(SFWordsTest, WithoutAPlayerShip) {
  ASSERT_EQ(CSpaceflight::getPlayerShip(), nullptr);
  SpaceObject* self = registered("self", 1);
  registered("carrier", 2);
  EXPECT_EQ(resultOf("  _Assign_Fi result, 9\n  _Assign_Fi s0, 14\n  SF_TestPlayerShotAlignmentFlag s0\n", self), 0);
  EXPECT_EQ(resultOf("  _Assign_Fi result, 9\n  0xe889be00\n  0xd321f500\n", self), 0);
  EXPECT_FALSE(CSFProgram::landingGateOpen());
  EXPECT_EQ(resultOf("  _Assign_Fi s0, 2\n  _Assign_Fi s1, 0\n  _Assign_Fi result, 6\n  SF_ExitLand s0, s1\n"
                     "  SF_ExitLandObj s0, s0, s1\n",
                     self),
            6);
  EXPECT_EQ(CSFProgram::landingCreated, 0);
}

// Mission result, autopilot mode, the death-movie queue and the consumed
// word act at once and the program goes on.
TEST_F(SFWordsTest, FlightWideWords) {
  static std::vector<int32_t> queue;
  queue.clear();
  CampaignHooks::services().deathMovieQueueAdd = [](int32_t movie) { queue.push_back(movie); };
  CampaignHooks::services().deathMovieQueueClear = [] { queue.clear(); };
  StatisticsTracker::startMission("test.mis", nullptr);
  struct Case {
    const char* body;
    int32_t autopilot;
    int32_t missionResult;
    size_t queued;
  };
  const Case cases[] = {
      {"  SF_AutopilotEnable\n", CSpaceflight::kAutopilotAlways, 0, 0},
      {"  SF_AutopilotDisable\n  SF_SetMissionFailure\n", CSpaceflight::kAutopilotRefused, 1, 0},
      {"  SF_AutopilotResumeNormal\n  SF_SetMissionSuccess\n", CSpaceflight::kAutopilotNormal, 2, 0},
      {"  _Assign_Fi s0, 12\n  SF_DeathMovieQueueAdd s0\n  SF_DeathMovieQueueAdd s0\n  0xa9c65b04 s0\n",
       CSpaceflight::kAutopilotNormal, 2, 2},
      {"  0x5091a600\n", CSpaceflight::kAutopilotNormal, 2, 0},
  };
  for (const Case& c : cases) {
    resultOf(c.body, nullptr);
    EXPECT_EQ(CSpaceflight::getAutopilotMode(), c.autopilot) << c.body;
    EXPECT_EQ(StatisticsTracker::getMissionResult(), c.missionResult) << c.body;
    EXPECT_EQ(queue.size(), c.queued) << c.body;
  }
}

// Waking, sleeping, damage and the return to a sphere are messages to the
// objects' controls, read in their next update.
TEST_F(SFWordsTest, MessagesToObjects) {
  SpaceObject* self = registered("self", 1);
  SpaceObject* other = registered("other", 2);
  attachIdle(self);
  attachIdle(other);
  self->hitPoints = 40.0f;
  other->hitPoints = 250.0f;
  resultOf(
      "  _Assign_Fi s0, 2\n  _Assign_Fi s1, 0\n  _Assign_Fi s2, 7\n  _Assign_Fi s3, 3\n"
      "  SF_ActivateObject s0, s1\n  SF_DeactivateObject s0, s2\n  SF_DestroyObject s0\n"
      "  SF_ActivateSelf s2\n  SF_DeactivateSelf s1\n  SF_DestroySelf\n  0x5ffd2704 s3\n",
      self);
  const auto messagesOf = [](SpaceObject* object) {
    std::vector<std::pair<int32_t, float>> out;
    ControlMessageQueue& queue = *object->getControl()->getInputQueue();
    queue.mark();
    for (queue.rewind(); !queue.atEnd(); queue.next()) {
      int32_t id = 0;
      float value = 0.0f;
      queue.get(&id, &value, nullptr);
      out.emplace_back(id, value);
    }
    return out;
  };
  using Messages = std::vector<std::pair<int32_t, float>>;
  EXPECT_EQ(messagesOf(other), (Messages{{49, 0.0f}, {50, 1.0f}, {99, 251.0f}}));
  EXPECT_EQ(messagesOf(self), (Messages{{49, 1.0f}, {50, 0.0f}, {99, 41.0f}, {58, 1.0f}}));
  EXPECT_EQ(self->sphereIndex, 3);

  // The control keeps the pilot of whoever destroyed its object.
  EXPECT_EQ(resultOf("  0x3e8e4000\n", self), 0);
  other->pilotIndex = 17;
  self->getSpaceControl()->onDestroyed(other);
  EXPECT_EQ(resultOf("  0x3e8e4000\n", self), 17);
}

// The objective words move the current mission's record; the number is
// checked against its objectives.
TEST_F(SFWordsTest, ObjectiveWords) {
  databuild::MissionObjectivesSource source;
  databuild::ObjectiveSource objective;
  objective.total = 4;
  objective.needed = 3;
  objective.count = 2;
  source.objectives = std::vector<databuild::ObjectiveSource>{objective, objective};
  std::vector<uint8_t> bytes = databuild::objectivesFile(source);
  Iff file;
  file.setBuffer(false, bytes.data(), int32_t(bytes.size()));
  ASSERT_TRUE(StatisticsTracker::startMission("test.mis", &file));
  const StatisticsTracker::MissionStatistics* record = StatisticsTracker::getMissionStatistics();
  ASSERT_EQ(record->objectiveCount, 2);
  struct Case {
    const char* word;
    int32_t disabled, state, total, needed, count;
  };
  // Each step goes on from the one before.
  const Case cases[] = {
      {"SF_ObjectiveDisable s0", 1, 0, 4, 3, 2},
      {"SF_ObjectiveEnable s0", 0, 0, 4, 3, 2},
      {"SF_ObjectiveIncrementCount s0", 0, 0, 4, 3, 3},
      {"SF_ObjectiveDecrementCount s0", 0, 0, 4, 3, 2},
      {"SF_ObjectiveSetTotal s0, s1", 0, 0, 9, 3, 2},
      {"SF_ObjectiveIncrementTotal s0", 0, 0, 10, 3, 2},
      {"SF_ObjectiveDecrementTotal s0", 0, 0, 9, 3, 2},
      {"SF_ObjectiveSetTotalNeededForSuccess s0, s1", 0, 0, 9, 9, 2},
      {"SF_ObjectiveIncrementTotalNeededForSuccess s0", 0, 0, 9, 10, 2},
      {"SF_ObjectiveDecrementTotalNeededForSuccess s0", 0, 0, 9, 9, 2},
      {"SF_ObjectiveSetFailure s0", 0, 1, 9, 9, 2},
      {"SF_ObjectiveSetComplete s0", 0, 2, 9, 9, 2},
  };
  for (const Case& c : cases) {
    resultOf("  _Assign_Fi s0, 1\n  _Assign_Fi s1, 9\n  " + std::string(c.word) + "\n", nullptr);
    const StatisticsTracker::MissionObjective& moved = record->objectives[1];
    EXPECT_EQ(moved.disabled, c.disabled) << c.word;
    EXPECT_EQ(moved.state, c.state) << c.word;
    EXPECT_EQ(moved.total, c.total) << c.word;
    EXPECT_EQ(moved.needed, c.needed) << c.word;
    EXPECT_EQ(moved.count, c.count) << c.word;
  }
  const StatisticsTracker::MissionObjective& untouched = record->objectives[0];
  EXPECT_EQ(untouched.total, 4);
  EXPECT_EQ(untouched.count, 2);
  EXPECT_EQ(untouched.state, 0);
  EXPECT_DEATH(resultOf("  _Assign_Fi s0, 2\n  SF_ObjectiveIncrementCount s0\n", nullptr),
               "SF_ObjectiveIncrementCount: objective 2 does not exist");
}

// Script values used as indices are checked; each fault names the owner
// and the value and stops the program.
TEST_F(SFWordsDeathTest, IndicesFromScriptsAreChecked) {
  struct Case {
    const char* body;
    const char* message;
  };
  const Case cases[] = {
      {"  _Assign_Fi s0, 6\n  SF_GetObjectFlag s0\n",
       "DB : CSFProgram::process \\(self\\) - SF_GetObjectFlag: object flag 6"},
      {"  _Assign_Fi s0, -1\n  _Assign_Fi s1, 1\n  SF_SetObjectFlag s0, s1\n",
       "DB : CSFProgram::process \\(self\\) - SF_SetObjectFlag: object flag -1"},
      {"  _Assign_Fi s0, 2\n  _Assign_Fi s1, 6\n  0xe26fe30c s0, s1, s1\n", "object flag 6 of other does not exist"},
      {"  _Assign_Fi s0, 15\n  SF_TestPlayerShotAlignmentFlag s0\n",
       "DB : CSFProgram::process \\(self\\) - SF_TestPlayerShotAlignmentFlag: side 15"},
      {"  _Assign_Fi s0, 16\n  _Assign_Fi s1, 2\n  SF_PlayerSwitchToCam s0, s1\n",
       "DB : CSFProgram::process \\(self\\) - SF_PlayerSwitchToCam: view 16"},
      {"  _Assign_Fi s0, 10\n  SF_SetPlayerNav s0\n", "DB : CSFProgram::process \\(self\\) - SF_SetPlayerNav: nav 10"},
      {"  _Assign_Fi s0, 0\n  SF_ObjectiveSetComplete s0\n",
       "DB : CSFProgram::process \\(self\\) - SF_ObjectiveSetComplete: objective 0 does not exist"},
      {"  _Assign_Fi s0, -3\n  _Assign_Fi s1, 1\n  SF_ObjectiveSetTotal s0, s1\n",
       "SF_ObjectiveSetTotal: objective -3 does not exist"},
  };
  SpaceObject* self = registered("self", 1);
  registered("other", 2);
  StatisticsTracker::startMission("test.mis", nullptr);
  for (const Case& c : cases) EXPECT_DEATH(resultOf(c.body, self), c.message) << c.body;
}

// Missing and inactive objects, objects of the wrong kind and the
// unsupported word end in their reports.
TEST_F(SFWordsDeathTest, ObjectFaults) {
  struct Case {
    const char* body;
    const char* message;
  };
  const Case cases[] = {
      {"  _Assign_Fi s0, 8\n  _Assign_Fi s1, 1\n  SF_ActivateObject s0, s1\n",
       "DB : CSFProgram::process \\(self\\) - tried to activate a non-existing object"},
      {"  _Assign_Fi s0, 3\n  SF_DestroyObject s0\n",
       "DB : CSFProgram::process \\(self\\) - tried to destroy inactive object asleep. Do we want to allow this\\?"},
      {"  _Assign_Fi s0, 3\n  SF_GetVelocityObject s0\n", "tried to get velocity of inactive object asleep"},
      {"  _Assign_Fi s0, 8\n  SF_GetZObj s0\n", "SF_GetZObj non-existing object"},
      {"  _Assign_Fi s0, 3\n  _Assign_Fi s1, 0\n  SF_ExitLand s0, s1\n",
       "CMD_SF_ExitLand was passed an inactive object asleep"},
      {"  _Assign_Fi s0, 8\n  _Assign_Fi s1, 0\n  SF_PlayerSwitchToCam s1, s0\n",
       "SF_PlayerSwitchToCam target does not exist"},
      {"  SF_AmIWingLeader\n", "SF_AmIWingLeader called on object which is not a PoweredObject.  self"},
      {"  _Assign_Fi s0, 0\n  SF_NumMissilesLeft s0\n",
       "SF_NumMissilesLeft:  attempted to use on a non-fighter. \\[self\\]"},
      {"  _Assign_Fi s0, 0\n  SF_SetShipDamage s0, s0, s0\n", "SF_SetShipDamage is not supported"},
  };
  SpaceObject* self = registered("self", 1);
  registered("asleep", 3)->deactivate();
  for (const Case& c : cases) EXPECT_DEATH(resultOf(c.body, self), c.message) << c.body;
}

// The words that need a ship: its stocks, its wing and the mines about it.
class SFShipWordsTest : public SFRunner<MissileFixture> {};

// Counting one type's missiles leaves the selection and its targeting
// missile as they were, also when the counted type is the selected one.
TEST_F(SFShipWordsTest, NumMissilesLeftKeepsTheSelection) {
  installMissiles();
  Ship* ship = launchShip("launcher", missileShip({{3, 4}, {5, 2}}), "launcher", 0);
  MissileSystem* missiles = systemOf(ship);
  ASSERT_NE(missiles, nullptr);
  ASSERT_TRUE(missiles->selectMissile(5));
  const Missile* aiming = missiles->getTargetingMissile();
  ASSERT_GT(missiles->getRemaining(3), 0);
  const std::pair<int32_t, int32_t> cases[] = {
      {3, missiles->getRemaining(3)}, {5, missiles->getRemaining(5)}, {7, 0}, {-1, 0}, {40, 0}};
  for (const auto& [type, left] : cases) {
    EXPECT_EQ(resultOf("  _Assign_Fi s0, " + std::to_string(type) + "\n  SF_NumMissilesLeft s0\n", ship), left) << type;
    EXPECT_EQ(missiles->getCurrentType(), 5) << type;
    EXPECT_EQ(missiles->getTargetingMissile(), aiming) << type;
  }
  // No gun carries a bullet type: none left.
  EXPECT_EQ(resultOf("  _Assign_Fi s0, 2\n  SF_NumBulletsLeft s0\n", ship), 0);
  // A ship of no wing leads none.
  EXPECT_FALSE(Formation::isWingLeader(ship));
  EXPECT_EQ(resultOf("  _Assign_Fi result, 5\n  SF_AmIWingLeader\n", ship), 0);
}

// Mines are missiles of type 0 in list 0, counted strictly inside the
// radius; other missiles and other lists do not count.
TEST_F(SFShipWordsTest, MinesAroundAnObject) {
  installMissiles();
  SpaceObject* centre = makeObject("centre", OBJECT_SHIP, 12, Vector{100.0f, 0.0f, 0.0f});
  centre->objectNumber = 6;
  ASSERT_TRUE(ObjectRegistry::add(centre));
  ASSERT_TRUE(SpaceflightWorld::addObject(centre, SpaceflightWorld::kShips));
  struct Mine {
    int32_t type;
    float x;
    int32_t list;
  };
  const Mine mines[] = {{0, 110.0f, 0}, {0, 120.0f, 0}, {0, 130.0f, 0}, {3, 105.0f, 0}, {0, 105.0f, 2}};
  for (const Mine& m : mines) {
    auto* mine = new Missile(m.type);
    place(mine, "mine", 12, Vector{m.x, 0.0f, 0.0f});
    ASSERT_TRUE(SpaceflightWorld::addObject(mine, m.list));
  }
  const std::pair<int32_t, int32_t> cases[] = {{5, 0}, {10, 0}, {11, 1}, {20, 1}, {21, 2}, {31, 3}};
  for (const auto& [radius, count] : cases) {
    EXPECT_EQ(resultOf("  _Assign_Fi s0, 6\n  _Assign_Fi s1, " + std::to_string(radius) +
                           "\n  SF_GetMinMinesAroundObj s0, s1\n",
                       nullptr),
              count)
        << radius;
  }
}

// The landing gate with a player ship: open while nothing stands in the
// way, shut once a landing was made in this flight or an end-of-flight
// screen is open.
TEST_F(SFShipWordsTest, TheLandingGateWithAPlayer) {
  Ship* ship = launchShip("player", missileShip({}), "player", 0);
  auto* control = new (MM_HERE) PlayerControl(nullptr);
  ship->setControl(control);
  CSpaceflight::setPlayerShip(ship);
  EXPECT_TRUE(CSFProgram::landingGateOpen());
  EXPECT_EQ(resultOf("  _Assign_Fi result, 9\n  0xd321f500\n", nullptr), 0);
  CSFProgram::landingCreated = 1;
  EXPECT_FALSE(CSFProgram::landingGateOpen());
  CSFProgram::landingCreated = 0;
  EndSpaceflight::markOpen();
  EXPECT_FALSE(CSFProgram::landingGateOpen());
  EndSpaceflight::reset();
  EXPECT_TRUE(CSFProgram::landingGateOpen());
  CSpaceflight::setPlayerShip(nullptr);
  EXPECT_FALSE(CSFProgram::landingGateOpen());
}

}  // namespace
