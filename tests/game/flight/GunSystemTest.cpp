// The gun system of a ship read from its file: barrels on hardpoints, fire
// in turn and in salvo over world steps, charged shots, fixed-damage
// ammunition, linked fire, the selection messages, the glow, a destroyed
// gun system, and the refusals of FORM GUNS.
#include "game/flight/GunSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine/ControlMessageQueue.h"
#include "engine/graphics/AppearanceInstance.h"
#include "game/flight/BulletFixture.h"
#include "host/DebugOutput.h"

namespace {

// Bullet types of the tests beside the plain ones.
constexpr int32_t kCharged = 7;
constexpr int32_t kFixed = 8;

// Bullet types are adjusted first, then launchGunship() installs them, writes the ship file and
// launches the ship from it. Tests drive the guns either through input messages and world steps or
// by calling fire() directly, and tell barrels apart by the x of new bullets.
class GunSystemTest : public BulletFixture {
 protected:
  void SetUp() override {
    BulletFixture::SetUp();
    // These settings are made before installBullets() runs; tests that alter a type themselves
    // also do it before launching.
    types.types[kCharged].chargeValue = 2.0f;
    types.types[kCharged].energyPerShot = 4.0f;
    types.types[kFixed].fixedDamage = 1;
  }

  // The gunship with its barrels, launched; the bullet types installed.
  Ship* launchGunship(const std::vector<databuild::BarrelSource>& barrels) {
    // The types have to be in place before the ship is read, because a barrel with an invalid
    // bullet type is fatal while its guns are built.
    installBullets();
    writeGunship(barrels);
    Ship* ship = launch("gunship", "gunship");
    EXPECT_NE(gunsOf(ship), nullptr);
    return ship;
  }
  // Three barrels of the type: left pod, dish, right pod.
  Ship* launchThreeBarrels(int32_t type, int32_t ammunition = 0) {
    // The barrels sit at x = -4, 0 and 4, the numbers the shot lists below use. Only the left one
    // brings ammunition.
    return launchGunship({barrel(type, "pod_left", ammunition), barrel(type, "dish"), barrel(type, "pod_right")});
  }
  void post(int32_t id, float value, intptr_t data = 0) { input->getFirstQueue().event(id, value, data); }

  // Bullets that appeared since the last call, by their barrel's x.
  std::vector<float> newShots() {
    std::vector<float> shots;
    for (Bullet* bullet : bullets()) {
      // insert() reports true only for an id not met before, so each bullet is returned once
      // however long it flies.
      if (seen.insert(bullet->getId()).second) shots.push_back(position(bullet).x);
    }
    return shots;
  }

  // Fills up over the whole test; a test that starts the world again clears it, so old ids cannot
  // hide new shots.
  std::set<uint32_t> seen;
};

TEST_F(GunSystemTest, BarrelsSitOnTheirHardpointsOrAtTwentyAhead) {
  // Capture starts before the launch because the missing-hardpoint warning is printed while the
  // guns are built.
  host::startDebugCapture();
  Ship* ship = launchGunship({barrel(0, "pod_left", 5), barrel(0, "dish", 7), barrel(2, "nowhere")});
  GunSystem* guns = gunsOf(ship);
  // Barrels of one bullet type share a gun, so three barrels give two guns. The ammunition adds up
  // as well: 5 + 7 = 12.
  ASSERT_EQ(guns->getGunCount(), 2);
  const GunSystem::Gun& first = guns->getGun(0);
  EXPECT_EQ(first.bulletType, 0);
  EXPECT_EQ(first.barrelCount, 2);
  EXPECT_EQ(first.ammunition, 12);
  EXPECT_FLOAT_EQ(first.barrels[0].x, -4.0f);
  EXPECT_FLOAT_EQ(first.barrels[0].z, -3.0f);
  EXPECT_FLOAT_EQ(first.barrels[1].y, 2.0f);
  EXPECT_FLOAT_EQ(first.refire.period, 0.25f);
  const GunSystem::Gun& second = guns->getGun(1);
  EXPECT_EQ(second.bulletType, 2);
  // A barrel without its hardpoint is kept and placed at a fixed 20 along x, with a warning
  // instead of a failure.
  EXPECT_FLOAT_EQ(second.barrels[0].x, 20.0f);
  EXPECT_FLOAT_EQ(second.barrels[0].y, 0.0f);
  EXPECT_FLOAT_EQ(second.barrels[0].z, 0.0f);
  EXPECT_NE(host::debugCapture().find("GunSystem::GunSystem gun hardpoint missing for object"), std::string::npos);
  EXPECT_EQ(guns->type, SYSTEM_GUNS);
  EXPECT_EQ(guns->drawsEnergy, 1);
  EXPECT_FALSE(guns->isLinked());
  EXPECT_FALSE(guns->isSalvo());
  EXPECT_EQ(guns->getSelected(), 0);
}

TEST_F(GunSystemTest, ThreeBarrelsFireInTurnOrTogetherAtTheSameRate) {
  struct Case {
    const char* name;
    bool salvo;
    // (step, barrels' x) of each shot in 48 steps of 1/32 s.
    std::vector<std::pair<int32_t, std::vector<float>>> shots;
  };
  const Case cases[] = {
      {"in turn every 0.25 s", false,
       {{8, {-4}}, {16, {0}}, {24, {4}}, {32, {-4}}, {40, {0}}, {48, {4}}}},
      // A volley starts one barrel further on each time.
      {"salvo every 0.75 s", true, {{24, {-4, 0, 4}}, {48, {0, 4, -4}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new world, new bullet types and an empty id set, so ships, bullets and
    // timers of the previous case cannot add shots.
    SpaceflightWorld::remove();
    SpaceflightWorld::install();
    Bullet::remove();
    seen.clear();
    Ship* ship = launchThreeBarrels(0);
    GunSystem* guns = gunsOf(ship);
    guns->setSalvo(c.salvo);
    // The trigger is posted on each step, as if held down; the refire timer alone decides when a
    // shot leaves.
    input->every = {{GunSystem::kMessageTrigger, 1.0f}};
    std::vector<std::pair<int32_t, std::vector<float>>> shots;
    for (int32_t step = 1; step <= 48; ++step) {
      steps(1);
      std::vector<float> fired = newShots();
      if (!fired.empty()) shots.push_back({step, fired});
    }
    // Exact steps and order are compared. A shot each 0.25 s falls on every eighth step; a salvo
    // of three waits 3 x 0.25 = 0.75 s, or 24 steps. Both ways give six bullets in 48 steps.
    EXPECT_EQ(shots, c.shots);
  }
}

TEST_F(GunSystemTest, AChargeHeldForPartOfItsTimeFiresThatPartOfTheDamage) {
  struct Case {
    const char* name;
    int32_t heldSteps;
    float damage;
  };
  // Charge value 2 s, 4 energy a barrel: half the time is half the damage.
  const Case cases[] = {{"half", 32, 5.0f}, {"a quarter", 16, 2.5f}, {"full", 64, 10.0f}, {"beyond full", 96, 10.0f}};
  Ship* ship = launchThreeBarrels(kCharged);
  GunSystem* guns = gunsOf(ship);
  ASSERT_TRUE(guns->selectGunType(kCharged));
  // Selecting a charged gun turns salvo on by itself; no preference was set.
  EXPECT_TRUE(guns->isSalvo());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seen.clear();
    // One ship serves all the cases, so bullets still flying from the last one are marked as known
    // before the new charge starts.
    for (Bullet* old : bullets()) seen.insert(old->getId());
    // A full charge takes 3 x 4 = 12 energy, so the store is refilled to keep one case from
    // starving the next.
    guns->level = guns->capacity;
    guns->gunAt(0).ready = 1;
    // With a charged gun, fire() only adds to the charge; the bullets come from fireCharged().
    for (int32_t i = 0; i < c.heldSteps; ++i) guns->fire(kStep);
    EXPECT_TRUE(newShots().empty());
    // Three barrels at 4 energy over 2 s charge at 6 a second, up to 12. Thirty-two steps are 1 s
    // and hold 6, half of the full charge; 96 steps would reach 18 and stop at 12.
    EXPECT_FLOAT_EQ(guns->getChargeHeld(), std::min(12.0f, 6.0f * float(c.heldSteps) * kStep));
    guns->fireCharged();
    EXPECT_EQ(guns->getChargeHeld(), 0.0f);
    std::vector<Bullet*> fired;
    for (Bullet* bullet : bullets()) {
      // Looks ids up without adding them, because the bullets themselves are needed here for their
      // damage.
      if (!seen.count(bullet->getId())) fired.push_back(bullet);
    }
    ASSERT_EQ(fired.size(), 3u);
    for (Bullet* bullet : fired) EXPECT_FLOAT_EQ(bullet->getDamage(), c.damage);
    newShots();
  }
}

TEST_F(GunSystemTest, ReleasingAChargeFiresItThroughTheMessages) {
  Ship* ship = launchGunship({barrel(kCharged, "dish")});
  GunSystem* guns = gunsOf(ship);
  guns->selectGunType(kCharged);
  input->every = {{GunSystem::kMessageTrigger, 1.0f}};
  // 40 steps are 1.25 s, short of the 2 s for a full charge, so the release fires a partial one.
  steps(40);
  EXPECT_GT(guns->getChargeHeld(), 0.0f);
  EXPECT_TRUE(bullets().empty());
  // The held trigger must stop first, or the next step would carry both trigger and release.
  input->every.clear();
  input->once = {{GunSystem::kMessageRelease, 1.0f}};
  steps(1);
  // One barrel, so one bullet.
  EXPECT_EQ(bullets().size(), 1u);
  EXPECT_EQ(guns->getChargeHeld(), 0.0f);
}

TEST_F(GunSystemTest, FixedDamageUsesUpItsRounds) {
  // Two rounds in three barrels fired in salvo: two bullets, then never again.
  Ship* ship = launchThreeBarrels(kFixed, 0);
  GunSystem* guns = gunsOf(ship);
  // Set directly, so that there are fewer rounds than barrels.
  guns->gunAt(0).ammunition = 2;
  guns->setSalvo(true);
  guns->gunAt(0).ready = 1;
  guns->fire(kStep);
  // Rounds are spent barrel by barrel from the left: the first two fire and the right pod finds
  // none.
  EXPECT_EQ(newShots(), (std::vector<float>{-4, 0}));
  EXPECT_EQ(guns->getGun(0).ammunition, 0);
  EXPECT_EQ(guns->getSelectedGunAmmo(), 0);
  for (int32_t i = 0; i < 3; ++i) {
    // The gun is made ready by hand each time, so its silence comes from the empty ammunition and
    // not from the refire timer.
    guns->gunAt(0).ready = 1;
    guns->fire(kStep);
  }
  EXPECT_TRUE(newShots().empty());
}

TEST_F(GunSystemTest, LinkedFireSkipsChargedAndFixedGuns) {
  Ship* ship = launchGunship({barrel(kCharged, "pod_left"), barrel(0, "dish"), barrel(0, "booster"),
                              barrel(kFixed, "pod_right", 10)});
  GunSystem* guns = gunsOf(ship);
  // Dish and booster share bullet type 0, so four barrels make three guns.
  ASSERT_EQ(guns->getGunCount(), 3);
  guns->selectMode(GunSystem::kModeLinked);
  EXPECT_TRUE(guns->isLinked());
  EXPECT_TRUE(guns->isSalvo());
  // With all guns ready, the ones that stay silent are skipped by the linked rule and not by their
  // timers.
  for (int32_t i = 0; i < guns->getGunCount(); ++i) guns->gunAt(i).ready = 1;
  const float before = guns->level;
  guns->fire(kStep);
  // Dish and booster both sit at x = 0; no shot from either pod appears.
  EXPECT_EQ(newShots(), (std::vector<float>{0, 0}));
  // Each plain bullet costs 1 energy. The charged gun takes nothing, or the level would have
  // fallen further.
  EXPECT_FLOAT_EQ(guns->level, before - 2.0f);
  EXPECT_EQ(guns->getChargeHeld(), 0.0f);
  EXPECT_EQ(guns->getGun(2).ammunition, 10);
}

TEST_F(GunSystemTest, WithoutEnoughEnergyAGunStaysReadyAndSilent) {
  Ship* ship = launchThreeBarrels(0);
  GunSystem* guns = gunsOf(ship);
  guns->setSalvo(true);
  // A salvo is all or nothing: 2.5 would pay for two bullets, yet none leaves and no energy is
  // taken.
  guns->level = 2.5f;  // three bullets need 3
  guns->gunAt(0).ready = 1;
  guns->fire(kStep);
  EXPECT_TRUE(newShots().empty());
  // A refused gun keeps its ready state, so it can fire as soon as the energy is there, without
  // another refire wait. The next call to fire() relies on this.
  EXPECT_EQ(guns->getGun(0).ready, 1);
  EXPECT_FLOAT_EQ(guns->level, 2.5f);
  // A sub-ship's guns draw nothing.
  guns->drawsEnergy = 0;
  guns->fire(kStep);
  EXPECT_EQ(newShots().size(), 3u);
  EXPECT_FLOAT_EQ(guns->level, 2.5f);
}

TEST_F(GunSystemTest, SelectionMessagesWalkTheFireModes) {
  // One message and the state expected right after it. data is 0 for a fresh key press and 1 for
  // the repeat of a held key.
  struct Step {
    int32_t id;
    intptr_t data;
    bool linked;
    int32_t selected;
    bool salvo;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  using G = GunSystem;
  const Case cases[] = {
      {"next gun through the guns into linked and back",
       {{G::kMessageNextGun, 0, false, 1, true},   // gun 1 is charged: salvo
        {G::kMessageNextGun, 0, false, 2, false},
        {G::kMessageNextGun, 0, true, 0, true},    // past the last: linked
        {G::kMessageNextGun, 0, false, 0, false}}},  // gun 0 takes the preference
      {"a held key's repeat does nothing",
       {{G::kMessageNextGun, 1, false, 0, false}, {G::kMessageLinkAll, 1, false, 0, false}}},
      {"link all, then the preference on gun 0",
       {{G::kMessageLinkAll, 0, true, 0, true},
        {G::kMessageSalvoToggle, 0, true, 0, true},  // linked: salvo stays
        {G::kMessageNextGun, 0, false, 0, true}}},   // preference now on
      {"the preference applies at once to an uncharged gun",
       {{G::kMessageSalvoToggle, 0, false, 0, true}, {G::kMessageSalvoToggle, 0, false, 0, false},
        {G::kMessageSalvoToggle, 1, false, 0, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpaceflightWorld::remove();
    SpaceflightWorld::install();
    Bullet::remove();
    Ship* ship = launchGunship({barrel(0, "dish"), barrel(kCharged, "pod_left"), barrel(3, "pod_right")});
    GunSystem* guns = gunsOf(ship);
    // State carries over from one step to the next within a case, so the order of the steps
    // matters.
    for (const Step& s : c.steps) {
      SCOPED_TRACE(s.id);
      ControlMessageQueue& queue = input->getFirstQueue();
      post(s.id, 1.0f, s.data);
      // The queue is marked and consumed by hand around processControls(), so each expectation
      // follows exactly one message without running the world.
      queue.mark();
      guns->processControls(kStep);
      queue.consume();
      EXPECT_EQ(guns->isLinked(), s.linked);
      EXPECT_EQ(guns->getSelected(), s.selected);
      EXPECT_EQ(guns->isSalvo(), s.salvo);
    }
  }
}

TEST_F(GunSystemTest, TheSalvoRuleResetsEveryGunsPeriodAndTimer) {
  Ship* ship = launchGunship({barrel(0, "dish"), barrel(0, "pod_left"), barrel(3, "pod_right")});
  GunSystem* guns = gunsOf(ship);
  // A timer already under way, so that its return to zero shows.
  guns->gunAt(0).refire.elapsed = 0.1f;
  guns->setSalvo(true);
  // The salvo period is 0.25 s times the barrels: two give 0.5. The next gun has one barrel and
  // stays at 0.25.
  EXPECT_FLOAT_EQ(guns->getGun(0).refire.period, 0.5f);
  EXPECT_FLOAT_EQ(guns->getGun(1).refire.period, 0.25f);
  EXPECT_EQ(guns->getGun(0).refire.elapsed, 0.0f);
  guns->setSalvo(false);
  EXPECT_FLOAT_EQ(guns->getGun(0).refire.period, 0.25f);
}

TEST_F(GunSystemTest, AddGunGrowsAGunDropsASeventhBarrelAndReplacesPastSix) {
  installBullets();
  PoweredObject* owner = makePowered("owner");
  GunSystem guns(owner);
  // Each call brings one round. The seventh barrel is dropped together with its round, which
  // leaves six of both.
  for (int32_t i = 0; i < 7; ++i) guns.addGun(1, 1, float(i), 0.0f, 0.0f);
  EXPECT_EQ(guns.getGunCount(), 1);
  EXPECT_EQ(guns.getGun(0).barrelCount, 6);
  EXPECT_EQ(guns.getGun(0).ammunition, 6);
  // Types 2 to 6 are five new guns beside type 1, which fills all six places.
  for (int32_t type = 2; type <= 6; ++type) guns.addGun(type, 0, 0.0f, 0.0f, 0.0f);
  EXPECT_EQ(guns.getGunCount(), 6);
  guns.addGun(9, 3, 1.0f, 2.0f, 3.0f);
  EXPECT_EQ(guns.getGunCount(), 6);
  EXPECT_TRUE(guns.hasBulletType(9));
  // Which gun gives way is left open, so the test only counts that exactly one did.
  int32_t replaced = 0;
  for (int32_t i = 0; i < 6; ++i) replaced += guns.getGun(i).bulletType == 9 ? 1 : 0;
  EXPECT_EQ(replaced, 1);
  // Barrel counts that would overflow the sum stay at the largest count.
  guns.addGun(9, 2000000000, 0.0f, 0.0f, 0.0f);
  // These two calls alone add 4000000000 rounds, past the limit of 2147483647.
  guns.addGun(9, 2000000000, 0.0f, 0.0f, 0.0f);
  for (int32_t i = 0; i < 6; ++i) {
    if (guns.getGun(i).bulletType == 9) {
      EXPECT_EQ(guns.getGun(i).ammunition, INT32_MAX);
    }
  }
  delete owner;
}

TEST_F(GunSystemTest, ADestroyedGunSystemReadsNothingAndItsTimersStop) {
  Ship* ship = launchThreeBarrels(0);
  GunSystem* guns = gunsOf(ship);
  guns->integrity = 0.0f;
  input->every = {{GunSystem::kMessageTrigger, 1.0f}, {GunSystem::kMessageLinkAll, 1.0f}};
  // 20 steps are 0.625 s, long enough for a working gun to fire twice, on steps 8 and 16.
  steps(20);
  EXPECT_TRUE(bullets().empty());
  EXPECT_FALSE(guns->isLinked());
  EXPECT_EQ(guns->getGun(0).refire.elapsed, 0.0f);
  EXPECT_EQ(guns->getGun(0).ready, 0);
}

TEST_F(GunSystemTest, ShotsCountForThePilotAndTheGlowRisesAfterThem) {
  Ship* ship = launchThreeBarrels(0);
  ship->pilotIndex = 3;
  GunSystem* guns = gunsOf(ship);
  guns->setSalvo(true);
  auto* instance = dynamic_cast<AppearanceInstance*>(ship->getAppearance());
  ASSERT_NE(instance, nullptr);
  // The counter may hold shots from earlier tests, so only the difference is checked.
  const uint32_t before = StatisticsTracker::getStatistics(3).bulletsFired;
  input->every = {{GunSystem::kMessageTrigger, 1.0f}};
  // 24 steps are 0.75 s, exactly one salvo of three.
  steps(24);
  EXPECT_EQ(StatisticsTracker::getStatistics(3).bulletsFired, before + 3);
  EXPECT_FLOAT_EQ(guns->getGlow(), 0.25f);
  EXPECT_FLOAT_EQ(instance->intensity[0], 0.25f);
  // Two steps are 0.0625 s and lift the glow by 0.125, a rise of 2 a second.
  steps(2);
  EXPECT_FLOAT_EQ(instance->intensity[0], 0.375f);
  // The glow would pass 1 in this time and is held there. It is step 46 by now, just before the
  // second salvo on step 48 would set it back.
  steps(20);
  EXPECT_FLOAT_EQ(instance->intensity[0], 1.0f);
  for (Bullet* bullet : bullets()) EXPECT_EQ(bullet->getShooter(), ship);
}

TEST_F(GunSystemTest, QueriesOfSpeedLifetimeAndRange) {
  types.types[3].speed = 3000.0f;  // 300 a second for 10000 / 3000 s
  Ship* ship = launchGunship({barrel(0, "dish"), barrel(3, "pod_left"), barrel(kCharged, "pod_right")});
  GunSystem* guns = gunsOf(ship);
  ship->setVelocity(Vector(0.0f, 0.0f, 20.0f));
  // The ship's forward speed is added to the bullet's: 100 + 20 = 120. The range below is this
  // speed times the lifetime, 120 x 10 = 1200.
  EXPECT_FLOAT_EQ(guns->getProjectileSpeed(), 120.0f);
  EXPECT_FLOAT_EQ(guns->getLifetime(), 10.0f);
  EXPECT_FLOAT_EQ(guns->getRange(), 1200.0f);
  guns->selectMode(GunSystem::kModeLinked);
  // With guns linked the fastest one counts: 300 + 20 = 320.
  EXPECT_FLOAT_EQ(guns->getProjectileSpeed(), 320.0f);
  // The slower gun still reaches farther: 120 x 10 beats 320 x 10 / 3.
  EXPECT_FLOAT_EQ(guns->getRange(), 1200.0f);
  // Linked fire has no single gun whose rounds could be reported, so the answer is -1.
  EXPECT_EQ(guns->getSelectedGunAmmo(), -1);
  EXPECT_EQ(guns->getFireMode(), GunSystem::kFireSalvo);
  // Gun 2 is the charged one: it counts as selected in linked mode although linked fire passes
  // over it.
  EXPECT_TRUE(guns->isGunSelected(2));
  // Flying backwards adds nothing.
  ship->setVelocity(Vector(0.0f, 0.0f, -20.0f));
  EXPECT_FLOAT_EQ(guns->getProjectileSpeed(), 300.0f);
  guns->limitToFirstGun();
  EXPECT_EQ(guns->getGunCount(), 1);
  EXPECT_FLOAT_EQ(guns->getHealthFraction(), guns->integrity / guns->maxIntegrity);
}

using GunSystemDeathTest = GunSystemTest;

TEST_F(GunSystemDeathTest, BrokenGunFormsAreFatal) {
  installBullets();
  writeGunship({barrel(23, "dish")});
  // The ship is built inside the macro, so the fatal read ends the child process and not the test
  // run.
  EXPECT_EXIT(new (MM_HERE) Ship("gunship", nullptr), testing::ExitedWithCode(1),
              "GunSystem::GunSystem invalid bullet type");

  // A barrel chunk with only its bullet type.
  databuild::IffForm root("TEST");
  databuild::IffForm& form = root.form("GUNS");
  // A complete SYST chunk, so that reading gets as far as the barrel chunk.
  form.chunk("SYST").f32(100).f32(0).f32(100).f32(25).f32(20).f32(15);
  // A single 32-bit value gives the 4 bytes named in the message; the rest of the barrel is
  // absent.
  form.chunk("GUN ").i32(0);
  PoweredObject* owner = makePowered("owner");
  Iff& guns = enterFirst(root);
  EXPECT_EXIT(GunSystem(owner, guns, "short"), testing::ExitedWithCode(1), "a barrel chunk of 4 bytes");
  delete owner;
}

}  // namespace
