// The missile table ("missile") on untrusted bytes: FORM MISS, an optional
// FORM VERI, 28 DATA records of 100 fixed bytes, a name and a scale. A
// broken table ends in the fatal report (which returns under the fuzzer)
// with no table kept, never in a read outside the image; a table that loads
// has 28 types whose sub-missile chains end, with counts of at most 200.
// The same bytes are then read as the FORM MISS of a ship's PSYS.
#include <cstdint>

#include "FuzzSupport.h"
#include "engine/engine/MemoryManager.h"
#include "game/flight/Missile.h"
#include "game/flight/MissileSystem.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installFuzzReporters();
  MemoryManager::install();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  startFuzzInput();
  FuzzIff input(data, size);
  const bool loaded = Missile::readTypes(input.iff);
  if (loaded != Missile::isInstalled()) __builtin_trap();
  if (loaded) {
    for (int32_t i = 0; i < Missile::kTypeCount; ++i) {
      const Missile::Type* type = Missile::getType(i);
      if (type == nullptr || type->subMissileCount < 0 || type->subMissileCount > Missile::kMaxSubMissiles)
        __builtin_trap();
      // The chain from every splitting type ends within the table.
      int32_t next = i;
      for (int32_t steps = 0; Missile::getType(next)->subMissileCount > 0; ++steps) {
        if (steps > Missile::kTypeCount) __builtin_trap();
        next = Missile::getType(next)->subMissileType;
        if (Missile::getType(next) == nullptr) __builtin_trap();
      }
    }
  }

  startFuzzInput();
  FuzzIff rack(data, size);
  if (rack.iff.enterForm()) {
    // Without the pool no targeting missile is made: the selection is
    // refused (the fatal report returns).
    MissileSystem system(nullptr, rack.iff);
    for (int32_t i = 0; i < MissileSystem::kTypeCount; ++i) {
      if (system.getLeft(i) < 0 || system.getRight(i) < 0 || system.getCapacity(i) < 0) __builtin_trap();
    }
  }
  Missile::remove();
  return 0;
}
