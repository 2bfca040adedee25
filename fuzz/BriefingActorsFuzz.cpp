// A sector file's objects read as the mission's briefing reads them: the
// objects whose briefing flag is 0 become actors of a briefing (set up from
// an empty table file), which then fits its scene, runs a few steps and is
// torn down. Broken objects (missing blocks, names without their NUL, old
// kinds, more actors than the briefing holds) must end in the fatal report
// (which returns under the fuzzer), never in a crash, a hang or a read
// outside the input.
#include <cstdint>

#include "CampaignFuzz.h"
#include "FuzzSupport.h"
#include "engine/engine/MemoryManager.h"
#include "game/frontend/BriefingSystem.h"
#include "game/mission/CMission.h"

namespace {

constinit CampaignFuzzResolver* resolver = nullptr;

// FORM BREF { FORM BITM { }, FORM OBJS { } }: no bitmaps, no shapes.
constexpr uint8_t kEmptyBriefing[] = {'F', 'O', 'R', 'M', 0, 0, 0, 28,  'B', 'R', 'E', 'F', 'F', 'O', 'R', 'M', 0, 0,
                                      0,   4,   'B', 'I', 'T', 'M', 'F', 'O', 'R', 'M', 0,   0,   0,   4,   'O', 'B',
                                      'J', 'S'};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installFuzzReporters();
  MemoryManager::install();
  resolver = new (MM_HERE) CampaignFuzzResolver;
  ScriptResolver::install(resolver);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  startFuzzInput();
  FuzzIff table(kEmptyBriefing, sizeof kEmptyBriefing);
  BriefingSystem::setUp(table.iff);
  {
    FuzzIff image(data, size);
    CMission mission("fuzz.mis", false);
    if (image.iff.seek(iffTag("MED_"), Iff::kFormOnly | Iff::kEnter)) mission.loadBriefingObjectList(image.iff);
    BriefingSystem::runFrame(0.0f);
    BriefingSystem::runFrame(0.1f);
  }
  BriefingSystem::tearDown();
  return 0;
}
