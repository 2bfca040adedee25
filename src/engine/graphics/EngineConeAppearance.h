// EngineConeAppearance (appearance type 9): an engine's exhaust cone, read
// from a CONE file of the appearance directory and morphed between its base
// and target shape by the engine's afterburner flag: the morph factor
// breathes between 0 and 0.0625 at rest and climbs to between 0.9375 and 1.0
// in 0.0625 steps per drawn frame while the flag is set. The cone cycles its
// materials, one per drawn frame.
//
// FORM CONE { CHUNK MRPH: 40-byte elements (base position, base u, v,
// target position, target u, v), three to a triangle; CHUNK "MAT ": int32
// material ids, one per frame }. The file is untrusted: a missing MRPH or
// "MAT ", an empty "MAT ", a MRPH whose length is not whole elements or whose
// element count is not a multiple of 3, or a value that is not finite, is a
// fatal report "EngineConeAppearance::EngineConeAppearance - (DB) ..." with
// the file's place; should it return, the cone draws nothing.
//
// The engine below the game knows its owner only by the flag it reads (the
// engines' afterburner-on byte, borrowed: the engines outlive their cones,
// which are children of the engines' owner). Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Appearance.h"
#include "engine/graphics/Vector.h"

class Material;

class EngineConeAppearance final : public Appearance {
 public:
  static constexpr int32_t kElementBytes = 40;
  static constexpr float kMorphStep = 0.0625f;
  static constexpr uint32_t kConeFlags = 0x0a;

  struct MorphRecord {
    Vector base;
    Vector offset;
    float u = 0.0f;
    float uOffset = 0.0f;
    float v = 0.0f;
    float vOffset = 0.0f;
  };

  // Opens the file of that name (FT_MESH; a missing file is fatal).
  EngineConeAppearance(const uint8_t* afterburnerFlag, const char* coneName);
  // Reads the FORM CONE at the Iff's position.
  EngineConeAppearance(const uint8_t* afterburnerFlag, Iff& iff);
  ~EngineConeAppearance() override;

  void prepareTextures() override;
  void render(Camera* camera, const Xform* world) override;

  int32_t getVertexCount() const { return vertexCount; }
  int32_t getMaterialCount() const { return materialCount; }
  int32_t getMaterialIndex() const { return materialIndex; }
  float getMorph() const { return morph; }
  const Vector* getVertices() const { return vertices; }
  const MorphRecord* getRecords() const { return records; }

 private:
  void read(Iff& iff);
  void advanceMorph();

  const uint8_t* afterburner = nullptr;
  int32_t vertexCount = 0;
  Vector* vertices = nullptr;
  MorphRecord* records = nullptr;
  int32_t materialCount = 0;
  Material** materials = nullptr;
  int32_t materialIndex = 0;
  float morph = 0.0f;
};
