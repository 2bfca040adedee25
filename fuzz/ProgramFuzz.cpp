// The script machine on untrusted code. The input is the data of a FUNC
// chunk: it is checked and fixed up, its first function runs as a plain
// program and as an event program (with itself as handler and events) for
// a few runs, owner commands counting as done, and a program waiting at an
// owner command is saved and loaded. Broken code must end in the fatal
// report (which returns under the fuzzer) and never in a crash, a hang or
// an access outside the code, the stacks or the scratch banks.
#include <cstdint>

#include "FuzzSupport.h"
#include "engine/engine/MemoryManager.h"
#include "game/frontend/CPlaqueManager.h"
#include "game/mission/CEventProgram.h"
#include "game/mission/CMasterCodeBlock.h"
#include "game/mission/ScriptResolver.h"

namespace {

constexpr int kRuns = 6;

// Four flags whose names are the CRCs 32 to 35; any other flag is unknown.
class FuzzResolver : public ScriptResolver {
 public:
  int32_t getFlagValue(uint32_t crc) override {
    if (crc - 32 < 4) return flags[crc - 32];
    Fatal("CMcp::getFlagValue - flag %x not found\n", crc);
    return 0;
  }
  void setFlagValue(uint32_t crc, int32_t value) override {
    if (crc - 32 < 4) {
      flags[crc - 32] = value;
    } else {
      Fatal("CMcp::setFlagValue - flag %x not found\n", crc);
    }
  }
  uint32_t* findFunctionStart(uint32_t crc, const char*, const char*) override {
    uint32_t* image = code != nullptr ? code->findFunctionStart(crc) : nullptr;
    if (image == nullptr) Fatal("CMcp::findFunctionStart - function %x not found\n", crc);
    return image;
  }
  const char* crcToName(uint32_t) override { return nullptr; }

  int32_t flags[4] = {};
  CMasterCodeBlock* code = nullptr;
};

constinit FuzzResolver* resolver = nullptr;

void runAll(CProgram& program) {
  for (int i = 0; i < kRuns && !program.hasFailed(); ++i) {
    if (program.run() == nullptr) break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installFuzzReporters();
  MemoryManager::install();
  CPlaqueManager::installForTest(640, 480);
  resolver = new (MM_HERE) FuzzResolver;
  ScriptResolver::install(resolver);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 16 || size > 65536) return 0;
  startFuzzInput();
  CPlaqueManager::clear();

  CMasterCodeBlock code(data, int32_t(size));
  if (fatalText()[0] != 0) return 0;
  resolver->code = &code;
  uint32_t* first = code.findFunctionStart(uint32_t(data[0]) | uint32_t(data[1]) << 8 |
                                           uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24);
  if (first != nullptr) {
    CProgram program;
    program.start(first);
    runAll(program);

    CEventProgram events;
    events.start(first);
    events.setEventHandler(first);
    events.addEvent(first);
    events.addEvent(first);
    for (int i = 0; i < kRuns && !events.hasFailed(); ++i) {
      if (events.runEventHandler() == nullptr && events.run() == nullptr) break;
    }

    startFuzzInput();
    CProgram waiting;
    waiting.start(first);
    if (waiting.run() != nullptr) {
      Iff saved(64, true);
      waiting.save(saved);
      saved.goToTop();
      CProgram restored;
      restored.load(saved);
      runAll(restored);
    }
  }
  resolver->code = nullptr;
  return 0;
}
