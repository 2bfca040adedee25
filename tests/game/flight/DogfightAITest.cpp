// An AI dogfight on the demo data, flown headless from a fixed seed: the
// ship in the player's slot (an "escort" under a fighter control, flown by
// the demo's best pilot) and its wingman in a vee against two "bandit"s in
// one wing of their own, with the demo's comms, formations, guns, missiles,
// explosions and the collision pass. Within 60 s a bandit dies by the
// escorts' hands; the wingman, while it flies in formation, comes within 30
// units of its slot; and the same start gives the same world every run. A
// wider fight adds the class-7 wing of three against a wing of three
// bandits: the spiral attack, missiles and comms all come up, the same way
// every run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "databuild/CommWriter.h"
#include "databuild/DemoAppearances.h"
#include "databuild/DemoBullets.h"
#include "databuild/DemoDogfight.h"
#include "databuild/DemoEffects.h"
#include "databuild/DemoExplosions.h"
#include "databuild/DemoMaterials.h"
#include "databuild/DemoMissiles.h"
#include "databuild/DemoShips.h"
#include "databuild/DemoText.h"
#include "databuild/FormationWriter.h"
#include "databuild/PilotWriter.h"
#include "databuild/TreWriter.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/ui/LanguageManager.h"
#include "game/flight/BulletFixture.h"
#include "game/flight/CCollisionManager.h"
#include "game/flight/Debris.h"
#include "game/flight/ExplodingObject.h"
#include "game/flight/FieldObject.h"
#include "game/flight/FighterControl.h"
#include "game/flight/Formation.h"
#include "game/flight/FormationManager.h"
#include "game/flight/Maneuver.h"
#include "game/flight/Missile.h"
#include "game/flight/TrailObject.h"
#include "game/mission/Comm.h"

namespace {

constexpr float kHalfTurn = 3.1415927f;
constexpr int32_t kStepsPerSecond = 32;
constexpr int32_t kKillLimit = 60 * kStepsPerSecond;
constexpr float kSlotReach = 30.0f;
// Sides 0 and 1 are hostile to each other.
constexpr int32_t kEscortSide = 0;
constexpr int32_t kBanditSide = 1;
// Where the fight starts: the escorts at the origin heading +z, the
// wingman off its slot (30 right of and 30 behind the leader), the bandits
// ahead heading -z.
constexpr float kWingmanStart[3] = {70.0f, 0.0f, 0.0f};
constexpr float kBanditDistance = 500.0f;

Vector positionOf(const Object* object) {
  const Xform& w = object->getWorld();
  return Vector(w.m[3], w.m[7], w.m[11]);
}

struct Outcome {
  int32_t killStep = -1;  // the first bandit out of the ship list
  uint32_t escortKills = 0;
  float startSlotDistance = 0.0f;
  float nearestInFormation = 1e30f;  // the wingman's, from its slot
  int32_t formationSteps = 0;
  uint64_t checksum = 0;
  bool operator==(const Outcome&) const = default;
};

class DogfightAITest : public BulletFixture {
 protected:
  void SetUp() override {
    BulletFixture::SetUp();
    databuild::TreWriter archive(false);
    databuild::addDemoDogfightWorld(archive);
    archive.write((temp.path() / "demo.tre").string());
    TreeFile::addArchive(temp.string().c_str(), "demo.tre", 1);
    LanguageManager::install();
    PilotTable::free();
    PilotTable::load();
    Particle::installPool();
    TrailObject::installPool();
    TrailObject::installHooks();
    Bullet::install();
    Missile::install();
    ExplodingObject::install();
    Debris::install();
    ManeuverFactory::install();
    // A flight world as the game makes one: with the collision pass and
    // the formations of "frmation".
    CCollisionManager::installHooks();
    FormationManager::installHooks();
    SpaceflightWorld::remove();
    FlightHooks::services().playerShip = [] { return playerSlot; };
  }
  void TearDown() override {
    SpaceflightWorld::remove();
    Comm::remove();
    playerSlot = nullptr;
    ManeuverFactory::remove();
    Debris::uninstall();
    ExplodingObject::uninstall();
    Missile::remove();
    FieldObject::removePool();
    TrailObject::removePool();
    Particle::removePool();
    BulletFixture::TearDown();
  }

  // A ship of the file under a fighter control with the pilot's comm set
  // and the dogfight script, registered, at a place and heading.
  Ship* launch(const char* file, const char* name, int32_t pilot, int32_t side, Vector at, float heading) {
    auto* ship = new (MM_HERE) Ship(file, nullptr);
    ship->setName(name);
    ship->setOrientation(heading, 0.0f, 0.0f);
    place(ship, name, side, at);
    ship->pilotIndex = pilot;
    auto* control = new (MM_HERE) FighterControl;
    ship->setControl(control);
    control->setPilotIndex(pilot);
    control->commSetId = Comm::loadCommSet(PilotTable::getCommSetName(pilot), pilot);
    if (resolver->missionCode == nullptr) missionCode(databuild::kDogfightScript);
    control->getProgram()->start(function(databuild::kDogfightFunction));
    EXPECT_TRUE(SpaceflightWorld::addObject(ship, SpaceflightWorld::kShips));
    EXPECT_TRUE(ObjectRegistry::add(ship));
    return ship;
  }
  static FighterControl* controlOf(Ship* ship) { return static_cast<FighterControl*>(ship->getControl()); }
  // The wingman's distance from its slot in the leader's vee.
  static float slotDistance(Ship* wingman) {
    const uint32_t wing = controlOf(wingman)->getWingId();
    Object* leader = Formation::getWingLeader(wing);
    Vector aim;
    Vector slot;
    if (leader == nullptr || !Formation::getSlotPoints(wing, wingman, aim, slot)) return 1e30f;
    Vector world;
    leader->getWorld().transformPoint(slot, world);
    const Vector d = world - positionOf(wingman);
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  }

  // One fight in a fresh world, for the steps given (the whole minute when
  // none), ended early after the first kill when asked.
  Outcome fight(int32_t stepLimit = kKillLimit) {
    seedRandom(kSeed);
    Target::resetAimError();
    // Effects and bullets are numbered from the counter: every run the same.
    Object::resetIdCounter();
    SpaceflightWorld::install();
    Comm::install();
    const databuild::DogfightPilots& pilots = databuild::kDogfightPilots;
    const uint32_t killsBefore = StatisticsTracker::getStatistics(pilots.ace).kills +
                                 StatisticsTracker::getStatistics(pilots.wingman).kills;
    Ship* ace = launch(databuild::kDogfightEscort, "ace", pilots.ace, kEscortSide, Vector::zero, 0.0f);
    Ship* wingman = launch(databuild::kDogfightEscort, "wingman", pilots.wingman, kEscortSide,
                           Vector(kWingmanStart[0], kWingmanStart[1], kWingmanStart[2]), 0.0f);
    Ship* bandits[2] = {
        launch(databuild::kDogfightBandit, "bandit1", pilots.bandits[0], kBanditSide,
               Vector(0.0f, 0.0f, kBanditDistance), kHalfTurn),
        launch(databuild::kDogfightBandit, "bandit2", pilots.bandits[1], kBanditSide,
               Vector(-30.0f, 0.0f, kBanditDistance + 30.0f), kHalfTurn),
    };
    playerSlot = ace;
    EXPECT_TRUE(Formation::addToWing(0, ace));
    EXPECT_TRUE(Formation::addToWing(Formation::nameCrc(ace), wingman));
    EXPECT_TRUE(Formation::addToWing(0, bandits[0]));
    EXPECT_TRUE(Formation::addToWing(Formation::nameCrc(bandits[0]), bandits[1]));

    Outcome outcome;
    outcome.startSlotDistance = slotDistance(wingman);
    for (int32_t step = 0; step < stepLimit; ++step) {
      steps(1);
      const bool wingmanAlive = listed(SpaceflightWorld::kShips, wingman);
      if (wingmanAlive && controlOf(wingman)->getWingState() != FighterControl::kWingFree) {
        outcome.formationSteps += 1;
        outcome.nearestInFormation = std::min(outcome.nearestInFormation, slotDistance(wingman));
      }
      if (outcome.killStep < 0 && (!listed(SpaceflightWorld::kShips, bandits[0]) ||
                                   !listed(SpaceflightWorld::kShips, bandits[1]))) {
        outcome.killStep = step;
      }
    }
    outcome.escortKills = StatisticsTracker::getStatistics(pilots.ace).kills +
                          StatisticsTracker::getStatistics(pilots.wingman).kills - killsBefore;
    outcome.checksum = worldChecksum();
    return outcome;
  }

  // The wider fight: the escorts and the class-7 wing of three against a
  // wing of three bandits, for the steps given. What it saw: the spiral
  // attack on the class-7 leader's stack, missiles in flight, comms spoken.
  struct WideOutcome {
    int32_t spiralStep = -1;
    int32_t missileStep = -1;
    int32_t commStep = -1;
    uint64_t checksum = 0;
    bool operator==(const WideOutcome&) const = default;
  };
  WideOutcome wideFight(int32_t stepLimit) {
    seedRandom(kSeed);
    Target::resetAimError();
    Object::resetIdCounter();
    SpaceflightWorld::install();
    Comm::install();
    const databuild::DogfightPilots& pilots = databuild::kDogfightPilots;
    std::vector<Ship*> ships;
    const auto wing = [&](std::vector<Ship*> members) {
      EXPECT_TRUE(Formation::addToWing(0, members[0]));
      for (size_t i = 1; i < members.size(); ++i) {
        EXPECT_TRUE(Formation::addToWing(Formation::nameCrc(members[0]), members[i]));
      }
      ships.insert(ships.end(), members.begin(), members.end());
    };
    const char* escort = databuild::kDogfightEscort;
    const char* class7 = databuild::kDogfightBrennick;
    const char* bandit = databuild::kDogfightBandit;
    Ship* ace = launch(escort, "ace", pilots.ace, kEscortSide, Vector::zero, 0.0f);
    playerSlot = ace;
    wing({ace, launch(escort, "wingman", pilots.wingman, kEscortSide, Vector(30, 0, -30), 0.0f)});
    Ship* brennick = launch(class7, "brennick1", pilots.brennick[0], kEscortSide, Vector(-150, 0, 0), 0.0f);
    wing({brennick, launch(class7, "brennick2", pilots.brennick[1], kEscortSide, Vector(-120, 0, -30), 0.0f),
          launch(class7, "brennick3", pilots.brennick[2], kEscortSide, Vector(-180, 0, -30), 0.0f)});
    wing({launch(bandit, "bandit1", pilots.bandits[0], kBanditSide, Vector(-60, 0, 600), kHalfTurn),
          launch(bandit, "bandit2", pilots.bandits[1], kBanditSide, Vector(-90, 0, 630), kHalfTurn),
          launch(bandit, "bandit3", pilots.bandits[2], kBanditSide, Vector(-30, 0, 630), kHalfTurn)});
    WideOutcome outcome;
    for (int32_t step = 0; step < stepLimit; ++step) {
      steps(1);
      if (outcome.spiralStep < 0 && listed(SpaceflightWorld::kShips, brennick)) {
        const Maneuver* top = controlOf(brennick)->getManeuverStack().topManeuver();
        if (top != nullptr && std::string(top->getName()) == "brennickspiralattack") outcome.spiralStep = step;
      }
      if (outcome.missileStep < 0) {
        ObjectList& missiles = list(SpaceflightWorld::kMissiles);
        for (int32_t i = 0; i < missiles.getCount(); ++i) {
          if (missiles.get(i)->getObjectType() == OBJECT_MISSILE) outcome.missileStep = step;
        }
      }
      for (Ship* ship : ships) {
        if (outcome.commStep < 0 && listed(SpaceflightWorld::kShips, ship) &&
            controlOf(ship)->getCurrentOutgoing() != nullptr) {
          outcome.commStep = step;
        }
      }
    }
    outcome.checksum = worldChecksum();
    return outcome;
  }

  static inline Object* playerSlot = nullptr;
};

// The wing ships load as the fighter AI and the spiral attack need them:
// hunters of type 2 in the vee of formation 0, the class-7 ship with the
// spiral in list 0 (after "attack", the list's fallback) and "pitchavoid"
// in list 3.
TEST_F(DogfightAITest, TheWingShipsCarryWhatTheAIFliesBy) {
  struct Case {
    const char* file;
    int32_t typeIndex;
    const char* attackList;
    const char* avoidList;
  };
  const Case cases[] = {
      {databuild::kDogfightEscort, int32_t(databuild::kDogfightEscortIndex), "attack yoyo barrelroll loop",
       "yawavoid pitchavoid sirenavoid"},
      {databuild::kDogfightBrennick, int32_t(databuild::kDogfightClass7), "attack brennickspiralattack",
       "pitchavoid yawavoid sirenavoid"},
      {databuild::kDogfightBandit, int32_t(databuild::kDogfightBanditIndex), "attack yoyo barrelroll loop",
       "yawavoid pitchavoid sirenavoid"},
  };
  const auto names = [](const Ship::ManeuverList& list) {
    std::string text;
    for (int32_t i = 0; i < list.count; ++i) {
      text += (i > 0 ? " " : "") + std::string(list.names[i]);
      EXPECT_NE(list.maneuvers[i], nullptr) << list.names[i];
    }
    return text;
  };
  for (const Case& c : cases) {
    Ship ship(c.file, nullptr);
    EXPECT_EQ(ship.typeCode, int32_t(databuild::kDogfightHunterType)) << c.file;
    EXPECT_EQ(ship.typeIndex, c.typeIndex) << c.file;
    EXPECT_EQ(ship.formationClass, 0) << c.file;
    EXPECT_EQ(names(ship.getManeuvers(FighterControl::kListAttack)), c.attackList) << c.file;
    EXPECT_EQ(names(ship.getManeuvers(FighterControl::kListAvoidFighter)), c.avoidList) << c.file;
  }
}

TEST_F(DogfightAITest, TheEscortsKillABanditWithinAMinuteAndTheWingmanKeepsItsSlot) {
  const Outcome outcome = fight();
  ASSERT_GE(outcome.killStep, 0) << "no bandit died within " << kKillLimit / kStepsPerSecond << " s";
  EXPECT_GE(outcome.escortKills, 1u);
  // The wingman starts off its slot and flies into it while the wing is in
  // formation.
  EXPECT_GT(outcome.startSlotDistance, kSlotReach);
  EXPECT_GT(outcome.formationSteps, 0);
  EXPECT_LE(outcome.nearestInFormation, kSlotReach);

  // Flown again from the same start, the minute ends in the same world.
  SpaceflightWorld::remove();
  Comm::remove();
  EXPECT_EQ(fight(), outcome);
}

// The wider fight runs a minute: the class-7 leader flies the spiral attack
// with its two wingmates, missiles fly and the pilots talk, and the same
// start gives the same minute again.
TEST_F(DogfightAITest, TheClass7WingSpiralsAndMissilesAndCommsFly) {
  const WideOutcome outcome = wideFight(kKillLimit);
  EXPECT_GE(outcome.spiralStep, 0);
  EXPECT_GE(outcome.missileStep, 0);
  EXPECT_GE(outcome.commStep, 0);
  SpaceflightWorld::remove();
  Comm::remove();
  EXPECT_EQ(wideFight(kKillLimit), outcome);
}

}  // namespace
