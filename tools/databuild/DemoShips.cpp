/*
 * Builds the demo's ship table, four ship files and the shapes they refer to, and hands them to
 * the archive as path and byte pairs. Small helpers each fill one system, a function per ship fits
 * these to a common base ship, and demoShipFiles encodes the results. Ships, shapes and hardpoints
 * are tied together by plain strings written in separate places, so a renamed hardpoint or shape
 * has to change on both sides.
 */
#include "databuild/DemoShips.h"

#include "databuild/AppearanceWriter.h"
#include "databuild/DemoBullets.h"
#include "databuild/DemoMissiles.h"
#include "databuild/DemoSkerrits.h"
#include "databuild/MaterialWriter.h"

namespace databuild {

namespace {

// Rows in the ship table. It has to stay above kDemoSkerritType (24), because demoShipFiles writes
// that row by index and a smaller count would index past the end of the vector.
constexpr int32_t kTypeCount = 29;
const uint32_t kHullGrey = colorMaterialId(150, 155, 170);
const uint32_t kEnemyRed = colorMaterialId(170, 60, 50);
const uint32_t kPodGrey = colorMaterialId(90, 95, 110);
const uint32_t kFlameOrange = colorMaterialId(255, 150, 30);
const uint32_t kFlameYellow = colorMaterialId(255, 230, 90);
const uint32_t kShieldBlue = colorMaterialId(90, 170, 255);
const uint32_t kMoonGrey = colorMaterialId(120, 120, 115);

AppearanceSource hullWith(const std::string& name, Vec3 halfExtents, uint32_t material,
                          std::vector<HardpointSource> hardpoints) {
  AppearanceSource hull;
  hull.kind = AppearanceSource::Kind::kDetail;
  hull.children = {AppearanceSource::meshOf(boxMesh(name + "_hull", halfExtents, material))};
  hull.ranges = {5000.0f};
  hull.hardpoints = std::move(hardpoints);
  return hull;
}

// Copies the engine source, so pods, arms, cones and booster have to be set before this call; a
// later change to the source would not reach the ship.
SystemSource engines(const EngineSource& source) {
  SystemSource system;
  system.kind = SystemSource::Kind::kEngines;
  system.engines = source;
  return system;
}

// The lasers leave ammunition at 0, and the picket's slugs pass 200. Both hardpoint names are
// fixed here, so each hull that carries guns has to list them.
SystemSource guns(int32_t type, int32_t ammunition = 0) {
  SystemSource system;
  system.kind = SystemSource::Kind::kGuns;
  system.guns = demoGunPair(type, "gun_left", "gun_right", ammunition);
  return system;
}

// Each load pairs a missile type with its count. The list may be empty: the lancer passes no loads
// and 6 decoys.
SystemSource missiles(std::vector<std::pair<int32_t, int32_t>> loads, int32_t decoys) {
  SystemSource system;
  system.kind = SystemSource::Kind::kMissiles;
  system.missiles = demoMissileRack(std::move(loads), decoys);
  return system;
}

SystemSource shields(float front, float rear) {
  SystemSource system;
  system.kind = SystemSource::Kind::kShields;
  system.shields.system.values = {100.0f, 0.0f, 50.0f, 40.0f, 20.0f, 0.0f};
  system.shields.front = front;
  system.shields.rear = rear;
  system.shields.effect = "shieldhit";
  system.shields.size = 1.0f;
  return system;
}

// The four ships start from this copy and alter what they need. The numbers follow the rule of
// engines() in DemoSkerrits.cpp: acceleration 100 and speed 300 give an afterburner speed of 600
// at acceleration 200, and 300, 300, 200, 100 as the last four system values.
EngineSource fighterEngines() {
  EngineSource source;
  source.system.values = {100.0f, 0.0f, 300.0f, 300.0f, 200.0f, 100.0f};
  source.engine = {100.0f, 600.0f, 200.0f, 5.0f, 90.0f, 60.0f, 120.0f, 360.0f};
  return source;
}

// The two cones sit 0.4 above and below the pod's axis at z -3, the rear face of the "enginepod"
// box, which reaches 3 units either way from its centre.
PodSource pod(const std::string& hardpoint) {
  PodSource source;
  source.pitchSwing = 10.0f;
  source.yawSwing = 20.0f;
  source.appearance = "enginepod";
  source.hardpoint = hardpoint;
  source.cones[0] = {"abcone", {0.0f, 0.4f, -3.0f}};
  source.cones[1] = {"abcone", {0.0f, -0.4f, -3.0f}};
  return source;
}

// Fits no systems, so each caller must assign the list itself; mass and hit points are defaults
// that a caller may replace. The type index must equal the ship's row in the table, and the
// appearance must be a name demoShipFiles writes.
ShipSource baseShip(uint32_t typeIndex, const std::string& appearance) {
  ShipSource ship;
  ship.typeIndex = typeIndex;
  ship.appearance = appearance;
  ship.cockpit = "fighter";
  ship.maneuvers[0] = {"attack", "yoyo", "barrelroll", "loop", "componentattack"};
  ship.maneuvers[1] = {"launchchaff", "sirenavoid", "barrelroll"};
  ship.maneuvers[2] = {"yoyo", "rolloutavoid", "attackflee"};
  ship.maneuvers[3] = {"yawavoid", "pitchavoid", "sirenavoid"};
  ship.maneuvers[4] = {"pitchavoid", "yawavoid"};
  ship.maneuvers[5] = {"chaseattack", "flee", "yoyo"};
  ship.mass = 10.0f;
  ship.hitPoints = 100.0f;
  ship.explosions = {1, 2, 0};
  return ship;
}

ShipSource raiderShip() {
  ShipSource ship = baseShip(1, "raider");
  EngineSource source = fighterEngines();
  BoosterSource booster;
  booster.values = {80.0f, 300.0f, 30.0f, 30.0f, 30.0f, 90.0f, 60.0f, 50.0f, 100.0f, 300.0f, 900.0f, 0.0f, 2.0f};
  booster.appearance = "boosterpack";
  booster.hardpoint = "booster";
  source.booster = booster;
  ship.systems = {engines(source), shields(30.0f, 30.0f), guns(kDemoGreenLaser),
                  missiles({{kDemoRocket, 4}, {kDemoRearSeeker, 2}}, 4)};
  // No armour-hit explosion: every explosion on a ship brings a shockwave
  // as wide as the ship, and a burst of fire hits would bury the duel in rings.
  ship.explosions = {1, 2, 0};
  return ship;
}

// The arms belong to the engine source, as the pods do, and so travel inside the engine system.
// Their four names must match hardpoints of the "lancer" appearance.
ShipSource lancerShip() {
  ShipSource ship = baseShip(2, "lancer");
  EngineSource source = fighterEngines();
  source.pods = {pod("pod_left"), pod("pod_right")};
  ArmsSource arms;
  arms.appearance = "lancerarm";
  arms.hardpoints = {"arm1", "arm2", "arm3", "arm4"};
  arms.values = {45.0f, 45.0f, 90.0f, 0.0f, 500.0f, 0.0f, 3.0f};
  source.arms = arms;
  ship.systems = {engines(source), shields(40.0f, 20.0f), guns(kDemoBlueLaser), missiles({}, 6)};
  return ship;
}

// Four times the base mass and three times the hit points, with half the acceleration (engine[0]).
// Without missiles, its appearance needs no missile hardpoints.
ShipSource picketShip() {
  ShipSource ship = baseShip(3, "picket");
  ship.mass = 40.0f;
  ship.hitPoints = 300.0f;
  EngineSource source = fighterEngines();
  source.engine[0] = 50.0f;
  ship.systems = {engines(source), guns(kDemoSlug, 200)};
  ship.parts = {{"dish", "radardish", {45.0f, 0.0f, 0.0f}}};
  return ship;
}

}  // namespace

ShipSource demoFighterShip() {
  ShipSource ship = baseShip(0, "fighter1");
  EngineSource source = fighterEngines();
  source.cones = std::vector<ConeSource>{{"abcone", {0.0f, 0.0f, -6.0f}}};
  source.pods = {pod("pod_left"), pod("pod_right")};
  // Guns (kDemoRedLaser on gun_left and gun_right) would be a third powered
  // system and change the power split the fighter's flight tests measure.
  ship.systems = {engines(source), shields(50.0f, 50.0f), guns(kDemoRedLaser),
                  missiles({{kDemoRocket, 6}, {kDemoRangeSeeker, 4}}, 6)};
  ArmorSource armor;
  armor.values = {40.0f, 40.0f, 30.0f, 30.0f};
  armor.systems = {{"FRON", 2}, {"REAR", 1}};
  ship.armor = armor;
  SparkSource spark;
  spark.offset = {0.0f, 0.0f, -4.0f};
  ship.sparks = std::vector<SparkSource>{spark};
  return ship;
}

std::vector<DemoShipFile> demoShipFiles() {
  std::vector<DemoShipFile> files;
  const auto appearance = [&files](const std::string& name, const AppearanceSource& source) {
    files.push_back({appearancePath(name), appearanceFile(source)});
  };
  // Pods centred 5 units out reach 1 unit either way, so they span 4 to 6 and clear the hull,
  // which ends at 3. On all four hulls the guns sit half a unit short of the nose, here at 5.5 of
  // 6.
  appearance("fighter1", hullWith("fighter1", {3.0f, 1.2f, 6.0f}, kHullGrey,
                                  {HardpointSource::at("pod_left", {-5.0f, 0.0f, -2.0f}),
                                   HardpointSource::at("pod_right", {5.0f, 0.0f, -2.0f}),
                                   HardpointSource::at("gun_left", {-2.5f, -0.5f, 5.5f}),
                                   HardpointSource::at("gun_right", {2.5f, -0.5f, 5.5f}),
                                   HardpointSource::at("missile_left", {-3.5f, -1.0f, 1.0f}),
                                   HardpointSource::at("missile_right", {3.5f, -1.0f, 1.0f})}));
  appearance("raider", hullWith("raider", {2.5f, 1.0f, 5.0f}, kEnemyRed,
                                {HardpointSource::at("booster", {0.0f, -1.5f, -3.0f}),
                                 HardpointSource::at("gun_left", {-2.0f, 0.0f, 4.5f}),
                                 HardpointSource::at("gun_right", {2.0f, 0.0f, 4.5f}),
                                 HardpointSource::at("missile_left", {-3.0f, -0.8f, 0.5f}),
                                 HardpointSource::at("missile_right", {3.0f, -0.8f, 0.5f})}));
  appearance("lancer", hullWith("lancer", {2.5f, 1.5f, 5.5f}, kEnemyRed,
                                {HardpointSource::at("pod_left", {-4.0f, 0.0f, -3.0f}),
                                 HardpointSource::at("pod_right", {4.0f, 0.0f, -3.0f}),
                                 HardpointSource::at("arm1", {-2.5f, 1.0f, 2.0f}),
                                 HardpointSource::at("arm2", {2.5f, 1.0f, 2.0f}),
                                 HardpointSource::at("arm3", {-2.5f, -1.0f, 2.0f}),
                                 HardpointSource::at("arm4", {2.5f, -1.0f, 2.0f}),
                                 HardpointSource::at("gun_left", {-1.5f, -1.0f, 5.0f}),
                                 HardpointSource::at("gun_right", {1.5f, -1.0f, 5.0f}),
                                 HardpointSource::at("missile_left", {-2.5f, -1.5f, -1.0f}),
                                 HardpointSource::at("missile_right", {2.5f, -1.5f, -1.0f})}));
  appearance("picket", hullWith("picket", {4.0f, 2.5f, 8.0f}, kHullGrey,
                                {HardpointSource::at("dish", {0.0f, 3.0f, 2.0f}),
                                 HardpointSource::at("gun_left", {-3.0f, 0.0f, 7.5f}),
                                 HardpointSource::at("gun_right", {3.0f, 0.0f, 7.5f})}));
  appearance("enginepod", AppearanceSource::meshOf(boxMesh("enginepod", {1.0f, 1.0f, 3.0f}, kPodGrey)));
  appearance("boosterpack", AppearanceSource::meshOf(boxMesh("boosterpack", {0.8f, 0.8f, 2.0f}, kPodGrey)));
  appearance("lancerarm", AppearanceSource::meshOf(boxMesh("lancerarm", {0.3f, 0.2f, 2.5f}, kPodGrey)));
  appearance("radardish", AppearanceSource::meshOf(boxMesh("radardish", {2.0f, 0.2f, 1.0f}, kPodGrey)));
  appearance("moon", AppearanceSource::meshOf(asteroidMesh("moon", 200.0f, 7, kMoonGrey)));
  AppearanceSource flash;
  flash.kind = AppearanceSource::Kind::kAnim;
  flash.framesPerSecond = 8.0f;
  // About a unit across: the shields scale it by the ship's radius.
  flash.children = {AppearanceSource::meshOf(boxMesh("shieldhit_a", {0.8f, 0.8f, 0.05f}, kShieldBlue)),
                    AppearanceSource::meshOf(boxMesh("shieldhit_b", {1.0f, 1.0f, 0.05f}, kShieldBlue))};
  appearance("shieldhit", flash);
  // The cone is encoded by coneFile, so it can't go through the helper above, but its path is
  // built the same way and ships name it like any appearance.
  files.push_back({appearancePath("abcone"), coneFile(exhaustCone(0.8f, 1.5f, 6.0f, 8, {kFlameOrange, kFlameYellow}))});

  files.push_back({shipPath("fighter1"), shipFile(demoFighterShip())});
  files.push_back({shipPath("raider"), shipFile(raiderShip())});
  files.push_back({shipPath("lancer"), shipFile(lancerShip())});
  files.push_back({shipPath("picket"), shipFile(picketShip())});

  // The position in this array is the type index, so it must agree with the indices 0 to 3 given
  // to baseShip.
  const char* names[4] = {"fighter1", "raider", "lancer", "picket"};
  std::vector<ShipTypeEntry> entries;
  // Types without a ship of their own fall back on the fighter's file and name. Row 2 gives
  // "lancer" and string 12; row 10 gives "fighter1" and string 10.
  for (int32_t i = 0; i < kTypeCount; ++i)
    entries.push_back({i, i < 4 ? names[i] : "fighter1", kDemoShipNameBase + (i < 4 ? i : 0)});
  // Replaces the file alone, so the row keeps string 10. The skerrit's ship file comes from
  // demoSkerritFiles, so an archive with this table needs addDemoSkerritCarrier too.
  entries[kDemoSkerritType].file = "skerrit";  // the carrier's craft (DemoSkerrits.h)
  files.push_back({shipTablePath(), shipTableFile(entries)});
  return files;
}

void addDemoShips(TreWriter& archive) {
  for (const DemoShipFile& file : demoShipFiles()) archive.add(file.path, file.bytes);
}

}  // namespace databuild
