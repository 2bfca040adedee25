// Bullets: the type table read from "bullet" and its refusals, the shot a
// gun makes (place, velocity, spin, damage, the shooter and its pilot's
// statistics), the end of its life, its impact on a victim, the full world
// list, and chunk BULL.
#include "game/flight/Bullet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "databuild/AppearanceWriter.h"
#include "engine/engine/Iff.h"
#include "engine/graphics/ExtentTree.h"
#include "game/flight/BulletFixture.h"
#include "game/flight/ObjectRegistry.h"

namespace {

// Absolute slack for values that went through a rotation or the degree conversion; figures near
// 100 that come from a turned matrix get 1e-3 instead where this would be too tight.
constexpr float kTolerance = 1e-4f;

// A victim that keeps what reached it.
class Victim : public SpaceObject {
 public:
  Victim() : SpaceObject(OBJECT_SHIP, nullptr) {}
  // Copies the record and the point before passing both on, so a test can read them after the hit.
  // The base call keeps the ordinary damage handling in play; without it the override would
  // swallow the hit.
  void takeDamage(const Vector& at, const DamageRecord& record) override {
    records.push_back(record);
    where = at;
    SpaceObject::takeDamage(at, record);
  }
  std::vector<DamageRecord> records;
  Vector where;
};

class DamageControl : public SpaceControl {
 public:
  // Appends each amount instead of keeping the last one, so comparing the whole vector also proves
  // how often the control was told.
  void onDamage(float amount) override { told.push_back(amount); }
  std::vector<float> told;
};

class BulletTest : public BulletFixture {
 protected:
  // A shooter in list 0 at (10, 0, 0) facing +z, flying 5 forward.
  SpaceObject* shooter(int32_t pilot = 2) {
    SpaceObject* made = makeObject("shooter", OBJECT_SHIP, 12, Vector(10.0f, 0.0f, 0.0f));
    made->pilotIndex = pilot;
    // This speed must not leak into a shot: the tests expect a bullet to fly at its type's speed
    // plus the velocity handed to spawn, with no 5 from the shooter in it.
    made->setVelocity(Vector(0.0f, 0.0f, 5.0f));
    // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and cannot stand in a
    // function that returns a pointer.
    EXPECT_TRUE(SpaceflightWorld::addObject(made, SpaceflightWorld::kShips));
    return made;
  }
};

// Checks the conversions install makes between file and table. Speed and range are stored at ten
// times the world's units, so 2000 becomes 200 a second, and the lifetime is range over speed,
// 3000 / 2000 = 1.5 s.
TEST_F(BulletTest, InstallReadsEveryFieldOfBothAppearanceKinds) {
  // Written before installBullets because install resolves the named appearance while it reads the
  // table.
  writeAppearance("slug", databuild::AppearanceSource::meshOf(databuild::boxMesh("slug", {0.2f, 0.2f, 1}, kGrey)));
  databuild::BulletTypeSource& quad = types.types[4];
  quad.nameId = 190;
  quad.speed = 2000.0f;
  quad.range = 3000.0f;
  quad.chargeValue = 1.5f;
  quad.energyPerShot = 2.0f;
  quad.damage = 8.0f;
  quad.refireDelay = 0.3f;
  quad.fixedDamage = 1;
  quad.spin = 90.0f;
  quad.worldList = 1;
  quad.size = 6.0f;
  databuild::BulletTypeSource& named = types.types[5];
  // Kind 0 selects an appearance by name and scale; entry 4 keeps the quad kind, so one install
  // covers both branches.
  named.appearanceKind = 0;
  named.appearance = "slug";
  named.scale = 2.0f;
  types.withVersion = true;
  installBullets();

  const Bullet::Type* entry = Bullet::getTypeEntry(4);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(Bullet::getTypeNameId(4), 190);
  EXPECT_FLOAT_EQ(Bullet::getSpeed(4), 200.0f);
  EXPECT_FLOAT_EQ(Bullet::getLifetime(4), 1.5f);
  EXPECT_FLOAT_EQ(Bullet::getChargeValue(4), 1.5f);
  EXPECT_FLOAT_EQ(Bullet::getEnergyPerShot(4), 2.0f);
  EXPECT_FLOAT_EQ(Bullet::getRefireDelay(4), 0.3f);
  EXPECT_EQ(Bullet::getFixedDamage(4), 1);
  // The file gives degrees a second and the table holds radians: 90 * pi / 180 = 1.5707964.
  EXPECT_NEAR(entry->spinRate, 1.5707964f, kTolerance);
  EXPECT_EQ(entry->damageFlags, 0);
  auto* shape = dynamic_cast<CQuadAppear*>(entry->appearance);
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->orientation, CQuadAppear::kScreenAligned);
  ASSERT_NE(shape->getExtents(), nullptr);
  // The extent radius is half the quad's size, 6 / 2 = 3.
  EXPECT_FLOAT_EQ(shape->getExtents()->radius, 3.0f);

  const Bullet::Type* slug = Bullet::getTypeEntry(5);
  ASSERT_NE(slug, nullptr);
  // Compares pointers: loading the same name and scale again must give the object the table
  // already holds, not a second copy.
  EXPECT_EQ(slug->appearance, Appearance::loadNamed("slug", 2.0f, false));
  EXPECT_STREQ(slug->appearanceName, "slug");
}

TEST_F(BulletTest, QueriesOutsideTheTableAnswerTheirDefaults) {
  installBullets();
  // Valid types are 0..22, so 23 and -1 are the first values past either end. The queries must
  // answer these without stopping the game, unlike spawn, which is fatal for them.
  for (int32_t type : {23, -1, 1000}) {
    SCOPED_TRACE(type);
    // The name is the one query whose default is not zero or null: a bad type still yields a
    // usable name id.
    EXPECT_EQ(Bullet::getTypeNameId(type), 182);
    EXPECT_EQ(Bullet::getFixedDamage(type), 0);
    EXPECT_EQ(Bullet::getChargeValue(type), 0.0f);
    EXPECT_EQ(Bullet::getEnergyPerShot(type), 0.0f);
    EXPECT_EQ(Bullet::getRefireDelay(type), 0.0f);
    EXPECT_EQ(Bullet::getSpeed(type), 0.0f);
    EXPECT_EQ(Bullet::getLifetime(type), 0.0f);
    EXPECT_EQ(Bullet::getTypeEntry(type), nullptr);
  }
}

// Damage scales with the energy put into the shot: damage * energy / energyPerShot, so 1 of 2
// energy turns 10 into 5. Fixed damage skips the scaling, and so does an energy per shot of 0,
// which would otherwise be a division by zero.
TEST_F(BulletTest, DamageFollowsTheEnergyUnlessFixedOrFree) {
  struct Case {
    const char* name;
    float energyPerShot;
    int32_t fixedDamage;
    float energy;
    float damage;
  };
  const Case cases[] = {
      {"full energy", 2.0f, 0, 2.0f, 10.0f},
      {"half the energy, half the damage", 2.0f, 0, 1.0f, 5.0f},
      {"fixed damage ignores the energy", 2.0f, 1, 0.5f, 10.0f},
      {"no energy per shot: full damage", 0.0f, 0, 0.0f, 10.0f},
      {"no energy per shot with energy given", 0.0f, 0, 3.0f, 10.0f},
  };
  // Case i uses bullet type i, so each case has its own table entry and a single install serves
  // them all; the list may not grow past the 23 types.
  for (int32_t i = 0; i < int32_t(std::size(cases)); ++i) {
    types.types[i].energyPerShot = cases[i].energyPerShot;
    types.types[i].fixedDamage = cases[i].fixedDamage;
  }
  installBullets();
  SpaceObject* from = shooter();
  for (int32_t i = 0; i < int32_t(std::size(cases)); ++i) {
    Bullet* bullet = Bullet::spawn(i, cases[i].energy, from, Vector::zero, Vector::zero, Bullet::kSpinAsIs);
    ASSERT_NE(bullet, nullptr);
    EXPECT_FLOAT_EQ(bullet->getDamage(), cases[i].damage) << cases[i].name;
    // Dividing by an energy per shot of 0 would give NaN for energy 0 and infinity for energy 3.
    EXPECT_TRUE(std::isfinite(bullet->getDamage())) << cases[i].name;
  }
}

TEST_F(BulletTest, SpinModesTurnTheRollByModeAndSide) {
  types.types[0].spin = 180.0f;
  installBullets();
  const float rate = 180.0f * Bullet::kDegreesToRadians;
  struct Case {
    int32_t mode;
    float x;
    float roll;
  };
  // By side, the sign follows the barrel's x: negative x reverses the roll, while x = 0 counts as
  // the positive side. The other modes ignore x, which is why they are tried with a negative one.
  const Case cases[] = {
      {Bullet::kSpinAsIs, 1.0f, rate},     {Bullet::kSpinAsIs, -1.0f, rate},
      {Bullet::kSpinReversed, 1.0f, -rate}, {Bullet::kSpinReversed, -1.0f, -rate},
      {Bullet::kSpinBySide, 1.0f, rate},   {Bullet::kSpinBySide, -1.0f, -rate},
      {Bullet::kSpinBySide, 0.0f, rate},   {Bullet::kSpinNone, -1.0f, 0.0f},
  };
  SpaceObject* from = shooter();
  for (const Case& c : cases) {
    // The vector before the mode is the barrel's offset from the shooter; only its x matters to
    // the spin.
    Bullet* bullet = Bullet::spawn(0, 1.0f, from, Vector::zero, Vector(c.x, 0.0f, 0.0f), c.mode);
    ASSERT_NE(bullet, nullptr);
    EXPECT_FLOAT_EQ(bullet->getRollRate(), c.roll) << "mode " << c.mode << " x " << c.x;
    EXPECT_EQ(bullet->getYawRate(), 0.0f);
    EXPECT_EQ(bullet->getPitchRate(), 0.0f);
  }
}

TEST_F(BulletTest, AShotStartsAtTheBarrelAndCountsForThePilot) {
  installBullets();
  SpaceObject* from = shooter(2);
  // Turning the shooter separates its own axes from the world's; unturned, an offset wrongly
  // applied along world z would still pass.
  from->yaw(1.5707964f);  // now facing +x
  Vector forward;
  from->getWorld().getForward(forward);
  // Taken before the shot, since the check is on the increase; pilot 1 is checked afterwards to
  // show that the count goes to the shooter's pilot alone.
  const uint32_t before = StatisticsTracker::getStatistics(2).bulletsFired;

  // The two vectors live in different frames. The velocity (1, 2, 3) is added along the world's
  // axes as it is, while the offset (0, 0, 4) is turned with the shooter. Facing +x from (10, 0,
  // 0), the bullet starts near (14, 0, 0) and flies at about (101, 2, 3).
  Bullet* bullet = Bullet::spawn(3, 1.0f, from, Vector(1.0f, 2.0f, 3.0f), Vector(0.0f, 0.0f, 4.0f), Bullet::kSpinAsIs);
  ASSERT_NE(bullet, nullptr);
  EXPECT_TRUE(listed(SpaceflightWorld::kBullets, bullet));
  EXPECT_EQ(bullet->getObjectType(), OBJECT_BULLET);
  EXPECT_EQ(bullet->asType(OBJECT_BULLET), bullet);
  // Four ahead of the shooter along its (turned) forward axis.
  const Vector at = position(bullet);
  EXPECT_NEAR(at.x, 10.0f + 4.0f * forward.x, kTolerance);
  EXPECT_NEAR(at.y, 4.0f * forward.y, kTolerance);
  EXPECT_NEAR(at.z, 4.0f * forward.z, kTolerance);
  const Vector v = bullet->getVelocity();
  EXPECT_NEAR(v.x, forward.x * 100.0f + 1.0f, kTolerance);
  EXPECT_NEAR(v.y, forward.y * 100.0f + 2.0f, kTolerance);
  EXPECT_NEAR(v.z, forward.z * 100.0f + 3.0f, kTolerance);
  EXPECT_FLOAT_EQ(bullet->getMass(), 0.0005f);
  EXPECT_EQ(bullet->getShooter(), from);
  // The bullet keeps its own pilot index, so it can still be credited after the shooter has gone.
  EXPECT_EQ(bullet->pilotIndex, 2);
  EXPECT_EQ(bullet->getType(), 3);
  EXPECT_EQ(bullet->getAppearance(), Bullet::getTypeEntry(3)->appearance);
  EXPECT_FLOAT_EQ(bullet->getLife().period, 10.0f);
  EXPECT_EQ(StatisticsTracker::getStatistics(2).bulletsFired, before + 1);
  EXPECT_EQ(StatisticsTracker::getStatistics(1).bulletsFired, 0u);
}

TEST_F(BulletTest, ATurretShotStartsAtTheHardpointThroughTheTurret) {
  installBullets();
  SpaceObject* turret = shooter(1);
  Xform hardpoint;
  hardpoint.rotateY(1.5707964f);  // the barrel points along the turret's +x
  // Elements 3 and 7 are the x and y of the translation. They are assigned after the rotation and
  // so are not turned by it: the shot starts at (10 - 2, 0 + 1, 0) = (8, 1, 0).
  hardpoint.m[3] = -2.0f;
  hardpoint.m[7] = 1.0f;
  Bullet* bullet = Bullet::spawn(0, 1.0f, turret, Vector::zero, hardpoint, Bullet::kSpinBySide);
  ASSERT_NE(bullet, nullptr);
  const Vector at = position(bullet);
  EXPECT_NEAR(at.x, 8.0f, kTolerance);
  EXPECT_NEAR(at.y, 1.0f, kTolerance);
  EXPECT_NEAR(at.z, 0.0f, kTolerance);
  // The direction comes from the hardpoint's forward axis combined with the turret's, not from the
  // turret alone, which still faces +z.
  EXPECT_NEAR(bullet->getVelocity().x, 100.0f, 1e-3f);
  EXPECT_NEAR(bullet->getVelocity().z, 0.0f, 1e-3f);
  EXPECT_EQ(bullet->getShooter(), turret);
}

TEST_F(BulletTest, AnExpiredBulletLeavesTheWorldAndThePool) {
  types.types[0].range = 100.0f;  // 10 units at 100 a second: 0.1 s
  installBullets();
  SpaceObject* from = shooter();
  Bullet* bullet = Bullet::spawn(0, 1.0f, from, Vector::zero, Vector::zero, Bullet::kSpinAsIs);
  ASSERT_NE(bullet, nullptr);
  EXPECT_EQ(Bullet::poolUsedCount(), 1);
  // A step is 0.03125 s, so three steps stay just under the 0.1 s life and the fourth, at 0.125 s,
  // passes it.
  steps(3);  // 0.09375 s
  EXPECT_TRUE(listed(SpaceflightWorld::kBullets, bullet));
  EXPECT_NEAR(position(bullet).z, 3.0f * kStep * 100.0f, 1e-3f);
  steps(1);
  // The bullet has been destroyed by now, so only the list and the pool count are looked at, never
  // the old pointer.
  EXPECT_TRUE(bullets().empty());
  EXPECT_EQ(Bullet::poolUsedCount(), 0);
}

TEST_F(BulletTest, AlterAnswersFalseOnceTheLifeRunsOut) {
  types.types[0].range = 100.0f;
  installBullets();
  // Built directly instead of through spawn: it has no shooter, is in no world list, and belongs
  // to the test, which deletes it.
  auto* bullet = new Bullet(0, 1.0f, nullptr, Vector::zero, Vector::zero, Bullet::kSpinAsIs);
  EXPECT_TRUE(bullet->alter(0.05f));
  // The second call brings the elapsed time to 0.05 + 0.05 = 0.1 s, exactly the period, so
  // reaching the end already counts as expired. Alter only reports this and leaves the deletion to
  // its caller.
  EXPECT_FALSE(bullet->alter(0.05f));
  EXPECT_EQ(bullet->getLife().elapsed, 0.0f);
  delete bullet;
}

TEST_F(BulletTest, AFullListRefusesTheBulletAndItsBlockGoesBack) {
  installBullets();
  SpaceObject* from = shooter();
  const int32_t capacity = SpaceflightWorld::kCapacities[SpaceflightWorld::kBullets];
  for (int32_t i = 0; i < capacity; ++i)
    ASSERT_NE(Bullet::spawn(0, 1.0f, from, Vector::zero, Vector::zero, Bullet::kSpinAsIs), nullptr);
  EXPECT_EQ(Bullet::poolUsedCount(), capacity);
  // The refused bullet must give its pool block back; otherwise the used count would rise above
  // the list's capacity with every refusal.
  EXPECT_EQ(Bullet::spawn(0, 1.0f, from, Vector::zero, Vector::zero, Bullet::kSpinAsIs), nullptr);
  EXPECT_EQ(Bullet::poolUsedCount(), capacity);
  EXPECT_EQ(list(SpaceflightWorld::kBullets).getCount(), capacity);
  // Running the world once more shows that the refusal left nothing behind to upset the full list.
  steps(1);
  EXPECT_EQ(list(SpaceflightWorld::kBullets).getCount(), capacity);
}

TEST_F(BulletTest, AHitDamagesTheVictimAndTellsItsControlFirst) {
  types.types[0].damage = 30.0f;
  installBullets();
  SpaceObject* from = shooter(3);
  auto* victim = new (MM_HERE) Victim;
  auto* control = new (MM_HERE) DamageControl;
  victim->setControl(control);
  ASSERT_TRUE(SpaceflightWorld::addObject(victim, SpaceflightWorld::kShips));
  // Energy 1 against the type's 1 per shot means full damage, so the 30 set above arrives
  // unscaled.
  Bullet* bullet = Bullet::spawn(0, 1.0f, from, Vector::zero, Vector::zero, Bullet::kSpinAsIs);
  ASSERT_NE(bullet, nullptr);

  // Calls the impact directly, so the test does not depend on collision detection or on where the
  // two objects are.
  bullet->hit(victim, Vector(0.0f, 0.0f, 1.0f));
  ASSERT_EQ(victim->records.size(), 1u);
  const DamageRecord& record = victim->records[0];
  EXPECT_FLOAT_EQ(record.amount, 30.0f);
  EXPECT_EQ(record.shieldsApply, 1);
  EXPECT_EQ(record.armorApply, 1);
  EXPECT_EQ(record.third, 0);
  // The source is the bullet itself; whoever needs the one who fired must go through its shooter
  // or pilot index.
  EXPECT_EQ(record.source, bullet);
  EXPECT_FLOAT_EQ(victim->where.z, 1.0f);
  EXPECT_EQ(control->told, std::vector<float>{30.0f});
  EXPECT_FLOAT_EQ(victim->hitPoints, SpaceObject::kInitialHitPoints - 30.0f);
  // A plain object is no victim.
  Object plain(OBJECT_PLAIN, nullptr, nullptr, 0);
  // An object that is not a space object cannot take damage, so hit has to check the type before
  // treating it as one. The test passes if the call simply returns.
  bullet->hit(&plain, Vector::zero);
}

TEST_F(BulletTest, TheShooterGoesButItsPilotStays) {
  installBullets();
  SpaceObject* from = shooter(2);
  Bullet* bullet = Bullet::spawn(0, 1.0f, from, Vector::zero, Vector::zero, Bullet::kSpinAsIs);
  ASSERT_NE(bullet, nullptr);
  ASSERT_TRUE(SpaceflightWorld::removeObject(from, SpaceflightWorld::kShips, true));
  // The bullet's link is cleared when the shooter goes, so code that uses getShooter must expect
  // null for a bullet in flight.
  EXPECT_EQ(bullet->getShooter(), nullptr);
  EXPECT_EQ(bullet->pilotIndex, 2);
}

TEST_F(BulletTest, ChunkBullCarriesTypeShooterAndDamage) {
  installBullets();
  ObjectRegistry::install();
  SpaceObject* from = shooter(2);
  // The shooter is registered before the save so that the loaded bullet can find the same object
  // again instead of holding a raw pointer.
  ASSERT_TRUE(ObjectRegistry::addAny(from));
  types.types[6].energyPerShot = 4.0f;
  Bullet* bullet = Bullet::spawn(6, 3.0f, from, Vector::zero, Vector(1.0f, 2.0f, 3.0f), Bullet::kSpinAsIs);
  ASSERT_NE(bullet, nullptr);
  Iff iffFile(1024, true);
  iffFile.insertForm(iffTag("TEST"));
  bullet->save(iffFile, true);
  // The form has to be closed before rewinding, and reading then enters it again from the top.
  iffFile.exitForm();
  iffFile.goToTop();
  ASSERT_TRUE(iffFile.seek(iffTag("TEST"), Iff::kFormOnly | Iff::kEnter));
  Iff& in = iffFile;
  // A default-made bullet has no type yet, so load sets it up from the chunk; its life and
  // appearance are then those of the type table.
  Bullet loaded;
  ASSERT_TRUE(loaded.load(in, true));
  EXPECT_EQ(loaded.getType(), 6);
  EXPECT_FLOAT_EQ(loaded.getDamage(), bullet->getDamage());
  EXPECT_EQ(loaded.getShooter(), from);
  EXPECT_FLOAT_EQ(loaded.getLife().period, Bullet::getLifetime(6));
  EXPECT_EQ(loaded.getAppearance(), bullet->getAppearance());
  EXPECT_NEAR(position(&loaded).x, position(bullet).x, 1e-3f);

  // A bullet already set up reads neither its own fields nor the body.
  Bullet* other = Bullet::spawn(2, 1.0f, from, Vector::zero, Vector::zero, Bullet::kSpinAsIs);
  ASSERT_NE(other, nullptr);
  const Vector otherAt = position(other);
  // The first load moved the read position on, so the second one needs a rewind. This bullet was
  // spawned at z = 0 and the saved one at z = 3, so an unchanged z proves the stored body was
  // skipped.
  in.goToTop();
  ASSERT_TRUE(in.seek(iffTag("TEST"), Iff::kFormOnly | Iff::kEnter));
  other->load(in, true);
  EXPECT_EQ(other->getType(), 2);
  EXPECT_FLOAT_EQ(other->getDamage(), 10.0f);
  EXPECT_FLOAT_EQ(position(other).z, otherAt.z);
  // The registry was installed by this test and not by BulletFixture, so it is removed here too.
  ObjectRegistry::remove();
}

using BulletDeathTest = BulletTest;

// Each case spoils one field of one entry, and the message must name that entry. The plain
// function pointer works because the lambdas capture nothing.
TEST_F(BulletDeathTest, BrokenTablesStopTheGame) {
  struct Case {
    const char* name;
    int32_t entry;
    void (*change)(databuild::BulletTypeSource& type);
    const char* message;
  };
  const Case cases[] = {
      {"an entry out of place", 5, [](databuild::BulletTypeSource& t) { t.number = 6; },
       "Bullet::install bullet entry 5 in BULLET.IFF does not match up with BULLET.DEF"},
      {"an unknown appearance kind", 7, [](databuild::BulletTypeSource& t) { t.appearanceKind = 2; },
       "Bullet::install - unknown bullet appearance type for bullet 7"},
      {"speed 0", 3, [](databuild::BulletTypeSource& t) { t.speed = 0.0f; }, "a speed that is not above 0 in entry 3"},
      {"a negative speed", 3, [](databuild::BulletTypeSource& t) { t.speed = -10.0f; },
       "a speed that is not above 0 in entry 3"},
      {"world list 8", 9, [](databuild::BulletTypeSource& t) { t.worldList = 8; }, "a world list outside 0..7 in entry 9"},
      {"world list -1", 9, [](databuild::BulletTypeSource& t) { t.worldList = -1; },
       "a world list outside 0..7 in entry 9"},
      {"a range that is not finite", 1, [](databuild::BulletTypeSource& t) { t.range = NAN; },
       "negative or not finite in entry 1"},
      {"a quad of size 0", 2, [](databuild::BulletTypeSource& t) { t.size = 0.0f; },
       "a quad size that is not above 0 in entry 2"},
      {"a named appearance of scale 0", 22, [](databuild::BulletTypeSource& t) {
         t.appearanceKind = 0;
         t.appearance = "slug";
         // No appearance "slug" is written in this test, yet the refusal expected is the one about
         // the scale.
         t.scale = 0.0f;
       },
       "an appearance scale that is not above 0 in entry 22"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that an earlier fault cannot trigger the wrong message in a
    // later one.
    databuild::BulletFileSource broken = types;
    c.change(broken.types[c.entry]);
    writeBullets(broken);
    // The install runs in a child process that must exit with code 1, so the test process itself
    // never holds a half-read table. The message is matched as a regular expression against
    // stderr.
    EXPECT_EXIT(Bullet::install(), testing::ExitedWithCode(1), c.message) << c.name;
  }
}

TEST_F(BulletDeathTest, ShortFilesAndChunksStopTheGame) {
  databuild::BulletFileSource missing = types;
  // Drops the last entry, so the reader gets through 0..21 and fails at 22.
  missing.types.pop_back();
  writeBullets(missing);
  EXPECT_EXIT(Bullet::install(), testing::ExitedWithCode(1), "a missing entry in entry 22");

  databuild::IffForm form("BULL");
  // Built by hand to get chunks with 2 of the 13 values. The entry numbers are in order, so the
  // refusal is for the length and not for a misplaced entry.
  for (int32_t i = 0; i < 23; ++i) form.chunk("BULT").i32(i).i32(182);
  writeFile(databuild::bulletPath(), form.bytes());
  EXPECT_EXIT(Bullet::install(), testing::ExitedWithCode(1), "shorter than its 13 values in entry 0");
}

TEST_F(BulletDeathTest, ABadTypeInInitIsFatal) {
  installBullets();
  SpaceObject* from = shooter();
  // The same two edges as in the query test, but making a bullet of a type that does not exist
  // must stop the game.
  for (int32_t type : {23, -1}) {
    EXPECT_EXIT(Bullet::spawn(type, 1.0f, from, Vector::zero, Vector::zero, 0), testing::ExitedWithCode(1),
                "Bullet::init bad bullet type " + std::to_string(type));
  }
}

}  // namespace
