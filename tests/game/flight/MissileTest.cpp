/*
 * Checks missile types, flight and target locks, from reading the type table to saving and loading
 * a missile in flight. A test edits the fixture's table, installs it, and then launches missiles
 * from a ship at the origin that faces +z. Most flight cases call alter() on one missile, which
 * keeps the other objects still; lifetime is tested with whole world steps. The lock cases use the
 * launcher's own targeting missile, whose updateLockStatus() reads the launcher's stock and
 * target. Broken input is expected to end the process, so those cases run in child processes.
 */
#include "game/flight/Missile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <ostream>

#include "game/flight/MissileFixture.h"
#include "databuild/SampleWriter.h"
#include "game/frontend/Options.h"
#include "host/Platform.h"
#include "platform/win95/DirectSound.h"
#include "platform/win95/SoundManager.h"
#include "platform/win95/Wind.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The type 3 values below are the basis for the numbers in the tests: 1/32 s of thrust is 6.25, of
// turning 2.8125 degrees.
class MissileTest : public MissileFixture {
 protected:
  // Type 3: a seeker with the file's speed 3000 (300 in the game),
  // acceleration 2000 (200), yaw and pitch 90 degrees a second, a 60-degree
  // cone, lifetime 1 s, damage 40, explosions 4, 5, 6.
  void SetUp() override {
    // The fixture's setup comes first; the values below then go over what it leaves in the table.
    MissileFixture::SetUp();
    databuild::MissileTypeSource& seeker = table.types[3];
    seeker.nameId = 77;
    seeker.flags = Missile::kFlagSeeker;
    seeker.lifetime = 1.0f;
    seeker.damage = 40.0f;
    seeker.launchExplosion = 4;
    seeker.deathExplosion = 5;
    seeker.finalExplosion = 6;
    seeker.refireDelay = 0.75f;
  }
  // A launcher at the origin facing +z with the missiles of the loads.
  Ship* launcher(std::vector<std::pair<int32_t, int32_t>> loads = {{3, 4}}, int32_t side = 0) {
    return launchShip("launcher", missileShip(std::move(loads)), "launcher", side);
  }
  // Launches without touching the launcher's stock, so tests may fire types the ship does not
  // carry. The check is an EXPECT because ASSERT cannot be used in a function that returns a
  // value; a failed launch therefore still hands null to the caller.
  Missile* fireFrom(SpaceObject* from, int32_t type, Vector point = Vector::zero) {
    Missile* missile = Missile::launch(type, from, Vector::zero, point, Missile::kRollBySide);
    EXPECT_NE(missile, nullptr);
    return missile;
  }
  // The heading of the missile's forward axis in the world (radians).
  static float headingOf(const Object* object) { return forwardOf(object).heading(); }
};

TEST_F(MissileTest, InstallScalesTheRecordsAndAnswersNeutralValuesOutsideTheTable) {
  table.types[5].roll = 90.0f;
  // The cone is given as a full angle and kept as the cosine of its half: 120 degrees becomes cos
  // 60 = 0.5, and the 60 degrees of type 3 become cos 30, about 0.866.
  table.types[5].seekerCone = 120.0f;
  installMissiles();
  const Missile::Type* type = Missile::getType(3);
  ASSERT_NE(type, nullptr);
  EXPECT_FLOAT_EQ(type->speed, 300.0f);
  EXPECT_FLOAT_EQ(type->lockRange, 2000.0f);
  EXPECT_FLOAT_EQ(type->acceleration, 200.0f);
  EXPECT_FLOAT_EQ(type->yawRate, 90.0f * 0.017453292f);
  EXPECT_FLOAT_EQ(type->seekerCone, std::cos(30.0f * 0.017453292f));
  EXPECT_FLOAT_EQ(Missile::getType(5)->roll, kPi / 2.0f);
  EXPECT_NEAR(Missile::getType(5)->seekerCone, 0.5f, 1e-6f);
  EXPECT_NE(type->appearance, nullptr);
  EXPECT_EQ(Missile::getTypeNameId(3), 77);
  EXPECT_FLOAT_EQ(Missile::getRefireDelay(3), 0.75f);
  // -1 and 28 lie directly outside the valid range 0..27. The name and refire queries answer with
  // a neutral value there, while getType() returns null and has to be checked.
  for (int32_t outside : {-1, 28, 1000}) {
    EXPECT_EQ(Missile::getTypeNameId(outside), Missile::kUnknownTypeNameId);
    EXPECT_EQ(Missile::getRefireDelay(outside), 0.0f);
    EXPECT_EQ(Missile::getType(outside), nullptr);
  }
}

TEST_F(MissileTest, BrokenTablesAreFatalAtInstall) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*breakIt)(databuild::MissileTableSource&);
    const char* message;
  };
  const Case cases[] = {
      {"27 types", [](databuild::MissileTableSource& t) { t.types.pop_back(); }, "holds 27 type chunks, not 28"},
      {"short records", [](databuild::MissileTableSource& t) { t.shortenRecords = 4; }, "shorter than its 100"},
      {"a loop", [](databuild::MissileTableSource& t) {
         // Type 1 splits into type 2 and type 2 back into type 1, so the chain has no end. Both
         // types are valid when looked at alone, which means the check has to follow the whole
         // chain.
         t.types[1] = {.subMissileType = 2, .splitTime = 1.0f, .subMissileCount = 2};
         t.types[2] = {.subMissileType = 1, .splitTime = 1.0f, .subMissileCount = 2};
       }, "type 1: a sub-missile chain that leads back to its own type"},
      {"its own type", [](databuild::MissileTableSource& t) {
         t.types[4] = {.subMissileType = 4, .splitTime = 1.0f, .subMissileCount = 1};
       }, "type 4: a sub-missile chain"},
      {"too many", [](databuild::MissileTableSource& t) {
         // One more than the limit of 200; the sub-missile type and split time are valid, so the
         // count alone is at fault.
         t.types[4] = {.subMissileType = 5, .splitTime = 1.0f, .subMissileCount = 201};
       }, "type 4: a sub-missile count outside 0..200"},
      {"no split time", [](databuild::MissileTableSource& t) {
         // Exactly 0 is refused as well, not just negative times, for a type that has
         // sub-missiles.
         t.types[4] = {.subMissileType = 5, .splitTime = 0.0f, .subMissileCount = 2};
       }, "type 4: sub-missiles with a split time of 0 or less"},
      {"sub type", [](databuild::MissileTableSource& t) {
         t.types[4] = {.subMissileType = 28, .splitTime = 1.0f, .subMissileCount = 2};
       }, "type 4: a sub-missile type outside 0..27"},
      {"explosion", [](databuild::MissileTableSource& t) { t.types[6].finalExplosion = 28; },
       "type 6: an explosion type outside 0..27"},
      {"trail", [](databuild::MissileTableSource& t) { t.types[6].trailKind = 3; },
       "type 6: a trail kind outside 0..2"},
      {"nan", [](databuild::MissileTableSource& t) { t.types[7].speed = NAN; }, "type 7: a value that is not finite"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a default table, so the damage of the previous one cannot trigger the
    // wrong message.
    table = databuild::MissileTableSource();
    c.breakIt(table);
    // The file is written here but installed in the child process, since a successful install is
    // not expected.
    writeTable();
    EXPECT_EXIT(Missile::install(), testing::ExitedWithCode(1), c.message);
  }
}

// With sound on, each type's sample is read at install: a missing one ends
// there (the sample reader's report), never at a launch.
TEST_F(MissileTest, WithSoundOnATypeWhoseSampleIsMissingIsFatalAtInstall) {
  // A short valid sample is written for sound 0, so that the missing sample 999 of type 12 is the
  // one reported.
  std::vector<int16_t> click(200, 1000);
  writeFile(databuild::samplePath(0), databuild::writeSample(databuild::pcmSample(click, 1, 22050)));
  table.types[12].sound = 999;
  writeTable();
  // The whole block runs in the child, so the window and sound set up there do not reach other
  // tests. Exit code 2 means that no sound output came up and 0 that the install went through;
  // both fail the test, which wants 1 and the reader's message.
  EXPECT_EXIT(
      {
        host::selectPlatform({"headless", 0, ""});
        Wind::createWindow(nullptr);
        Sound::remove();
        DirectSound::install();
        SoundManager::install();
        if (!DirectSound::primaryExists()) std::exit(2);
        Missile::install();
        std::exit(0);
      },
      testing::ExitedWithCode(1), "audio.soundfx.00000999.iff' not found");
}

TEST_F(MissileTest, ALaunchTakesTheLaunchersFrameTheSpeedAndTheSeekersTarget) {
  installMissiles();
  Ship* ship = launcher();
  SpaceObject* aim = makeObject("aim", OBJECT_SHIP, 1, Vector(0, 0, 500));
  ship->getTarget().setTarget(aim, false);
  ship->pilotIndex = 3;
  // The count is compared with its earlier value because other missiles may already be counted.
  const int32_t before = Missile::getCount();
  // The velocity passed in is added to the type's speed along the launcher's forward axis, 10 +
  // 300 = 310. The point is an offset in the launcher's frame.
  Missile* missile = Missile::launch(3, ship, Vector(0, 0, 10), Vector(-3, 0, 0), Missile::kRollBySide);
  ASSERT_NE(missile, nullptr);
  EXPECT_EQ(Missile::getCount(), before + 1);
  EXPECT_TRUE(listed(SpaceflightWorld::kMissiles, missile));
  EXPECT_EQ(missile->getObjectType(), OBJECT_MISSILE);
  // Found by its type query, as the collision routines and the AI look for it.
  EXPECT_EQ(missile->asType(OBJECT_MISSILE), missile);
  EXPECT_NE(missile->asType(OBJECT_SPACE), nullptr);
  EXPECT_EQ(missile->asType(OBJECT_SHIP), nullptr);
  EXPECT_EQ(missile->getLauncher(), ship);
  EXPECT_EQ(missile->getTarget().getTarget(), aim);
  EXPECT_EQ(missile->pilotIndex, 3);
  // Type 3 has no side flag, so the missile does not take over the launcher's side.
  EXPECT_EQ(missile->getSide(), SpaceObject::kDefaultSide);
  EXPECT_FLOAT_EQ(positionOf(missile).x, -3.0f);
  EXPECT_FLOAT_EQ(missile->getVelocity().z, 310.0f);
  EXPECT_EQ(missile->deathExplosion, 5);
  EXPECT_EQ(missile->finalExplosion, 6);
  EXPECT_EQ(missile->getLockState(), Missile::kLockNone);
  // An object from makeObject() is not in the world unless a test adds it, so the test deletes it.
  delete aim;
}

TEST_F(MissileTest, OnlySeekersTakeATargetAndOnlySideTypesTheLaunchersSide) {
  table.types[8].flags = 0;
  table.types[9].flags = Missile::kFlagSelfSearch | Missile::kFlagSide;
  installMissiles();
  // Side 4 for the launcher makes an inherited side easy to tell from the default one.
  Ship* ship = launcher({{3, 2}}, 4);
  SpaceObject* aim = makeObject("aim", OBJECT_SHIP, 1, Vector(0, 0, 500));
  ship->getTarget().setTarget(aim, false);
  Missile* dumb = fireFrom(ship, 8);
  Missile* side = fireFrom(ship, 9);
  EXPECT_EQ(dumb->getTarget().getTarget(), nullptr);
  // A self-searching missile looks for its own target, so it starts without one even though the
  // launcher has one.
  EXPECT_EQ(side->getTarget().getTarget(), nullptr);
  EXPECT_EQ(dumb->getSide(), SpaceObject::kDefaultSide);
  EXPECT_EQ(side->getSide(), 4);
  delete aim;
}

TEST_F(MissileTest, TheFirstStepMakesTheLaunchExplosionAndTheLastLeavesTheWorld) {
  installMissiles();
  Ship* ship = launcher();
  Missile* missile = fireFrom(ship, 3);
  steps(1);
  EXPECT_EQ(log.explosions, std::vector<int32_t>({4}));
  // 1 s is 32 steps of 1/32 s: the missile leaves on the 32nd.
  steps(30);
  EXPECT_TRUE(listed(SpaceflightWorld::kMissiles, missile));
  // Expiry makes the death explosion 5, not the final explosion 6. The missile has left the world
  // by now, so its pointer is not used again.
  steps(1);
  EXPECT_TRUE(flyingMissiles().empty());
  EXPECT_EQ(log.explosions, std::vector<int32_t>({4, 5}));
}

TEST_F(MissileTest, GuidanceTurnsAtMostTheRateAndNeverTurnsTowardItsOwnCentre) {
  installMissiles();
  Ship* ship = launcher();
  SpaceObject* aim = makeObject("aim", OBJECT_SHIP, 1, Vector(0, 0, 400));
  ship->getTarget().setTarget(aim, false);
  Missile* missile = fireFrom(ship, 3);
  // Move the target far to the right: the missile turns by the limit.
  place(aim, "aim", 1, Vector(1000, 0, 0));
  // The limit for one step is 90 degrees a second for 1/32 s, 2.8125 degrees or about 0.0491
  // radians.
  const float limit = 90.0f * 0.017453292f * kStep;
  for (int32_t i = 0; i < 5; ++i) {
    const float before = headingOf(missile);
    // Calling alter() on the missile alone leaves the target in place. Five turns add up to about
    // 14 degrees while the target lies far to the side, so the limit applies in each of them.
    missile->alter(kStep);
    EXPECT_NEAR(headingOf(missile) - before, limit, 1e-4f) << "step " << i;
  }
  // A target at the missile's own centre.
  place(aim, "aim", 1, positionOf(missile) + missile->getVelocity() * kStep);
  missile->alter(kStep);
  const Xform& w = missile->getWorld();
  for (float value : w.m) EXPECT_TRUE(std::isfinite(value));
  delete aim;
}

TEST_F(MissileTest, ThrustChangesTheVelocityByAtMostTheAcceleration) {
  installMissiles();
  Ship* ship = launcher();
  Missile* missile = fireFrom(ship, 3);
  missile->setVelocity(Vector(0, 0, 0));
  missile->alter(kStep);
  // Of the 300 that are missing, one step may add 200 / 32 = 6.25.
  EXPECT_NEAR(missile->getVelocity().z, 200.0f * kStep, 1e-3f);
  // Near its speed the rest is applied whole.
  missile->setVelocity(Vector(0, 0, 299.9995f));
  missile->alter(kStep);
  EXPECT_FLOAT_EQ(missile->getVelocity().z, 300.0f);
}

TEST_F(MissileTest, FourSubMissilesSpreadAtRightAnglesOncePerStep) {
  table.types[10] = {.speed = 1000.0f, .lifetime = 10.0f, .subMissileType = 11, .splitTime = 0.5f,
                     .subMissileCount = 4};
  table.types[11] = {.speed = 500.0f, .lifetime = 10.0f};
  installMissiles();
  Ship* ship = launcher();
  Missile* parent = fireFrom(ship, 10);
  // A step much longer than the split time still splits once.
  parent->alter(2.0f);
  std::vector<Missile*> children;
  for (Missile* missile : flyingMissiles()) {
    if (missile != parent) children.push_back(missile);
  }
  ASSERT_EQ(children.size(), 4u);
  for (size_t i = 0; i < children.size(); ++i) {
    // Child i points a quarter turn further round the parent's axis, with one part sideways to two
    // parts forward. For i = 0 this is (1, 0, 2), normalized to about (0.447, 0, 0.894), some 27
    // degrees off the axis.
    const float a = float(i) * kPi / 2.0f;
    Vector expected(std::cos(a), std::sin(a), 2.0f);
    expected.normalize();
    Vector local;
    parent->getWorld().inverseRotateVector(forwardOf(children[i]), local);
    // The parent rolls after the split: compare within the parent's frame
    // before the roll, which is the launch frame (roll value 0).
    EXPECT_NEAR(local.x, expected.x, 1e-4f) << i;
    EXPECT_NEAR(local.y, expected.y, 1e-4f) << i;
    EXPECT_NEAR(local.z, expected.z, 1e-4f) << i;
    EXPECT_EQ(children[i]->getTypeIndex(), 11);
    // The children belong to the ship that fired the parent, not to the parent.
    EXPECT_EQ(children[i]->getLauncher(), ship);
  }
  // One split takes its period off the timer, 2.0 - 0.5 = 1.5, and the rest is kept for later
  // steps.
  EXPECT_FLOAT_EQ(parent->getSplitTimer().elapsed, 1.5f);
}

TEST_F(MissileTest, ASplitStopsWhenTheListIsFull) {
  table.types[10] = {.lifetime = 10.0f, .subMissileType = 11, .splitTime = 0.5f, .subMissileCount = 4};
  table.types[11] = {.lifetime = 10.0f};
  installMissiles();
  Ship* ship = launcher();
  Missile* parent = fireFrom(ship, 10);
  ObjectList& missiles = list(SpaceflightWorld::kMissiles);
  // Leaves two places free, fewer than the four sub-missiles the parent is about to release.
  while (missiles.getCount() < missiles.getCapacity() - 2)
    ASSERT_TRUE(SpaceflightWorld::addObject(makeObject("filler", OBJECT_FIELD), SpaceflightWorld::kMissiles));
  const int32_t before = Missile::getCount();
  // A step of exactly the split time is enough for the split to be due.
  parent->alter(0.5f);
  // Two children fit. The count rises by two as well, so a child that finds no place must not stay
  // counted.
  EXPECT_EQ(Missile::getCount(), before + 2);
  EXPECT_EQ(missiles.getCount(), missiles.getCapacity());
}

TEST_F(MissileTest, TrailsFollowThePlayersSwitch) {
  table.types[8] = {.lifetime = 10.0f, .trailKind = 1};
  table.types[9] = {.lifetime = 10.0f, .trailKind = 2};
  installMissiles();
  Ship* ship = launcher();
  Missile* ribbon = fireFrom(ship, 8);
  Missile* smoke = fireFrom(ship, 9);
  // The options are shared by the whole program, so the old value is put back at the end.
  const uint8_t saved = Options::applied.varMissileTrails;
  Options::applied.varMissileTrails = 0;
  ribbon->alter(kStep);
  smoke->alter(kStep);
  EXPECT_TRUE(log.effects.empty());
  Options::applied.varMissileTrails = 1;
  ribbon->alter(kStep);
  smoke->alter(kStep);
  // Trail kind 1 makes effect 1 and kind 2 makes effect 4, in the order the missiles were altered.
  EXPECT_EQ(log.effects, std::vector<int32_t>({1, 4}));
  Options::applied.varMissileTrails = saved;
}

TEST_F(MissileTest, AMissileDamagesWhatItHitsThroughShieldsAndArmour) {
  installMissiles();
  Ship* ship = launcher();
  Ship* victim = launchShip("victim", missileShip({}), "victim", 1, Vector(0, 0, 50));
  Missile* missile = fireFrom(ship, 3);
  const float before = victim->hitPoints;
  // The hit is reported directly, so the result does not depend on flight or collision detection.
  missile->hit(victim, Vector(0, 0, -1));
  // The type's whole damage of 40 comes off the hit points.
  EXPECT_FLOAT_EQ(victim->hitPoints, before - 40.0f);
}

TEST_F(MissileTest, AMissileKeepsADecoyEvenBehindIt) {
  table.types[3].flags = Missile::kFlagSeeker | Missile::kFlagRearAspect;
  installMissiles();
  Ship* ship = launcher();
  Missile* missile = fireFrom(ship, 3);
  // The decoy sits 100 ahead of the missile. It is added to the world's list, unlike the ship
  // below, which the test deletes itself.
  auto* decoy = new (MM_HERE) Decoy(ship, 0, 0, 0, 0, 0, 100);
  ASSERT_TRUE(SpaceflightWorld::addObject(decoy, SpaceflightWorld::kMissiles));
  missile->getTarget().setTarget(decoy, false);
  // Facing the missile: a rear-aspect missile is not behind it.
  decoy->yaw(kPi);
  // Confirms that the aspect rule alone would reject this target, so that keeping it shows the
  // exception for decoys.
  ASSERT_FALSE(missile->isBehind(decoy));
  missile->chooseTarget();
  EXPECT_EQ(missile->getTarget().getTarget(), decoy);
  // A ship in the same place is dropped.
  SpaceObject* other = makeObject("other", OBJECT_SHIP, 1, Vector(0, 0, 100));
  other->yaw(kPi);
  missile->getTarget().setTarget(other, false);
  missile->chooseTarget();
  // The ship stands at the same distance and also faces the missile, so its type is what makes the
  // difference.
  EXPECT_EQ(missile->getTarget().getTarget(), nullptr);
  delete other;
}

TEST_F(MissileTest, ASelfSearchingMissileFindsAHostileAheadWithinRange) {
  // The side flag gives the missile the launcher's side, against which it tells hostile ships from
  // friendly ones.
  table.types[3].flags = Missile::kFlagSelfSearch | Missile::kFlagSide;
  installMissiles();
  Ship* ship = launcher();
  // Each of the other ships fails on one rule: this one is on the missile's side, the next is
  // behind it, and the third at 2500 is beyond the range of 2000. The foe is about 5 degrees off
  // the axis, within the 30 degrees to each side. The friend is nearer than the foe, so choosing
  // by distance alone would fail.
  Ship* friendShip = launchShip("friend", missileShip({}), "friend", 0, Vector(0, 0, 300));
  Ship* behind = launchShip("behind", missileShip({}), "behind", 1, Vector(0, 0, -300));
  Ship* far = launchShip("far", missileShip({}), "far", 1, Vector(0, 0, 2500));
  Ship* foe = launchShip("foe", missileShip({}), "foe", 1, Vector(50, 0, 600));
  Missile* missile = fireFrom(ship, 3);
  // Four in ten draws search; twenty tries find it.
  for (int32_t i = 0; i < 20 && missile->getTarget().getTarget() == nullptr; ++i) missile->chooseTarget();
  // At four chances in ten, twenty tries all fail with a probability of about 0.00004.
  EXPECT_EQ(missile->getTarget().getTarget(), foe);
  (void)friendShip;
  (void)behind;
  (void)far;
}

TEST_F(MissileTest, MislRoundTripKeepsTypeRollLauncherAndTarget) {
  table.types[3].roll = 10.0f;
  installMissiles();
  ObjectRegistry::install();
  Ship* ship = launcher();
  SpaceObject* aim = makeObject("aim", OBJECT_SHIP, 1, Vector(0, 0, 500));
  ship->getTarget().setTarget(aim, false);
  // Launcher and target are saved as references, not as objects, so both must be in the registry
  // before saving and still be there when loading.
  ASSERT_TRUE(ObjectRegistry::addAny(ship));
  ASSERT_TRUE(ObjectRegistry::addAny(aim));
  Missile* missile = fireFrom(ship, 3, Vector(-3, 0, 0));
  // One step gives the roll a value other than 0 and moves the frame, so a copy left at its
  // defaults would be noticed.
  missile->alter(kStep);
  Iff writer(1024, true);
  writer.insertForm(iffTag("TEST"));
  missile->saveState(writer, true);
  writer.exitForm();
  // The same object is read back from its start, without a file in between.
  writer.goToTop();
  ASSERT_TRUE(writer.seek(iffTag("TEST"), Iff::kFormOnly | Iff::kEnter));
  auto* copy = new Missile();
  ASSERT_TRUE(copy->loadState(writer, true));
  EXPECT_EQ(copy->getTypeIndex(), 3);
  EXPECT_FLOAT_EQ(copy->getRollValue(), missile->getRollValue());
  EXPECT_EQ(copy->getLauncher(), ship);
  EXPECT_EQ(copy->getTarget().getTarget(), aim);
  for (int32_t i = 0; i < 12; ++i) EXPECT_NEAR(copy->getWorld().m[i], missile->getWorld().m[i], 1e-5f) << i;
  delete copy;
  ObjectRegistry::remove();
  delete aim;
}

TEST_F(MissileTest, AMislChunkWithATypeOutsideTheTableIsFatal) {
  installMissiles();
  databuild::IffForm root("TEST");
  // The chunk is built by hand because a real missile cannot have type 28. Its values are the
  // type, the roll and two integers, here left at 0.
  root.chunk("MISL").i32(28).f32(0.0f).i32(0).i32(0);
  std::vector<uint8_t> image = root.bytes();
  Iff in;
  in.setBuffer(false, image.data(), int32_t(image.size()));
  ASSERT_TRUE(in.seek(iffTag("TEST"), Iff::kFormOnly | Iff::kEnter));
  auto* copy = new Missile();
  // A bad type ends the process instead of making loadState() return false.
  EXPECT_EXIT(copy->loadState(in, true), testing::ExitedWithCode(1), "chunk MISL names missile type 28");
  delete copy;
}

TEST_F(MissileTest, TheTargetingMissileWithoutALauncherIsFatal) {
  installMissiles();
  // The cast selects the constructor that takes a launcher, with null for the launcher itself.
  auto* missile = new Missile(3, static_cast<SpaceObject*>(nullptr));
  EXPECT_EXIT(missile->updateLockStatus(kStep), testing::ExitedWithCode(1),
              "Missile::updateLockStatus updating lock status without an owner.");
  delete missile;
}

// The lock: need = 1 + the flags among 1, 2, 8, 32, 64 (+1 for 128 with 1
// or 4), lowered by the launcher's stock and each condition that holds.
struct LockCase {
  // Also becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  int32_t flags;
  Vector targetAt;     // the launcher sits at the origin facing +z
  bool targetFacesAway;  // false: the target faces the launcher
  int32_t targetSide;  // the launcher is on side 0
  // Makes the target a child of another object, which the component flag asks for.
  bool withParent;
  // Uses a ship with type index 16 and type code 5 as the target, which the special-target flag
  // asks for.
  bool special;
  int32_t expected;
};

// GoogleTest finds this function by its argument type and prints the case's name instead of its
// raw bytes.
void PrintTo(const LockCase& c, std::ostream* out) { *out << c.name; }

class MissileLockTest : public MissileTest, public testing::WithParamInterface<LockCase> {};

TEST_P(MissileLockTest, LocksWhenEveryConditionHolds) {
  const LockCase& c = GetParam();
  table.types[3].flags = c.flags;
  // With a lock time of 0 a single update goes straight to the final state, without a locking
  // phase.
  table.types[3].lockTime = 0.0f;
  installMissiles();
  Ship* ship = launcher();
  SpaceObject* parent = nullptr;
  SpaceObject* target = nullptr;
  if (c.special) {
    auto* special = new (MM_HERE) Ship();
    special->typeIndex = 16;
    special->typeCode = 5;
    place(special, "special", c.targetSide, c.targetAt);
    target = special;
  } else {
    target = makeObject("target", OBJECT_SHIP, c.targetSide, c.targetAt);
  }
  // A new object faces +z, away from the launcher; half a turn makes it face the launcher.
  if (!c.targetFacesAway) target->yaw(kPi);
  if (c.withParent) {
    // The parent sits at the origin, so the target keeps the same place in the world as a child.
    parent = makeObject("parent", OBJECT_SHIP, c.targetSide, Vector::zero);
    parent->addChild(target, false);
  }
  ship->getTarget().setTarget(target, false);
  MissileSystem* system = systemOf(ship);
  ASSERT_EQ(system->getCurrentType(), 3);
  Missile* lock = system->getTargetingMissile();
  lock->updateLockStatus(kStep);
  EXPECT_EQ(lock->getLockState(), c.expected);
  // With no lock time the timer stays at 0 whether or not the lock succeeds.
  EXPECT_EQ(lock->getLockTimer(), 0.0f);
  // The two are separated first, so that neither is deleted while still linked to the other.
  if (parent != nullptr) parent->removeChild(target);
  delete parent;
  delete target;
}

constexpr int32_t S = Missile::kFlagSeeker;
constexpr int32_t R = Missile::kFlagRearAspect;
constexpr int32_t F = Missile::kFlagSelfSearch;
constexpr int32_t G = Missile::kFlagRange;
constexpr int32_t T = Missile::kFlagSpecialTarget;
constexpr int32_t C = Missile::kFlagComponent;
constexpr int32_t D = Missile::kFlagSide;
constexpr int32_t L = Missile::kLockLocked;
constexpr int32_t N = Missile::kLockNone;
const Vector kAhead(0, 0, 500);
// 90 degrees off the axis, well outside the 30 degrees that the cone allows to each side.
const Vector kAside(500, 0, 0);
// Straight ahead like kAhead, but beyond the lock range of 2000, so range alone tells the two
// apart.
const Vector kFar(0, 0, 2500);

// Seeker with range needs 1 + 1 + 1 = 3. Stock, a target in the cone and a target within range
// lower it to 0, which locks; at 2500 the range condition fails and 1 remains. Self-search alone
// adds no need, so its case locks even with the target aside. Side 12 counts as not hostile, just
// as the launcher's own side does.
INSTANTIATE_TEST_SUITE_P(
    FlagSets, MissileLockTest,
    testing::Values(LockCase{"dumb", 0, kAhead, true, 1, false, false, L},
                    LockCase{"seekerAhead", S, kAhead, true, 1, false, false, L},
                    LockCase{"seekerAside", S, kAside, true, 1, false, false, N},
                    LockCase{"rangeNear", S | G, kAhead, true, 1, false, false, L},
                    LockCase{"rangeFar", S | G, kFar, true, 1, false, false, N},
                    LockCase{"rearBehind", S | R, kAhead, true, 1, false, false, L},
                    LockCase{"rearFacing", S | R, kAhead, false, 1, false, false, N},
                    LockCase{"sideHostile", S | D, kAhead, true, 1, false, false, L},
                    LockCase{"sideFriend", S | D, kAhead, true, 0, false, false, N},
                    LockCase{"sideNeutral", S | D, kAhead, true, 12, false, false, N},
                    LockCase{"searchSide", F | D, kAhead, true, 1, false, false, L},
                    LockCase{"search", F, kAside, true, 1, false, false, L},
                    LockCase{"specialYes", S | T, kAhead, true, 1, false, true, L},
                    LockCase{"specialNo", S | T, kAhead, true, 1, false, false, N},
                    LockCase{"componentYes", S | C, kAhead, true, 1, true, false, L},
                    LockCase{"componentNo", S | C, kAhead, true, 1, false, false, N}),
    [](const testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });

TEST_F(MissileTest, TheLockGoesFromNoneThroughLockingToLockedOverTheLockTime) {
  table.types[3].lockTime = 0.5f;
  installMissiles();
  Ship* ship = launcher();
  SpaceObject* aim = makeObject("aim", OBJECT_SHIP, 1, Vector(0, 0, 500));
  Missile* lock = systemOf(ship)->getTargetingMissile();
  lock->updateLockStatus(kStep);
  EXPECT_EQ(lock->getLockState(), Missile::kLockNone);
  // Without a target the timer is held at the full lock time, so locking starts from 0.5 s.
  EXPECT_EQ(lock->getLockTimer(), 0.5f);
  ship->getTarget().setTarget(aim, false);
  // Fifteen updates leave 0.5 - 15/32 = 1/32 s, and the next one reaches 0. These values are exact
  // in binary, so the timer can be compared for equality.
  for (int32_t i = 1; i < 16; ++i) {
    lock->updateLockStatus(kStep);
    EXPECT_EQ(lock->getLockState(), Missile::kLockLocking) << i;
  }
  lock->updateLockStatus(kStep);
  EXPECT_EQ(lock->getLockState(), Missile::kLockLocked);
  EXPECT_EQ(lock->getLockTimer(), 0.0f);
  // Another target starts over.
  SpaceObject* other = makeObject("other", OBJECT_SHIP, 1, Vector(0, 10, 500));
  // The new target is also in the cone, so the change of target is what restarts the lock, not the
  // loss of a condition.
  ship->getTarget().setTarget(other, false);
  lock->updateLockStatus(kStep);
  EXPECT_EQ(lock->getLockState(), Missile::kLockLocking);
  delete other;
  delete aim;
}

TEST_F(MissileTest, ASeekerWithoutMissilesOfItsTypeLeftNeverLocks) {
  table.types[3].lockTime = 0.0f;
  table.types[5].lockTime = 0.0f;
  table.types[5].flags = Missile::kFlagSeeker;
  installMissiles();
  Ship* ship = launcher({{3, 1}});
  SpaceObject* aim = makeObject("aim", OBJECT_SHIP, 1, Vector(0, 0, 500));
  ship->getTarget().setTarget(aim, false);
  // This targeting missile is of type 5 while the ship carries type 3 alone. The target ahead
  // satisfies the seeker, so the missing stock is the one condition left open.
  auto* lock = new Missile(5, static_cast<SpaceObject*>(ship));
  // With a lock time of 0 the first update would already lock if the stock were not checked; the
  // repeats show that the state stays the same.
  for (int32_t i = 0; i < 4; ++i) lock->updateLockStatus(kStep);
  EXPECT_EQ(lock->getLockState(), Missile::kLockNone);
  delete lock;
  delete aim;
}

}  // namespace
