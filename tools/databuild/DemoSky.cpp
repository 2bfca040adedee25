/*
 * Makes a cloud picture in two colourings and a curved patch of sphere to show it on, and adds all
 * three to the archive. The picture is computed per texel from sines and a hash without any stored
 * state, so the same colours give the same pixels on each run. The mesh spreads one copy of the
 * picture over all its faces and refers to it by material number.
 */
#include "databuild/DemoSky.h"

#include <cmath>

#include "databuild/MeshGeometry.h"

namespace databuild {

namespace {

constexpr int32_t kSide = 64;
constexpr float kRadius = 400.0f;
constexpr float kPi = 3.14159265f;
constexpr float kHalfWidth = 40.0f * kPi / 180.0f;
constexpr float kHalfHeight = 25.0f * kPi / 180.0f;
constexpr int32_t kColumns = 4;
constexpr int32_t kRows = 3;

// A deterministic value 0..1 per texel.
float hash(int32_t x, int32_t y) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + 97u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return float((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

}  // namespace

BitmapMaterialSource skyCloudPicture(Rgb dark, Rgb light) {
  BitmapMaterialSource source;
  source.width = source.height = kSide;
  source.color0Transparent = true;
  source.palette.colors.push_back({0, 0, 0});
  // Entry 0 is already taken by the transparent colour, so the ramp fills 1 to 63. From 40 to 200,
  // entry 1 is 42 and entry 63 is 200.
  for (int32_t i = 1; i < 64; ++i) {
    const float t = float(i) / 63.0f;
    source.palette.colors.push_back({uint8_t(dark.r + (light.r - dark.r) * t), uint8_t(dark.g + (light.g - dark.g) * t),
                                     uint8_t(dark.b + (light.b - dark.b) * t)});
  }
  for (int32_t y = 0; y < kSide; ++y) {
    for (int32_t x = 0; x < kSide; ++x) {
      // A soft blob, brighter to the middle, with ragged edges.
      const float dx = (float(x) - 31.5f) / 32.0f;
      const float dy = (float(y) - 31.5f) / 32.0f;
      const float swirl = 0.5f + 0.5f * std::sin(float(x) * 0.25f + std::sin(float(y) * 0.2f) * 2.0f);
      // Falls from at most 1 near the middle to below 0 in the corners, where dx and dy are both
      // about 0.98.
      const float density = (1.0f - (dx * dx + dy * dy)) * (0.6f + 0.4f * swirl) - 0.15f * hash(x, y);
      const int32_t value = int32_t(density * 63.0f);
      // Clamps before the cast, since a negative value would wrap to a high index. Density 0.07
      // gives 4 and becomes transparent; 0.5 gives 31.
      source.pixels.push_back(uint8_t(value <= 4 ? 0 : value > 63 ? 63 : value));
    }
  }
  return source;
}

AppearanceSource skyBackgroundAppearance() {
  MeshSource mesh;
  mesh.name = kSkyBackgroundName;
  for (int32_t row = 0; row <= kRows; ++row) {
    const float pitch = -kHalfHeight + 2.0f * kHalfHeight * float(row) / float(kRows);
    for (int32_t column = 0; column <= kColumns; ++column) {
      const float heading = -kHalfWidth + 2.0f * kHalfWidth * float(column) / float(kColumns);
      mesh.vertices.push_back({kRadius * std::cos(pitch) * std::sin(heading), kRadius * std::sin(pitch),
                               kRadius * std::cos(pitch) * std::cos(heading)});
    }
  }
  for (int32_t row = 0; row < kRows; ++row) {
    for (int32_t column = 0; column < kColumns; ++column) {
      // Relies on the vertices being stored row by row, five to a row. Row 1, column 2 uses
      // corners 7, 8, 13 and 12.
      const int32_t at = row * (kColumns + 1) + column;
      MeshFace face;
      face.corners = {at, at + 1, at + kColumns + 2, at + kColumns + 1};
      face.material = kSkyBackgroundMaterialId;
      face.flags = 1;
      const float u0 = float(column) / float(kColumns), u1 = float(column + 1) / float(kColumns);
      // Rows climb from the lowest pitch while v falls from 1 to 0, so row 0 runs from v 1 to 2/3.
      const float v0 = 1.0f - float(row) / float(kRows), v1 = 1.0f - float(row + 1) / float(kRows);
      face.uv = {u0, v0, u1, v0, u1, v1, u0, v1};
      mesh.faces.push_back(face);
    }
  }
  return AppearanceSource::meshOf(mesh);
}

void addDemoSky(TreWriter& archive) {
  archive.add(materialPath(kSkyBackgroundMaterialId), bitmapMaterialFile(skyCloudPicture({40, 20, 70}, {200, 120, 220})));
  archive.add(materialPath(kSkyDebugBackgroundMaterialId),
              bitmapMaterialFile(skyCloudPicture({20, 60, 40}, {140, 240, 170})));
  archive.add(appearancePath(kSkyBackgroundName), appearanceFile(skyBackgroundAppearance()));
}

}  // namespace databuild
