// Transforming points by an Xform against the cheapest loop over the same
// memory (a plain copy): the ratio says what the transform costs per point
// beyond moving the data.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "BenchRatio.h"
#include "engine/graphics/Xform.h"

namespace {

constexpr int kPoints = 100000;

struct Points {
  std::vector<Vector> in;
  std::vector<Vector> out;
  Xform transform;

  // The remainders give every run the same small, repeating coordinates: x from 0 to 96, y from
  // -15 to 15, z from 1 to 13. Point 100, for example, is (3, -8, 10).
  Points() : in(kPoints), out(kPoints) {
    for (int i = 0; i < kPoints; ++i) {
      in[i] = Vector(static_cast<float>(i % 97), static_cast<float>(i % 31) - 15.0f,
                     static_cast<float>(i % 13) + 1.0f);
    }
    transform.rotateY(0.6f);
    transform.rotateX(-0.2f);
    // The offsets are stored after both rotations, so the rotations cannot change them.
    transform.m[3] = 5.0f;
    transform.m[7] = -3.0f;
    transform.m[11] = 40.0f;
  }
};

// Built on the first call and shared by every loop here. The benchmarks call it before their timed
// loops, which keeps the setup out of their times.
Points& points() {
  static Points p;
  return p;
}

void transformAll(Points& p) {
  for (int i = 0; i < kPoints; ++i) {
    p.transform.transformPoint(p.in[i], p.out[i]);
  }
}

void copyAll(Points& p) {
  for (int i = 0; i < kPoints; ++i) {
    p.out[i] = p.in[i];
  }
}

void BM_XformTransformPoint(benchmark::State& state) {
  Points& p = points();
  for (auto _ : state) {
    transformAll(p);
    // Handing out the pointer and then clobbering memory makes the compiler treat the results as
    // read, so it cannot drop the stores.
    benchmark::DoNotOptimize(p.out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_XformTransformPoint);

void BM_PlainCopy(benchmark::State& state) {
  Points& p = points();
  for (auto _ : state) {
    copyAll(p);
    benchmark::DoNotOptimize(p.out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_PlainCopy);

void BM_XformTransformClip(benchmark::State& state) {
  Points& p = points();
  // One byte per point, allocated once outside the timed loop.
  std::vector<uint8_t> codes(kPoints);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        p.transform.transformClip(p.in.data(), p.out.data(), kPoints, 1.0f, 1000.0f, 1.0f, 1.0f,
                                  codes.data()));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_XformTransformClip);

// One round of the loop over the points, its output kept from the optimiser.
template <typename Loop>
double bestSeconds(Loop loop) {
  // Each round is one pass over all the points.
  return bench::bestSeconds(50, [loop] {
    loop(points());
    benchmark::DoNotOptimize(points().out.data());
  });
}

}  // namespace

int main(int argc, char** argv) {
  bench::runBenchmarks(argc, argv);
  const double transform = bestSeconds(transformAll);
  const double copy = bestSeconds(copyAll);
  // Seconds times 1e3 gives milliseconds, so 0.0002 prints as 0.200; a ratio of 1.00 would mean
  // transforming costs no more than copying.
  std::printf("Xform::transformPoint of %d points: %.3f ms, plain copy %.3f ms, ratio %.2f\n",
              kPoints, transform * 1e3, copy * 1e3, transform / copy);
  return 0;
}
