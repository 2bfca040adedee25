// The briefing file reader on untrusted bytes: a FORM BREF read into the
// briefing module's bitmap and shape tables, the tables read back, a
// restart, and the module torn down. Indices outside the tables and
// entries cut short must end in the fatal report (which returns under the
// fuzzer) and never in a crash or a read outside the input.
#include <cstdint>

#include "FuzzSupport.h"
#include "game/frontend/BriefingSystem.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installFuzzReporters();
  MemoryManager::install();
  keepExitChainAside();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  startFuzzInput();
  FuzzIff input(data, size);
  BriefingSystem::setUp(input.iff);
  int32_t named = 0;
  for (int32_t i = 0; i < BriefingSystem::kBitmapSlots; ++i) named += BriefingSystem::bitmapName(i) != nullptr;
  for (int32_t i = 0; i < BriefingSystem::kShapeSlots; ++i) named += BriefingSystem::shapeName(i) != nullptr;
  (void)named;
  BriefingSystem::runFrame(0.1f);
  BriefingSystem::restart();
  BriefingSystem::tearDown();
  return 0;
}
