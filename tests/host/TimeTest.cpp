/*
 * Checks that the real clock runs until the headless platform is selected, and that only sleeping
 * moves the virtual one.
 */
#include "host/Time.h"

#include <gtest/gtest.h>

#include "host/Platform.h"

namespace {

TEST(TimeTest, BeforeSelectionTheRealClockRuns) {
  EXPECT_TRUE(host::hasPerformanceCounter());
  EXPECT_GE(host::performanceFrequency(), 1000u);
  const uint64_t before = host::performanceCounter();
  EXPECT_GE(host::performanceCounter(), before);
}

TEST(TimeTest, HeadlessSelectionSwitchesToTheVirtualClock) {
  host::PlatformSettings settings;
  settings.name = "headless";
  host::selectPlatform(settings);
  const uint64_t start = host::performanceCounter();
  const uint32_t ticks = host::tickCount();
  // 250 ms at 1,000,000 counts a second is exactly 250,000 counts.
  host::sleepMs(250);
  EXPECT_EQ(host::performanceFrequency(), 1'000'000u);
  EXPECT_EQ(host::performanceCounter() - start, 250'000u);
  EXPECT_EQ(host::tickCount() - ticks, 250u);
  // The selection outlives the test, so it is undone here.
  host::resetPlatform();
}

}  // namespace
