#include "host/Time.h"

#include "host/Backend.h"

namespace host {

bool hasPerformanceCounter() { return backend().hasPerformanceCounter(); }
uint64_t performanceCounter() { return backend().counter(); }
uint64_t performanceFrequency() { return backend().frequency(); }
uint32_t tickCount() { return backend().ticks(); }
void sleepMs(uint32_t milliseconds) { backend().sleep(milliseconds); }

}  // namespace host
