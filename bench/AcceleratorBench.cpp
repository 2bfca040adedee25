// Fill rate of the software accelerator on one core, in Mpixel/s: a
// 640 x 480 frame covered with triangles of 200 pixels each, textured
// (bilinear, 8-bit palettised 256 x 256, about one texel per pixel),
// Gouraud-lit, depth-tested and alpha-blended, colour and depth cleared each
// frame: exactly the frame the llvmpipe peer (shared/peers/fill_same.c)
// draws. The same frame with cells of 160 pixels (24 triangles of 12,800
// pixels, the peer's CELL=160); the small-triangle frame flat and opaque; and
// run-length bitmap blits through the frame-buffer lock. The card the game
// was made for filled about 45 Mpixel/s.
//
// After the Google Benchmark runs it prints, as the peer does, the average
// over a run of frames and the best single frame:
//   textured fill: avg <X> Mpixel/s, best frame <Y> Mpixel/s
//   large-triangle fill: avg <X> Mpixel/s, best frame <Y> Mpixel/s
// FRAMES in the environment sets the run's length (default 300).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchRatio.h"
#include "host/accel/SoftCard.h"

namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr int32_t kSmallCell = 20;   // two right triangles of 200 pixels per cell
constexpr int32_t kLargeCell = 160;  // of 12,800 pixels
constexpr double kFramePixels = static_cast<double>(kWidth) * kHeight;
constexpr double kOriginalCardMpixels = 45.0;
constexpr int32_t kTextureSize = 256;

uint32_t nextRandom(uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  return seed >> 8;
}

struct Scene {
  host::SoftCard card{nullptr};
  const int32_t cell;  // pixels on a side of each square of two triangles
  std::vector<host::CardVertex> grid;  // (kWidth / cell + 1) x (kHeight / cell + 1) corners
  std::vector<uint16_t> rleColours;
  std::vector<uint8_t> rleIndices;

  explicit Scene(int32_t side) : cell(side) {
    card.open(host::CardSettings{});
    uint32_t seed = 12345;
    std::vector<uint8_t> texels(kTextureSize * kTextureSize);
    for (uint8_t& texel : texels) texel = static_cast<uint8_t>(nextRandom(seed));
    std::vector<uint32_t> palette(256);
    for (uint32_t& entry : palette) entry = nextRandom(seed) & 0xFFFFFF;
    card.downloadTexture(0, host::TextureFormat::Palette8, kTextureSize, texels.data());
    card.setTexture(0, host::TextureFormat::Palette8, kTextureSize);
    card.setTexturePalette(palette.data(), 0, 256);

    const int32_t columns = kWidth / cell + 1, rows = kHeight / cell + 1;
    for (int32_t row = 0; row < rows; ++row) {
      for (int32_t column = 0; column < columns; ++column) {
        host::CardVertex v;
        v.x = static_cast<float>(column * cell);
        v.y = static_cast<float>(row * cell);
        // A gentle slope in depth so the texture really needs the perspective divide.
        v.oow = 1.0f / (2.0f + 0.01f * static_cast<float>(column + row));
        v.r = static_cast<float>(128 + nextRandom(seed) % 128);
        v.g = static_cast<float>(128 + nextRandom(seed) % 128);
        v.b = static_cast<float>(128 + nextRandom(seed) % 128);
        v.a = 200.0f;
        // About one texel per pixel, the texture repeating every 256 pixels.
        v.sow = static_cast<float>(column * cell) * v.oow;
        v.tow = static_cast<float>(row * cell) * v.oow;
        grid.push_back(v);
      }
    }
    rleColours.resize(256);
    for (uint16_t& colour : rleColours) colour = static_cast<uint16_t>(nextRandom(seed));
    rleIndices.resize(kWidth);
    for (uint8_t& index : rleIndices) index = static_cast<uint8_t>(nextRandom(seed));
  }

  void drawTriangles() {
    const int32_t columns = kWidth / cell + 1;
    for (int32_t row = 0; row + 1 < kHeight / cell + 1; ++row) {
      for (int32_t column = 0; column + 1 < columns; ++column) {
        const host::CardVertex& a = grid[row * columns + column];
        const host::CardVertex& b = grid[row * columns + column + 1];
        const host::CardVertex& c = grid[(row + 1) * columns + column + 1];
        const host::CardVertex& d = grid[(row + 1) * columns + column];
        card.drawTriangle(a, b, c);
        card.drawTriangle(c, d, a);
      }
    }
  }

  void texturedFrame() {
    card.setCombine(host::Combine::TextureTimesVertex);
    card.setTextureFilter(host::TextureFilter::Bilinear);
    card.setDepthFunction(host::DepthFunction::LessOrEqual);
    card.setDepthWrites(true);
    card.setBlending(true);
    card.clear(0);
    drawTriangles();
  }

  void flatFrame() {
    card.setCombine(host::Combine::Flat);
    card.setDepthFunction(host::DepthFunction::Always);
    card.setDepthWrites(false);
    card.setBlending(false);
    drawTriangles();
  }

  // Rows of runs as a run-length bitmap holds them: 16 literal pixels,
  // a fill of 16, a skip of 8, over the whole frame.
  void rleFrame() {
    card.lockFrameBuffer(255);
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; x += 40) {
        card.writeIndexed(x, y, rleIndices.data() + x, 16, rleColours.data(), 256);
        card.fillPixels(x + 16, y, rleColours[static_cast<size_t>(x + y) & 255], 16);
      }
    }
    card.unlockFrameBuffer();
  }
};

Scene& scene() {
  static Scene instance(kSmallCell);
  return instance;
}

Scene& largeScene() {
  static Scene instance(kLargeCell);
  return instance;
}

constexpr double kRleFramePixels = kFramePixels * 32.0 / 40.0;  // skips write nothing

void BM_TexturedBilinearGouraudDepthBlend(benchmark::State& state) {
  for (auto _ : state) scene().texturedFrame();
  state.counters["Mpixel/s"] =
      benchmark::Counter(kFramePixels * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TexturedBilinearGouraudDepthBlend)->Unit(benchmark::kMillisecond);

void BM_TexturedLargeTriangles(benchmark::State& state) {
  for (auto _ : state) largeScene().texturedFrame();
  state.counters["Mpixel/s"] =
      benchmark::Counter(kFramePixels * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TexturedLargeTriangles)->Unit(benchmark::kMillisecond);

void BM_FlatOpaque(benchmark::State& state) {
  for (auto _ : state) scene().flatFrame();
  state.counters["Mpixel/s"] =
      benchmark::Counter(kFramePixels * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FlatOpaque)->Unit(benchmark::kMillisecond);

void BM_RunLengthBlits(benchmark::State& state) {
  for (auto _ : state) scene().rleFrame();
  state.counters["Mpixel/s"] =
      benchmark::Counter(kRleFramePixels * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RunLengthBlits)->Unit(benchmark::kMillisecond);

// The best of several frames, so the figure is steady on a busy machine.
template <typename Frame>
double bestMpixels(Frame frame, double pixels) {
  constexpr int kFrames = 30;
  return pixels / bench::bestSeconds(kFrames, frame) / 1e6;
}

// As the peer measures: a few frames to warm up, then `frames` frames, each
// timed; the average over the whole run and the best single frame.
struct FillRate {
  double average = 0.0;
  double best = 0.0;
};

template <typename Frame>
FillRate fillRate(int frames, Frame frame) {
  using Clock = std::chrono::steady_clock;
  for (int i = 0; i < 3; ++i) frame();
  double best = 1e30;
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < frames; ++i) {
    const Clock::time_point begin = Clock::now();
    frame();
    benchmark::ClobberMemory();
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    best = seconds < best ? seconds : best;
  }
  const double total = std::chrono::duration<double>(Clock::now() - start).count();
  return {kFramePixels * frames / total / 1e6, kFramePixels / best / 1e6};
}

int framesFromEnvironment() {
  const char* text = std::getenv("FRAMES");
  const int frames = text ? std::atoi(text) : 0;
  return frames > 0 ? frames : 300;
}

}  // namespace

int main(int argc, char** argv) {
  bench::runBenchmarks(argc, argv);
  const int frames = framesFromEnvironment();
  const FillRate textured = fillRate(frames, [] { scene().texturedFrame(); });
  const FillRate large = fillRate(frames, [] { largeScene().texturedFrame(); });
  const double flat = bestMpixels([] { scene().flatFrame(); }, kFramePixels);
  const double rle = bestMpixels([] { scene().rleFrame(); }, kRleFramePixels);
  std::printf("textured fill: avg %.1f Mpixel/s, best frame %.1f Mpixel/s\n", textured.average, textured.best);
  std::printf("large-triangle fill: avg %.1f Mpixel/s, best frame %.1f Mpixel/s\n", large.average, large.best);
  std::printf("(%d frames each, of %d and %d triangles; textured avg %.1fx the original card)\n", frames,
              2 * (kWidth / kSmallCell) * (kHeight / kSmallCell), 2 * (kWidth / kLargeCell) * (kHeight / kLargeCell),
              textured.average / kOriginalCardMpixels);
  std::printf("flat opaque: %.0f Mpixel/s\n", flat);
  std::printf("run-length blits through the frame-buffer lock: %.0f Mpixel/s\n", rle);
  return 0;
}
