// The viewer-object list ("VIEWOBJ", FORM LIST of FORM "OBJ ") on untrusted
// bytes: numbers, appearance names and the children's names and
// hardpoints. A broken list must end in the fatal report (which returns
// under the fuzzer) with the objects read before it kept, never in a crash
// or a read outside the image; every object kept is found by its number.
#include <cstdint>

#include "FuzzSupport.h"
#include "game/frontend/CViewerObjectManager.h"

namespace {

volatile size_t sink;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installInputOnlyFuzzing();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzIffImage(data, size, [](Iff& iff) {
    CViewerObjectManager::load(iff);
    for (int32_t number = -1; number <= 32; ++number) {
      const CViewerObjectManager::Record* record = CViewerObjectManager::find(number);
      if (record == nullptr) continue;
      if (record->number != number) __builtin_trap();
      sink = record->appearance.size();
      for (const CViewerObjectManager::Child& child : record->children) sink = child.hardpoint.size();
    }
    CViewerObjectManager::free();
  });
}
