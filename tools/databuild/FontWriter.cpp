/*
 * Renders a typeface into 256 one-bit glyph frames and packs them into a font file. rasterizeFont
 * loads each code's glyph through FreeType and copies it into a frame whose baseline lies at the
 * same row throughout, then evens out the widths if asked and lists the extra Unicode mappings.
 * fontFile turns the resulting RasterFont into a bitmap form followed by the map chunks.
 */
#include "databuild/FontWriter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <memory>

#include "databuild/BitmapWriter.h"
#include "databuild/DataBuildError.h"
#include "databuild/IffWriter.h"

namespace databuild {

namespace {

constexpr uint32_t kNoCharacter = 0;
constexpr int32_t kBlankWidth = 1;
constexpr int32_t kFirstPrintable = 32;
constexpr int32_t kDelete = 127;
constexpr int32_t kFirstExtra = 128;
constexpr int32_t kFirstLatin1 = 160;

// Unicode of Windows-1252's codes 128..159; 0 where it has none.
constexpr uint32_t kWindows1252Extras[32] = {
    0x20ac, 0,      0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017d, 0,      0,      0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
    0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0,      0x017e, 0x0178};

// The Unicode character of a Windows-1252 code, or kNoCharacter.
uint32_t unicodeOf(int32_t code) {
  // Outside the control codes and 128..159, Windows-1252 codes equal their Unicode values and pass
  // through unchanged.
  if (code < kFirstPrintable || code == kDelete) return kNoCharacter;
  if (code >= kFirstExtra && code < kFirstLatin1) return kWindows1252Extras[code - kFirstExtra];
  return uint32_t(code);
}

// 26.6 fixed point to whole pixels, rounding up.
int32_t ceilPixels(FT_Pos value) { return int32_t((value + 63) >> 6); }

struct LibraryCloser {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceCloser {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};

}  // namespace

RasterFont rasterizeFont(const FontSource& source) {
  FT_Library rawLibrary = nullptr;
  if (FT_Init_FreeType(&rawLibrary) != 0) throw DataBuildError("FreeType cannot start");
  // Declared before the face so that it is destroyed after it; FT_Done_FreeType also frees the
  // library's faces, and closing a face afterwards would touch freed memory.
  const std::unique_ptr<FT_LibraryRec_, LibraryCloser> library(rawLibrary);
  FT_Face rawFace = nullptr;
  if (FT_New_Face(library.get(), source.typeface.c_str(), 0, &rawFace) != 0)
    throw DataBuildError("font '" + source.name + "': cannot read the typeface '" + source.typeface + "'");
  const std::unique_ptr<FT_FaceRec_, FaceCloser> face(rawFace);
  if (source.pixelSize <= 0 || FT_Set_Pixel_Sizes(face.get(), 0, FT_UInt(source.pixelSize)) != 0)
    throw DataBuildError("font '" + source.name + "': cannot set the size " + std::to_string(source.pixelSize));

  // FreeType's descender is negative below the baseline, hence the minus sign. An ascender of 976
  // (15.25 pixels) gives 16 and a descender of -288 gives 5, so frames are 21 rows tall.
  const int32_t ascender = ceilPixels(face->size->metrics.ascender);
  const int32_t height = ascender + ceilPixels(-face->size->metrics.descender);

  RasterFont font;
  font.frames.resize(kFontFrames);
  for (int32_t code = 0; code < kFontFrames; ++code) {
    GlyphFrame& frame = font.frames[size_t(code)];
    frame.height = height;
    frame.width = kBlankWidth;
    const uint32_t character = unicodeOf(code);
    // Index 0 is FreeType's missing glyph; such codes keep a blank frame instead of showing its
    // box.
    const FT_UInt index = character == kNoCharacter ? 0 : FT_Get_Char_Index(face.get(), character);
    if (index == 0 ||
        FT_Load_Glyph(face.get(), index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0) {
      frame.pixels.assign(size_t(frame.width * height), 0);
      continue;
    }
    const FT_GlyphSlot glyph = face->glyph;
    // The advance is rounded to the nearest pixel, 608 (9.5 pixels) becoming 10, and is at least 1
    // so that no frame is empty.
    frame.width = std::max(kBlankWidth, int32_t((glyph->advance.x + 32) >> 6));
    frame.pixels.assign(size_t(frame.width * height), 0);
    const FT_Bitmap& bitmap = glyph->bitmap;
    for (int32_t row = 0; row < int32_t(bitmap.rows); ++row) {
      // bitmap_top counts rows up from the baseline: with an ascender of 16 and a top of 12 the
      // first row lands at y = 4. Ink outside the frame is clipped, here and for x below.
      const int32_t y = ascender - glyph->bitmap_top + row;
      if (y < 0 || y >= height) continue;
      const uint8_t* bits = bitmap.buffer + row * bitmap.pitch;
      for (int32_t column = 0; column < int32_t(bitmap.width); ++column) {
        const int32_t x = glyph->bitmap_left + column;
        if (x < 0 || x >= frame.width) continue;
        // Monochrome bitmaps hold eight pixels per byte, leftmost in the highest bit: column 10 is
        // byte 1, mask 0x20.
        if (bits[column >> 3] & (0x80 >> (column & 7))) frame.pixels[size_t(y * frame.width + x)] = 1;
      }
    }
  }

  // Needs a second pass, as the widest frame is known only once all are drawn. Glyphs stay at the
  // left and the padding goes on the right, in blank frames too.
  if (source.fixedWidth) {
    int32_t widest = 0;
    for (const GlyphFrame& frame : font.frames) widest = std::max(widest, frame.width);
    for (GlyphFrame& frame : font.frames) {
      std::vector<uint8_t> wide(size_t(widest * height), 0);
      for (int32_t y = 0; y < height; ++y)
        std::copy_n(frame.pixels.begin() + y * frame.width, frame.width, wide.begin() + y * widest);
      frame.width = widest;
      frame.pixels = std::move(wide);
    }
  }

  // Codes from 160 up need no map, as their Unicode value is already the frame number.
  for (int32_t code = kFirstExtra; code < kFirstLatin1; ++code) {
    const uint32_t character = kWindows1252Extras[code - kFirstExtra];
    if (character != kNoCharacter) font.glyphMaps.push_back({int32_t(character), {code}});
  }
  return font;
}

std::vector<uint8_t> fontFile(const RasterFont& font) {
  IffForm root("FONT");
  BitmapSource bitmap;
  for (const GlyphFrame& glyph : font.frames) {
    BitmapFrameSource frame;
    frame.width = glyph.width;
    frame.height = glyph.height;
    frame.pixels.assign(glyph.pixels.begin(), glyph.pixels.end());
    frame.zeroTransparent = true;
    frame.kind = FrameKind::kByteRuns;
    bitmap.frames.push_back(std::move(frame));
  }
  addBitmap(root, bitmap);
  for (const GlyphMapSource& map : font.glyphMaps) {
    IffChunk& chunk = root.chunk("GLST");
    chunk.i32(map.code).i32(int32_t(map.frames.size()));
    for (const int32_t frame : map.frames) chunk.i32(frame);
  }
  return root.bytes();
}

}  // namespace databuild
