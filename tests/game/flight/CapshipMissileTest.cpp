// Capital-ship missiles: the FORM CMIS reader, the ram, damage through the
// armour, the saved state, and the missile's control.
#include "game/flight/CapshipMissile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "databuild/CmisWriter.h"
#include "game/flight/Armor.h"
#include "game/flight/CCollisionManager.h"
#include "game/flight/CapshipMissileControl.h"
#include "game/flight/Engines.h"
#include "game/flight/PowerPlant.h"
#include "game/flight/ShipFixture.h"

namespace {

// A control that notes the damage and collisions it hears.
class DamageLog : public SpaceControl {
 public:
  void onDamage(float amount) override { damage.push_back(amount); }
  void onCollision(Object* other) override { collisions.push_back(other); }
  std::vector<float> damage;
  std::vector<Object*> collisions;
};

class CapshipMissileTest : public ShipFixture {
 protected:
  void SetUp() override {
    ShipFixture::SetUp();
    writeHull();
  }
  void TearDown() override {
    for (CapshipMissile* missile : missiles) delete missile;
    missiles.clear();
    ShipFixture::TearDown();
  }

  // A torpedo on the test hull: damage 400, armour 40 in front and 10
  // elsewhere, explosions 3 and 4.
  static databuild::CmisSource torpedo() {
    databuild::CmisSource source;
    source.typeNumber = 7;
    source.damage = 400;
    source.appearance = "hull";
    source.mass = 50.0f;
    source.systems = {enginesSystem(fighterEngines())};
    databuild::ArmorSource armor;
    armor.values = {40.0f, 10.0f, 10.0f, 10.0f};
    source.armor = armor;
    source.explosions = {3, 4};
    return source;
  }
  void writeMissile(const std::string& name, const databuild::CmisSource& source) {
    writeFile(databuild::capshipMissilePath(name), databuild::capshipMissileFile(source));
  }
  // A missile of the source that the test deletes.
  CapshipMissile* load(const std::string& name, const databuild::CmisSource& source) {
    writeMissile(name, source);
    missiles.push_back(new (MM_HERE) CapshipMissile(name.c_str(), nullptr));
    return missiles.back();
  }
  // A fighter with shields 50/50 and armour 30 all round, under a DamageLog.
  Ship* target(DamageLog*& heard) {
    databuild::ShipSource source = fighterSource();
    source.systems = {enginesSystem(fighterEngines()), shieldSystem(50.0f, 50.0f)};
    databuild::ArmorSource armor;
    armor.values = {30.0f, 30.0f, 30.0f, 30.0f};
    source.armor = armor;
    writeShip("target", source);
    auto* ship = new (MM_HERE) Ship("target", nullptr);
    heard = new (MM_HERE) DamageLog;
    ship->setControl(heard);
    ships.push_back(ship);
    return ship;
  }

  std::vector<CapshipMissile*> missiles;
  std::vector<Ship*> ships;
};
using CapshipMissileDeathTest = CapshipMissileTest;

TEST_F(CapshipMissileTest, AFileBuildsTheWholeMissile) {
  databuild::CmisSource source = torpedo();
  source.withVersion = true;
  CapshipMissile* missile = load("torpedo", source);
  EXPECT_EQ(missile->getObjectType(), OBJECT_CAPSHIP_MISSILE);
  EXPECT_EQ(missile->asType(OBJECT_CAPSHIP_MISSILE), missile);
  EXPECT_EQ(missile->asType(OBJECT_POWERED), missile);
  EXPECT_EQ(missile->asType(OBJECT_SHIP), nullptr);
  EXPECT_EQ(missile->typeCode, 7);
  EXPECT_EQ(missile->getDamage(), 400);
  EXPECT_STREQ(missile->getFileName(), "torpedo");
  EXPECT_FLOAT_EQ(missile->getMass(), 50.0f);
  const float r = missile->getRadius();
  EXPECT_GT(r, 0.0f);
  EXPECT_FLOAT_EQ(missile->getInertia(), 0.4f * r * r * 50.0f);
  EXPECT_EQ(missile->getSystemCount(), 1);
  ASSERT_NE(missile->getSystem(SYSTEM_ENGINES), nullptr);
  ASSERT_NE(missile->getPowerPlant(), nullptr);
  EXPECT_FLOAT_EQ(missile->getPowerPlant()->maxOutput, 100.0f);
  ASSERT_NE(missile->getArmor(), nullptr);
  EXPECT_FLOAT_EQ(missile->getArmor()->getFront(), 40.0f);
  EXPECT_FLOAT_EQ(missile->getArmor()->getRear(), 10.0f);
  EXPECT_EQ(missile->deathExplosion, 3);
  EXPECT_EQ(missile->finalExplosion, 4);
  // Without FORM ARMR the missile has no armour to pass.
  databuild::CmisSource bare = torpedo();
  bare.armor.reset();
  EXPECT_EQ(load("bare", bare)->getArmor(), nullptr);
}

// The demo's torpedo loads whole: engines, armour all round, explosions.
TEST_F(CapshipMissileTest, TheDemoMissileLoads) {
  writeAppearance("seeker", databuild::AppearanceSource::meshOf(databuild::boxMesh("seeker", {1, 1, 4}, kGrey)));
  CapshipMissile* missile = load(databuild::kDemoCapshipMissile, databuild::demoCapshipMissile());
  EXPECT_EQ(missile->getDamage(), 400);
  EXPECT_NE(missile->getSystem(SYSTEM_ENGINES), nullptr);
  ASSERT_NE(missile->getArmor(), nullptr);
  EXPECT_GT(missile->getArmor()->getTotalMax(), 0.0f);
  EXPECT_EQ(missile->deathExplosion, 1);
  EXPECT_EQ(missile->finalExplosion, 2);
}

// The ram deals the whole damage with both flags set: shields, armour and
// hull of the rammed ship each take their part, and its control hears the
// full amount first.
TEST_F(CapshipMissileTest, ARamDealsItsFullDamageThroughShieldsAndArmour) {
  databuild::CmisSource source = torpedo();
  source.damage = 100;
  CapshipMissile* missile = load("torpedo", source);
  DamageLog* heard = nullptr;
  Ship* ship = target(heard);
  missile->hit(ship, Vector(0, 0, 1));
  EXPECT_EQ(heard->damage, std::vector<float>{100.0f});
  EXPECT_FLOAT_EQ(ship->getShields()->frontLevel, 0.0f);
  EXPECT_FLOAT_EQ(ship->getArmor()->getFront(), 0.0f);
  EXPECT_FLOAT_EQ(ship->hitPoints, 100.0f - (100.0f - 50.0f - 30.0f));
  // Nothing to hit: no space object.
  missile->hit(nullptr, Vector(0, 0, 1));
  EXPECT_EQ(heard->damage.size(), 1u);
  for (Ship* s : ships) delete s;
  ships.clear();
}

// In flight: the collision pass hands the ram to the missile, the rammed
// ship's control hears the full damage and the collision.
TEST_F(CapshipMissileTest, AMissileRamsAShipInFlight) {
  CCollisionManager::installHooks();
  CCollisionManager::install();
  missionCode(kIdleScript);
  SpaceObject* ship = makeObject("ship", OBJECT_SHIP, 1, Vector(0, 0, 40));
  giveSphere(ship, 5.0f);
  ship->hitPoints = ship->maxHitPoints = 1000.0f;
  auto* heard = new (MM_HERE) DamageLog;
  ship->setControl(heard);
  heard->getProgram()->start(function("Idle"));
  ASSERT_TRUE(SpaceflightWorld::addObject(ship, SpaceflightWorld::kShips));
  writeMissile("torpedo", torpedo());
  auto* missile = new (MM_HERE) CapshipMissile("torpedo");
  missile->setName("torpedo");
  auto* control = new (MM_HERE) CapshipMissileControl;
  missile->setControl(control);
  control->getProgram()->start(function("Idle"));
  ASSERT_TRUE(SpaceflightWorld::addObject(missile, SpaceflightWorld::kShips));
  for (int32_t i = 0; i < 256 && heard->collisions.empty(); ++i) steps(1);
  ASSERT_EQ(heard->collisions, std::vector<Object*>{missile});
  ASSERT_FALSE(heard->damage.empty());
  EXPECT_EQ(heard->damage.front(), 400.0f);
  EXPECT_FLOAT_EQ(ship->hitPoints, 600.0f);
}

// Damage that the armour takes whole reaches the control's onDamage but
// not the hit points; a record without the armour flag passes the armour.
TEST_F(CapshipMissileTest, ArmourThatTakesAllReachesOnDamageOnly) {
  CapshipMissile* missile = load("torpedo", torpedo());
  auto* heard = new (MM_HERE) DamageLog;
  missile->setControl(heard);
  const float full = missile->hitPoints;
  struct Case {
    float amount;
    uint8_t armorApply;
    Vector direction;
    float heard, front, hull;
  };
  const Case cases[] = {
      {30.0f, 1, Vector(0, 0, 1), 0.0f, 10.0f, full},          // front armour takes all
      {25.0f, 1, Vector(0, 0, 1), 15.0f, 0.0f, full - 15.0f},  // the rest passes
      {20.0f, 0, Vector(0, 0, -1), 20.0f, 0.0f, full - 35.0f}, // past the armour
  };
  for (const Case& c : cases) {
    heard->damage.clear();
    DamageRecord record;
    record.amount = c.amount;
    record.armorApply = c.armorApply;
    missile->takeDamage(c.direction, record);
    EXPECT_EQ(heard->damage, std::vector<float>{c.heard}) << c.amount;
    EXPECT_FLOAT_EQ(missile->getArmor()->getFront(), c.front) << c.amount;
    EXPECT_FLOAT_EQ(missile->hitPoints, c.hull) << c.amount;
  }
  EXPECT_FLOAT_EQ(missile->getArmor()->getRear(), 10.0f);
}

// A missile without a control takes its damage (the design called the
// control unconditionally).
TEST_F(CapshipMissileTest, AMissileWithoutAControlTakesItsDamage) {
  CapshipMissile* missile = load("torpedo", torpedo());
  ASSERT_EQ(missile->getControl(), nullptr);
  DamageRecord record;
  record.amount = 60.0f;
  record.armorApply = 1;
  missile->takeDamage(Vector(0, 0, 1), record);
  EXPECT_FLOAT_EQ(missile->getArmor()->getFront(), 0.0f);
  EXPECT_FLOAT_EQ(missile->hitPoints, SpaceObject::kInitialHitPoints - 20.0f);
}

TEST_F(CapshipMissileTest, TheSavedStateLoadsBack) {
  CapshipMissile* saved = load("saved", torpedo());
  saved->hitPoints = 80.0f;
  saved->setVelocity(Vector(0, 0, 12));
  auto* engines = static_cast<Engines*>(saved->getSystem(SYSTEM_ENGINES));
  engines->throttle = 0.5f;
  Iff writer(512, true);
  writer.insertForm(iffTag("TEST"));
  saved->save(writer, true);
  writer.exitForm();
  writer.goToTop();
  ASSERT_TRUE(writer.seek(iffTag("TEST"), Iff::kFormOnly | Iff::kEnter));
  ASSERT_TRUE(writer.seek(iffTag("CMSL"), Iff::kChunkOnly | Iff::kEnter));
  EXPECT_EQ(writer.getChunkLength(), SpaceObject::kSpacBytes + Engines::kSaveBytes);
  writer.exitChunk();
  writer.rewindForm();
  CapshipMissile* loaded = load("loaded", torpedo());
  ASSERT_TRUE(loaded->load(writer, true));
  EXPECT_EQ(loaded->hitPoints, 80.0f);
  EXPECT_FLOAT_EQ(loaded->getVelocity().z, 12.0f);
  EXPECT_NEAR(static_cast<Engines*>(loaded->getSystem(SYSTEM_ENGINES))->throttle, 127 * 0.003921569f, 1e-6f);
  // Without CMSL nothing is read.
  Iff empty(64, true);
  empty.insertForm(iffTag("TEST"));
  empty.exitForm();
  empty.goToTop();
  ASSERT_TRUE(empty.seek(iffTag("TEST"), Iff::kFormOnly | Iff::kEnter));
  EXPECT_FALSE(loaded->load(empty, true));
}

// Under its control the missile starts at full throttle and, with no
// orders, flies straight on along its nose.
TEST_F(CapshipMissileTest, TheControlFliesItStraightOn) {
  writeMissile("torpedo", torpedo());
  auto* missile = new (MM_HERE) CapshipMissile("torpedo");
  missile->setName("torpedo");
  auto* control = new (MM_HERE) CapshipMissileControl;
  missile->setControl(control);
  missionCode(kIdleScript);
  control->getProgram()->start(function("Idle"));
  ASSERT_TRUE(SpaceflightWorld::addObject(missile, SpaceflightWorld::kShips));
  steps(64);
  EXPECT_GT(missile->getVelocity().z, 1.0f);
  EXPECT_NEAR(missile->getVelocity().x, 0.0f, 1e-4f);
  EXPECT_NEAR(missile->getVelocity().y, 0.0f, 1e-4f);
  EXPECT_EQ(control->getCurrentSteering(), &control->getSteering(PoweredControl::kIdleSteering));
  const Vector& aim = control->getSteering(PoweredControl::kIdleSteering).aimPoint;
  EXPECT_EQ(aim.x, 0.0f);
  EXPECT_EQ(aim.y, 0.0f);
  EXPECT_EQ(aim.z, 0.0f);
}

// Its death is PoweredControl's alone: the missile's own fields (which the
// design overwrote as if it were a fighter's missile) stay as they were.
TEST_F(CapshipMissileTest, TheControlsDeathWritesNothingIntoTheMissile) {
  writeMissile("torpedo", torpedo());
  auto* missile = new (MM_HERE) CapshipMissile("torpedo");
  missile->setName("torpedo");
  auto* control = new (MM_HERE) CapshipMissileControl;
  missile->setControl(control);
  missionCode(kIdleScript);
  control->getProgram()->start(function("Idle"));
  ASSERT_TRUE(SpaceflightWorld::addObject(missile, SpaceflightWorld::kShips));
  steps(2);
  Armor* armor = missile->getArmor();
  DamageRecord record;
  record.amount = 99999.0f;
  missile->takeDamage(Vector(0, 0, -1), record);
  EXPECT_TRUE(missile->isDying());
  EXPECT_TRUE(control->isDead());
  EXPECT_EQ(missile->getDamage(), 400);
  EXPECT_EQ(missile->getArmor(), armor);
  EXPECT_FLOAT_EQ(armor->getFront(), 40.0f);
  // Comms are heard and left.
  control->handleComm(nullptr);
  steps(80);
  EXPECT_FALSE(listed(SpaceflightWorld::kShips, missile));
}

TEST_F(CapshipMissileDeathTest, BrokenFilesAreFatal) {
  using Kind = databuild::SystemSource::Kind;
  struct Case {
    const char* name;
    databuild::CmisSource source;
    const char* message;
  };
  std::vector<Case> cases;
  databuild::CmisSource source = torpedo();
  source.systems.push_back(shieldSystem(10.0f, 10.0f));
  cases.push_back({"shields", source, "\\(DB\\) shields: Unknown capship missile system type"});
  source = torpedo();
  source.systems.push_back(otherSystem(Kind::kOther));
  cases.push_back({"other", source, "\\(DB\\) other: Unknown capship missile system type"});
  source = torpedo();
  source.explosions = {28, 0};
  cases.push_back({"first", source, "CapshipMissile::load: \\(DB\\) first: firstExplosion out of range."});
  source = torpedo();
  source.explosions = {0, -1};
  cases.push_back({"final", source, "CapshipMissile::load: \\(DB\\) final: finalExplosion out of range."});
  source = torpedo();
  source.withExplosions = false;
  cases.push_back({"noexpl", source, "no explosion form"});
  source = torpedo();
  source.rawBase = std::vector<uint8_t>{'h', 'u', 'l', 'l'};
  cases.push_back({"nonul", source, "string without its NUL"});
  source = torpedo();
  source.mass = std::numeric_limits<float>::quiet_NaN();
  cases.push_back({"mass", source, "a mass that is negative or not finite"});
  for (const Case& c : cases) {
    writeMissile(c.name, c.source);
    EXPECT_EXIT(CapshipMissile(c.name, nullptr), testing::ExitedWithCode(1), c.message) << c.name;
  }
  // A ship file is no missile file.
  writeShip("fighter", fighterSource());
  EXPECT_EXIT(CapshipMissile("fighter", nullptr), testing::ExitedWithCode(1), "no FORM CMIS");
}

}  // namespace
