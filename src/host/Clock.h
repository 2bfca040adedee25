// The clock service: a high-resolution counter, a millisecond tick count and
// sleeping. The sdl platform reads the real clock; the headless one a
// virtual clock that moves only when someone sleeps (sleep advances it at
// once, so runs are deterministic and fast).
//
// Any thread may read the clock and sleep; the game reaches it through the
// free functions of host/Time.h.
#pragma once

#include <cstdint>

namespace host {

class Clock {
 public:
  virtual ~Clock() = default;
  // False when no high-resolution counter exists (the tick count serves then).
  virtual bool hasPerformanceCounter() { return true; }
  virtual uint64_t counter() = 0;
  // Counts of counter() in a second.
  virtual uint64_t frequency() = 0;
  // Milliseconds since an arbitrary start; wraps after 49 days.
  virtual uint32_t ticks() = 0;
  virtual void sleep(uint32_t milliseconds) = 0;
};

}  // namespace host
