// Time for the frame clock and the game's waits.
//
// The counters come from the current platform's clock (host/Clock.h): the
// real clock with the sdl platform, a virtual clock with the headless one
// (its sleep advances the clock at once, so runs are deterministic and
// fast). Before a platform is chosen the real clock is used.
#pragma once

#include <cstdint>

namespace host {

// False when no high-resolution counter exists (the tick count is used then).
bool hasPerformanceCounter();
uint64_t performanceCounter();
uint64_t performanceFrequency();
// Milliseconds since an arbitrary start; wraps after 49 days.
uint32_t tickCount();
void sleepMs(uint32_t milliseconds);

}  // namespace host
