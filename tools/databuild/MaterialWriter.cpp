/*
 * Builds the files of three material kinds, each as one IFF form whose bytes are returned, and the
 * archive path for a material id. Sizes and pixel data are written as given, without comparing
 * them.
 */
#include "databuild/MaterialWriter.h"

#include <cstdio>

namespace databuild {

// Pads the id to eight digits: 42 gives "mat\00000042.mat". The longest result is 19 characters,
// so the buffer suffices.
std::string materialPath(uint32_t id) {
  char name[32];
  std::snprintf(name, sizeof name, "mat\\%08d.mat", static_cast<int>(id));
  return name;
}

std::vector<uint8_t> bitmapMaterialFile(const BitmapMaterialSource& source) {
  IffForm root("BITM");
  IffForm& frame = root.form("FRAM");
  frame.chunk("INFO").i32(source.width).i32(source.height).i32(source.color0Transparent ? kColor0TransparentFlag : 0);
  // Inline colours win over a palette name; with neither, the frame gets no palette.
  if (!source.palette.colors.empty())
    addPalette(frame, source.palette.colors);
  else if (!source.palette.name.empty())
    addPaletteName(frame, source.palette.name);
  frame.chunk("PXLS").raw(source.pixels);
  // The flag decides, not the data: hasAlpha with an empty list still writes the chunk.
  if (source.hasAlpha) frame.chunk("ALPH").raw(source.alpha);
  return root.bytes();
}

std::vector<uint8_t> alphaMaterialFile(const AlphaMaterialSource& source) {
  IffForm root("SALF");
  root.chunk("INFO").i32(source.width).i32(source.height);
  root.chunk("COLR").i32(source.red).i32(source.green).i32(source.blue);
  root.chunk("ALPH").raw(source.alpha);
  return root.bytes();
}

std::vector<uint8_t> animatedMaterialFile(const AnimatedMaterialSource& source) {
  IffForm root("ANIM");
  IffChunk& frames = root.chunk("FRAM");
  for (int32_t id : source.frames) frames.i32(id);
  // Any other rate writes neither chunk.
  if (source.rate == AnimatedMaterialSource::Rate::kSecondsPerFrame) root.chunk("HZ  ").f32(source.value);
  if (source.rate == AnimatedMaterialSource::Rate::kFramesPerSecond) root.chunk("SEC ").f32(source.value);
  return root.bytes();
}

}  // namespace databuild
