/*
 * Supplies time either from a counter that only sleep advances or from the steady clock, measured
 * from construction; ticks serves both by scaling through frequency.
 */
#include "host/headless/HeadlessClock.h"

#include <thread>

namespace host {

namespace {

constexpr uint64_t kVirtualFrequency = 1'000'000;
constexpr uint64_t kRealFrequency = 1'000'000'000;

}  // namespace

HeadlessClock::HeadlessClock(Kind kind) : kind_(kind), realStart_(std::chrono::steady_clock::now()) {}

uint64_t HeadlessClock::counter() {
  if (kind_ == Kind::Virtual) return virtualMicros_.load();
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - realStart_).count());
}

uint64_t HeadlessClock::frequency() { return kind_ == Kind::Virtual ? kVirtualFrequency : kRealFrequency; }

uint32_t HeadlessClock::ticks() {
  // Milliseconds, wrapping at 2^32 as the tick count does.
  return static_cast<uint32_t>(counter() / (frequency() / 1000));
}

// The hook and its context are stored separately without a lock, so set them before another thread
// sleeps on this clock.
void HeadlessClock::setAfterSleep(void (*hook)(void* context), void* context) {
  afterSleep_ = hook;
  afterSleepContext_ = context;
}

void HeadlessClock::sleep(uint32_t milliseconds) {
  if (kind_ == Kind::Virtual) {
    virtualMicros_ += uint64_t{milliseconds} * 1000;
    // Called after the advance, so a hook that reads counter sees the new time.
    if (afterSleep_) afterSleep_(afterSleepContext_);
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
}

}  // namespace host
