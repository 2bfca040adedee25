// Turrets: the GTUR/MTUR forms and their refusals, choosing and dropping a
// target, the movable mount's limits and turning speed, the fire test under
// one degree, the barrel-less mount that fires all round (never at a neutral
// target), what a turret's bullet carries (full damage, the turret as
// shooter, the carrier's pilot), and the missile turret's launch.
#include "game/flight/Turret.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "databuild/TurretWriter.h"
#include "game/flight/BulletFixture.h"
#include "game/flight/CCollisionManager.h"
#include "game/flight/MissileFixture.h"
#include "game/flight/ObjectRegistry.h"
#include "game/flight/Ship.h"

namespace {

constexpr float kTolerance = 1e-4f;
constexpr int32_t kCarrierSide = 1;
constexpr int32_t kEnemySide = 2;
// Neither the carrier's side nor the enemy's: a turret holds its fire at a target of this side
// even when the target is set by hand.
constexpr int32_t kNeutralSide = 12;
constexpr int32_t kCarrierPilot = 2;
// The turret's hardpoint on the carrier and the barrel's on the turret.
constexpr float kTurretHeight = 5.0f;
// Added to the turret's height this puts the barrel at y = 6 in the carrier's space, the default
// height of atHeading().
constexpr float kBarrelHeight = 1.0f;

// The shapes and the carrier that the turret tests share, over a fixture
// with ship files.
template <class Base>
class TurretFixtureOf : public Base {
 protected:
  // Base::SetUp() runs first because the appearances are written through the base fixture. The
  // base is a template parameter, so its members need this-> or Base:: to be found.
  void SetUp() override {
    Base::SetUp();
    using databuild::AppearanceSource;
    using databuild::HardpointSource;
    AppearanceSource hull;
    hull.kind = AppearanceSource::Kind::kDetail;
    hull.children = {AppearanceSource::meshOf(databuild::boxMesh("carrier_box", {20, 4, 40}, Base::kGrey))};
    hull.ranges = {5000.0f};
    hull.hardpoints = std::vector<HardpointSource>{HardpointSource::at("top", {0, kTurretHeight, 0})};
    this->writeAppearance("carrier", hull);
    AppearanceSource turret;
    turret.kind = AppearanceSource::Kind::kDetail;
    turret.children = {AppearanceSource::meshOf(databuild::boxMesh("turret_box", {1, 1, 1}, Base::kGrey))};
    turret.ranges = {5000.0f};
    turret.hardpoints = std::vector<HardpointSource>{HardpointSource::at("mount", {0, kBarrelHeight, 0})};
    this->writeAppearance("turret", turret);
    // A plain mesh without hardpoints. It serves the case in which a barrel is asked for but the
    // turret has nowhere to mount it.
    this->writeAppearance("bareturret",
                          AppearanceSource::meshOf(databuild::boxMesh("bare_box", {1, 1, 1}, Base::kGrey)));
    AppearanceSource barrel;
    barrel.kind = AppearanceSource::Kind::kDetail;
    barrel.children = {AppearanceSource::meshOf(databuild::boxMesh("barrel_box", {0.3f, 0.3f, 2}, Base::kGrey))};
    barrel.ranges = {5000.0f};
    // Two muzzles, half a unit to either side of the barrel's axis, so one volley of a gun turret
    // gives two bullets.
    barrel.hardpoints = std::vector<HardpointSource>{HardpointSource::at("muzzle_left", {-0.5f, 0, 2}),
                                                     HardpointSource::at("muzzle_right", {0.5f, 0, 2})};
    this->writeAppearance("gunbarrel", barrel);
  }

  // A carrier of the side in list 0 at the origin, facing +z.
  SpaceObject* carrier(int32_t side = kCarrierSide) {
    SpaceObject* made = FlightFixture::makeObject("carrier", OBJECT_SHIP, side);
    made->setAppearanceByName("carrier", 1.0f);
    // Bullets and missiles from the turrets are expected to carry this index, which ties a shot to
    // the carrier's pilot and not to the turret.
    made->pilotIndex = kCarrierPilot;
    EXPECT_TRUE(SpaceflightWorld::addObject(made, SpaceflightWorld::kShips));
    return made;
  }
  // The turret of the form, read as a capital ship's TLST reads it.
  Turret* readTurret(const databuild::TurretSource& source, Object* owner) {
    // The form is written and read back in memory. A turret read this way already has its parent
    // and its place at the hardpoint, unlike one made in code, which the tests attach with
    // addChild().
    databuild::IffForm root("TEST");
    databuild::writeTurretForm(root, source);
    Iff& in = this->enterFirst(root);
    // The constructor takes the kind as a number apart from the form: 4 is a gun turret and 5 a
    // missile turret.
    const int32_t kind = source.kind == databuild::TurretSource::Kind::kGun ? 4 : 5;
    auto* turret = new (MM_HERE) Turret(kind, in, owner, "carrier.iff");
    in.exitForm();
    return turret;
  }
  // A target of the side in list 0, at a point of the carrier's space.
  SpaceObject* target(const char* name, int32_t side, Vector position) {
    SpaceObject* made = FlightFixture::makeObject(name, OBJECT_SHIP, side, position);
    EXPECT_TRUE(SpaceflightWorld::addObject(made, SpaceflightWorld::kShips));
    return made;
  }
  // Where a heading (and height) in the turret's frame puts a point at the
  // distance, in the carrier's space.
  static Vector atHeading(float heading, float distance, float height = kTurretHeight + kBarrelHeight) {
    // Heading 0 is straight ahead along +z and positive headings turn toward +x. For heading 0.5
    // and distance 100 the point is (47.9, 6, 87.8), and atan2(x, z) gives the heading back, which
    // is how the tests measure directions.
    return Vector(distance * std::sin(heading), height, distance * std::cos(heading));
  }
};

// The turret fixture over the bullet fixture; MissileTurretTest puts the same shapes and helpers
// over the missile fixture.
class TurretTest : public TurretFixtureOf<BulletFixture> {
 protected:
  static std::vector<Bullet*> shots() { return bullets(); }
};

using TurretDeathTest = TurretTest;

// Reads one form for each way of mounting and checks what the constructor made of it. Distances in
// the type table are ten times the world's units, so a range of 5000 becomes 500.
TEST_F(TurretTest, FormsGiveTheMountTypeRangeAndBarrel) {
  types.types[3].speed = 2000.0f;  // 200 a second
  types.types[3].range = 5000.0f;  // 500: 2.5 s
  types.types[3].refireDelay = 0.4f;
  installBullets();
  SpaceObject* ship = carrier();

  Turret* fixed = readTurret(databuild::fixedGunTurret("top", "turret", 3, 30.0f, "gunbarrel"), ship);
  EXPECT_EQ(fixed->getObjectType(), OBJECT_TURRET);
  EXPECT_EQ(fixed->asType(OBJECT_TURRET), fixed);
  EXPECT_EQ(fixed->getPartKind(), ChildObject::kGunTurret);
  EXPECT_EQ(fixed->getBulletType(), 3);
  EXPECT_NEAR(fixed->getRange(), 500.0f, 1e-2f);
  EXPECT_FLOAT_EQ(fixed->getRefireDelay(), 0.4f);
  EXPECT_FLOAT_EQ(fixed->getMass(), Turret::kMass);
  EXPECT_FLOAT_EQ(fixed->hitPoints, 100.0f);
  EXPECT_EQ(fixed->getMountKind(), Turret::kMountFixed);
  // The mount keeps the cosine of the cone's angle, about 0.866 for 30 degrees.
  EXPECT_NEAR(fixed->getConeCosine(), std::cos(30.0f * Turret::kDegreesToRadians), kTolerance);
  EXPECT_EQ(fixed->getParent(), ship);
  EXPECT_EQ(fixed->getOwner(), ship);
  EXPECT_FLOAT_EQ(fixed->getBaseTransform().m[7], kTurretHeight);
  ASSERT_NE(fixed->getBarrel(), nullptr);
  EXPECT_STREQ(fixed->getBarrel()->getName(), Turret::kBarrelName);
  EXPECT_EQ(fixed->getBarrel()->getParent(), fixed);
  // The barrel is a child of the turret, so its world height is the sum of both hardpoints: 5 + 1
  // = 6.
  EXPECT_FLOAT_EQ(fixed->getBarrel()->getWorld().m[7], kTurretHeight + kBarrelHeight);
  EXPECT_FLOAT_EQ(fixed->getBarrelMount().m[7], kBarrelHeight);
  EXPECT_EQ(fixed->getMuzzleCount(), 2);

  databuild::TurretSource bare = databuild::fixedGunTurret("top", "turret", 3, 180.0f);
  Turret* open = readTurret(bare, ship);
  EXPECT_EQ(open->getBarrel(), nullptr);
  EXPECT_EQ(open->getMuzzleCount(), 0);
  // 180 degrees gives a cosine of -1. No direction has a smaller one, so such a mount has no blind
  // side.
  EXPECT_NEAR(open->getConeCosine(), -1.0f, kTolerance);

  Turret* movable = readTurret(databuild::movableTurret(databuild::TurretSource::Kind::kGun, "top", "turret", 3,
                                                        {45.0f, 90.0f, 30.0f}, "gunbarrel"),
                               ship);
  EXPECT_EQ(movable->getMountKind(), Turret::kMountMovable);
  // The three limits are left yaw, right yaw and upward pitch. The left one is stored negated,
  // giving a yaw from -45 to 90 degrees.
  EXPECT_NEAR(movable->getYawMin(), -45.0f * Turret::kDegreesToRadians, kTolerance);
  EXPECT_NEAR(movable->getYawMax(), 90.0f * Turret::kDegreesToRadians, kTolerance);
  // Upward pitch is negative, so 30 degrees becomes the minimum of -30 and the maximum stays 0:
  // the barrel cannot point below the level.
  EXPECT_NEAR(movable->getPitchMin(), -30.0f * Turret::kDegreesToRadians, kTolerance);
  EXPECT_FLOAT_EQ(movable->getPitchMax(), 0.0f);
  EXPECT_EQ(movable->getMuzzleCount(), 2);

  // Another mount form, or none: no mount.
  databuild::TurretSource other = bare;
  other.otherMountTag = "SWIV";
  EXPECT_EQ(readTurret(other, ship)->getMountKind(), Turret::kMountNone);
  other.otherMountTag.reset();
  other.mount = databuild::TurretSource::Mount::kNone;
  other.typeTag = "BULT";  // the type chunk's tag is not read
  Turret* none = readTurret(other, ship);
  EXPECT_EQ(none->getMountKind(), Turret::kMountNone);
  EXPECT_EQ(none->getBulletType(), 3);
}

// Each case changes a valid source in one respect and expects the constructor to end the process
// with exit code 1 and a telling message. EXPECT_EXIT runs the constructor in a child process, so
// the carrier and the tables here stay intact for the next case.
TEST_F(TurretDeathTest, BrokenFormsAreFatalReports) {
  struct Case {
    const char* name;
    void (*edit)(databuild::TurretSource&);
    // Given apart from the source so that a number that is no turret kind, such as 3, can be tried
    // on a good form.
    int32_t kind;
    const char* message;
  };
  const Case cases[] = {
      {"turret type", [](databuild::TurretSource&) {}, 3, "Turret::Turret carrier.iff: not a valid turret type!"},
      {"bullet type", [](databuild::TurretSource& s) { s.type = 23; }, 4, "bullet type 23 out of range"},
      {"negative", [](databuild::TurretSource& s) { s.type = -1; }, 4, "bullet type -1 out of range"},
      {"missile type",
       [](databuild::TurretSource& s) {
         // Missile types have their own upper bound: 28 is refused here, while for bullets 23
         // already is.
         s.kind = databuild::TurretSource::Kind::kMissile;
         s.type = 28;
       },
       5, "missile type 28 out of range"},
      {"no type",
       [](databuild::TurretSource& s) {
         s.withType = false;
         s.mount = databuild::TurretSource::Mount::kNone;
       },
       4, "no bullet or missile type"},
      {"no cone", [](databuild::TurretSource& s) { s.withCone = false; }, 4, "FIXD without CHUNK CONE"},
      {"cone nan", [](databuild::TurretSource& s) { s.coneDegrees = std::nanf(""); }, 4, "cone angle that is not"},
      {"no limits",
       [](databuild::TurretSource& s) {
         s.mount = databuild::TurretSource::Mount::kMovable;
         s.withLimits = false;
       },
       4, "MOVS without CHUNK LIMT"},
      {"no barrel chunk",
       [](databuild::TurretSource& s) {
         s.mount = databuild::TurretSource::Mount::kMovable;
         s.withMovableBarrel = false;
       },
       4, "MOVS without CHUNK BARL"},
      {"limits inf",
       [](databuild::TurretSource& s) {
         s.mount = databuild::TurretSource::Mount::kMovable;
         // One infinite value among the three limits is enough for a refusal.
         s.limits[1] = INFINITY;
       },
       4, "limits that are not finite"},
      {"bare barrel",
       [](databuild::TurretSource& s) {
         // The source starts without a barrel, so the case has to name both the turret without
         // hardpoints and a barrel to put on it.
         s.intact = "bareturret";
         s.barrel = "gunbarrel";
       },
       4, "barrel gunbarrel on a turret without hardpoints"},
  };
  installBullets();
  SpaceObject* ship = carrier();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh source for each case keeps one edit from leaking into the next. readTurret() would
    // not do here, as it derives the kind from the source.
    databuild::TurretSource source = databuild::fixedGunTurret("top", "turret", 1, 30.0f);
    c.edit(source);
    databuild::IffForm root("TEST");
    databuild::writeTurretForm(root, source);
    Iff& in = enterFirst(root);
    // The message is a pattern that may match any part of what the child process writes to stderr,
    // so the cases give just the telling words.
    EXPECT_EXIT(new (MM_HERE) Turret(c.kind, in, ship, "carrier.iff"), testing::ExitedWithCode(1), c.message);
  }
  // Made in code: the kind and the bullet type are checked too.
  EXPECT_EXIT(new (MM_HERE) Turret(6, ship, 10), testing::ExitedWithCode(1), "Turret::Turret not a valid turret type!");
  EXPECT_EXIT(new (MM_HERE) Turret(4, ship, 23), testing::ExitedWithCode(1), "Turret::Turret bad bullet type 23");
}

// Follows one turret through its choices. updateTarget() looks for a target only when there is
// none, takes the nearest living hostile whatever its distance, and then drops it if it is out of
// range; the friend at 20 and the dead ship at 30 are passed over although they are nearer.
TEST_F(TurretTest, UpdateTargetPicksTheNearestLivingHostileInRange) {
  types.types[1].range = 2000.0f;  // 200 units
  installBullets();
  SpaceObject* ship = carrier();
  Turret* turret = readTurret(databuild::fixedGunTurret("top", "turret", 1, 180.0f), ship);
  SpaceObject* friendly = target("friend", kCarrierSide, Vector(0, 0, 20));
  SpaceObject* dead = target("dead", kEnemySide, Vector(0, 0, 30));
  dead->hitPoints = 0.0f;
  SpaceObject* far = target("far", kEnemySide, Vector(0, 0, 300));
  turret->updateTarget();
  // The nearest living hostile lies beyond the range: picked, then dropped.
  EXPECT_EQ(turret->getTarget().getTarget(), nullptr);
  // 150 units is inside the range of 200, and nearer than the hostile at 300.
  SpaceObject* near = target("near", kEnemySide, Vector(0, 0, 150));
  turret->updateTarget();
  EXPECT_EQ(turret->getTarget().getTarget(), near);
  EXPECT_NE(turret->getTarget().getTarget(), friendly);
  // A turret that has a target keeps it.
  far->localTransform().m[11] = 100.0f;
  // Writing to the local matrix does not move the object's world matrix by itself, so the update
  // has to follow before anything measures the distance.
  far->updateWorldTransform();
  turret->updateTarget();
  EXPECT_EQ(turret->getTarget().getTarget(), near);
  // The step drops a target that left the range.
  near->localTransform().m[11] = 400.0f;
  near->updateWorldTransform();
  // The step lets go of the target at 400 units without choosing another. The carrier is a plain
  // space object, so nothing calls updateTarget() for its turret until the test does.
  steps(1);
  EXPECT_EQ(turret->getTarget().getTarget(), nullptr);
  turret->updateTarget();
  EXPECT_EQ(turret->getTarget().getTarget(), far);
  // A dead turret chooses nothing.
  turret->getTarget().setTarget(nullptr, false);
  turret->hitPoints = 0.0f;
  turret->updateTarget();
  EXPECT_EQ(turret->getTarget().getTarget(), nullptr);
}

TEST_F(TurretTest, AMovableTurretOutsideItsYawLimitsHoldsStillAndNeverFires) {
  types.types[1].refireDelay = 0.1f;
  installBullets();
  SpaceObject* ship = carrier();
  Turret* turret = readTurret(databuild::movableTurret(databuild::TurretSource::Kind::kGun, "top", "turret", 1,
                                                       {30.0f, 30.0f, 45.0f}, "gunbarrel"),
                              ship);
  // 1.0 rad is about 57 degrees, past the yaw limit of 30.
  SpaceObject* enemy = target("enemy", kEnemySide, atHeading(1.0f, 100.0f));
  turret->getTarget().setTarget(enemy, false);
  steps(64);
  EXPECT_TRUE(shots().empty());
  // The turret does not even turn as far as its limit allows: a target out of reach leaves the aim
  // where it was.
  EXPECT_FLOAT_EQ(turret->getYaw(), 0.0f);
  EXPECT_FLOAT_EQ(turret->getPitch(), 0.0f);
  // The timer has run out and the target is kept, so the limits are the one thing that stops the
  // shot.
  EXPECT_TRUE(turret->isReady());
  EXPECT_EQ(turret->getTarget().getTarget(), enemy);
  // Above the barrel's reach (pitch limit 45 degrees up), the turret yaws
  // onto the target but never fires.
  enemy->localTransform().m[3] = 0.0f;
  // Seen from the barrel, the target is 100 units up and 20 ahead, an elevation of about 79
  // degrees against the limit of 45. Pitch stays at 0 for the same reason that yaw did before.
  enemy->localTransform().m[7] = kTurretHeight + kBarrelHeight + 100.0f;
  enemy->localTransform().m[11] = 20.0f;
  enemy->updateWorldTransform();
  steps(64);
  EXPECT_TRUE(shots().empty());
  EXPECT_FLOAT_EQ(turret->getPitch(), 0.0f);
}

// Turning goes by a fixed amount a step and ends exactly on the target's heading, without
// overshooting.
TEST_F(TurretTest, HalfARadianOfYawTakesElevenStepsAndThenTheVolley) {
  // 0.1 s has passed after 4 steps, well before the turret is aimed, so the turning decides when
  // the volley comes.
  types.types[1].refireDelay = 0.1f;
  installBullets();
  SpaceObject* ship = carrier();
  Turret* turret = readTurret(databuild::movableTurret(databuild::TurretSource::Kind::kGun, "top", "turret", 1,
                                                       {90.0f, 90.0f, 45.0f}, "gunbarrel"),
                              ship);
  SpaceObject* enemy = target("enemy", kEnemySide, atHeading(0.5f, 100.0f));
  turret->getTarget().setTarget(enemy, false);
  const float perStep = Turret::kTurnRate * kStep;
  EXPECT_NEAR(perStep, 0.049f, 1e-3f);
  // Ten steps of 0.049 make 0.49 rad. The last 0.01 falls to the eleventh step, which is also the
  // first that may fire.
  for (int32_t i = 1; i <= 10; ++i) {
    steps(1);
    EXPECT_NEAR(turret->getYaw(), perStep * float(i), 1e-5f) << "step " << i;
    EXPECT_TRUE(shots().empty()) << "step " << i;
  }
  steps(1);
  EXPECT_NEAR(turret->getYaw(), 0.5f, 1e-4f);
  // One bullet from each muzzle of the barrel, pointing at the target.
  const std::vector<Bullet*> volley = shots();
  // The barrel has two muzzles and both fire in the same step, along the same direction.
  ASSERT_EQ(volley.size(), 2u);
  for (Bullet* bullet : volley) {
    Vector direction = bullet->getVelocity();
    ASSERT_TRUE(direction.normalize());
    EXPECT_NEAR(std::atan2(direction.x, direction.z), 0.5f, 1e-3f);
    EXPECT_NEAR(direction.y, 0.0f, 1e-3f);
    EXPECT_EQ(bullet->getShooter(), turret);
  }
  EXPECT_FALSE(turret->isReady());
  // The volley restarts the refire timer in the step that fires, so the elapsed time is exactly 0
  // here.
  EXPECT_FLOAT_EQ(turret->getRefireElapsed(), 0.0f);
  // The turret itself turned; the barrel sits on it.
  Vector forward;
  // Yaw is applied to the turret's own matrix, and the barrel follows as its child; pitch belongs
  // to the barrel alone.
  turret->getWorld().getForward(forward);
  EXPECT_NEAR(std::atan2(forward.x, forward.z), 0.5f, 1e-4f);
}

TEST_F(TurretTest, TheBarrellessMountFiresStraightAtHostilesAndNeverAtNeutrals) {
  types.types[10].refireDelay = 0.25f;
  installBullets();
  SpaceObject* ship = carrier();
  auto* turret = new (MM_HERE) Turret(4, ship, 10);
  // The constructor for turrets made in code takes the owner but does not put the turret on it, so
  // the test adds it as a child. It then sits at the carrier's origin, which makes a target's
  // position the direction of the shot.
  ship->addChild(turret, true);
  EXPECT_EQ(turret->getMountKind(), Turret::kMountFixed);
  EXPECT_EQ(turret->getBarrel(), nullptr);
  // A turret made in code gets these huge hit points, where one read from a form starts with 100,
  // so ordinary damage hardly touches it.
  EXPECT_FLOAT_EQ(turret->hitPoints, 1.0e11f);
  EXPECT_FLOAT_EQ(turret->maxHitPoints, 1.0e11f);
  EXPECT_FLOAT_EQ(turret->getRefireDelay(), 0.25f);
  // Behind and below: a fixed mount without cone fires all round.
  SpaceObject* neutral = target("neutral", kNeutralSide, Vector(30.0f, -40.0f, -50.0f));
  turret->getTarget().setTarget(neutral, false);
  // 32 steps are four refire delays. The turret is ready all the same, so the target's side is
  // what holds the fire.
  steps(32);
  EXPECT_TRUE(shots().empty());
  EXPECT_TRUE(turret->isReady());

  // Same place as the neutral, so the side is the one difference between holding fire and firing.
  SpaceObject* enemy = target("enemy", kEnemySide, Vector(30.0f, -40.0f, -50.0f));
  turret->getTarget().setTarget(enemy, false);
  // The timer ran out while the neutral was the target, so the first step with a hostile already
  // fires.
  steps(1);
  std::vector<Bullet*> fired = shots();
  ASSERT_EQ(fired.size(), 1u);
  Vector direction = fired[0]->getVelocity();
  ASSERT_TRUE(direction.normalize());
  Vector expected(30.0f, -40.0f, -50.0f);
  expected.normalize();
  EXPECT_NEAR(direction.dot(expected), 1.0f, 1e-5f);
  // The next shot waits for the refire delay (8 steps).
  steps(7);
  EXPECT_EQ(shots().size(), 1u);
  steps(1);
  EXPECT_EQ(shots().size(), 2u);
  // A turret at 0 hit points neither aims nor fires.
  turret->hitPoints = 0.0f;
  // Two more refire delays pass with the enemy still set as target, and the count stays at 2.
  steps(16);
  EXPECT_EQ(shots().size(), 2u);
}

// 30 degrees are 0.524 rad, so a heading of 0.4 lies inside the cone and 0.6 outside. The bare
// mount shoots at steps 8, 16, 24 and 32; with a barrel the volleys come at steps 9, 17 and 25,
// which gives 6 bullets.
TEST_F(TurretTest, FixedMountsShootOnlyInsideTheirCone) {
  struct Case {
    const char* name;
    const char* barrel;
    float heading;
    int32_t shots;  // in 32 steps
  };
  // A 30-degree cone around the forward axis of the turret's hardpoint.
  // Ready every 8 steps: the bare mount fires 4 single shots; the barrel
  // first swings 0.4 rad (9 steps), then fires 3 volleys of 2.
  const Case cases[] = {
      {"bare inside", "", 0.4f, 4},
      {"bare outside", "", 0.6f, 0},
      {"barrel inside", "gunbarrel", 0.4f, 6},
      {"barrel outside", "gunbarrel", 0.6f, 0},
  };
  types.types[1].refireDelay = 0.25f;
  installBullets();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpaceObject* ship = carrier();
    Turret* turret = readTurret(databuild::fixedGunTurret("top", "turret", 1, 30.0f, c.barrel), ship);
    // A little below the hardpoint.
    SpaceObject* enemy = target("enemy", kEnemySide, atHeading(c.heading, 100.0f, kTurretHeight));
    turret->getTarget().setTarget(enemy, false);
    steps(32);
    const std::vector<Bullet*> fired = shots();
    EXPECT_EQ(int32_t(fired.size()), c.shots);
    for (Bullet* bullet : fired) {
      Vector direction = bullet->getVelocity();
      ASSERT_TRUE(direction.normalize());
      // The allowance of 0.02 rad leaves room for a muzzle half a unit to the side, which at 100
      // units shifts the heading by about 0.005.
      EXPECT_NEAR(std::atan2(direction.x, direction.z), c.heading, 0.02f);
    }
    // The cases share one world. Carriers, enemies and bullets left behind would be counted or met
    // in the next case, so all are taken out; the turret goes with its carrier.
    ASSERT_TRUE(SpaceflightWorld::removeObject(ship, SpaceflightWorld::kShips, true));
    ASSERT_TRUE(SpaceflightWorld::removeObject(enemy, SpaceflightWorld::kShips, true));
    for (Bullet* bullet : fired) ASSERT_TRUE(SpaceflightWorld::removeObject(bullet, SpaceflightWorld::kBullets, true));
  }
}

TEST_F(TurretTest, ABulletCarriesFullDamageTheTurretAndTheCarriersPilot) {
  // Speed 100 and 4 energy a shot for 10 damage: a bullet given its speed as
  // energy would do 250.
  types.types[10].energyPerShot = 4.0f;
  types.types[10].damage = 10.0f;
  installBullets();
  // The lookup by pilot index below needs a registry that knows the carrier. It is shared state,
  // so the test takes it down again at its end.
  ObjectRegistry::install();
  SpaceObject* ship = carrier();
  ASSERT_TRUE(ObjectRegistry::addAny(ship));
  auto* turret = new (MM_HERE) Turret(4, ship, 10);
  ship->addChild(turret, true);
  // The counter is compared with its value before the shot, so that earlier counts do not matter.
  const uint32_t before = StatisticsTracker::getStatistics(kCarrierPilot).bulletsFired;
  // Fires at once from the given transform, with no target set and no step taken.
  turret->fireSingle(Xform::identity);
  const std::vector<Bullet*> fired = shots();
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_FLOAT_EQ(fired[0]->getDamage(), 10.0f);
  EXPECT_EQ(fired[0]->getShooter(), turret);
  // The shooter is the turret, but the pilot index is the carrier's, and looking it up leads to
  // the carrier.
  EXPECT_EQ(fired[0]->pilotIndex, kCarrierPilot);
  EXPECT_EQ(ObjectRegistry::findByExtraId(fired[0]->pilotIndex), ship);
  EXPECT_EQ(StatisticsTracker::getStatistics(kCarrierPilot).bulletsFired, before + 1);
  ObjectRegistry::remove();
}

TEST_F(TurretTest, ACarrierNeverMeetsItsOwnTurretsShots) {
  installBullets();
  SpaceObject* ship = carrier();
  // A sphere of radius 10 around the carrier's origin, where the shot starts, so the bullet begins
  // its flight inside it.
  giveSphere(ship, 10.0f);
  auto* turret = new (MM_HERE) Turret(4, ship, 10);
  ship->addChild(turret, true);
  SpaceObject* enemy = target("enemy", kEnemySide, Vector(0.0f, 0.0f, 60.0f));
  giveSphere(enemy, 2.0f);
  turret->fireSingle(Xform::identity);
  const std::vector<Bullet*> fired = shots();
  ASSERT_EQ(fired.size(), 1u);
  // Fired from inside the carrier's extents: a hull test would stop it.
  EXPECT_FALSE(CCollisionManager::canCollide(fired[0], ship));
  EXPECT_FALSE(CCollisionManager::canCollide(ship, fired[0]));
  EXPECT_TRUE(CCollisionManager::canCollide(fired[0], enemy));
}

TEST_F(TurretTest, ResetClearsTheAimTheTimerAndTheTarget) {
  installBullets();
  SpaceObject* ship = carrier();
  Turret* turret = readTurret(databuild::movableTurret(databuild::TurretSource::Kind::kGun, "top", "turret", 1,
                                                       {90.0f, 90.0f, 45.0f}, "gunbarrel"),
                              ship);
  // Far to the side and 34 units above the barrel, so that yaw and pitch are both still under way
  // when reset() comes: five steps turn about 0.25 of the 1.2 rad.
  SpaceObject* enemy = target("enemy", kEnemySide, atHeading(1.2f, 100.0f, 40.0f));
  turret->getTarget().setTarget(enemy, false);
  steps(5);
  EXPECT_GT(turret->getYaw(), 0.0f);
  EXPECT_LT(turret->getPitch(), 0.0f);
  turret->reset();
  EXPECT_EQ(turret->getTarget().getTarget(), nullptr);
  EXPECT_FLOAT_EQ(turret->getYaw(), 0.0f);
  EXPECT_FLOAT_EQ(turret->getPitch(), 0.0f);
  // The reset turret has to wait out a refire delay again before its first shot.
  EXPECT_FALSE(turret->isReady());
  // The matrices must be reset along with the angles. Element 2 is the x of the turret's forward
  // axis, which yaw changes, and element 6 the y of the barrel's, which pitch changes.
  EXPECT_FLOAT_EQ(turret->getLocal().m[2], 0.0f);
  EXPECT_FLOAT_EQ(turret->getBarrel()->getLocal().m[6], 0.0f);
}

class MissileTurretTest : public TurretFixtureOf<MissileFixture> {};

TEST_F(MissileTurretTest, AMissileTurretReachesItsLockRangeAndLaunchesAtItsTarget) {
  // A missile turret's range comes from the lock range of its missile type, in the same tenfold
  // units as the bullet table: 3000 gives 300.
  databuild::MissileTypeSource& type = table.types[4];
  type.flags = Missile::kFlagSeeker;
  type.lockRange = 3000.0f;  // 300 units
  type.speed = 1000.0f;      // 100 a second
  type.refireDelay = 0.5f;
  installMissiles();
  SpaceObject* ship = carrier();
  databuild::TurretSource source = databuild::movableTurret(databuild::TurretSource::Kind::kMissile, "top", "turret",
                                                            4, {90.0f, 90.0f, 45.0f}, "gunbarrel");
  Turret* turret = readTurret(source, ship);
  EXPECT_EQ(turret->getMissileType(), 4);
  EXPECT_NEAR(turret->getRange(), 300.0f, 1e-3f);
  EXPECT_FLOAT_EQ(turret->getRefireDelay(), 0.5f);
  // Beyond the lock range a target is dropped as soon as it is picked.
  target("distant", kEnemySide, atHeading(0.3f, 350.0f));
  turret->updateTarget();
  EXPECT_EQ(turret->getTarget().getTarget(), nullptr);
  SpaceObject* enemy = target("enemy", kEnemySide, atHeading(0.3f, 250.0f));
  turret->updateTarget();
  ASSERT_EQ(turret->getTarget().getTarget(), enemy);
  // Ready after 16 steps, aimed after 7.
  steps(15);
  EXPECT_TRUE(flyingMissiles().empty());
  steps(1);
  std::vector<Missile*> launched = flyingMissiles();
  ASSERT_EQ(launched.size(), 1u);
  Missile* missile = launched[0];
  EXPECT_EQ(missile->getTypeIndex(), 4);
  // A missile names the carrier as its launcher, whereas a bullet names the turret as its shooter.
  EXPECT_EQ(missile->getLauncher(), ship);
  EXPECT_EQ(missile->pilotIndex, kCarrierPilot);
  EXPECT_EQ(missile->getTarget().getTarget(), enemy);
  // It leaves the muzzle toward the target at the type's speed.
  const Vector from = positionOf(missile);
  Vector toTarget = positionOf(enemy) - from;
  ASSERT_TRUE(toTarget.normalize());
  Vector velocity = missile->getVelocity();
  EXPECT_NEAR(std::sqrt(velocity.lengthSquared()), 100.0f, 1e-2f);
  ASSERT_TRUE(velocity.normalize());
  EXPECT_NEAR(velocity.dot(toTarget), 1.0f, 1e-3f);
  EXPECT_NEAR(from.y, kTurretHeight + kBarrelHeight, 1e-3f);
  // One missile a volley.
  steps(8);
  EXPECT_EQ(flyingMissiles().size(), 1u);
}

// A fighter-class ship reads its turrets from FORM TLST as children at
// their hardpoints, and one turret a step looks for its target.
TEST_F(TurretTest, AShipsTurretListGivesItsTurretsAndTheyTakeTurnsToTarget) {
  installBullets();
  databuild::ShipSource source = fighterSource();
  source.appearance = "carrier";
  source.turrets = {databuild::fixedGunTurret("top", "turret", 3, 180.0f),
                    databuild::fixedGunTurret("top", "turret", 3, 180.0f)};
  writeShip("gunboat", source);
  auto* ship = new (MM_HERE) Ship("gunboat", nullptr);
  ship->setSide(kCarrierSide);
  ASSERT_TRUE(SpaceflightWorld::addObject(ship, SpaceflightWorld::kShips));
  ASSERT_EQ(ship->turretCount, 2);
  for (int32_t i = 0; i < 2; ++i) {
    ASSERT_NE(ship->getTurret(i), nullptr);
    EXPECT_EQ(ship->getTurret(i)->getParent(), ship);
  }
  // An index past the last turret gives null.
  EXPECT_EQ(ship->getTurret(2), nullptr);
  target("enemy", kEnemySide, Vector(0.0f, kTurretHeight, 40.0f));
  EXPECT_EQ(ship->turretTurn, 0);
  // alter() is called directly so that exactly one step of the ship runs between the checks. The
  // turret whose turn it is looks for a target, then turretTurn moves on and wraps at the count:
  // 0, 1, 0.
  ship->alter(1.0f / 32.0f);
  EXPECT_EQ(ship->turretTurn, 1);
  EXPECT_NE(ship->getTurret(0)->getTarget().getTarget(), nullptr);
  // The enemy is in reach of both turrets, so the second has no target simply because its turn has
  // not come.
  EXPECT_EQ(ship->getTurret(1)->getTarget().getTarget(), nullptr);
  ship->alter(1.0f / 32.0f);
  EXPECT_EQ(ship->turretTurn, 0);
  EXPECT_NE(ship->getTurret(1)->getTarget().getTarget(), nullptr);
}

TEST_F(TurretDeathTest, AShipWithASeventhTurretIsAFatalReport) {
  databuild::ShipSource source = fighterSource();
  source.appearance = "carrier";
  source.turrets.assign(7, databuild::fixedGunTurret("top", "turret", 3, 180.0f));
  writeShip("crowded", source);
  // Seven turrets end the load with a report that names the ship, not with the surplus one being
  // left out.
  EXPECT_EXIT(Ship("crowded", nullptr), testing::ExitedWithCode(1), "Ship::loadTurrets crowded.*too many turrets!");
}

}  // namespace
