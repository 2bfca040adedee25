/*
 * Moves the headless clock with host::sleepMs and checks the times and rates that Clock derives
 * from it. Clock::update measures the span since the previous update, and Clock::endFrame sleeps
 * off what is left of the frame's period. Clock's state is static, so SetUp starts it afresh for
 * each test. The expected numbers rest on a lowest rate of 4 and a period of 31.25 ms, or 32
 * frames a second.
 */
#include "platform/win95/Clock.h"

#include <gtest/gtest.h>

#include "host/Platform.h"
#include "host/Time.h"
#include "platform/win95/Wind.h"
#include "support/Headless.h"

namespace {

// The headless backend's virtual clock stands still until something sleeps,
// and a sleep advances it at once.

class ClockTest : public testing::Test {
 protected:
  void SetUp() override { startHeadlessClock(); }

  static uint32_t millisecondsSince(uint64_t counter) {
    // Multiplying before dividing keeps the milliseconds that whole-number division would lose:
    // 21,000 counts at 1,000,000 a second give 21.
    return static_cast<uint32_t>((host::performanceCounter() - counter) * 1000 / host::performanceFrequency());
  }
};

TEST_F(ClockTest, StallYieldsTheMinimumRate) {
  host::sleepMs(2000);
  Clock::update();
  EXPECT_FLOAT_EQ(0.25f, Clock::frameTime());
  EXPECT_FLOAT_EQ(4.0f, Clock::frameRate());
}

TEST_F(ClockTest, StallBeyondThirtyTwoBitsOfTicksStillYieldsTheMinimumRate) {
  // Long enough that a nanosecond counter's span passes 32 bits.
  host::sleepMs(10000);
  Clock::update();
  EXPECT_FLOAT_EQ(0.25f, Clock::frameTime());
}

TEST_F(ClockTest, NoCounterChangeYieldsZeroFrameTime) {
  Clock::update();
  EXPECT_EQ(0.0f, Clock::frameTime());
  // With no counts passed the rate is that of a single count, so here it is not the inverse of the
  // frame time.
  EXPECT_FLOAT_EQ(static_cast<float>(host::performanceFrequency()), Clock::frameRate());
}

TEST_F(ClockTest, FrameTimeIsTheTimeBetweenUpdates) {
  host::sleepMs(100);
  Clock::update();
  EXPECT_NEAR(0.1f, Clock::frameTime(), 1e-6f);
  EXPECT_NEAR(10.0f, Clock::frameRate(), 1e-3f);
  EXPECT_NEAR(0.1f, Clock::totalTime(), 1e-6f);
}

TEST_F(ClockTest, ShortFrameSleepsTheRestOfThePeriod) {
  host::sleepMs(10);
  const uint64_t before = host::performanceCounter();
  Clock::endFrame();
  // 31.25 ms minus 10, truncated.
  EXPECT_EQ(21u, millisecondsSince(before));
  // Taken from the 10 ms before the sleep: 1 / 0.01 = 100.
  EXPECT_NEAR(100.0f, Clock::unthrottledRate(), 1e-2f);
  EXPECT_NEAR(0.01f, Clock::elapsedThisFrame(), 1e-6f);
}

TEST_F(ClockTest, LongFrameDoesNotSleep) {
  host::sleepMs(40);
  const uint64_t before = host::performanceCounter();
  Clock::endFrame();
  EXPECT_EQ(0u, millisecondsSince(before));
}

TEST_F(ClockTest, FrameTimeIncludesThePreviousSleep) {
  host::sleepMs(10);
  Clock::endFrame();
  Clock::update();
  // 10 ms of work plus 21 ms of sleep.
  EXPECT_NEAR(0.031f, Clock::frameTime(), 1e-6f);
}

TEST_F(ClockTest, FirstFrameAfterAPauseRepeatsThePreviousFrame) {
  host::sleepMs(100);
  Clock::update();
  Wind::setActivityState(Wind::kResumed);
  host::sleepMs(2000);
  Clock::update();
  // The 2 s pause is left out: the earlier 0.1 s counts again, giving a total of 0.2, and the
  // update returns the state to running.
  EXPECT_NEAR(0.1f, Clock::frameTime(), 1e-6f);
  EXPECT_NEAR(10.0f, Clock::frameRate(), 1e-3f);
  EXPECT_EQ(Wind::kRunning, Wind::activityState());
  EXPECT_NEAR(0.2f, Clock::totalTime(), 1e-6f);
}

TEST_F(ClockTest, SecondInstallChangesNothing) {
  Clock::install(10.0f, 1.0f);
  host::sleepMs(2000);
  Clock::update();
  EXPECT_FLOAT_EQ(4.0f, Clock::frameRate());
}

TEST(TimerTest, ModesSetThePeriod) {
  struct Case {
    float value;
    int32_t mode;
    float period;
  };
  // A rate of 4 gives 1 / 4 s, a period is taken as it is, and the unknown mode 7 gives 0.
  const Case cases[] = {{4.0f, Timer::kRate, 0.25f}, {2.5f, Timer::kPeriod, 2.5f}, {3.0f, 7, 0.0f}};
  for (const Case& c : cases) {
    const Timer timer(c.value, c.mode);
    EXPECT_FLOAT_EQ(c.period, timer.period) << "mode " << c.mode;
    EXPECT_EQ(0.0f, timer.elapsed);
  }
  const Timer empty;
  EXPECT_EQ(0.0f, empty.period);
}

}  // namespace
