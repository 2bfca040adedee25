// The eject screen over a flight world: the pod leaves after 1.0 s, flies
// for 5.0 s, "Later..." for 3.0 s, the rescue ship arrives in 5.0 s, tows
// the pod in 4.0 s and leaves in 6.0 s: 24 s of steps before the screen
// closes. A ship gone before the ejection closes the screen at once.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "databuild/DemoEndFlight.h"
#include "engine/engine/Crc.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "game/flight/CSpaceflight.h"
#include "game/flight/CameraFixture.h"
#include "game/flight/SpaceObject.h"
#include "game/frontend/EndSpaceflight.h"
#include "game/mission/CMission.h"
#include "game/mission/StatisticsTracker.h"
#include "host/Platform.h"
#include "host/Time.h"
#include "platform/win95/Clock.h"
#include "platform/win95/Sound.h"
#include "platform/win95/Wind.h"

namespace {

constexpr float kFrame = 0.125f;  // four steps
constexpr int32_t kStepsPerFrame = 4;

class EndSpaceflightEjectTest : public CameraFixture {
 protected:
  void SetUp() override {
    // The virtual clock's platform, before anything starts a thread.
    host::selectPlatform({"headless", 0, ""});
    CameraFixture::SetUp();
    savedWidth = GL::getScreenWidth();
    savedHeight = GL::getScreenHeight();
    GL::setScreenSizeForTests(640, 480, 16);
    IoWinManager::install();
    Clock::install(32.0f, 4.0f);
    Clock::update();
    Sound::install();
    writeHull();
    writeShip("fighter", fighterSource());
    for (const auto& [path, bytes] : databuild::demoEndFlightFiles()) writeFile(path, bytes);
    CMission::ejectSequence = 0;
    CMission::simulatorMission = 0;
    EndSpaceflight::reset();
  }
  void TearDown() override {
    // The screen first: it holds the flight's objects.
    EndSpaceflight::reset();
    CMission::ejectSequence = 0;
    CameraFixture::TearDown();
    Sound::remove();
    GL::setScreenSizeForTests(savedWidth, savedHeight, 16);
  }

  static IoWinResult frame(IoWin* screen) {
    host::sleepMs(uint32_t(kFrame * 1000.0f));
    Clock::update();
    return screen->update();
  }
  // Runs the screen until it answers 3 (at most 60 s); the step at which
  // each state began, and the step it closed at (state -1).
  static std::map<int32_t, int32_t> run(EndSpaceflightEject* eject, int32_t escapeAtStep = -1) {
    std::map<int32_t, int32_t> began{{eject->getState(), 0}};
    for (int32_t i = 0; i < 60 * 8; ++i) {
      if (escapeAtStep >= 0 && eject->getSteps() >= escapeAtStep) {
        IoWinEvent up;
        up.type = IWE_KEY_UP;
        up.code = EndSpaceflight::kEscapeKey;
        EXPECT_EQ(eject->processEvent(&up), IWR_HANDLED);
        escapeAtStep = -1;
      }
      const IoWinResult result = frame(eject);
      if (result == IWR_DELETE_STOP) {
        began[-1] = eject->getSteps();
        return began;
      }
      EXPECT_EQ(result, IWR_HANDLED);
      if (!began.contains(eject->getState())) began[eject->getState()] = eject->getSteps();
    }
    return began;
  }

  int32_t savedWidth = 640;
  int32_t savedHeight = 480;
};

TEST_F(EndSpaceflightEjectTest, TheRescueTakesTwentyFourSeconds) {
  Ship* ship = launch("fighter", "player");
  ship->maxHitPoints = ship->hitPoints = 100.0f;
  auto* eject = new (MM_HERE) EndSpaceflightEject(ship);
  EXPECT_STREQ(eject->getName(), "end spaceflight eject");
  EXPECT_EQ(eject->getEndKind(), EndSpaceflight::kEject);
  ASSERT_NE(eject->getPod(), nullptr);
  // Before the ejection the pod is nowhere in the world.
  EXPECT_EQ(SpaceflightWorld::findObject(eject->getPod()->getId(), -1), nullptr);

  // The first second: the pod waits; then it is out, named after the ship,
  // in the effects list, and the ship is blown up.
  for (int32_t i = 0; i < 32 / kStepsPerFrame; ++i) EXPECT_EQ(frame(eject), IWR_HANDLED);
  EXPECT_EQ(eject->getState(), EndSpaceflightEject::kPodAway);
  SpaceObject* pod = eject->getPod();
  ASSERT_NE(pod, nullptr);
  EXPECT_STREQ(pod->getName(), "player_POD");
  EXPECT_EQ(pod->objectNumber, static_cast<int32_t>(crcString("player_POD")));
  ASSERT_FALSE(hookLog->explosions.empty());
  EXPECT_EQ(hookLog->explosions.front(), EndSpaceflightEject::kExplosionType);
  EXPECT_GT(pod->getTorque().lengthSquared() + pod->getPitchRate() * pod->getPitchRate(), 0.0f);

  const std::map<int32_t, int32_t> began = run(eject);
  const std::map<int32_t, int32_t> expected{
      {EndSpaceflightEject::kLater, 32 + 160},
      {EndSpaceflightEject::kRescueArrives, 32 + 160 + 96},
      {EndSpaceflightEject::kTow, 32 + 160 + 96 + 160},
      {EndSpaceflightEject::kRescueLeaves, 32 + 160 + 96 + 160 + 128},
      {-1, 24 * 32},
  };
  for (const auto& [state, step] : expected) {
    SCOPED_TRACE(state);
    ASSERT_TRUE(began.contains(state));
    EXPECT_EQ(began.at(state), step);
  }
  EXPECT_TRUE(eject->isPodClear());
  EXPECT_TRUE(CSpaceflight::isFlightStopped());
  delete eject;
}

struct EjectCase {
  const char* name;
  int32_t sequence;
  int32_t escapeAtStep;
  int32_t closesAtStep;
};

class EndSpaceflightEjectEndTest : public EndSpaceflightEjectTest, public testing::WithParamInterface<EjectCase> {};

// A mission with its own eject sequence keeps the menu state one step; a
// released Escape skips to it.
TEST_P(EndSpaceflightEjectEndTest, WhereTheScreenCloses) {
  const EjectCase& c = GetParam();
  CMission::ejectSequence = c.sequence;
  Ship* ship = launch("fighter", "player");
  auto* eject = new (MM_HERE) EndSpaceflightEject(ship);
  const std::map<int32_t, int32_t> began = run(eject, c.escapeAtStep);
  ASSERT_TRUE(began.contains(-1));
  // Steps run four to a frame: the close comes with the frame that holds it.
  const auto frameOf = [](int32_t step) { return (step + kStepsPerFrame - 1) / kStepsPerFrame; };
  EXPECT_EQ(frameOf(began.at(-1)), frameOf(c.closesAtStep));
  delete eject;
}

INSTANTIATE_TEST_SUITE_P(Cases, EndSpaceflightEjectEndTest,
                         testing::Values(EjectCase{"OwnSequence", 1, -1, 24 * 32 + 1},
                                         EjectCase{"EscapeDuringThePod", 0, 64, 64 + 1},
                                         EjectCase{"EscapeDuringTheRescue", 1, 400, 400 + 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Ejecting fails the mission unless it has already succeeded.
TEST_F(EndSpaceflightEjectTest, EjectingFailsAnUndecidedMission) {
  struct Case {
    int32_t before;
    int32_t after;
  };
  for (const Case& c : {Case{StatisticsTracker::kResultUndecided, StatisticsTracker::kResultFailure},
                        Case{StatisticsTracker::kResultFailure, StatisticsTracker::kResultFailure},
                        Case{StatisticsTracker::kResultSuccess, StatisticsTracker::kResultSuccess}}) {
    SCOPED_TRACE(c.before);
    StatisticsTracker::startMission("eject.mis", nullptr);
    StatisticsTracker::setMissionResult(c.before);
    Ship* ship = launch("fighter", "player");
    auto* eject = new (MM_HERE) EndSpaceflightEject(ship);
    EXPECT_EQ(StatisticsTracker::getMissionResult(), c.after);
    delete eject;
    SpaceflightWorld::removeObject(ship, SpaceflightWorld::kShips, true);
    StatisticsTracker::endMission();
  }
}

// The ship went before it could be left: nothing is ejected, the screen
// closes where the ejection would be.
TEST_F(EndSpaceflightEjectTest, ShipGoneBeforeTheEjectionCloses) {
  Ship* ship = launch("fighter", "player");
  auto* eject = new (MM_HERE) EndSpaceflightEject(ship);
  EXPECT_EQ(frame(eject), IWR_HANDLED);
  SpaceflightWorld::removeObject(ship, SpaceflightWorld::kShips, true);
  EXPECT_EQ(eject->getPlayerShip(), nullptr);
  const std::map<int32_t, int32_t> began = run(eject);
  ASSERT_TRUE(began.contains(-1));
  EXPECT_EQ(began.at(-1), 32);
  EXPECT_FALSE(began.contains(EndSpaceflightEject::kPodAway));
  EXPECT_TRUE(hookLog->explosions.empty());
  delete eject;
}

}  // namespace
