// Fill rate of the software accelerator on one core, in Mpixel/s: a
// 640 x 480 frame covered with triangles of 200 pixels each, textured
// (bilinear, 8-bit palettised 256 x 256, about one texel per pixel),
// Gouraud-lit, depth-tested and alpha-blended; the same frame flat and opaque; and run-length bitmap
// blits through the frame-buffer lock. The card the game was made for
// filled about 45 Mpixel/s; the goal for the textured case is four times that.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "BenchRatio.h"
#include "host/accel/SoftCard.h"

namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr int32_t kCell = 20;  // two right triangles of 200 pixels per cell
constexpr double kFramePixels = static_cast<double>(kWidth) * kHeight;
constexpr double kOriginalCardMpixels = 45.0;
constexpr double kGoalMpixels = 4.0 * kOriginalCardMpixels;
constexpr int32_t kTextureSize = 256;

uint32_t nextRandom(uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  return seed >> 8;
}

struct Scene {
  host::SoftCard card{nullptr};
  std::vector<host::CardVertex> grid;  // (kWidth / kCell + 1) x (kHeight / kCell + 1) corners
  std::vector<uint16_t> rleColours;
  std::vector<uint8_t> rleIndices;

  Scene() {
    card.open(host::CardSettings{});
    uint32_t seed = 12345;
    std::vector<uint8_t> texels(kTextureSize * kTextureSize);
    for (uint8_t& texel : texels) texel = static_cast<uint8_t>(nextRandom(seed));
    std::vector<uint32_t> palette(256);
    for (uint32_t& entry : palette) entry = nextRandom(seed) & 0xFFFFFF;
    card.downloadTexture(0, host::TextureFormat::Palette8, kTextureSize, texels.data());
    card.setTexture(0, host::TextureFormat::Palette8, kTextureSize);
    card.setTexturePalette(palette.data(), 0, 256);

    const int32_t columns = kWidth / kCell + 1, rows = kHeight / kCell + 1;
    for (int32_t row = 0; row < rows; ++row) {
      for (int32_t column = 0; column < columns; ++column) {
        host::CardVertex v;
        v.x = static_cast<float>(column * kCell);
        v.y = static_cast<float>(row * kCell);
        // A gentle slope in depth so the texture really needs the perspective divide.
        v.oow = 1.0f / (2.0f + 0.01f * static_cast<float>(column + row));
        v.r = static_cast<float>(128 + nextRandom(seed) % 128);
        v.g = static_cast<float>(128 + nextRandom(seed) % 128);
        v.b = static_cast<float>(128 + nextRandom(seed) % 128);
        v.a = 200.0f;
        // About one texel per pixel, the texture repeating every 256 pixels.
        v.sow = static_cast<float>(column * kCell) * v.oow;
        v.tow = static_cast<float>(row * kCell) * v.oow;
        grid.push_back(v);
      }
    }
    rleColours.resize(256);
    for (uint16_t& colour : rleColours) colour = static_cast<uint16_t>(nextRandom(seed));
    rleIndices.resize(kWidth);
    for (uint8_t& index : rleIndices) index = static_cast<uint8_t>(nextRandom(seed));
  }

  void drawTriangles() {
    const int32_t columns = kWidth / kCell + 1;
    for (int32_t row = 0; row + 1 < kHeight / kCell + 1; ++row) {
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
  static Scene instance;
  return instance;
}

constexpr double kRleFramePixels = kFramePixels * 32.0 / 40.0;  // skips write nothing

void BM_TexturedBilinearGouraudDepthBlend(benchmark::State& state) {
  for (auto _ : state) scene().texturedFrame();
  state.counters["Mpixel/s"] =
      benchmark::Counter(kFramePixels * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TexturedBilinearGouraudDepthBlend)->Unit(benchmark::kMillisecond);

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

}  // namespace

int main(int argc, char** argv) {
  bench::runBenchmarks(argc, argv);
  const double textured = bestMpixels([] { scene().texturedFrame(); }, kFramePixels);
  const double flat = bestMpixels([] { scene().flatFrame(); }, kFramePixels);
  const double rle = bestMpixels([] { scene().rleFrame(); }, kRleFramePixels);
  std::printf("textured bilinear Gouraud depth blend: %.0f Mpixel/s (goal %.0f, %.1fx the original card)\n",
              textured, kGoalMpixels, textured / kOriginalCardMpixels);
  std::printf("flat opaque: %.0f Mpixel/s\n", flat);
  std::printf("run-length blits through the frame-buffer lock: %.0f Mpixel/s\n", rle);
  return 0;
}
