// The cockpit view as far as the flight screen uses it: the three display
// states and the display-mode groups, its own object lists kept by sort
// key, the view placed at the ship's pose without drawing the ship, the
// control's messages handed on to the cockpit queue (emptied without a
// control), and no drawing without a ship.
#include "game/frontend/Cockpit.h"

#include <gtest/gtest.h>

#include "engine/engine/ControlMessageQueue.h"
#include "engine/graphics/ObjectList.h"
#include "game/flight/CameraFixture.h"

namespace {

class CockpitTest : public CameraFixture {
 protected:
  void SetUp() override {
    CameraFixture::SetUp();
    writeHull();
    writeShip("fighter", fighterSource());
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
  // Full at the capacity of 2: refused.
  cockpit->addObjectList(&beyond);
  EXPECT_EQ(cockpit->getObjectListCount(), 2);
  EXPECT_EQ(cockpit->getObjectList(2), nullptr);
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

}  // namespace
