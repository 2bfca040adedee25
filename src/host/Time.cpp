/*
 * Forwards the time calls to the current platform's clock, looked up afresh on each call, so no
 * clock reference is kept here.
 */
#include "host/Time.h"

#include "host/Platform.h"

namespace host {

bool hasPerformanceCounter() { return platform().clock().hasPerformanceCounter(); }
uint64_t performanceCounter() { return platform().clock().counter(); }
uint64_t performanceFrequency() { return platform().clock().frequency(); }
uint32_t tickCount() { return platform().clock().ticks(); }
void sleepMs(uint32_t milliseconds) { platform().clock().sleep(milliseconds); }

}  // namespace host
