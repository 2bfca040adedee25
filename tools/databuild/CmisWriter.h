// Building capital-ship missile files (FT_SHIPS: "ships\<name>.iff", the
// same directory as the ship files).
//
//     FORM CMIS {
//       [FORM VERI {}]
//       TYPE {u32 first TYPE number, u32 damage}
//       BASE {appearance name}
//       PHYS {float mass}
//       POWR {float maximum output, float rate}
//       FORM PSYS { FORM ENGN {...} ... }      (ShipWriter.h)
//       [FORM ARMR { ARMR {front, rear, left, right}, ... }]
//       FORM EXPL { DATA {int32 first, int32 final explosion} }
//     }
//
// The writer writes what it is given (other system kinds, explosion types
// outside 0..27, raw chunks), so tests and seeds can build broken files.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "databuild/IffWriter.h"
#include "databuild/ShipWriter.h"
#include "databuild/TreWriter.h"

namespace databuild {

struct CmisSource {
  bool withVersion = false;
  uint32_t typeNumber = 32;
  uint32_t damage = 400;
  std::string appearance;
  float mass = 100.0f;
  float plantOutput = 100.0f;
  float plantRate = 0.0f;
  std::vector<SystemSource> systems;  // engines; other kinds for broken files
  std::optional<ArmorSource> armor;
  std::array<int32_t, 2> explosions = {0, 0};
  bool withExplosions = true;
  // Raw chunks written in place of the BASE chunk's string (a name without
  // its NUL, for instance).
  std::optional<std::vector<uint8_t>> rawBase;
};

void addCapshipMissile(IffForm& parent, const CmisSource& missile);
std::string capshipMissilePath(const std::string& name);
std::vector<uint8_t> capshipMissileFile(const CmisSource& missile);

// The demo's capital-ship missile "cmissile": a slow, heavy torpedo on the
// demo's "seeker" shape, armour on all four sides, explosions 1 and 2.
constexpr const char* kDemoCapshipMissile = "cmissile";
CmisSource demoCapshipMissile();
void addDemoCapshipMissile(TreWriter& archive);

// The fuzz seeds of FORM CMIS (fuzz/MakeSeeds.cpp): corpus "cmis", files
// whose appearance is the demo's "enginepod" of the "ship-files" set that
// writeShipSeeds makes.
void writeCmisSeeds(const std::filesystem::path& corpus);

}  // namespace databuild
