// The collision routines of capital ships, their parts, cargo and
// capital-ship missiles, run on the demo carrier's real parts: who is hurt,
// who hears of the hit, which projectile is spent.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "databuild/CapsWriter.h"
#include "game/flight/CCollisionManager.h"
#include "game/flight/CapitalShip.h"
#include "game/flight/CapitalShipComponent.h"
#include "game/flight/MissileFixture.h"
#include "game/flight/ShieldEmitter.h"
#include "game/flight/Turret.h"

namespace {

std::vector<std::string>* notices = nullptr;

// Null objects and unnamed ones both read as "-", so an expected line can be written for either
// without a crash.
std::string nameOf(const Object* object) {
  return object != nullptr && object->getName() != nullptr ? object->getName() : "-";
}

void note(const std::string& text) {
  if (notices != nullptr) notices->push_back(text);
}

// A projectile or target of any type code that records what is done to it.
class Probe : public SpaceObject {
 public:
  explicit Probe(int32_t type) : SpaceObject(type, nullptr) {}
  // Records the call without passing it on, so a bullet probe does no damage; the tests see only
  // that the routine asked for the hit.
  void hit(Object* other, const Vector&) override { note("hit " + nameOf(this) + " " + nameOf(other)); }
  // Passes on to the base after noting, because the tests also read isActive().
  void deactivate() override {
    note("deactivate " + nameOf(this));
    SpaceObject::deactivate();
  }
  // The amount is cut to a whole number, so 30.0 reads "30". The source is the one in the damage
  // record, which need not be the shooter.
  void takeDamage(const Vector& point, const DamageRecord& record) override {
    note("damage " + nameOf(this) + " " + std::to_string(int64_t(record.amount)) + " from " + nameOf(record.source));
    SpaceObject::takeDamage(point, record);
  }
  void onCollision(Object* other, const Vector*) override { note("collide " + nameOf(this) + " " + nameOf(other)); }
};

// Lines start with the control's owner, the one who hears of the hit. The overrides do not call
// the base, so no AI reaction mixes into the events.
class NoticeControl : public SpaceControl {
 public:
  void onHitBy(SpaceObject* shooter) override { note("hitby " + nameOf(getOwner()) + " " + nameOf(shooter)); }
  void onTargetHit(Object* victim) override { note("targethit " + nameOf(getOwner()) + " " + nameOf(victim)); }
  void onCollision(Object* other) override { note("oncollision " + nameOf(getOwner()) + " " + nameOf(other)); }
};

class CapitalShipCollisionTest : public MissileFixture {
 protected:
  static constexpr int32_t kPilot = 2;

  void SetUp() override {
    MissileFixture::SetUp();
    notices = &events;
    // The carrier's files must be on disk before its constructor reads them by name.
    for (const databuild::CapsFile& file : databuild::demoCarrierFiles()) writeFile(file.path, file.bytes);
    CCollisionManager::install();
    carrier = new (MM_HERE) CapitalShip(databuild::kDemoCarrier, 0);
    carrier->setName("carrier");
    carrier->setControl(new (MM_HERE) NoticeControl);
    ASSERT_TRUE(SpaceflightWorld::addObject(carrier, SpaceflightWorld::kShips));
    // The names appear in the expected lines. The bridge is covered by emitter 0 and the hangar is
    // not, which the missile tests rely on.
    carrier->getComponent(0)->setName("bridge");
    carrier->getComponent(3)->setName("hangar");
    carrier->getEmitter(0)->setName("emitter");
    carrier->getTurret(0)->setName("turret");
    shooter = makeObject("shooter");
    shooter->pilotIndex = kPilot;
    shooter->setControl(new (MM_HERE) NoticeControl);
    // A bullet probe carries only a pilot number, so the shooter must be registered under the same
    // number to be told of its hits.
    ASSERT_TRUE(ObjectRegistry::add(shooter));
  }
  // Probes and the shooter were never added to the world, so they are deleted here; the carrier
  // was, and is left to the base fixture. The pointer is cleared before that fixture tears down,
  // so late callbacks write nothing.
  void TearDown() override {
    for (Probe* object : owned) delete object;
    delete shooter;
    notices = nullptr;
    CCollisionManager::remove();
    MissileFixture::TearDown();
  }

  Probe* probe(const char* name, int32_t type, int32_t pilot = kPilot) {
    auto* object = new (MM_HERE) Probe(type);
    object->setName(name);
    object->pilotIndex = pilot;
    owned.push_back(object);
    return object;
  }
  // Runs the table's routine as the pass does: smaller type code first.
  static void run(Object* a, Object* b) {
    Vector normal(0, 0, 1);
    // Both orders of a pair look up the same routine, which expects its arguments in type order;
    // without the swap it would take one object for the other.
    if (a->getObjectType() > b->getObjectType()) std::swap(a, b);
    CCollisionManager::getRoutine(a->getObjectType(), b->getObjectType())(a, b, normal);
  }
  // The caller deletes the missile. It holds its shooter directly, so no pilot number is needed.
  Missile* missile(int32_t type) {
    auto* made = new Missile(type, shooter);
    made->setName("missile");
    return made;
  }

  std::vector<std::string> events;
  CapitalShip* carrier = nullptr;
  SpaceObject* shooter = nullptr;
  std::vector<Probe*> owned;
};

TEST_F(CapitalShipCollisionTest, TheNewPairsHaveRoutinesInBothOrders) {
  // A pair with no routine of its own still yields a callable one, so this pair serves as the
  // reference for "nothing to do".
  const CCollisionManager::CollisionRoutine empty = CCollisionManager::getRoutine(OBJECT_SHIP, OBJECT_CARGO);
  const int32_t pairs[][2] = {{6, 16}, {6, 17}, {6, 18}, {6, 30}, {6, 32}, {7, 16},
                              {7, 17}, {7, 18}, {7, 30}, {7, 32}, {29, 32}, {31, 32}};
  for (const auto& p : pairs) {
    EXPECT_NE(CCollisionManager::getRoutine(p[0], p[1]), empty) << p[0] << " " << p[1];
    EXPECT_EQ(CCollisionManager::getRoutine(p[0], p[1]), CCollisionManager::getRoutine(p[1], p[0]));
  }
  // A fighter on a part or the hull bounces without a routine.
  for (int32_t part : {16, 17, 18, 31}) EXPECT_EQ(CCollisionManager::getRoutine(29, part), empty) << part;
}

TEST_F(CapitalShipCollisionTest, BulletsOnPartsTellTheShipAndHurtOnlyEmittersAndTurrets) {
  struct Case {
    Object* part;
    std::vector<std::string> expected;
  };
  // The carrier hears first, then the shooter, and the bullet is spent last. The hangar's list has
  // no "hit" line, since bullets do not hurt components.
  const std::vector<Case> cases = {
      {carrier->getComponent(3),
       {"hitby carrier shooter", "targethit shooter carrier", "deactivate bullet"}},
      {carrier->getEmitter(0),
       {"hitby carrier shooter", "targethit shooter carrier", "hit bullet emitter", "deactivate bullet"}},
      {carrier->getTurret(0),
       {"hitby carrier shooter", "targethit shooter carrier", "hit bullet turret", "deactivate bullet"}},
  };
  for (const Case& c : cases) {
    events.clear();
    run(probe("bullet", OBJECT_BULLET), c.part);
    EXPECT_EQ(events, c.expected) << nameOf(c.part);
    // Without a shooter nobody hears of it.
    events.clear();
    // Pilot 0 matches no registered shooter, yet the bullet must still be spent.
    run(probe("bullet", OBJECT_BULLET, 0), c.part);
    EXPECT_EQ(events.back(), "deactivate bullet");
    for (const std::string& e : events) EXPECT_EQ(e.find("hitby"), std::string::npos) << e;
  }
}

TEST_F(CapitalShipCollisionTest, BulletsOnCargoAndCapshipMissiles) {
  run(probe("bullet", OBJECT_BULLET), probe("cargo", OBJECT_CARGO));
  EXPECT_EQ(events, (std::vector<std::string>{"hit bullet cargo", "deactivate bullet"}));
  events.clear();
  // Unlike cargo, a capital-ship missile counts as a target hit for the shooter.
  run(probe("bullet", OBJECT_BULLET), probe("torpedo", OBJECT_CAPSHIP_MISSILE));
  EXPECT_EQ(events, (std::vector<std::string>{"hit bullet torpedo", "targethit shooter torpedo", "deactivate bullet"}));
}

TEST_F(CapitalShipCollisionTest, CapshipMissilesRamShipsAndCapitalShips) {
  Probe* fighter = probe("fighter", OBJECT_SHIP);
  fighter->setControl(new (MM_HERE) NoticeControl);
  run(fighter, probe("torpedo", OBJECT_CAPSHIP_MISSILE));
  EXPECT_EQ(events, (std::vector<std::string>{"collide fighter torpedo", "hit torpedo fighter",
                                              "oncollision fighter torpedo"}));
  events.clear();
  Probe* torpedo = probe("torpedo", OBJECT_CAPSHIP_MISSILE);
  run(torpedo, carrier);
  // The carrier hears the torpedo itself as its attacker, and the torpedo then takes the 99999
  // with the carrier as source.
  EXPECT_EQ(events, (std::vector<std::string>{"hit torpedo carrier", "hitby carrier torpedo",
                                              "damage torpedo 99999 from carrier"}));
  EXPECT_TRUE(torpedo->isActive()) << "left to its own death";
}

// A missile hurts a component only when it is made for components and the
// component's emitter is gone; it is spent in every case.
TEST_F(CapitalShipCollisionTest, MissilesOnComponentsNeedTheComponentFlagAndNoEmitter) {
  // Types 1 and 2 do the same damage and differ only in this flag, so the flag alone explains the
  // different results.
  table.types[1].flags = Missile::kFlagComponent;
  table.types[1].damage = 40.0f;
  table.types[2].flags = 0;
  table.types[2].damage = 40.0f;
  installMissiles();
  struct Case {
    CapitalShipComponent* component;
    int32_t type;
    float damage;
  };
  CapitalShipComponent* bridge = carrier->getComponent(0);
  CapitalShipComponent* hangar = carrier->getComponent(3);
  // Flag and no emitter: 40. No flag: 0. Flag but emitter still up: 0.
  const Case cases[] = {{hangar, 1, 40.0f}, {hangar, 2, 0.0f}, {bridge, 1, 0.0f}};
  for (const Case& c : cases) {
    // Read anew for each case, as the hangar keeps the 40 points lost in the first.
    const float before = c.component->hitPoints;
    Missile* m = missile(c.type);
    events.clear();
    run(m, c.component);
    EXPECT_EQ(before - c.component->hitPoints, c.damage) << nameOf(c.component) << " " << c.type;
    EXPECT_FALSE(m->isActive());
    EXPECT_LE(m->hitPoints, 0.0f) << "spent";
    EXPECT_EQ(events, (std::vector<std::string>{"hitby carrier shooter", "targethit shooter carrier"}));
    delete m;
  }
  // Once the emitter is gone the bridge is open to such missiles.
  carrier->destroyPart(carrier->getEmitter(0));
  Missile* m = missile(1);
  run(m, bridge);
  // The earlier hit on the bridge took nothing, so this is 400 - 40.
  EXPECT_EQ(bridge->hitPoints, 360.0f);
  delete m;
}

TEST_F(CapitalShipCollisionTest, MissilesOnEmittersTurretsCargoAndCapshipMissiles) {
  table.types[1].damage = 30.0f;
  installMissiles();
  ShieldEmitter* emitter = carrier->getEmitter(0);
  Missile* m = missile(1);
  run(m, emitter);
  // One hit of 30 from 150; an emitter needs no component flag on the missile.
  EXPECT_EQ(emitter->hitPoints, 120.0f);
  EXPECT_EQ(events, (std::vector<std::string>{"hitby carrier shooter", "targethit shooter carrier"}));
  EXPECT_FALSE(m->isActive());
  delete m;
  for (int32_t type : {OBJECT_CARGO, OBJECT_CAPSHIP_MISSILE}) {
    events.clear();
    Missile* other = missile(1);
    run(other, probe("target", type));
    // The damage names the missile as source, not its shooter, and no control is told.
    EXPECT_EQ(events, (std::vector<std::string>{"damage target 30 from missile"})) << type;
    EXPECT_FALSE(other->isActive());
    delete other;
  }
}

}  // namespace
