// Turret platforms: the buoy with its gun turret, shooting at a hostile in
// range, dropping a turret that died, taking damage as a space object, and
// the TBOY round trip.
#include "game/flight/TurretPlatform.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/flight/BulletFixture.h"
#include "game/flight/Turret.h"

namespace {

// A platform needs the buoy's appearance and an installed bullet table before it can be built and
// fire, so SetUp() prepares both and platform() then puts a finished platform into the world.
class TurretPlatformTest : public BulletFixture {
 protected:
  void SetUp() override {
    BulletFixture::SetUp();
    writeAppearance(JumpBuoy::kAppearanceName,
                    databuild::AppearanceSource::meshOf(databuild::boxMesh("buoy_box", {1, 1, 1}, kGrey)));
    // The delay is set before installBullets(), like the type edits in the turret tests. At 32
    // steps a second, 0.5 s makes 16 steps, the number the firing test counts on.
    types.types[TurretPlatform::kBulletType].refireDelay = 0.5f;
    installBullets();
  }
  // A platform of the side in list 0 at the place.
  static TurretPlatform* platform(int32_t side, Vector position) {
    auto* made = new (MM_HERE) TurretPlatform;
    made->setHomePosition(position);
    place(made, "platform", side, position);
    // EXPECT_TRUE records a failure and still returns the object; ASSERT_TRUE would not compile in
    // a function that returns a value.
    EXPECT_TRUE(SpaceflightWorld::addObject(made, SpaceflightWorld::kShips));
    return made;
  }
};

TEST_F(TurretPlatformTest, ABuoyWithOneGunTurretFiringAllRound) {
  TurretPlatform* made = platform(1, Vector(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(made->getObjectType(), OBJECT_BUOY);
  EXPECT_FLOAT_EQ(made->getMass(), JumpBuoy::kMass);
  Turret* turret = made->getTurret();
  ASSERT_NE(turret, nullptr);
  // Parent and owner are both the platform here.
  EXPECT_EQ(turret->getParent(), made);
  EXPECT_EQ(turret->getOwner(), made);
  EXPECT_EQ(turret->getPartKind(), ChildObject::kGunTurret);
  EXPECT_EQ(turret->getBulletType(), TurretPlatform::kBulletType);
  EXPECT_EQ(turret->getMountKind(), Turret::kMountFixed);
  EXPECT_EQ(turret->getBarrel(), nullptr);
  EXPECT_FLOAT_EQ(turret->getRefireDelay(), 0.5f);

  // The platform chooses its turret's target; the shot waits for the refire
  // delay (16 steps).
  SpaceObject* enemy = makeObject("enemy", OBJECT_SHIP, 2, Vector(0.0f, 10.0f, -60.0f));
  ASSERT_TRUE(SpaceflightWorld::addObject(enemy, SpaceflightWorld::kShips));
  // 15 steps are 0.469 s, just short of the 0.5 s delay. The target is already chosen by then, so
  // the timer alone holds back the shot.
  steps(15);
  EXPECT_EQ(turret->getTarget().getTarget(), enemy);
  EXPECT_TRUE(bullets().empty());
  steps(1);
  std::vector<Bullet*> fired = bullets();
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0]->getShooter(), turret);
  Vector direction = fired[0]->getVelocity();
  ASSERT_TRUE(direction.normalize());
  // The platform stands at the origin, so the enemy's position is also the expected direction. A
  // dot product within 1e-4 of 1 allows an error of about 0.8 degrees.
  Vector expected(0.0f, 10.0f, -60.0f);
  expected.normalize();
  EXPECT_NEAR(direction.dot(expected), 1.0f, 1e-4f);
}

TEST_F(TurretPlatformTest, ATurretThatDiedIsDroppedAtTheNextStep) {
  TurretPlatform* made = platform(1, Vector(0.0f, 0.0f, 0.0f));
  SpaceObject* enemy = makeObject("enemy", OBJECT_SHIP, 2, Vector(0.0f, 0.0f, 60.0f));
  ASSERT_TRUE(SpaceflightWorld::addObject(enemy, SpaceflightWorld::kShips));
  ASSERT_EQ(made->getChildCount(), 1);
  // Zero hit points is what marks the turret as dead. The turret is reached through getTurret()
  // without keeping the pointer, because the next step removes it from the platform.
  made->getTurret()->hitPoints = 0.0f;
  steps(1);
  EXPECT_EQ(made->getTurret(), nullptr);
  EXPECT_EQ(made->getChildCount(), 0);
  EXPECT_TRUE(listed(SpaceflightWorld::kShips, made));
  // 32 steps are twice the refire delay, so a turret still at work would have fired at the enemy
  // 60 units away.
  steps(32);
  EXPECT_TRUE(bullets().empty());
  EXPECT_TRUE(listed(SpaceflightWorld::kShips, made));
}

TEST_F(TurretPlatformTest, DamageReachesThePlatformOnceItIsVulnerable) {
  TurretPlatform made;
  DamageRecord record;
  record.amount = 50.0f;
  // Without the vulnerable flag the whole 50 points are ignored; the same record then takes
  // exactly 50 once the flag is set.
  made.takeDamage(Vector::zero, record);
  EXPECT_FLOAT_EQ(made.hitPoints, SpaceObject::kInitialHitPoints);
  made.setFlag(SpaceObject::kFlagVulnerable, 1);
  made.takeDamage(Vector::zero, record);
  EXPECT_FLOAT_EQ(made.hitPoints, SpaceObject::kInitialHitPoints - 50.0f);
  // A plain buoy ignores damage whatever its flag.
  JumpBuoy buoy;
  buoy.setFlag(SpaceObject::kFlagVulnerable, 1);
  buoy.takeDamage(Vector::zero, record);
  EXPECT_FLOAT_EQ(buoy.hitPoints, SpaceObject::kInitialHitPoints);
}

TEST_F(TurretPlatformTest, SavedAsChunkTboyAndLoadedBack) {
  TurretPlatform made;
  place(&made, "platform", 3, Vector(5.0f, 6.0f, 7.0f));
  made.setVelocity(Vector(1.0f, 2.0f, 3.0f));
  made.hitPoints = 120.0f;
  Iff file(1024, true);
  // The outer TEST form gives the reader something to enter. After goToTop() and the seek, the
  // position is just before the platform's own data, which is where load() expects to start.
  file.insertForm(iffTag("TEST"));
  made.save(file, true);
  file.exitForm();
  file.goToTop();
  ASSERT_TRUE(file.seek(iffTag("TEST"), Iff::kFormOnly | Iff::kEnter));
  EXPECT_EQ(file.getCurrentTag(), iffTag("TBOY"));
  // The buoy's state without its own chunk: nothing but TBOY.
  EXPECT_EQ(file.getCount(0, 0), 1);
  TurretPlatform loaded;
  ASSERT_TRUE(loaded.load(file, true));
  // Elements 3, 7 and 11 of the matrix are the x, y and z of the position. They must come back
  // exactly, while velocity may differ by 0.2 and hit points by 1.
  EXPECT_FLOAT_EQ(loaded.getLocal().m[3], 5.0f);
  EXPECT_FLOAT_EQ(loaded.getLocal().m[7], 6.0f);
  EXPECT_FLOAT_EQ(loaded.getLocal().m[11], 7.0f);
  EXPECT_NEAR(loaded.getVelocity().z, 3.0f, 0.2f);
  EXPECT_NEAR(loaded.hitPoints, 120.0f, 1.0f);
  // load() has to consume everything that save() wrote, or whatever follows in a larger file would
  // be read from the wrong place.
  EXPECT_TRUE(file.atEndOfForm());

  // A plain buoy's SBOY is no platform state.
  JumpBuoy buoy;
  Iff other(1024, true);
  other.insertForm(iffTag("TEST"));
  buoy.save(other, true);
  other.exitForm();
  other.goToTop();
  ASSERT_TRUE(other.seek(iffTag("TEST"), Iff::kFormOnly | Iff::kEnter));
  TurretPlatform refused;
  // Foreign data makes load() return false, so a caller has to check the result.
  EXPECT_FALSE(refused.load(other, true));
}

}  // namespace
