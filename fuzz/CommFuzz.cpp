// Comm sets (FORM COMM of 32-byte templates) and the times table on
// untrusted bytes: each input is read as both. A broken file must end in the
// fatal report (which returns under the fuzzer) with nothing half-read kept,
// never in a crash or a read outside the image; a set that passed is then
// drawn from in every category.
#include <cstdint>
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "databuild/CommWriter.h"
#include "databuild/PilotWriter.h"
#include "engine/engine/MemoryManager.h"
#include "game/mission/Comm.h"
#include "game/mission/CommOList.h"
#include "game/mission/MessageObject.h"
#include "game/mission/PilotTable.h"

namespace {

constinit std::vector<uint8_t>* validPilots = nullptr;
constinit std::vector<uint8_t>* validTimes = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installFuzzReporters();
  MemoryManager::install();
  validPilots = new std::vector<uint8_t>(databuild::pilotsFile(databuild::numberedPilots(3)));
  std::vector<std::pair<int32_t, float>> times;
  for (int32_t voice : {1, 2, 3}) {
    for (int32_t n = 0; n < 16; ++n) times.emplace_back(databuild::commKey(voice, n), 1.0f);
  }
  validTimes = new std::vector<uint8_t>(databuild::commTimesFile(times));
  MessageObject::installPool();
  CommOList::installPool();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  startFuzzInput();
  {
    FuzzIff input(data, size);
    (void)Comm::readTimes(input.iff);
    (void)Comm::transmissionTime(-1);
  }

  startFuzzInput();
  {
    FuzzIff pilots(validPilots->data(), validPilots->size());
    if (!PilotTable::load(pilots.iff)) __builtin_trap();
    FuzzIff times(validTimes->data(), validTimes->size());
    if (!Comm::readTimes(times.iff)) __builtin_trap();
    FuzzIff input(data, size);
    const uint32_t id = Comm::loadCommSet(input.iff, "fuzz", 1 + int32_t(size % 4));
    for (int32_t category = -1; id != 0 && category <= Comm::kCategoryCount; ++category) {
      if (const MessageObject* t = Comm::randomComm(id, category)) {
        if (t->priority == 0 || t->category != category) __builtin_trap();
      }
    }
  }
  // The pools stay: one destroyed after a fatal report frees nothing.
  Comm::freeSets();
  PilotTable::free();
  return 0;
}
