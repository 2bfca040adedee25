/*
 * Builds a carrier ship, a variant of it without missiles, the small fighter both launch, and the
 * shapes they use, and adds them to the archive. The variant is made by editing the finished
 * carrier, so changes to the carrier carry over to it. The ship table is not written here:
 * addDemoShips supplies the row through which the launched craft's type leads to its ship file.
 */
#include "databuild/DemoSkerrits.h"

#include "databuild/AppearanceWriter.h"
#include "databuild/DemoBullets.h"
#include "databuild/DemoMissiles.h"
#include "databuild/MaterialWriter.h"

namespace databuild {

namespace {

constexpr int32_t kMineType = 17;
const uint32_t kCarrierBlue = colorMaterialId(60, 90, 150);
const uint32_t kSpentGrey = colorMaterialId(70, 70, 80);
const uint32_t kSkerritRed = colorMaterialId(190, 80, 60);

// A wide flat slab, the carrier's ray shape.
AppearanceSource rayShape(const std::string& name, uint32_t material, std::vector<HardpointSource> hardpoints) {
  // The mesh name comes from the shape's name, so the four ray shapes get four distinct meshes of
  // the same size.
  MeshSource body = boxMesh(name + "_body", {7.0f, 1.0f, 8.0f}, material);
  AppearanceSource shape;
  shape.kind = AppearanceSource::Kind::kDetail;
  shape.children = {AppearanceSource::meshOf(body)};
  shape.ranges = {5000.0f};
  shape.hardpoints = std::move(hardpoints);
  return shape;
}

// Derives the whole tuning from two figures. The skerrit's 150 and 350 give an afterburner speed
// of 700 at acceleration 300, and system values ending in 350, 350, about 233 and about 117.
EngineSource engines(float acceleration, float speed) {
  EngineSource source;
  source.system.values = {100.0f, 0.0f, speed, speed, speed * 2.0f / 3.0f, speed / 3.0f};
  source.engine = {acceleration, 2.0f * speed, 2.0f * acceleration, 5.0f, 90.0f, 60.0f, 120.0f, 360.0f};
  return source;
}

SystemSource system(SystemSource::Kind kind) {
  SystemSource out;
  out.kind = kind;
  return out;
}

// Unlike its namesake in DemoShips.cpp, this leaves mass and hit points unset, so each caller has
// to give both.
ShipSource baseShip(uint32_t typeIndex, const std::string& appearance) {
  ShipSource ship;
  ship.typeIndex = typeIndex;
  ship.appearance = appearance;
  ship.cockpit = "fighter";
  ship.maneuvers[0] = {"attack", "yoyo", "barrelroll", "loop"};
  ship.maneuvers[1] = {"launchchaff", "sirenavoid"};
  ship.maneuvers[2] = {"yoyo", "rolloutavoid", "attackflee"};
  ship.maneuvers[3] = {"yawavoid", "pitchavoid"};
  ship.maneuvers[4] = {"pitchavoid", "yawavoid"};
  ship.maneuvers[5] = {"chaseattack", "flee"};
  ship.explosions = {1, 2, 0};
  return ship;
}

}  // namespace

ShipSource demoSkerritShip() {
  ShipSource ship = baseShip(kDemoSkerritType, "skerrit");
  ship.mass = 5.0f;
  ship.hitPoints = 40.0f;
  SystemSource drive = system(SystemSource::Kind::kEngines);
  drive.engines = engines(150.0f, 350.0f);
  SystemSource guns = system(SystemSource::Kind::kGuns);
  guns.guns = demoGunPair(kDemoGreenLaser, "gun_left", "gun_right");
  ship.systems = {drive, guns};
  return ship;
}

ShipSource demoSkerritCarrierShip() {
  ShipSource ship = baseShip(kDemoSkerritCarrierType, "triray");
  ship.mass = 60.0f;
  ship.hitPoints = 400.0f;
  SystemSource drive = system(SystemSource::Kind::kEngines);
  drive.engines = engines(40.0f, 200.0f);
  SystemSource guns = system(SystemSource::Kind::kGuns);
  guns.guns = demoGunPair(kDemoBlueLaser, "gun_left", "gun_right");
  SystemSource missiles = system(SystemSource::Kind::kMissiles);
  missiles.missiles = demoMissileRack({{kMineType, kDemoSkerritCarrierMines}}, 0);
  // The missile system must stay last: demoEmptyCarrierShip removes the last entry to get a
  // carrier without missiles. A system added after it would be removed in its place, and the mines
  // would remain.
  ship.systems = {drive, guns, missiles};
  ship.multiShip = MultiShipSource{kDemoSkerritCarrierKind, kDemoSkerritType};
  return ship;
}

// Keeps the carrier's type index, mass, engines, guns and "triray" appearance. It differs in the
// missing missile system, the multi-ship kind and the path it is stored under, so it needs no
// shape called "trirayx".
ShipSource demoEmptyCarrierShip() {
  ShipSource ship = demoSkerritCarrierShip();
  ship.systems.pop_back();  // no missile system
  ship.multiShip = MultiShipSource{kDemoEmptyCarrierKind, kDemoSkerritType};
  return ship;
}

std::vector<DemoShipFile> demoSkerritFiles() {
  std::vector<DemoShipFile> files;
  const auto appearance = [&files](const std::string& name, const AppearanceSource& source) {
    files.push_back({appearancePath(name), appearanceFile(source)});
  };
  // Shared by the fresh and the spent shapes, so the gun and missile hardpoints the carrier's
  // systems name exist at the same places in each.
  const std::vector<HardpointSource> carrierPoints = {
      HardpointSource::at("gun_left", {-2.0f, 0.0f, 7.5f}), HardpointSource::at("gun_right", {2.0f, 0.0f, 7.5f}),
      HardpointSource::at("missile_left", {-2.5f, -1.0f, -6.0f}),
      HardpointSource::at("missile_right", {2.5f, -1.0f, -6.0f})};
  appearance("triray", rayShape("triray", kCarrierBlue, carrierPoints));
  // The spent shapes: the same ray, dark, one per carrier kind.
  for (const char* spent : {"trirayb", "trirayt", "triraym"}) {
    appearance(spent, rayShape(spent, kSpentGrey, carrierPoints));
  }
  AppearanceSource skerrit;
  skerrit.kind = AppearanceSource::Kind::kDetail;
  skerrit.children = {AppearanceSource::meshOf(boxMesh("skerrit_body", {1.2f, 0.6f, 2.5f}, kSkerritRed))};
  skerrit.ranges = {5000.0f};
  skerrit.hardpoints = std::vector<HardpointSource>{HardpointSource::at("gun_left", {-1.0f, 0.0f, 2.0f}),
                                                    HardpointSource::at("gun_right", {1.0f, 0.0f, 2.0f})};
  appearance("skerrit", skerrit);
  files.push_back({shipPath("skerrit"), shipFile(demoSkerritShip())});
  files.push_back({shipPath("triray"), shipFile(demoSkerritCarrierShip())});
  files.push_back({shipPath(kDemoEmptyCarrier), shipFile(demoEmptyCarrierShip())});
  return files;
}

void addDemoSkerritCarrier(TreWriter& archive) {
  for (const DemoShipFile& file : demoSkerritFiles()) archive.add(file.path, file.bytes);
}

}  // namespace databuild
