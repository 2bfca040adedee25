#include "game/frontend/Gameflow.h"

#include <gtest/gtest.h>

#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "game/mission/MissionClock.h"
#include "host/Time.h"
#include "platform/win95/Clock.h"
#include "support/Headless.h"

namespace {

int steps = 0;

class GameflowTest : public testing::Test {
 protected:
  void SetUp() override {
    startHeadless(false);
    Clock::install(32.0f, 4.0f);
    Wind::setActivityState(Wind::kRunning);
    Clock::update();
    steps = 0;
  }
  void TearDown() override {
    Gameflow::setRoomHooks({});
    stopHeadless();
  }
  static void passMs(int32_t ms) {
    host::sleepMs(ms);
    Clock::update();
  }
};

TEST_F(GameflowTest, BuildingClearsTheExitFlagAndTheMissionClockDestroyingSetsIt) {
  Gameflow::exitRequested = 1;
  MissionClock::set(12.0f);
  auto* gameflow = new (MM_HERE) Gameflow;
  EXPECT_STREQ(gameflow->getName(), "gameflow");
  EXPECT_EQ(Gameflow::exitRequested, 0);
  EXPECT_EQ(MissionClock::now(), 0.0f);
  delete gameflow;
  EXPECT_EQ(Gameflow::exitRequested, 1);
}

TEST_F(GameflowTest, AFrameOfATenthOfASecondRunsThreeRoomSteps) {
  Gameflow::RoomHooks hooks;
  hooks.step = [] { ++steps; };
  Gameflow::setRoomHooks(hooks);
  Gameflow gameflow;
  passMs(100);
  EXPECT_EQ(gameflow.update(), IWR_PASS);
  EXPECT_EQ(steps, 3);
  EXPECT_FLOAT_EQ(MissionClock::now(), 0.09375f);
  // 0.00625 s stay over: the next 0.025 s make one more step.
  passMs(25);
  gameflow.update();
  EXPECT_EQ(steps, 4);
}

TEST_F(GameflowTest, WithoutARoomEnterLeavesTheRooms) {
  Gameflow gameflow;
  IoWinEvent event;
  event.type = IWE_KEY_UP;
  event.code = Gameflow::kLeaveKey;
  EXPECT_EQ(gameflow.processEvent(&event), IWR_PASS);
  EXPECT_EQ(Gameflow::exitRequested, 1);
}

}  // namespace
