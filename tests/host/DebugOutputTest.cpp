/*
 * Checks that debug output reaches both stderr and the capture, that a null text adds nothing to
 * either, and that starting a capture again empties it.
 */
#include "host/DebugOutput.h"

#include <gtest/gtest.h>

namespace {

TEST(DebugOutputTest, CaptureKeepsWhatWasWrittenSinceItStarted) {
  host::debugOutput("before\n");
  host::startDebugCapture();
  testing::internal::CaptureStderr();
  host::debugOutput("Mono card detected\n");
  host::debugOutput(nullptr);
  host::debugOutput("second");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Mono card detected\nsecond");
  EXPECT_EQ(host::debugCapture(), "Mono card detected\nsecond");
  host::startDebugCapture();
  EXPECT_EQ(host::debugCapture(), "");
}

}  // namespace
