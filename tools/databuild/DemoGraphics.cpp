/*
 * Draws the start-up pictures and mouse cursors in memory as palette-indexed bitmaps and adds them
 * to the archive. A splash picture is built in layers in one pixel buffer: background, stars,
 * number, title, with later layers overwriting earlier ones. Each layer writes indices from its
 * own slice of the palette, so the base constants and the order in which splashPicture appends its
 * colours have to agree. The cursors come from character art and name a shared palette, whose file
 * is added along with them.
 */
#include "databuild/DemoGraphics.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "databuild/DataBuildError.h"
#include "databuild/PaletteWriter.h"
#include "databuild/Typefaces.h"

namespace databuild {

namespace {

// Palette layout of a splash picture.
constexpr int32_t kBackgroundBase = 0;
// The slices fill the palette exactly: 160 background, 32 star, 32 number and 32 title colours
// make 256, so enlarging one means shrinking another and moving the bases after it.
constexpr int32_t kBackgroundSteps = 160;
constexpr int32_t kStarBase = 160;
constexpr int32_t kStarSteps = 32;
constexpr int32_t kNumberBase = 192;
constexpr int32_t kTitleBase = 224;
constexpr int32_t kTextSteps = 32;
constexpr int32_t kInkThreshold = 24;  // coverage below this leaves the background

enum class Pattern { kVertical, kHorizontal, kRadial, kDiagonal, kStars };

// The number and title colours are the bright ends of their text ramps; the dark end is derived
// from the background's `to` colour. With 0 stars the star loop does not run.
struct SplashStyle {
  Pattern pattern;
  Rgb from;  // background at t = 0
  Rgb to;    // background at t = 1
  Rgb number;
  Rgb title;
  int32_t stars;
  const char* text;
};

// Each picture is told apart at a glance by its background and its number.
constexpr SplashStyle kStyles[kSplashCount] = {
    {Pattern::kVertical, {8, 16, 64}, {0, 0, 8}, {120, 180, 255}, {255, 255, 255}, 400, "Halvard Systems presents"},
    {Pattern::kHorizontal, {72, 8, 88}, {120, 16, 24}, {255, 200, 120}, {255, 255, 255}, 0, "A space combat simulation"},
    {Pattern::kRadial, {16, 120, 128}, {0, 8, 16}, {220, 255, 250}, {255, 255, 255}, 250, "Prepare for launch"},
    {Pattern::kDiagonal, {16, 96, 32}, {8, 16, 72}, {200, 255, 160}, {255, 255, 255}, 0, "Pilots, to your ships"},
    {Pattern::kStars, {4, 4, 16}, {24, 8, 40}, {255, 255, 255}, {200, 200, 255}, 1500, "The frontier awaits"},
    {Pattern::kVertical, {128, 56, 8}, {8, 0, 0}, {255, 220, 100}, {255, 255, 255}, 150, "Flight complete"},
    {Pattern::kRadial, {160, 120, 24}, {24, 12, 0}, {255, 250, 200}, {255, 255, 255}, 300, "Thank you for playing"},
};

// Expects t within 0 to 1; beyond that a channel could leave 0 to 255 and be mangled by the cast.
// From 96 to 255 at t = 1/31 a channel becomes 96 + 5.13, rounded to 101.
Rgb mix(const Rgb& a, const Rgb& b, double t) {
  auto channel = [t](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (double(y) - x) * t)); };
  return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}

// The LCG of the game's random generator, so every build draws the same stars.
struct StarRandom {
  uint32_t seed;
  // The seed wraps modulo 2^32, and bits 16 to 30 are returned, so a result lies in 0 to 32767.
  // Seed 7919 gives 25898 first, which puts the first star of picture 1 at x = 25898 % 640 = 298.
  int32_t next() {
    seed = seed * 214013u + 2531011u;
    return int32_t((seed >> 16) & 0x7fff);
  }
};

class Typeface {
 public:
  Typeface(const char* path, int32_t pixelSize) {
    if (FT_Init_FreeType(&library) != 0) throw DataBuildError("FreeType cannot start");
    if (FT_New_Face(library, path, 0, &face) != 0) {
      // A constructor that throws gets no destructor call, so the library has to be released here.
      FT_Done_FreeType(library);
      throw DataBuildError(std::string("cannot read the typeface '") + path + "'");
    }
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize));
  }
  ~Typeface() {
    // The face belongs to the library and goes first.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
  }
  // A copy would release the same FreeType handles a second time.
  Typeface(const Typeface&) = delete;
  Typeface& operator=(const Typeface&) = delete;

  int32_t width(const std::string& text) {
    int32_t total = 0;
    // Each byte is looked up as one character code, so the text should be plain ASCII. Advances
    // are in 1/64 pixel, hence the shift by 6. A character that fails to load adds nothing here
    // and is skipped in draw too, which keeps the centring right.
    for (unsigned char c : text)
      if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0) total += int32_t(face->glyph->advance.x >> 6);
    return total;
  }

  // Draws the text centred on x with its baseline at y: every pixel covered
  // enough takes a step of the ramp by its coverage.
  void draw(std::vector<uint16_t>& pixels, const std::string& text, int32_t centerX, int32_t baseline,
            int32_t rampBase) {
    int32_t penX = centerX - width(text) / 2;
    for (unsigned char c : text) {
      if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
      const FT_GlyphSlot glyph = face->glyph;
      const FT_Bitmap& bitmap = glyph->bitmap;
      for (uint32_t row = 0; row < bitmap.rows; ++row) {
        for (uint32_t column = 0; column < bitmap.width; ++column) {
          const int32_t coverage = bitmap.buffer[row * uint32_t(bitmap.pitch) + column];
          const int32_t x = penX + glyph->bitmap_left + int32_t(column);
          // bitmap_top is the height of the glyph's top row above the baseline, while y grows
          // downwards.
          const int32_t y = baseline - glyph->bitmap_top + int32_t(row);
          if (coverage < kInkThreshold || x < 0 || y < 0 || x >= kSplashWidth || y >= kSplashHeight) continue;
          // Coverage picks a shade and is not blended with the pixel below: 255 gives step 31, 128
          // gives step 15, and 24, the faintest drawn, gives step 2.
          pixels[size_t(y) * kSplashWidth + size_t(x)] = uint16_t(rampBase + coverage * (kTextSteps - 1) / 255);
        }
      }
      penX += int32_t(glyph->advance.x >> 6);
    }
  }

 private:
  FT_Library library = nullptr;
  FT_Face face = nullptr;
};

// Returns the position on the gradient, 0 to 1. Dividing by the size less one makes the last row
// or column exactly 1, so the gradient reaches its final colour.
double backgroundAt(Pattern pattern, int32_t x, int32_t y) {
  const double u = double(x) / (kSplashWidth - 1);
  const double v = double(y) / (kSplashHeight - 1);
  switch (pattern) {
    case Pattern::kVertical:
      return v;
    case Pattern::kHorizontal:
      return u;
    case Pattern::kDiagonal:
      return (u + v) / 2.0;
    case Pattern::kRadial: {
      const double dx = (x - kSplashWidth / 2) / double(kSplashWidth / 2);
      // Divided by half the width, like dx, so that the rings are round and not stretched. The top
      // left corner is then at distance 1.25, which the minimum cuts to 1.
      const double dy = (y - kSplashHeight / 2) / double(kSplashWidth / 2);
      return std::min(1.0, std::sqrt(dx * dx + dy * dy));
    }
    case Pattern::kStars:
      return v * v;
  }
  return 0.0;
}

// Cursor art: ' ' transparent, 'X' outline, 'o' fill.
const std::vector<std::string> kArrow = {
    "X           ", "XX          ", "XoX         ", "XooX        ", "XoooX       ",
    "XooooX      ", "XoooooX     ", "XooooooX    ", "XoooooooX   ", "XooooooooX  ",
    "XoooooXXXXX ", "XooXooX     ", "XoX XooX    ", "XX  XooX    ", "X    XooX   ",
    "     XooX   ", "      XooX  ", "      XooX  ", "       XX   ",
};
// The top of the index finger is at column 5 of the first row; the hot spot passed for this cursor
// has to follow if the art moves.
const std::vector<std::string> kHand = {
    "     XX          ", "    XooX         ", "    XooX         ", "    XooX         ",
    "    XooXXX       ", "    XooXooXXX    ", "    XooXooXooXX  ", "XXX XooXooXooXoX ",
    "XooXXooooooooXoX ", "XoooXooooooooooX ", " XooXooooooooooX ", "  XoXooooooooooX ",
    "  XooooooooooooX ", "   XoooooooooooX ", "   XooooooooooX  ", "    XoooooooooX  ",
    "    XoooooooooX  ", "     XoooooooX   ", "     XoooooooX   ", "     XXXXXXXXX   ",
};
const std::vector<Rgb> kMousePalette = {{0, 0, 0}, {16, 16, 16}, {250, 250, 250}, {255, 214, 64}};

BitmapSource cursor(const std::vector<std::string>& art, uint16_t fill, int32_t hotX, int32_t hotY) {
  BitmapFrameSource frame;
  frame.width = 0;
  for (const std::string& line : art) frame.width = std::max(frame.width, int32_t(line.size()));
  frame.height = int32_t(art.size());
  frame.zeroTransparent = true;
  frame.hotSpot = true;
  frame.hotX = hotX;
  frame.hotY = hotY;
  for (const std::string& line : art) {
    for (int32_t x = 0; x < frame.width; ++x) {
      // The frame is as wide as the longest row; a shorter row is filled up with transparent
      // pixels.
      const char c = x < int32_t(line.size()) ? line[size_t(x)] : ' ';
      frame.pixels.push_back(c == 'X' ? 1 : c == 'o' ? fill : 0);
    }
  }
  BitmapSource bitmap;
  // Only the palette's name is set here, so the colour numbers 1, 2 and 3 mean positions in
  // kMousePalette, stored as "mouse".
  bitmap.palette.name = "mouse";
  bitmap.frames.push_back(std::move(frame));
  return bitmap;
}

}  // namespace

BitmapSource splashPicture(int32_t number) {
  if (number < 1 || number > kSplashCount) throw DataBuildError("no splash picture " + std::to_string(number));
  const SplashStyle& style = kStyles[number - 1];

  BitmapSource bitmap;
  // The four loops below append in the order of the base constants; swapping two of them would
  // recolour the picture without any error.
  std::vector<Rgb>& colors = bitmap.palette.colors;
  for (int32_t i = 0; i < kBackgroundSteps; ++i) colors.push_back(mix(style.from, style.to, double(i) / (kBackgroundSteps - 1)));
  for (int32_t i = 0; i < kStarSteps; ++i) colors.push_back(mix({96, 96, 120}, {255, 255, 255}, double(i) / (kStarSteps - 1)));
  // The text ramps start at half the brightness of the background's end colour, so glyph edges
  // darken softly instead of breaking off.
  const Rgb shadow = mix(style.to, {0, 0, 0}, 0.5);
  for (int32_t i = 0; i < kTextSteps; ++i) colors.push_back(mix(shadow, style.number, double(i) / (kTextSteps - 1)));
  for (int32_t i = 0; i < kTextSteps; ++i) colors.push_back(mix(shadow, style.title, double(i) / (kTextSteps - 1)));

  BitmapFrameSource frame;
  frame.width = kSplashWidth;
  frame.height = kSplashHeight;
  frame.pixels.resize(size_t(kSplashWidth) * kSplashHeight);
  for (int32_t y = 0; y < kSplashHeight; ++y)
    for (int32_t x = 0; x < kSplashWidth; ++x)
      frame.pixels[size_t(y) * kSplashWidth + size_t(x)] =
          uint16_t(kBackgroundBase + std::lround(backgroundAt(style.pattern, x, y) * (kBackgroundSteps - 1)));

  // Seeded by the picture's number, so each picture has its own star field, the same in every
  // build.
  StarRandom random{uint32_t(number) * 7919u};
  for (int32_t i = 0; i < style.stars; ++i) {
    // Three draws per star, in this order; adding or reordering a draw changes the whole field.
    // Stars may fall on each other, and the later one wins.
    const int32_t x = random.next() % kSplashWidth;
    const int32_t y = random.next() % kSplashHeight;
    const int32_t brightness = random.next() % kStarSteps;
    frame.pixels[size_t(y) * kSplashWidth + size_t(x)] = uint16_t(kStarBase + brightness);
    // Brightness 25 to 31 qualifies; the second pixel has half the step, so 31 is followed by 15.
    // The check on x keeps it from wrapping to the start of the next row.
    if (brightness > kStarSteps * 3 / 4 && x + 1 < kSplashWidth)  // the brightest stars are two pixels wide
      frame.pixels[size_t(y) * kSplashWidth + size_t(x) + 1] = uint16_t(kStarBase + brightness / 2);
  }

  char digits[8];
  std::snprintf(digits, sizeof(digits), "%02d", number);
  // The text is drawn after the stars so that none shows on top of a letter. An unreadable
  // typeface throws from here and no picture is returned.
  Typeface numberFace(kDejaVuSansBold, 200);
  numberFace.draw(frame.pixels, digits, kSplashWidth / 2, 260, kNumberBase);
  Typeface titleFace(kDejaVuSans, 36);
  titleFace.draw(frame.pixels, style.text, kSplashWidth / 2, 380, kTitleBase);

  bitmap.frames.push_back(std::move(frame));
  return bitmap;
}

std::vector<DemoGraphicsFile> demoGraphicsFiles() {
  std::vector<DemoGraphicsFile> files;
  for (int32_t number = 1; number <= kSplashCount; ++number) {
    char path[32];
    std::snprintf(path, sizeof(path), "gameflow\\splash%02d.iff", number);
    files.push_back({path, bitmapFile(splashPicture(number))});
  }
  files.push_back({"pal\\mouse.pal", paletteFile(kMousePalette)});
  files.push_back({"gameflow\\mouse_f.iff", bitmapFile(cursor(kArrow, 2, 0, 0))});
  files.push_back({"gameflow\\mouse_h.iff", bitmapFile(cursor(kHand, 3, 5, 0))});
  return files;
}

BitmapSource demoArrowCursor() {
  BitmapSource arrow = cursor(kArrow, 2, 0, 0);
  arrow.palette = PaletteChoice{kMousePalette, ""};
  return arrow;
}

void addDemoGraphics(TreWriter& archive) {
  // The list is a temporary that lives until the loop ends, so its bytes can be moved out instead
  // of copied.
  for (DemoGraphicsFile& file : demoGraphicsFiles()) archive.add(file.path, std::move(file.bytes));
}

}  // namespace databuild
