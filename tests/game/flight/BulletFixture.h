// Ships with guns: the ship fixture plus the bullet-type file, the quad
// pool, a sound pool without a device (fire sounds are made but silent) and
// a pilot table, so shots are counted. The bullet types are 23 quads of
// one material (flying 100 units a second for 10 s, 1 energy a shot for 10
// damage, 0.25 s between shots); a test changes the entries it needs before
// installBullets.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "databuild/BulletWriter.h"
#include "databuild/PilotWriter.h"
#include "engine/graphics/QuadAppear.h"
#include "game/flight/Bullet.h"
#include "game/flight/GunSystem.h"
#include "game/flight/ShipFixture.h"
#include "game/mission/PilotTable.h"
#include "game/mission/StatisticsTracker.h"
#include "platform/win95/Sound.h"

class BulletFixture : public ShipFixture {
 protected:
  static constexpr uint32_t kBulletMaterial = databuild::colorMaterialId(255, 255, 120);
  static constexpr int32_t kPilots = 3;

  void SetUp() override {
    ShipFixture::SetUp();
    Sound::install();
    CQuadAppear::installPool();
    writePicture(kBulletMaterial);
    types = databuild::plainBulletTypes(kBulletMaterial);
    for (databuild::BulletTypeSource& type : types.types) type.refireDelay = 0.25f;
    pilotBytes = databuild::pilotsFile(databuild::numberedPilots(kPilots));
    pilotIff.setBuffer(false, pilotBytes.data(), int32_t(pilotBytes.size()));
    PilotTable::load(pilotIff);
  }
  void TearDown() override {
    SpaceflightWorld::remove();
    Bullet::remove();
    PilotTable::free();
    CQuadAppear::removePool();
    Sound::remove();
    ShipFixture::TearDown();
  }

  void writeBullets(const databuild::BulletFileSource& source) {
    writeFile(databuild::bulletPath(), databuild::bulletFile(source));
  }
  void installBullets() {
    writeBullets(types);
    Bullet::install();
  }

  // A ship file "gunship" on the test hull with guns of the barrels.
  void writeGunship(const std::vector<databuild::BarrelSource>& barrels) {
    writeHull();
    databuild::ShipSource ship = fighterSource();
    databuild::SystemSource guns;
    guns.kind = databuild::SystemSource::Kind::kGuns;
    guns.guns.barrels = barrels;
    ship.systems.push_back(guns);
    writeShip("gunship", ship);
  }
  static databuild::BarrelSource barrel(int32_t type, const char* hardpoint, int32_t ammunition = 0) {
    databuild::BarrelSource source;
    source.bulletType = type;
    source.ammunition = ammunition;
    source.hardpoint = hardpoint;
    return source;
  }
  static GunSystem* gunsOf(Ship* ship) { return static_cast<GunSystem*>(ship->getSystem(SYSTEM_GUNS)); }

  // The bullets in list 1, oldest first.
  static std::vector<Bullet*> bullets() {
    std::vector<Bullet*> found;
    ObjectList& objects = list(SpaceflightWorld::kBullets);
    for (int32_t i = 0; i < objects.getCount(); ++i) {
      if (Object* object = objects.get(i); object->isType(OBJECT_BULLET)) found.push_back(static_cast<Bullet*>(object));
    }
    return found;
  }
  static Vector position(const Object* object) {
    Vector at;
    object->getWorld().getPosition(at);
    return at;
  }

  databuild::BulletFileSource types;
  std::vector<uint8_t> pilotBytes;
  Iff pilotIff;
};
