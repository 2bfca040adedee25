// Building bitmap files (FORM BITM) from palette-index pixels, with the
// game's own run-length encoder (engine/graphics/RunScanner.h), so a built
// file holds exactly the runs the game would make from the same pixels.
//
//     FORM BITM
//       FORM "PAL "        optional: the palette the frames share
//       FORM <any>         one per frame, in one of two forms:
//         old: CHUNK INFO {w, h, flags: 4 = index 0 transparent}, [HOTS {x, y}],
//              [FORM "PAL "], CHUNK PXLS {w x h indices}
//         new: CHUNK COMP {w, h, kind: 1 byte runs, 2 16-bit runs}, [HOTS],
//              [FORM "PAL "], CHUNK YTAB {h x int32}, CHUNK "RLE " {runs}
//
// A frame's palette is its own colours, a palette name, or nothing (the
// bitmap's shared palette, or the one the game supplies).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "databuild/IffWriter.h"
#include "databuild/PaletteWriter.h"

namespace databuild {

// A palette given by colours, by name, or not at all.
struct PaletteChoice {
  std::vector<Rgb> colors;  // used when not empty
  std::string name;         // used when not empty and there are no colours
  bool present() const { return !colors.empty() || !name.empty(); }
};

enum class FrameKind { kOld, kByteRuns, kWordRuns };

struct BitmapFrameSource {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint16_t> pixels;  // width x height indices, row by row
  bool zeroTransparent = false;
  bool hotSpot = false;  // write HOTS
  int32_t hotX = 0;
  int32_t hotY = 0;
  FrameKind kind = FrameKind::kByteRuns;
  PaletteChoice palette;
};

struct BitmapSource {
  PaletteChoice palette;  // shared by the frames
  std::vector<BitmapFrameSource> frames;
};

// The runs and row table the game makes of the pixels (8-bit or 16-bit).
struct EncodedFrame {
  std::vector<uint8_t> byteRuns;
  std::vector<uint16_t> wordRuns;
  std::vector<int32_t> rowTable;
};
EncodedFrame encodeFrame(const BitmapFrameSource& frame);

// Appends FORM BITM to the parent.
void addBitmap(IffForm& parent, const BitmapSource& bitmap);
// A bitmap file.
std::vector<uint8_t> bitmapFile(const BitmapSource& bitmap);

}  // namespace databuild
