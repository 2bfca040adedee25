// The demo's ships: the ship table "game\ship.iff", four ship files, their
// appearances (with the hardpoints the ships name), the engine cones, the
// shield-hit flash and a planetoid's shape.
//
// - "fighter1" (type 0, the player's fighter): a hull with two engine pods,
//   each with two afterburner cones, an "AB cone" at the tail, shields with
//   the "shieldhit" flash, armour, damage sparks. Full-power speed 300
//   (30 after the distance factor), acceleration 100, afterburner 600 at
//   200, 5 s of fuel, pitch 90, yaw 60, roll 120 degrees per second.
// - "raider" (type 1): an enemy fighter with a booster.
// - "lancer" (type 2): an enemy fighter with swinging arms and two pods.
// - "picket" (type 3): a patrol ship with a rotating radar dish.
// - "moon": a planetoid's shape, radius about 200.
// Each carries a pair of guns on its "gun_left" and "gun_right" hardpoints
// (DemoBullets.h): the fighter red lasers, the raider green, the lancer
// blue, the picket slugs. The fighter and the raider carry two missile
// types and decoys on "missile_left" and "missile_right" (DemoMissiles.h),
// the lancer decoys alone. The shield flash is about a unit across: the
// shields scale it by the ship's radius.
// Entry 24 names "skerrit" (DemoSkerrits.h), the other 24 entries
// "fighter1". The pictures, materials 905 + type, are the demo materials';
// the "TargetIds" strings 10 to 13 name the four types.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "databuild/ShipWriter.h"
#include "databuild/TreWriter.h"

namespace databuild {

constexpr int32_t kDemoShipNameBase = 10;

struct DemoShipFile {
  std::string path;  // with "\" separators
  std::vector<uint8_t> bytes;
};

ShipSource demoFighterShip();
std::vector<DemoShipFile> demoShipFiles();
void addDemoShips(TreWriter& archive);

}  // namespace databuild
