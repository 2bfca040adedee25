#include "game/flight/Target.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "engine/graphics/Xform.h"
#include "game/flight/FlightFixture.h"

namespace {

class TargetTest : public FlightFixture {
 protected:
  // Objects of list 0 along x at the distances given (ids in that order).
  SpaceObject* add(const char* name, int32_t side, float x) {
    SpaceObject* object = makeObject(name, OBJECT_SHIP, side, Vector(x, 0.0f, 0.0f));
    EXPECT_TRUE(SpaceflightWorld::addObject(object, SpaceflightWorld::kShips));
    return object;
  }

  // What the cockpit sees: positions with x at least 0 (the sphere's
  // centre).
  static bool frontOnly(const Vector& center, float) { return center.x >= 0.0f; }
};

TEST_F(TargetTest, SelectNearestPrefersTheNearerHostile) {
  SpaceObject* owner = add("owner", 1, 0.0f);
  add("friend1", 1, 10.0f);
  SpaceObject* hostileFar = add("hostileFar", 2, 50.0f);
  SpaceObject* neutral = add("neutral", 12, 5.0f);
  SpaceObject* hostileNear = add("hostileNear", 3, 40.0f);
  add("friend2", 1, 20.0f);
  Target& target = owner->getTarget();
  target.selectNearest();  // nearer friendly and neutral objects lose
  EXPECT_EQ(target.getTarget(), hostileNear);
  hostileNear->setSide(1);
  hostileFar->setSide(1);
  target.selectNearest();  // no hostile: the nearest other object
  EXPECT_EQ(target.getTarget(), neutral);
}

TEST_F(TargetTest, SetTargetWithTheOwnerClearsIt) {
  SpaceObject* owner = add("owner", 1, 0.0f);
  SpaceObject* other = add("other", 2, 5.0f);
  owner->getTarget().setTarget(other, true);
  EXPECT_EQ(owner->getTarget().getTarget(), other);
  owner->getTarget().setTarget(owner, true);
  EXPECT_EQ(owner->getTarget().getTarget(), nullptr);
}

TEST_F(TargetTest, AnInvalidTargetIsDroppedOnRead) {
  SpaceObject* owner = add("owner", 1, 0.0f);
  SpaceObject* other = add("other", 2, 5.0f);
  owner->getTarget().setTarget(other, false);
  other->deactivate();
  EXPECT_EQ(owner->getTarget().getTarget(), nullptr);
  other->activate();
  owner->getTarget().setTarget(other, false);
  SpaceflightWorld::removeObject(other, SpaceflightWorld::kShips, true);
  EXPECT_EQ(owner->getTarget().getTarget(), nullptr);
}

TEST_F(TargetTest, NextInAnyInWorldModeWrapsAndPrefersHostiles) {
  SpaceObject* first = add("first", 1, 10.0f);
  SpaceObject* owner = add("owner", 1, 0.0f);
  SpaceObject* hostileA = add("hostileA", 2, 30.0f);
  add("middle", 1, 20.0f);
  SpaceObject* hostileB = add("hostileB", 3, 40.0f);
  Target& target = owner->getTarget();
  target.setTarget(hostileB, false);
  target.next();  // wraps past the end to the first that is not the owner
  EXPECT_EQ(target.getTarget(), first);
  target.next();  // skips the owner
  EXPECT_EQ(target.getTarget(), hostileA);
  target.setSubSelectionMode(true);
  target.next();  // hostile only: skips the friendly one
  EXPECT_EQ(target.getTarget(), hostileB);
  target.next();
  EXPECT_EQ(target.getTarget(), hostileA);
  target.previous();
  EXPECT_EQ(target.getTarget(), hostileB);
  hostileA->setSide(1);
  hostileB->setSide(1);
  target.next();  // none is hostile: the next object
  EXPECT_EQ(target.getTarget(), first);
}

TEST_F(TargetTest, NextByDistanceWhenOnlyTheCockpitViewCounts) {
  FlightHooks::services().sphereVisible = frontOnly;
  SpaceObject* owner = add("owner", 1, 0.0f);
  SpaceObject* near = add("near", 2, 10.0f);
  SpaceObject* middle = add("middle", 1, 20.0f);
  SpaceObject* far = add("far", 2, 30.0f);
  SpaceObject* behind = add("behind", 2, -5.0f);
  Target& target = owner->getTarget();
  target.setSelectionMode(false);
  target.setTarget(near, false);
  target.next();
  EXPECT_EQ(target.getTarget(), middle);
  target.next();
  EXPECT_EQ(target.getTarget(), far);
  target.next();  // from the farthest visible back to the nearest
  EXPECT_EQ(target.getTarget(), near);
  target.previous();  // from the nearest to the farthest
  EXPECT_EQ(target.getTarget(), far);
  target.setSubSelectionMode(true);
  target.previous();  // the farthest hostile nearer than far
  EXPECT_EQ(target.getTarget(), near);
  (void)behind;
}

TEST_F(TargetTest, SwitchingTheViewModeOffReplacesATargetBehind) {
  FlightHooks::services().sphereVisible = frontOnly;
  SpaceObject* owner = add("owner", 1, 0.0f);
  SpaceObject* behind = add("behind", 2, -5.0f);
  SpaceObject* ahead = add("ahead", 2, 40.0f);
  Target& target = owner->getTarget();
  target.setTarget(behind, false);
  target.setSelectionMode(false);
  EXPECT_EQ(target.getTarget(), ahead);
  // Revalidation does the same when the target moves behind.
  place(ahead, "ahead", 2, Vector(-40.0f, 0.0f, 0.0f));
  target.revalidate();
  EXPECT_EQ(target.getTarget(), nullptr);
}

TEST_F(TargetTest, HostileOnlyKeepsAFriendlyTargetWhenNoHostileExists) {
  SpaceObject* owner = add("owner", 1, 0.0f);
  SpaceObject* ally = add("ally", 1, 10.0f);
  Target& target = owner->getTarget();
  target.setTarget(ally, false);
  target.setSubSelectionMode(true);
  EXPECT_EQ(target.getTarget(), ally);
  SpaceObject* enemy = add("enemy", 4, 90.0f);
  target.revalidate();
  EXPECT_EQ(target.getTarget(), enemy);
}

TEST_F(TargetTest, SelectNearestLivingHostileSkipsTheDead) {
  SpaceObject* owner = add("owner", 1, 0.0f);
  SpaceObject* wreck = add("wreck", 2, 5.0f);
  SpaceObject* living = add("living", 2, 50.0f);
  wreck->hitPoints = 0.0f;
  owner->getTarget().setSelectionMode(false);
  owner->getTarget().selectNearestLivingHostile();
  EXPECT_EQ(owner->getTarget().getTarget(), living);
  EXPECT_TRUE(owner->getTarget().isAnyInWorld());
}

// The components of capital ships in their own order, for the capital
// ships' sub-target hooks: null asks for the first; the next and previous
// wrap around.
std::map<Object*, std::vector<Object*>> components;

Object* componentBeside(Object* ship, Object* component, int step) {
  const std::vector<Object*>& parts = components[ship];
  if (parts.empty()) return nullptr;
  const auto at = std::find(parts.begin(), parts.end(), component);
  if (component == nullptr || at == parts.end()) return parts.front();
  const int count = int(parts.size());
  return parts[size_t((int(at - parts.begin()) + step + count) % count)];
}

// A sub-target exists only while the target is a capital ship; it follows
// the ship's own order, and Target::next keeps it when it lands on the same
// ship again and takes the first component of another ship.
TEST_F(TargetTest, SubTargetsOfCapitalShips) {
  components.clear();
  FlightHooks::services().nextSubTarget = [](Object* ship, Object* part) { return componentBeside(ship, part, 1); };
  FlightHooks::services().prevSubTarget = [](Object* ship, Object* part) { return componentBeside(ship, part, -1); };
  FlightHooks::services().sphereVisible = frontOnly;
  SpaceObject* owner = add("owner", 1, 0.0f);
  SpaceObject* carrier = makeObject("carrier", OBJECT_CAPITAL_SHIP, 2, Vector(50.0f, 0.0f, 0.0f));
  SpaceObject* cruiser = makeObject("cruiser", OBJECT_CAPITAL_SHIP, 2, Vector(-100.0f, 0.0f, 0.0f));
  ASSERT_TRUE(SpaceflightWorld::addObject(carrier, SpaceflightWorld::kShips));
  ASSERT_TRUE(SpaceflightWorld::addObject(cruiser, SpaceflightWorld::kShips));
  SpaceObject* fighter = add("fighter", 2, -20.0f);
  SpaceObject* bridge = makeObject("bridge", OBJECT_CAPSHIP_COMPONENT);
  SpaceObject* engine = makeObject("engine", OBJECT_CAPSHIP_COMPONENT);
  SpaceObject* gun = makeObject("gun", OBJECT_CAPSHIP_COMPONENT);
  SpaceObject* tower = makeObject("tower", OBJECT_CAPSHIP_COMPONENT);
  components[carrier] = {bridge, engine, gun};
  components[cruiser] = {tower};
  Target& target = owner->getTarget();

  target.setTarget(carrier, false);
  EXPECT_EQ(target.getSubTarget(), nullptr);  // not asked for
  target.setTarget(cruiser, true);
  EXPECT_EQ(target.getSubTarget(), tower);
  target.setTarget(carrier, true);
  EXPECT_EQ(target.getSubTarget(), bridge);
  target.nextSubTarget();
  EXPECT_EQ(target.getSubTarget(), engine);
  target.nextSubTarget();
  target.nextSubTarget();
  EXPECT_EQ(target.getSubTarget(), bridge);
  target.previousSubTarget();
  EXPECT_EQ(target.getSubTarget(), gun);
  target.setSubTargetFrom(bridge, false);
  EXPECT_EQ(target.getSubTarget(), engine);

  // Only the carrier in view: next lands on it again and keeps the engine.
  target.setSelectionMode(false);
  target.next();
  EXPECT_EQ(target.getTarget(), carrier);
  EXPECT_EQ(target.getSubTarget(), engine);
  // Another capital ship comes into view beyond it: its first component;
  // then back to the carrier, which starts from its first again.
  place(cruiser, "cruiser", 2, Vector(100.0f, 0.0f, 0.0f));
  target.next();
  EXPECT_EQ(target.getTarget(), cruiser);
  EXPECT_EQ(target.getSubTarget(), tower);
  target.next();
  EXPECT_EQ(target.getTarget(), carrier);
  EXPECT_EQ(target.getSubTarget(), bridge);

  // Any other target has none, also when asked to cycle.
  target.setTarget(fighter, true);
  EXPECT_EQ(target.getSubTarget(), nullptr);
  target.nextSubTarget();
  EXPECT_EQ(target.getSubTarget(), nullptr);
  // A capital ship that goes dormant takes its component with it.
  target.setTarget(carrier, true);
  carrier->deactivate();
  EXPECT_EQ(target.getSubTarget(), nullptr);
  EXPECT_EQ(target.getTarget(), nullptr);
  for (SpaceObject* part : {bridge, engine, gun, tower}) delete part;
}

TEST_F(TargetTest, InterceptTimes) {
  struct Case {
    const char* name;
    Vector position;
    Vector velocity;
    float speed;
    int32_t answer;
    float time;  // |aim point| / speed for a target at rest
  };
  const Case cases[] = {
      {"at rest at 100", Vector(100.0f, 0.0f, 0.0f), Vector::zero, 50.0f, 0, 2.0f},
      {"at rest at 75", Vector(0.0f, 75.0f, 0.0f), Vector::zero, 50.0f, 0, 1.5f},
      {"a faster runaway", Vector(100.0f, 0.0f, 0.0f), Vector(60.0f, 0.0f, 0.0f), 50.0f, -1, 0.0f},
      {"a still gun", Vector(10.0f, 0.0f, 0.0f), Vector::zero, 0.0f, -1, 0.0f},
  };
  SpaceObject* shooter = makeObject("shooter");
  for (const Case& c : cases) {
    Vector aim;
    EXPECT_EQ(shooter->getTarget().interceptTime(c.speed, 0.0f, c.position, c.velocity, aim, Target::kIterations,
                                                 Target::kTolerance, 0.5f),
              c.answer)
        << c.name;
    for (float value : {aim.x, aim.y, aim.z}) EXPECT_TRUE(std::isfinite(value)) << c.name;
    if (c.answer == 0) {
      EXPECT_NEAR(std::sqrt(aim.lengthSquared()) / c.speed, c.time, 0.01f) << c.name;
    }
  }
  // The runaway's estimate stands beyond the 100-s limit's bracket.
  Vector aim;
  shooter->getTarget().interceptTime(50.0f, 0.0f, Vector(100.0f, 0.0f, 0.0f), Vector(60.0f, 0.0f, 0.0f), aim, 9, 0.05f,
                                     1.0f);
  EXPECT_GT((aim.x - 100.0f) / 60.0f, 99.0f);
  delete shooter;
}

TEST_F(TargetTest, TheAimErrorLeadsOnlyAControlledShooter) {
  SpaceObject* shooter = makeObject("shooter");
  Vector aim;
  const Vector at(100.0f, 0.0f, 0.0f);
  ASSERT_EQ(shooter->getTarget().interceptTime(50.0f, 0.0f, at, Vector::zero, aim, 9, 0.05f, 0.5f), 0);
  EXPECT_EQ(aim.x, 100.0f);
  EXPECT_EQ(aim.z, 0.0f);
  attachIdle(shooter);
  ASSERT_EQ(shooter->getTarget().interceptTime(50.0f, 0.0f, at, Vector::zero, aim, 9, 0.05f, 0.5f), 0);
  // (1 - 0.5) x 2 s x 50 x 0.2 along the aim error's forward axis (+z).
  EXPECT_FLOAT_EQ(aim.z, 10.0f);
  ASSERT_EQ(shooter->getTarget().interceptTime(50.0f, 0.0f, at, Vector::zero, aim, 9, 0.05f, 1.0f), 0);
  EXPECT_EQ(aim.z, 0.0f);
  delete shooter;
}

TEST_F(TargetTest, TheAimErrorTurnsWithEveryStep) {
  steps(32);
  Vector forward;
  Target::getAimError().getForward(forward);
  // A second's turn: 15 degrees about y and 10 about x, step by step.
  Xform expected;
  for (int i = 0; i < 32; ++i) {
    expected.rotateY(kStep * Target::kAimErrorYawRate);
    expected.rotateX(kStep * Target::kAimErrorPitchRate);
  }
  Vector want;
  expected.getForward(want);
  EXPECT_EQ(forward.x, want.x);
  EXPECT_EQ(forward.y, want.y);
  EXPECT_EQ(forward.z, want.z);
  EXPECT_NE(forward.z, 1.0f);
}

}  // namespace
