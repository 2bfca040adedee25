#include "engine/engine/PerThreadData.h"

#include "engine/engine/MemoryManager.h"
#include "host/Sync.h"

namespace {
// Zero from the thread's first instruction on, before create() runs.
constinit thread_local PerThreadData threadData{};
}  // namespace

void PerThreadData::create() {
  PerThreadData* data = get();
  delete data->fsReadEvent;  // a second create must not leak the first event
  data->fsReadEvent = new (MM_HERE) host::Event(false, false);
  data->exitChainHead = nullptr;
  data->running = 0;
  data->fatal = 0;
}

PerThreadData* PerThreadData::get() {
  return &threadData;
}

void PerThreadData::destroy() {
  PerThreadData* data = get();
  delete data->fsReadEvent;
  data->fsReadEvent = nullptr;
}
