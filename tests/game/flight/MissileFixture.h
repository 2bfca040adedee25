// A flight test with missiles: the ship fixture plus the sound pool (sound
// off), a "missile" table of 28 types written with the data builder (each
// test edits `table` before installMissiles), the missile and decoy
// appearances, the chaff material, and a hull "mhull" with the hardpoints
// "missile_left" (-3, 0, 0) and "missile_right" (3, 0, 0).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "databuild/MissileWriter.h"
#include "game/flight/Decoy.h"
#include "game/flight/Missile.h"
#include "game/flight/MissileSystem.h"
#include "game/flight/ShipFixture.h"
#include "game/mission/StatisticsTracker.h"
#include "platform/win95/Sound.h"

class MissileFixture : public ShipFixture {
 protected:
  void SetUp() override {
    ShipFixture::SetUp();
    Sound::install();
    databuild::AppearanceSource hull;
    hull.kind = databuild::AppearanceSource::Kind::kDetail;
    hull.children = {databuild::AppearanceSource::meshOf(databuild::boxMesh("mhull_box", {3, 2, 5}, kGrey))};
    hull.ranges = {5000.0f};
    hull.hardpoints = std::vector<databuild::HardpointSource>{
        databuild::HardpointSource::at("missile_left", {-3, 0, 0}),
        databuild::HardpointSource::at("missile_right", {3, 0, 0})};
    writeAppearance("mhull", hull);
    writeAppearance("missile",
                    databuild::AppearanceSource::meshOf(databuild::boxMesh("missile", {0.2f, 0.2f, 1}, kGrey)));
    writeAppearance("adecoy",
                    databuild::AppearanceSource::meshOf(databuild::boxMesh("adecoy", {0.5f, 0.5f, 0.5f}, kGrey)));
    writeAppearance("cdecoy",
                    databuild::AppearanceSource::meshOf(databuild::boxMesh("cdecoy", {0.4f, 0.4f, 0.4f}, kGrey)));
    writePicture(Decoy::kMaterial);
  }
  void TearDown() override {
    // Ships and missiles go back to their pools before the pools go.
    SpaceflightWorld::remove();
    Missile::remove();
    Sound::remove();
    ShipFixture::TearDown();
  }

  void writeTable() { writeFile(databuild::missilePath(), databuild::missileFile(table)); }
  void installMissiles() {
    writeTable();
    Missile::install();
  }

  // A fighter of the hull with a missile system of the loads.
  databuild::ShipSource missileShip(std::vector<std::pair<int32_t, int32_t>> loads, int32_t decoys = 0) {
    databuild::ShipSource ship = fighterSource();
    ship.appearance = "mhull";
    databuild::SystemSource missiles;
    missiles.kind = databuild::SystemSource::Kind::kMissiles;
    missiles.missiles.loads = std::move(loads);
    missiles.missiles.decoys = decoys;
    ship.systems = {enginesSystem(fighterEngines()), missiles};
    return ship;
  }
  Ship* launchShip(const std::string& file, const databuild::ShipSource& source, const char* name, int32_t side,
                   Vector position = Vector::zero) {
    writeShip(file, source);
    Ship* ship = launch(file, name);
    ship->setSide(side);
    place(ship, name, side, position);
    return ship;
  }
  static MissileSystem* systemOf(Ship* ship) { return MissileSystem::of(ship); }
  static std::vector<Missile*> flyingMissiles() {
    std::vector<Missile*> found;
    ObjectList& objects = list(SpaceflightWorld::kMissiles);
    for (int32_t i = 0; i < objects.getCount(); ++i) {
      if (objects.get(i)->getObjectType() == OBJECT_MISSILE) found.push_back(static_cast<Missile*>(objects.get(i)));
    }
    return found;
  }
  static std::vector<Decoy*> flyingDecoys() {
    std::vector<Decoy*> found;
    ObjectList& objects = list(SpaceflightWorld::kMissiles);
    for (int32_t i = 0; i < objects.getCount(); ++i) {
      if (objects.get(i)->getObjectType() == OBJECT_DECOY) found.push_back(static_cast<Decoy*>(objects.get(i)));
    }
    return found;
  }
  static Vector positionOf(const Object* object) {
    const Xform& w = object->getWorld();
    return Vector(w.m[3], w.m[7], w.m[11]);
  }
  static Vector forwardOf(const Object* object) {
    const Xform& w = object->getWorld();
    return Vector(w.m[2], w.m[6], w.m[10]);
  }

  databuild::MissileTableSource table;
};
