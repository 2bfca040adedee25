// The ship table ("ship.iff") on untrusted bytes: a FORM LIST whose VERI
// count must be 29 and whose 29 DATA entries must carry their own index. A
// broken table must end in the fatal report (which returns under the
// fuzzer) with nothing kept, and never in a read outside the image; a table
// that loads answers every entry.
#include <cstdint>

#include "FuzzSupport.h"
#include "engine/engine/MemoryManager.h"
#include "game/flight/Ship.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installFuzzReporters();
  MemoryManager::install();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  startFuzzInput();
  FuzzIff input(data, size);
  const bool loaded = Ship::loadTypeTable(input.iff);
  if (loaded != Ship::isTypeTableLoaded()) __builtin_trap();
  if (loaded) {
    for (int32_t i = 0; i < Ship::kTypeCount; ++i) {
      if (Ship::getTypeFileName(i) == nullptr) __builtin_trap();
    }
  }
  Ship::freeTypeTable();
  return 0;
}
