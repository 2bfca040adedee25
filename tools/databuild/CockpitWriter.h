// Building cockpit files (file type FT_COCKPIT: "cockpits\<name>.iff") from
// the IFF description text (IffDescription.h), and the small pieces the
// gauge FORMs are made of:
//
//     FORM COCK
//       CHUNK STRU   {16-byte structure appearance name, float scale, x, y, z}
//       CHUNK SCAL   {int32 x multiplier, x divider, y multiplier, y divider,
//                     third multiplier, third divider}
//       FORM <tag>   one per gauge, in file order: a common gauge holds
//                    CHUNK VIEW {x1, y1, x2, y2} and a FORM of element chunks;
//                    an "own" gauge holds what its class reads (VIEW, QUAD...)
//
//     FORM QUAD { FORM HARD {...} FORM SOFT {...} }  or  FORM QUAD { FORM SHAR {...} }
//       each variant: CHUNK NUMR {int32 count}, then count entries:
//       CHUNK DATA {int32 texture, float x, y, w, h, uMin, vMin, uMax, vMax}
//       or any other tag {int32 texture, float x, y, w, h, then (u, v) for the
//       top-right, bottom-right, bottom-left and top-left corners}
//
// Gauge bitmaps are FORM BITM files in "gauges\<name>.iff"; quad textures are
// material files (MaterialWriter.h). The writers write what they are given,
// so tests can build broken files. Errors in the text throw DataBuildError.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "databuild/BitmapWriter.h"
#include "databuild/PaletteWriter.h"

namespace databuild {

struct CockpitSource {
  // The STRU chunk; an empty appearance name means no struts.
  std::string structure;
  float structureScale = 1.0f;
  float offsetX = 0.0f;
  float offsetY = 0.0f;
  float offsetZ = 0.0f;
  bool writeStructure = true;
  // SCAL in file order: x multiplier, x divider, y multiplier, y divider,
  // third multiplier, third divider. The default maps a 640 x 480 design to
  // the screen.
  std::array<int32_t, 6> scale = {1, 640, 1, 480, 1, 1};
  bool writeScale = true;
  // Description text of the gauge blocks, in file order.
  std::string gauges;
};

// "cockpits\<name>.iff" and "gauges\<name>.iff" (as written under a data root).
std::string cockpitPath(const std::string& name);
std::string gaugeBitmapPath(const std::string& name);

// The whole description text of the file, and the file.
std::string cockpitDescription(const CockpitSource& source);
std::vector<uint8_t> cockpitFile(const CockpitSource& source);

// Description pieces for gauge FORMs.
std::string viewChunk(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// FORM <tag> { body }.
std::string gaugeForm(const std::string& tag, const std::string& body);
// A common gauge: VIEW, then FORM ELEM holding the element chunks.
std::string commonGauge(const std::string& tag, std::array<int32_t, 4> view, const std::string& elements);

struct QuadEntry {
  uint32_t texture = 0;
  float x = 0.0f;
  float y = 0.0f;
  float w = 0.0f;
  float h = 0.0f;
  // A DATA entry: the texture window. Otherwise the four corner pairs
  // (top-right, bottom-right, bottom-left, top-left) under the tag given.
  bool data = true;
  float uMin = 0.0f;
  float vMin = 0.0f;
  float uMax = 1.0f;
  float vMax = 1.0f;
  std::array<float, 8> pairs = {1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f};
  std::string tag = "QUAD";
};

// FORM <variant> { NUMR count, entries }; count < 0 writes the entry count.
std::string quadVariant(const std::string& variant, const std::vector<QuadEntry>& entries, int32_t count = -1);
// FORM QUAD { variants } (the variants' text, in order).
std::string quadForm(const std::string& variants);
// The usual layouts: HARD and SOFT, or SHAR.
std::string quadForm(const std::vector<QuadEntry>& hard, const std::vector<QuadEntry>& soft);
std::string sharedQuadForm(const std::vector<QuadEntry>& entries);

// A gauge bitmap of frames: each frame a filled box of the colour inside a
// border of the second colour, the box growing with the frame number (so
// frames differ), index 0 transparent.
BitmapSource gaugeBitmap(int32_t width, int32_t height, int32_t frames, Rgb fill, Rgb border);

}  // namespace databuild
