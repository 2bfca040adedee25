/*
 * Times frames against one 64-bit mark. The update measures from the previous update to now and
 * moves the mark; the frame's end measures from that same mark without moving it, so the sleep
 * that follows counts in the next frame's time. All state sits in one file-wide record, and
 * install must come first, since it picks the counter and sets the rates.
 */
#include "platform/win95/Clock.h"

#include "engine/engine/Reporters.h"
#include "host/Time.h"
#include "platform/win95/Wind.h"

namespace {

struct ClockState {
  bool installed = false;
  bool hasPerformanceCounter = false;
  float frequency = 1000.0f;
  uint64_t start = 0;
  uint64_t now = 0;
  uint64_t lastFrameMark = 0;
  uint64_t elapsedTicks = 0;
  float maxRate = 0.0f;
  float minRate = 0.0f;
  float period = 0.0f;
  float frameRate = 0.0f;
  float frameTime = 0.0f;
  float unthrottledRate = 0.0f;
  float elapsedThisFrame = 0.0f;
  float totalTime = 0.0f;
};

// Initialised at compile time, so the getters answer zeros even before install.
constinit ClockState state;

uint64_t rawCounter() {
  if (state.hasPerformanceCounter) return host::performanceCounter();
  return static_cast<uint64_t>(host::tickCount());
}

void readCounter() {
  // Counting from the install keeps the numbers small.
  state.now = rawCounter() - state.start;
}

// Frames per second for a span of counter ticks. The span stays 64-bit: a
// nanosecond counter passes 32 bits after about four seconds, and a stall
// that long must still give the slowest rate, not a wrapped one.
float rateOf(uint64_t ticks) {
  // Callers handle a span of 0 themselves, as it would divide by zero.
  return state.frequency / static_cast<float>(ticks);
}

}  // namespace

void Clock::install(float maxRate, float minRate) {
  if (state.installed) return;
  state.installed = true;
  state.maxRate = maxRate;
  state.minRate = minRate;
  state.period = 1.0f / maxRate;
  state.totalTime = 0.0f;

  state.hasPerformanceCounter = host::hasPerformanceCounter();
  if (state.hasPerformanceCounter) {
    state.frequency = static_cast<float>(host::performanceFrequency());
    state.start = host::performanceCounter();
  } else {
    state.start = host::tickCount();
    state.frequency = 1000.0f;
    Warning("Clock::install using GetTickCount");
  }

  readCounter();
  state.lastFrameMark = state.now;
}

void Clock::update() {
  const float previousRate = state.frameRate;
  const float previousTime = state.frameTime;

  readCounter();
  state.elapsedTicks = state.now - state.lastFrameMark;
  // The mark moves even on the frame after a pause, so the paused time is dropped and does not
  // show up one frame later.
  state.lastFrameMark = state.now;

  if (state.elapsedTicks == 0) {
    state.frameRate = state.frequency;
    state.frameTime = 0.0f;
  } else {
    state.frameRate = rateOf(state.elapsedTicks);
    // With a minRate of 10, a stall of 2 seconds gives 0.5 frames per second, raised to 10, so the
    // frame time is 0.1 seconds.
    if (state.frameRate < state.minRate) state.frameRate = state.minRate;
    state.frameTime = 1.0f / state.frameRate;
  }

  // A pause (background, popup menu) is not a frame: the first frame after
  // it repeats the one before.
  if (Wind::activityState() == Wind::kResumed) {
    state.frameRate = previousRate;
    state.frameTime = previousTime;
    Wind::setActivityState(Wind::kRunning);
  }

  state.totalTime += state.frameTime;
}

void Clock::endFrame() {
  readCounter();
  const uint64_t ticks = state.now - state.lastFrameMark;
  if (ticks == 0) {
    state.unthrottledRate = state.frequency;
    state.elapsedThisFrame = 0.0f;
  } else {
    state.unthrottledRate = rateOf(ticks);
    state.elapsedThisFrame = 1.0f / state.unthrottledRate;
  }

  if (state.unthrottledRate > state.maxRate) {
    // At a maxRate of 50 the period is 20 ms; a frame that took 5 ms ran at 200 and sleeps the
    // remaining 15. Fractions of a millisecond are cut off.
    const float rest = (state.period - state.elapsedThisFrame) * 1000.0f;
    if (rest > 0.0f) host::sleepMs(static_cast<uint32_t>(rest));
  }
}

float Clock::frameTime() {
  return state.frameTime;
}

float Clock::frameRate() {
  return state.frameRate;
}

float Clock::unthrottledRate() {
  return state.unthrottledRate;
}

float Clock::elapsedThisFrame() {
  return state.elapsedThisFrame;
}

float Clock::totalTime() {
  return state.totalTime;
}

bool Clock::installed() {
  return state.installed;
}

Timer::Timer(float value, int32_t mode) {
  // A rate of 20 gives a period of 0.05 seconds.
  if (mode == kRate) {
    period = 1.0f / value;
  } else if (mode == kPeriod) {
    period = value;
  }
}
