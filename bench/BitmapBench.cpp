// Decoding a 640 x 480 run-length bitmap (the first demo splash picture:
// gradient rows, stars and text) into a 16-bit frame through a colour table,
// against the plain loop that looks up every raw index of the same picture.
// The ratio says what the run-length form costs (or saves) per frame drawn.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "BenchRatio.h"
#include "databuild/BitmapWriter.h"
#include "databuild/DemoGraphics.h"

namespace {

struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> indices;
  databuild::EncodedFrame encoded;
  uint16_t colors[256] = {};
  std::vector<uint16_t> frame;

  Picture() {
    databuild::BitmapSource source = databuild::splashPicture(1);
    databuild::BitmapFrameSource& picture = source.frames[0];
    width = picture.width;
    height = picture.height;
    indices.assign(picture.pixels.begin(), picture.pixels.end());
    encoded = databuild::encodeFrame(picture);
    for (size_t i = 0; i < source.palette.colors.size(); ++i) {
      const databuild::Rgb& c = source.palette.colors[i];
      colors[i] = uint16_t((c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3);
    }
    frame.resize(indices.size());
  }
};

Picture& picture() {
  static Picture p;
  return p;
}

// The runs in sequence, row after row, as the unclipped blitter reads them.
void decodeRuns(Picture& p) {
  const uint8_t* runs = p.encoded.byteRuns.data();
  uint16_t* out = p.frame.data();
  for (int32_t row = 0; row < p.height; ++row) {
    int32_t covered = 0;
    while (covered < p.width) {
      const int32_t type = runs[0];
      const int32_t count = runs[1];
      if (type == 0) {
        for (int32_t i = 0; i < count; ++i) out[i] = p.colors[runs[2 + i]];
        runs += 2 + count;
      } else if (type == 1) {
        const uint16_t color = p.colors[runs[2]];
        for (int32_t i = 0; i < count; ++i) out[i] = color;
        runs += 3;
      } else {
        runs += 2;
      }
      out += count;
      covered += count;
    }
  }
}

void plainLoop(Picture& p) {
  const size_t n = p.indices.size();
  for (size_t i = 0; i < n; ++i) p.frame[i] = p.colors[p.indices[i]];
}

void BM_DecodeRunLength(benchmark::State& state) {
  for (auto _ : state) {
    decodeRuns(picture());
    benchmark::DoNotOptimize(picture().frame.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(picture().indices.size()));
}
BENCHMARK(BM_DecodeRunLength);

void BM_PlainLookup(benchmark::State& state) {
  for (auto _ : state) {
    plainLoop(picture());
    benchmark::DoNotOptimize(picture().frame.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(picture().indices.size()));
}
BENCHMARK(BM_PlainLookup);

// One round of the loop over the picture, its frame kept from the optimiser.
template <typename Loop>
double bestSeconds(Loop loop) {
  return bench::bestSeconds(50, [loop] {
    loop(picture());
    benchmark::DoNotOptimize(picture().frame.data());
  });
}

}  // namespace

int main(int argc, char** argv) {
  bench::runBenchmarks(argc, argv);
  const double decode = bestSeconds(decodeRuns);
  const double plain = bestSeconds(plainLoop);
  std::printf("run-length decode of %dx%d (%d bytes of runs): %.3f ms, plain lookup %.3f ms, ratio %.2f\n",
              picture().width, picture().height, int(picture().encoded.byteRuns.size()), decode * 1e3, plain * 1e3,
              decode / plain);
  return 0;
}
