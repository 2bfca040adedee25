// The radar: its circle from CIRC, the span table, where marks go by
// heading and pitch (the ship's own place and non-finite positions at the
// centre), the colours by kind and side, the target's plus sign, and the
// circles it refuses.
#include "game/frontend/CockpitRadar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "TargetingFixture.h"
#include "engine/graphics/ObjectList.h"

namespace {

// FORM RADA with the view at (500, 380) and the circle's box.
std::string radaForm(const std::string& box = "0 0 80 80") {
  return "FORM RADA {\n CHUNK VIEW { i32 500 380 600 470 }\n"
         " FORM QUAD { FORM SHAR { CHUNK NUMR { i32 1 }\n"
         "  CHUNK DATA { i32 0x7f204020 f32 0 0 100 90 0 0 1 1 } } }\n"
         " CHUNK CIRC { i32 " + box + " }\n}\n";
}

class CockpitRadarTest : public TargetingFixture {
 protected:
  CockpitRadar* radar(const std::string& box = "0 0 80 80") { return gauge<CockpitRadar>(radaForm(box)); }
  static std::string rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t colour) {
    return "drawRect " + std::to_string(x0) + " " + std::to_string(y0) + " " + std::to_string(x1) + " " +
           std::to_string(y1) + " " + std::to_string(colour) + " 0";
  }
};

TEST_F(CockpitRadarTest, CircleAndSpansComeFromTheBox) {
  player();
  CockpitRadar* gauge = radar();
  EXPECT_EQ(gauge->getRadius(), 40);
  EXPECT_EQ(gauge->getCentreX(), 540);
  EXPECT_EQ(gauge->getCentreY(), 420);
  EXPECT_EQ(gauge->getSpan(0), 40);
  EXPECT_EQ(gauge->getSpan(24), 32);
  EXPECT_EQ(gauge->getSpan(39), 8);
  EXPECT_EQ(gauge->getSpan(40), 0);
  // The circle keeps its place when the rectangle moves.
  gauge->setRect(0, 0, 10, 10);
  EXPECT_EQ(gauge->getX1(), 0);
  EXPECT_EQ(gauge->getCentreX(), 540);
}

TEST_F(CockpitRadarTest, MarksGoByHeadingAndPitch) {
  player();
  CockpitRadar* gauge = radar();
  struct Case {
    Vector local;
    int32_t x;
    int32_t y;
  };
  const Case cases[] = {
      {{0.0f, 0.0f, 10.0f}, 540, 420},       // straight ahead
      {{0.0f, 0.0f, -10.0f}, 580, 420},      // heading pi
      {{0.0f, -10.0f, 0.0f}, 540, 460},      // pitch pi / 2
      {{0.0f, 10.0f, 0.0f}, 540, 380},       // straight up
      {{10.0f, 0.0f, 10.0f}, 550, 420},      // heading pi / 4: 40 x 1/4
      {{0.0f, 0.0f, 0.0f}, 540, 420},        // the ship's own place
      {{NAN, 0.0f, 10.0f}, 540, 420},        // no index from a NaN
      {{NAN, NAN, NAN}, 540, 420},
  };
  for (const Case& c : cases) {
    int32_t x = 0, y = 0;
    gauge->markPlace(c.local, &x, &y);
    EXPECT_EQ(x, c.x) << c.local.x << " " << c.local.y << " " << c.local.z;
    EXPECT_EQ(y, c.y) << c.local.x << " " << c.local.y << " " << c.local.z;
  }
}

TEST_F(CockpitRadarTest, ColoursByKindAndSide) {
  player();
  CockpitRadar* gauge = radar();
  struct Case {
    int32_t type;
    int32_t side;
    int32_t shipSide;
    uint16_t colour;
  };
  const Case cases[] = {
      {OBJECT_CAPITAL_SHIP, 12, 3, GL::packRGB(128, 128, 128)}, {OBJECT_SHIP, 3, 3, GL::packRGB(0, 0, 255)},
      {OBJECT_SHIP, 4, 3, GL::packRGB(255, 0, 0)},              {OBJECT_CAPITAL_SHIP, 3, 3, GL::packRGB(128, 128, 255)},
      {OBJECT_CAPITAL_SHIP, 13, 3, GL::packRGB(255, 128, 0)},   {OBJECT_MISSILE, 12, 3, GL::packRGB(255, 255, 0)},
      {OBJECT_SHIP, 14, 13, GL::packRGB(0, 0, 255)},            {OBJECT_SHIP, 12, 12, GL::packRGB(128, 128, 128)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gauge->colourOf(c.type, c.side, c.shipSide), c.colour) << c.type << " " << c.side << " " << c.shipSide;
}

TEST_F(CockpitRadarTest, DrawsTheQuadsThenAMarkPerObjectAndAPlusForTheTarget) {
  Ship* ship = player(3);
  CockpitRadar* gauge = radar();
  Ship* ahead = fighter("ahead", {0.0f, 0.0f, 100.0f}, 4);
  fighter("behind", {0.0f, 0.0f, -100.0f}, 3);
  // An object at the ship's own place draws at the centre.
  fighter("here", {0.0f, 0.0f, 0.0f}, 12);
  ship->getTarget().setTarget(ahead, false);
  gl.clear();
  gauge->draw();
  EXPECT_EQ(gl.count("drawPolygons 1"), 1);
  const uint16_t red = GL::packRGB(255, 0, 0);
  // The marks follow the lists' order; the set is what matters.
  std::vector<std::string> rects = gl.named("drawRect");
  std::vector<std::string> expected = {rect(538, 420, 543, 421, red), rect(540, 418, 541, 423, red),
                                             rect(580, 420, 581, 421, GL::packRGB(0, 0, 255)),
                                             rect(540, 420, 541, 421, GL::packRGB(128, 128, 128))};
  // The plus sign's two rectangles come one after the other.
  const auto plus = std::find(rects.begin(), rects.end(), expected[0]);
  ASSERT_NE(plus, rects.end());
  ASSERT_NE(plus + 1, rects.end());
  EXPECT_EQ(*(plus + 1), expected[1]);
  std::sort(rects.begin(), rects.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(rects, expected);
}

TEST_F(CockpitRadarTest, ARadiusZeroCircleDrawsEveryMarkAtTheCentre) {
  player();
  CockpitRadar* gauge = radar("10 10 10 9");
  EXPECT_EQ(gauge->getRadius(), 0);
  EXPECT_EQ(gauge->getSpan(0), 0);
  for (const Vector& v : {Vector(0, 0, -1), Vector(0, -1, 0), Vector(5, 3, 1)}) {
    int32_t x = 0, y = 0;
    gauge->markPlace(v, &x, &y);
    EXPECT_EQ(x, gauge->getCentreX());
    EXPECT_EQ(y, gauge->getCentreY());
  }
}

TEST_F(CockpitRadarTest, BrokenCirclesAreFatal) {
  player();
  EXPECT_EXIT(radar("0 10 0 0"), testing::ExitedWithCode(1), "negative or unusable size");
  EXPECT_EXIT(radar("0 -2147483648 0 2147483647"), testing::ExitedWithCode(1), "negative or unusable size");
  EXPECT_EXIT(gauge<CockpitRadar>("FORM RADA {\n CHUNK VIEW { i32 0 0 1 1 }\n"
                                  " FORM QUAD { FORM SHAR { CHUNK NUMR { i32 1 }\n"
                                  "  CHUNK DATA { i32 0x7f204020 f32 0 0 1 1 0 0 1 1 } } }\n"
                                  " CHUNK CIRC { i32 0 0 8 }\n}\n"),
              testing::ExitedWithCode(1), "CIRC is not 16 bytes");
}

}  // namespace
