// The formation table ("frmation") on untrusted bytes. A broken file must end
// in the fatal report (which returns under the fuzzer), never in a crash or a
// read outside the image; whatever was read keeps every formation within its
// ten slots.
#include <cstdint>

#include "FuzzSupport.h"
#include "engine/engine/MemoryManager.h"
#include "game/flight/FormationManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installFuzzReporters();
  MemoryManager::install();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  startFuzzInput();
  FormationManager::clearTable();
  FuzzIff input(data, size);
  (void)FormationManager::load(input.iff);
  for (int32_t i = 0; i < FormationManager::kFormationCount; ++i) {
    const FormationManager::FormationEntry* entry = FormationManager::getFormation(i);
    if (entry == nullptr || entry->slotCount < 0 || entry->slotCount > FormationManager::kSlotCount) __builtin_trap();
  }
  return 0;
}
