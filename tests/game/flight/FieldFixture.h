// A flight test with an asteroid field: the explosion fixture's data-file
// layer over the test's own directory, rock meshes and "fieldmgr" written
// with the data builder, and the field manager's generator back at 1.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "databuild/AppearanceWriter.h"
#include "databuild/FieldWriter.h"
#include "databuild/MeshGeometry.h"
#include "game/flight/CFieldManager.h"
#include "game/flight/ExplosionFixture.h"
#include "game/flight/FieldItem.h"
#include "game/flight/FieldObject.h"

class FieldFixture : public ExplosionFixture {
 protected:
  void SetUp() override {
    ExplosionFixture::SetUp();
    CFieldManager::generator().seed = 1;
    writeRock("pebble", 1.0f);
    writeRock("boulder", 5.0f);
  }
  void TearDown() override {
    CFieldManager::remove();
    ExplosionFixture::TearDown();
  }

  // A box rock of that half size (its radius is the box's corner).
  void writeRock(const std::string& name, float half) {
    writeFile(databuild::appearancePath(name),
              databuild::appearanceFile(databuild::AppearanceSource::meshOf(
                  databuild::boxMesh(name, {half, half, half}, kGrey))));
  }
  void writeField(const std::vector<databuild::FieldKindSource>& kinds) {
    writeFile(databuild::fieldPath(), databuild::fieldFile(kinds));
  }
  void installField(const std::vector<databuild::FieldKindSource>& kinds) {
    writeField(kinds);
    CFieldManager::install();
    ASSERT_TRUE(CFieldManager::isInstalled());
  }
  static databuild::FieldKindSource kind(const char* appearance, float share, bool collides = true,
                                         int32_t hitPoints = 1, int32_t mass = 50) {
    databuild::FieldKindSource source;
    source.appearance = appearance;
    source.share = share;
    source.collides = collides;
    source.hitPoints = hitPoints;
    source.mass = mass;
    return source;
  }
  static float kindRadius(int32_t index) {
    FieldItem probe;
    probe.appearance = CFieldManager::getKind(index)->appearance;
    return probe.getRadius();
  }
  // Managed field objects of a world list.
  static std::vector<FieldObject*> rocks(int32_t index) {
    std::vector<FieldObject*> found;
    ObjectList& objects = list(index);
    for (int32_t i = 0; i < objects.getCount(); ++i) {
      Object* object = objects.get(i);
      if (object->getObjectType() == OBJECT_FIELD && static_cast<FieldObject*>(object)->isManaged())
        found.push_back(static_cast<FieldObject*>(object));
    }
    return found;
  }
  // Every record of the grid, cell by cell.
  static std::vector<FieldItem*> records() {
    std::vector<FieldItem*> found;
    for (int32_t cell = 0; cell < CFieldManager::kCellCount; ++cell)
      for (FieldItem* item = CFieldManager::firstInCell(cell); item != nullptr; item = item->next) found.push_back(item);
    return found;
  }
  static Vector positionOf(const Xform& transform) {
    return Vector(transform.m[3], transform.m[7], transform.m[11]);
  }
  // A ship-like object with a sphere of the radius in world list 0.
  static SpaceObject* addShip(Vector position, float radius = 2.0f) {
    SpaceObject* ship = makeObject("ship", OBJECT_SHIP, 12, position);
    giveSphere(ship, radius);
    EXPECT_TRUE(SpaceflightWorld::addObject(ship, SpaceflightWorld::kShips));
    return ship;
  }
};
