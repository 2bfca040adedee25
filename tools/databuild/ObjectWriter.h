// Building scene objects as mission sector files hold them. The loader of a
// tag ("OBJE" or "LGHT") runs inside the object's FORM of that type, so an
// object is
//     FORM OBJE { FORM OBJE { UID, POS, LIST, YPR, NAME, APPR } }
// and a light
//     FORM LGHT { FORM OBJE { ... }, FORM LGHT { TYPE, COLR } }
// Each chunk of the common part is written only when given, in the order the
// game reads them. Values are little-endian.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "databuild/IffWriter.h"

namespace databuild {

struct ObjectSource {
  std::optional<int32_t> id;
  std::optional<std::vector<float>> position;     // x, y, z
  std::optional<int32_t> list;
  std::optional<std::vector<float>> orientation;  // yaw, pitch, roll (radians)
  std::optional<std::string> name;
  std::optional<std::string> appearance;
};

struct LightSource {
  ObjectSource object;
  int32_t kind = 0;
  std::vector<float> color;  // 1, 3 or 4 floats
};

// Appends the common part, FORM OBJE, to the parent.
void addObjectForm(IffForm& parent, const ObjectSource& object);
// Appends a whole plain object (FORM OBJE around the common part).
void addSceneObject(IffForm& parent, const ObjectSource& object);
// Appends a whole light (FORM LGHT).
void addLight(IffForm& parent, const LightSource& light);

}  // namespace databuild
