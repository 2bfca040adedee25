// Building font files from real typefaces: each glyph is rasterised with
// FreeType (monochrome, hinted) into one frame of a FORM BITM, frame n
// holding character code n of Windows-1252. A frame is as wide as the
// character's advance and as tall as the font's line (ascender to
// descender), with the glyph standing on the baseline; pixel 0 is
// transparent and pixel 1 the ink, so the game tints the font with its
// two-entry palette. Codes without a character (the controls, 127 and the
// holes of Windows-1252) get a blank frame one pixel wide; a fixed-width
// font makes every frame the width of its widest one.
//
// Above 255 the file carries a glyph map (CHUNK GLST) for each Unicode
// character that Windows-1252 holds in 128..159 ("€" is drawn with frame
// 128), so 16-bit text can use them.
//
//     FORM FONT
//       FORM BITM    one frame per code 0..255
//       CHUNK GLST   int32 code, int32 count, count x int32 frame
//
// A typeface that cannot be read throws DataBuildError.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace databuild {

constexpr int32_t kFontFrames = 256;

struct FontSource {
  std::string name;      // "eurose20"
  std::string typeface;  // path of a TrueType file
  int32_t pixelSize = 0;  // the em in pixels
  bool fixedWidth = false;
};

struct GlyphFrame {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;  // width x height, row by row: 0 or 1
};

struct GlyphMapSource {
  int32_t code = 0;
  std::vector<int32_t> frames;
};

struct RasterFont {
  std::vector<GlyphFrame> frames;  // kFontFrames of them
  std::vector<GlyphMapSource> glyphMaps;
};

RasterFont rasterizeFont(const FontSource& source);
// The font file of the frames and glyph maps.
std::vector<uint8_t> fontFile(const RasterFont& font);

}  // namespace databuild
