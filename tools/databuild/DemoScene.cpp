/*
 * Makes the shapes and materials of a small 3D scene from formulas and constants. Small functions
 * choose a palette index or an alpha value for each texel, most of them from a hashed noise that
 * repeats exactly from run to run, and the mesh builders' shapes are joined into plain, detail,
 * step and animated appearances. Shapes and pictures meet only through the material ids, so a new
 * picture id used by a mesh also needs its file in addDemoScene().
 */
#include "databuild/DemoScene.h"

#include <algorithm>
#include <cmath>

#include "databuild/MaterialWriter.h"
#include "databuild/MeshGeometry.h"

namespace databuild {

namespace {

// Must be a power of two, because noise() wraps by masking with kSide - 1, and a multiple of the
// noise cells, 16 and 8.
constexpr int32_t kSide = 64;

// A deterministic value noise 0..1 over the texture (wraps at the side).
float noise(int32_t x, int32_t y, uint32_t seed) {
  // Unsigned products may overflow without harm. The mask wraps both ways: 64 becomes 0 and -1
  // becomes 63.
  uint32_t h = uint32_t(x & (kSide - 1)) * 374761393u + uint32_t(y & (kSide - 1)) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return float((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

// Blends the noise at the four corners of the texel's cell; x and y must not be negative. With
// cell 16, x = 24 lies halfway between corners 1 and 2, and x = 63 runs from corner 3 toward
// corner 4, which wraps to 0 so that the edges meet.
float smoothNoise(int32_t x, int32_t y, int32_t cell, uint32_t seed) {
  const int32_t cx = x / cell, cy = y / cell;
  const float fx = float(x % cell) / float(cell), fy = float(y % cell) / float(cell);
  const int32_t cells = kSide / cell;
  auto at = [&](int32_t i, int32_t j) { return noise((i % cells + cells) % cells, (j % cells + cells) % cells, seed); };
  const float top = at(cx, cy) * (1 - fx) + at(cx + 1, cy) * fx;
  const float bottom = at(cx, cy + 1) * (1 - fx) + at(cx + 1, cy + 1) * fx;
  return top * (1 - fy) + bottom * fy;
}

// A picture of 64 x 64 from a ramp of colours and a shade 0..1 per texel.
template <typename Shade>
BitmapMaterialSource rampPicture(Rgb dark, Rgb light, Shade shade) {
  BitmapMaterialSource source;
  source.width = source.height = kSide;
  // Dividing by 63 makes entry 0 the dark colour and entry 63 exactly the light one.
  for (int32_t i = 0; i < 64; ++i) {
    const float t = float(i) / 63.0f;
    source.palette.colors.push_back({uint8_t(dark.r + (light.r - dark.r) * t), uint8_t(dark.g + (light.g - dark.g) * t),
                                     uint8_t(dark.b + (light.b - dark.b) * t)});
  }
  source.palette.colors.push_back({230, 140, 30});  // 64: a warning stripe
  for (int32_t y = 0; y < kSide; ++y)
    for (int32_t x = 0; x < kSide; ++x) {
      // The shade arrives as a palette index. A negative one picks the stripe at 64; one above 63
      // is held at 63, so it cannot reach the stripe.
      const int32_t value = shade(x, y);
      source.pixels.push_back(uint8_t(value < 0 ? 64 : std::min(63, value)));
    }
  return source;
}

BitmapMaterialSource hullPlating() {
  return rampPicture({60, 66, 78}, {200, 205, 215}, [](int32_t x, int32_t y) {
    // Panels of 16 x 16 with dark seams, rivets, and a stripe.
    if (y >= 28 && y < 32) return -1;
    // Tested after the stripe, which therefore runs unbroken across the seams.
    if (x % 16 == 0 || y % 16 == 0) return 10;
    if ((x % 16 == 3 || x % 16 == 13) && (y % 16 == 3 || y % 16 == 13)) return 20;
    // At most 34 + 14 + 6 = 54, within the ramp; the last term lightens alternate panels like a
    // chessboard.
    return 34 + int32_t(smoothNoise(x, y, 16, 7) * 14.0f) + ((x / 16 + y / 16) % 2) * 6;
  });
}

BitmapMaterialSource rock() {
  return rampPicture({50, 40, 32}, {170, 150, 128}, [](int32_t x, int32_t y) {
    // The weights add up to 1, which keeps n in 0..1 and the index in 0..63.
    const float n = smoothNoise(x, y, 16, 3) * 0.5f + smoothNoise(x, y, 8, 5) * 0.3f + noise(x, y, 9) * 0.2f;
    return int32_t(n * 63.0f);
  });
}

BitmapMaterialSource engineMetal() {
  return rampPicture({30, 30, 36}, {150, 150, 170}, [](int32_t x, int32_t y) {
    // Stays between 10 and 50, so no texel turns into the stripe.
    return 20 + int32_t(std::fabs(std::sin(float(y) * 0.4f)) * 30.0f) + (x % 8 == 0 ? -10 : 0);
  });
}

AlphaMaterialSource glow() {
  AlphaMaterialSource source;
  source.width = source.height = kSide;
  source.red = 90;
  source.green = 200;
  source.blue = 255;
  for (int32_t y = 0; y < kSide; ++y)
    for (int32_t x = 0; x < kSide; ++x) {
      // Bands across the sphere, mostly clear.
      const float band = 0.5f + 0.5f * std::sin(float(y) * 0.3f + smoothNoise(x, y, 16, 11) * 3.0f);
      // Runs from 120 to 230 and so fits the byte.
      source.alpha.push_back(uint8_t(120 + band * 110.0f));
    }
  return source;
}

}  // namespace

std::vector<DemoAppearance> demoSceneAppearances() {
  AppearanceSource hull;
  hull.kind = AppearanceSource::Kind::kDetail;
  hull.children = {AppearanceSource::meshOf(hullMesh("hull_1", 1, kHullMaterialId, kEngineMaterialId)),
                   AppearanceSource::meshOf(hullMesh("hull_2", 2, kHullMaterialId, kEngineMaterialId)),
                   AppearanceSource::meshOf(hullMesh("hull_3", 3, kHullMaterialId, kEngineMaterialId))};
  // Pairs with the children by index: hull_2 takes over at 60, hull_3 at 160. A level added to one
  // list needs an entry in the other.
  hull.ranges = {0.0f, 60.0f, 160.0f};
  hull.hardpoints = std::vector<HardpointSource>{HardpointSource::at("gun_left", {-6, -0.3f, 2}),
                                                 HardpointSource::at("gun_right", {6, -0.3f, 2})};
  FarDotSource dot;
  dot.red = dot.green = 200;
  dot.blue = 210;
  dot.size = 3;
  // A squared distance: 810000 for 900 units.
  dot.threshold = 900.0f * 900.0f;
  hull.farDot = dot;

  AppearanceSource blinker;
  blinker.kind = AppearanceSource::Kind::kStep;
  for (const uint32_t color : {colorMaterialId(255, 60, 60), colorMaterialId(60, 255, 60), colorMaterialId(60, 60, 255)})
    blinker.children.push_back(AppearanceSource::meshOf(boxMesh("blink", {1, 1, 1}, color)));

  AppearanceSource pulsar;
  pulsar.kind = AppearanceSource::Kind::kAnim;
  pulsar.secondsPerFrame = 0.5f;
  pulsar.children = {AppearanceSource::meshOf(boxMesh("pulse_1", {1, 1, 1}, kRockMaterialId)),
                     AppearanceSource::meshOf(pyramidMesh("pulse_2", 2.0f, 2.0f, kHullMaterialId)),
                     AppearanceSource::meshOf(asteroidMesh("pulse_3", 1.2f, 5, kRockMaterialId))};

  return {
      {"hull", hull},
      {"asteroid", AppearanceSource::meshOf(asteroidMesh("asteroid", 6.0f, 1, kRockMaterialId), 11)},
      {"boulder", AppearanceSource::meshOf(asteroidMesh("boulder", 3.0f, 2, kRockMaterialId), 9)},
      {"missile", AppearanceSource::meshOf(missileMesh("missile", 4.0f, kEngineMaterialId, colorMaterialId(200, 40, 40)), 10)},
      {"bubble", AppearanceSource::meshOf(bubbleMesh("bubble", 16.0f, 16, 10, kGlowMaterialId))},
      {"blinker", blinker},
      {"pulsar", pulsar},
  };
}

void addDemoScene(TreWriter& archive) {
  archive.add(materialPath(kHullMaterialId), bitmapMaterialFile(hullPlating()));
  archive.add(materialPath(kRockMaterialId), bitmapMaterialFile(rock()));
  archive.add(materialPath(kEngineMaterialId), bitmapMaterialFile(engineMetal()));
  archive.add(materialPath(kGlowMaterialId), alphaMaterialFile(glow()));
  for (const DemoAppearance& appearance : demoSceneAppearances())
    archive.add(appearancePath(appearance.name), appearanceFile(appearance.source));
}

// Each Space press (code 57) is let go one frame later, and the new view is shot 5 frames after
// the press: 15 and 20, 21 and 26, 27 and 32. The first view is shot at 6 and again at 14 to show
// the step and animated shapes at two moments. The script quits at 36, before the 60 frames run
// out.
std::vector<DemoTextFile> demoSceneTextFiles() {
  return {
      {"scene.rsp", "# The 3D test page; Space turns the view, F toggles fog, Escape closes it.\ntestPage=scene\n"},
      {"scene-shots.rsp",
       "# The 3D test page headless, with screen shots scene-*.bmp of each view.\n"
       "hostBackend=headless\ntestPage=scene\nheadlessScript=scene.txt\nheadlessFrames=60\n"},
      {"scene.txt",
       "# Screen shots of the 3D test page: each view, the first twice.\n"
       "6 shot scene-1-models.bmp\n"
       "14 shot scene-2-models-later.bmp\n"
       "15 key 57 down\n16 key 57 up\n"
       "20 shot scene-3-detail-levels.bmp\n"
       "21 key 57 down\n22 key 57 up\n"
       "26 shot scene-4-asteroids-fog.bmp\n"
       "27 key 57 down\n28 key 57 up\n"
       "32 shot scene-5-translucent.bmp\n"
       "36 quit 0\n"},
  };
}

}  // namespace databuild
