// Building particle-system types: one FORM (form type "PART" unless told
// otherwise) of the chunks the game's ParticleSystemType reads, each written
// only when its part is given, all values little-endian 32-bit:
//
//     FORM PART
//       CHUNK PIXL {int32 count, float min life, max life}        pixel particles
//       CHUNK "GEN " {int32 count, float min life, max life}      generator particles
//       CHUNK FOUN {int32 count, float min life, max life}        fountain particles
//       CHUNK TM3S {int32 count, float min life, max life,        sprite particles
//                   float start size, end size, int32 first material, last material,
//                   float start frame rate, end frame rate, int32 rotation mode,
//                   float min spin, max spin}
//       CHUNK CTRL {int32 control method, float min start radius, max start radius,
//                   min speed, max speed, min acceleration, max acceleration}
//
// The writer writes what it is given (tests build broken types with it);
// extra chunks can be appended to the returned form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "databuild/IffWriter.h"

namespace databuild {

struct ParticleRange {
  int32_t count = 0;
  float minLife = 0.0f;
  float maxLife = 0.0f;
};

struct SpriteParticles {
  ParticleRange range;
  float startSize = 1.0f;
  float endSize = 1.0f;
  int32_t firstMaterial = 0;
  int32_t lastMaterial = 0;
  float startFrameRate = 0.0f;
  float endFrameRate = 0.0f;
  int32_t rotationMode = 0;  // 0 spin, 1 to 4 quarter turns, 5 one of those at random
  float minSpin = 0.0f;
  float maxSpin = 0.0f;
};

struct ParticleControl {
  int32_t method = 1;  // 1 speed, 2 acceleration, 3 still
  float minStartRadius = 0.0f;
  float maxStartRadius = 0.0f;
  float minSpeed = 0.0f;
  float maxSpeed = 0.0f;
  float minAcceleration = 0.0f;
  float maxAcceleration = 0.0f;
};

struct ParticleTypeSource {
  std::optional<ParticleRange> pixels;
  std::optional<ParticleRange> generators;
  std::optional<ParticleRange> fountains;
  std::optional<SpriteParticles> sprites;
  std::optional<ParticleControl> control;
};

constexpr const char* kParticleFormType = "PART";

// Appends the type's FORM to the parent and answers it.
IffForm& addParticleType(IffForm& parent, const ParticleTypeSource& source, const std::string& formType = kParticleFormType);
// The type's FORM alone, as a file.
std::vector<uint8_t> particleTypeFile(const ParticleTypeSource& source);

}  // namespace databuild

namespace databuild {

// The particle fuzz target's seeds into <root>/particles: a pixel burst with
// a fountain, sprites of every rotation mode, generators, and a type with an
// extra chunk.
void writeParticleSeeds(const std::string& root);

}  // namespace databuild
