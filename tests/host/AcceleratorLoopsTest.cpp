// The vector loops (AVX2, AVX-512) against the plain ones: for every
// combination of render state, the same random triangles must give the same
// pixels, and leave the same depths behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/accel/SoftCard.h"

namespace {

using host::CardVertex;

constexpr int32_t kWidth = 61;  // not a multiple of four: blocks hang over the right edge
constexpr int32_t kHeight = 37;  // and the bottom one
constexpr int32_t kTextureSize = 16;

struct Random {
  uint32_t seed = 2024;
  uint32_t next() {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  }
  float between(float low, float high) { return low + (high - low) * static_cast<float>(next() % 10000) / 10000.0f; }
};

void prepare(host::SoftCard& card) {
  ASSERT_TRUE(card.open({kWidth, kHeight, 1u << 16}));
  Random random;
  std::vector<uint8_t> bytes(kTextureSize * kTextureSize * 2);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random.next());
  for (size_t i = 0; i < bytes.size(); i += 7) bytes[i] = 0;  // some transparent texels
  for (host::TextureFormat format : {host::TextureFormat::Palette8, host::TextureFormat::Argb1555,
                                     host::TextureFormat::Argb4444, host::TextureFormat::Alpha8}) {
    ASSERT_TRUE(card.downloadTexture(static_cast<uint32_t>(format) * 1024, format, kTextureSize, bytes.data()));
  }
  std::vector<uint32_t> palette(256);
  for (uint32_t& entry : palette) entry = random.next();
  ASSERT_TRUE(card.setTexturePalette(palette.data(), 0, 256));
  card.setFogTable(host::exponentialFogTable(0.05f));
  card.setFogColour(0x4080C0);
}

// A corner at (x, y) with random attributes.
CardVertex corner(Random& random, float x, float y) {
  CardVertex v;
  v.x = x;
  v.y = y;
  v.oow = random.between(0.01f, 2.0f);
  v.r = random.between(-20.0f, 280.0f);  // past both ends: clamped
  v.g = random.between(0.0f, 255.0f);
  v.b = random.between(0.0f, 255.0f);
  v.a = random.between(0.0f, 255.0f);
  v.sow = random.between(-300.0f, 600.0f) * v.oow;
  v.tow = random.between(-300.0f, 600.0f) * v.oow;
  return v;
}

void drawScene(host::SoftCard& card, Random& random) {
  for (int32_t i = 0; i < 6; ++i) {
    CardVertex corners[3];
    for (CardVertex& v : corners) {
      v = corner(random, random.between(-10.0f, kWidth + 10.0f), random.between(-10.0f, kHeight + 10.0f));
    }
    card.drawTriangle(corners[0], corners[1], corners[2]);
  }
  // Small triangles, most of a scene's (some loops walk them their own
  // way): tiny ones and ones as wide as that walk takes, some hanging over
  // the edges.
  for (float size : {3.0f, 9.0f, 30.0f, 60.0f}) {
    const float x = random.between(-size / 2, kWidth - size / 2), y = random.between(-size / 2, kHeight - size / 2);
    CardVertex corners[3];
    for (CardVertex& v : corners) v = corner(random, x + random.between(0.0f, size), y + random.between(0.0f, size));
    card.drawTriangle(corners[0], corners[1], corners[2]);
  }
  CardVertex a, b;
  a.x = random.between(0, kWidth);
  a.y = random.between(0, kHeight);
  b.x = random.between(0, kWidth);
  b.y = random.between(0, kHeight);
  card.drawLine(a, b);
  card.drawPoint(b);
}

class AcceleratorLoopsTest : public testing::TestWithParam<host::SoftCard::Loops> {};

TEST_P(AcceleratorLoopsTest, VectorAndPlainLoopsDrawTheSamePixels) {
  host::SoftCard wide(nullptr, GetParam());
  host::SoftCard plain(nullptr, host::SoftCard::Loops::Portable);
  if (!wide.wideLoops()) GTEST_SKIP() << "the processor lacks these loops";
  prepare(wide);
  prepare(plain);
  Random wideRandom, plainRandom;
  int32_t cases = 0;
  for (host::Combine combine : {host::Combine::Flat, host::Combine::TextureTimesVertex, host::Combine::AlphaTexture}) {
    for (host::TextureFormat format : {host::TextureFormat::Palette8, host::TextureFormat::Argb1555,
                                       host::TextureFormat::Argb4444, host::TextureFormat::Alpha8}) {
      for (uint32_t flags = 0; flags < 256; ++flags) {
        for (host::SoftCard* card : {&wide, &plain}) {
          card->setCombine(combine);
          card->setTexture(static_cast<uint32_t>(format) * 1024, format, kTextureSize);
          card->setTextureFilter(flags & 1 ? host::TextureFilter::Bilinear : host::TextureFilter::Point);
          card->setChromaKey(flags & 2);
          card->setFog(flags & 4);
          card->setDepthFunction(flags & 8 ? host::DepthFunction::LessOrEqual : host::DepthFunction::Always);
          card->setDepthWrites(flags & 16);
          card->setBlending(flags & 32);
          card->setColourWrites(!(flags & 64));
          card->setConstantColour(flags & 128 ? 0x80FF4020 : 0xFFFFFFFF);
          // Now and then a clip window off the block grid: blocks cut on every side.
          if (flags % 5 == 0) {
            card->setClipWindow(3, 2, kWidth - 5, kHeight - 3);
          } else {
            card->setClipWindow(0, 0, kWidth, kHeight);
          }
        }
        drawScene(wide, wideRandom);
        drawScene(plain, plainRandom);
        ++cases;
        for (int32_t i = 0; i < kWidth * kHeight; ++i) {
          ASSERT_EQ(wide.backBuffer()[i], plain.backBuffer()[i])
              << "pixel " << i << ", combine " << static_cast<int>(combine) << ", format "
              << static_cast<int>(format) << ", flags " << flags;
        }
      }
    }
  }
  EXPECT_EQ(cases, 3 * 4 * 256);
  // The depths too: a flat surface at one depth shows where each card's
  // buffer holds nearer values.
  for (host::SoftCard* card : {&wide, &plain}) {
    card->setClipWindow(0, 0, kWidth, kHeight);
    card->setCombine(host::Combine::Flat);
    card->setFog(false);
    card->setBlending(false);
    card->setColourWrites(true);
    card->setDepthWrites(false);
    card->setDepthFunction(host::DepthFunction::LessOrEqual);
    card->setConstantColour(0xFFFFFFFF);
  }
  for (float oow : {0.05f, 0.3f, 1.0f, 1.9f}) {
    for (host::SoftCard* card : {&wide, &plain}) {
      CardVertex corners[4];
      const float xs[4] = {0, kWidth, kWidth, 0}, ys[4] = {0, 0, kHeight, kHeight};
      for (int32_t i = 0; i < 4; ++i) corners[i].x = xs[i], corners[i].y = ys[i], corners[i].oow = oow;
      card->lockFrameBuffer(255);
      for (int32_t y = 0; y < kHeight; ++y) card->fillPixels(0, y, 0, kWidth);
      card->unlockFrameBuffer();
      card->drawTriangleFan(corners, 4);
    }
    for (int32_t i = 0; i < kWidth * kHeight; ++i) {
      ASSERT_EQ(wide.backBuffer()[i], plain.backBuffer()[i]) << "depth at pixel " << i << ", 1/w " << oow;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Loops, AcceleratorLoopsTest,
                         testing::Values(host::SoftCard::Loops::Avx2, host::SoftCard::Loops::Avx512));

}  // namespace
