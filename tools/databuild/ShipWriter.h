// Building ship files (FT_SHIPS: "ships\<name>.iff"), the ship table
// (FT_GAME: "game\ship.iff") and engine cones (FT_MESH: "mesh\<name>.iff").
//
//     FORM SHIP {
//       [FORM VERI {}]
//       TYPE {u32 type code, u32 ship type index, u32 formation class}
//       BASE {appearance name}
//       CKPT {int32, cockpit file name}
//       FORM MNVR { ATTK, MISL, GUNS, AVDF, AVDC, CHAS: maneuver names }
//       PHYS {float mass}
//       [HITP {float hit points}]
//       POWR {float maximum output, float rate}
//       FORM PSYS {
//         FORM FSHD { SYST {6 floats}, LEVL {front, rear, unused}, EFCT {name, size} }
//         FORM ENGN { SYST {6 floats}, ENGN {8 floats}, [FORM CONS { CONE {name, x, y, z} ... }],
//                     EPOD {pitch, yaw swing, pod, hardpoint, cone1, x, y, z, cone2, x, y, z},
//                     BOOS {13 floats, appearance, hardpoint},
//                     ARMS {appearance, 4 hardpoints, 7 floats} }
//         [FORM GUNS (BulletWriter.h)] [FORM MISS (MissileWriter.h)] [FORM REPR {}]
//       }
//       [FORM TLST {}]
//       [FORM ARMR { ARMR {front, rear, left, right}, FRON/REAR/LEFT/RIGH {int32 system type} ... }]
//       [FORM PART { DATA {hardpoint, appearance, yaw, pitch, roll degrees/s} ... }]
//       FORM EXPL { DATA {int32 first, final, armour-hit explosion} }
//       [FORM SPRK { DATA {16 values, the eighth an int32} ... }]
//       [FORM MSMS { DATA {int32 kind, int32 spawn ship type} }]
//     }
//     ship table: FORM LIST { VERI {int32 count}, DATA {count x {int32 index, name, int32 string}} }
//     cone: FORM CONE { MRPH {40-byte elements}, "MAT " {int32 material ids} }
//
// The writers write what they are given, so tests can build broken files.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "databuild/BulletWriter.h"
#include "databuild/IffWriter.h"
#include "databuild/MeshGeometry.h"
#include "databuild/MissileWriter.h"
#include "databuild/TurretWriter.h"

namespace databuild {

// The system chunk: maximum and minimum integrity, capacity, the rates (for
// engines the speeds) at power 1, 1/3 and 0.
struct SystemChunkSource {
  std::array<float, 6> values = {100.0f, 0.0f, 100.0f, 25.0f, 20.0f, 15.0f};
};

struct ConeSource {
  std::string appearance;
  Vec3 offset;
};

struct PodSource {
  float pitchSwing = 0.0f;  // degrees
  float yawSwing = 0.0f;
  std::string appearance;
  std::string hardpoint;
  ConeSource cones[2];
};

struct BoosterSource {
  // carried acceleration, booster acceleration, booster pitch, yaw, roll,
  // angular, carried pitch, yaw, roll, angular, booster speed, spare, time.
  std::array<float, 13> values = {};
  std::string appearance;
  std::string hardpoint;
};

struct ArmsSource {
  std::string appearance;
  std::array<std::string, 4> hardpoints;
  // pitch, yaw, roll, spare (degrees), speed, spare, time.
  std::array<float, 7> values = {};
};

struct EngineSource {
  SystemChunkSource system;
  // acceleration, afterburner speed, afterburner acceleration, fuel, pitch,
  // yaw, roll rate, angular acceleration.
  std::array<float, 8> engine = {};
  std::optional<std::vector<ConeSource>> cones;  // FORM CONS
  std::vector<PodSource> pods;
  std::optional<BoosterSource> booster;
  std::optional<ArmsSource> arms;
  // Raw chunks appended at the end (tests of broken files).
  std::vector<std::pair<std::string, std::vector<uint8_t>>> extraChunks;
};

struct ShieldSource {
  SystemChunkSource system;
  float front = 0.0f;
  float rear = 0.0f;
  std::string effect = "NULL";
  float size = 0.0f;
};

struct ArmorSource {
  std::array<float, 4> values = {};
  std::vector<std::pair<std::string, int32_t>> systems;  // side tag, system type
};

struct PartSource {
  std::string hardpoint;
  std::string appearance;
  Vec3 rates;  // yaw, pitch, roll in degrees per second
};

struct SparkSource {
  float minPercent = 0.0f;
  float maxPercent = 50.0f;
  Vec3 offset;
  float minDisplacement = 0.0f;
  float maxDisplacement = 1.0f;
  int32_t unused = 0;
  float minSize = 1.0f;
  float maxSize = 2.0f;
  float minLifetime = 0.5f;
  float maxLifetime = 1.0f;
  float minRoll = 0.0f;
  float maxRoll = 1.0f;
  float minInterval = 0.1f;
  float maxInterval = 0.2f;
};

// A powered system of the ship, in the order of FORM PSYS.
struct SystemSource {
  enum class Kind { kShields, kEngines, kGuns, kMissiles, kRepair, kOther };
  Kind kind = Kind::kEngines;
  ShieldSource shields;
  EngineSource engines;
  GunsSource guns;  // kGuns
  std::string otherTag = "XXXX";  // kOther
  MissileSystemSource missiles;   // kMissiles
};

// A multi-ship's role: kind 0 to 2 a skerrit carrier, 3 a mother ship; the
// ship type of the craft it releases.
struct MultiShipSource {
  int32_t kind = 0;
  int32_t spawnType = 0;
};

struct ShipSource {
  bool withShipForm = true;
  bool withVersion = false;
  uint32_t typeCode = 29;
  uint32_t typeIndex = 0;
  uint32_t formationClass = 0;
  std::string appearance;
  int32_t cockpitNumber = 0;
  std::string cockpit = "fighter";
  std::array<std::vector<std::string>, 6> maneuvers;
  float mass = 10.0f;
  std::optional<float> hitPoints = 100.0f;
  float plantOutput = 100.0f;
  float plantRate = 0.0f;
  std::vector<SystemSource> systems;
  bool withTurrets = false;            // FORM TLST, also when no turret is listed
  std::vector<TurretSource> turrets;   // its GTUR and MTUR forms
  std::optional<ArmorSource> armor;
  std::vector<PartSource> parts;
  std::array<int32_t, 3> explosions = {0, 0, 0};
  bool withExplosions = true;
  std::optional<std::vector<SparkSource>> sparks;
  std::optional<MultiShipSource> multiShip;  // FORM MSMS, last
};

void addSystemChunk(IffForm& form, const SystemChunkSource& system);
void addEngines(IffForm& parent, const EngineSource& engines);
void addShields(IffForm& parent, const ShieldSource& shields);
void addArmor(IffForm& parent, const ArmorSource& armor);
// FORM SHIP (or the blocks of a ship file without it).
void addShip(IffForm& parent, const ShipSource& ship);
std::string shipPath(const std::string& name);
std::vector<uint8_t> shipFile(const ShipSource& ship);

struct ShipTypeEntry {
  int32_t index = 0;
  std::string file;
  int32_t nameId = 0;
};
// The table with its count in VERI (the entries' count unless given).
std::vector<uint8_t> shipTableFile(const std::vector<ShipTypeEntry>& entries, std::optional<int32_t> count = {});
std::string shipTablePath();

struct ConeFileSource {
  // base x, y, z, u, v, target x, y, z, u, v.
  std::vector<std::array<float, 10>> elements;
  std::vector<uint32_t> materials;
  bool withMorph = true;
  bool withMaterials = true;
};
std::vector<uint8_t> coneFile(const ConeFileSource& cone);
// An exhaust cone along -z from the origin: a ring of the radius, its tip at
// the rest length, stretched to the afterburner length as it morphs; faces
// seen from outside.
ConeFileSource exhaustCone(float radius, float restLength, float burnLength, int32_t sides,
                           std::vector<uint32_t> materials);

}  // namespace databuild
