// The generic gauge: its elements placed in its rectangle and drawn inside
// a full-screen clip, then its bitmap's frame 0 at the rectangle's corner.
#include "game/frontend/CockpitGenericGauge.h"

#include <gtest/gtest.h>

#include "ShipGaugeFixture.h"

namespace {

class CockpitGenericGaugeTest : public ShipGaugeFixture {};

TEST_F(CockpitGenericGaugeTest, DrawsItsElementsThenItsBitmap) {
  writeGaugeBitmap("panel", 1);
  // 640 x 480 design on a 640 x 480 screen: the rectangle stays.
  Gauge* gauge = flyWith(databuild::commonGauge(
      "GENG", {100, 50, 163, 81},
      "CHUNK SCAL { i32 1 100 1 100 1 100 } CHUNK COLR { i32 255 0 0 } CHUNK LINE { i32 0 0 50 0 } " +
          bitmapElement("panel")));
  auto* generic = dynamic_cast<CockpitGenericGauge*>(gauge);
  ASSERT_NE(generic, nullptr);
  EXPECT_EQ(generic->getX1(), 100);
  EXPECT_EQ(generic->getY1(), 50);
  ASSERT_NE(generic->getBitmap(), nullptr);
  gl.clear();
  generic->draw();
  const std::vector<std::string> lines = gl.named("drawLine");
  ASSERT_EQ(lines.size(), 1u);
  // 50 of 100 across a 64-pixel rectangle.
  EXPECT_EQ(lines[0].substr(0, std::string("drawLine 100 50 132 50").size()), "drawLine 100 50 132 50");
  const std::vector<std::string> bitmaps = gl.named("drawBitmap");
  ASSERT_EQ(bitmaps.size(), 1u);
  EXPECT_EQ(bitmaps[0].substr(bitmaps[0].size() - 7), " 100 50");
  // The line comes before the bitmap.
  EXPECT_LT(std::find(gl.calls.begin(), gl.calls.end(), lines[0]),
            std::find(gl.calls.begin(), gl.calls.end(), bitmaps[0]));
}

}  // namespace
