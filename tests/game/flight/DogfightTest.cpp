// Two demo fighters nose to nose with their triggers held, on the demo's
// own ships, bullets, explosions and debris, with the collision pass, the
// explosions and the debris of the game: one of them dies, leaves the ship
// list, and its explosion and debris fly on in the effect list; the shots
// are counted for both pilots and the kill reaches the shooter's control.
// The same duel flown twice ends the same way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "databuild/DemoBullets.h"
#include "databuild/DemoEffects.h"
#include "databuild/DemoExplosions.h"
#include "databuild/DemoMaterials.h"
#include "databuild/DemoShips.h"
#include "databuild/TreWriter.h"
#include "engine/graphics/ParticleSystem.h"
#include "game/flight/BulletFixture.h"
#include "game/flight/CCollisionManager.h"
#include "game/flight/Debris.h"
#include "game/flight/ExplodingObject.h"
#include "game/flight/FieldObject.h"
#include "game/flight/TrailObject.h"

namespace {

constexpr float kQuarterTurn = 1.5707964f;
constexpr int32_t kStepLimit = 60 * 32;

// Holds the trigger every step and remembers whom its ship killed.
class DuelControl : public InputControl {
 public:
  DuelControl() { every = {{GunSystem::kMessageTrigger, 1.0f}}; }
  void onKill(SpaceObject* victim) override { kills.push_back(victim); }
  std::vector<SpaceObject*> kills;
};

struct Outcome {
  int32_t deathStep = -1;
  std::string loser;
  uint32_t shots[2] = {0, 0};
  bool operator==(const Outcome&) const = default;
};

class DogfightTest : public BulletFixture {
 protected:
  void SetUp() override {
    BulletFixture::SetUp();
    databuild::TreWriter archive(false);
    databuild::addDemoMaterials(archive);
    databuild::addDemoEffects(archive);
    databuild::addDemoBullets(archive);
    databuild::addDemoExplosions(archive);
    for (const databuild::DemoShipFile& file : databuild::demoShipFiles()) archive.add(file.path, file.bytes);
    archive.write((temp.path() / "demo.tre").string());
    TreeFile::addArchive(temp.string().c_str(), "demo.tre", 1);
    Particle::installPool();
    TrailObject::installPool();
    TrailObject::installHooks();
    Bullet::install();
    ExplodingObject::install();
    Debris::install();
    // A flight world as the game makes one: with the collision pass.
    CCollisionManager::installHooks();
    SpaceflightWorld::remove();
  }
  void TearDown() override {
    SpaceflightWorld::remove();
    Debris::uninstall();
    ExplodingObject::uninstall();
    FieldObject::removePool();
    TrailObject::removePool();
    Particle::removePool();
    BulletFixture::TearDown();
  }

  Ship* launch(const char* file, int32_t pilot, int32_t side, float x, float yawAngle) {
    auto* ship = new (MM_HERE) Ship(file, nullptr);
    ship->setOrientation(yawAngle, 0.0f, 0.0f);
    ship->localTransform().m[3] = x;
    ship->updateWorldTransform();
    ship->setSide(side);
    ship->pilotIndex = pilot;
    ship->setControl(new (MM_HERE) DuelControl);
    EXPECT_TRUE(SpaceflightWorld::addObject(ship, SpaceflightWorld::kShips));
    EXPECT_TRUE(ObjectRegistry::add(ship));
    return ship;
  }
  static int32_t countOfType(int32_t listIndex, int32_t type) {
    int32_t count = 0;
    ObjectList& objects = list(listIndex);
    for (int32_t i = 0; i < objects.getCount(); ++i) count += objects.get(i)->getObjectType() == type ? 1 : 0;
    return count;
  }

  // One duel in a fresh world, up to the first ship that leaves list 0.
  Outcome duel() {
    seedRandom(kSeed);
    SpaceflightWorld::install();
    const uint32_t before[2] = {StatisticsTracker::getStatistics(1).bulletsFired,
                                StatisticsTracker::getStatistics(2).bulletsFired};
    Ship* raider = launch("raider", 1, 0, -30.0f, kQuarterTurn);
    Ship* lancer = launch("lancer", 2, 1, 30.0f, -kQuarterTurn);
    auto* raiderControl = static_cast<DuelControl*>(raider->getControl());
    auto* lancerControl = static_cast<DuelControl*>(lancer->getControl());
    Outcome outcome;
    std::vector<SpaceObject*> raiderKills;
    std::vector<SpaceObject*> lancerKills;
    for (int32_t step = 0; step < kStepLimit && outcome.deathStep < 0; ++step) {
      const bool raiderKilled = !lancerControl->kills.empty();
      const bool lancerKilled = !raiderControl->kills.empty();
      steps(1);
      const bool raiderGone = !listed(SpaceflightWorld::kShips, raider);
      const bool lancerGone = !listed(SpaceflightWorld::kShips, lancer);
      if (!raiderGone && !lancerGone) continue;
      outcome.deathStep = step;
      outcome.loser = raiderGone ? "raider" : "lancer";
      // The kill was credited to the other pilot's control before the dying
      // ship left.
      EXPECT_TRUE(raiderGone ? raiderKilled : lancerKilled);
    }
    outcome.shots[0] = StatisticsTracker::getStatistics(1).bulletsFired - before[0];
    outcome.shots[1] = StatisticsTracker::getStatistics(2).bulletsFired - before[1];
    return outcome;
  }
};

TEST_F(DogfightTest, OneFighterDiesAndLeavesAnExplosionAndDebris) {
  const Outcome outcome = duel();
  ASSERT_GE(outcome.deathStep, 0) << "nobody died within " << kStepLimit << " steps";
  // Its final explosion and its pieces fly on among the effects.
  EXPECT_GE(countOfType(SpaceflightWorld::kEffects, OBJECT_EXPLOSION), 1);
  EXPECT_GE(countOfType(SpaceflightWorld::kEffects, OBJECT_FIELD), 2);
  EXPECT_LE(countOfType(SpaceflightWorld::kShips, OBJECT_SHIP), 1);
  EXPECT_GT(outcome.shots[0], 0u);
  EXPECT_GT(outcome.shots[1], 0u);

  // Flown again from the same start, the duel ends the same way.
  SpaceflightWorld::remove();
  EXPECT_EQ(duel(), outcome);
}

}  // namespace
