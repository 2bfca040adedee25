// The demo's explosions and debris as the game reads them, against the
// demo's materials, effects and ship parts: every reference resolves at
// install, and a demo ship's death runs its whole course (burst, fireball
// with secondary fireballs, smoking wreckage) and leaves nothing behind.
#include <gtest/gtest.h>

#include "databuild/DemoEffects.h"
#include "databuild/DemoExplosions.h"
#include "databuild/DemoMaterials.h"
#include "databuild/DemoShips.h"
#include "databuild/TreWriter.h"
#include "engine/graphics/Material.h"
#include "game/flight/ExplosionFixture.h"

namespace {

class DemoExplosionsTest : public ExplosionFixture {
 protected:
  void SetUp() override {
    ExplosionFixture::SetUp();
    databuild::TreWriter archive(false);
    databuild::addDemoMaterials(archive);
    databuild::addDemoEffects(archive);
    for (const databuild::DemoShipFile& file : databuild::demoShipFiles()) archive.add(file.path, file.bytes);
    databuild::addDemoExplosions(archive);
    archive.write((temp.path() / "demo.tre").string());
    TreeFile::addArchive(temp.string().c_str(), "demo.tre", 1);
    recordEffects();
  }
};

TEST_F(DemoExplosionsTest, EveryReferenceResolvesAtInstall) {
  // With and without the variants 8000 above.
  for (bool probe : {true, false}) {
    SCOPED_TRACE(probe);
    gl.probe = probe;
    ExplodingObject::install();
    ASSERT_TRUE(ExplodingObject::isInstalled());
    for (int32_t id = 1; id <= 6; ++id) EXPECT_NE(ExplosionType::find(id), nullptr) << id;
    Material* fire = Particle::cachedMaterial(databuild::kFireSpriteId);
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->getId(), uint32_t(probe ? databuild::kFireSpriteId : databuild::kFireSpriteId + 8000));
    ExplodingObject::uninstall();
    Particle::removePool();
    Particle::installPool();
  }
  ExplodingObject::install();
  Debris::install();
  ASSERT_TRUE(Debris::isInstalled());
  for (int32_t key = 0; key < 4; ++key) {
    DebrisList* pieces = Debris::find(OBJECT_SHIP, key);
    ASSERT_NE(pieces, nullptr) << key;
    EXPECT_GE(pieces->count, 2) << key;
  }
}

TEST_F(DemoExplosionsTest, ADemoShipsDeathRunsItsCourseAndLeavesNothing) {
  ExplodingObject::install();
  Debris::install();
  SpaceObject* ship = makeObject("raider", OBJECT_SHIP, 12, Vector(0.0f, 0.0f, 200.0f));
  ship->typeCode = 1;
  ship->deathExplosion = 1;
  ship->finalExplosion = 2;
  ship->setVelocity(Vector(0.0f, 0.0f, 30.0f));
  ASSERT_TRUE(SpaceflightWorld::addObject(ship, SpaceflightWorld::kShips));
  DamageRecord kill;
  kill.amount = 1000.0f;
  ship->takeDamage(Vector::zero, kill);
  steps(1);
  EXPECT_FALSE(listed(SpaceflightWorld::kShips, ship));
  // Burst, fireball and a smoke trail for each exploding piece.
  EXPECT_GE(explosions().size(), 3u);
  EXPECT_EQ(effects.kinds,
            (std::vector<int32_t>{ExplodingObject::kShockwaveEffect, ExplodingObject::kShockwaveEffect}));
  EXPECT_EQ(FieldObject::poolUsedCount(), Debris::find(OBJECT_SHIP, 1)->count);

  bool secondary = false;
  for (int32_t step = 0; step < 64 && !secondary; ++step) {
    steps(1);
    for (ExplodingObject* explosion : explosions()) secondary = secondary || explosion->getType()->id == 4;
  }
  EXPECT_TRUE(secondary);

  steps(25 * 32);
  EXPECT_EQ(list(SpaceflightWorld::kEffects).getCount(), 0);
  EXPECT_EQ(Particle::poolUsedCount(), 0);
  EXPECT_EQ(FieldObject::poolUsedCount(), 0);
}

}  // namespace
