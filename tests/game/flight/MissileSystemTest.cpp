/*
 * Drives a ship's missile launcher through its stocks, launch rules, control messages and decoys,
 * then flies whole engagements in a running world. A test that changes the missile table does so
 * before installMissiles(), because launchers and missiles read the installed types. Simple cases
 * call update() and fire() on the launcher directly, so time passes for the launcher alone and a
 * launched missile stays at its launch point. The message cases and the flights go through
 * steps(), which moves the world on and delivers the scripted input.
 */
#include "game/flight/MissileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/flight/AIPriorityList.h"
#include "game/flight/CCollisionManager.h"
#include "game/flight/MissileFixture.h"

namespace {

// The generator's state whose next draw is its maximum, 32767.
constexpr uint32_t kSeedBeforeMaximum = 4028364353u;

// With no lock time and a short refire, one update readies a launcher. Tests about locking, flags
// or lifetime override the table themselves before installing it.
class MissileSystemTest : public MissileFixture {
 protected:
  // Types 2, 3 and 5: dumb rockets with no lock time and a refire delay of
  // 0.25 s; type 3 is lured by every decoy, type 5 by none.
  void SetUp() override {
    MissileFixture::SetUp();
    // Type 27 gets the same values. It is the last valid index, since 28 is rejected, and the
    // wrap-around test needs it.
    for (int32_t type : {2, 3, 5, 27}) {
      table.types[type].lockTime = 0.0f;
      table.types[type].refireDelay = 0.25f;
      table.types[type].lifetime = 30.0f;
    }
    table.types[3].decoySusceptibility = 1.0f;
    table.types[5].decoySusceptibility = 0.0f;
  }
  // Each load is a missile type and a count; a type may appear more than once.
  Ship* fighter(std::vector<std::pair<int32_t, int32_t>> loads, int32_t decoys = 0, int32_t side = 0) {
    return launchShip("fighter", missileShip(std::move(loads), decoys), "fighter", side);
  }
  // Readies the launcher (refire and lock) and fires once.
  static void readyAndFire(MissileSystem* system) {
    // One second covers both the 0.25 s refire and the lock time of 0, so a single call ends both
    // waits.
    system->update(1.0f);
    system->fire(SpaceflightWorld::kFixedStep);
  }
};

TEST_F(MissileSystemTest, TheFormSetsStocksDecoysHardpointsAndTheHighestType) {
  installMissiles();
  Ship* ship = fighter({{2, 4}, {5, 5}, {2, 1}}, 6);
  MissileSystem* system = systemOf(ship);
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->type, SYSTEM_MISSILES);
  EXPECT_EQ(system->getDecoyCount(), 6);
  // The choice goes by type number, not by the order of the loads or the size of a stock.
  EXPECT_EQ(system->getCurrentType(), 5);
  ASSERT_NE(system->getTargetingMissile(), nullptr);
  EXPECT_EQ(system->getTargetingMissile()->getTypeIndex(), 5);
  EXPECT_FALSE(system->getTargetingMissile()->isCounted());
  // The two loads of type 2 add up to 4 + 1 = 5. An odd count puts the extra missile on the left,
  // giving 3 and 2.
  EXPECT_EQ(system->getCapacity(2), 5);
  EXPECT_EQ(system->getLeft(2), 3);
  EXPECT_EQ(system->getRight(2), 2);
  EXPECT_EQ(system->getLeft(5), 3);
  EXPECT_EQ(system->getRight(5), 2);
  EXPECT_FALSE(system->isPresent(3));
  EXPECT_FLOAT_EQ(system->getLeftPoint().x, -3.0f);
  EXPECT_FLOAT_EQ(system->getRightPoint().x, 3.0f);
  EXPECT_FLOAT_EQ(system->getRefireTimer().period, 0.25f);
}

TEST_F(MissileSystemTest, MissingHardpointsKeepTheDefaultsAndNoTypeKeepsTheLongRefire) {
  installMissiles();
  // This ship gets its own hull without hardpoints; the usual fighter hull puts them at -3 and 3.
  writeHull("plain");
  databuild::ShipSource source = missileShip({});
  source.appearance = "plain";
  Ship* ship = launchShip("plain", source, "plain", 0);
  MissileSystem* system = systemOf(ship);
  EXPECT_FLOAT_EQ(system->getLeftPoint().x, -20.0f);
  EXPECT_FLOAT_EQ(system->getRightPoint().x, 20.0f);
  EXPECT_EQ(system->getCurrentType(), -1);
  EXPECT_EQ(system->getTargetingMissile(), nullptr);
  EXPECT_FLOAT_EQ(system->getRefireTimer().period, MissileSystem::kNoTypeRefirePeriod);
  // No type was ever selected: a launch request launches nothing.
  system->update(1000.0f);
  system->fire(kStep);
  EXPECT_TRUE(flyingMissiles().empty());
}

TEST_F(MissileSystemTest, BadLoadsAreFatal) {
  installMissiles();
  // Type 28 is the first index past the table and -1 the last one before it. EXPECT_EXIT builds
  // the ship in a child process, so the fatal exit does not end the test run. The file must be
  // written before that, and the parentheses are escaped because the message is a regular
  // expression.
  writeShip("bad", missileShip({{28, 1}}));
  EXPECT_EXIT(Ship("bad", nullptr), testing::ExitedWithCode(1),
              "MissileSystem invalid missile type \\(28\\) in ship file");
  writeShip("negative", missileShip({{-1, 1}}));
  EXPECT_EXIT(Ship("negative", nullptr), testing::ExitedWithCode(1), "MissileSystem invalid missile type \\(-1\\)");
  writeShip("count", missileShip({{2, -3}}));
  EXPECT_EXIT(Ship("count", nullptr), testing::ExitedWithCode(1), "a negative count \\(-3\\) of missile type 2");
  writeShip("decoys", missileShip({}, -1));
  EXPECT_EXIT(Ship("decoys", nullptr), testing::ExitedWithCode(1), "decoy count that is missing or negative");
}

TEST_F(MissileSystemTest, StocksAddUpWithoutOverflowing) {
  installMissiles();
  Ship* ship = fighter({{2, 2147483647}, {2, 2147483647}});
  MissileSystem* system = systemOf(ship);
  // The loads would sum to 4294967294, which does not fit an int32_t; capacity and stock both stop
  // at 2147483647.
  EXPECT_EQ(system->getCapacity(2), 2147483647);
  EXPECT_EQ(system->getRemaining(2), 2147483647);
  // A type outside the table is fatal in a ship file, but here the calls must return and leave no
  // stock behind.
  system->addMissiles(40, 1);
  system->addMissiles(-1, 1);
  EXPECT_FALSE(system->hasMissiles(40));
  EXPECT_FALSE(system->selectMissile(40));
}

TEST_F(MissileSystemTest, FiveMissilesLaunchLeftRightLeftRightLeft) {
  installMissiles();
  Ship* ship = fighter({{2, 5}});
  MissileSystem* system = systemOf(ship);
  std::vector<float> sides;
  for (int32_t i = 0; i < 5; ++i) {
    // The world is not stepped between launches, so a missile's x is still that of its hardpoint
    // when it is read.
    readyAndFire(system);
    std::vector<Missile*> flying = flyingMissiles();
    ASSERT_EQ(flying.size(), size_t(i + 1));
    sides.push_back(positionOf(flying.back()).x);
  }
  // The fuller side fires and a tie goes to the right. From 3 left and 2 right: left (2, 2), right
  // (2, 1), left (1, 1), right (1, 0), left (0, 0).
  EXPECT_EQ(sides, std::vector<float>({-3.0f, 3.0f, -3.0f, 3.0f, -3.0f}));
  EXPECT_EQ(system->getRemaining(2), 0);
  EXPECT_EQ(system->getCapacity(2), 5);
  // Empty: a reload (the ship's replenish) puts the capacity back, split as
  // it was loaded.
  ship->replenishMissilesAndFuel();
  EXPECT_EQ(system->getLeft(2), 3);
  EXPECT_EQ(system->getRight(2), 2);
}

TEST_F(MissileSystemTest, ALaunchWaitsForTheRefireAndTheLock) {
  table.types[2].lockTime = 0.5f;
  installMissiles();
  Ship* ship = fighter({{2, 3}});
  MissileSystem* system = systemOf(ship);
  // Locking (0.5 s) takes 16 updates; the refire of 0.25 s 8.
  for (int32_t i = 0; i < 15; ++i) {
    // The refire is over after the eighth update, so from then to the fifteenth the lock alone
    // holds the launch back.
    system->update(kStep);
    system->fire(kStep);
  }
  EXPECT_TRUE(flyingMissiles().empty());
  system->update(kStep);
  system->fire(kStep);
  EXPECT_EQ(flyingMissiles().size(), 1u);
  // The launch restarted the refire, so a second request in the same step must not fire although
  // two missiles remain.
  EXPECT_FALSE(system->isReadyToFire());
  system->fire(kStep);
  EXPECT_EQ(flyingMissiles().size(), 1u);
}

TEST_F(MissileSystemTest, ControlMessagesLaunchHoldAndSelect) {
  installMissiles();
  Ship* ship = fighter({{2, 1}, {5, 1}});
  MissileSystem* system = systemOf(ship);
  ASSERT_EQ(system->getCurrentType(), 5);
  // Ten steps are 10/32 = 0.3125 s, enough for the refire of 0.25 s. The waits below serve the
  // same purpose.
  steps(10);
  // A launch with a positive hold in the same step launches nothing.
  input->once = {{MissileSystem::kMessageLaunch, 1.0f}, {MissileSystem::kMessageHold, 1.0f}};
  steps(1);
  EXPECT_TRUE(flyingMissiles().empty());
  // 14 launches as 13 does; the empty type hands over to the next one.
  input->once = {{MissileSystem::kMessageLaunchOther, 1.0f}};
  steps(1);
  EXPECT_EQ(flyingMissiles().size(), 1u);
  // Type 5 held a single missile, so this launch emptied it and moved the selection to type 2.
  EXPECT_EQ(system->getCurrentType(), 2);
  steps(10);
  input->once = {{MissileSystem::kMessageLaunch, 1.0f}};
  steps(1);
  EXPECT_EQ(flyingMissiles().size(), 2u);
  // After the last missile: 18 changes nothing and 13 launches nothing.
  const int32_t current = system->getCurrentType();
  input->once = {{MissileSystem::kMessageNextType, 1.0f}};
  steps(1);
  EXPECT_EQ(system->getCurrentType(), current);
  // Once the refire has run out again, the empty stock is what stops the launch.
  steps(10);
  input->once = {{MissileSystem::kMessageLaunch, 1.0f}};
  steps(1);
  EXPECT_EQ(flyingMissiles().size(), 2u);
}

TEST_F(MissileSystemTest, NextTypeWrapsAfterTheLast) {
  installMissiles();
  Ship* ship = fighter({{2, 1}, {27, 1}});
  MissileSystem* system = systemOf(ship);
  ASSERT_EQ(system->getCurrentType(), 27);
  // From 27 the search starts again at the low end and passes over types without stock until it
  // reaches 2.
  system->selectNextMissile();
  EXPECT_EQ(system->getCurrentType(), 2);
  EXPECT_EQ(system->getTargetingMissile()->getTypeIndex(), 2);
  system->selectNextMissile();
  EXPECT_EQ(system->getCurrentType(), 27);
  EXPECT_TRUE(system->selectMissile(27));
  EXPECT_FALSE(system->selectMissile(3));
}

TEST_F(MissileSystemTest, ALaunchTakesOnlyTheForwardVelocityUnlessItLaunchesBackwards) {
  table.types[5].flags = Missile::kFlagRearLaunch;
  installMissiles();
  Ship* ship = fighter({{2, 1}, {5, 1}});
  MissileSystem* system = systemOf(ship);
  ship->setVelocity(Vector(7, 0, 20));
  // Type 5 goes first as the highest type, and its one missile being spent hands over to type 2.
  readyAndFire(system);  // type 5, backwards: the whole velocity less its speed
  ASSERT_EQ(system->getCurrentType(), 2);
  readyAndFire(system);
  std::vector<Missile*> flying = flyingMissiles();
  ASSERT_EQ(flying.size(), 2u);
  // One speed serves both checks because types 2 and 5 have the same speed in the table.
  const float speed = Missile::getType(2)->speed;
  EXPECT_FLOAT_EQ(flying[0]->getVelocity().x, 7.0f);
  EXPECT_FLOAT_EQ(flying[0]->getVelocity().z, 20.0f - speed);
  // Of the ship's velocity (7, 0, 20) only the part along its forward axis, 20, is added; the
  // sideways 7 is dropped.
  EXPECT_FLOAT_EQ(flying[1]->getVelocity().x, 0.0f);
  EXPECT_FLOAT_EQ(flying[1]->getVelocity().z, 20.0f + speed);
  // A ship flying backwards gives a forward launch nothing.
  system->addMissiles(2, 1);
  ship->setVelocity(Vector(0, 0, -20));
  readyAndFire(system);
  // The forward part is -20 here and counts as 0, so the missile gets its full speed, not its
  // speed less 20.
  EXPECT_FLOAT_EQ(flyingMissiles().back()->getVelocity().z, speed);
}

TEST_F(MissileSystemTest, ALaunchTheWorldCannotTakeKeepsTheStock) {
  installMissiles();
  Ship* ship = fighter({{2, 2}});
  MissileSystem* system = systemOf(ship);
  ObjectList& missiles = list(SpaceflightWorld::kMissiles);
  std::vector<SpaceObject*> fillers;
  // The fillers use up the list's places but are not missiles, so flyingMissiles() leaves them out
  // and can still be empty below.
  while (missiles.getCount() < missiles.getCapacity()) {
    fillers.push_back(makeObject("filler", OBJECT_FIELD));
    ASSERT_TRUE(SpaceflightWorld::addObject(fillers.back(), SpaceflightWorld::kMissiles));
  }
  readyAndFire(system);
  EXPECT_EQ(system->getRemaining(2), 2);
  EXPECT_TRUE(flyingMissiles().empty());
}

TEST_F(MissileSystemTest, ADecoyLeavesTheShipWithChaffAndASound) {
  installMissiles();
  Ship* ship = fighter({{2, 1}}, 2);
  MissileSystem* system = systemOf(ship);
  ship->setVelocity(Vector(0, 0, 30));
  system->launchDecoy();
  std::vector<Decoy*> decoys = flyingDecoys();
  ASSERT_EQ(decoys.size(), 1u);
  EXPECT_EQ(system->getDecoyCount(), 1);
  // The decoy starts 10 behind the ship and flies 10 slower, 30 - 10 = 20, so the ship draws away
  // from it.
  EXPECT_FLOAT_EQ(positionOf(decoys[0]).z, -10.0f);
  EXPECT_FLOAT_EQ(decoys[0]->getVelocity().z, 20.0f);
  EXPECT_EQ(log.effects, std::vector<int32_t>(7, MissileSystem::kChaffEffect));
  EXPECT_EQ(log.sounds, std::vector<int32_t>({MissileSystem::kDecoySound}));
  system->launchDecoy();
  // This third request finds no decoy left and must neither add one nor take the count below 0.
  system->launchDecoy();
  EXPECT_EQ(flyingDecoys().size(), 2u);
  EXPECT_EQ(system->getDecoyCount(), 0);
}

TEST_F(MissileSystemTest, ADecoyLuresTheFirstMissileOfTheThreatListByItsSusceptibility) {
  installMissiles();
  Ship* foe = launchShip("foe", missileShip({{3, 2}, {5, 2}}), "foe", 1, Vector(0, 0, -500));
  // Five decoys cover the four cases below, each of which throws one.
  Ship* ship = fighter({{2, 1}}, 5);
  MissileSystem* system = systemOf(ship);
  SpaceControl* control = ship->getSpaceControl();
  ASSERT_NE(control, nullptr);
  struct Case {
    const char* what;
    std::vector<int32_t> types;  // the threat list's missiles, in order
    uint32_t seed;
    std::vector<bool> lured;
  };
  const Case cases[] = {
      {"never", {5}, kSeed, {false}},
      {"always the first", {3, 3}, kSeed, {true, false}},
      {"not at the maximum draw", {3}, kSeedBeforeMaximum, {false}},
      {"only the first missile is drawn for", {5, 3}, kSeed, {false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Missile*> missiles;
    // Emptied for each case, so that the first threat is this case's own missile and not one
    // already removed from the world.
    control->getThreatList()->empty();
    for (int32_t type : c.types) {
      missiles.push_back(Missile::launch(type, foe, Vector::zero, Vector::zero, Missile::kRollClear));
      ASSERT_NE(missiles.back(), nullptr);
      missiles.back()->getTarget().setTarget(ship, false);
      control->addThreat(missiles.back());
    }
    // Seeded after the missiles are launched, so their launches cannot shift the sequence. The
    // maximum-draw case also relies on the lure being the first draw launchDecoy() makes. That
    // draw of 32767 misses even at a susceptibility of 1.
    seedRandom(c.seed);
    system->launchDecoy();
    // Decoys of earlier cases are still flying, so the newest one is taken from the end.
    Decoy* decoy = flyingDecoys().back();
    for (size_t i = 0; i < missiles.size(); ++i) {
      EXPECT_EQ(missiles[i]->getTarget().getTarget() == decoy, c.lured[i]) << i;
      SpaceflightWorld::removeObject(missiles[i], SpaceflightWorld::kMissiles, true);
    }
  }
}

TEST_F(MissileSystemTest, ADecoyFromAShipWithoutAControlLuresNothing) {
  installMissiles();
  writeShip("loose", missileShip({}, 1));
  // Built directly instead of through launchShip(), so the ship has no control and thus no threat
  // list to search.
  auto* ship = new (MM_HERE) Ship("loose", nullptr);
  ASSERT_TRUE(SpaceflightWorld::addObject(ship, SpaceflightWorld::kShips));
  systemOf(ship)->launchDecoy();
  EXPECT_EQ(flyingDecoys().size(), 1u);
}

TEST_F(MissileSystemTest, Message16ThrowsADecoy) {
  installMissiles();
  // No missiles are loaded: throwing a decoy does not depend on a selected missile type.
  Ship* ship = fighter({}, 1);
  input->once = {{MissileSystem::kMessageDecoy, 1.0f}};
  steps(1);
  EXPECT_EQ(flyingDecoys().size(), 1u);
  EXPECT_EQ(systemOf(ship)->getDecoyCount(), 0);
}

// The scripted fighter in the player's slot locks a seeker on a target
// 400 ahead, launches from alternating sides and destroys it; with
// `decoyAt` the target throws a decoy in that step instead and the missile
// takes it. The whole flight comes out the same on every run.
class MissileFlightTest : public MissileSystemTest {
 protected:
  struct Outcome {
    std::vector<int32_t> lockStates;  // each change of the launcher's lock
    std::vector<float> launchSides;   // x of each missile at its launch
    bool targetDestroyed = false;
    bool lured = false;
    uint64_t checksum = 0;
  };
  Outcome fly(int32_t missiles, int32_t decoyAt) {
    // World, object ids and random generator all start afresh, so that two calls with the same
    // arguments can be compared by checksum.
    SpaceflightWorld::remove();
    Object::resetIdCounter();
    seedRandom(kSeed);
    CCollisionManager::installHooks();
    SpaceflightWorld::install();
    Outcome outcome;
    Ship* target = launchShip("target", missileShip({}, 1), "target", 1, Vector(0, 0, 400));
    // launchShip() leaves `input` at the newest ship's control, so the target's must be kept
    // before the hunter is launched.
    InputControl* targetInput = input;
    Ship* ship = launchShip("hunter", missileShip({{3, missiles}}), "hunter", 0);
    log.player = ship;
    MissileSystem* system = systemOf(ship);
    // The launch request is repeated in every step; refire, lock and stock decide when a missile
    // leaves.
    input->every = {{MissileSystem::kMessageLaunch, 1.0f}};
    std::vector<Missile*> seen;
    for (int32_t step = 0; step < 160; ++step) {
      // The first four steps pass without a target, so the recorded lock states begin with none.
      if (step == 4) ship->getTarget().setTarget(target, false);
      if (step == decoyAt) targetInput->once = {{MissileSystem::kMessageDecoy, 1.0f}};
      steps(1);
      if (system->getTargetingMissile() != nullptr) {
        const int32_t state = system->getTargetingMissile()->getLockState();
        if (outcome.lockStates.empty() || outcome.lockStates.back() != state) outcome.lockStates.push_back(state);
      }
      for (Missile* missile : flyingMissiles()) {
        // A missile is recorded in the first step it appears. Both it and the ship may have moved,
        // so the side is judged from their relative x.
        if (std::find(seen.begin(), seen.end(), missile) != seen.end()) continue;
        seen.push_back(missile);
        outcome.launchSides.push_back(positionOf(missile).x - positionOf(ship).x < 0.0f ? -1.0f : 1.0f);
      }
      for (Missile* missile : flyingMissiles()) {
        SpaceObject* aim = missile->getTarget().getTarget();
        if (aim != nullptr && aim->getObjectType() == OBJECT_DECOY) outcome.lured = true;
      }
      // The list is checked first because a target that has left the world may no longer be read.
      if (!listed(SpaceflightWorld::kShips, target) || target->isDying()) {
        outcome.targetDestroyed = true;
        break;
      }
    }
    outcome.checksum = worldChecksum();
    return outcome;
  }
};

TEST_F(MissileFlightTest, ASeekerLocksLaunchesFromBothSidesAndDestroysItsTarget) {
  table.types[3].flags = Missile::kFlagSeeker;
  table.types[3].lockTime = 0.5f;
  table.types[3].lifetime = 5.0f;
  table.types[3].damage = 60.0f;
  installMissiles();
  // A decoy step of -1 matches no step, so the target throws none.
  const Outcome first = fly(4, -1);
  // Once the stock is gone the lock falls back to 1.
  ASSERT_GE(first.lockStates.size(), 3u);
  EXPECT_EQ(std::vector<int32_t>(first.lockStates.begin(), first.lockStates.begin() + 3),
            std::vector<int32_t>({Missile::kLockNone, Missile::kLockLocking, Missile::kLockLocked}));
  // Two and two: the right side first, then the left.
  ASSERT_GE(first.launchSides.size(), 2u);
  // With two missiles on each side the tie goes to the right; the left is then the fuller side.
  EXPECT_EQ(first.launchSides[0], 1.0f);
  EXPECT_EQ(first.launchSides[1], -1.0f);
  EXPECT_TRUE(first.targetDestroyed);
  const Outcome second = fly(4, -1);
  EXPECT_EQ(second.checksum, first.checksum);
  EXPECT_EQ(second.launchSides, first.launchSides);
}

TEST_F(MissileFlightTest, TheTargetsDecoyLuresTheMissile) {
  table.types[3].flags = Missile::kFlagSeeker;
  table.types[3].lockTime = 0.5f;
  table.types[3].lifetime = 5.0f;
  table.types[3].damage = 60.0f;
  table.types[3].decoySusceptibility = 1.0f;
  installMissiles();
  // The target is set at step 4 and the lock takes 16 steps, so the missile is already flying when
  // the decoy appears at step 24. With a single missile loaded, no second one can destroy the
  // target.
  const Outcome outcome = fly(1, 24);
  ASSERT_EQ(outcome.launchSides.size(), 1u);
  EXPECT_TRUE(outcome.lured);
  EXPECT_FALSE(outcome.targetDestroyed);
  EXPECT_EQ(fly(1, 24).checksum, outcome.checksum);
}

}  // namespace
