// The targeting gauge: its FORM and the roles its quads must cover, the
// distance and the hull and shield states of a target ship (shield states
// stay within the three SBAR entries), the bracket sizes and colours, the
// off-screen arrow's place, what the HUD mode leaves out, and the marker
// cache that two gauges share.
#include "game/frontend/CockpitTargetGauge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "TargetingFixture.h"
#include "engine/engine/Options.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Material.h"
#include "host/Platform.h"
#include "host/headless/HeadlessPlatform.h"
#include "databuild/MissileWriter.h"
#include "game/flight/Decoy.h"
#include "game/flight/Missile.h"
#include "game/flight/MissileSystem.h"
#include "game/flight/ShieldSystem.h"

namespace {

// FORM TARO with that many quads (at least one), the view at (10, 380).
// Quad 4, the right armour bar, is 40 pixels and one texture unit long.
std::string taroForm(int32_t quads = 10, int32_t sbarFloats = 12) {
  // The text is assembled with two free counts, so that a test can make a form with too few quads
  // or an SBAR of the wrong size while everything else stays valid.
  std::string text = "FORM TARO {\n CHUNK VIEW { i32 10 380 200 470 }\n FORM QUAD { FORM SHAR {\n";
  text += "  CHUNK NUMR { i32 " + std::to_string(quads) + " }\n";
  // These are x, y, width and height, relative to the view's corner. Quads 0 and 9 share one
  // rectangle: the first is the picture, the other is what a capital ship shows in its place.
  const char* rects[10] = {"0 0 40 40",  "50 0 40 4",  "50 36 40 4", "46 0 4 40", "90 0 4 40",
                           "100 0 8 8", "110 0 8 8", "100 10 8 8", "110 10 8 8", "0 0 40 40"};
  // The index wraps at 10, so a count above the table's length repeats rectangles and does not
  // read past its end.
  for (int32_t i = 0; i < quads; ++i)
    text += "  CHUNK DATA { i32 0x7f808080 f32 " + std::string(rects[i % 10]) + " 0 0 1 1 }\n";
  text += " } }\n CHUNK SBAR { f32";
  for (int32_t i = 0; i < sbarFloats; ++i) {
    const int32_t entry = i / 4;
    // Entry e covers u from 0.25e to 0.25e + 0.25 and v from 0 to 0.25. Entry 2 is therefore 0.5 0
    // 0.75 0.25, and a quad's u tells which entry it was given. Quarters survive std::to_string's
    // six decimals exactly.
    const float corners[4] = {0.25f * float(entry), 0.0f, 0.25f * float(entry) + 0.25f, 0.25f};
    text += " " + std::to_string(corners[i % 4]);
  }
  text += " }\n CHUNK ICON { f32";
  // The 24 values are labels more than texture coordinates: the tens give the entry and the units
  // the place within it. 25 is the fifth value of entry 2, so a swapped pair of corners shows up
  // at once.
  for (int32_t k = 0; k < 3; ++k)
    for (int32_t i = 1; i <= 8; ++i) text += " " + std::to_string(k * 10 + i);
  text += " }\n}\n";
  return text;
}

// Drawing is checked through the calls that gl records. A test clears gl just before draw, because
// the record would otherwise still hold calls from earlier steps.
class CockpitTargetGaugeTest : public TargetingFixture {
 protected:
  // A count below 9 ends the process, so such a call belongs inside EXPECT_EXIT, which runs it in
  // a child process.
  CockpitTargetGauge* taro(int32_t quads = 10) { return gauge<CockpitTargetGauge>(taroForm(quads)); }
  // The pointer goes into the gauge's own quads and is not a copy, so after an update it shows the
  // new values. A test that needs the old ones must copy the vertex first.
  static const GLVertex* quadVertices(const Gauge* gauge, int32_t quad) { return gauge->getQuads()[quad].vertices; }
  // The drawLine calls of the last draw.
  std::vector<std::string> lines() const { return gl.named("drawLine"); }
};

TEST_F(CockpitTargetGaugeTest, ReadsItsFormAndDropsThePictureQuadsMaterial) {
  player();
  CockpitTargetGauge* gauge = taro();
  EXPECT_EQ(gauge->getX1(), 10);
  EXPECT_EQ(gauge->getY1(), 380);
  EXPECT_EQ(gauge->getQuadCount(), 10);
  EXPECT_EQ(gauge->getQuads()[0].material, nullptr);
  // Quad 1 still has its material, which shows that the form's materials do load and that the null
  // of quad 0 is the gauge's doing.
  EXPECT_NE(gauge->getQuads()[1].material, nullptr);
  EXPECT_FLOAT_EQ(gauge->getFullBarLength(), 40.0f);
  // The arrow's texture runs (1, 0), (1, 1), (0, 1), (0, 0).
  EXPECT_FLOAT_EQ(gauge->getArrow()[0].u, 1.0f);
  EXPECT_FLOAT_EQ(gauge->getArrow()[1].v, 1.0f);
  EXPECT_FLOAT_EQ(gauge->getArrow()[3].u, 0.0f);
  EXPECT_FALSE(gauge->isHudMode());
}

TEST_F(CockpitTargetGaugeTest, QuadsShortOfTheNineRolesAreFatal) {
  player();
  // Eight quads are 0 to 7, which leaves out quad 8, the one that shows the rear shield. Quad 9 is
  // not among the nine required roles.
  EXPECT_EXIT(taro(8), testing::ExitedWithCode(1), "fewer than the 9 quads");
}

TEST_F(CockpitTargetGaugeTest, ChunksOfAnotherSizeAreFatal) {
  player();
  // Three entries of four floats are 48 bytes; the 11 floats given here make 44.
  EXPECT_EXIT(gauge<CockpitTargetGauge>(taroForm(10, 11)), testing::ExitedWithCode(1), "SBAR is not 48 bytes");
}

TEST_F(CockpitTargetGaugeTest, WithoutATargetTheGaugeIsDisabled) {
  Ship* ship = player();
  CockpitTargetGauge* gauge = taro();
  gauge->update(0.1f);
  EXPECT_FALSE(gauge->isEnabled());
  EXPECT_EQ(gauge->getDistance(), 0);
  EXPECT_EQ(ship->getTarget().getTarget(), nullptr);
  gl.clear();
  gauge->draw();
  // Not one call may be recorded, so a disabled gauge leaves draw before it sets up any 3D
  // drawing.
  EXPECT_TRUE(gl.calls.empty());
}

TEST_F(CockpitTargetGaugeTest, DistanceIsTenthsOfAUnitTruncated) {
  Ship* ship = player();
  Ship* target = fighter("target", {0.0f, 0.0f, 123.47f});
  ship->getTarget().setTarget(target, false);
  CockpitTargetGauge* gauge = taro();
  gauge->update(0.1f);
  EXPECT_TRUE(gauge->isEnabled());
  // 123.47 units are 1234.7 tenths. Truncation gives 1234, where rounding would give 1235.
  EXPECT_EQ(gauge->getDistance(), 1234);
  EXPECT_EQ(gauge->getLastTarget(), target);
}

TEST_F(CockpitTargetGaugeTest, HullStateChoosesTheIconEntry) {
  Ship* ship = player();
  Ship* target = fighter("target", {0.0f, 0.0f, 100.0f});
  ship->getTarget().setTarget(target, false);
  CockpitTargetGauge* gauge = taro();
  struct Case {
    float hitPoints;
    int32_t state;
  };
  // The steps are at a quarter and three quarters of the maximum, and both limits belong to the
  // higher state: 75 of 100 is still 2 and 25 is still 1. Hit points above the maximum stay at 2,
  // the last ICON entry.
  const Case cases[] = {{100.0f, 2}, {75.0f, 2}, {74.0f, 1}, {25.0f, 1}, {24.0f, 0}, {0.0f, 0}, {150.0f, 2}};
  for (const Case& c : cases) {
    target->maxHitPoints = 100.0f;
    target->hitPoints = c.hitPoints;
    gauge->update(0.1f);
    EXPECT_EQ(gauge->getHullState(), c.state) << c.hitPoints;
    // Entry k holds 10k + 1 .. 10k + 8: vertex 0 (a, d), 1 (c, b), 2 (e, h), 3 (g, f).
    const GLVertex* v = quadVertices(gauge, 0);
    // With 100 hit points the state is 2 and the base 20, so vertex 0 must read (21, 24) and
    // vertex 2 (25, 28).
    const float base = float(10 * c.state);
    EXPECT_FLOAT_EQ(v[0].u, base + 1);
    EXPECT_FLOAT_EQ(v[0].v, base + 4);
    EXPECT_FLOAT_EQ(v[1].u, base + 3);
    EXPECT_FLOAT_EQ(v[1].v, base + 2);
    EXPECT_FLOAT_EQ(v[2].u, base + 5);
    EXPECT_FLOAT_EQ(v[2].v, base + 8);
    EXPECT_FLOAT_EQ(v[3].u, base + 7);
    EXPECT_FLOAT_EQ(v[3].v, base + 6);
  }
  // A maximum of 0 gives the ratio 0.
  target->maxHitPoints = 0.0f;
  // The hit points stay above 0 on purpose: 50 / 0 is infinity in floating point, which would not
  // come out as state 0 without a rule of its own.
  target->hitPoints = 50.0f;
  gauge->update(0.1f);
  EXPECT_EQ(gauge->getHullState(), 0);
}

TEST_F(CockpitTargetGaugeTest, LevelStatesStayWithinTheThreeEntries) {
  struct Case {
    float level;
    float maximum;
    int32_t state;
  };
  // 10 of 50 is 0.2 and gives 0, 20 of 50 is 0.4 and gives 1, and 37.5 of 50 is exactly 0.75 and
  // gives 2. A NaN on either side must end at 0, since converting one to an integer is undefined
  // and the result serves as an index into SBAR.
  const Case cases[] = {{0.0f, 50.0f, 0},   {-3.0f, 50.0f, 0},  {10.0f, 50.0f, 0}, {20.0f, 50.0f, 1},
                        {37.5f, 50.0f, 2},  {50.0f, 50.0f, 2},  {80.0f, 50.0f, 2}, {5.0f, 0.0f, 0},
                        {NAN, 50.0f, 0},    {10.0f, NAN, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(CockpitTargetGauge::levelState(c.level, c.maximum), c.state) << c.level << " / " << c.maximum;
}

TEST_F(CockpitTargetGaugeTest, AShieldAboveItsCapacityShowsTheFullEntry) {
  // The design's state for a level above its capacity was 3, past the
  // three SBAR entries.
  writeShip("shielded", [] {
    // The target needs a shield system of its own, so a fighter's source is extended by one and
    // written under another name. The lambda is called on the spot and passes the finished source
    // to writeShip.
    databuild::ShipSource source = fighterSource();
    source.systems.push_back(shieldSystem(30.0f, 20.0f));
    return source;
  }());
  Ship* ship = player();
  Ship* target = launch("shielded", "target");
  place(target, "target", 12, {0.0f, 0.0f, 100.0f});
  ship->getTarget().setTarget(target, false);
  CockpitTargetGauge* gauge = taro();
  ShieldSystem* shields = target->getShields();
  ASSERT_NE(shields, nullptr);
  // The front goes above its limit while the rear is empty, so the two states lie at opposite ends
  // and a mix-up of front and rear would fail too.
  shields->frontLevel = shields->frontCapacity * 1.6f;
  shields->rearLevel = 0.0f;
  gauge->update(0.1f);
  EXPECT_EQ(gauge->getFrontShieldState(), 2);
  EXPECT_EQ(gauge->getRearShieldState(), 0);
  // Quad 5 shows SBAR entry 2 as (x0, y1), (x0, y0), (x1, y0), (x1, y1).
  const GLVertex* front = quadVertices(gauge, 5);
  EXPECT_FLOAT_EQ(front[0].u, 0.5f);
  EXPECT_FLOAT_EQ(front[0].v, 0.25f);
  EXPECT_FLOAT_EQ(front[2].u, 0.75f);
  EXPECT_FLOAT_EQ(front[2].v, 0.0f);
  // Quad 8 shows entry 0 as (x1, y0), (x1, y1), (x0, y1), (x0, y0).
  const GLVertex* rear = quadVertices(gauge, 8);
  EXPECT_FLOAT_EQ(rear[0].u, 0.25f);
  EXPECT_FLOAT_EQ(rear[0].v, 0.0f);
  EXPECT_FLOAT_EQ(rear[3].u, 0.0f);
  EXPECT_FLOAT_EQ(rear[3].v, 0.0f);
}

TEST_F(CockpitTargetGaugeTest, BracketHalfSizesAreClamped) {
  struct Case {
    float projected;
    int32_t half;
  };
  // The fraction is cut off (35.7 gives 35) and the result is held between 10 and 80. A NaN takes
  // the upper limit, so even a projection without a usable result gives a drawable box.
  const Case cases[] = {{3.0f, 10}, {10.0f, 10}, {35.7f, 35}, {80.0f, 80}, {200.0f, 80}, {NAN, 80}, {-5.0f, 10}};
  for (const Case& c : cases) EXPECT_EQ(CockpitTargetGauge::bracketHalfSize(c.projected), c.half) << c.projected;
}

TEST_F(CockpitTargetGaugeTest, BracketsFollowTheProjectedRadius) {
  Ship* ship = player();
  CockpitTargetGauge* gauge = taro();
  // This is the size in world units of one pixel at distance 100: a radius r at distance z covers
  // r x projection[2] / z pixels.
  const float perPixel = 100.0f / cockpit->getProjection()[2];
  struct Case {
    float pixels;
    int32_t half;
  };
  const Case cases[] = {{3.0f, 10}, {200.0f, 80}, {30.0f, 30}};
  for (const Case& c : cases) {
    Ship* target = fighter("target", {0.0f, 0.0f, 100.0f});
    // The added 0.001 keeps float error from putting the projection just under a whole pixel,
    // where truncation would turn 30 into 29.
    giveSphere(target, c.pixels * perPixel + 0.001f);
    ship->getTarget().setTarget(target, false);
    gauge->update(0.1f);
    gl.clear();
    gauge->draw();
    int32_t x = 0, y = 0;
    // The expected centre comes from the cockpit's own projection of the target's position, so the
    // check does not depend on where the view's centre lies.
    ASSERT_TRUE(cockpit->projectToScreen(Vector(0, 0, 100), &x, &y, true, true));
    // Any-in-world mode (the default) draws the full outline, top edge first.
    const std::vector<std::string> drawn = lines();
    ASSERT_GE(drawn.size(), 4u) << c.pixels;
    const int32_t h = c.half;
    const uint16_t grey = GL::packRGB(128, 128, 128);
    EXPECT_EQ(drawn[0], "drawLine " + std::to_string(x - h) + " " + std::to_string(y - h) + " " +
                            std::to_string(x + h) + " " + std::to_string(y - h) + " " + std::to_string(grey))
        << c.pixels;
  }
}

TEST_F(CockpitTargetGaugeTest, BracketColourTellsTheSideAndCornersShowInCockpitMode) {
  struct Case {
    int32_t playerSide;
    int32_t targetSide;
    uint16_t color;
  };
  // Side 12 gives grey even to a player of side 12, so it takes precedence over the rule that
  // equal sides are blue. Sides 13 and 14 count as friends of each other, but 13 is hostile to
  // side 3.
  const Case cases[] = {{3, 3, GL::packRGB(0, 0, 255)},      {3, 4, GL::packRGB(255, 0, 0)},
                        {3, 12, GL::packRGB(128, 128, 128)}, {3, 13, GL::packRGB(255, 0, 0)},
                        {13, 14, GL::packRGB(0, 0, 255)},    {12, 12, GL::packRGB(128, 128, 128)}};
  Ship* ship = player();
  CockpitTargetGauge* gauge = taro();
  Ship* target = fighter("target", {0.0f, 0.0f, 100.0f});
  ship->getTarget().setTarget(target, false);
  // This leaves the default any-in-world mode, so the gauge draws eight short corner lines where
  // the other tests see the four edges of an outline.
  ship->getTarget().setSelectionMode(false);
  for (const Case& c : cases) {
    ship->setSide(c.playerSide);
    target->setSide(c.targetSide);
    gauge->update(0.1f);
    gl.clear();
    gauge->draw();
    // Corner brackets: two lines at each of four corners.
    const std::vector<std::string> drawn = lines();
    ASSERT_EQ(drawn.size(), 8u);
    // The colour is the last number of a recorded line. The space in front of it keeps a short
    // colour value from matching the tail of a longer one.
    for (const std::string& line : drawn)
      EXPECT_TRUE(line.ends_with(" " + std::to_string(c.color))) << line << " " << c.targetSide;
  }
}

TEST_F(CockpitTargetGaugeTest, ArrowPlacesTable) {
  struct Case {
    Vector offScreen;
    int32_t x;
    int32_t y;
    float angle;
  };
  // Offsets of 1, 3 and 5 all move the arrow by the same 72 pixels, so the direction counts and
  // not the length or the depth. Screen y grows downwards: a target below has a negative y, a
  // place below the centre and an angle of plus a quarter turn.
  const float half = float(std::numbers::pi / 2);
  const Case cases[] = {
      // Behind and a little below: below the centre by three quarters of 96.
      {{0.0f, -1.0f, -100.0f}, 320, 240 + 72, half},
      // Exactly behind: the centre, unturned.
      {{0.0f, 0.0f, -100.0f}, 320, 240, 0.0f},
      {{5.0f, 0.0f, -100.0f}, 320 + 72, 240, 0.0f},
      // Negative offsets halve by arithmetic shift: (-96 - 48 + 640) >> 1.
      {{-5.0f, 0.0f, -1.0f}, 248, 240, float(std::numbers::pi)},
      {{0.0f, 3.0f, 10.0f}, 320, 168, -half},
  };
  for (const Case& c : cases) {
    int32_t x = 0, y = 0;
    // No case expects an angle of 99, so an arrowPlace that leaves the angle unwritten fails, even
    // in the row that expects 0.
    float angle = 99.0f;
    CockpitTargetGauge::arrowPlace(c.offScreen, 640, 480, &x, &y, &angle);
    EXPECT_EQ(x, c.x) << c.offScreen.x << " " << c.offScreen.y;
    EXPECT_EQ(y, c.y) << c.offScreen.x << " " << c.offScreen.y;
    EXPECT_NEAR(angle, c.angle, 1e-5f);
  }
}

TEST_F(CockpitTargetGaugeTest, ATargetBehindDrawsTheTurnedArrow) {
  Ship* ship = player();
  CockpitTargetGauge* gauge = taro();
  // This is the direction of the first row of the table above, so the arrow's centre is at y 240 +
  // 72 = 312.
  Ship* target = fighter("target", {0.0f, -1.0f, -100.0f});
  ship->getTarget().setTarget(target, false);
  // HUD mode leaves out the gauge's own quads, so the arrow is the one polygon recorded.
  gauge->setHudMode(true);
  gauge->update(0.1f);
  gl.clear();
  gauge->draw();
  EXPECT_TRUE(lines().empty());
  ASSERT_EQ(gl.polygons.size(), 1u);
  const std::vector<GLVertex>& v = gl.polygons[0].vertices;
  ASSERT_EQ(v.size(), 4u);
  // Centre (320, 312), turned by a quarter: (16, 16) goes to (-16, 16).
  EXPECT_NEAR(v[0].x, 320.0f - 16.0f, 1e-3f);
  EXPECT_NEAR(v[0].y, 312.0f + 16.0f, 1e-3f);
  // Vertex 2 starts at the opposite corner, (-16, -16), and the quarter turn takes it to (16,
  // -16).
  EXPECT_NEAR(v[2].x, 320.0f + 16.0f, 1e-3f);
  EXPECT_NEAR(v[2].y, 312.0f - 16.0f, 1e-3f);
  EXPECT_EQ(gl.polygons[0].polygon.flags, Gauge::kQuadFlags);
  // The arrow lies outside the gauge's own rectangle, which ends at (200, 470), so it has to be
  // drawn with the whole 640 x 480 screen open.
  EXPECT_EQ(gl.count("begin3d 0 0 0 639 479"), 1);
}

TEST_F(CockpitTargetGaugeTest, HudModeLeavesOutTextsAndQuads) {
  Ship* ship = player();
  CockpitTargetGauge* gauge = taro();
  Ship* target = fighter("target", {0.0f, 0.0f, 100.0f});
  ship->getTarget().setTarget(target, false);
  gauge->update(0.1f);
  // The mode changes after the update, and no second update follows. The same state is drawn
  // twice, so the differences come from draw alone.
  gauge->setHudMode(true);
  gl.clear();
  gauge->draw();
  EXPECT_EQ(gl.count("drawLine"), 4);
  EXPECT_TRUE(gl.polygons.empty());
  EXPECT_EQ(gl.count("drawBitmap"), 0);
  gauge->setHudMode(false);
  gl.clear();
  gauge->draw();
  EXPECT_EQ(gl.count("drawLine"), 4);
  // The texts (glyph blits), then all quads but the last.
  EXPECT_GT(gl.count("drawBitmap"), 0);
  ASSERT_EQ(gl.count("drawPolygons"), 1);
  EXPECT_EQ(gl.named("drawPolygons")[0], "drawPolygons 9");
}

TEST_F(CockpitTargetGaugeTest, ACapitalShipShowsOnlyTheLastQuadAndKeepsTheBars) {
  Ship* ship = player();
  CockpitTargetGauge* gauge = taro();
  SpaceObject* capital = makeObject("carrier", OBJECT_CAPITAL_SHIP, 12, {0.0f, 0.0f, 300.0f});
  ASSERT_TRUE(SpaceflightWorld::addObject(capital, SpaceflightWorld::kShips));
  ship->getTarget().setTarget(capital, false);
  ASSERT_EQ(ship->getTarget().getTarget(), capital);
  // A copy and not a pointer: the quads are changed in place, so a pointer would compare the
  // vertex with itself.
  const GLVertex before = quadVertices(gauge, 1)[0];
  gauge->update(0.1f);
  EXPECT_EQ(gauge->getDistance(), 3000);
  EXPECT_EQ(gauge->getLastTarget(), capital);
  EXPECT_FLOAT_EQ(quadVertices(gauge, 1)[0].x, before.x);
  gl.clear();
  gauge->draw();
  ASSERT_EQ(gl.polygons.size(), 1u);
  EXPECT_EQ(gl.polygons[0].vertices[0].x, quadVertices(gauge, 9)[0].x);
  // One call with one quad: the picture, armour and shield quads that a fighter shows must not be
  // drawn along with it.
  EXPECT_EQ(gl.named("drawPolygons"), std::vector<std::string>{"drawPolygons 1"});
}

TEST_F(CockpitTargetGaugeTest, TwoGaugesShareTheMarkerCacheUntilTheLastGoes) {
  Ship* ship = player();
  Ship* target = fighter("target", {0.0f, 0.0f, 100.0f});
  ship->getTarget().setTarget(target, false);
  CockpitTargetGauge* first = taro();
  CockpitTargetGauge* second = taro();
  first->update(0.1f);
  second->update(0.1f);
  first->loadMarkerBitmap();
  second->loadMarkerBitmap();
  EXPECT_EQ(first->getBitmap(), second->getBitmap());
  // One cache entry serves both gauges, so it has to survive the first drop and go with the
  // second. Freeing it with the first would leave the other gauge with a dangling bitmap.
  EXPECT_EQ(CockpitTargetGauge::cachedMarkerCount(), 1);
  drop(first);
  // The second still draws its marker and owns working tones.
  EXPECT_EQ(CockpitTargetGauge::cachedMarkerCount(), 1);
  ASSERT_NE(second->getBitmap(), nullptr);
  gl.clear();
  second->getBitmap()->draw(0, 0, 0);
  EXPECT_EQ(gl.count("drawBitmap"), 1);
  ASSERT_NE(second->getLockTone(), nullptr);
  EXPECT_TRUE(second->getLockTone()->looping);
  drop(second);
  EXPECT_EQ(CockpitTargetGauge::cachedMarkerCount(), 0);
}

}  // namespace

namespace {

// Through the program's rasterizer plug-in on the headless software
// accelerator: a hostile target's bracket outline lands on the screen in
// red around the target's place, the inside left alone.
class CockpitTargetGaugePixelTest : public TargetingFixture {
 protected:
  // The headless platform is selected before GL::setup, so that the graphics start on it and not
  // on a real display. The null check stops the test here if no rasterizer came up.
  void SetUp() override {
    TargetingFixture::SetUp();
    host::selectPlatform({"headless", 0, ""});
    platformOptions.rasterMajor = 2;
    GL::setup();
    ASSERT_NE(GL::current(), nullptr);
  }
  void TearDown() override {
    // The gauges go first, while the graphics they draw with and the handles released below still
    // exist. Clearing the list keeps the base class from meeting deleted pointers.
    for (Gauge* gauge : gauges) delete gauge;
    gauges.clear();
    Material::releaseAllHandles();
    Bitmap::releaseAllHandles();
    TargetingFixture::TearDown();
  }
  uint16_t pixel(int32_t x, int32_t y) const {
    const auto& shown = host::platform().headless()->display().lastFrame();
    // Rows follow one another without gaps. x and y must lie inside the frame, because a negative
    // value would turn into a huge index.
    return shown.pixels[size_t(y) * size_t(shown.width) + size_t(x)];
  }
  // Pixels are 5-6-5 bits. Full red is 31, 0, 0; the limits of 28, 8 and 4 leave room for small
  // rasterizer differences but reject grey, blue and black.
  static bool red(uint16_t value) { return (value >> 11) >= 28 && ((value >> 5) & 63) <= 8 && (value & 31) <= 4; }
};

TEST_F(CockpitTargetGaugePixelTest, TheBracketOutlineIsRedAroundAHostileTarget) {
  Ship* ship = player(3);
  CockpitTargetGauge* taro = gauge<CockpitTargetGauge>(taroForm());
  Ship* target = fighter("target", {0.0f, 0.0f, 100.0f}, 4);
  // The radius that projects to 30 pixels at distance 100, with the same small addition against
  // truncation as in the bracket test.
  giveSphere(target, 30.0f * 100.0f / cockpit->getProjection()[2] + 0.001f);
  ship->getTarget().setTarget(target, false);
  // Without HUD mode the texts and quads would be drawn as well and could put other pixels on the
  // screen.
  taro->setHudMode(true);
  taro->update(0.1f);
  int32_t x = 0, y = 0;
  ASSERT_TRUE(cockpit->projectToScreen(Vector(0, 0, 100), &x, &y, true, true));
  // Drawing must stay between lock and unlock, and the pixels are read after unlock, when the
  // frame is complete.
  ASSERT_TRUE(GL::lock());
  taro->draw();
  GL::unlock();
  // The outline of half-size 30: its four edges at their middles.
  for (const auto& [px, py] : {std::pair{x - 30, y}, std::pair{x + 30, y}, std::pair{x, y - 30}, std::pair{x, y + 30}})
    EXPECT_TRUE(red(pixel(px, py))) << px << " " << py << " " << pixel(px, py);
  // The centre and a point 5 pixels inside the edge rule out a filled box; the two points 5 pixels
  // outside rule out one that is too large.
  for (const auto& [px, py] : {std::pair{x, y}, std::pair{x - 25, y}, std::pair{x - 35, y}, std::pair{x, y + 35}})
    EXPECT_FALSE(red(pixel(px, py))) << px << " " << py;
}

}  // namespace

namespace {

// The lock: a fighter with a missile system of type 3 (lock time 0.5 s)
// locking on a target ahead; the gauge follows the targeting missile's
// state with its tones and draws the "trgBrckt" pieces around the bracket.
class CockpitTargetGaugeLockTest : public CockpitTargetGaugeTest {
 protected:
  // Fifteen of these steps make up the lock time of 0.5 seconds.
  static constexpr float kStep = 1.0f / 30.0f;

  void SetUp() override {
    CockpitTargetGaugeTest::SetUp();
    databuild::AppearanceSource hull;
    hull.kind = databuild::AppearanceSource::Kind::kDetail;
    hull.children = {databuild::AppearanceSource::meshOf(databuild::boxMesh("mhull_box", {3, 2, 5}, kGrey))};
    hull.ranges = {5000.0f};
    hull.hardpoints = std::vector<databuild::HardpointSource>{
        databuild::HardpointSource::at("missile_left", {-3, 0, 0}),
        databuild::HardpointSource::at("missile_right", {3, 0, 0})};
    writeAppearance("mhull", hull);
    writeAppearance("missile", databuild::AppearanceSource::meshOf(databuild::boxMesh("missile", {0.2f, 0.2f, 1}, kGrey)));
    writeAppearance("adecoy", databuild::AppearanceSource::meshOf(databuild::boxMesh("adecoy", {0.5f, 0.5f, 0.5f}, kGrey)));
    writeAppearance("cdecoy", databuild::AppearanceSource::meshOf(databuild::boxMesh("cdecoy", {0.4f, 0.4f, 0.4f}, kGrey)));
    writePicture(Decoy::kMaterial);
    databuild::MissileTableSource table;
    table.types[3].lockTime = 0.5f;
    writeFile(databuild::missilePath(), databuild::missileFile(table));
    // The missile table, with the short lock time for type 3, is written before this call so that
    // it is in place when the missiles are installed.
    Missile::install();
    databuild::ShipSource ship = fighterSource();
    ship.appearance = "mhull";
    databuild::SystemSource missiles;
    missiles.kind = databuild::SystemSource::Kind::kMissiles;
    missiles.missiles.loads = {{3, 4}};
    // The list is replaced and not extended, so this fighter has engines and missiles but no
    // shields.
    ship.systems = {enginesSystem(fighterEngines()), missiles};
    // Written under the usual name, so that the ship from player() carries the missile system
    // which the test asks for.
    writeShip("fighter", ship);
  }
  // Users go before what they use: the gauges keep a pointer to their last target, so they are
  // deleted before the world's ships, and the missile data goes after the ships that carry
  // missiles.
  void TearDown() override {
    for (Gauge* gauge : gauges) delete gauge;
    gauges.clear();
    SpaceflightWorld::remove();
    Missile::remove();
    CockpitTargetGaugeTest::TearDown();
  }
  // The drawBitmap lines without their handles: "X Y".
  std::vector<std::string> blits() const {
    std::vector<std::string> places;
    // "drawBitmap" and its space fill places 0 to 10, so the handle starts at 11. The next space
    // ends the handle, and what follows is "X Y".
    for (const std::string& line : gl.named("drawBitmap")) places.push_back(line.substr(line.find(' ', 11) + 1));
    return places;
  }
};

TEST_F(CockpitTargetGaugeLockTest, TheLockTonesAndPiecesFollowTheTargetingMissile) {
  Ship* ship = player(3);
  Ship* aim = fighter("aim", {0.0f, 0.0f, 500.0f}, 4);
  CockpitTargetGauge* gauge = taro();
  // Texts are drawn as bitmaps too. HUD mode leaves them out, so the recorded blits are the four
  // lock pieces alone.
  gauge->setHudMode(true);
  MissileSystem* system = MissileSystem::of(ship);
  ASSERT_NE(system, nullptr);
  Missile* lock = system->getTargetingMissile();
  ASSERT_NE(lock, nullptr);
  ship->getTarget().setTarget(aim, false);
  // The lock is stepped by hand, before the gauge's update, because the gauge takes over the state
  // that the missile has at that moment.
  lock->updateLockStatus(kStep);
  ASSERT_EQ(lock->getLockState(), Missile::kLockLocking);
  gauge->update(kStep);
  EXPECT_EQ(gauge->getLockState(), CockpitTargetGauge::kLockLocking);
  EXPECT_TRUE(gauge->isLockTonePlaying());
  int32_t x = 0, y = 0;
  ASSERT_TRUE(cockpit->projectToScreen(Vector(0, 0, 500), &x, &y, true, true));
  // Locking: 100 - trunc(remaining x 100 / lock time) percent done; the box
  // is widened by (1 - percent / 100) x 100 pixels on each side.
  const int32_t percent = 100 - int32_t(lock->getLockTimer() * 100.0f / 0.5f);
  // With 0.25 seconds left, 50 percent is done, d is 50 and the pieces stand 60 pixels from the
  // centre. The sum is done in float with the same truncations the gauge needs, or the places
  // could differ by a pixel.
  const int32_t d = int32_t((1.0f - float(percent) * 0.01f) * 100.0f);
  gl.clear();
  gauge->draw();
  const auto at = [](int32_t px, int32_t py) { return std::to_string(px) + " " + std::to_string(py); };
  // 10 is the smallest bracket half-size, which the target at distance 500 falls to.
  const int32_t h = 10 + d;
  // The order is left, right, top, bottom. The left and top pieces start 4 and 3 pixels beyond the
  // box, the right and bottom ones on its edge.
  EXPECT_EQ(blits(), (std::vector<std::string>{at(x - h - 4, y - 1), at(x + h, y - 1), at(x - 3, y - h - 3),
                                               at(x - 3, y + h)}));
  // The limit of 20 steps is about 0.67 seconds, enough for the 0.5 second lock, and ends the loop
  // if the lock does not come.
  for (int32_t i = 0; i < 20 && lock->getLockState() != Missile::kLockLocked; ++i) lock->updateLockStatus(kStep);
  ASSERT_EQ(lock->getLockState(), Missile::kLockLocked);
  gauge->update(kStep);
  EXPECT_EQ(gauge->getLockState(), CockpitTargetGauge::kLockLocked);
  EXPECT_FALSE(gauge->isLockTonePlaying());
  gl.clear();
  gauge->draw();
  // Once locked, the widening is gone: with a half-size of 10 the same formulas give x - 14, x +
  // 10, y - 13 and y + 10.
  EXPECT_EQ(blits(), (std::vector<std::string>{at(x - 14, y - 1), at(x + 10, y - 1), at(x - 3, y - 13),
                                               at(x - 3, y + 10)}));
  // No target: the lock falls back and the tone stays off.
  ship->getTarget().setTarget(nullptr, false);
  lock->updateLockStatus(kStep);
  gauge->update(kStep);
  EXPECT_FALSE(gauge->isLockTonePlaying());
}

}  // namespace
