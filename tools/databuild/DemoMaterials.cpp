/*
 * Generates the demo's textures in code, together with a page that lists them for viewing.
 * Pictures are painted as palette indices on a Canvas, and pictureOf joins them with a palette;
 * glows instead store one colour and an alpha for each texel. demoMaterialFiles gathers everything
 * as paths and bytes: a default checker, the material kinds at each demo side, the numbered
 * placeholders and the page. The page refers to materials by number, so its placeholder groups
 * have to agree with the table from which the files are made.
 */
#include "databuild/DemoMaterials.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "databuild/AppearanceWriter.h"
#include "databuild/DemoAppearances.h"
#include "databuild/IffWriter.h"

namespace databuild {

namespace {

// Palette layout of a placeholder: 0 transparent (or black), 1 white ink,
// 2 a dark outline, then a ramp from black through the hue to white.
constexpr uint8_t kInk = 1;
constexpr uint8_t kOutline = 2;
// The 240 steps from 16 end exactly at 255; entries 3 to 15 are not painted with.
constexpr int32_t kRampBase = 16;
constexpr int32_t kRampSteps = 240;

// Palette layout of the kinds' pictures: 1..127 a bright rainbow, 128..255
// the same rainbow dark; index 0 a loud magenta, which must never show where
// it is transparent.
constexpr int32_t kDarkBase = 128;
// Adding kDarkBase to a bright index, 1 to 127, gives the same hue dark, 129 to 255. Index 128
// itself belongs to no hue and is black.
constexpr int32_t kHues = 127;

constexpr Rgb kGlowTint = {255, 160, 40};
constexpr uint8_t kUniformAlpha = 128;

// 3 x 5 digits, one row a byte of three bits, top row first.
constexpr uint8_t kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

// hue must not be negative, since std::fmod keeps the sign. For 0.25, h is 1.5 and x is 0.5, so
// case 1 gives {128, 255, 0} at light 1.
Rgb hueColor(double hue, double light) {
  // hue 0..1 around the colour wheel; light 0..1 scales it.
  const double h = std::fmod(hue, 1.0) * 6.0;
  // The one channel in passage between two pure colours: it rises through the even sixths of the
  // wheel and falls through the odd ones.
  const double x = 1.0 - std::fabs(std::fmod(h, 2.0) - 1.0);
  double r = 0, g = 0, b = 0;
  switch (int(h)) {
    case 0: r = 1, g = x; break;
    case 1: r = x, g = 1; break;
    case 2: g = 1, b = x; break;
    case 3: g = x, b = 1; break;
    case 4: r = x, b = 1; break;
    default: r = 1, b = x; break;
  }
  return {uint8_t(std::lround(r * light * 255)), uint8_t(std::lround(g * light * 255)),
          uint8_t(std::lround(b * light * 255))};
}

// A square picture of palette indices.
class Canvas {
 public:
  explicit Canvas(int32_t side) : side_(side), pixels_(size_t(side) * size_t(side), 0) {}

  int32_t side() const { return side_; }
  std::vector<uint8_t>& pixels() { return pixels_; }
  // Texels outside the picture are dropped, which lets number draw outlines across the edge. get
  // has no such test, so its callers must stay inside.
  void set(int32_t x, int32_t y, uint8_t index) {
    if (x >= 0 && y >= 0 && x < side_ && y < side_) pixels_[size_t(y) * size_t(side_) + size_t(x)] = index;
  }
  uint8_t get(int32_t x, int32_t y) const { return pixels_[size_t(y) * size_t(side_) + size_t(x)]; }
  // Distance of a texel's centre from the picture's centre, in sides.
  double radiusAt(int32_t x, int32_t y) const {
    // The half texel leads to the centre, so the measure is the same on all four sides. The one
    // texel of a side of 1 has radius 0; corners of large pictures approach 0.71.
    const double cx = (x + 0.5) / side_ - 0.5;
    const double cy = (y + 0.5) / side_ - 0.5;
    return std::sqrt(cx * cx + cy * cy);
  }
  // The number in 3 x 5 digits of `scale` texels, centred, with an outline.
  void number(uint32_t value, int32_t scale, uint8_t ink) {
    const std::string text = std::to_string(value);
    // Each digit takes three columns and a gap, with no gap after the last: three digits at scale
    // 2 need 3 * 8 - 2 = 22 texels.
    const int32_t width = int32_t(text.size()) * 4 * scale - scale;
    const int32_t x0 = (side_ - width) / 2;
    const int32_t y0 = (side_ - 5 * scale) / 2;
    // The first pass lays the outlines of all cells, the second the ink. In a single pass, a
    // cell's outline, which reaches one texel into its neighbours, would blot out ink already
    // drawn there.
    for (int32_t pass = 0; pass < 2; ++pass) {
      for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t* glyph = kDigits[text[i] - '0'];
        for (int32_t row = 0; row < 5; ++row)
          for (int32_t column = 0; column < 3; ++column) {
            // 4 is the left column and 1 the right, so a row of 5 has a gap in the middle.
            if (!(glyph[row] & (4 >> column))) continue;
            const int32_t x = x0 + (int32_t(i) * 4 + column) * scale;
            const int32_t y = y0 + row * scale;
            for (int32_t dy = -1; dy <= scale; ++dy)
              for (int32_t dx = -1; dx <= scale; ++dx) {
                const bool inside = dx >= 0 && dy >= 0 && dx < scale && dy < scale;
                if (pass == 0 && !inside) set(x + dx, y + dy, kOutline);
                if (pass == 1 && inside) set(x + dx, y + dy, ink);
              }
          }
      }
    }
  }

 private:
  int32_t side_;
  std::vector<uint8_t> pixels_;
};

// Black, white, a dark outline, then black to the hue to white.
std::vector<Rgb> rampPalette(Rgb hue) {
  std::vector<Rgb> colors(256);
  colors[kInk] = {255, 255, 255};
  colors[kOutline] = {24, 24, 32};
  for (int32_t i = 0; i < kRampSteps; ++i) {
    const double t = double(i) / (kRampSteps - 1);
    auto channel = [t](uint8_t c) {
      // The hue itself is reached at 60 percent of the ramp: a channel of 200 is about 100 at t =
      // 0.3, 200 at 0.6 and 255 at 1.
      const double v = t < 0.6 ? c * (t / 0.6) : c + (255.0 - c) * ((t - 0.6) / 0.4);
      return uint8_t(std::lround(v));
    };
    colors[size_t(kRampBase + i)] = {channel(hue.r), channel(hue.g), channel(hue.b)};
  }
  return colors;
}

// A t outside 0 to 1 takes the nearest end of the ramp, so the result is never 0, the index that
// may be transparent, nor kInk or kOutline. 0.5 gives 16 + 120 = 136.
uint8_t rampIndex(double t) {
  return uint8_t(kRampBase + std::clamp(int32_t(std::lround(t * (kRampSteps - 1))), 0, kRampSteps - 1));
}

// The digits' size that lets the number fill about two thirds of the side.
int32_t digitScale(int32_t side, uint32_t value) {
  const int32_t digits = int32_t(std::to_string(value).size());
  // For 905 on a side of 64 this is 42 / 12 = 3, a number 33 texels wide. A long number on a small
  // side divides to 0, hence the floor of 1.
  return std::max(1, side * 2 / 3 / (digits * 4));
}

std::vector<Rgb> rainbowPalette() {
  std::vector<Rgb> colors(256);
  colors[0] = {255, 0, 255};
  for (int32_t i = 1; i <= kHues; ++i) {
    // Divided by kHues and not by kHues - 1, so that the last hue stays short of 1, which would be
    // the first red again.
    colors[size_t(i)] = hueColor(double(i - 1) / kHues, 1.0);
    colors[size_t(kDarkBase + i)] = hueColor(double(i - 1) / kHues, 0.45);
  }
  colors[kDarkBase] = {0, 0, 0};
  return colors;
}

// A diagonal rainbow over a 4 x 4 checker of bright and dark.
Canvas rainbowChecker(int32_t side) {
  Canvas canvas(side);
  // x + y runs from 0 to this span, so the hue index runs from 1 at the top left to 127 at the
  // bottom right and never meets index 0. The floors of 1, here for a side of 1 and below for
  // sides under 4, prevent a division by zero.
  const int32_t span = std::max(1, 2 * (side - 1));
  const int32_t cell = std::max(1, side / 4);
  for (int32_t y = 0; y < side; ++y)
    for (int32_t x = 0; x < side; ++x) {
      const int32_t hue = 1 + (x + y) * (kHues - 1) / span;
      const bool dark = ((x / cell) + (y / cell)) % 2 == 1;
      // The largest dark index is 128 + 127 = 255, which still fits the byte.
      canvas.set(x, y, uint8_t(dark ? kDarkBase + hue : hue));
    }
  return canvas;
}

// palette needs an entry for each index painted on the canvas; two are enough for defaultChecker.
BitmapMaterialSource pictureOf(Canvas& canvas, std::vector<Rgb> palette, bool color0Transparent) {
  BitmapMaterialSource source;
  source.width = source.height = canvas.side();
  source.color0Transparent = color0Transparent;
  source.pixels = canvas.pixels();
  source.palette.colors = std::move(palette);
  return source;
}

BitmapMaterialSource defaultChecker() {
  constexpr int32_t kSide = 64;
  constexpr int32_t kCell = 8;
  Canvas canvas(kSide);
  for (int32_t y = 0; y < kSide; ++y)
    for (int32_t x = 0; x < kSide; ++x) canvas.set(x, y, uint8_t(((x / kCell) + (y / kCell)) % 2));
  // Index 0 is magenta as in the rainbow palette, but here it is opaque and shows.
  return pictureOf(canvas, {{255, 0, 255}, {0, 0, 0}}, false);
}

BitmapMaterialSource animationFrame(int32_t side, int32_t frame) {
  // One quarter lit, turning clockwise, with the frame's number.
  Canvas canvas(side);
  const double start = frame * 0.25;
  for (int32_t y = 0; y < side; ++y)
    for (int32_t x = 0; x < side; ++x) {
      // y grows downwards, so the angle grows clockwise, from 0 at the left through 0.25 at the
      // top. The lit quarter is thus the upper left one in frame 0 and the upper right one in
      // frame 1.
      const double angle = std::atan2((y + 0.5) - side / 2.0, (x + 0.5) - side / 2.0) / (2 * std::numbers::pi) + 0.5;
      // Adding 1.0 keeps the argument positive for frames 0 to 3: angle 0.1 in frame 1 gives 0.85
      // and not -0.15.
      const double offset = std::fmod(angle - start + 1.0, 1.0);
      canvas.set(x, y, rampIndex(offset < 0.25 ? 0.9 : 0.25 + 0.1 * frame));
    }
  // At scale 1 a digit with its outline is 7 texels high, so smaller sides go without the number.
  if (side >= 8) canvas.number(uint32_t(frame + 1), std::max(1, side / 8), kInk);
  return pictureOf(canvas, rampPalette(hueColor(frame / 4.0 + 0.55, 1.0)), false);
}

// ----------------------------------------------------------- placeholders

enum class Shape { kChaff, kRing, kFlare, kSky, kShip, kArrow, kGauge, kMarker };

// A run of material numbers, first and last included, that share a shape and a side in texels.
struct Placeholder {
  uint32_t first;
  uint32_t last;
  Shape shape;
  int32_t side;
};

// demoPlaceholderGroups repeats these numbers by hand for the page. A number added here alone gets
// its file but no place on the page; one added there alone is listed without a file from this
// table.
constexpr Placeholder kPlaceholders[] = {
    {800, 827, Shape::kFlare, 64},  {5002, 5029, Shape::kSky, 128}, {905, 933, Shape::kShip, 64},
    {7100, 7100, Shape::kChaff, 32}, {500, 502, Shape::kRing, 64},   {5, 5, Shape::kArrow, 32},
    {40, 40, Shape::kGauge, 64},     {2003, 2004, Shape::kMarker, 16},
};

// Told apart by hue and by number.
Rgb placeholderHue(uint32_t id) { return hueColor(std::fmod(id * 0.137, 1.0), 1.0); }

// Paints the shape and then the number over it. For flares and rings the canvas holds nothing but
// the number and serves as a stencil for the alpha map; the other shapes become palette pictures.
DemoMaterialFile placeholderFile(uint32_t id, Shape shape, int32_t side) {
  Canvas canvas(side);
  const double half = 0.5;
  bool transparent = false;
  for (int32_t y = 0; y < side; ++y)
    for (int32_t x = 0; x < side; ++x) {
      const double r = canvas.radiusAt(x, y);
      const double u = (x + 0.5) / side;
      const double v = (y + 0.5) / side;
      uint8_t index = 0;
      switch (shape) {
        case Shape::kSky:
          // A striped disc on a nearly dark ground. Near the centre the sum can pass 1, up to
          // about 1.1, and relies on the clamp in rampIndex.
          index = r < 0.42 ? rampIndex(0.95 - r * 1.6 + 0.15 * std::sin(v * 20)) : rampIndex(0.05 + 0.1 * v);
          break;
        case Shape::kShip:
          // A dart pointing up.
          transparent = true;
          // v grows downwards, so the half width 0.45 * v widens from the nose to the tail: 0.09
          // of the side at v = 0.2 and 0.36 at 0.8.
          index = (std::fabs(u - half) < 0.45 * v && v > 0.1 && v < 0.9) ? rampIndex(0.3 + 0.6 * v) : 0;
          break;
        case Shape::kChaff:
          transparent = true;
          // The remainder picks every fifth texel of a row and shifts from row to row, which gives
          // loose specks instead of columns.
          index = ((x * 7 + y * 13) % 5 == 0 && r < 0.48) ? rampIndex(0.9) : 0;
          break;
        case Shape::kArrow:
          transparent = true;
          // Above the middle a triangle that reaches the full width at v = 0.5, below it a shaft
          // 0.3 of the side wide.
          index = (v < 0.5 ? std::fabs(u - half) < v : std::fabs(u - half) < 0.15) ? rampIndex(0.7) : 0;
          break;
        case Shape::kGauge:
          index = u < 0.1 || u > 0.9 ? kOutline : rampIndex(1.0 - v);
          break;
        case Shape::kMarker:
          transparent = true;
          index = (x < 2 || y < 2 || x >= side - 2 || y >= side - 2) ? rampIndex(0.8) : 0;
          break;
        case Shape::kFlare:
        case Shape::kRing:
          break;
      }
      canvas.set(x, y, index);
    }
  // On a marker's side of 16, the number 2003 would be 15 texels wide and cover the border.
  if (shape != Shape::kMarker) canvas.number(id, digitScale(side, id), kInk);

  if (shape == Shape::kFlare || shape == Shape::kRing) {
    // One colour through an alpha map: a glow or a ring, the number solid.
    AlphaMaterialSource glow;
    glow.width = glow.height = side;
    const Rgb hue = placeholderHue(id);
    glow.red = hue.r;
    glow.green = hue.g;
    glow.blue = hue.b;
    for (int32_t y = 0; y < side; ++y)
      for (int32_t x = 0; x < side; ++x) {
        const double r = canvas.radiusAt(x, y);
        // The flare fades from the centre to nothing at radius 0.5. The ring is strongest at 0.36
        // and gone a twelfth of a side to either hand, at about 0.28 and 0.44.
        const double cover = shape == Shape::kFlare ? std::max(0.0, 1.0 - r * 2.0)
                                                    : std::max(0.0, 1.0 - std::fabs(r - 0.36) * 12.0);
        // The number is cut out of the glow, its outline solid.
        const uint8_t texel = canvas.get(x, y);
        // Alpha counts transparency here, 255 clear and 0 solid, so a cover of 0.5 gives 128.
        glow.alpha.push_back(texel == kInk       ? 255
                             : texel == kOutline ? 0
                                                 : uint8_t(std::lround(255.0 * (1.0 - cover))));
      }
    return {materialPath(id), alphaMaterialFile(glow)};
  }
  return {materialPath(id), bitmapMaterialFile(pictureOf(canvas, rampPalette(placeholderHue(id)), transparent))};
}

// ------------------------------------------------------------ page list

const char* const kKindLabels[kDemoMaterialKinds] = {"opaque", "colour 0", "alpha 128", "alpha map", "tinted",
                                                     "animated"};

std::vector<uint8_t> texturePageFile() {
  // The order of the VIEW forms matters to demoTextureTextFiles, whose shots are named for the
  // kinds, the flight and the appearances in turn.
  IffForm root("TXPG");

  IffForm& kinds = root.form("VIEW");
  kinds.chunk("NAME").str("each kind, sides 1 to 256");
  kinds.chunk("CELL").i32(48);
  // kind serves both as an index into kKindLabels and as a DemoMaterialKind, so the labels have to
  // stand in the order of the enum.
  for (int32_t kind = 0; kind < kDemoMaterialKinds; ++kind) {
    IffForm& row = kinds.form("ROW ");
    row.chunk("NAME").str(kKindLabels[kind]);
    IffChunk& ids = row.chunk("MATS");
    for (int32_t side : kDemoSides) ids.i32(int32_t(demoMaterialId(DemoMaterialKind(kind), side)));
  }
  IffForm& colours = kinds.form("ROW ");
  colours.chunk("NAME").str("colours");
  IffChunk& colourIds = colours.chunk("MATS");
  // Of this row only the default material gets a file from demoMaterialFiles; the numbers after it
  // come from colorMaterialId, worked out from the colour.
  colourIds.i32(int32_t(kDefaultMaterialId));
  for (const Rgb& c : std::vector<Rgb>{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 255, 255},
                                       {128, 128, 128}, {0, 160, 160}, {90, 40, 140}})
    colourIds.i32(int32_t(colorMaterialId(c.r, c.g, c.b)));

  IffForm& flight = root.form("VIEW");
  flight.chunk("NAME").str("what the flight and cockpit load");
  flight.chunk("CELL").i32(36);
  for (const DemoMaterialGroup& group : demoPlaceholderGroups()) {
    IffForm& row = flight.form("ROW ");
    row.chunk("NAME").str(group.label);
    IffChunk& ids = row.chunk("MATS");
    for (uint32_t id : group.ids) ids.i32(int32_t(id));
  }

  // Unlike the other two views, this one has no rows: it holds one APPR chunk for each name.
  IffForm& shapes = root.form("VIEW");
  shapes.chunk("NAME").str("appearances loaded by name");
  shapes.chunk("CELL").i32(16);
  for (const std::string& name : demoAppearanceNames()) shapes.chunk("APPR").str(name);
  return root.bytes();
}

}  // namespace

std::vector<DemoMaterialGroup> demoPlaceholderGroups() {
  auto range = [](uint32_t first, uint32_t last) {
    std::vector<uint32_t> ids;
    for (uint32_t id = first; id <= last; ++id) ids.push_back(id);
    return ids;
  };
  return {
      {"flares", range(800, 827)},
      {"sky", range(5002, 5029)},
      {"ships", range(905, 933)},
      {"others", {7100, 500, 501, 502, 5, 40, 2003, 2004}},
  };
}

// Meant for the four kinds stored as palette pictures. The tinted kind comes from demoGlow and the
// animated one from animationFrame; passed here, either would give the plain opaque checker.
BitmapMaterialSource demoPicture(DemoMaterialKind kind, int32_t side) {
  Canvas canvas = rainbowChecker(side);
  if (kind == DemoMaterialKind::kColor0Transparent) {
    // A ring: clear outside it and in its middle.
    for (int32_t y = 0; y < side; ++y)
      for (int32_t x = 0; x < side; ++x) {
        const double r = canvas.radiusAt(x, y);
        // The single texel of a side of 1 has radius 0, and without the test on side the inner
        // limit would clear the whole picture.
        if (side > 1 && (r > 0.5 || r < 0.2)) canvas.set(x, y, 0);
      }
  }
  BitmapMaterialSource source = pictureOf(canvas, rainbowPalette(), kind == DemoMaterialKind::kColor0Transparent);
  if (kind == DemoMaterialKind::kUniformAlpha) {
    source.hasAlpha = true;
    // One value stands for the whole picture, whereas the alpha map below has one for each texel.
    source.alpha = {kUniformAlpha};
  } else if (kind == DemoMaterialKind::kAlphaMap) {
    // Alpha rises from 0 in the left column to 255 in the right one. A side of 1 would divide by
    // zero and takes 0.
    source.hasAlpha = true;
    for (int32_t y = 0; y < side; ++y)
      for (int32_t x = 0; x < side; ++x) source.alpha.push_back(uint8_t(side > 1 ? x * 255 / (side - 1) : 0));
  }
  return source;
}

AlphaMaterialSource demoGlow(int32_t side) {
  AlphaMaterialSource glow;
  glow.width = glow.height = side;
  glow.red = kGlowTint.r;
  glow.green = kGlowTint.g;
  glow.blue = kGlowTint.b;
  Canvas canvas(side);
  for (int32_t y = 0; y < side; ++y)
    for (int32_t x = 0; x < side; ++x) {
      // Towards the corners the radius passes 0.5 and the difference turns negative; unclamped,
      // the alpha would pass 255 and wrap in the byte.
      const double cover = side > 1 ? std::clamp(1.0 - canvas.radiusAt(x, y) * 2.0, 0.0, 1.0) : 1.0;
      glow.alpha.push_back(uint8_t(std::lround(255.0 * (1.0 - cover))));
    }
  return glow;
}

std::vector<DemoMaterialFile> demoMaterialFiles() {
  std::vector<DemoMaterialFile> files;
  files.push_back({materialPath(kDefaultMaterialId), bitmapMaterialFile(defaultChecker())});
  for (int32_t side : kDemoSides) {
    for (DemoMaterialKind kind : {DemoMaterialKind::kOpaque, DemoMaterialKind::kColor0Transparent,
                                  DemoMaterialKind::kUniformAlpha, DemoMaterialKind::kAlphaMap})
      files.push_back({materialPath(demoMaterialId(kind, side)), bitmapMaterialFile(demoPicture(kind, side))});
    files.push_back({materialPath(demoMaterialId(DemoMaterialKind::kTinted, side)), alphaMaterialFile(demoGlow(side))});
    AnimatedMaterialSource animation;
    animation.rate = AnimatedMaterialSource::Rate::kSecondsPerFrame;
    animation.value = kDemoSecondsPerFrame;
    for (int32_t frame = 0; frame < kDemoFrames; ++frame) {
      // The animation refers to its frames by number, so each is also stored as a material of its
      // own under the same demoFrameId.
      animation.frames.push_back(int32_t(demoFrameId(side, frame)));
      files.push_back({materialPath(demoFrameId(side, frame)), bitmapMaterialFile(animationFrame(side, frame))});
    }
    files.push_back({materialPath(demoMaterialId(DemoMaterialKind::kAnimated, side)), animatedMaterialFile(animation)});
  }
  for (const Placeholder& group : kPlaceholders)
    for (uint32_t id = group.first; id <= group.last; ++id) files.push_back(placeholderFile(id, group.shape, group.side));
  files.push_back({"game\\texpage.iff", texturePageFile()});
  return files;
}

void addDemoMaterials(TreWriter& archive) {
  // The temporary list lives until the loop ends and its elements are not used again, so the bytes
  // can be moved out.
  for (DemoMaterialFile& file : demoMaterialFiles()) archive.add(file.path, std::move(file.bytes));
}

std::vector<DemoTextFile> demoTextureTextFiles() {
  // A shot of each view, the first twice so that the animations are seen
  // to move; Space turns the view.
  auto script = [](const std::string& prefix) {
    // Space goes down and up in separate frames, and the next shot follows two frames after the
    // release. The quit at 22 comes before the limit of 40 frames that both start files set.
    return "# Screen shots of the texture test page.\n"
           "4 shot " + prefix + "-1-kinds.bmp\n"
           "12 shot " + prefix + "-2-kinds-later.bmp\n"
           "13 key 57 down\n14 key 57 up\n"
           "16 shot " + prefix + "-3-flight.bmp\n"
           "17 key 57 down\n18 key 57 up\n"
           "20 shot " + prefix + "-4-appearances.bmp\n"
           "22 quit 0\n";
  };
  // The names after headlessScript= have to match the last two entries, and each prefix keeps the
  // shots of one run from overwriting those of the other.
  return {
      {"textures.rsp", "# The texture test page; Space turns the view, Escape closes it.\ntestPage=textures\n"},
      {"textures-shots.rsp",
       "# The texture test page headless, with screen shots textures-*.bmp.\n"
       "hostBackend=headless\ntestPage=textures\nheadlessScript=textures.txt\nheadlessFrames=40\n"},
      {"textures-small.rsp",
       "# The same with 256 KB of texture memory: textures are evicted and made\n"
       "# again every frame; the shots textures-small-*.bmp look the same.\n"
       "hostBackend=headless\ntestPage=textures\ntextureMemoryKb=256\nheadlessScript=textures-small.txt\n"
       "headlessFrames=40\n"},
      {"textures.txt", script("textures")},
      {"textures-small.txt", script("textures-small")},
  };
}

}  // namespace databuild
