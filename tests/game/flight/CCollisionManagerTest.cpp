// The collision pass on scenes of simple flight objects: each test object
// carries the type code of the kind it stands for, a sphere, and records
// what the pass does to it (hit tests, impacts, damage, collisions) in one
// shared log, so the order of the pass is visible.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/engine/MemoryBlockManager.h"
#include "engine/graphics/Random.h"
#include "game/flight/CCollisionManager.h"
#include "game/flight/BulletFixture.h"
#include "game/flight/CollisionQuery.h"
#include "game/flight/FlightFixture.h"
#include "game/flight/MissileFixture.h"

namespace {

std::vector<std::string>* eventLog = nullptr;

void note(const std::string& text) {
  if (eventLog != nullptr) eventLog->push_back(text);
}

// What the last impact and the last explosion saw: the clean-up destroys
// deactivated projectiles, so a test reads these instead of the objects.
Vector lastHitDirection;
Vector explodedVelocity;

std::string nameOf(const Object* object) {
  return object != nullptr && object->getName() != nullptr ? object->getName() : "-";
}

// A flight object of any type code.
class Thing : public SpaceObject {
 public:
  explicit Thing(int32_t type) : SpaceObject(type, nullptr) {}

  int32_t hitTest(CollisionQuery* query) override {
    if (recordTests) note("test " + nameOf(this) + " " + nameOf(query->other));
    if (scripted) {
      query->firstHit = this;
      query->secondHit = query->other;
      query->timeOfContact = scriptedTime;
      query->mode = scriptedMode;
      return 1;
    }
    return SpaceObject::hitTest(query);
  }
  void hit(Object* other, const Vector& direction) override {
    note("hit " + nameOf(this) + " " + nameOf(other));
    lastHitDirection = direction;
  }
  void takeDamage(const Vector& point, const DamageRecord& record) override {
    note("damage " + nameOf(this) + " " + std::to_string(int64_t(record.amount)) + " from " + nameOf(record.source) +
         " flags " + std::to_string(record.shieldsApply) + std::to_string(record.armorApply) +
         std::to_string(record.third));
    SpaceObject::takeDamage(point, record);
  }
  void onCollision(Object* other, const Vector* contact) override {
    note("collide " + nameOf(this) + " " + nameOf(other));
    if (contact != nullptr) lastContact = *contact;
  }
  void deactivate() override {
    note("deactivate " + nameOf(this));
    SpaceObject::deactivate();
  }

  bool recordTests = false;
  bool scripted = false;
  float scriptedTime = 0.0f;
  int32_t scriptedMode = CollisionQuery::kResolveMotion;
  Vector lastContact;
};

// Records the notices the routines give a control.
class NoticeControl : public SpaceControl {
 public:
  void onHitBy(SpaceObject* shooter) override {
    note("hitBy " + nameOf(getOwner()) + " " + nameOf(shooter));
    SpaceControl::onHitBy(shooter);
  }
  void onTargetHit(Object* victim) override { note("targetHit " + nameOf(getOwner()) + " " + nameOf(victim)); }
  void onCollision(Object* other) override { note("controlCollide " + nameOf(getOwner()) + " " + nameOf(other)); }
};

Object* recordExplosion(int32_t type, SpaceObject* at) {
  note("explode " + nameOf(at) + " " + std::to_string(type));
  explodedVelocity = at->getVelocity();
  return nullptr;
}

class CCollisionManagerTest : public FlightFixture {
 protected:
  void SetUp() override {
    FlightFixture::SetUp();
    eventLog = &events;
    // The world was installed before the hooks: join it now, as a world
    // installed after Game::init would have done itself.
    CCollisionManager::installHooks();
    CCollisionManager::install();
    FlightHooks::services().createExplosion = recordExplosion;
  }
  void TearDown() override {
    eventLog = nullptr;
    FlightFixture::TearDown();
    EXPECT_FALSE(CCollisionManager::isInstalled());
  }

  // A thing of the type with a sphere, at a place, moving, in a list, with
  // a pilot index.
  static Thing* add(const char* name, int32_t type, int32_t list, Vector position, Vector velocity = Vector::zero,
                    float radius = 5.0f, int32_t pilot = 0) {
    auto* thing = new (MM_HERE) Thing(type);
    place(thing, name, 12, position);
    giveSphere(thing, radius);
    thing->setVelocity(velocity);
    thing->pilotIndex = pilot;
    EXPECT_TRUE(SpaceflightWorld::addObject(thing, list)) << name;
    return thing;
  }
  static Vector positionOf(const Object* object) {
    const Xform& world = object->getWorld();
    return Vector(world.m[3], world.m[7], world.m[11]);
  }
  static void pass() { CCollisionManager::process(kStep); }
  std::vector<std::string> taken(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& e : events) {
      if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
    }
    return out;
  }

  std::vector<std::string> events;
};

TEST_F(CCollisionManagerTest, InstallFillsBothOrdersOfTheListedPairsAndMakesThePools) {
  const CCollisionManager::CollisionRoutine empty = CCollisionManager::getRoutine(OBJECT_SHIP, OBJECT_CARGO);
  ASSERT_NE(empty, nullptr);
  struct Pair {
    int32_t a;
    int32_t b;
  };
  const Pair listed[] = {{6, 7},  {6, 10}, {6, 13}, {6, 29},  {7, 7},
                         {7, 10}, {7, 13}, {7, 29}, {29, 29}};
  for (const Pair& p : listed) {
    EXPECT_NE(CCollisionManager::getRoutine(p.a, p.b), empty) << p.a << " " << p.b;
    EXPECT_EQ(CCollisionManager::getRoutine(p.a, p.b), CCollisionManager::getRoutine(p.b, p.a)) << p.a << " " << p.b;
  }
  EXPECT_EQ(CCollisionManager::getRoutine(6, 6), empty);
  EXPECT_EQ(CCollisionManager::getRoutine(0, 41), empty);
  EXPECT_EQ(CCollisionManager::getRoutine(-1, 6), nullptr);
  EXPECT_EQ(CCollisionManager::getRoutine(6, 42), nullptr);

  ASSERT_NE(CCollisionManager::getScheduleStructPool(), nullptr);
  ASSERT_NE(CCollisionManager::getScheduleItemPool(), nullptr);
  EXPECT_STREQ(CCollisionManager::getScheduleStructPool()->getName(), "ScheduleStruct MBM");
  EXPECT_STREQ(CCollisionManager::getScheduleItemPool()->getName(), "ScheduleItem MBM");
  EXPECT_EQ(CCollisionManager::getScheduleStructPool()->getChunkCount(), 1);
  EXPECT_EQ(CCollisionManager::getScheduleItemPool()->getUsedCount(), 0);

  // The world's remove takes the module down with it.
  SpaceflightWorld::remove();
  EXPECT_FALSE(CCollisionManager::isInstalled());
  EXPECT_EQ(CCollisionManager::getScheduleStructPool(), nullptr);
  SpaceflightWorld::install();
  EXPECT_TRUE(CCollisionManager::isInstalled());
}

// The pairs in the order of the loops: list 0 with itself, 0 x 1, 0 x 2,
// then 2 x 1; with the broad phase the same order, less the far object's
// pairs.
TEST_F(CCollisionManagerTest, PairsRunInListOrderWithAndWithoutTheBroadPhase) {
  std::vector<Thing*> things = {
      add("s0", OBJECT_SHIP, 0, Vector(0, 0, 0)),      add("s1", OBJECT_SHIP, 0, Vector(100, 0, 0)),
      add("s2", OBJECT_SHIP, 0, Vector(0, 100, 0)),    add("far", OBJECT_SHIP, 0, Vector(5000, 0, 0)),
      add("b0", OBJECT_BULLET, 1, Vector(0, 0, 100)),  add("b1", OBJECT_BULLET, 1, Vector(100, 100, 0)),
      add("m0", OBJECT_MISSILE, 2, Vector(50, 50, 50)), add("m1", OBJECT_MISSILE, 2, Vector(-50, 0, 0)),
  };
  things[6]->pilotIndex = 1;
  things[7]->pilotIndex = 2;
  // Spheres of 200 about points 100 apart: every pair but the far one's
  // touches, and has touched since before the step, so nothing bounces.
  for (Thing* thing : things) {
    thing->recordTests = true;
    if (thing != things[3]) giveSphere(thing, 200.0f);
  }

  const std::vector<std::string> expected = {
      "test s0 s1",  "test s0 s2",  "test s0 far", "test s1 s2",  "test s1 far", "test s2 far",
      "test s0 b0",  "test s0 b1",  "test s1 b0",  "test s1 b1",  "test s2 b0",  "test s2 b1",
      "test far b0", "test far b1", "test s0 m0",  "test s0 m1",  "test s1 m0",  "test s1 m1",
      "test s2 m0",  "test s2 m1",  "test far m0", "test far m1", "test m0 b0",  "test m0 b1",
      "test m1 b0",  "test m1 b1",
  };
  CCollisionManager::setBroadPhase(false);
  pass();
  EXPECT_EQ(taken("test"), expected);
  EXPECT_EQ(CCollisionManager::getPairStepCount(), 26);

  events.clear();
  CCollisionManager::setBroadPhase(true);
  pass();
  std::vector<std::string> near;
  for (const std::string& e : expected) {
    if (e.find("far") == std::string::npos) near.push_back(e);
  }
  EXPECT_EQ(taken("test"), near);
}

// Two ships of equal mass meeting head on along x while both drift in y.
TEST_F(CCollisionManagerTest, EqualMassHeadOnBounceSwapsTheNormalComponents) {
  for (bool broad : {false, true}) {
    SCOPED_TRACE(broad ? "broad phase" : "all pairs");
    events.clear();
    CCollisionManager::setBroadPhase(broad);
    Thing* a = add("a", OBJECT_SHIP, 0, Vector(-4, 0, 0), Vector(64, 16, 2));
    Thing* b = add("b", OBJECT_SHIP, 0, Vector(4, 0, 0), Vector(-64, 16, 2));
    NoticeControl* control = new (MM_HERE) NoticeControl;
    a->setControl(control);
    pass();
    EXPECT_EQ(a->getVelocity().x, -64.0f);
    EXPECT_EQ(b->getVelocity().x, 64.0f);
    EXPECT_EQ(a->getVelocity().y, 16.0f);
    EXPECT_EQ(b->getVelocity().y, 16.0f);
    EXPECT_EQ(a->getVelocity().z, 2.0f);
    EXPECT_EQ(b->getVelocity().z, 2.0f);
    // Back to the contact (centres 10 apart), then away for the rest of the
    // step: symmetric about the middle.
    EXPECT_LT(positionOf(a).x, -4.0f);
    EXPECT_FLOAT_EQ(positionOf(a).x, -positionOf(b).x);
    EXPECT_EQ(taken("collide"), (std::vector<std::string>{"collide b a", "collide a b"}));
    EXPECT_EQ(taken("controlCollide"), std::vector<std::string>{"controlCollide a b"});
    // The routine gets the second object of the pair first, and the normal
    // points from the routine's second argument (a) towards its first (b).
    EXPECT_NEAR(b->lastContact.x, 1.0f, 1e-6f);
    EXPECT_NEAR(a->lastContact.x, -1.0f, 1e-6f);
    SpaceflightWorld::removeObject(a, 0, true);
    SpaceflightWorld::removeObject(b, 0, true);
  }
}

TEST_F(CCollisionManagerTest, PairsThatAlreadyOverlappedDoNotBounce) {
  Thing* a = add("a", OBJECT_SHIP, 0, Vector(-2, 0, 0), Vector(1, 0, 0));
  Thing* b = add("b", OBJECT_SHIP, 0, Vector(2, 0, 0), Vector(-1, 0, 0));
  pass();
  EXPECT_EQ(CCollisionManager::getHitTestCount(), 1);
  EXPECT_EQ(a->getVelocity().x, 1.0f);
  EXPECT_EQ(b->getVelocity().x, -1.0f);
  EXPECT_EQ(positionOf(a).x, -2.0f);
  EXPECT_EQ(positionOf(b).x, 2.0f);
  EXPECT_TRUE(events.empty());
}

TEST_F(CCollisionManagerTest, AnObjectWithCollisionFlagClearPassesThrough) {
  struct Case {
    const char* name;
    bool clearA;
    bool clearB;
    int32_t hitTests;
  };
  const Case cases[] = {{"both collide", false, false, 1}, {"a clear", true, false, 0}, {"b clear", false, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events.clear();
    Thing* a = add("a", OBJECT_SHIP, 0, Vector(-4, 0, 0), Vector(64, 0, 0));
    Thing* b = add("b", OBJECT_SHIP, 0, Vector(4, 0, 0), Vector(-64, 0, 0));
    if (c.clearA) a->setFlag(SpaceObject::kFlagCollides, 0);
    if (c.clearB) b->setFlag(SpaceObject::kFlagCollides, 0);
    pass();
    EXPECT_EQ(CCollisionManager::getHitTestCount(), c.hitTests);
    EXPECT_EQ(a->getVelocity().x, c.hitTests != 0 ? -64.0f : 64.0f);
    EXPECT_EQ(taken("collide").size(), c.hitTests != 0 ? 2u : 0u);
    SpaceflightWorld::removeObject(a, 0, true);
    SpaceflightWorld::removeObject(b, 0, true);
  }
}

// A missile meets a ship: the ship bounces, the missile keeps its velocity,
// is deactivated, and explodes once in the clean-up of the same pass.
TEST_F(CCollisionManagerTest, MissileKeepsItsVelocityAndExplodesOnceInTheCleanUp) {
  Thing* ship = add("ship", OBJECT_SHIP, 0, Vector(4, 0, 0), Vector(-10, 0, 0));
  Thing* missile = add("missile", OBJECT_MISSILE, 2, Vector(-1, 0, 0), Vector(300, 0, 0), 1.0f);
  missile->finalExplosion = 17;
  // Killed, it would also start its death explosion.
  missile->setFlag(SpaceObject::kFlagVulnerable, 0);
  pass();
  EXPECT_EQ(explodedVelocity.x, 300.0f) << "never overwritten by the exchange";
  EXPECT_GT(ship->getVelocity().x, -10.0f);
  EXPECT_FALSE(listed(2, missile));
  const std::vector<std::string> expected = {
      "hit missile ship", "damage missile 99999 from ship flags 010", "deactivate missile", "explode missile 17"};
  EXPECT_EQ(events, expected);
  events.clear();
  pass();
  EXPECT_TRUE(events.empty());
}

// A deactivated missile that met nothing still explodes in the clean-up,
// once; an inactive bullet just goes.
TEST_F(CCollisionManagerTest, CleanUpExplodesInactiveMissilesAndDropsInactiveBullets) {
  Thing* bullet = add("bullet", OBJECT_BULLET, 1, Vector(0, 0, 0));
  Thing* keep = add("keep", OBJECT_MISSILE, 2, Vector(100, 0, 0));
  Thing* missile = add("missile", OBJECT_MISSILE, 2, Vector(200, 0, 0));
  Thing* decoy = add("decoy", OBJECT_DECOY, 2, Vector(300, 0, 0));
  missile->finalExplosion = 4;
  bullet->deactivate();
  missile->deactivate();
  decoy->deactivate();
  events.clear();
  pass();
  EXPECT_EQ(events, std::vector<std::string>{"explode missile 4"});
  EXPECT_EQ(list(1).getCount(), 0);
  ASSERT_EQ(list(2).getCount(), 1);
  EXPECT_EQ(list(2).get(0), keep);
}

// Fixed parts (components, shield emitters, turrets) are never moved; the
// other object is pushed out and sent back.
TEST_F(CCollisionManagerTest, FixedPartsAreNeverMoved) {
  for (int32_t type : {OBJECT_CAPSHIP_COMPONENT, OBJECT_SHIELD_EMITTER, OBJECT_TURRET}) {
    for (bool fixedFirst : {true, false}) {
      SCOPED_TRACE(std::to_string(type) + (fixedFirst ? " fixed first" : " fixed second"));
      Thing* fixed = nullptr;
      Thing* ship = nullptr;
      // The first of list 0 runs the hit test.
      if (fixedFirst) {
        fixed = add("fixed", type, 0, Vector(0, 0, 0), Vector(0, 0, 5));
        ship = add("ship", OBJECT_SHIP, 0, Vector(9, 0, 0), Vector(-64, 0, 0));
      } else {
        ship = add("ship", OBJECT_SHIP, 0, Vector(9, 0, 0), Vector(-64, 0, 0));
        fixed = add("fixed", type, 0, Vector(0, 0, 0), Vector(0, 0, 5));
      }
      pass();
      EXPECT_EQ(positionOf(fixed).x, 0.0f);
      EXPECT_EQ(positionOf(fixed).y, 0.0f);
      EXPECT_EQ(positionOf(fixed).z, 0.0f);
      EXPECT_EQ(fixed->getVelocity().z, 5.0f);
      EXPECT_EQ(fixed->getVelocity().x, 0.0f);
      EXPECT_EQ(ship->getVelocity().x, 64.0f);
      // Back to the contact, then out by its radius along the line of
      // centres.
      EXPECT_GT(positionOf(ship).x, 10.0f);
      SpaceflightWorld::removeObject(fixed, 0, true);
      SpaceflightWorld::removeObject(ship, 0, true);
    }
  }
}

TEST_F(CCollisionManagerTest, ABulletAndAMissileOfOneShooterPassThroughEachOther) {
  struct Case {
    int32_t bulletShooter;
    int32_t missileShooter;
    bool collide;
  };
  const Case cases[] = {{5, 5, false}, {5, 6, true}, {0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bulletShooter) + " " + std::to_string(c.missileShooter));
    events.clear();
    Thing* missile = add("missile", OBJECT_MISSILE, 2, Vector(0, 0, 0), Vector::zero, 2.0f, c.missileShooter);
    Thing* bullet = add("bullet", OBJECT_BULLET, 1, Vector(0, 0, 1), Vector(0, 0, 320), 0.5f, c.bulletShooter);
    missile->setFlag(SpaceObject::kFlagVulnerable, 0);
    EXPECT_EQ(CCollisionManager::canCollide(missile, bullet), c.collide);
    EXPECT_EQ(CCollisionManager::canCollide(bullet, missile), c.collide);
    pass();
    // The routine deactivates the bullet only; the missile takes damage.
    EXPECT_EQ(listed(1, bullet), !c.collide);
    if (c.collide) {
      EXPECT_EQ(taken("damage"), std::vector<std::string>{"damage missile 99999 from bullet flags 010"});
    } else {
      EXPECT_TRUE(events.empty());
      SpaceflightWorld::removeObject(bullet, 1, true);
    }
    SpaceflightWorld::removeObject(missile, 2, true);
  }
}

// The bullet-missile routine tells the bullet's shooter, but only while the
// shooter exists.
TEST_F(CCollisionManagerTest, BulletMissileRoutineTellsOnlyAShooterThatExists) {
  Thing* shooter = add("shooter", OBJECT_SHIP, 0, Vector(0, 0, -1000), Vector::zero, 5.0f, 9);
  shooter->setControl(new (MM_HERE) NoticeControl);
  // Mission loaders enter ships in the registry, the world does not.
  ASSERT_TRUE(ObjectRegistry::add(shooter));
  ASSERT_EQ(ObjectRegistry::findByExtraId(9), shooter);
  for (bool shooterAlive : {true, false}) {
    SCOPED_TRACE(shooterAlive ? "shooter alive" : "shooter gone");
    events.clear();
    if (!shooterAlive) {
      ASSERT_TRUE(SpaceflightWorld::removeObject(shooter, 0, true));
    }
    Thing* missile = add("missile", OBJECT_MISSILE, 2, Vector(0, 0, 0), Vector::zero, 2.0f, 4);
    add("bullet", OBJECT_BULLET, 1, Vector(0, 0, 1), Vector(0, 0, 320), 0.5f, 9);
    missile->setFlag(SpaceObject::kFlagVulnerable, 0);
    pass();
    std::vector<std::string> expected;
    if (shooterAlive) expected.push_back("targetHit shooter missile");
    expected.push_back("damage missile 99999 from bullet flags 010");
    expected.push_back("deactivate bullet");
    EXPECT_EQ(events, expected);
    EXPECT_EQ(list(1).getCount(), 0);
    SpaceflightWorld::removeObject(missile, 2, true);
  }
}

TEST_F(CCollisionManagerTest, BulletOnAShipHitsItAndNotifiesBothSides) {
  Thing* shooter = add("shooter", OBJECT_SHIP, 0, Vector(0, 0, -1000), Vector::zero, 5.0f, 9);
  shooter->setControl(new (MM_HERE) NoticeControl);
  ASSERT_TRUE(ObjectRegistry::add(shooter));
  Thing* ship = add("ship", OBJECT_SHIP, 0, Vector(0, 0, 0));
  ship->setControl(new (MM_HERE) NoticeControl);
  Thing* bullet = add("bullet", OBJECT_BULLET, 1, Vector(0, 0, -5.2f), Vector(0, 0, 320), 0.5f, 9);
  pass();
  const std::vector<std::string> expected = {"hit bullet ship", "hitBy ship shooter", "targetHit shooter ship",
                                             "deactivate bullet"};
  EXPECT_EQ(events, expected);
  // The direction points from the ship's centre towards the bullet.
  EXPECT_NEAR(lastHitDirection.z, -1.0f, 1e-5f);
  EXPECT_FALSE(listed(1, bullet));
}

// Centres that coincide at the contact give a unit normal from the relative
// motion; masses that sum to 0 exchange nothing.
TEST_F(CCollisionManagerTest, DegenerateContactsStayFinite) {
  Thing* a = add("a", OBJECT_SHIP, 0, Vector(0, 0, 0), Vector(32, 0, 0), 1.0f);
  Thing* b = add("b", OBJECT_SHIP, 0, Vector(0, 0, 0), Vector(-32, 0, 0), 1.0f);
  a->scripted = true;
  pass();
  ASSERT_EQ(taken("collide").size(), 2u);
  EXPECT_NEAR(a->lastContact.lengthSquared(), 1.0f, 1e-6f);
  EXPECT_NEAR(b->lastContact.lengthSquared(), 1.0f, 1e-6f);
  EXPECT_EQ(a->getVelocity().x, -32.0f);
  EXPECT_EQ(b->getVelocity().x, 32.0f);

  events.clear();
  a->setMass(5.0f);
  b->setMass(-5.0f);
  a->setVelocity(Vector(32, 1, 0));
  b->setVelocity(Vector(-32, 0, 0));
  pass();
  ASSERT_EQ(taken("collide").size(), 2u);
  EXPECT_EQ(a->getVelocity().x, 32.0f);
  EXPECT_EQ(a->getVelocity().y, 1.0f);
  EXPECT_EQ(b->getVelocity().x, -32.0f);
  EXPECT_TRUE(std::isfinite(positionOf(a).x));
  EXPECT_TRUE(std::isfinite(positionOf(b).x));
}

// A contact the hit test resolved itself (mode 1) only dispatches.
TEST_F(CCollisionManagerTest, AContactAlreadyResolvedOnlyDispatches) {
  Thing* a = add("a", OBJECT_SHIP, 0, Vector(0, 0, 0), Vector(1, 0, 0));
  Thing* b = add("b", OBJECT_SHIP, 0, Vector(9, 0, 0), Vector(-1, 0, 0));
  a->scripted = true;
  a->scriptedMode = CollisionQuery::kAlreadyResolved;
  a->scriptedTime = -0.01f;
  pass();
  EXPECT_EQ(taken("collide").size(), 2u);
  EXPECT_EQ(a->getVelocity().x, 1.0f);
  EXPECT_EQ(positionOf(b).x, 9.0f);
  EXPECT_EQ(CCollisionManager::getLastContact().mode, CollisionQuery::kAlreadyResolved);
  EXPECT_EQ(CCollisionManager::getLastContact().firstHit, a);
}

TEST_F(CCollisionManagerTest, APlainObjectInATestedListIsFatal) {
  for (bool broad : {false, true}) {
    CCollisionManager::setBroadPhase(broad);
    add("ship", OBJECT_SHIP, 0, Vector(0, 0, 0));
    auto* plain = new (MM_HERE) SpaceObject(OBJECT_PLAIN, nullptr);
    plain->setName("plain");
    plain->move(9000, 0, 0);
    ASSERT_TRUE(SpaceflightWorld::addObject(plain, 0));
    EXPECT_EXIT(pass(), testing::ExitedWithCode(1), "CCollisionManager::handleCollision - obj1 is a base object");
    SpaceflightWorld::removeObject(plain, 0, true);
  }
}

// A bounce carries b on into c within the same pass: the pair (b, c) is
// tested with b where the bounce left it, with or without the broad phase
// (whose boxes, made before the bounce, did not touch).
TEST_F(CCollisionManagerTest, AnObjectMovedByABounceMeetsItsLaterPairsInTheSamePass) {
  for (bool broad : {false, true}) {
    SCOPED_TRACE(broad ? "broad phase" : "all pairs");
    CCollisionManager::setBroadPhase(broad);
    Thing* a = add("a", OBJECT_SHIP, 0, Vector(0, 0, 0), Vector(64, 0, 0), 1.0f);
    Thing* b = add("b", OBJECT_SHIP, 0, Vector(0.9f, 0, 0), Vector::zero, 1.0f);
    Thing* c = add("c", OBJECT_SHIP, 0, Vector(3.95f, 0, 0), Vector::zero, 1.0f);
    pass();
    EXPECT_EQ(CCollisionManager::getHitTestCount(), 3);
    EXPECT_FLOAT_EQ(a->getVelocity().x, 0.0f);
    EXPECT_FLOAT_EQ(b->getVelocity().x, 0.0f);
    EXPECT_FLOAT_EQ(c->getVelocity().x, 64.0f);
    for (Thing* thing : {a, b, c}) SpaceflightWorld::removeObject(thing, 0, true);
  }
}

// Real bullets from the gun's bullet table: the pass never asks a bullet
// about the ship that fired it, while another ship in the same place is hit.
class CollisionWithBulletsTest : public BulletFixture {
 protected:
  void SetUp() override {
    BulletFixture::SetUp();
    installBullets();
    CCollisionManager::installHooks();
    CCollisionManager::install();
  }
};

TEST_F(CollisionWithBulletsTest, BulletsNeverHitTheirShooter) {
  SpaceObject* shooter = makeObject("shooter");
  SpaceObject* bystander = makeObject("bystander");
  giveSphere(shooter, 10.0f);
  giveSphere(bystander, 10.0f);
  ASSERT_TRUE(SpaceflightWorld::addObject(shooter, 0));
  ASSERT_TRUE(SpaceflightWorld::addObject(bystander, 0));
  Bullet* bullet = Bullet::spawn(0, 1.0f, shooter, Vector::zero, Vector::zero, Bullet::kSpinNone);
  ASSERT_NE(bullet, nullptr);
  ASSERT_EQ(bullet->getShooter(), shooter);
  // Fast enough to have come from outside both ships within the step.
  bullet->setVelocity(Vector(0, 0, 1000));
  EXPECT_FALSE(CCollisionManager::canCollide(shooter, bullet));
  EXPECT_FALSE(CCollisionManager::canCollide(bullet, shooter));
  EXPECT_TRUE(CCollisionManager::canCollide(bystander, bullet));
  CCollisionManager::process(kStep);
  // The two ships (touching since before the step) and the bystander with
  // the bullet.
  EXPECT_EQ(CCollisionManager::getHitTestCount(), 2);
  EXPECT_EQ(list(1).getCount(), 0);
  EXPECT_LT(bystander->hitPoints, SpaceObject::kInitialHitPoints);
  EXPECT_EQ(shooter->hitPoints, SpaceObject::kInitialHitPoints);
}

// The same for a missile and the object that launched it.
class CollisionWithMissilesTest : public MissileFixture {
 protected:
  void SetUp() override {
    MissileFixture::SetUp();
    installMissiles();
    CCollisionManager::installHooks();
    CCollisionManager::install();
  }
};

TEST_F(CollisionWithMissilesTest, MissilesNeverHitTheirLauncher) {
  SpaceObject* launcher = makeObject("launcher");
  SpaceObject* bystander = makeObject("bystander");
  giveSphere(launcher, 10.0f);
  giveSphere(bystander, 10.0f);
  ASSERT_TRUE(SpaceflightWorld::addObject(launcher, 0));
  ASSERT_TRUE(SpaceflightWorld::addObject(bystander, 0));
  Missile* missile = Missile::launch(0, launcher, Vector(0, 0, 1000), Vector::zero, 0);
  ASSERT_NE(missile, nullptr);
  ASSERT_EQ(missile->getLauncher(), launcher);
  EXPECT_FALSE(CCollisionManager::canCollide(launcher, missile));
  EXPECT_FALSE(CCollisionManager::canCollide(missile, launcher));
  EXPECT_TRUE(CCollisionManager::canCollide(bystander, missile));
  CCollisionManager::process(kStep);
  EXPECT_EQ(CCollisionManager::getHitTestCount(), 2);
  EXPECT_TRUE(flyingMissiles().empty());
  EXPECT_EQ(launcher->hitPoints, SpaceObject::kInitialHitPoints);
}

// A crowded random scene flown for a while: the broad phase gives the same
// world, the same events in the same order, and fewer hit tests.
class BroadPhaseTest : public CCollisionManagerTest {
 protected:
  void build(uint32_t seed) {
    RandomGenerator random(seed);
    const auto coordinate = [&random](float span) { return float(random.next() % 10000) / 10000.0f * span; };
    const auto vector = [&coordinate](float span) {
      return Vector(coordinate(span) - span / 2, coordinate(span) - span / 2, coordinate(span) - span / 2);
    };
    for (int32_t i = 0; i < 40; ++i) {
      const std::string name = "s" + std::to_string(i);
      const int32_t type = i == 7 ? OBJECT_TURRET : OBJECT_SHIP;
      Thing* ship = add(name.c_str(), type, 0, vector(300), vector(200), 4.0f + coordinate(8), i + 1);
      ship->setMass(5.0f + coordinate(20));
      if (i % 9 == 4) ship->setFlag(SpaceObject::kFlagCollides, 0);
    }
    for (int32_t i = 0; i < 150; ++i) {
      const std::string name = "b" + std::to_string(i);
      add(name.c_str(), OBJECT_BULLET, 1, vector(300), vector(1200), 0.5f, 1 + i % 40);
    }
    for (int32_t i = 0; i < 30; ++i) {
      const std::string name = "m" + std::to_string(i);
      const int32_t type = i % 5 == 0 ? OBJECT_DECOY : OBJECT_MISSILE;
      add(name.c_str(), type, 2, vector(300), vector(600), 1.0f + coordinate(2), 1 + i % 40);
    }
    // Not a number: never sorted, never lost.
    Thing* lost = add("nan", OBJECT_SHIP, 0, Vector(std::numeric_limits<float>::quiet_NaN(), 0, 0));
    lost->setFlag(SpaceObject::kFlagVulnerable, 0);
  }
  struct Run {
    std::vector<std::string> events;
    uint64_t checksum;
    int64_t hitTests;
    int64_t pairSteps;
  };
  Run fly(bool broad, uint32_t seed) {
    SpaceflightWorld::remove();
    SpaceflightWorld::install();
    events.clear();
    seedRandom(kSeed);
    // Both runs number their objects alike: the checksum reads the ids.
    Object::resetIdCounter();
    build(seed);
    CCollisionManager::setBroadPhase(broad);
    Run run{{}, 0, 0, 0};
    for (int32_t i = 0; i < 12; ++i) {
      SpaceflightWorld::step(kStep);
      run.hitTests += CCollisionManager::getHitTestCount();
      run.pairSteps += CCollisionManager::getPairStepCount();
    }
    run.events = events;
    run.checksum = worldChecksum();
    return run;
  }
};

TEST_F(BroadPhaseTest, GivesTheSameResultsAsAllPairs) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    const Run plain = fly(false, seed);
    const Run broad = fly(true, seed);
    EXPECT_EQ(broad.events, plain.events);
    EXPECT_EQ(broad.checksum, plain.checksum);
    EXPECT_GT(taken("collide").size() + taken("hit ").size(), 0u) << "the scene should have contacts";
    EXPECT_LT(broad.pairSteps, plain.pairSteps / 4);
  }
}

}  // namespace
