#include "engine/ui/Font.h"

#include <algorithm>
#include <cstring>

#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/engine/StrDup.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Palette.h"
#include "engine/ui/String.h"
#include "engine/engine/FileName.h"

namespace {

constexpr uint32_t kFontForm = iffTag("FONT");
constexpr uint32_t kBitmapForm = iffTag("BITM");
constexpr uint32_t kPaletteForm = iffTag("PAL ");
constexpr uint32_t kGlyphMapChunk = iffTag("GLST");

constexpr int32_t kLineFeed = 10;
constexpr int32_t kSpace = 32;
constexpr int32_t kFirstMappedCode = 256;
// The font's own colours: entry 0 black, entry 1 the colour asked for.
constexpr int32_t kFontColors = 2;
constexpr int32_t kRgbSize = 3;

// The data of GL control code 5 (frame-buffer write alpha).
struct WriteAlpha {
  uint8_t on;
  uint8_t alpha;
};

// putStr's work space: the text and the lines laid out in it.
constinit char layoutText[Font::kMaxTextLength];
constinit int32_t lineStarts[Font::kMaxLines];
constinit int32_t lineX[Font::kMaxLines];
constinit int32_t lineY[Font::kMaxLines];

// The code of an 8-bit character (unsigned) or of a 32-bit unit (as it is).
int32_t codeOf(char c) { return uint8_t(c); }
int32_t codeOf(uint32_t unit) { return int32_t(unit); }

void setWriteAlpha(bool on, int32_t alpha) {
  GL* gl = GL::current();
  if (!gl) return;
  WriteAlpha data{uint8_t(on ? 1 : 0), uint8_t(alpha)};
  gl->control(GL_CONTROL_WRITE_ALPHA, &data);
}

struct Location {
  char text[256];
  explicit Location(const Iff& iff) { iff.describeLocation(text, int32_t(sizeof(text))); }
};

}  // namespace

Font::Font(const char* fontName) : name(strDup(fontName)) {}

Font::~Font() {
  Palette::release(palette);
  delete bitmap;
  while (GlyphMap* map = glyphMaps) {
    glyphMaps = map->next;
    MemoryManager::free(map->frames);
    MemoryManager::free(map);
  }
  MemoryManager::free(name);
}

bool Font::load(int32_t r, int32_t g, int32_t b) {
  if (!name) return false;
  return loadIFF(r, g, b);
}

bool Font::loadIFF(int32_t r, int32_t g, int32_t b) {
  const FileName fileName(FT_FONT, name);
  Iff iff(fileName.get(), 0);
  if (!iff.seekForm(kFontForm, 0)) {
    // An empty or foreign file holds no glyphs: the frame check below says so.
    bitmap = nullptr;
  } else {
    // Blocks are counted so that the cursor can be put back after the bitmap
    // reader, which leaves it where its own form ends.
    for (int32_t index = 0; !iff.atEndOfForm(); ++index) {
      if (iff.enterForm()) {
        if (iff.getFormType() == kBitmapForm) {
          loadBitmap(iff, index, r, g, b);
          iff.goToTop();
          iff.seekForm(kFontForm, 0);
          iff.skip(index + 1);
          continue;
        }
        const Location where(iff);
        Warning("Font::loadIFF: Ignoring unexpected %s\n", where.text);
        iff.exitForm();
      } else if (iff.enterChunk()) {
        if (iff.getCurrentTag() == kGlyphMapChunk) {
          loadGlyphMap(iff);
        } else {
          const Location where(iff);
          Warning("Font::loadIFF: Ignoring unexpected %s\n", where.text);
        }
        iff.exitChunk();
      } else {
        break;
      }
    }
  }

  const int32_t frames = bitmap ? bitmap->getFrameCount() : 0;
  if (frames <= 0) {
    Fatal("Font::loadIFF: <= 0 frames in bitmap\n");
    loaded = 0;
    return false;
  }
  fixedAdvance = 0;
  lineHeight = 0;
  for (int32_t frame = 0; frame < frames; ++frame) {
    fixedAdvance = std::max(fixedAdvance, frameWidth(frame));
    lineHeight = std::max(lineHeight, frameHeight(frame));
  }
  const int32_t letters = int32_t(std::strlen(kAverageLetters));
  int32_t sum = 0;
  for (int32_t i = 0; i < letters; ++i) sum += pixelWidth(codeOf(kAverageLetters[i]));
  spaceAdvance = sum / letters;
  return loaded != 0;
}

void Font::loadBitmap(Iff& iff, int32_t index, int32_t r, int32_t g, int32_t b) {
  // The file's colours, at least the two the font sets; a shorter palette
  // would leave entry 1 outside the table.
  uint8_t colors[Palette::kMaxColors * kRgbSize] = {};
  int32_t count = kFontColors;
  if (iff.seekForm(kPaletteForm, 0)) {
    if (Palette* own = Palette::loadShared(iff)) {
      count = std::clamp(own->getCount(), kFontColors, int32_t(Palette::kMaxColors));
      std::memcpy(colors, own->getColors(), size_t(std::min(own->getCount(), count) * kRgbSize));
      Palette::release(own);
    }
  }
  colors[0] = colors[1] = colors[2] = 0;
  colors[3] = uint8_t(r);
  colors[4] = uint8_t(g);
  colors[5] = uint8_t(b);

  // A second bitmap replaces the first.
  Palette::release(palette);
  delete bitmap;
  palette = Palette::create(count, colors);
  iff.goToTop();
  iff.seekForm(kFontForm, 0);
  iff.skip(index);
  bitmap = new (MM_HERE) Bitmap();
  bitmap->load(iff, palette);
  loaded = 1;
}

void Font::loadGlyphMap(Iff& iff) {
  const int32_t code = iff.readInt32();
  const int32_t count = iff.readInt32();
  if (count < 0 || count > iff.getChunkBytesLeft() / int32_t(sizeof(int32_t))) {
    const Location where(iff);
    Fatal("Font::loadIFF: (DB) glyph map of character %d lists %d frames in %s\n", code, count, where.text);
    return;
  }
  auto* map = static_cast<GlyphMap*>(MemoryManager::alloc(sizeof(GlyphMap), MM_HERE));
  int32_t* frames = iff.readInt32Array(count, nullptr);
  if (!map || !frames) {
    MemoryManager::free(map);
    MemoryManager::free(frames);
    Fatal("Font::loadIFF: out of memory for a glyph map\n");
    return;
  }
  *map = GlyphMap{code, count, frames, glyphMaps};
  glyphMaps = map;
}

const Font::GlyphMap* Font::findGlyphMap(int32_t code) const {
  for (const GlyphMap* map = glyphMaps; map; map = map->next)
    if (map->code == code) return map;
  return nullptr;
}

int32_t Font::frameWidth(int32_t frame) const {
  if (!bitmap || frame < 0 || frame >= bitmap->getFrameCount()) return 0;
  return bitmap->getFrame(frame).width;
}

int32_t Font::frameHeight(int32_t frame) const {
  if (!bitmap || frame < 0 || frame >= bitmap->getFrameCount()) return 0;
  return bitmap->getFrame(frame).height;
}

void Font::setPosition(int32_t x, int32_t y) {
  penX = x;
  penY = y;
}

void Font::newLine() {
  penX = leftMargin;
  penY += lineHeight;
}

int32_t Font::pixelWidth(int32_t c) const {
  if (!loaded) return 0;
  if (c == kSpace) return spaceAdvance;
  if (c == kLineFeed) return 0;
  if (!proportional) return fixedAdvance;
  if (c < kFirstMappedCode) return frameWidth(c);
  const GlyphMap* map = findGlyphMap(c);
  if (!map) {
    Fatal("Font::pixelWidth: font <%s> has no mapping for character %d\n", name, c);
    return 0;
  }
  int32_t widest = 0;
  for (int32_t i = 0; i < map->count; ++i) widest = std::max(widest, frameWidth(map->frames[i]));
  return widest;
}

int32_t Font::pixelWidth(const char* text) const {
  int32_t width = 0;
  for (; *text; ++text) width += pixelWidth(codeOf(*text));
  return width;
}

int32_t Font::widestLine(const char* text) const {
  int32_t widest = 0;
  int32_t width = 0;
  for (; *text; ++text) {
    if (codeOf(*text) == kLineFeed) {
      widest = std::max(widest, width);
      width = 0;
    } else {
      width += pixelWidth(codeOf(*text));
    }
  }
  return std::max(widest, width);
}

int32_t Font::pixelWidth(const String& text) const {
  if (text.getCharacterSize() != String::kBytes) {
    Fatal("Font::pixelWidth: characterSize <%d> currently unsupported\n", text.getCharacterSize());
    return 0;
  }
  const auto* bytes = static_cast<const char*>(text.getBuffer());
  return bytes ? widestLine(bytes) : 0;
}

int32_t Font::charHeight(int32_t c) const { return c < kFirstMappedCode ? frameHeight(c) : 0; }

void Font::PutChar(int32_t c, int32_t x, int32_t y) {
  if (!loaded || c == kSpace) return;
  const GlyphMap* map = nullptr;
  if (c >= kFirstMappedCode) {
    map = findGlyphMap(c);
    if (!map) {
      Fatal("Font::PutChar: font <%s> has no mapping for character %d\n", name, c);
      return;
    }
  }
  if (drawAlpha != 0) setWriteAlpha(true, drawAlpha);
  if (map) {
    for (int32_t i = 0; i < map->count; ++i) bitmap->draw(x, y, map->frames[i]);
  } else {
    // A code without a frame (negative, or past the file's frames) is
    // ignored by the bitmap.
    bitmap->draw(x, y, c);
  }
  if (drawAlpha != 0) setWriteAlpha(false, 0);
}

template <typename Unit>
void Font::drawText(const Unit* text, int32_t& x, int32_t& y) {
  for (; *text != 0; ++text) {
    const int32_t c = codeOf(*text);
    if (c == kLineFeed) {
      x = leftMargin;
      y += lineHeight;
      continue;
    }
    PutChar(c, x, y);
    x += pixelWidth(c);
  }
}

bool Font::centredPenX(int32_t width) {
  if (leftMargin > rightMargin) {
    Fatal("Font::PutStr: cannot allow left margin > right margin\n");
    return false;
  }
  penX = (rightMargin - leftMargin) / 2 - width / 2 + leftMargin;
  return true;
}

void Font::PutStr(const char* text) {
  if (centre && !centredPenX(pixelWidth(text))) return;
  drawText(text, penX, penY);
}

void Font::PutStr(const String& text) {
  const int32_t size = text.getCharacterSize();
  if (size != String::kBytes && size != String::kUnits) return;
  if (centre && !centredPenX(pixelWidth(text))) return;
  if (!text.getBuffer()) return;
  if (size == String::kBytes)
    drawText(static_cast<const char*>(text.getBuffer()), penX, penY);
  else
    drawText(static_cast<const uint32_t*>(text.getBuffer()), penX, penY);
}

void Font::putStrAt(const char* text, int32_t x, int32_t y) { drawText(text, x, y); }

void Font::putStrAt(const String& text, int32_t x, int32_t y) {
  if (!text.getBuffer()) return;
  if (text.getCharacterSize() == String::kBytes)
    drawText(static_cast<const char*>(text.getBuffer()), x, y);
  else if (text.getCharacterSize() == String::kUnits)
    drawText(static_cast<const uint32_t*>(text.getBuffer()), x, y);
}

void Font::putStr(const String& text, const Rect& rect, int32_t jr, Rect* out) {
  if (text.getCharacterSize() != String::kBytes) {
    Fatal("Font::putStr (const String& s, const Rect& r, int jr): unsupported characterSize (%d).\n",
          text.getCharacterSize());
    return;
  }
  const auto* bytes = static_cast<const char*>(text.getBuffer());
  putStr(bytes ? bytes : "", rect, jr, out);
}

void Font::putStr(const char* text, const Rect& rect, int32_t jr, Rect* out) {
  const size_t length = std::strlen(text);
  if (length + 1 > size_t(kMaxTextLength)) {
    Fatal("Font::putStr: strlen(s) + 1 > FONT__MAX_STEMP_LENGTH.\n");
    return;
  }
  const int32_t width = rect.x1 - rect.x0 + 1;
  const int32_t height = rect.y1 - rect.y0 + 1;
  auto cannotJustify = [&] {
    Fatal("Font::putStr: DB. cannot justify String(%s) in Rect (%d,%d,%d,%d).\n", text, rect.x0, rect.y0, rect.x1,
          rect.y1);
  };
  if (height < lineHeight) {
    cannotJustify();
    return;
  }
  std::memcpy(layoutText, text, length + 1);

  // Split at spaces: each line takes characters while its advance stays
  // below the width; the space where it breaks is dropped, and a line that
  // reaches the width exactly breaks before its last word. A word exactly as
  // wide as the rectangle has no earlier space to break at: it fits alone
  // (covering x0 to x1) rather than failing.
  int32_t lines = 0;
  int32_t start = 0;
  while (length != 0) {
    int32_t position = start;
    int32_t advance = 0;
    bool atEnd = false;
    while (advance < width) {
      if (layoutText[position] == 0) {
        atEnd = true;
        break;
      }
      advance += pixelWidth(codeOf(layoutText[position]));
      ++position;
    }
    int32_t breakAt = -1;
    if (!atEnd) {
      if (position == start) {
        // Not even one character fits.
        cannotJustify();
        return;
      }
      breakAt = position - 1;
      while (breakAt >= start && layoutText[breakAt] != ' ') --breakAt;
      if (breakAt < start && advance == width) {
        // One word as wide as the rectangle: it ends the text or a space
        // follows it (line feeds between measure nothing).
        int32_t next = position;
        while (layoutText[next] != 0 && layoutText[next] != ' ' && pixelWidth(codeOf(layoutText[next])) == 0) ++next;
        if (layoutText[next] == 0) {
          atEnd = true;
        } else if (layoutText[next] == ' ') {
          breakAt = next;
        }
      }
      if (!atEnd && breakAt < start) {
        cannotJustify();
        return;
      }
      if (!atEnd) layoutText[breakAt] = 0;
    }
    if (lines == kMaxLines - 1) {
      Fatal("Font::putStr (const String& s, const Rect& r, int jr): FONT__MAX_SPLIT_STRINGS exceeded.\n");
      return;
    }
    lineStarts[lines++] = start;
    if (atEnd) break;
    start = breakAt + 1;
  }

  for (int32_t i = 0; i < lines; ++i) {
    const char* line = layoutText + lineStarts[i];
    switch (jr & kJustifyCentre) {
      case kJustifyRight:
        // x1 - width ends a line one pixel short of x1; a line as wide as
        // the rectangle would then begin left of x0, so it begins at x0.
        lineX[i] = std::max(rect.x0, rect.x1 - widestLine(line));
        break;
      case kJustifyCentre:
        lineX[i] = (width - widestLine(line)) / 2 + rect.x0;
        break;
      default:
        lineX[i] = rect.x0;
        break;
    }
    switch (jr & kJustifyMiddle) {
      case kJustifyBottom:
        lineY[i] = rect.y1 - (lines - i) * lineHeight;
        break;
      case kJustifyMiddle:
        lineY[i] = (height - lines * lineHeight) / 2 + i * lineHeight + rect.y0;
        break;
      default:
        lineY[i] = rect.y0 + i * lineHeight;
        break;
    }
  }
  for (int32_t i = 0; i < lines; ++i) {
    int32_t x = lineX[i];
    int32_t y = lineY[i];
    drawText(layoutText + lineStarts[i], x, y);
  }

  if (out) {
    if (lines > 0) {
      *out = Rect{lineX[0], lineY[0], rect.x1, lineY[lines - 1] + lineHeight};
    } else {
      // Nothing laid out: an empty area at the rectangle's top.
      *out = Rect{rect.x0, rect.y0, rect.x1, rect.y0};
    }
  }
}
