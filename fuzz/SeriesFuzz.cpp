// A series file and a disc layout as the series controller reads them: the
// image is read as both, then the series program runs a few times. Broken
// files must end in the fatal report (which returns under the fuzzer), never
// in a crash, a hang or a read outside the image.
#include <cstdint>

#include "CampaignFuzz.h"
#include "FuzzSupport.h"
#include "engine/engine/MemoryManager.h"
#include "game/frontend/CPlaqueManager.h"

namespace {

constinit CampaignFuzzResolver* resolver = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installFuzzReporters();
  MemoryManager::install();
  CPlaqueManager::installForTest(640, 480);
  resolver = new (MM_HERE) CampaignFuzzResolver;
  ScriptResolver::install(resolver);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  startFuzzInput();
  CPlaqueManager::clear();
  {
    FuzzIff image(data, size);
    CMcp::readDiscLayout(image.iff);
  }
  startFuzzInput();
  {
    FuzzIff image(data, size);
    CMcp::loadSeries(image.iff, "fuzz");
    runFewTimes(CMcp::getSeriesProgram());
  }
  CMcp::freeState();
  ScriptResolver::install(resolver);
  return 0;
}
