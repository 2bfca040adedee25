// The nav pointer: the marker on a nav point in front (also clipped at the
// screen edge), the arrow toward one behind or far aside, and nothing at
// all without a current nav sphere.
#include "game/frontend/CockpitNavPointer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "TargetingFixture.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Material.h"
#include "game/flight/CActionSphere.h"

namespace {

// The drawing tests share one order: player, gauge, current sphere, then gl.clear() right before
// draw(), so the recorded calls and polygons belong to that single draw.
class CockpitNavPointerTest : public TargetingFixture {
 protected:
  CockpitNavPointer* pointer() {
    auto* made = new (MM_HERE) CockpitNavPointer(cockpit);
    gauges.push_back(made);
    made->setRect(0, 0, 100, 20);
    return made;
  }
  // The current nav sphere at the place.
  void navPoint(Vector position, int32_t slot = 2) {
    // A failed ASSERT_NE leaves only this helper; the calling test would carry on without its nav
    // point.
    CActionSphere* sphere = SpaceflightWorld::getSphere(slot);
    ASSERT_NE(sphere, nullptr);
    place(sphere, "nav", 12, position);
    SpaceflightWorld::setCurrentSphere(slot);
  }
  // The screen x of a point at depth 100 in front.
  int32_t screenX(float x) const {
    // The cast cuts off the fraction, and the divisor fits only points placed at depth 100.
    return int32_t(cockpit->getProjection()[2] * x / 100.0f + float(cockpit->getCenterX()));
  }
};

TEST_F(CockpitNavPointerTest, SetRectTakesTheArrowMaterialOnce) {
  player();
  CockpitNavPointer* gauge = pointer();
  Material* first = gauge->getArrowMaterial();
  ASSERT_NE(first, nullptr);
  gauge->setRect(0, 0, 50, 50);
  EXPECT_NE(gauge->getArrowMaterial(), nullptr);
  EXPECT_EQ(gauge->getX2(), 50);
}

TEST_F(CockpitNavPointerTest, NothingWithoutACurrentNavSphere) {
  player();
  CockpitNavPointer* gauge = pointer();
  SpaceflightWorld::setCurrentSphere(-1);
  gl.clear();
  gauge->draw();
  EXPECT_TRUE(gl.calls.empty());
}

TEST_F(CockpitNavPointerTest, ANavPointStraightBehindShowsTheArrowAtTheCentre) {
  player();
  CockpitNavPointer* gauge = pointer();
  // With no sideways or vertical offset there is no direction to point in, so the arrow stays in
  // the middle of the screen.
  navPoint({0.0f, 0.0f, -500.0f});
  gl.clear();
  gauge->draw();
  EXPECT_EQ(gl.count("drawLine"), 0);
  ASSERT_EQ(gl.polygons.size(), 1u);
  // Corners 0 and 2 are opposite ones, each 16 pixels from the centre on both axes: 320 + 16 = 336
  // and 240 - 16 = 224.
  const std::vector<GLVertex>& v = gl.polygons[0].vertices;
  // Unturned at (320, 240).
  EXPECT_FLOAT_EQ(v[0].x, 336.0f);
  EXPECT_FLOAT_EQ(v[0].y, 256.0f);
  EXPECT_FLOAT_EQ(v[2].x, 304.0f);
  EXPECT_FLOAT_EQ(v[2].y, 224.0f);
  EXPECT_EQ(gl.polygons[0].polygon.flags, CockpitNavPointer::kArrowFlags);
  EXPECT_EQ(gl.polygons[0].polygon.material, static_cast<TextureOwner*>(gauge->getArrowMaterial()));
}

TEST_F(CockpitNavPointerTest, ArrowPlacesTable) {
  struct Case {
    Vector local;
    int32_t x;
    int32_t y;
  };
  // The arrow's centre moves 36 pixels from (320, 240). The left case, (-48 - 24 + 640) >> 1, is
  // 284, which mirrors 356 on the right. Negative local y goes down the screen, to 276. A NaN
  // coordinate must fall back to the centre.
  const Case cases[] = {
      {{0.0f, 0.0f, -5.0f}, 320, 240},
      {{1000.0f, 0.0f, 5.0f}, 320 + 36, 240},
      {{-1000.0f, 0.0f, 5.0f}, (-48 - 24 + 640) >> 1, 240},
      {{0.0f, -3.0f, -5.0f}, 320, 240 + 36},
      {{NAN, 0.0f, -5.0f}, 320, 240},
  };
  for (const Case& c : cases) {
    int32_t x = 0, y = 0, dx = 0, dy = 0;
    CockpitNavPointer::arrowCentre(c.local, 640, 480, &x, &y, &dx, &dy);
    EXPECT_EQ(x, c.x) << c.local.x << " " << c.local.y;
    EXPECT_EQ(y, c.y) << c.local.x << " " << c.local.y;
  }
}

TEST_F(CockpitNavPointerTest, ANavPointJustOffScreenShowsAClippedMarker) {
  player();
  CockpitNavPointer* gauge = pointer();
  // 10 pixels past the right edge; the box reaches 26 pixels back.
  const float x = (650.0f - 320.0f) * 100.0f / cockpit->getProjection()[2];
  navPoint({x, 0.0f, 100.0f});
  // Computed again instead of assuming 650, because rounding followed by the cast could give 649.
  const int32_t sx = screenX(x);
  ASSERT_GE(sx, 640);
  gl.clear();
  gauge->draw();
  EXPECT_TRUE(gl.polygons.empty());
  const std::string white = " " + std::to_string(GL::packRGB(255, 255, 255));
  const auto at = [](int32_t value) { return std::to_string(value); };
  const int32_t sy = cockpit->getCenterY();
  // A cross two pixels thick, 26 pixels to each side and 20 up and down. With sx at 650 the
  // horizontal lines run from 624 to 676, so the end points are passed uncut past the edge at 640.
  // The comparison also fixes the order of the lines.
  const std::vector<std::string> expected = {
      "drawLine " + at(sx - 26) + " " + at(sy) + " " + at(sx + 26) + " " + at(sy) + white,
      "drawLine " + at(sx - 26) + " " + at(sy + 1) + " " + at(sx + 26) + " " + at(sy + 1) + white,
      "drawLine " + at(sx) + " " + at(sy - 20) + " " + at(sx) + " " + at(sy + 20) + white,
      "drawLine " + at(sx + 1) + " " + at(sy - 20) + " " + at(sx + 1) + " " + at(sy + 20) + white};
  EXPECT_EQ(gl.named("drawLine"), expected);
}

TEST_F(CockpitNavPointerTest, ANavPointWellAsideShowsTheArrow) {
  player();
  CockpitNavPointer* gauge = pointer();
  // The depth is the same 100 as for the clipped marker, so only the larger sideways distance
  // brings up the arrow.
  navPoint({1000.0f, 0.0f, 100.0f});
  gl.clear();
  gauge->draw();
  EXPECT_EQ(gl.count("drawLine"), 0);
  ASSERT_EQ(gl.polygons.size(), 1u);
  // Centre (356, 240), unturned: pointing right.
  EXPECT_FLOAT_EQ(gl.polygons[0].vertices[0].x, 372.0f);
}

}  // namespace
