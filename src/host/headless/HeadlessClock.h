// The headless clock: virtual (the counter runs at 1,000,000 per second and
// moves only when someone sleeps: sleep(ms) advances it at once) or, for the
// default platform before one is chosen, the real clock.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "host/Clock.h"

namespace host {

class HeadlessClock final : public Clock {
 public:
  enum class Kind { Virtual, Real };

  explicit HeadlessClock(Kind kind = Kind::Virtual);

  uint64_t counter() override;
  uint64_t frequency() override;
  uint32_t ticks() override;
  void sleep(uint32_t milliseconds) override;
  // Called after every sleep of the virtual clock, on the sleeping thread
  // (the headless audio device mixes the time that passed); null: nothing.
  void setAfterSleep(void (*hook)(void* context), void* context);

 private:
  const Kind kind_;
  const std::chrono::steady_clock::time_point realStart_;
  std::atomic<uint64_t> virtualMicros_{0};
  void (*afterSleep_)(void*) = nullptr;
  void* afterSleepContext_ = nullptr;
};

}  // namespace host
