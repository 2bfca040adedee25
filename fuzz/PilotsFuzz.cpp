// The pilot table ("pilots", FORM DATA) and a mission's objectives file
// (FORM MISN) on untrusted bytes: each input is read as both. A broken file
// must end in the fatal report (which returns under the fuzzer) with the
// table empty, never in a crash or a read outside the image; an objectives
// file that passed is then used the way a mission uses it (rosters drawn
// from, objectives moved and recomputed) against a valid table.
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "databuild/PilotWriter.h"
#include "engine/engine/MemoryManager.h"
#include "game/mission/PilotTable.h"
#include "game/mission/StatisticsTracker.h"

namespace {

constinit std::vector<uint8_t>* validTable = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installFuzzReporters();
  MemoryManager::install();
  validTable = new std::vector<uint8_t>(databuild::pilotsFile(databuild::numberedPilots(120)));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  startFuzzInput();
  {
    FuzzIff input(data, size);
    const bool loaded = PilotTable::load(input.iff);
    if (loaded != PilotTable::isLoaded()) __builtin_trap();
    for (int32_t pilot = -1; loaded && pilot <= PilotTable::getCount() + 1; ++pilot) {
      StatisticsTracker::countKill(pilot);
      (void)PilotTable::getName(pilot);
      (void)PilotTable::getCommSetName(pilot, 2);
    }
    PilotTable::free();
  }

  startFuzzInput();
  FuzzIff table(validTable->data(), validTable->size());
  if (!PilotTable::load(table.iff)) __builtin_trap();
  FuzzIff input(data, size);
  if (StatisticsTracker::startMission("fuzz.mis", &input.iff)) {
    const StatisticsTracker::MissionStatistics* record = StatisticsTracker::getMissionStatistics();
    for (int32_t i = -1; i <= record->objectiveCount; ++i) {
      StatisticsTracker::objectiveIncrementCount(i);
      StatisticsTracker::objectiveDecrementTotal(i);
      StatisticsTracker::objectiveSetNeeded(i, i);
    }
    StatisticsTracker::updateObjectives();
    // Drawing from an empty roster reports (and returns 0 here).
    for (int32_t n = 124; n <= 130; ++n) (void)resolvePilotNumber(n);
    for (int32_t list = -1; list <= StatisticsTracker::kRosterCount; ++list)
      StatisticsTracker::setRosterEntry(list, 0, 1);
    StatisticsTracker::setKillBoardEntry(0, 1);
  }
  StatisticsTracker::remove();
  return 0;
}
