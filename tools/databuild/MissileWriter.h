// Building the missile type table (FT_GAME: "game\missile.iff") and the
// missile system of a ship file (FORM MISS inside PSYS).
//
//     missile: FORM MISS {
//       [FORM VERI {}]
//       28 x DATA { 100 bytes of fixed fields (below), appearance name, float scale }
//     }
//     fixed fields, little-endian at their offsets: 0 int32 unused, 4 name
//     string, 8 sound, 12 float speed (x10 of the game's), 16 lifetime,
//     20 lock range (x10), 24 yaw rate, 28 pitch rate (degrees per second),
//     32 mass, 36 acceleration (x10), 40 lock time, 44 damage, 48 roll
//     (degrees), 52 int32 launch explosion, 56 death explosion, 60 final
//     explosion, 64 trail kind, 68 flags, 72 float refire delay, 76 decoy
//     susceptibility, 80 seeker cone (full angle, degrees), 84 unused,
//     88 int32 sub-missile type, 92 float split time, 96 int32 sub-missiles.
//
//     ship: FORM MISS { SYST {6 floats}, DECY {int32 decoys},
//                       HARD {left hardpoint, right hardpoint},
//                       DATA {int32 type, int32 count} ... }
//
// The writers write what they are given, so tests can build broken files.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "databuild/IffWriter.h"

namespace databuild {

// The type flags.
constexpr int32_t kMissileSeeker = 1;
constexpr int32_t kMissileRearAspect = 2;
constexpr int32_t kMissileSelfSearch = 4;
constexpr int32_t kMissileRange = 8;
constexpr int32_t kMissileRearLaunch = 16;
constexpr int32_t kMissileSpecialTarget = 32;
constexpr int32_t kMissileComponent = 64;
constexpr int32_t kMissileSide = 128;
constexpr int32_t kMissileLauncherCone = 256;

// The values as the file holds them (before the game's scalings).
struct MissileTypeSource {
  int32_t unused = 0;
  int32_t nameId = 0;
  int32_t sound = 0;
  float speed = 3000.0f;
  float lifetime = 5.0f;
  float lockRange = 20000.0f;
  float yawRate = 90.0f;
  float pitchRate = 90.0f;
  float mass = 1.0f;
  float acceleration = 2000.0f;
  float lockTime = 1.0f;
  float damage = 50.0f;
  float roll = 0.0f;
  int32_t launchExplosion = 0;
  int32_t deathExplosion = 0;
  int32_t finalExplosion = 0;
  int32_t trailKind = 0;
  int32_t flags = 0;
  float refireDelay = 0.5f;
  float decoySusceptibility = 0.5f;
  float seekerCone = 60.0f;
  int32_t unreadWord = 0;
  int32_t subMissileType = 0;
  float splitTime = 0.0f;
  int32_t subMissileCount = 0;
  std::string appearance = "missile";
  float scale = 1.0f;
};

struct MissileTableSource {
  bool withVersion = true;
  std::vector<MissileTypeSource> types = std::vector<MissileTypeSource>(28);
  // Bytes cut from the end of each record's fixed part (broken files).
  int32_t shortenRecords = 0;
};

// The 100 fixed bytes of a record.
std::vector<uint8_t> missileRecordBytes(const MissileTypeSource& type);
void addMissileTable(IffForm& parent, const MissileTableSource& table);
std::vector<uint8_t> missileFile(const MissileTableSource& table);
std::string missilePath();

struct MissileSystemSource {
  std::array<float, 6> system = {100.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  int32_t decoys = 0;
  bool withHardpoints = true;
  std::string leftHardpoint = "missile_left";
  std::string rightHardpoint = "missile_right";
  std::vector<std::pair<int32_t, int32_t>> loads;  // type, count
};
// FORM MISS of a ship's PSYS.
void addMissileSystem(IffForm& parent, const MissileSystemSource& missiles);

// The fuzz seeds under <root>/missiles: tables (plain, with splits and
// every flag) and a ship's FORM MISS.
void writeMissileSeeds(const std::string& root);

}  // namespace databuild
