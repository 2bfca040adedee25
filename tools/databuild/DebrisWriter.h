// Building the debris data "debris" (FT_SPACE: "space\debris.iff"), all
// values little-endian:
//
//     FORM LIST {
//       VERI {int32 version}
//       DOBJ {int32 object type, int32 model key, int32 piece count n,
//             n x {appearance name + NUL, float scale, float mass,
//                  float kick speed, int32 explosion type}} ...
//     }
//
// The piece count is written as given when set (tests build broken files
// with it), else as the number of pieces.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "databuild/IffWriter.h"

namespace databuild {

struct DebrisPieceSource {
  std::string appearance;
  float scale = 1.0f;
  float mass = 1.0f;
  float kick = 0.0f;
  int32_t explosion = 0;
};

struct DebrisSetSource {
  int32_t objectType = 29;
  int32_t key = 0;
  std::vector<DebrisPieceSource> pieces;
  std::optional<int32_t> count;
};

// Appends one DOBJ chunk to the parent.
IffChunk& addDebrisSet(IffForm& parent, const DebrisSetSource& source);
std::vector<uint8_t> debrisFile(const std::vector<DebrisSetSource>& sets, int32_t version = 1);
// "space\debris.iff".
std::string debrisPath();

// The debris fuzz target's seeds into <root>/debris.
void writeDebrisSeeds(const std::string& root);

}  // namespace databuild
