// The private heap and a block pool against the C heap on the same pattern:
// two threads each take a batch of small blocks and give them back in a
// shuffled order. The heap and malloc get mixed sizes; the pool and malloc
// get the pool's one size (each thread owns its pool, as pools have no lock).
// After the runs the ratios to malloc are printed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/engine/MemoryBlockManager.h"
#include "engine/engine/MemoryManager.h"

namespace {

constexpr int kBatch = 1024;
constexpr int kThreads = 2;
constexpr int32_t kPoolBlockSize = 64;

struct Pattern {
  std::array<size_t, kBatch> sizes;
  std::array<int, kBatch> freeOrder;
};

const Pattern& pattern() {
  static const Pattern made = [] {
    Pattern p;
    std::mt19937 random(1999);
    for (size_t& size : p.sizes) size = 8 + random() % 249;
    for (int i = 0; i < kBatch; ++i) p.freeOrder[static_cast<size_t>(i)] = i;
    std::shuffle(p.freeOrder.begin(), p.freeOrder.end(), random);
    return p;
  }();
  return made;
}

template <typename Allocate, typename Release>
void runBatches(benchmark::State& state, bool mixed, Allocate allocate, Release release) {
  const Pattern& p = pattern();
  std::array<void*, kBatch> blocks{};
  for (auto _ : state) {
    for (size_t i = 0; i < blocks.size(); ++i) {
      blocks[i] = allocate(mixed ? p.sizes[i] : size_t(kPoolBlockSize));
      benchmark::DoNotOptimize(blocks[i]);
    }
    for (int index : p.freeOrder) release(blocks[static_cast<size_t>(index)]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

void mallocMixed(benchmark::State& state) {
  runBatches(state, true, [](size_t size) { return std::malloc(size); }, [](void* block) { std::free(block); });
}

void heapMixed(benchmark::State& state) {
  runBatches(
      state, true, [](size_t size) { return MemoryManager::alloc(size, MM_HERE); },
      [](void* block) { MemoryManager::free(block); });
}

void mallocFixed(benchmark::State& state) {
  runBatches(state, false, [](size_t size) { return std::malloc(size); }, [](void* block) { std::free(block); });
}

void poolFixed(benchmark::State& state) {
  MemoryBlockManager pool("Bench MBM", kPoolBlockSize, kBatch, 1, 0, 0);
  runBatches(state, false, [&pool](size_t) { return pool.alloc(); }, [&pool](void* block) { pool.free(block); });
}

BENCHMARK(mallocMixed)->Threads(kThreads)->UseRealTime();
BENCHMARK(heapMixed)->Threads(kThreads)->UseRealTime();
BENCHMARK(mallocFixed)->Threads(kThreads)->UseRealTime();
BENCHMARK(poolFixed)->Threads(kThreads)->UseRealTime();

// Keeps each run's time per batch next to the normal console output.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // With --benchmark_repetitions the median stands for the benchmark.
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      std::string name = run.benchmark_name();
      name = name.substr(0, name.find('/'));
      times[name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void printRatios() const {
    auto ratio = [this](const char* subject, const char* reference) {
      auto a = times.find(subject);
      auto b = times.find(reference);
      if (a == times.end() || b == times.end() || a->second <= 0) return;
      std::printf("%-12s vs %-12s: %.2fx the time of malloc (%.2fx as fast)\n", subject, reference,
                  a->second / b->second, b->second / a->second);
    };
    std::printf("\n");
    ratio("heapMixed", "mallocMixed");
    ratio("poolFixed", "mallocFixed");
  }

 private:
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  MemoryManager::install();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  benchmark::Shutdown();
  MemoryManager::remove();
  return 0;
}
