#include "platform/win95/PeriodicTimer.h"

#include <gtest/gtest.h>

namespace {

// The timer fires on the step that reaches its period and starts again from
// 0: what a long step carried past the period is dropped.
TEST(PeriodicTimer, FiresWhenThePeriodIsReachedAndStartsAgainFromZero) {
  PeriodicTimer timer(1.0f);
  EXPECT_FALSE(timer.tick(0.5f));
  EXPECT_FALSE(timer.tick(0.25f));
  EXPECT_TRUE(timer.tick(0.25f));
  EXPECT_EQ(timer.elapsed, 0.0f);
  EXPECT_TRUE(timer.tick(3.5f));
  EXPECT_EQ(timer.elapsed, 0.0f);
  EXPECT_FALSE(timer.tick(0.75f));
  EXPECT_EQ(timer.elapsed, 0.75f);
  // A period of 0 fires on every step, also an empty one.
  PeriodicTimer always;
  EXPECT_TRUE(always.tick(0.0f));
}

}  // namespace
