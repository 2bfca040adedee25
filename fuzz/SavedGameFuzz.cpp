// A saved game as the series controller reads it: the checker on the bytes
// (a file it refuses never reaches the readers), then for a file it passes
// the flag records and both programs read back and run a few times against
// the demo's series and mission code. Broken programs must end in the fatal
// report (which returns under the fuzzer), never in a crash or a hang.
#include <cstdint>
#include <vector>

#include "CampaignFuzz.h"
#include "FuzzSupport.h"
#include "databuild/CampaignWriter.h"
#include "databuild/DemoCampaign.h"
#include "databuild/ScriptAssembler.h"
#include "engine/engine/MemoryManager.h"
#include "game/frontend/CPlaqueManager.h"
#include "game/mission/CFlagList.h"
#include "game/mission/CMasterCodeBlock.h"
#include "game/mission/SavedGame.h"

namespace {

constinit CampaignFuzzResolver* resolver = nullptr;

// The code of the demo's series and mission, as a saved game of the demo
// names its functions.
void installDemoCode() {
  const std::vector<uint8_t> series =
      databuild::assembleScript(databuild::parseSeriesText(databuild::kDemoSeriesText, "s").script, "series").func;
  const std::vector<uint8_t> mission =
      databuild::assembleScript(databuild::parseMissionText(databuild::kDemoMissionText, "m").script, "mission").func;
  CMcp::setSeriesCodeBlock(new (MM_HERE) CMasterCodeBlock(series.data(), int32_t(series.size())));
  CMcp::pushMissionNode(nullptr);
  CMcp::setMissionCodeBlock(new (MM_HERE) CMasterCodeBlock(mission.data(), int32_t(mission.size())));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installFuzzReporters();
  MemoryManager::install();
  CPlaqueManager::installForTest(640, 480);
  resolver = new (MM_HERE) CampaignFuzzResolver;
  ScriptResolver::install(resolver);
  installDemoCode();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  startFuzzInput();
  CPlaqueManager::clear();
  FuzzIff image(data, size);
  SavedGame::Header header;
  if (SavedGame::check(image.image.data(), image.image.size(), header) != nullptr) return 0;

  // Flags whose types the reader checks; the lookups then go to them.
  CFlagList* series = CMcp::parseFlagBlock(header.seriesFlags, header.seriesFlagCount);
  CFlagList* mission = CMcp::parseFlagBlock(header.missionFlags, header.missionFlagCount);
  CMcp::setSeriesFlagList(series);
  CMcp::setMissionFlagList(mission);

  Iff& iff = image.iff;
  iff.seek(SavedGame::kFormSave, Iff::kFormOnly | Iff::kEnter);
  iff.seek(SavedGame::kFormState, Iff::kFormOnly | Iff::kEnter);
  CProgram seriesProgram;
  seriesProgram.load(iff);
  iff.seek(SavedGame::kChunkRoom, Iff::kChunkOnly);
  CProgram missionProgram;
  missionProgram.load(iff);
  runFewTimes(&seriesProgram);
  runFewTimes(&missionProgram);
  CMcp::setSeriesFlagList(nullptr);
  CMcp::setMissionFlagList(nullptr);
  return 0;
}
