#include "game/flight/BrennickSpiralAttack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/flight/AIPriorityList.h"
#include "game/flight/BulletFixture.h"
#include "game/flight/FighterControl.h"
#include "game/flight/Formation.h"
#include "game/flight/ObjectRegistry.h"

namespace {

using Barrels = std::vector<databuild::BarrelSource>;

constexpr float kAvailable = 30.0f;
constexpr float kDegrees = 0.017453292f;

Vector positionOf(const Object* object) {
  const Xform& w = object->getWorld();
  return Vector(w.m[3], w.m[7], w.m[11]);
}
Vector upOf(const Object* object) {
  const Xform& w = object->getWorld();
  return Vector(w.m[1], w.m[5], w.m[9]);
}
Vector forwardOf(const Object* object) {
  const Xform& w = object->getWorld();
  return Vector(w.m[2], w.m[6], w.m[10]);
}

// Three (or more) class-7 fighters under fighter controls in world list 0,
// each with "attack" and the spiral attack in list 0 and "pitchavoid" in
// list 3, guns of bullet type 0 (range 1000 at rest), facing +z; a target
// that is no ship of class 7. The test runs the maneuvers itself, step by
// step, so that only the attack steers.
class SpiralTest : public BulletFixture {
 protected:
  void SetUp() override {
    BulletFixture::SetUp();
    ManeuverFactory::install();
    installBullets();
    writeHull();
    writePicture(Ship::kPictureBase + BrennickSpiralAttack::kClass);
  }
  void TearDown() override {
    SpaceflightWorld::remove();
    Formation::freeWings();
    ManeuverFactory::remove();
    BulletFixture::TearDown();
  }

  // A ship without a script leaves the world in its first step.
  Ship* brennick(const char* name, Vector at, const Barrels& barrels = {barrel(0, "dish")},
                 uint32_t typeIndex = BrennickSpiralAttack::kClass, bool scripted = true) {
    databuild::ShipSource source = fighterSource();
    source.typeIndex = typeIndex;
    source.maneuvers = {};
    if (typeIndex == BrennickSpiralAttack::kClass) source.maneuvers[0] = {"attack", "brennickspiralattack"};
    source.maneuvers[3] = {"pitchavoid"};
    if (!barrels.empty()) {
      databuild::SystemSource guns;
      guns.kind = databuild::SystemSource::Kind::kGuns;
      guns.guns.barrels = barrels;
      source.systems.push_back(guns);
    }
    const std::string file = std::string("b_") + name;
    writeShip(file, source);
    auto* ship = new (MM_HERE) Ship(file.c_str(), nullptr);
    ship->setName(name);
    ship->localTransform().m[3] = at.x;
    ship->localTransform().m[7] = at.y;
    ship->localTransform().m[11] = at.z;
    ship->updateWorldTransform();
    auto* control = new (MM_HERE) FighterControl;
    ship->setControl(control);
    control->aiMode = FighterControl::kWingFree;
    // A script that never ends keeps the ship in the world.
    if (resolver->missionCode == nullptr) missionCode(kIdleScript);
    if (scripted) control->getProgram()->start(function("Idle"));
    if (ship->getEngines() != nullptr) ship->getEngines()->availableSpeed = kAvailable;
    EXPECT_TRUE(SpaceflightWorld::addObject(ship, SpaceflightWorld::kShips));
    return ship;
  }
  SpaceObject* target(Vector at) {
    SpaceObject* object = makeObject("target", OBJECT_SHIP, 3, at);
    EXPECT_TRUE(SpaceflightWorld::addObject(object, SpaceflightWorld::kShips));
    return object;
  }
  static FighterControl* control(const Object* ship) { return dynamic_cast<FighterControl*>(ship->getControl()); }
  static ManeuverStack& stack(const Object* ship) { return control(ship)->getManeuverStack(); }
  static BrennickSpiralAttack* spiral(const Ship* ship) {
    return static_cast<BrennickSpiralAttack*>(ship->getManeuvers(0).maneuvers[1]);
  }
  static const char* top(const Object* ship) {
    const Maneuver* maneuver = stack(ship).topManeuver();
    return maneuver != nullptr ? maneuver->getName() : "";
  }
  static SteeringRecord& steering(const Object* ship) {
    return control(ship)->getSteering(PoweredControl::kManeuverSteering);
  }
  static uint32_t wingOf(const Object* ship) { return control(ship)->getWingId(); }
  // A wing of the ships, led by the first.
  static void wing(std::initializer_list<Ship*> ships) {
    const uint32_t id = Formation::nameCrc(*ships.begin());
    for (Ship* ship : ships) Formation::addToWing(id, ship);
  }

  // Leader at the origin, partners 20 units to either side, the target
  // 1500 ahead; one wing; the leader's attack started.
  void startTrio(Vector targetAt = {0, 0, 1500}) {
    leader = brennick("leader", {0, 0, 0});
    near = brennick("near", {20, 0, 0});
    far = brennick("far", {-25, 0, 0});
    wing({leader, near, far});
    t = target(targetAt);
    control(leader)->ForceManeuver(BrennickSpiralAttack::kName, 0, t);
  }
  // The ids the control posted since the last drain.
  static std::vector<int32_t> drain(const Object* ship) {
    std::vector<int32_t> seen;
    ControlMessageQueue& queue = control(ship)->getSecondQueue();
    queue.rewind();
    while (!queue.atEnd()) {
      int32_t id = 0;
      float value = 0.0f;
      queue.get(&id, &value, nullptr);
      seen.push_back(id);
      queue.next();
    }
    queue.mark();
    queue.consume();
    return seen;
  }
  // One step of the three maneuvers, the leader first.
  void step(float dt = kStep) {
    for (Ship* ship : {leader, near, far}) {
      if (ship != nullptr) control(ship)->runManeuver(dt);
    }
  }
  void steps(int32_t n) {
    for (int32_t i = 0; i < n; ++i) step();
  }
  void expectEnded(const std::vector<Ship*>& ships) {
    for (Ship* ship : ships) {
      EXPECT_STREQ(top(ship), "pitchavoid") << ship->getName();
      EXPECT_FALSE(stack(ship).isLocked()) << ship->getName();
      EXPECT_EQ(control(ship)->getCurrentManeuverList(), 3) << ship->getName();
      for (Ship* other : ships) {
        EXPECT_EQ(control(ship)->getIgnoreList()->getPriority(other), 0) << ship->getName();
      }
      EXPECT_EQ(control(ship)->getIgnoreList()->getPriority(t), 0) << ship->getName();
    }
  }

  Ship* leader = nullptr;
  Ship* near = nullptr;
  Ship* far = nullptr;
  SpaceObject* t = nullptr;
};

using SpiralDeathTest = SpiralTest;

// The registry listed ships by the type code (the first TYPE value, 29 in
// every ship file), so the class-7 list stayed empty and no spiral started.
TEST_F(SpiralTest, RegistryListsShipsByTheirTableIndex) {
  Ship* seven = brennick("seven", {0, 0, 0});
  Ship* three = brennick("three", {0, 0, 0}, {barrel(0, "dish")}, 3);
  ASSERT_EQ(seven->typeCode, 29);
  const ObjectRegistry::ShipTypeList* sevens = ObjectRegistry::getShipTypeList(7);
  ASSERT_NE(sevens, nullptr);
  ASSERT_EQ(sevens->count, 1);
  EXPECT_EQ(sevens->head->ship, seven);
  ASSERT_EQ(ObjectRegistry::getShipTypeList(3)->count, 1);
  EXPECT_EQ(ObjectRegistry::getShipTypeList(3)->head->ship, three);
  SpaceflightWorld::removeObject(seven, SpaceflightWorld::kShips, true);
  EXPECT_EQ(sevens->count, 0);
}

// A ship that its own step takes out of the world is uncounted from its
// base destructor, when it no longer answers as a Ship: its node leaves the
// list all the same (else the spiral's walk would meet a deleted ship).
TEST_F(SpiralTest, AShipDeletedByItsOwnStepLeavesTheList) {
  Ship* stays = brennick("stays", {0, 0, 0});
  Ship* goes = brennick("goes", {50, 0, 0}, {barrel(0, "dish")}, BrennickSpiralAttack::kClass, false);
  const ObjectRegistry::ShipTypeList* sevens = ObjectRegistry::getShipTypeList(7);
  ASSERT_EQ(sevens->count, 2);
  SpaceflightWorld::step(kStep);
  ASSERT_FALSE(listed(SpaceflightWorld::kShips, goes));
  ASSERT_TRUE(listed(SpaceflightWorld::kShips, stays));
  ASSERT_EQ(sevens->count, 1);
  EXPECT_EQ(sevens->head->ship, stays);
  EXPECT_EQ(sevens->head->next, nullptr);

  // Taken out of its list and deleted while still counted: uncounted from
  // the base destructor.
  ASSERT_TRUE(list(SpaceflightWorld::kShips).remove(stays, false, true));
  delete stays;
  EXPECT_EQ(sevens->count, 0);
  EXPECT_EQ(sevens->head, nullptr);
}

TEST_F(SpiralTest, ApplicableToAWingLeaderWithTwoFreeClassSevenShips) {
  Ship* lead = brennick("lead", {0, 0, 0});
  Ship* a = brennick("a", {50, 0, 0});
  Ship* b = brennick("b", {-50, 0, 0});
  brennick("other", {0, 50, 0}, {barrel(0, "dish")}, 3);  // not of class 7
  SpaceObject* foe = target({0, 0, 1500});
  BrennickSpiralAttack* attack = spiral(lead);
  const auto applicable = [&] { return attack->isApplicable(foe, 1500.0f, 0.0f, 0.0f, 1500.0f); };

  EXPECT_FALSE(applicable());  // no wing
  wing({lead});
  EXPECT_TRUE(applicable());
  Formation::removeFromWing(wingOf(lead), lead);
  wing({a, lead});
  EXPECT_FALSE(applicable());  // a member, not the leader
  Formation::removeFromWing(wingOf(a), a);
  Formation::removeFromWing(wingOf(lead), lead);
  wing({lead, a, b});
  EXPECT_TRUE(applicable());  // the own wing's members count

  // A ship is free in wing state 0 with no spiral attack on top.
  struct Case {
    const char* what;
    int32_t wingState;
    const char* running;  // pushed on b's stack
    bool applicable;
  };
  const Case cases[] = {
      {"free", FighterControl::kWingFree, nullptr, true},
      {"in formation", FighterControl::kWingFormation, nullptr, false},
      {"waiting to form up", FighterControl::kWingNoTargets, nullptr, false},
      {"attacking", FighterControl::kWingFree, "attack", true},
      {"in a spiral", FighterControl::kWingFree, BrennickSpiralAttack::kName, false},
  };
  for (const Case& c : cases) {
    control(b)->aiMode = c.wingState;
    stack(b).clear();
    if (c.running != nullptr) {
      const Ship::ManeuverList& list = b->getManeuvers(0);
      for (int32_t i = 0; i < list.count; ++i) {
        if (std::string(list.maneuvers[i]->getName()) == c.running) stack(b).push(list.maneuvers[i], nullptr);
      }
    }
    EXPECT_EQ(applicable(), c.applicable) << c.what;
    EXPECT_EQ(BrennickSpiralAttack::isFree(b), c.applicable) << c.what;
  }
  stack(b).clear();
  control(b)->aiMode = FighterControl::kWingFree;
  EXPECT_FALSE(BrennickSpiralAttack::isFree(foe));  // no powered control
}

TEST_F(SpiralTest, LeaderRecruitsTheTwoNearestFreeShipsAndLocksAllThree) {
  leader = brennick("leader", {0, 0, 0});
  Ship* farthest = brennick("farthest", {0, 300, 0});
  near = brennick("near", {0, 0, -40});
  far = brennick("far", {100, 0, 0});
  Ship* busy = brennick("busy", {10, 0, 0});
  control(busy)->aiMode = FighterControl::kWingFormation;
  wing({leader, farthest});
  wing({far, busy});
  t = target({0, 0, 1500});

  control(leader)->ForceManeuver(BrennickSpiralAttack::kName, 0, t);

  // The leader's old wingman flies in a wing of its own; the wing is the
  // leader and the partners, nearer first.
  const uint32_t id = wingOf(leader);
  ASSERT_EQ(Formation::getWingSize(id), 3);
  EXPECT_EQ(Formation::getWingMember(id, 0), leader);
  EXPECT_EQ(Formation::getWingMember(id, 1), near);
  EXPECT_EQ(Formation::getWingMember(id, 2), far);
  EXPECT_EQ(wingOf(farthest), Formation::nameCrc(farthest));
  EXPECT_TRUE(Formation::isWingLeader(farthest));
  EXPECT_EQ(Formation::getWingSize(wingOf(busy)), 1);  // far's old wing, handed to busy

  BrennickSpiralAttack* lead = spiral(leader);
  EXPECT_EQ(lead->getPhase(), BrennickSpiralAttack::kPhaseGather);
  EXPECT_EQ(lead->getLeader(), leader);
  EXPECT_EQ(leader->getTarget().getTarget(), t);
  for (Ship* partner : {near, far}) {
    BrennickSpiralAttack* attack = spiral(partner);
    EXPECT_STREQ(top(partner), BrennickSpiralAttack::kName);
    EXPECT_EQ(attack->getPhase(), BrennickSpiralAttack::kPhaseFormation) << partner->getName();
    EXPECT_EQ(attack->getLeader(), leader);
    EXPECT_EQ(attack->getTarget(), t);
    EXPECT_EQ(partner->getTarget().getTarget(), t);
  }
  for (Ship* ship : {leader, near, far}) {
    EXPECT_TRUE(stack(ship).isLocked()) << ship->getName();
    EXPECT_EQ(control(ship)->getIgnoreList()->getPriority(t), 1) << ship->getName();
    for (Ship* other : {leader, near, far}) {
      if (other != ship) {
        EXPECT_EQ(control(ship)->getIgnoreList()->getPriority(other), 1) << ship->getName();
      }
    }
  }
  EXPECT_FALSE(stack(busy).isLocked());
  EXPECT_FALSE(stack(farthest).isLocked());

  // The leader flies the run with a gun of bullet type 16 in single fire.
  GunSystem* guns = gunsOf(leader);
  ASSERT_EQ(guns->getGunCount(), 2);
  EXPECT_EQ(guns->getSelectedBulletType(), BrennickSpiralAttack::kBulletType);
  EXPECT_FALSE(guns->isLinked());
  EXPECT_EQ(guns->getGun(1).barrels[0].y, 3.25f);
  EXPECT_EQ(guns->getGun(1).barrels[0].z, 15.0f);
  EXPECT_EQ(gunsOf(near)->getGunCount(), 1);

  // Away from the target at half speed, upright.
  const SteeringRecord& r = steering(leader);
  EXPECT_EQ(r.direct, 0);
  EXPECT_NEAR(r.aimPoint.z, -150000.0f, 1.0f);
  EXPECT_EQ(r.velocity.z, 0.5f * kAvailable);
  EXPECT_EQ(r.up.y, 1.0f);

  // A locked stack refuses other maneuvers.
  EXPECT_FALSE(control(near)->chooseManeuver(3, t));
  EXPECT_STREQ(top(near), BrennickSpiralAttack::kName);
}

TEST_F(SpiralDeathTest, FewerThanTwoAccomplicesIsFatal) {
  leader = brennick("leader", {0, 0, 0});
  Ship* only = brennick("only", {20, 0, 0});
  Ship* busy = brennick("busy", {-20, 0, 0});
  control(busy)->aiMode = FighterControl::kWingFormation;
  wing({leader});
  static_cast<void>(only);
  t = target({0, 0, 1500});
  EXPECT_EXIT(control(leader)->ForceManeuver(BrennickSpiralAttack::kName, 0, t), testing::ExitedWithCode(1),
              "Spiral Attack for Brennick could not find two accomplices in INIT, but found two in EVAL.");
}

TEST_F(SpiralTest, LeaderWaitsInPhaseOneUntilBothPartnersAreClose) {
  leader = brennick("leader", {0, 0, 0});
  near = brennick("near", {30, 0, 0});
  far = brennick("far", {0, 40, 0});
  wing({leader, near, far});
  t = target({0, 0, 1500});
  control(leader)->ForceManeuver(BrennickSpiralAttack::kName, 0, t);
  steps(32 * 20);  // nothing but the ending limits the wait
  EXPECT_EQ(spiral(leader)->getPhase(), BrennickSpiralAttack::kPhaseGather);
  EXPECT_EQ(spiral(near)->getPhase(), BrennickSpiralAttack::kPhaseFormation);

  // 35 units is not within 35.
  far->localTransform().m[7] = 35.0f;
  far->updateWorldTransform();
  step();
  EXPECT_EQ(spiral(leader)->getPhase(), BrennickSpiralAttack::kPhaseGather);
  far->localTransform().m[7] = 34.9f;
  far->updateWorldTransform();
  step();
  EXPECT_EQ(spiral(leader)->getPhase(), BrennickSpiralAttack::kPhaseWait);
  EXPECT_EQ(spiral(leader)->getTimer().period, BrennickSpiralAttack::kWaitSeconds);
}

TEST_F(SpiralTest, PhasesRunTheirTimes) {
  startTrio();
  step();
  ASSERT_EQ(spiral(leader)->getPhase(), BrennickSpiralAttack::kPhaseWait);

  // 2.25 s waiting: the partners start to join as the leader rolls.
  steps(71);
  EXPECT_EQ(spiral(leader)->getPhase(), BrennickSpiralAttack::kPhaseWait);
  EXPECT_EQ(spiral(near)->getPhase(), BrennickSpiralAttack::kPhaseFormation);
  step();
  EXPECT_EQ(spiral(leader)->getPhase(), BrennickSpiralAttack::kPhaseRoll);
  // The partners were moved on before their own update, which took them to 8.
  EXPECT_EQ(spiral(near)->getPhase(), BrennickSpiralAttack::kPhaseJoin);
  EXPECT_EQ(spiral(far)->getPhase(), BrennickSpiralAttack::kPhaseJoin);
  EXPECT_EQ(spiral(far)->getTimer().period, BrennickSpiralAttack::kJoinSeconds);

  // 1.75 s on its back at full speed.
  step();
  EXPECT_EQ(steering(leader).velocity.z, kAvailable);
  EXPECT_NEAR(steering(leader).up.y, -1.0f, 1e-5f);
  steps(54);
  EXPECT_EQ(spiral(leader)->getPhase(), BrennickSpiralAttack::kPhaseRoll);
  EXPECT_EQ(spiral(near)->getPhase(), BrennickSpiralAttack::kPhaseJoin);
  step();
  EXPECT_EQ(spiral(leader)->getPhase(), BrennickSpiralAttack::kPhaseTurnIn);
  EXPECT_EQ(spiral(near)->getPhase(), BrennickSpiralAttack::kPhaseHold);

  // 2.0 s turning in, then the spiral until the end.
  steps(63);
  EXPECT_EQ(spiral(leader)->getPhase(), BrennickSpiralAttack::kPhaseTurnIn);
  EXPECT_EQ(steering(leader).direct, 1);
  step();
  EXPECT_EQ(spiral(leader)->getPhase(), BrennickSpiralAttack::kPhaseSpiral);
  steps(32 * 10);
  EXPECT_EQ(spiral(leader)->getPhase(), BrennickSpiralAttack::kPhaseSpiral);
  EXPECT_EQ(spiral(near)->getPhase(), BrennickSpiralAttack::kPhaseHold);
  for (Ship* ship : {leader, near, far}) EXPECT_TRUE(stack(ship).isLocked());
}

// In phase 9 each partner's range vector leads to its place: the three sit
// 120 degrees apart on a circle of radius 3.25 about the line 3.25 above
// the leader's nose.
TEST_F(SpiralTest, PartnersHoldPlacesOneHundredTwentyDegreesApart) {
  startTrio();
  // A leader turned and rolled somewhere else.
  leader->yaw(30.0f * kDegrees);
  leader->roll(50.0f * kDegrees);
  leader->localTransform().m[3] = 5.0f;
  leader->updateWorldTransform();
  steps(1 + 72 + 1 + 56);
  ASSERT_EQ(spiral(near)->getPhase(), BrennickSpiralAttack::kPhaseHold);
  ASSERT_EQ(spiral(far)->getPhase(), BrennickSpiralAttack::kPhaseHold);
  step();

  const Vector centre = positionOf(leader) + upOf(leader) * 3.25f;
  const Vector own = positionOf(leader) - centre;
  const Vector axis = forwardOf(leader);
  struct Case {
    Ship* partner;
    float degrees;  // about the leader's nose from the leader's place
  };
  for (const Case& c : {Case{near, -120.0f}, Case{far, -240.0f}}) {
    const SteeringRecord& r = steering(c.partner);
    EXPECT_EQ(r.direct, 1);
    Vector place;
    c.partner->getWorld().transformPoint(r.rangeVector, place);
    const Vector spoke = place - centre;
    EXPECT_NEAR(std::sqrt(spoke.lengthSquared()), 3.25f, 1e-3f) << c.partner->getName();
    EXPECT_NEAR(spoke.dot(axis), 0.0f, 1e-3f);
    // The signed angle from the leader's spoke about the nose.
    const float angle = std::atan2(own.cross(spoke).dot(axis), own.dot(spoke)) / kDegrees;
    const float wrapped = std::remainder(angle - c.degrees, 360.0f);
    EXPECT_NEAR(wrapped, 0.0f, 0.05f) << c.partner->getName() << " at " << angle;
    // Nose along the leader's, up along the place's up.
    Vector aim;
    c.partner->getWorld().rotateVector(r.aimPoint, aim);
    EXPECT_NEAR(aim.dot(axis), 1.0f, 1e-4f);
    Vector toCentre = centre - place;
    toCentre.normalize();
    EXPECT_NEAR(r.up.dot(toCentre), 1.0f, 1e-4f);
  }
}

// The turn-in and the join spread the rest of their turn over the time
// left; a step longer than that took the design past the goal (dt over the
// time left above 1).
TEST_F(SpiralTest, TurnFractionsAreAtMostOne) {
  startTrio({600, 0, 1500});
  steps(1 + 72 + 56);
  ASSERT_EQ(spiral(leader)->getPhase(), BrennickSpiralAttack::kPhaseTurnIn);
  ASSERT_EQ(spiral(near)->getPhase(), BrennickSpiralAttack::kPhaseHold);
  control(leader)->runManeuver(3.0f);  // 2 s were left
  const Vector v = Maneuver::localCenter(leader, t);
  const SteeringRecord& r = steering(leader);
  EXPECT_NEAR(r.aimPoint.heading(), v.heading(), 1e-3f);
  EXPECT_EQ(spiral(leader)->getPhase(), BrennickSpiralAttack::kPhaseSpiral);
}

TEST_F(SpiralTest, JoinFractionIsAtMostOne) {
  startTrio();
  steps(1 + 72);
  ASSERT_EQ(spiral(near)->getPhase(), BrennickSpiralAttack::kPhaseJoin);
  control(near)->runManeuver(5.0f);  // 1.75 s were left
  const SteeringRecord& r = steering(near);
  Vector moved;
  near->getWorld().rotateVector(r.rangeVector, moved);
  // The whole way to the place, no farther.
  const Vector centre = positionOf(leader) + upOf(leader) * 3.25f;
  const Vector place = positionOf(near) + moved;
  EXPECT_NEAR(std::sqrt((place - centre).lengthSquared()), 3.25f, 1e-3f);
  EXPECT_EQ(spiral(near)->getPhase(), BrennickSpiralAttack::kPhaseHold);
}

TEST_F(SpiralTest, EndingConditionsEndItForAllThree) {
  enum Cause { kClose, kTargetGone, kFourthMember };
  struct Case {
    const char* what;
    Cause cause;
  };
  const Case cases[] = {
      {"within a quarter of the gun range", kClose},
      {"target gone", kTargetGone},
      {"a fourth member", kFourthMember},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    startTrio();
    steps(1 + 72 + 10);
    ASSERT_EQ(spiral(leader)->getPhase(), BrennickSpiralAttack::kPhaseRoll);
    switch (c.cause) {
      case kClose:
        t->localTransform().m[11] = 249.0f;  // the quarter of 1000
        t->updateWorldTransform();
        break;
      case kTargetGone:
        SpaceflightWorld::removeObject(t, SpaceflightWorld::kShips, true);
        t = nullptr;
        break;
      case kFourthMember:
        Formation::addToWing(wingOf(leader), brennick("fourth", {0, 0, -500}));
        break;
    }
    // The leader's update ends it (the others would then fly on into the
    // parts of "pitchavoid").
    control(leader)->runManeuver(kStep);
    expectEnded({leader, near, far});
    EXPECT_EQ(Formation::getWingMember(wingOf(leader), 1), near);  // the three stay one wing
    EXPECT_EQ(Formation::getWingMember(wingOf(leader), 2), far);
    for (Ship* ship : {leader, near, far}) {
      EXPECT_FALSE(spiral(ship)->isEngaged());
      stack(ship).clear();
      SpaceflightWorld::removeObject(ship, SpaceflightWorld::kShips, true);
    }
    if (t != nullptr) SpaceflightWorld::removeObject(t, SpaceflightWorld::kShips, true);
    Formation::freeWings();
  }
}

// Badly damaged means damage since the last reset above (2 - skill) x the
// maximum protection x 0.25: 25 for these ships (100 hit points, skill 1).
// The start resets every member's damage.
TEST_F(SpiralTest, DamageAboveTheQuarterThresholdEndsIt) {
  leader = brennick("leader", {0, 0, 0});
  near = brennick("near", {20, 0, 0});
  far = brennick("far", {-25, 0, 0});
  wing({leader, near, far});
  t = target({0, 0, 1500});
  control(near)->onDamage(20.0f);
  control(leader)->ForceManeuver(BrennickSpiralAttack::kName, 0, t);
  EXPECT_EQ(control(near)->getDamageSum(), 0.0f);
  steps(10);

  control(near)->onDamage(25.0f);
  control(near)->runManeuver(kStep);
  EXPECT_STREQ(top(near), BrennickSpiralAttack::kName);  // not above
  control(near)->onDamage(0.5f);
  control(near)->runManeuver(kStep);
  expectEnded({leader, near, far});
}

// Three in the wing, but the leader is no longer one of them: the wing,
// handed to the nearer partner, leaves the attack, and so does the leader.
TEST_F(SpiralTest, ALeaderOutOfTheWingEndsIt) {
  startTrio();
  steps(1 + 72 + 60);
  ASSERT_EQ(spiral(near)->getPhase(), BrennickSpiralAttack::kPhaseHold);
  const uint32_t id = wingOf(leader);
  Ship* fourth = brennick("fourth", {0, 0, -500});
  Formation::addToWing(id, fourth);
  Formation::removeFromWing(id, leader);
  ASSERT_EQ(Formation::getWingSize(wingOf(near)), 3);
  control(near)->runManeuver(kStep);
  expectEnded({near, far});
  EXPECT_STREQ(top(fourth), "pitchavoid");
  EXPECT_STREQ(top(leader), BrennickSpiralAttack::kName);
  control(leader)->runManeuver(kStep);
  expectEnded({leader});
}

TEST_F(SpiralTest, LosingAWingMemberEndsItForTheOtherTwo) {
  startTrio();
  steps(1 + 72 + 60);
  ASSERT_EQ(spiral(near)->getPhase(), BrennickSpiralAttack::kPhaseHold);
  SpaceflightWorld::removeObject(far, SpaceflightWorld::kShips, true);
  far = nullptr;
  ASSERT_EQ(Formation::getWingSize(wingOf(leader)), 2);
  control(leader)->runManeuver(kStep);
  expectEnded({leader, near});
  EXPECT_EQ(gunsOf(leader)->getGunCount(), 1);
}

// The partners are forced when their leader's attack starts; one forced
// while its leader flies something else ends the attack at once for the
// whole wing, and every member flies "pitchavoid" against the leader's
// target.
TEST_F(SpiralTest, PartnerForcedWhileTheLeaderDoesSomethingElseEndsItForAll) {
  leader = brennick("leader", {0, 0, 0});
  near = brennick("near", {20, 0, 0});
  far = brennick("far", {-20, 0, 0});
  wing({leader, near, far});
  t = target({0, 0, 1500});
  control(leader)->ForceManeuver("attack", 0, t);
  ASSERT_STREQ(top(leader), "attack");

  control(near)->ForceManeuver(BrennickSpiralAttack::kName, 0, leader);
  expectEnded({leader, near, far});
  for (Ship* ship : {leader, near, far}) {
    EXPECT_EQ(stack(ship).topManeuver()->getTarget(), t) << ship->getName();
  }
  EXPECT_EQ(gunsOf(leader)->getGunCount(), 1);
  EXPECT_EQ(Formation::getWingSize(wingOf(leader)), 3);
}

// The design cut every member back to its first gun and selected the
// ending ship's saved bullet type on all three: the ending takes off only
// the leader's added gun (a barrel when it had a gun of type 16 already)
// and each member gets its own type back.
TEST_F(SpiralTest, EndingTakesOffOnlyTheAddedGunAndGivesEachItsOwnBulletType) {
  struct Case {
    const char* what;
    Barrels leaderGuns;
    int32_t leaderSelects;
    int32_t leaderBarrelsOf16;  // after the ending
  };
  const Case cases[] = {
      {"a new gun", {barrel(0, "dish"), barrel(1, "pod_left")}, 1, 0},
      {"a barrel on a gun of type 16", {barrel(16, "arm1"), barrel(2, "pod_left")}, 2, 1},
      // Six guns: the added one takes the place of one of them.
      {"a gun displaced",
       {barrel(0, "dish"), barrel(1, "pod_left"), barrel(2, "pod_right"), barrel(3, "arm1"), barrel(4, "arm2"),
        barrel(5, "arm3")},
       4,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    leader = brennick("leader", {0, 0, 0}, c.leaderGuns);
    near = brennick("near", {20, 0, 0}, {barrel(2, "dish"), barrel(3, "pod_left"), barrel(4, "pod_right")});
    far = brennick("far", {-20, 0, 0}, {barrel(5, "dish")});
    wing({leader, near, far});
    t = target({0, 0, 1500});
    ASSERT_TRUE(gunsOf(leader)->selectGunType(c.leaderSelects));
    ASSERT_TRUE(gunsOf(near)->selectGunType(3));

    control(leader)->ForceManeuver(BrennickSpiralAttack::kName, 0, t);
    EXPECT_EQ(gunsOf(leader)->getSelectedBulletType(), 16);
    EXPECT_EQ(gunsOf(leader)->getGunCount(), std::min(int32_t(c.leaderGuns.size()) + 1, GunSystem::kMaxGuns) -
                                                 (c.leaderBarrelsOf16 > 0 ? 1 : 0));
    steps(1 + 72 + 10);
    // The partner's ending runs for the wing: the design would select the
    // partner's type (3) on all three.
    t->localTransform().m[11] = 100.0f;
    t->updateWorldTransform();
    control(near)->runManeuver(kStep);
    expectEnded({leader, near, far});

    GunSystem* guns = gunsOf(leader);
    ASSERT_EQ(guns->getGunCount(), int32_t(c.leaderGuns.size()));
    for (int32_t i = 0; i < guns->getGunCount(); ++i) {
      EXPECT_EQ(guns->getGun(i).bulletType, c.leaderGuns[i].bulletType) << i;
    }
    EXPECT_EQ(guns->getSelectedBulletType(), c.leaderSelects);
    int32_t barrelsOf16 = 0;
    for (int32_t i = 0; i < guns->getGunCount(); ++i) {
      if (guns->getGun(i).bulletType == 16) barrelsOf16 += guns->getGun(i).barrelCount;
    }
    EXPECT_EQ(barrelsOf16, c.leaderBarrelsOf16);
    EXPECT_EQ(gunsOf(near)->getGunCount(), 3);
    EXPECT_EQ(gunsOf(near)->getSelectedBulletType(), 3);
    EXPECT_EQ(gunsOf(far)->getGunCount(), 1);
    EXPECT_EQ(gunsOf(far)->getSelectedBulletType(), 5);

    for (Ship* ship : {leader, near, far}) {
      stack(ship).clear();
      SpaceflightWorld::removeObject(ship, SpaceflightWorld::kShips, true);
    }
    SpaceflightWorld::removeObject(t, SpaceflightWorld::kShips, true);
    Formation::freeWings();
  }
}

// Flown by the fighter controls in the world: the three run through their
// phases, and the leader's run at the target ends it for all three.
TEST_F(SpiralTest, FlownInTheWorldItRunsToItsEnd) {
  startTrio();
  bool spiralled = false;
  bool held = false;
  for (int32_t i = 0; i < 32 * 120 && stack(leader).isLocked(); ++i) {
    SpaceflightWorld::step(kStep);
    ASSERT_TRUE(listed(SpaceflightWorld::kShips, leader)) << i;
    ASSERT_NE(control(leader), nullptr) << i;
    spiralled = spiralled || spiral(leader)->getPhase() == BrennickSpiralAttack::kPhaseSpiral;
    held = held || (spiral(near)->getPhase() == BrennickSpiralAttack::kPhaseHold &&
                    spiral(far)->getPhase() == BrennickSpiralAttack::kPhaseHold);
  }
  EXPECT_TRUE(spiralled);
  EXPECT_TRUE(held);
  for (Ship* ship : {leader, near, far}) {
    EXPECT_FALSE(stack(ship).isLocked()) << ship->getName();
    EXPECT_FALSE(spiral(ship)->isEngaged()) << ship->getName();
  }
  EXPECT_LT(std::sqrt(Maneuver::localCenter(leader, t).lengthSquared()), 0.25f * gunsOf(leader)->getRange() + 50.0f);
  EXPECT_EQ(gunsOf(leader)->getGunCount(), 1);
}

TEST_F(SpiralTest, RemovingABarrelUndoesOneAddGun) {
  GunSystem guns(nullptr);
  guns.addGun(0, 5, 1, 0, 0);
  guns.addGun(16, 0, 0, 3.25f, 15.0f);
  guns.addGun(1, 5, 2, 0, 0);
  ASSERT_TRUE(guns.selectGunType(1));
  EXPECT_FALSE(guns.removeBarrel(16, 0, 0, 15.0f));  // no barrel there
  EXPECT_FALSE(guns.removeBarrel(7, 0, 3.25f, 15.0f));
  ASSERT_TRUE(guns.removeBarrel(16, 0, 3.25f, 15.0f));
  ASSERT_EQ(guns.getGunCount(), 2);
  EXPECT_EQ(guns.getSelectedBulletType(), 1);  // the selection follows its gun
  EXPECT_EQ(guns.getGun(1).ammunition, 5);

  guns.addGun(1, 0, 0, 3.25f, 15.0f);
  ASSERT_EQ(guns.getGun(1).barrelCount, 2);
  ASSERT_TRUE(guns.removeBarrel(1, 0, 3.25f, 15.0f));
  EXPECT_EQ(guns.getGun(1).barrelCount, 1);
  EXPECT_EQ(guns.getGun(1).barrels[0].x, 2.0f);

  ASSERT_TRUE(guns.removeBarrel(1, 2, 0, 0));  // the selected gun leaves
  EXPECT_EQ(guns.getGunCount(), 1);
  EXPECT_EQ(guns.getSelectedBulletType(), 0);
}

TEST_F(SpiralTest, TheSpiralFiresAtTheTargetWithinGunRange) {
  startTrio({0, 0, 600});
  steps(1 + 72 + 56 + 64);
  ASSERT_EQ(spiral(leader)->getPhase(), BrennickSpiralAttack::kPhaseSpiral);
  control(leader)->think(10.0f);  // the gun timer ready
  drain(leader);
  step();
  bool fired = false;
  for (int32_t id : drain(leader)) fired = fired || id == PoweredControl::kMessageTrigger;
  EXPECT_TRUE(fired);
  const SteeringRecord& r = steering(leader);
  EXPECT_EQ(r.direct, 1);
  EXPECT_EQ(r.velocity.z, kAvailable);
  // The pose circles the line 3.25 above the nose: a quarter turn a second.
  const Vector centre = Vector(0, 3.25f, 0);
  Vector moved;
  leader->getWorld().transformPoint(r.rangeVector, moved);
  EXPECT_NEAR(std::sqrt((moved - centre).lengthSquared()), 3.25f, 1e-4f);
  EXPECT_NEAR(std::atan2(moved.x, 3.25f - moved.y), kStep * 90.0f * kDegrees, 1e-4f);
}

}  // namespace
