// Building the asteroid-field data "fieldmgr" (FT_SPACE:
// "space\fieldmgr.iff"), all values little-endian:
//
//     FORM FLDM {
//       GRID {int32 cells, int32 extent}          (read, not used)
//       FORM FOBJ {
//         APPR {int32 mass, int32 hit points (share of the maximum),
//               int32 unused, appearance name + NUL, float scale,
//               int32 collides, float share in percent} ...
//       }
//     }
//
// The shares of all kinds must add up to 100 for the game to accept them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "databuild/IffWriter.h"

namespace databuild {

class TreWriter;

struct FieldKindSource {
  std::string appearance;
  float scale = 1.0f;
  int32_t mass = 100;
  int32_t hitPoints = 1;
  int32_t third = 0;
  bool collides = true;
  float share = 100.0f;
};

// Appends one APPR chunk to the FOBJ form.
IffChunk& addFieldKind(IffForm& objects, const FieldKindSource& kind);
std::vector<uint8_t> fieldFile(const std::vector<FieldKindSource>& kinds, int32_t gridCells = 10,
                               int32_t gridExtent = 8000);
// "space\fieldmgr.iff".
std::string fieldPath();

// The demo's three rock kinds (meshes "rocksmall", "rockmedium",
// "rocklarge") and their "fieldmgr", and the jump buoy's mesh "jumpbuoy".
std::vector<FieldKindSource> demoFieldKinds();
void addDemoField(TreWriter& archive);

// The field fuzz target's seeds into <root>/fieldmgr, and the rock meshes
// they name into <root>/fieldmgr-files.
void writeFieldSeeds(const std::string& root);

}  // namespace databuild
