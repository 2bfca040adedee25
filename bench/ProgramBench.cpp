// The script machine's speed: core instructions per second in a tight
// arithmetic loop that waits for its owner every 90 instructions (the
// 100-command guard allows no more per run), and one turn of 1,000 scripted
// objects, as a world step gives them. The first goal was 50 million core
// instructions a second on one core; the program prints the ratio to it.
// The peer is Lua 5.4 running the same loop (../shared/peers/loop.lua, a
// coroutine that yields where the script waits): the goal is 1.2 times its
// rate. Both figures are the best of five rounds of 200,000 turns in
// processor time (Lua's os.clock), so that the two compare on a busy
// machine, where wall time counts the turns other processes took.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "databuild/ScriptAssembler.h"
#include "engine/engine/Crc.h"
#include "engine/engine/MemoryManager.h"
#include "game/frontend/CPlaqueManager.h"
#include "game/mission/CMasterCodeBlock.h"
#include "game/mission/CProgram.h"
#include "game/mission/ScriptResolver.h"

namespace {

constexpr double kGoalPerSecond = 50e6;
constexpr int kObjects = 1000;
// Per turn of the loop: the arithmetic below, the goto and the label it
// lands after, and the owner's wait.
constexpr int kArithmeticPerTurn = 88;

std::string loopScript() {
  std::string text = "function Main\n  _Local_i 2\nloop:\n";
  for (int i = 0; i < kArithmeticPerTurn / 4; ++i) {
    text +=
        "  _Add_FFi s0, s0, 3\n"
        "  _Mul_FFF l0, s0, s1\n"
        "  _Xor_FFi l1, l0, 0x5a5a\n"
        "  _Sub_FFF s1, l1, s0\n";
  }
  return text + "  WAIT\n  _Goto loop\nend\n";
}

class BenchResolver : public ScriptResolver {
 public:
  BenchResolver() {
    const std::vector<uint8_t> bytes = databuild::assembleScript(loopScript(), "bench").func;
    code = new (MM_HERE) CMasterCodeBlock(bytes.data(), int32_t(bytes.size()));
  }
  int32_t getFlagValue(uint32_t) override { return 0; }
  void setFlagValue(uint32_t, int32_t) override {}
  uint32_t* findFunctionStart(uint32_t crc, const char*, const char*) override { return code->findFunctionStart(crc); }
  const char* crcToName(uint32_t) override { return nullptr; }

  CMasterCodeBlock* code;
};

BenchResolver& resolver() {
  static BenchResolver* instance = [] {
    MemoryManager::install();
    CPlaqueManager::installForTest(640, 480);
    auto* made = new (MM_HERE) BenchResolver;
    ScriptResolver::install(made);
    return made;
  }();
  return *instance;
}

// Instructions fetched per run: the arithmetic, the wait, the goto.
constexpr int kFetchesPerRun = kArithmeticPerTurn + 2;

void BM_CoreLoop(benchmark::State& state) {
  CProgram program;
  program.start(resolver().findFunctionStart(crcString("Main"), "", ""));
  for (auto _ : state) benchmark::DoNotOptimize(program.run());
  state.SetItemsProcessed(state.iterations() * kFetchesPerRun);
}
BENCHMARK(BM_CoreLoop);

void BM_ThousandObjectsOneTurn(benchmark::State& state) {
  std::vector<CProgram*> programs;
  for (int i = 0; i < kObjects; ++i) {
    programs.push_back(new (MM_HERE) CProgram);
    programs.back()->start(resolver().findFunctionStart(crcString("Main"), "", ""));
  }
  for (auto _ : state) {
    for (CProgram* program : programs) benchmark::DoNotOptimize(program->run());
  }
  state.SetItemsProcessed(state.iterations() * kObjects * kFetchesPerRun);
  for (CProgram* program : programs) delete program;
}
BENCHMARK(BM_ThousandObjectsOneTurn);

// Best of several rounds of many runs, in instructions per second of
// processor time.
double coreRate() {
  CProgram program;
  program.start(resolver().findFunctionStart(crcString("Main"), "", ""));
  constexpr int kRuns = 200000;
  double best = 1e30;
  for (int round = 0; round < 5; ++round) {
    const std::clock_t start = std::clock();
    for (int i = 0; i < kRuns; ++i) benchmark::DoNotOptimize(program.run());
    benchmark::ClobberMemory();
    const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    best = seconds < best ? seconds : best;
  }
  return double(kRuns) * kFetchesPerRun / best;
}

}  // namespace

int main(int argc, char** argv) {
  bench::runBenchmarks(argc, argv);
  const double rate = coreRate();
  std::printf("core script instructions: %.1f million a second, ratio to the 50 million goal %.2f\n", rate / 1e6,
              rate / kGoalPerSecond);
  return 0;
}
