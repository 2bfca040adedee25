// Building the bullet-type file (FT_GAME: "game\bullet.iff") and the gun
// form of a ship file.
//
//     FORM BULL {
//       [FORM VERI {}]
//       23 chunks (any tag, "BULT" here), one per type, in type order:
//         {int32 number, int32 name string, int32 sample, float speed,
//          float range, float charge value, float energy per shot,
//          float damage, float refire delay, int32 fixed damage,
//          float spin (degrees per second), int32 world list,
//          int32 appearance kind,
//          kind 0: appearance name, float scale;
//          kind 1: int32 material id, float size}
//     }
//     FORM GUNS { SYST {6 floats}, one chunk per barrel ("GUN " here):
//                 {int32 bullet type, int32 ammunition, hardpoint name} }
//
// Speed and range are in file units (the game takes a tenth of each). The
// writers write what they are given, so tests can build broken files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "databuild/IffWriter.h"

namespace databuild {

struct BulletTypeSource {
  int32_t number = 0;
  int32_t nameId = 182;
  int32_t sample = 0;
  float speed = 1000.0f;
  float range = 10000.0f;
  float chargeValue = 0.0f;
  float energyPerShot = 1.0f;
  float damage = 10.0f;
  float refireDelay = 0.2f;
  int32_t fixedDamage = 0;
  float spin = 0.0f;
  int32_t worldList = 1;
  int32_t appearanceKind = 1;
  std::string appearance;  // kind 0
  float scale = 1.0f;      // kind 0
  uint32_t material = 0;   // kind 1
  float size = 2.0f;       // kind 1
  std::string tag = "BULT";
};

struct BulletFileSource {
  bool withVersion = false;
  // Written as given (the game reads exactly 23).
  std::vector<BulletTypeSource> types;
};

// 23 quads numbered 0 to 22 of the material, for tests to adjust.
BulletFileSource plainBulletTypes(uint32_t material);
void addBulletType(IffForm& form, const BulletTypeSource& type);
std::string bulletPath();
std::vector<uint8_t> bulletFile(const BulletFileSource& source);

struct BarrelSource {
  int32_t bulletType = 0;
  int32_t ammunition = 0;
  std::string hardpoint;
  std::string tag = "GUN ";
};

struct GunsSource {
  // Maximum and minimum integrity, capacity, rates at power 1, 1/3 and 0.
  std::array<float, 6> system = {100.0f, 0.0f, 100.0f, 25.0f, 20.0f, 15.0f};
  std::vector<BarrelSource> barrels;
};

// FORM GUNS into the ship's FORM PSYS.
void addGuns(IffForm& parent, const GunsSource& guns);

// The fuzz seeds: <root>/bullets (bullet files and a gun form) and the files
// they name, <root>/bullet-files (the quad material, the "slug" shape and
// the plain bullet file the gun form's input fires).
constexpr uint32_t kSeedBulletMaterial = 7300;
void writeBulletSeeds(const std::string& root);

}  // namespace databuild
