// Which pixels the software accelerator's triangles cover, against a plain
// pixel-by-pixel reference of its rule (pixel centres on the 1/16 grid,
// top-left edges inclusive): small, thin, huge and clipped triangles, and
// fans with corners it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "host/accel/SoftCard.h"

namespace {

using host::CardVertex;

constexpr int32_t kWidth = 61;  // blocks hang over the right and the bottom edge
constexpr int32_t kHeight = 37;
constexpr uint16_t kWhite = 0xFFFF;

CardVertex vertex(float x, float y) {
  CardVertex v;
  v.x = x;
  v.y = y;
  v.r = v.g = v.b = v.a = 255.0f;
  return v;
}

// True when the centre of pixel (x, y) belongs to triangle a, b, c.
bool covers(const CardVertex& a, const CardVertex& b, const CardVertex& c, int32_t x, int32_t y) {
  auto snap = [](float value) { return static_cast<int64_t>(std::nearbyint(value * 16.0f)); };
  int64_t px[3] = {snap(a.x), snap(b.x), snap(c.x)}, py[3] = {snap(a.y), snap(b.y), snap(c.y)};
  const int64_t area = (px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0]);
  if (area == 0) return false;
  if (area < 0) std::swap(px[1], px[2]), std::swap(py[1], py[2]);
  const int64_t cx = 16 * x + 8, cy = 16 * y + 8;
  for (int32_t e = 0; e < 3; ++e) {
    const int64_t ax = px[e], ay = py[e], dx = px[(e + 1) % 3] - ax, dy = py[(e + 1) % 3] - ay;
    const bool inclusive = dy < 0 || (dy == 0 && dx > 0);
    if (dx * (cy - ay) - dy * (cx - ax) - (inclusive ? 0 : 1) < 0) return false;
  }
  return true;
}

class AcceleratorCoverageTest : public testing::TestWithParam<host::SoftCard::Loops> {
 protected:
  void SetUp() override { ASSERT_TRUE(card.open({kWidth, kHeight, 1u << 16})); }
  uint16_t pixel(int32_t x, int32_t y) const { return card.backBuffer()[y * kWidth + x]; }

  host::SoftCard card{nullptr, GetParam()};
};

TEST_P(AcceleratorCoverageTest, TrianglesCoverTheReferencesPixels) {
  uint32_t seed = 7;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  auto between = [&next](float low, float high) {
    return low + (high - low) * static_cast<float>(next() % 100000) / 100000.0f;
  };
  // Each kind spans a different range: within a block or two, across the
  // buffer, far beyond it (edge values past 32 bits), and thin slivers.
  struct Kind {
    const char* name;
    float reach;
    bool sliver;
  };
  const Kind kinds[] = {{"small", 6.0f, false}, {"buffer", 80.0f, false}, {"huge", 30000.0f, false},
                        {"sliver", 40.0f, true}};
  for (const Kind& kind : kinds) {
    for (int32_t n = 0; n < 300; ++n) {
      CardVertex corners[3];
      const float cx = between(-4.0f, kWidth + 4.0f), cy = between(-4.0f, kHeight + 4.0f);
      for (CardVertex& v : corners) {
        v = vertex(cx + between(-kind.reach, kind.reach), cy + between(-kind.reach, kind.reach));
      }
      if (kind.sliver) corners[2] = vertex(corners[0].x + between(-0.3f, 0.3f), corners[0].y + between(-0.3f, 0.3f));
      card.clear(0);
      card.drawTriangle(corners[0], corners[1], corners[2]);
      for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
          ASSERT_EQ(pixel(x, y) == kWhite, covers(corners[0], corners[1], corners[2], x, y))
              << kind.name << " triangle " << n << ", pixel " << x << ", " << y;
        }
      }
    }
  }
}

TEST_P(AcceleratorCoverageTest, AFanLosesOnlyTheTrianglesAtARefusedCorner) {
  const CardVertex fan[5] = {vertex(0, 0), vertex(10, 0), vertex(40000, 5), vertex(10, 10), vertex(0, 10)};
  card.clear(0);
  // The first corner refused: nothing.
  card.drawTriangleFan(fan + 2, 3);
  for (int32_t i = 0; i < kWidth * kHeight; ++i) ASSERT_EQ(card.backBuffer()[i], 0) << "pixel " << i;
  // Corner 2 refused: only (0, 3, 4) is drawn.
  card.drawTriangleFan(fan, 5);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      ASSERT_EQ(pixel(x, y) == kWhite, covers(fan[0], fan[3], fan[4], x, y)) << "pixel " << x << ", " << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Loops, AcceleratorCoverageTest,
                         testing::Values(host::SoftCard::Loops::Fastest, host::SoftCard::Loops::Portable));

}  // namespace
