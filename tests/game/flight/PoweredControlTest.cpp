#include "game/flight/PoweredControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "game/flight/AIPriorityList.h"
#include "game/flight/MissileFixture.h"
#include "game/flight/PoweredControlFixture.h"
#include "game/flight/TargetPriorityList.h"

namespace {

using PoweredControlTest = PoweredControlFixture;
using PoweredControlDeathTest = PoweredControlFixture;

TEST_F(PoweredControlTest, ANewControlStartsAtFullThrottleWithItsTimersArmed) {
  flyer(nullptr);
  for (const Timer* timer : {&control->getGunTimer(), &control->getMissileTimer()}) {
    EXPECT_GE(timer->period, 0.5f);
    EXPECT_LE(timer->period, 1.5f);
    EXPECT_EQ(timer->elapsed, 0.0f);
  }
  // The systems read the full throttle in the first step.
  steps(1);
  const Messages first = seen();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0], std::make_pair(PoweredControl::kMessageThrottleSet, 1.0f));
  EXPECT_EQ(control->aiMode, 1);
  EXPECT_EQ(control->modeTimer.period, 10.0f);
  EXPECT_EQ(control->getCurrentSteering(), &control->getSteering(PoweredControl::kIdleSteering));
  EXPECT_NE(control->getAttackList(), nullptr);
  EXPECT_NE(control->getDefendList(), nullptr);
  EXPECT_NE(control->getIgnoreList(), nullptr);
}

// The skill formulas: f = 1 - (0.1 D + 0.02 S (10 - 0.1 D)), never below
// 0.05; the gun timer runs at 1 / (2 f), the missile timer at
// 1 / (20 + 100 f).
TEST_F(PoweredControlTest, SkillFactorsAndTheFloorOfF) {
  databuild::PilotsSource pilots = databuild::numberedPilots(3);
  pilots.pilots[0].valuesC[0] = 0;  // skill 0
  pilots.pilots[1].valuesC[0] = 3;
  pilots.pilots[2].valuesC[0] = 10;  // above 4 at difficulty 2: f was 0 or less
  pilots.pilots[2].valueA = 4;       // chattiness
  pilots.pilots[2].valueB = 5;       // turn authority
  loadPilots(pilots);
  Options::applied.varDifficultySetting = 2;
  struct Case {
    int32_t pilot;
    float f;
  };
  const Case cases[] = {{1, 0.8f}, {2, 1.0f - (0.2f + 0.06f * 9.8f)}, {3, 0.05f}};
  for (const Case& c : cases) {
    flyer(nullptr);
    control->setPilotIndex(c.pilot);
    EXPECT_EQ(SpaceObject::from(control->getOwner())->pilotIndex, c.pilot);
    EXPECT_NEAR(control->skillF(), c.f, 1e-5f) << c.pilot;
    control->think(kStep);
    EXPECT_NEAR(control->getGunTimer().elapsed, kStep / (2.0f * c.f), 1e-5f) << c.pilot;
    EXPECT_NEAR(control->getMissileTimer().elapsed, kStep / (20.0f + 100.0f * c.f), 1e-6f) << c.pilot;
  }
  EXPECT_NEAR(control->skillFactor(3), 0.2f + 0.2f * 9.8f, 1e-5f);
  EXPECT_NEAR(control->chattinessChance(), 0.8f, 1e-6f);
  EXPECT_NEAR(control->turnAuthority(), 0.5f * 1.2f + 0.05f * 9.8f, 1e-5f);
}

TEST_F(PoweredControlTest, AShipWithoutAPilotRecordFliesAsTheBest) {
  flyer(nullptr);
  EXPECT_EQ(control->skillFactor(3), 1.0f);
  EXPECT_EQ(control->skillF(), PoweredControl::kMinSkillFactor);
  EXPECT_EQ(control->chattinessChance(), 0.0f);
}

TEST_F(PoweredControlDeathTest, PilotIndicesOutsideTheTableAreFatal) {
  for (int32_t i : {0, 162, -1}) {
    EXPECT_EXIT(
        {
          flyer(nullptr);
          control->setPilotIndex(i);
        },
        testing::ExitedWithCode(1), "pilot index out of range for flyer")
        << i;
  }
}

// Thinking drops every listed object that is gone or inactive.
TEST_F(PoweredControlTest, ListsArePrunedAtThink) {
  flyer(nullptr);
  SpaceObject* a = numbered(5, {0, 0, 100});
  SpaceObject* b = numbered(6, {0, 0, 200});
  control->addToAttackList(a, 10);
  control->addToAttackList(b, 20);
  control->addToDefendList(a, 3);
  control->addToIgnoreList(b);
  control->addToAttackList(control->getOwner(), 5);  // never the owner
  EXPECT_EQ(control->getAttackList()->getCount(), 2);
  b->deactivate();
  control->think(kStep);
  EXPECT_EQ(control->getAttackList()->getCount(), 1);
  EXPECT_EQ(control->getDefendList()->getCount(), 1);
  EXPECT_EQ(control->getIgnoreList()->getCount(), 0);
}

// The steering never divides by zero: without engines (no thrust, torque
// or top speed) and on a massless, inertia-free body every posted value is
// finite.
TEST_F(PoweredControlTest, SteeringWithoutEnginesOrMassStaysFinite) {
  databuild::ShipSource bare = fighterSource();
  bare.systems.clear();
  flyer(nullptr, bare);
  auto* ship = static_cast<Ship*>(control->getOwner());
  ship->setMass(0.0f);
  ship->setInertia(0.0f);
  ship->setVelocity({0, 0, 5});
  control->think(kStep);
  drain();
  SteeringRecord& r = control->getSteering(PoweredControl::kIdleSteering);
  r.aimPoint = {10, 5, 100};
  r.rangeVector = {0, 0, 100};
  r.velocity = {0, 0, -3};
  control->steer(r);
  const Messages posted = drain();
  ASSERT_FALSE(posted.empty());
  for (const auto& [id, value] : posted) EXPECT_TRUE(std::isfinite(value)) << id;
  EXPECT_EQ(valuesOf(posted, PoweredControl::kMessageThrottleSet), std::vector<float>{0.0f});
}

TEST_F(PoweredControlTest, AZeroOrDirectOrderPostsNothing) {
  flyer(nullptr);
  control->think(kStep);
  drain();
  SteeringRecord& r = control->getSteering(PoweredControl::kIdleSteering);
  r.speedPending = 0;
  control->steer(r);
  EXPECT_TRUE(drain().empty());
  EXPECT_EQ(r.speedPending, 1);
  r.aimPoint = {0, 0, 50};
  r.direct = 1;
  r.speedPending = 0;
  control->steer(r);
  EXPECT_TRUE(drain().empty());
  EXPECT_EQ(r.speedPending, 1);
}

// Roll follows the up reference only once the target is near the nose;
// yaw and pitch are 4 times the angles within the turn authority.
TEST_F(PoweredControlTest, SteeringTowardAPointAhead) {
  flyer(nullptr);
  control->think(kStep);
  drain();
  SteeringRecord& r = control->getSteering(PoweredControl::kIdleSteering);
  r.aimPoint = {100, 0, 100};  // 45 degrees to the right
  r.rangeVector = {0, 0, 1000};
  r.velocity = {0, 0, 0};
  r.up = {1, 0, 0};  // the world's x: a roll of -90 degrees
  control->steer(r);
  const Messages posted = drain();
  EXPECT_EQ(valuesOf(posted, PoweredControl::kMessageRoll), std::vector<float>{-1.0f});
  EXPECT_EQ(valuesOf(posted, PoweredControl::kMessageYaw), std::vector<float>{1.0f});
  EXPECT_EQ(valuesOf(posted, PoweredControl::kMessagePitch), std::vector<float>{0.0f});
  EXPECT_EQ(r.turnPending, 1);
  EXPECT_EQ(r.speedPending, 1);
}

// The tumble of a destroyed ship: dead, record 0 current without a direct
// flag, AI mode 1; shields zeroed when the ship has them, and a ship without
// shields dies as well.
TEST_F(PoweredControlTest, DestructionTumblesAndZeroesPresentShields) {
  for (bool withShields : {true, false}) {
    databuild::ShipSource source = fighterSource();
    if (withShields) source.systems.push_back(shieldSystem(40.0f, 20.0f));
    Ship* ship = flyer(nullptr, source);
    control->think(kStep);
    control->getSteering(PoweredControl::kManeuverSteering).direct = 1;
    control->setCurrentSteering(PoweredControl::kManeuverSteering);
    control->aiMode = 3;
    ship->setRates(0.5f, 0.25f, 0.0f);
    control->onDestroyed(nullptr);
    EXPECT_TRUE(control->isDead());
    EXPECT_EQ(control->getCurrentSteering(), &control->getSteering(PoweredControl::kIdleSteering));
    EXPECT_EQ(control->getSteering(PoweredControl::kManeuverSteering).direct, 0);
    EXPECT_EQ(control->aiMode, 1);
    // At rest the tumble only cancels the rates.
    const float inertia = ship->getInertia();
    EXPECT_FLOAT_EQ(ship->getTorque().x, -inertia * 0.25f);
    EXPECT_FLOAT_EQ(ship->getTorque().y, -inertia * 0.5f);
    if (ShieldSystem* shields = ship->getShields()) {
      EXPECT_EQ(shields->frontLevel, 0.0f);
      EXPECT_EQ(shields->rearLevel, 0.0f);
    } else {
      EXPECT_FALSE(withShields);
    }
  }
}

TEST_F(PoweredControlTest, TheTumbleGrowsWithSpeed) {
  Ship* ship = flyer(nullptr);
  control->think(kStep);
  ship->getEngines()->availableSpeed = 30.0f;
  ship->setVelocity({0, 0, 30});
  control->onDestroyed(nullptr);
  const Vector torque = ship->getTorque();
  EXPECT_GT(std::fabs(torque.x) + std::fabs(torque.y), 0.0f);
  EXPECT_EQ(torque.z, 0.0f);
}

TEST_F(PoweredControlTest, GunsFireWithinRangeOnceTheTimerRanOut) {
  flyer(nullptr);
  control->think(kStep);
  SpaceObject* target = numbered(7, {0, 0, 300});
  SpaceObject* component = numbered(8, {0, 0, 300}, OBJECT_CAPSHIP_COMPONENT);
  struct Case {
    float cosine;
    float distance;
    SpaceObject* target;
    bool fires;
  };
  // Without guns the range is 500.
  const Case cases[] = {{0.85f, 100.0f, target, false},
                        {0.9f, 499.0f, target, true},
                        {0.9f, 500.0f, target, false},
                        {1.0f, 100.0f, component, false},
                        {1.0f, 100.0f, nullptr, true}};
  for (const Case& c : cases) {
    while (control->getGunTimer().elapsed < control->getGunTimer().period) control->think(kStep);
    drain();
    control->fireWeapons(c.cosine, c.distance, c.target);
    EXPECT_EQ(valuesOf(drain(), PoweredControl::kMessageTrigger).size(), c.fires ? 1u : 0u)
        << c.cosine << " " << c.distance;
    EXPECT_EQ(control->getGunTimer().elapsed == 0.0f, c.fires);
  }
  // A timer that has not run out holds the fire.
  control->fireWeapons(1.0f, 100.0f, target);
  EXPECT_TRUE(drain().empty());
}

// A face order at a point straight ahead, the ship at rest: the word arms
// the order on its first presentation and is done on its second.
TEST_F(PoweredControlTest, FacingAPointAheadIsDoneOnTheSecondPresentation) {
  missionCode(std::string(kIdleScript) +
              "function Face\n"
              "  _Assign_Fi s0, 5\n  _Assign_Fi s1, 0\n"
              "  AI_FaceObjRelWorld s0, s1, s1, s1\n"
              "  _Assign_Fi s2, 100\n"
              "hold:\n  AI_WaitSeconds s2\n  _Goto hold\n"
              "end\n");
  numbered(5, {0, 0, 400});
  flyer("Face");
  steps(4);
  EXPECT_EQ(control->presentations(0x00474710), 2);
}

TEST_F(PoweredControlTest, OrdersOnAMissingObjectCompleteAtOnce) {
  flyer(nullptr);
  control->think(kStep);
  EXPECT_TRUE(control->faceObjRange(nullptr, 10.0f));
  EXPECT_TRUE(control->faceObjRelWorld(nullptr, Vector::zero));
  EXPECT_TRUE(control->faceObjRelFrame(nullptr, Vector::zero));
  EXPECT_TRUE(control->faceObjRelFrameWorld(nullptr, Vector::zero, Vector::zero));
  EXPECT_TRUE(control->gotoObjRange(nullptr, 10.0f));
  EXPECT_TRUE(control->gotoObjRelWorld(nullptr, Vector::zero));
  EXPECT_TRUE(control->gotoObjRelFrame(nullptr, Vector::zero));
  EXPECT_TRUE(control->gotoObjRelFrameWorld(nullptr, Vector::zero, Vector::zero));
  // The design waited for a vanished capital ship for ever.
  EXPECT_TRUE(control->dockTo(nullptr, 0, 1.0f, 1.0f, 1.0f));
}

TEST_F(PoweredControlTest, GotoFollowsTheObjectAndEndsInsideTheRange) {
  flyer(nullptr);
  control->think(kStep);
  SpaceObject* mark = numbered(9, {0, 0, 100});
  EXPECT_FALSE(control->gotoObjRange(mark, 50.0f));
  const SteeringRecord& r = control->getSteering(PoweredControl::kIdleSteering);
  EXPECT_FLOAT_EQ(r.rangeVector.z, 100.0f);
  EXPECT_GT(r.aimPoint.z, 0.0f);
  // Closer than the range with the aim ahead: reached.
  EXPECT_TRUE(control->gotoObjRange(mark, 150.0f));
}

// The docking machine: approach, then three kinematic phases of t1, t2 and
// t3 seconds; t1 = 0 ends the first on its first step.
TEST_F(PoweredControlTest, DockingRunsItsPhasesAndLeavesTheIgnoreList) {
  static PoweredControl::DockingPoint point;
  point.approach = {0, 0, 200};
  point.first = {0, 0, 100};
  point.firstUp = {0, 200, 100};
  point.firstLook = {0, 0, 0};
  point.second = {0, 0, 50};
  point.secondUp = {0, 200, 50};
  point.secondLook = {0, 0, 0};
  PoweredControl::setDockingPointsHook([](Object*, int32_t* count) {
    *count = 1;
    return static_cast<const PoweredControl::DockingPoint*>(&point);
  });
  Ship* ship = flyer(nullptr);
  SpaceObject* carrier = numbered(11, {0, 0, 1000}, OBJECT_CAPITAL_SHIP);
  control->think(kStep);
  EXPECT_FALSE(control->dockTo(carrier, 0, 0.0f, 0.0f, 1.0f));
  EXPECT_EQ(control->getDockState(), 1);
  EXPECT_EQ(control->getIgnoreList()->getPriority(carrier), 1);
  // The approach ends when the steering reports the order reached.
  control->getSteering(PoweredControl::kIdleSteering).turnPending = 0;
  control->getSteering(PoweredControl::kIdleSteering).speedPending = 0;
  EXPECT_FALSE(control->dockTo(carrier, 0, 0.0f, 0.0f, 1.0f));
  EXPECT_EQ(control->getDockState(), 2);
  EXPECT_FALSE(control->dockTo(carrier, 0, 0.0f, 0.0f, 1.0f));
  EXPECT_EQ(control->getDockState(), 3);
  EXPECT_NEAR(ship->getWorld().m[11], 1100.0f, 1e-3f);
  EXPECT_FALSE(control->dockTo(carrier, 0, 0.0f, 0.0f, 1.0f));
  EXPECT_EQ(control->getDockState(), 4);
  int calls = 0;
  while (!control->dockTo(carrier, 0, 0.0f, 0.0f, 1.0f) && calls < 100) ++calls;
  EXPECT_EQ(calls, 31);  // 32 steps of 1/32 s
  EXPECT_NEAR(ship->getWorld().m[11], 1050.0f, 1e-2f);
  EXPECT_EQ(control->getIgnoreList()->getPriority(carrier), 0);
}

TEST_F(PoweredControlDeathTest, DockingNeedsACapitalShipAndARealPoint) {
  EXPECT_EXIT(
      {
        flyer(nullptr);
        SpaceObject* other = numbered(12, {0, 0, 100});
        control->dockTo(other, 0, 1.0f, 1.0f, 1.0f);
      },
      testing::ExitedWithCode(1), "Attempted to dock with non-capital ship class object.  \\[flyer\\]");
  EXPECT_EXIT(
      {
        flyer(nullptr);
        SpaceObject* carrier = numbered(12, {0, 0, 100}, OBJECT_CAPITAL_SHIP);
        control->dockTo(carrier, 3, 1.0f, 1.0f, 1.0f);
      },
      testing::ExitedWithCode(1), "Requested a bogus docking point number. #=3, On capship \\[mark\\]");
}

// Sides below 12 must match, 12 matches nothing, 13 and 14 match each
// other; only powered objects other than the owner are candidates.
TEST_F(PoweredControlTest, PickFriendlyShipTakesPoweredShipsOfTheSide) {
  flyer(nullptr);
  EXPECT_EQ(control->pickFriendlyShip(), nullptr);
  for (int32_t side : {2, 12}) {
    PoweredObject* other = makePowered("other", OBJECT_SHIP, side);
    ASSERT_TRUE(SpaceflightWorld::addObject(other, SpaceflightWorld::kShips));
  }
  SpaceObject* plain = makeObject("plain", OBJECT_SHIP, 1);
  ASSERT_TRUE(SpaceflightWorld::addObject(plain, SpaceflightWorld::kShips));
  EXPECT_EQ(control->pickFriendlyShip(), nullptr);
  PoweredObject* mate = makePowered("mate", OBJECT_SHIP, 1);
  ASSERT_TRUE(SpaceflightWorld::addObject(mate, SpaceflightWorld::kShips));
  EXPECT_EQ(control->pickFriendlyShip(), mate);
  // With more mates the choice stays among them.
  PoweredObject* second = makePowered("second", OBJECT_SHIP, 1);
  ASSERT_TRUE(SpaceflightWorld::addObject(second, SpaceflightWorld::kShips));
  for (int i = 0; i < 20; ++i) {
    SpaceObject* picked = control->pickFriendlyShip();
    EXPECT_TRUE(picked == mate || picked == second);
  }
}

// A direct order is not flown: the ship turns by the whole angles of the
// aim, rolls to the up reference, moves by the range vector in its own
// frame and takes the velocity as it stands.
TEST_F(PoweredControlTest, ADirectOrderIsAppliedKinematically) {
  Ship* ship = flyer(nullptr);
  control->think(kStep);
  SteeringRecord& r = control->getSteering(PoweredControl::kManeuverSteering);
  r.direct = 1;
  r.aimPoint = {1, 0, 0};  // 90 degrees to the right
  r.rangeVector = {0, 0, 10};
  r.velocity = {1, 2, 3};
  r.up = {0, 1, 0};
  control->setCurrentSteering(PoweredControl::kManeuverSteering);
  control->applySteering();
  const Xform& w = ship->getWorld();
  EXPECT_NEAR(w.m[2], 1.0f, 1e-5f);  // the nose points along the world's x
  EXPECT_NEAR(w.m[10], 0.0f, 1e-5f);
  EXPECT_NEAR(w.m[3], 10.0f, 1e-4f);  // moved forward, which is now x
  EXPECT_NEAR(w.m[11], 0.0f, 1e-4f);
  EXPECT_EQ(ship->getVelocity().y, 2.0f);
  EXPECT_EQ(ship->getVelocity().z, 3.0f);
}

// The missile half of the fire decision, on a ship with a missile system.
class PoweredControlMissileTest : public MissileFixture {
 protected:
  Ship* flyer(const databuild::ShipSource& source) {
    writeShip("mflyer", source);
    auto* ship = new (MM_HERE) Ship("mflyer", nullptr);
    place(ship, "mflyer", 1, Vector::zero);
    control = new (MM_HERE) PoweredControl;
    ship->setControl(control);
    control->getProgram()->start(function("Idle"));
    EXPECT_TRUE(SpaceflightWorld::addObject(ship, SpaceflightWorld::kShips));
    control->think(kStep);
    return ship;
  }
  std::vector<int32_t> posted() {
    std::vector<int32_t> out;
    ControlMessageQueue& queue = control->getSecondQueue();
    for (queue.rewind(); !queue.atEnd(); queue.next()) {
      int32_t id = 0;
      queue.get(&id, static_cast<float*>(nullptr), nullptr);
      out.push_back(id);
    }
    queue.mark();
    queue.consume();
    return out;
  }
  static bool has(const std::vector<int32_t>& ids, int32_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  }
  void runOut() {
    while (control->getMissileTimer().elapsed < control->getMissileTimer().period) control->think(kStep);
  }
  PoweredControl* control = nullptr;
};

// A type without lock time launches within its lock range once the timer
// ran out; out of range it launches nothing and the timer starts again.
TEST_F(PoweredControlMissileTest, MissilesLaunchWithinRangeOnTheTimer) {
  table.types[2].lockTime = 0.0f;
  table.types[2].lockRange = 10000.0f;  // 1000 in the game
  installMissiles();
  missionCode(kIdleScript);
  flyer(missileShip({{2, 4}}));
  SpaceObject* target = makeObject("target", OBJECT_SHIP, 2, {0, 0, 500});
  ASSERT_TRUE(SpaceflightWorld::addObject(target, SpaceflightWorld::kShips));
  runOut();
  posted();
  control->fireWeapons(1.0f, 1500.0f, target);
  EXPECT_FALSE(has(posted(), PoweredControl::kMessageFireMissile));
  EXPECT_EQ(control->getMissileTimer().elapsed, 0.0f);
  control->fireWeapons(1.0f, 500.0f, target);  // the timer has not run out
  EXPECT_FALSE(has(posted(), PoweredControl::kMessageFireMissile));
  runOut();
  control->fireWeapons(1.0f, 500.0f, target);
  EXPECT_TRUE(has(posted(), PoweredControl::kMessageFireMissile));
  EXPECT_EQ(control->getMissileTimer().elapsed, 0.0f);
  // Without a target no missile goes.
  runOut();
  control->fireWeapons(1.0f, 500.0f, nullptr);
  EXPECT_FALSE(has(posted(), PoweredControl::kMessageFireMissile));
}

// A type with a lock time waits for the lock and keeps its timer running.
TEST_F(PoweredControlMissileTest, ALockingTypeWaitsForTheLock) {
  table.types[2].lockTime = 5.0f;
  installMissiles();
  missionCode(kIdleScript);
  flyer(missileShip({{2, 4}}));
  SpaceObject* target = makeObject("target", OBJECT_SHIP, 2, {0, 0, 500});
  ASSERT_TRUE(SpaceflightWorld::addObject(target, SpaceflightWorld::kShips));
  runOut();
  posted();
  const float elapsed = control->getMissileTimer().elapsed;
  control->fireWeapons(1.0f, 500.0f, target);
  EXPECT_FALSE(has(posted(), PoweredControl::kMessageFireMissile));
  EXPECT_EQ(control->getMissileTimer().elapsed, elapsed);
}

// The weapon choice: an empty selected slot asks for the next type.
TEST_F(PoweredControlMissileTest, AnEmptySlotAsksForTheNextMissileType) {
  installMissiles();
  missionCode(kIdleScript);
  flyer(missileShip({{2, 0}}));
  posted();
  control->chooseWeapons();
  EXPECT_TRUE(has(posted(), PoweredControl::kMessageNextMissile));
}

}  // namespace
