// The cockpit view: the three display states and the display-mode groups,
// its own object lists kept by sort key (past the capacity: fatal), the view
// placed at the ship's pose without drawing the ship, the control's messages
// handed on to the cockpit queue (emptied without a control), no drawing
// without a ship; the cockpit file (STRU, SCAL, the gauges through the
// factory into the chain and the lists, the VIEW scaling of common gauges),
// its fatal reports, the frame's gauge updates and draws in each display
// state, the hit flash and the struts' sway.
#include "game/frontend/Cockpit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "CockpitFixture.h"
#include "TargetingFixture.h"
#include "game/frontend/CockpitTargetGauge.h"
#include "engine/engine/ControlMessageQueue.h"
#include "engine/graphics/LensFlare.h"
#include "engine/graphics/ObjectList.h"
#include "engine/graphics/SpaceDust.h"
#include "game/flight/Engines.h"
#include "game/flight/FlightHooks.h"
#include "game/flight/ShipHooks.h"

namespace {

class CockpitTest : public CockpitFixture {
 protected:
  void SetUp() override {
    CockpitFixture::SetUp();
    writeHull();
    writeShip("fighter", fighterSource());
    writeCockpit("cockpit_b", std::string());
  }

  Cockpit* cockpitFor(Ship* ship) {
    auto* cockpit = new (MM_HERE) Cockpit(ship, 2, CStarCamera::kViewListCapacity, "cockpit_b");
    SpaceflightWorld::attachCamera(cockpit);
    SpaceflightWorld::attachCockpit(cockpit);
    return view(cockpit);
  }
};

TEST_F(CockpitTest, StartsFullAndStepsThroughItsDisplayStates) {
  Ship* ship = launch("fighter", "player");
  Cockpit* cockpit = cockpitFor(ship);
  EXPECT_STREQ(cockpit->getCockpitName(), "cockpit_b");
  EXPECT_EQ(cockpit->getShip(), ship);
  EXPECT_TRUE(cockpit->isStructureShown());
  EXPECT_TRUE(cockpit->areGaugesShown());
  EXPECT_EQ(cockpit->getStructureList()->getCount(), 1);
  cockpit->hideStructure();
  EXPECT_FALSE(cockpit->isStructureShown());
  EXPECT_TRUE(cockpit->areGaugesShown());
  EXPECT_EQ(cockpit->getStructureList()->getCount(), 0);
  // Twice changes nothing more.
  cockpit->hideStructure();
  EXPECT_EQ(cockpit->getStructureList()->getCount(), 0);
  cockpit->hideGauges();
  EXPECT_FALSE(cockpit->areGaugesShown());
  EXPECT_TRUE(cockpit->showAll());
  EXPECT_TRUE(cockpit->isStructureShown());
  EXPECT_TRUE(cockpit->areGaugesShown());
  EXPECT_EQ(cockpit->getStructureList()->getCount(), 1);
  cockpit->showAll();
  EXPECT_EQ(cockpit->getStructureList()->getCount(), 1);
}

TEST_F(CockpitTest, DisplayModeValuesReplaceTheirGroup) {
  Cockpit* cockpit = cockpitFor(launch("fighter"));
  struct Case {
    int32_t value;
    int32_t mode;
  };
  const Case cases[] = {
      {0, 276},      {2, 274},   {1, 273},    {64, 321},  {5, 321},   {3, 323},  {512, 579},
      {2048, 2115},  {4096, 2115}, {-1, 276}, {32, 292},  {-2, 292},  {48, 308},  {8, 308},
  };
  EXPECT_EQ(cockpit->getDisplayMode(), Cockpit::kDefaultDisplayMode);
  for (const Case& c : cases) {
    cockpit->setDisplayMode(c.value);
    EXPECT_EQ(cockpit->getDisplayMode(), c.mode) << c.value;
  }
}

TEST_F(CockpitTest, KeepsItsOwnListsBySortKey) {
  Cockpit* cockpit = cockpitFor(launch("fighter"));
  // The flight world's list 0 is there already.
  ASSERT_EQ(cockpit->getObjectListCount(), 1);
  EXPECT_EQ(cockpit->getObjectList(0), SpaceflightWorld::getList(SpaceflightWorld::kShips));
  ObjectList before(4, -5, true, true, "before");
  ObjectList equal(4, 0, true, true, "equal");
  ObjectList beyond(4, 3, true, true, "beyond");
  cockpit->addObjectList(&before);
  EXPECT_EQ(cockpit->getObjectList(0), &before);
  EXPECT_EQ(cockpit->getObjectListCount(), 2);
  EXPECT_EQ(cockpit->getObjectList(2), nullptr);
  // Full at the capacity of 2: one more would write past the array.
  EXPECT_EXIT(cockpit->addObjectList(&beyond), testing::ExitedWithCode(1), "Cockpit::addObjectList: list overflow");
  auto* wide = new (MM_HERE) Cockpit(nullptr, 3, CStarCamera::kViewListCapacity, nullptr);
  view(wide);
  wide->addObjectList(&beyond);
  wide->addObjectList(SpaceflightWorld::getList(SpaceflightWorld::kShips));
  wide->addObjectList(&equal);
  // A new list goes before those of an equal key.
  EXPECT_EQ(wide->getObjectList(0), &equal);
  EXPECT_EQ(wide->getObjectList(1), SpaceflightWorld::getList(SpaceflightWorld::kShips));
  EXPECT_EQ(wide->getObjectList(2), &beyond);
  EXPECT_EQ(wide->getCockpitName(), nullptr);
}

TEST_F(CockpitTest, LooksOutOfTheShipWithoutDrawingIt) {
  Ship* ship = launch("fighter", "player");
  ship->localTransform().m[3] = 40.0f;
  ship->localTransform().m[11] = -20.0f;
  ship->updateWorldTransform();
  ship->yaw(0.5f);
  Cockpit* cockpit = cockpitFor(ship);
  EXPECT_EQ(cockpit->getIgnoredObject(), ship);
  cockpit->activate();
  EXPECT_TRUE(cockpit->render(true));
  for (int32_t i = 0; i < 12; ++i) EXPECT_NEAR(cockpit->getWorld().m[i], ship->getWorld().m[i], 1e-5f) << i;
  // Without the ship the view draws nothing.
  SpaceflightWorld::removeObject(ship, SpaceflightWorld::kShips, true);
  EXPECT_EQ(cockpit->getShip(), nullptr);
  EXPECT_FALSE(cockpit->render(true));
}

TEST_F(CockpitTest, StepsWithoutADrawnFrameNeverOverflowItsQueue) {
  Ship* ship = launch("fighter", "player");
  Cockpit* cockpit = cockpitFor(ship);
  cockpit->activate();
  ControlMessageQueue& controls = ship->getSpaceControl()->getFirstQueue();
  // Ten messages a step for four seconds of steps, none drawn.
  for (int32_t step = 0; step < 128; ++step) {
    for (int32_t i = 0; i < 10; ++i) controls.event(1 + i, float(step), intptr_t(0));
    controls.mark();
    cockpit->alter(SpaceflightWorld::kFixedStep);
    controls.consume();
  }
  // The last step's messages are there for the next frame.
  ControlMessageQueue& seen = *cockpit->getMessageQueue();
  int32_t count = 0;
  float last = -1.0f;
  for (seen.rewind(); !seen.atEnd(); seen.next()) {
    seen.get(nullptr, &last, nullptr);
    count += 1;
  }
  EXPECT_GE(count, 10);
  EXPECT_LT(count, ControlMessageQueue::kCapacity);
  EXPECT_FLOAT_EQ(last, 127.0f);
}

TEST_F(CockpitTest, HandsOnTheControlsMessagesAndEmptiesItsQueueWithoutAControl) {
  Ship* ship = launch("fighter", "player");
  Cockpit* cockpit = cockpitFor(ship);
  ControlMessageQueue& controls = ship->getSpaceControl()->getFirstQueue();
  const auto count = [](ControlMessageQueue& queue) {
    int32_t n = 0;
    for (queue.rewind(); !queue.atEnd(); queue.next()) n += 1;
    return n;
  };
  controls.event(10, 1.0f, intptr_t(0));
  controls.event(11, 1.0f, intptr_t(0));
  controls.mark();
  // Not current: a copy of the control's queue, each step anew.
  cockpit->inactiveAlter(0.5f);
  cockpit->inactiveAlter(0.5f);
  EXPECT_EQ(count(*cockpit->getMessageQueue()), 2);
  EXPECT_FLOAT_EQ(cockpit->getClock(), 1.0f);
  // Current: appended until a frame consumes them.
  cockpit->activate();
  cockpit->getMessageQueue()->mark();
  cockpit->getMessageQueue()->consume();
  cockpit->alter(0.1f);
  EXPECT_EQ(count(*cockpit->getMessageQueue()), 2);
  cockpit->render(true);
  EXPECT_EQ(count(*cockpit->getMessageQueue()), 0);
  EXPECT_FLOAT_EQ(cockpit->getClock(), 0.0f);
  controls.consume();
  // No control: emptied every step.
  auto* drifting = new (MM_HERE) Ship("fighter", nullptr);
  Cockpit* adrift = cockpitFor(drifting);
  adrift->getMessageQueue()->event(10, 1.0f, intptr_t(0));
  adrift->inactiveAlter(0.1f);
  EXPECT_EQ(count(*adrift->getMessageQueue()), 0);
  adrift->getMessageQueue()->event(10, 1.0f, intptr_t(0));
  adrift->alter(0.1f);
  EXPECT_EQ(count(*adrift->getMessageQueue()), 0);
  delete drifting;
}

// Description text of a gauge FORM: an own stand-in with an unscaled VIEW,
// or a common one with a VIEW and an empty element FORM.
std::string own(const std::string& tag) { return databuild::gaugeForm(tag, databuild::viewChunk(1, 2, 3, 4)); }
std::string common(const std::string& tag, std::array<int32_t, 4> view = {10, 20, 630, 470}) {
  return databuild::commonGauge(tag, view, std::string());
}

TEST_F(CockpitTest, ReadsTheStructureAndTheInterleavedScreenScale) {
  writeAppearance("ckstruts", databuild::AppearanceSource::meshOf(databuild::boxMesh("ckstruts", {1, 1, 1}, 0x7f808080)));
  databuild::CockpitSource source;
  source.structure = "ckstruts";
  source.structureScale = 2.0f;
  source.offsetX = 0.5f;
  source.offsetY = -1.0f;
  source.offsetZ = 3.0f;
  source.scale = {3, 4, 5, 6, 7, 8};
  writeCockpit("struts", source);
  Cockpit* cockpit = makeCockpit(launch("fighter", "player"), "struts");
  EXPECT_NE(cockpit->getStructureObject()->getAppearance(), nullptr);
  EXPECT_VECTOR_NEAR(cockpit->getStructureOffset(), Vector(0.5f, -1.0f, 3.0f), 1e-6f);
  const Cockpit::ScreenScale& scale = cockpit->getScreenScale();
  // File order: x multiplier, x divider, y multiplier, y divider, third
  // multiplier, third divider.
  EXPECT_EQ(scale.xMultiplier, 3);
  EXPECT_EQ(scale.xDivider, 4);
  EXPECT_EQ(scale.yMultiplier, 5);
  EXPECT_EQ(scale.yDivider, 6);
  EXPECT_EQ(scale.thirdMultiplier, 7);
  EXPECT_EQ(scale.thirdDivider, 8);
  EXPECT_NE(cockpit->getSection(), nullptr);
  // An empty name: no struts, and the gauges still draw.
  writeCockpit("bare", own("OWNA"));
  Cockpit* bare = makeCockpit(launch("fighter"), "bare");
  EXPECT_EQ(bare->getStructureObject()->getAppearance(), nullptr);
  bare->activate();
  standInLog().clear();
  EXPECT_TRUE(bare->render(true));
  EXPECT_EQ(logged("draw"), std::vector<std::string>{"draw " + nameOf(bare->getFirstGauge())});
}

struct BrokenCockpit {
  const char* name;
  databuild::CockpitSource source;
  const char* message;
};

class CockpitBrokenFileTest : public CockpitTest, public testing::WithParamInterface<int> {};

TEST_P(CockpitBrokenFileTest, IsFatal) {
  std::vector<BrokenCockpit> cases;
  databuild::CockpitSource source;
  source.writeStructure = false;
  cases.push_back({"no STRU", source, "cannot find required CHUNK STRU"});
  source = {};
  source.writeScale = false;
  cases.push_back({"no SCAL", source, "Cockpit::load: In FORM COCK, cannot find required CHUNK SCAL"});
  source = {};
  source.writeScale = false;
  source.gauges = "CHUNK SCAL { i32 1 640 1 480 1 }\n";
  cases.push_back({"SCAL of 20", source, "Cockpit::load: Warning: Illegal CHUNK SCALe."});
  source.gauges = "CHUNK SCAL { i32 1 640 1 480 1 1 1 }\n";
  cases.push_back({"SCAL of 28", source, "Cockpit::load: Warning: Illegal CHUNK SCALe."});
  source = {};
  source.scale = {1, 0, 1, 480, 1, 1};
  cases.push_back({"zero x divider", source, "Cockpit::load: Illegal divider in CHUNK SCALe."});
  source.scale = {1, 640, 1, 0, 1, 1};
  cases.push_back({"zero y divider", source, "Cockpit::load: Illegal divider in CHUNK SCALe."});
  source = {};
  source.gauges = databuild::gaugeForm("COMM", "CHUNK VIEW { i32 1 2 3 }\nFORM ELEM { }\n");
  cases.push_back({"VIEW of 12", source, "Cockpit::loadgauge: Illegal CHUNK VIEWport."});
  source.gauges = databuild::gaugeForm("COMM", databuild::viewChunk(1, 2, 3, 4));
  cases.push_back({"VIEW without elements", source, "Cockpit::loadgauge: no FORM of elements"});
  source.gauges = "CHUNK COMM { i32 0 }\n";
  cases.push_back({"common gauge as a chunk", source, "Cockpit::loadgauge: a gauge is not a FORM"});
  source = {};
  source.writeStructure = false;
  source.writeScale = false;
  source.gauges = "CHUNK STRU { i32 0 0 0 0 0 0 0 }\n";
  cases.push_back({"STRU of 28", source, "Cockpit::load: Illegal CHUNK STRUcture"});
  const BrokenCockpit& broken = cases[size_t(GetParam())];
  SCOPED_TRACE(broken.name);
  writeCockpit("broken", broken.source);
  Ship* ship = launch("fighter");
  EXPECT_EXIT(makeCockpit(ship, "broken"), testing::ExitedWithCode(1), broken.message);
}

INSTANTIATE_TEST_SUITE_P(Cases, CockpitBrokenFileTest, testing::Range(0, 10));

TEST_F(CockpitTest, AMissingFileIsFatal) {
  Ship* ship = launch("fighter");
  EXPECT_EXIT(makeCockpit(ship, "nowhere"), testing::ExitedWithCode(1), "nowhere");
}

TEST_F(CockpitTest, GaugesJoinTheChainInFileOrderAndTheListsHeadFirst) {
  writeCockpit("lists", own("OWNA") + own("OWNB") + common("COMH") + "FORM ZZZZ { CHUNK DATA { i32 1 } }\n" +
                            own("SKIP") + "CHUNK JUNK { i32 7 }\n" + own("OWNH") + own("OWNU") + common("COMM"));
  Cockpit* cockpit = makeCockpit(launch("fighter", "player"), "lists");
  const std::vector<std::string> chain = chainNames(cockpit);
  ASSERT_EQ(chain.size(), 6u);
  for (size_t i = 0; i < chain.size(); ++i) {
    static const char* const kTags[] = {"OWNA", "OWNB", "COMH", "OWNH", "OWNU", "COMM"};
    EXPECT_EQ(chain[i].substr(0, 4), kTags[i]) << i;
  }
  // Nodes go in at the head: the later gauge of the file comes first.
  ASSERT_EQ(cockpit->getHudCount(), 3);
  EXPECT_EQ(nameOf(cockpit->getHud(0)), chain[3]);
  EXPECT_EQ(nameOf(cockpit->getHud(1)), chain[2]);
  EXPECT_EQ(nameOf(cockpit->getHud(2)), chain[1]);
  ASSERT_EQ(cockpit->getAlwaysUpdatedCount(), 2);
  EXPECT_EQ(nameOf(cockpit->getAlwaysUpdated(0)), chain[4]);
  EXPECT_EQ(nameOf(cockpit->getAlwaysUpdated(1)), chain[1]);
  // Own gauges keep their VIEW unscaled and have no element list; common
  // ones get one.
  EXPECT_EQ(cockpit->getFirstGauge()->getX2(), 3);
  EXPECT_EQ(cockpit->getFirstGauge()->getElements(), nullptr);
  Gauge* comh = cockpit->getFirstGauge()->getNext()->getNext();
  EXPECT_NE(comh->getElements(), nullptr);
  // A common gauge without BFIL: no bitmap, one frame.
  EXPECT_EQ(comh->getBitmap(), nullptr);
  EXPECT_EQ(comh->getBitmapFrames(), 1);
  EXPECT_EQ(cockpit->getTargetGauge(), nullptr);
  // The chain is walked in order for the four "all" operations.
  standInLog().clear();
  cockpit->pauseAll();
  cockpit->resumeAll();
  cockpit->updateAll(0.5f);
  cockpit->setRectAll(1, 1, 2, 2);
  EXPECT_EQ(logged("pause").size(), 6u);
  EXPECT_EQ(logged("resume " + chain[5]).size(), 1u);
  EXPECT_EQ(logged("update").front(), "update " + chain[0] + " 0.5");
  EXPECT_EQ(comh->getX1(), 1);
}

TEST_F(CockpitTest, ScalesTheViewOfCommonGaugesWithWideIntermediates) {
  struct Case {
    std::array<int32_t, 6> scale;
    std::array<int32_t, 4> view;
    std::array<int32_t, 4> rect;
  };
  const Case cases[] = {
      // The design space is the screen.
      {{1, 640, 1, 480, 1, 1}, {10, 20, 630, 470}, {10, 20, 630, 470}},
      // A 320 x 240 design doubled; truncation toward zero.
      {{1, 320, 1, 240, 1, 1}, {3, -3, 7, 5}, {6, -6, 14, 10}},
      {{2, 3, 1, 7, 1, 1}, {1, 1, -1, 2}, {426, 68, -426, 137}},
      // 100000 x 640 x 100 overflows 32 bits before the division.
      {{100, 1000, 1, 480, 1, 1}, {100000, 0, 0, 0}, {6400000, 0, 0, 0}},
      // Past 64 bits, and past 32 after the division: clamped.
      {{2147483647, 1, 1, 480, 1, 1},
       {2147483647, 0, -2147483647, 0},
       {std::numeric_limits<int32_t>::max(), 0, std::numeric_limits<int32_t>::min(), 0}},
  };
  int32_t n = 0;
  for (const Case& c : cases) {
    databuild::CockpitSource source;
    source.scale = c.scale;
    source.gauges = common("COMM", c.view);
    const std::string name = "scaled" + std::to_string(n++);
    writeCockpit(name, source);
    Cockpit* cockpit = makeCockpit(launch("fighter"), name.c_str());
    Gauge* gauge = cockpit->getFirstGauge();
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->getX1(), c.rect[0]) << name;
    EXPECT_EQ(gauge->getY1(), c.rect[1]) << name;
    EXPECT_EQ(gauge->getX2(), c.rect[2]) << name;
    EXPECT_EQ(gauge->getY2(), c.rect[3]) << name;
    // The element list was placed by the gauge's rectangle.
    EXPECT_EQ(gauge->getElements()->getX(), c.rect[0]) << name;
  }
}

TEST_F(CockpitTest, DropsACommonGaugeWithoutAView) {
  writeCockpit("dropped", own("OWNA") + databuild::gaugeForm("COMH", "FORM ELEM { }\n") + own("OWNH"));
  Cockpit* cockpit = makeCockpit(launch("fighter"), "dropped");
  const std::vector<std::string> chain = chainNames(cockpit);
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_EQ(chain[0].substr(0, 4), "OWNA");
  EXPECT_EQ(chain[1].substr(0, 4), "OWNH");
  // Out of the HUD list again, and destroyed.
  ASSERT_EQ(cockpit->getHudCount(), 1);
  EXPECT_EQ(nameOf(cockpit->getHud(0)), chain[1]);
  EXPECT_EQ(logged("destroy COMH").size(), 1u);
}

TEST_F(CockpitTest, UpdatesAndDrawsTheGaugesOfEachDisplayState) {
  writeCockpit("states", own("OWNA") + own("OWNH") + own("OWNU") + own("OWNB"));
  Ship* ship = launch("fighter", "player");
  Cockpit* cockpit = makeCockpit(ship, "states");
  const std::vector<std::string> chain = chainNames(cockpit);
  ASSERT_EQ(chain.size(), 4u);
  cockpit->activate();
  // Full: every gauge updated with the clock, then every gauge drawn, both
  // in chain order.
  cockpit->alter(0.25f);
  cockpit->alter(0.25f);
  standInLog().clear();
  EXPECT_TRUE(cockpit->render(true));
  std::vector<std::string> expected;
  for (const std::string& name : chain) expected.push_back("update " + name + " 0.5");
  for (const std::string& name : chain) expected.push_back("draw " + name);
  EXPECT_EQ(standInLog(), expected);
  EXPECT_FLOAT_EQ(cockpit->getClock(), 0.0f);
  // Without struts the gauges are the same.
  cockpit->hideStructure();
  standInLog().clear();
  cockpit->render(true);
  EXPECT_EQ(logged("draw").size(), 4u);
  // HUD only: the always-updated list updated, the HUD list drawn, both
  // head first.
  cockpit->hideGauges();
  cockpit->alter(0.125f);
  standInLog().clear();
  cockpit->render(true);
  EXPECT_EQ(standInLog(), (std::vector<std::string>{"update " + chain[3] + " 0.125", "update " + chain[2] + " 0.125",
                                                    "draw " + chain[3], "draw " + chain[1]}));
  EXPECT_FLOAT_EQ(cockpit->getClock(), 0.0f);
  // Not current: the always-updated gauges step with each step's time.
  standInLog().clear();
  cockpit->inactiveAlter(0.0625f);
  EXPECT_EQ(standInLog(), (std::vector<std::string>{"update " + chain[3] + " 0.0625", "update " + chain[2] + " 0.0625"}));
  // The destructor destroys the chain in order.
  standInLog().clear();
  views.erase(std::find(views.begin(), views.end(), cockpit));
  SpaceflightWorld::removeExtraObject(cockpit);
  delete cockpit;
  EXPECT_EQ(logged("destroy").size(), 4u);
  EXPECT_EQ(logged("destroy").front(), "destroy " + chain[0]);
}

TEST_F(CockpitTest, WashesTheScreenWhileAHitFlashFades) {
  struct Case {
    float duration;
    float clock;
    bool washed;
    GLWashControl wash;
  };
  const Case cases[] = {
      {1.0f, 0.25f, true, {191, 0, 0, 191}},
      {2.0f, 0.5f, true, {191, 0, 0, 191}},
      // A zero flash never shows.
      {0.0f, 0.0f, false, {}},
      {1.0f, 1.0f, false, {}},
  };
  Ship* ship = launch("fighter", "player");
  Cockpit* cockpit = makeCockpit(ship, "cockpit_b");
  // The constructor leaves no flash and a white colour.
  EXPECT_FLOAT_EQ(Cockpit::getFlash().duration, 0.0f);
  EXPECT_FLOAT_EQ(Cockpit::getFlash().color[1], 255.0f);
  cockpit->activate();
  for (const Case& c : cases) {
    // The ships start it through their hook.
    ShipHooks::cockpitFlash(255, 0, 0, 64, c.duration);
    cockpit->alter(c.clock);
    gl.clear();
    cockpit->render(true);
    ASSERT_EQ(gl.washes.size(), c.washed ? 1u : 0u) << c.duration << " " << c.clock;
    if (!c.washed) continue;
    EXPECT_EQ(gl.washes[0].r, c.wash.r);
    EXPECT_EQ(gl.washes[0].g, c.wash.g);
    EXPECT_EQ(gl.washes[0].b, c.wash.b);
    EXPECT_EQ(gl.washes[0].translucency, c.wash.translucency);
  }
}

TEST_F(CockpitTest, SeesSpheresInFrontAndBeyondTheFarPlane) {
  Ship* ship = launch("fighter", "player");
  Cockpit* cockpit = makeCockpit(ship, "cockpit_b");
  cockpit->setViewport(0, 0, kWidth - 1, kHeight - 1);
  cockpit->activate();
  cockpit->render(true);
  const Vector at = positionOf(ship);
  EXPECT_TRUE(cockpit->sphereVisible(at + Vector(0, 0, 100), 1.0f));
  EXPECT_TRUE(cockpit->sphereVisible(at + Vector(0, 0, 1.0e7f), 1.0f));
  EXPECT_FALSE(cockpit->sphereVisible(at + Vector(0, 0, -100), 1.0f));
  EXPECT_FALSE(cockpit->sphereVisible(at + Vector(1000, 0, 10), 1.0f));
  // The flight core asks the cockpit through its hook.
  EXPECT_FALSE(FlightHooks::sphereVisible(at + Vector(0, 0, -100), 1.0f));
}

TEST_F(CockpitTest, SwaysTheStrutsWithTheTurnRates) {
  writeAppearance("ckstruts", databuild::AppearanceSource::meshOf(databuild::boxMesh("ckstruts", {1, 1, 1}, 0x7f808080)));
  databuild::CockpitSource source;
  source.structure = "ckstruts";
  source.offsetZ = 2.0f;
  writeCockpit("sway", source);
  Ship* ship = launch("fighter", "player");
  Cockpit* cockpit = makeCockpit(ship, "sway");
  cockpit->activate();
  auto* engines = static_cast<Engines*>(ship->getSystem(SYSTEM_ENGINES));
  ASSERT_NE(engines, nullptr);
  ASSERT_NE(engines->current, nullptr);
  const Engines::PerformanceSet& rates = *engines->current;
  // Still: the offset alone.
  ship->setRates(0.0f, 0.0f, 0.0f);
  cockpit->render(true);
  Vector local;
  ship->getWorld().inverseTransformPoint(positionOf(cockpit->getStructureObject()), local);
  EXPECT_VECTOR_NEAR(local, Vector(0.0f, 0.0f, 2.0f), 1e-4f);
  // Full yaw right and full pitch: half a unit aside and up.
  ship->setRates(rates[Engines::kYawRate], rates[Engines::kPitchRate], 0.0f);
  cockpit->render(true);
  ship->getWorld().inverseTransformPoint(positionOf(cockpit->getStructureObject()), local);
  // The offset is moved in the rolled frame of the struts.
  const float roll = -0.0872664600610733f;
  const float x = -0.5f;
  const float y = 0.5f;
  EXPECT_VECTOR_NEAR(local, Vector(x * std::cos(roll) - y * std::sin(roll), x * std::sin(roll) + y * std::cos(roll), 2.0f),
                     1e-3f);
}

TEST_F(CockpitTest, StreaksTheDustFromTheAfterburnerUntilTheShipIsBackToTopSpeed) {
  Ship* ship = launch("fighter", "player");
  Cockpit* cockpit = makeCockpit(ship, "cockpit_b");
  cockpit->activate();
  auto* engines = static_cast<Engines*>(ship->getSystem(SYSTEM_ENGINES));
  ASSERT_NE(engines, nullptr);
  const float top = (*engines->current)[Engines::kAfterburnerSpeed];
  ASSERT_GT(top, 0.0f);
  struct Case {
    bool afterburner;
    float speed;
    bool engaged;
    bool overspeed;
  };
  const Case cases[] = {
      {false, 2.0f * top, false, false},  // never engaged: no streaks at any speed
      {true, 0.0f, true, true},
      {false, 2.0f * top, true, true},    // off, still faster than the top speed
      {false, top, false, false},         // back to the top speed
      {false, 2.0f * top, false, false},
  };
  for (const Case& c : cases) {
    engines->afterburnerOn = c.afterburner ? 1 : 0;
    ship->setVelocity(Vector(0.0f, 0.0f, c.speed));
    cockpit->render(true);
    EXPECT_EQ(Cockpit::getAfterburnerWasEngaged(), c.engaged) << c.afterburner << " " << c.speed;
    EXPECT_EQ(Cockpit::getOverspeed(), c.overspeed) << c.afterburner << " " << c.speed;
    // Raised only while the world is drawn.
    EXPECT_FALSE(SpaceDust::drawStreaks);
    EXPECT_FALSE(LensFlare::suppressed);
  }
}

// The cockpit's file with real targeting gauges.
class CockpitTargetingTest : public TargetingFixture {
 protected:
  void TearDown() override {
    // The cockpit's gauges hold sounds: it goes before the sound pool.
    for (Object* made : views) {
      SpaceflightWorld::removeExtraObject(made);
      delete made;
    }
    views.clear();
    TargetingFixture::TearDown();
  }
  // A FORM TARO of nine quads (the roles it indexes).
  static std::string taro() {
    std::string text = "FORM TARO {\n CHUNK VIEW { i32 10 380 200 470 }\n FORM QUAD { FORM SHAR {\n CHUNK NUMR { i32 9 }\n";
    for (int32_t i = 0; i < 9; ++i) text += "  CHUNK DATA { i32 0x7f808080 f32 0 0 8 8 0 0 1 1 }\n";
    text += " } }\n CHUNK SBAR { f32";
    for (int32_t i = 0; i < 12; ++i) text += " 0.25";
    text += " }\n CHUNK ICON { f32";
    for (int32_t i = 1; i <= 24; ++i) text += " " + std::to_string(i);
    return text + " }\n}\n";
  }
  Cockpit* cockpitOf(const std::string& gauges) {
    databuild::CockpitSource source;
    source.gauges = gauges;
    writeFile(databuild::cockpitPath("targeting"), databuild::cockpitFile(source));
    Ship* ship = launch("fighter", "player");
    auto* made = new (MM_HERE) Cockpit(ship, 2, CStarCamera::kViewListCapacity, "targeting");
    SpaceflightWorld::attachCamera(made);
    SpaceflightWorld::attachCockpit(made);
    return view(made);
  }
};

TEST_F(CockpitTargetingTest, TheLastTaroIsTheTargetingGaugeAndBothStayInTheLists) {
  Cockpit* twice = cockpitOf(taro() + taro());
  Gauge* first = twice->getFirstGauge();
  ASSERT_NE(first, nullptr);
  Gauge* second = first->getNext();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(static_cast<Gauge*>(twice->getTargetGauge()), second);
  ASSERT_EQ(twice->getHudCount(), 2);
  EXPECT_EQ(twice->getHud(0), second);
  EXPECT_EQ(twice->getHud(1), first);
  ASSERT_EQ(twice->getAlwaysUpdatedCount(), 2);
  EXPECT_EQ(twice->getAlwaysUpdated(0), second);
  // The HUD-mode byte follows the display state.
  twice->activate();
  twice->render(true);
  EXPECT_FALSE(twice->getTargetGauge()->isHudMode());
  twice->hideGauges();
  twice->render(true);
  EXPECT_TRUE(twice->getTargetGauge()->isHudMode());
  twice->showAll();
  twice->render(true);
  EXPECT_FALSE(twice->getTargetGauge()->isHudMode());
}

}  // namespace
