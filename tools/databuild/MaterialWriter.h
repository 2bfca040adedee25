// Building material files (file type FT_MATERIAL: "mat\<id as %08d>.mat").
// The form type of the file's first block names the kind:
//
//     FORM BITM                      a picture of palette indices
//       FORM FRAM
//         CHUNK INFO {int32 width, height, flags: 4 = colour 0 transparent}
//         FORM "PAL "                its colours (or a palette name)
//         CHUNK PXLS {width x height indices}
//         CHUNK ALPH                 optional: 1 byte, or width x height (0 opaque, 255 clear)
//     FORM SALF                      one colour through an alpha map
//       CHUNK INFO {int32 width, height}
//       CHUNK COLR {int32 red, green, blue}
//       CHUNK ALPH {width x height}
//     FORM ANIM                      other materials in turn
//       CHUNK FRAM {int32 ids}
//       CHUNK "HZ  " {float seconds per frame}  or  CHUNK "SEC " {float frames per second}
//
// Flat colours need no file: their id is 0x7fRRGGBB (colorMaterialId).
// The writers write what they are given, so tests can build broken files;
// the game's checks are the game's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "databuild/IffWriter.h"
#include "databuild/BitmapWriter.h"
#include "databuild/PaletteWriter.h"

namespace databuild {

constexpr int32_t kColor0TransparentFlag = 4;

// "mat\00007100.mat".
std::string materialPath(uint32_t id);
// The id of a flat colour.
constexpr uint32_t colorMaterialId(uint8_t r, uint8_t g, uint8_t b) {
  return 0x7f000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

struct BitmapMaterialSource {
  int32_t width = 0;
  int32_t height = 0;
  bool color0Transparent = false;
  std::vector<uint8_t> pixels;  // written as given
  PaletteChoice palette;        // colours or a name; none writes no palette
  bool hasAlpha = false;        // write ALPH
  std::vector<uint8_t> alpha;   // one byte, or one per texel
};

struct AlphaMaterialSource {
  int32_t width = 0;
  int32_t height = 0;
  int32_t red = 0;
  int32_t green = 0;
  int32_t blue = 0;
  std::vector<uint8_t> alpha;
};

struct AnimatedMaterialSource {
  std::vector<int32_t> frames;
  enum class Rate { kDefault, kSecondsPerFrame, kFramesPerSecond };
  Rate rate = Rate::kDefault;  // kSecondsPerFrame writes "HZ  ", kFramesPerSecond "SEC "
  float value = 0.0f;
};

std::vector<uint8_t> bitmapMaterialFile(const BitmapMaterialSource& source);
std::vector<uint8_t> alphaMaterialFile(const AlphaMaterialSource& source);
std::vector<uint8_t> animatedMaterialFile(const AnimatedMaterialSource& source);

}  // namespace databuild
