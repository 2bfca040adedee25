// What the benchmark programs share for the figures they print after the
// Google Benchmark runs: the registered benchmarks run as the command line
// selects them, then a steady time for one pass of each side of a ratio (or
// of one frame, for a rate). The steady time is the best of several rounds:
// the round the machine disturbed least, so the figure holds on a busy
// machine.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

namespace bench {

// Initialize, RunSpecifiedBenchmarks, Shutdown.
inline void runBenchmarks(int& argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}

// Seconds of the fastest of `rounds` calls of pass(). What a pass writes
// must be kept from the optimiser by the pass itself (DoNotOptimize).
template <typename Pass>
double bestSeconds(int rounds, Pass pass) {
  double best = 1e30;
  for (int round = 0; round < rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    pass();
    benchmark::ClobberMemory();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    best = elapsed.count() < best ? elapsed.count() : best;
  }
  return best;
}

// The fastest of `rounds` calls of each pass, the two taken in turns (a, b,
// a, b, ...), so that both sides of a ratio see the same machine.
struct SideBySide {
  double a;
  double b;
};

template <typename PassA, typename PassB>
SideBySide bestSecondsSideBySide(int rounds, PassA passA, PassB passB) {
  SideBySide best{1e30, 1e30};
  for (int round = 0; round < rounds; ++round) {
    const double a = bestSeconds(1, passA);
    const double b = bestSeconds(1, passB);
    best.a = a < best.a ? a : best.a;
    best.b = b < best.b ? b : best.b;
  }
  return best;
}

}  // namespace bench
