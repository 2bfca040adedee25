// The frame clock: measures each frame and caps the frame rate.
//
// Clock::update starts a frame and sets the frame time that every update of
// that frame uses; Clock::endFrame ends it and sleeps away what is left of the
// frame period. The frame time is never longer than 1 / minRate seconds, so
// after a stall the simulation takes one bounded step; the first frame after
// a pause (Wind's activity state "resumed") repeats the previous frame time.
// Installed once by os::install and never removed. Main thread only.
//
// Timer is the period/elapsed record that modules advance by
// Clock::frameTime themselves.
#pragma once

#include <cstdint>

namespace Clock {

// Once; a second call does nothing.
void install(float maxRate, float minRate);
// First call of every frame.
void update();
// Last call of every frame: sleeps the rest of the frame period.
void endFrame();

// Seconds of the last frame (0 until the first update).
float frameTime();
// Frames per second of the last frame, at least minRate.
float frameRate();
// The rate the previous frame would have had without the sleep.
float unthrottledRate();
// Seconds from the last update to the last endFrame.
float elapsedThisFrame();
// Sum of all frame times since install.
float totalTime();
bool installed();

}  // namespace Clock

struct Timer {
  enum Mode : int32_t { kRate = 0, kPeriod = 1 };

  Timer() = default;
  // Mode 0: value is a rate (period = 1 / value); mode 1: value is the
  // period in seconds; any other mode leaves the period unset.
  Timer(float value, int32_t mode);

  float period = 0.0f;
  float elapsed = 0.0f;
};
