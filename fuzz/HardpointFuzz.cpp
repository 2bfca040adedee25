// Hardpoint lists (FORM HARD) on untrusted bytes: each block must be a
// chunk of a 48-byte transform and a NUL-terminated name. A broken form
// must end in the fatal report (which returns under the fuzzer) with the
// hardpoints read before it kept, and never in a read outside the image;
// every hardpoint kept can be found by its name.
#include <cstdint>

#include "FuzzSupport.h"
#include "engine/engine/MemoryManager.h"
#include "game/flight/HardpointList.h"

namespace {

volatile float sink;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installFuzzReporters();
  MemoryManager::install();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  startFuzzInput();
  FuzzIff input(data, size);
  if (!input.iff.seek(iffTag("HARD"), Iff::kFormOnly | Iff::kEnter)) return 0;
  HardpointList list(input.iff);
  for (int32_t i = 0; i < list.getCount(); ++i) {
    const Hardpoint& point = list.get(i);
    if (point.name == nullptr) continue;
    int32_t index = -1;
    if (!list.find(point.name, &index) || index > i) __builtin_trap();
    sink = list.get(index).transform.m[3];
  }
  list.find("gun", nullptr);
  return 0;
}
