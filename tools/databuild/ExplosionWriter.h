// Building the explosion data "explos" (FT_EXPLOSION, the file
// "game\explsion\explos.iff"), all values little-endian:
//
//     FORM EXPL {
//       FORM "MAT " { "ID  " {int32 first, int32 last} ... }   materials to preload
//       FORM SAMP { "ID  " {int32 sample number} ... }         samples to preload
//       FORM TYPE {                                            one explosion type
//         INFO {int32 id}
//         ["GEN " {int32 generator type id}]
//         [MASS {float mass}]
//         [SAMP {int32 sample number or -1}]
//         [SCAL {float x, y, z, velocity factor}]
//         FORM "PST " {the particle chunks of ParticleWriter}
//       } ...
//     }
//
// The blocks are written in the order given (material ranges, sample lists,
// then the types); the writer writes what it is given, so tests can build
// broken files.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "databuild/IffWriter.h"
#include "databuild/ParticleWriter.h"

namespace databuild {

constexpr const char* kExplosionParticleForm = "PST ";

struct ExplosionTypeSource {
  int32_t id = 0;
  std::optional<int32_t> generator;
  std::optional<float> mass;
  std::optional<int32_t> sample;
  std::optional<std::array<float, 4>> scale;  // x, y, z, velocity factor
  ParticleTypeSource particles;
};

struct ExplosionFileSource {
  std::vector<std::vector<std::pair<int32_t, int32_t>>> materialForms;  // "MAT " forms of ranges
  std::vector<std::vector<int32_t>> sampleForms;                        // SAMP forms of numbers
  std::vector<ExplosionTypeSource> types;
};

// Appends one FORM TYPE to the parent.
IffForm& addExplosionType(IffForm& parent, const ExplosionTypeSource& source);
// Fills a FORM EXPL with the file's blocks (more may be appended after).
void fillExplosionForm(IffForm& root, const ExplosionFileSource& source);
std::vector<uint8_t> explosionFile(const ExplosionFileSource& source);
// "game\explsion\explos.iff".
std::string explosionPath();

// The explosion fuzz target's seeds into <root>/explosions.
void writeExplosionSeeds(const std::string& root);

}  // namespace databuild
