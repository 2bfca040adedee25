// The nav map: the view's turning, zooming and idling tick by tick, the
// layout's scale (also without spread), the 200 markers (nav points first),
// allegiance colours, the panels' rectangles, and in a flight: picking a
// marker, and the right click that targets another ship but never the own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "TargetingFixture.h"
#include "databuild/DemoGraphics.h"
#include "databuild/DemoNavMap.h"
#include "engine/graphics/ObjectList.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "game/flight/CActionSphere.h"
#include "game/flight/CSpaceflight.h"
#include "game/frontend/CPlaqueManager.h"
#include "game/frontend/NavMap.h"

namespace {

constexpr float kPi = NavMapView::kPi;

// ---------------------------------------------------------------------------
// The view

TEST(NavMapViewTest, HeldKeysTurnAndZoomWithinTheirLimits) {
  // Each case holds one key on a fresh view and checks all three values, so a key that also moved
  // something else would fail. The untouched values show the start: pitch pi/8, heading pi/4,
  // distance 1500.
  struct Case {
    const char* name;
    NavMapView::Held key;
    int32_t ticks;
    float pitch, heading, distance;
  };
  // The tick counts overshoot the limits on purpose. From pi/8 up to pi/2 is 24 steps of pi/64, so
  // 40 ticks leave 16 that must change nothing. The turns go one tick past the wrap, because at
  // exactly 0 or 2 pi float rounding could land on either side.
  const Case cases[] = {
      // pi/8 + 40 * pi/64 passes pi/2: it stops there.
      {"up stops at pi/2", NavMapView::kPitchUp, 40, kPi / 2.0f, kPi / 4.0f, 1500.0f},
      {"down stops at -pi/2", NavMapView::kPitchDown, 80, -kPi / 2.0f, kPi / 4.0f, 1500.0f},
      // pi/4 - 16 * pi/64 = 0, one more wraps to 2 pi - pi/64.
      {"left wraps below 0", NavMapView::kTurnLeft, 17, kPi / 8.0f, 2.0f * kPi - kPi / 64.0f, 1500.0f},
      // pi/4 + 112 * pi/64 = 2 pi: wraps to 0, one more is pi/64.
      {"right wraps past 2 pi", NavMapView::kTurnRight, 113, kPi / 8.0f, kPi / 64.0f, 1500.0f},
      {"zoom in stops at 500", NavMapView::kZoomIn, 40, kPi / 8.0f, kPi / 4.0f, 500.0f},
      {"zoom out stays at 1500", NavMapView::kZoomOut, 3, kPi / 8.0f, kPi / 4.0f, 1500.0f},
  };
  for (const Case& c : cases) {
    NavMapView view;
    view.held[c.key] = true;
    for (int32_t i = 0; i < c.ticks; ++i) view.tick();
    EXPECT_NEAR(view.pitch, c.pitch, 1e-4f) << c.name;
    EXPECT_NEAR(view.heading, c.heading, 1e-4f) << c.name;
    EXPECT_NEAR(view.distance, c.distance, 1e-3f) << c.name;
    // The longest case is 113 ticks, about 3.5 seconds at 32 ticks a second, far short of the idle
    // wait.
    EXPECT_FALSE(view.idle) << c.name;
  }
}

TEST(NavMapViewTest, IdlesAfterThirtySecondsThenTenAfterInput) {
  NavMapView view;
  const int32_t ticksPerSecond = 32;
  // 30 seconds are 960 ticks: after 959 the view must still be awake, and the 960th makes it idle.
  // The wait after input is tested the same way, with 319 ticks and then the 320th.
  for (int32_t i = 0; i < 30 * ticksPerSecond - 1; ++i) view.tick();
  EXPECT_FALSE(view.idle);
  view.tick();
  EXPECT_TRUE(view.idle);
  // Idle: turning by itself, held keys have no effect.
  view.held[NavMapView::kTurnLeft] = true;
  const float heading = view.heading;
  view.tick();
  // The heading grows by the idle turn although the left key, which would lower it, is held.
  EXPECT_NEAR(view.heading, heading + NavMapView::kIdleTurn, 1e-5f);
  // The key is let go first, so the ten-second wait runs with nothing held.
  view.held[NavMapView::kTurnLeft] = false;
  // Any input stops it; then 10 s of quiet start it again.
  view.input();
  EXPECT_FALSE(view.idle);
  for (int32_t i = 0; i < 10 * ticksPerSecond - 1; ++i) view.tick();
  EXPECT_FALSE(view.idle);
  view.tick();
  EXPECT_TRUE(view.idle);
}

TEST(NavMapViewTest, IdleDriftsToTheRestPitchAndDistance) {
  NavMapView view;
  // Setting the flag and the elapsed time together puts the view straight into idling, without
  // running the 960 ticks that lead there.
  view.idle = true;
  view.idleElapsed = view.idlePeriod;
  for (int32_t i = 0; i < 200; ++i) view.tick();
  // The drift need not land exactly on the rest values: pitch may end within kPitchNear of its
  // rest value and distance within one step.
  EXPECT_LE(std::fabs(view.pitch - NavMapView::kRestPitch), NavMapView::kPitchNear);
  EXPECT_LE(std::fabs(view.distance - NavMapView::kRestDistance), NavMapView::kDistanceStep);
}

// A tick is 1/32 s. The first 1/64 s is too short for one but is carried over, so the second
// completes it. In the last call the extra 0.001 s stays below a tick and must not yield a fourth.
TEST(NavMapViewTest, FrameTimeRunsWholeTicksOnly) {
  NavMapView view;
  EXPECT_EQ(view.advance(1.0f / 64.0f), 0);
  EXPECT_EQ(view.advance(1.0f / 64.0f), 1);
  EXPECT_EQ(view.advance(3.0f / 32.0f + 0.001f), 3);
}

// ---------------------------------------------------------------------------
// Layout, marker counts, allegiance, panels

TEST(NavMapLayoutTest, ScalesTheFarthestCountedPointToTheModelRadius) {
  struct Case {
    const char* name;
    std::vector<Vector> points;
    std::vector<bool> counts;
    Vector centre;
    float scale;
  };
  // The centre is the middle of the box around the counted points, and the scale is 500 divided by
  // the distance from there to the farthest of them. For "two" that is 500 / 100 = 5. For "bullet
  // far off" the box runs from z 0 to 50, so the centre is 25 and the scale 500 / 25 = 20.
  const Case cases[] = {
      {"none", {}, {}, Vector(), 1.0f},
      // One marker, or all at one place: no spread, no division by zero.
      {"one", {Vector(7, 8, 9)}, {true}, Vector(7, 8, 9), 1.0f},
      {"same place", {Vector(3, 3, 3), Vector(3, 3, 3)}, {true, true}, Vector(3, 3, 3), 1.0f},
      {"two", {Vector(-100, 0, 0), Vector(100, 0, 0)}, {true, true}, Vector(), 5.0f},
      // Bullets and missiles neither widen the box nor give the scale.
      {"bullet far off",
       {Vector(0, 0, 0), Vector(0, 0, 50), Vector(0, 0, 1e6f)},
       {true, true, false},
       Vector(0, 0, 25),
       20.0f},
      {"only bullets", {Vector(0, 0, 0), Vector(10, 0, 0)}, {false, false}, Vector(), 1.0f},
  };
  for (const Case& c : cases) {
    // std::vector<bool> packs its bits and has no bool array to pass on, so the flags are copied.
    // The extra element keeps the array from being empty in the "none" case.
    std::unique_ptr<bool[]> counts(new bool[c.counts.size() + 1]);
    for (size_t i = 0; i < c.counts.size(); ++i) counts[i] = c.counts[i];
    const NavMapLayout layout = navMapLayout(c.points.data(), counts.get(), int32_t(c.points.size()));
    EXPECT_NEAR(layout.scale, c.scale, 1e-4f) << c.name;
    EXPECT_NEAR(layout.centre.x, c.centre.x, 1e-3f) << c.name;
    EXPECT_NEAR(layout.centre.y, c.centre.y, 1e-3f) << c.name;
    EXPECT_NEAR(layout.centre.z, c.centre.z, 1e-3f) << c.name;
  }
}

TEST(NavMapLayoutTest, NavPointsComeFirstAndWhatDoesNotFitIsLeftOut) {
  struct Case {
    int32_t navPoints, objects, navTaken, objectsTaken;
  };
  // Nav points take up to 200 places and objects share what is left: with 10 and 200, the objects
  // get 190. With 250 nav points, 200 fit and no object does.
  const Case cases[] = {
      {0, 0, 0, 0},
      {3, 10, 3, 10},
      {0, 200, 0, 200},
      // List 0 alone holds 200: the nav points still get theirs.
      {4, 200, 4, 196},
      {10, 200, 10, 190},
      {250, 5, 200, 0},
  };
  for (const Case& c : cases) {
    const NavMapMarkerCounts counts = navMapMarkerCounts(c.navPoints, c.objects, NavMap::kMarkerCapacity);
    EXPECT_EQ(counts.navPoints, c.navTaken) << c.navPoints << " " << c.objects;
    EXPECT_EQ(counts.objects, c.objectsTaken) << c.navPoints << " " << c.objects;
  }
}

TEST(NavMapLayoutTest, AllegianceAgainstThePlayersSide) {
  struct Case {
    int32_t side, player;
    NavMapAllegiance allegiance;
  };
  // Equal sides are not enough to be friendly: a player on side 12 sees even side 12 as neither.
  // Sides 13 and 14 are friendly to each other in both directions, though their numbers differ.
  const Case cases[] = {
      {3, 3, NavMapAllegiance::kFriendly},   {4, 3, NavMapAllegiance::kHostile},    {13, 3, NavMapAllegiance::kHostile},
      {3, 12, NavMapAllegiance::kNeither},   {12, 12, NavMapAllegiance::kNeither},  {0, 13, NavMapAllegiance::kHostile},
      {14, 13, NavMapAllegiance::kFriendly}, {13, 14, NavMapAllegiance::kFriendly},
  };
  for (const Case& c : cases) EXPECT_EQ(navMapAllegiance(c.side, c.player), c.allegiance) << c.side << " " << c.player;
}

TEST(NavMapLayoutTest, PanelsFollowTheScreenSize) {
  const NavMapPanels p = navMapPanels(640, 480);
  EXPECT_EQ(p.navX0, 80);
  EXPECT_EQ(p.navY0, 390);
  EXPECT_EQ(p.navX1, 560);
  EXPECT_EQ(p.navY1, 450);
  EXPECT_EQ(p.infoX0, 520);
  EXPECT_EQ(p.infoY0, 30);
  EXPECT_EQ(p.infoX1, 600);
  EXPECT_EQ(p.infoY1, 90);
  // Both close-up sizes start at 3/8 of the screen: 180 of 480 here, and 240 of 640 for the width.
  EXPECT_EQ(p.closeUpHeight, 180);
  // 240 lowered to the nearest width ending in two set bits.
  EXPECT_EQ(p.closeUpWidth, 239);
  // 300 is lowered to 299, which is 4 * 74 + 3 and so ends in two set bits.
  EXPECT_EQ(navMapPanels(800, 600).closeUpWidth, 299);
}

// ---------------------------------------------------------------------------
// In a flight

class NavMapFlightTest : public TargetingFixture {
 protected:
  void SetUp() override {
    TargetingFixture::SetUp();
    // The window manager must be there before a test makes a NavMap, which puts itself on the
    // window stack.
    IoWinManager::install();
    CPlaqueManager::installForTest(640, 480);
    std::string path = databuild::appearancePath(databuild::kNavMarkerMesh);
    // The asset paths use backslashes, while the files are written with forward slashes.
    std::replace(path.begin(), path.end(), '\\', '/');
    writeFile(path, databuild::appearanceFile(databuild::navMarkerAppearance()));
    for (const databuild::DemoGraphicsFile& file : databuild::demoGraphicsFiles()) {
      std::string name = file.path;
      std::replace(name.begin(), name.end(), '\\', '/');
      // Of the demo graphics only the mouse cursors are written.
      if (name.find("mouse") != std::string::npos) writeFile(name, file.bytes);
    }
  }
  void TearDown() override {
    IoWinManager::remove();
    CPlaqueManager::remove();
    // The player ship is static state. It is cleared before the base fixture is torn down, so it
    // does not point at a ship from a finished test.
    CSpaceflight::setPlayerShip(nullptr);
    TargetingFixture::TearDown();
  }

  // Finds the marker by object identity, or gives null if the object has none. Look markers up
  // again after anything that rebuilds the list, as hiding the nav points does.
  NavMapMarker* markerOf(NavMap* map, Object* object) {
    for (int32_t i = 0; i < map->getMarkers()->getCount(); ++i) {
      auto* marker = static_cast<NavMapMarker*>(map->getMarkers()->get(i));
      if (marker->getObject() == object) return marker;
    }
    return nullptr;
  }
  // Drops the event's result; tests that need it call processEvent themselves.
  static void send(NavMap* map, int32_t type, int32_t code, int32_t x = 0, int32_t y = 0) {
    IoWinEvent event;
    event.type = type;
    event.code = code;
    event.mouseX = x;
    event.mouseY = y;
    map->processEvent(&event);
  }
  // A right click on the marker's screen point.
  void rightClick(NavMap* map, NavMapMarker* marker) {
    // Needs an update of the map beforehand, so that the marker has a visible box. A failed ASSERT
    // leaves only this helper, and the calling test goes on.
    ASSERT_TRUE(marker->box.visible);
    const int32_t x = (marker->box.x0 + marker->box.x1) / 2;
    const int32_t y = (marker->box.y0 + marker->box.y1) / 2;
    // The pointer moves to the middle of the box first. The map is then updated after the press
    // and again after the release, as if the click lasted from one frame into the next.
    send(map, IWE_MOUSE_MOVED, 0, x, y);
    send(map, IWE_BUTTON_DOWN, 1, x, y);
    map->update();
    send(map, IWE_BUTTON_UP, 1, x, y);
    map->update();
  }
};

TEST_F(NavMapFlightTest, RightClickTargetsAnotherShipButNeverTheOwn) {
  Ship* self = player(3);
  CSpaceflight::setPlayerShip(self);
  Ship* other = fighter("bandit", {300.0f, 0.0f, 200.0f}, 4);
  auto* map = new (MM_HERE) NavMap();
  EXPECT_EQ(IoWinManager::stackTop(), map);
  // One marker for the player's ship and one for the other; there are no nav points here.
  ASSERT_EQ(map->getMarkers()->getCount(), 2);
  map->update();

  NavMapMarker* own = markerOf(map, self);
  ASSERT_NE(own, nullptr);
  rightClick(map, own);
  // A click on the own ship still selects its marker; only the targeting is refused, so the target
  // stays null.
  EXPECT_EQ(map->getSelection(), own);
  EXPECT_EQ(static_cast<SpaceObject*>(self)->getTarget().getTarget(), nullptr);
  // The message shows all the same.
  ASSERT_EQ(CPlaqueManager::getCount(), 1);
  EXPECT_EQ(std::string(static_cast<const char*>(CPlaqueManager::getHead()->text->getBuffer())),
            "[Computer] Target selected\n");

  NavMapMarker* theirs = markerOf(map, other);
  ASSERT_NE(theirs, nullptr);
  rightClick(map, theirs);
  EXPECT_EQ(map->getSelection(), theirs);
  EXPECT_EQ(static_cast<SpaceObject*>(self)->getTarget().getTarget(), static_cast<SpaceObject*>(other));

  // Escape closes it on release only.
  IoWinEvent press;
  press.type = IWE_KEY_DOWN;
  press.code = 1;
  EXPECT_EQ(map->processEvent(&press), IWR_HANDLED);
  IoWinEvent release;
  release.type = IWE_KEY_UP;
  release.code = 1;
  EXPECT_EQ(map->processEvent(&release), IWR_DELETE_STOP);
  // The events went straight to the map, so its request to be deleted was only returned and the
  // test has to carry it out.
  delete map;
}

TEST_F(NavMapFlightTest, ZHidesTheNavPointsAndRebuilds) {
  Ship* self = player(3);
  CSpaceflight::setPlayerShip(self);
  CActionSphere* sphere = SpaceflightWorld::getSphere(2);
  ASSERT_NE(sphere, nullptr);
  place(sphere, "nav", 12, {0.0f, 0.0f, 800.0f});
  // The sphere is set up before the map is made, because the constructor already collects the
  // markers and works out the layout.
  sphere->installed = 1;
  sphere->radius = 100.0f;
  auto* map = new (MM_HERE) NavMap();
  // The sphere's marker comes first; the two are 800 apart.
  ASSERT_EQ(map->getMarkers()->getCount(), 2);
  EXPECT_EQ(static_cast<NavMapMarker*>(map->getMarkers()->get(0))->getObject(), static_cast<Object*>(sphere));
  // The centre lies midway between the two, 400 from each, so the scale is 500 / 400 = 1.25.
  EXPECT_FLOAT_EQ(map->getLayout().scale, 500.0f / 400.0f);
  send(map, IWE_KEY_DOWN, 44);
  EXPECT_FALSE(map->navPointsShown());
  // The list is rebuilt while the key event is handled: the count has dropped before any update.
  ASSERT_EQ(map->getMarkers()->getCount(), 1);
  // The own ship alone: no spread, the scale stays 1.
  EXPECT_FLOAT_EQ(map->getLayout().scale, 1.0f);
  map->update();
  // Drawing twice checks that the rebuilt list can be drawn repeatedly, not just once after the
  // change.
  map->draw();
  map->draw();
  delete map;
}

}  // namespace
