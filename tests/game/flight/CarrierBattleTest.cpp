// The carrier battle on the demo data, flown headless from a fixed seed:
// four "striker"s under fighter controls, hostile to the demo carrier under
// its capital-ship control, in an asteroid belt of the field manager; the
// carrier's missile under its control chases one striker by script. The
// strikers shoot the turrets away while the carrier lives, the fight stirs
// the belt, the missile closes on its prey, and the same start gives the
// same world every run; the carrier dies when its bridge and engines are
// gone and breaks up into wrecks, all within 120 s.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>

#include "databuild/CapsWriter.h"
#include "databuild/CmisWriter.h"
#include "databuild/CommWriter.h"
#include "databuild/DemoAppearances.h"
#include "databuild/DemoBullets.h"
#include "databuild/DemoCarrierBattle.h"
#include "databuild/DemoDogfight.h"
#include "databuild/DemoEffects.h"
#include "databuild/DemoExplosions.h"
#include "databuild/DemoMaterials.h"
#include "databuild/DemoMissiles.h"
#include "databuild/DemoShips.h"
#include "databuild/DemoText.h"
#include "databuild/FieldWriter.h"
#include "databuild/FormationWriter.h"
#include "databuild/PilotWriter.h"
#include "databuild/TreWriter.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/ui/LanguageManager.h"
#include "game/flight/BulletFixture.h"
#include "game/flight/CAsteroidBelt.h"
#include "game/flight/CCollisionManager.h"
#include "game/flight/CFieldManager.h"
#include "game/flight/CapitalShip.h"
#include "game/flight/CapitalShipComponent.h"
#include "game/flight/CapitalShipControl.h"
#include "game/flight/CapshipMissile.h"
#include "game/flight/CapshipMissileControl.h"
#include "game/flight/ChildObject.h"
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

constexpr int32_t kStepsPerSecond = 32;
constexpr int32_t kTimeLimit = 120 * kStepsPerSecond;
// The parts die within 4 s of the ship; a little more for the last wreck.
constexpr int32_t kBreakUpSteps = 5 * kStepsPerSecond;
// Sides 0 and 1 are hostile to each other.
constexpr int32_t kStrikerSide = 0;
constexpr int32_t kCarrierSide = 1;
constexpr int32_t kStrikers = 4;
// The strikers start in two pairs this far in front of the carrier, nose
// toward it; the belt runs across behind the carrier.
constexpr float kStrikerDistance = 700.0f;
constexpr int32_t kBeltRocks = 600;
constexpr int32_t kBeltSeed = 0x2323;
constexpr int32_t kBeltRadius = 200;
constexpr int32_t kCarrierPilot = 6;

Vector positionOf(const Object* object) {
  const Xform& w = object->getWorld();
  return Vector(w.m[3], w.m[7], w.m[11]);
}

float distance(const Object* a, const Object* b) {
  const Vector d = positionOf(a) - positionOf(b);
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

struct Outcome {
  int32_t startTurrets = 0;
  int32_t firstTurretLost = -1;  // steps, while the carrier lived
  int32_t turretsLostAlive = 0;
  int32_t bridgeLost = -1;
  int32_t enginesLost = -1;
  int32_t deathStep = -1;
  int32_t partsLeft = -1;  // kBreakUpSteps after the death
  int32_t wrecks = 0;
  int32_t rocksPromoted = 0;  // the most field objects in the world at once
  float preyStart = 0.0f;
  float preyNearest = 1e30f;  // the missile's, while both flew
  uint64_t checksum = 0;
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  return out << "turrets " << o.startTurrets << ", first turret lost at step " << o.firstTurretLost << ", "
             << o.turretsLostAlive << " lost alive, bridge lost " << o.bridgeLost << ", engines lost " << o.enginesLost
             << ", death " << o.deathStep << ", parts left " << o.partsLeft << ", wrecks " << o.wrecks
             << ", rocks promoted " << o.rocksPromoted << ", prey " << o.preyStart << " -> " << o.preyNearest;
}

class CarrierBattleTest : public BulletFixture {
 protected:
  void SetUp() override {
    BulletFixture::SetUp();
    databuild::TreWriter archive(false);
    databuild::addDemoDogfightWorld(archive);
    databuild::addDemoCarrier(archive);
    databuild::addDemoCapshipMissile(archive);
    databuild::addDemoField(archive);
    databuild::addDemoCarrierBattle(archive);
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
    CapitalShip::install();
    CCollisionManager::installHooks();
    FormationManager::installHooks();
    SpaceflightWorld::remove();
  }
  void TearDown() override {
    endBattle();
    CapitalShip::remove();
    ManeuverFactory::remove();
    Debris::uninstall();
    ExplodingObject::uninstall();
    Missile::remove();
    FieldObject::removePool();
    TrailObject::removePool();
    Particle::removePool();
    BulletFixture::TearDown();
  }
  static void endBattle() {
    SpaceflightWorld::remove();
    CFieldManager::remove();
    Comm::remove();
  }

  static void layBelt() {
    CFieldManager::generator().seed = 1;
    CFieldManager::install();
    CAsteroidBelt belt;
    belt.init(-1500.0f, 0.0f, 250.0f, kBeltRocks, kBeltSeed, kBeltRadius, 0, 0, 0);
    belt.addControlPoint(1, 0.0f, 100.0f, 350.0f, false);
    belt.addControlPoint(2, 1500.0f, 0.0f, 250.0f, false);
    belt.populate();
  }

  CapitalShip* launchCarrier() {
    auto* carrier = new (MM_HERE) CapitalShip(databuild::kDemoCarrier, 0);
    place(carrier, "carrier", kCarrierSide, Vector::zero);
    carrier->pilotIndex = kCarrierPilot;
    auto* control = new (MM_HERE) CapitalShipControl;
    carrier->setControl(control);
    control->setPilotIndex(kCarrierPilot);
    control->commSetId = Comm::loadCommSet(PilotTable::getCommSetName(kCarrierPilot), kCarrierPilot);
    control->getProgram()->start(function(databuild::kCarrierBattleFight));
    EXPECT_TRUE(SpaceflightWorld::addObject(carrier, SpaceflightWorld::kShips));
    EXPECT_TRUE(ObjectRegistry::add(carrier));
    return carrier;
  }

  // The carrier's missile, under the carrier's bow, nose toward the
  // strikers, chasing the prey by script.
  CapshipMissile* launchMissile() {
    auto* missile = new (MM_HERE) CapshipMissile(databuild::kDemoCapshipMissile);
    missile->setOrientation(3.1415927f, 0.0f, 0.0f);
    place(missile, "cmissile", kCarrierSide, Vector(0.0f, -40.0f, -150.0f));
    auto* control = new (MM_HERE) CapshipMissileControl;
    missile->setControl(control);
    control->getProgram()->start(function(databuild::kCarrierBattleHunt));
    EXPECT_TRUE(SpaceflightWorld::addObject(missile, SpaceflightWorld::kShips));
    return missile;
  }

  Ship* launchStriker(const char* name, int32_t pilot, Vector at, int32_t number) {
    auto* ship = new (MM_HERE) Ship(databuild::kCarrierBattleStriker, nullptr);
    ship->setName(name);
    ship->setOrientation(0.0f, 0.0f, 0.0f);
    place(ship, name, kStrikerSide, at);
    ship->pilotIndex = pilot;
    ship->objectNumber = number;
    auto* control = new (MM_HERE) FighterControl;
    ship->setControl(control);
    control->setPilotIndex(pilot);
    control->commSetId = Comm::loadCommSet(PilotTable::getCommSetName(pilot), pilot);
    control->getProgram()->start(function(databuild::kCarrierBattleFight));
    EXPECT_TRUE(SpaceflightWorld::addObject(ship, SpaceflightWorld::kShips));
    EXPECT_TRUE(ObjectRegistry::add(ship));
    return ship;
  }

  static int32_t countWrecks(const CapitalShip* ship) {
    int32_t wrecks = 0;
    for (int32_t i = 0; i < ship->getChildCount(); ++i) {
      if (ship->getChild(i)->getObjectType() == OBJECT_PLAIN) wrecks += 1;
    }
    return wrecks;
  }
  static int32_t partsOf(const CapitalShip* ship) {
    return ship->getComponentCount() + ship->getTurretCount() + ship->getEmitterCount();
  }
  static int32_t countRocks() {
    int32_t rocks = 0;
    for (int32_t l = 0; l < SpaceflightWorld::kListCount; ++l) {
      ObjectList& objects = list(l);
      for (int32_t i = 0; i < objects.getCount(); ++i) rocks += objects.get(i)->getObjectType() == OBJECT_FIELD;
    }
    return rocks;
  }

  // One battle in a fresh world, until the carrier has broken up or the
  // time limit.
  Outcome battle() {
    seedRandom(kSeed);
    Target::resetAimError();
    Object::resetIdCounter();
    SpaceflightWorld::install();
    Comm::install();
    missionCode(databuild::kCarrierBattleScript);
    layBelt();
    CapitalShip* carrier = launchCarrier();
    CapshipMissile* missile = launchMissile();
    const databuild::DogfightPilots& pilots = databuild::kDogfightPilots;
    const int32_t pilotOf[kStrikers] = {pilots.ace, pilots.wingman, pilots.brennick[0], pilots.brennick[1]};
    const char* names[kStrikers] = {"red1", "red2", "blue1", "blue2"};
    Ship* strikers[kStrikers] = {};
    for (int32_t i = 0; i < kStrikers; ++i) {
      const float x = (i < 2 ? -60.0f : 60.0f) + float(i % 2) * 30.0f;
      const float z = -kStrikerDistance - float(i % 2) * 30.0f;
      strikers[i] = launchStriker(names[i], pilotOf[i], Vector(x, 0.0f, z), i == 0 ? databuild::kCarrierBattlePrey : 0);
    }
    EXPECT_TRUE(Formation::addToWing(0, strikers[0]));
    EXPECT_TRUE(Formation::addToWing(Formation::nameCrc(strikers[0]), strikers[1]));
    EXPECT_TRUE(Formation::addToWing(0, strikers[2]));
    EXPECT_TRUE(Formation::addToWing(Formation::nameCrc(strikers[2]), strikers[3]));
    Ship* prey = strikers[0];

    Outcome outcome;
    outcome.startTurrets = carrier->getTurretCount();
    outcome.preyStart = distance(missile, prey);
    int32_t end = kTimeLimit;
    for (int32_t step = 0; step < end; ++step) {
      steps(1);
      if (listed(SpaceflightWorld::kShips, missile) && listed(SpaceflightWorld::kShips, prey) && !missile->isDying()) {
        outcome.preyNearest = std::min(outcome.preyNearest, distance(missile, prey));
      }
      outcome.rocksPromoted = std::max(outcome.rocksPromoted, countRocks());
      if (!listed(SpaceflightWorld::kShips, carrier)) break;
      if (outcome.deathStep >= 0) continue;
      const int32_t lost = outcome.startTurrets - carrier->getTurretCount();
      if (lost > 0 && outcome.firstTurretLost < 0) outcome.firstTurretLost = step;
      if (outcome.bridgeLost < 0 && carrier->countComponents(ChildObject::kBridge) == 0) outcome.bridgeLost = step;
      if (outcome.enginesLost < 0 && carrier->countComponents(ChildObject::kEngine) == 0) outcome.enginesLost = step;
      if (carrier->isDead()) {
        outcome.deathStep = step;
        end = std::min(kTimeLimit, step + kBreakUpSteps);
      } else {
        outcome.turretsLostAlive = lost;
      }
    }
    if (listed(SpaceflightWorld::kShips, carrier)) {
      outcome.partsLeft = partsOf(carrier);
      outcome.wrecks = countWrecks(carrier);
    }
    outcome.checksum = worldChecksum();
    return outcome;
  }
};

// The turrets go first: the strikers shoot all of them away while the
// carrier lives, the fight stirs the belt, the missile runs its prey down,
// and the same start gives the same world every run.
TEST_F(CarrierBattleTest, StrikersShootTheTurretsAwayAndTheMissileHuntsTheSameEveryRun) {
  const Outcome outcome = battle();
  EXPECT_EQ(outcome.startTurrets, 3);
  EXPECT_GE(outcome.firstTurretLost, 0) << outcome;
  EXPECT_EQ(outcome.turretsLostAlive, outcome.startTurrets) << outcome;
  EXPECT_GT(outcome.rocksPromoted, 0) << outcome;
  EXPECT_LT(outcome.preyNearest, outcome.preyStart * 0.5f) << outcome;

  endBattle();
  EXPECT_EQ(battle(), outcome);
}

// The carrier dies: guns take the turrets and the shield emitter, then the
// strikers' torpedoes (the demo's component missile) the bridge and the
// engines; it dies in the step that leaves it without both and breaks apart.
TEST_F(CarrierBattleTest, StrikersBreakTheCarrierInTheBelt) {
  const Outcome outcome = battle();
  ASSERT_GE(outcome.deathStep, 0) << "the carrier lived through " << kTimeLimit / kStepsPerSecond << " s: " << outcome;
  // Turrets went first, while the carrier lived; the ship died in the step
  // that left it without bridge and engines.
  EXPECT_GT(outcome.startTurrets, 0);
  EXPECT_GE(outcome.firstTurretLost, 0);
  EXPECT_GT(outcome.turretsLostAlive, 0);
  EXPECT_GE(outcome.bridgeLost, 0);
  EXPECT_GE(outcome.enginesLost, 0);
  EXPECT_EQ(outcome.deathStep, std::max(outcome.bridgeLost, outcome.enginesLost));
  // It broke apart: every part a wreck within the break-up.
  EXPECT_EQ(outcome.partsLeft, 0);
  EXPECT_GT(outcome.wrecks, 0);
  // The fight touched the belt, and the missile closed on its prey.
  EXPECT_GT(outcome.rocksPromoted, 0);
  EXPECT_LT(outcome.preyNearest, outcome.preyStart * 0.5f);

  endBattle();
  EXPECT_EQ(battle(), outcome);
}

}  // namespace
