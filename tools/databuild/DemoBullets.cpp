/*
 * Computes the demo's bullet types along with the glow materials and fire sounds they use, so no
 * outside art or recordings are read. A type refers to its material and sound by number, as an
 * offset from the two base constants. addDemoBullets writes files for those same offsets, so a new
 * colour or sound has to be added on both sides. demoGunPair stands apart and only describes a
 * pair of guns for a ship.
 */
#include "databuild/DemoBullets.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "databuild/MaterialWriter.h"
#include "databuild/SampleWriter.h"

namespace databuild {

namespace {

constexpr int32_t kSide = 16;
constexpr uint32_t kRate = 22050;
constexpr double kTwoPi = 6.283185307179586;

struct Colour {
  int32_t r, g, b;
};
// Red, green, blue, yellow, violet, white-hot: bright, so they read against
// the dark sky.
constexpr Colour kColours[kDemoBulletMaterials] = {{255, 70, 50},  {90, 255, 90},  {90, 160, 255},
                                                  {255, 230, 80}, {220, 110, 255}, {255, 250, 235}};

// A round dot: opaque in the middle, clear at the rim.
AlphaMaterialSource dot(Colour colour) {
  AlphaMaterialSource source;
  source.width = source.height = kSide;
  source.red = colour.r;
  source.green = colour.g;
  source.blue = colour.b;
  for (int32_t y = 0; y < kSide; ++y)
    for (int32_t x = 0; x < kSide; ++x) {
      // Pixel centres run from -0.46875 to 0.46875, so the dot is centred between the four middle
      // pixels.
      const double dx = (x + 0.5) / kSide - 0.5, dy = (y + 0.5) / kSide - 0.5;
      const double r = std::sqrt(dx * dx + dy * dy) * 2.0;
      // The corners lie outside the unit circle, where 1 - r * r is negative; the clamp keeps them
      // at 0.
      const double cover = std::clamp(1.0 - r * r, 0.0, 1.0);
      // Alpha is stored inverted, 0 for opaque and 255 for clear: the four middle pixels get 2 and
      // the corners 255.
      source.alpha.push_back(uint8_t(std::lround(255.0 * (1.0 - cover))));
    }
  return source;
}

// A falling tone with a quick decay: a laser's zap.
SampleSpec zap(double from, double to, double seconds) {
  std::vector<int16_t> samples;
  const int32_t count = int32_t(seconds * kRate);
  double phase = 0.0;
  for (int32_t i = 0; i < count; ++i) {
    const double t = double(i) / count;
    // The phase is summed sample by sample because the frequency changes all the time; the wave
    // then stays continuous through the sweep.
    phase += kTwoPi * (from + (to - from) * t) / kRate;
    // The first 40 samples ramp up from silence, which avoids a click at the start, and the decay
    // falls to about 2 percent by the end.
    const double envelope = std::exp(-4.0 * t) * std::min(1.0, i / 40.0);
    samples.push_back(int16_t(std::lround(std::sin(phase) * envelope * 14000.0)));
  }
  return pcmSample(samples, 1, kRate);
}

// The base for all types; demoBulletTypes overrides fields for slugs and plasma. The colour must
// be 0 to 5, as materials exist only for those.
BulletTypeSource laser(int32_t number, int32_t colour) {
  BulletTypeSource type;
  type.number = number;
  type.sample = kDemoBulletSampleBase;
  type.speed = 1500.0f;  // 150 units a second
  type.range = 9000.0f;  // for 6 s
  type.energyPerShot = 1.0f;
  type.damage = 8.0f;
  type.refireDelay = 0.2f;
  type.appearanceKind = 1;
  type.material = uint32_t(kDemoBulletMaterialBase + colour);
  // A bolt a player sees across a dogfight: 3 units of glow.
  type.size = 3.0f;
  return type;
}

}  // namespace

BulletFileSource demoBulletTypes() {
  BulletFileSource file;
  for (int32_t i = 0; i < 23; ++i) {
    BulletTypeSource type = laser(i, i % kDemoBulletMaterials);
    // The kind repeats every five types and the colour every six: type 8 is a slug (8 % 5 = 3)
    // with colour 2. The case labels work because both constants are remainders below 5.
    switch (i % 5) {
      case kDemoSlug:
        type.appearanceKind = 0;
        type.appearance = "lancerarm";
        type.scale = 0.25f;
        type.fixedDamage = 1;
        type.damage = 15.0f;
        type.speed = 1200.0f;
        type.refireDelay = 0.35f;
        type.sample = kDemoBulletSampleBase + 1;
        break;
      // The range stays at the laser's 9000, so at speed 900 a bolt lasts 10 s where a laser lasts
      // 6.
      case kDemoPlasma:
        type.chargeValue = 1.5f;
        type.energyPerShot = 4.0f;
        type.damage = 30.0f;
        type.speed = 900.0f;
        type.size = 5.0f;
        type.spin = 180.0f;
        type.refireDelay = 0.5f;
        type.sample = kDemoBulletSampleBase + 2;
        break;
      default:
        // Later lasers grow a little heavier and slower.
        type.damage += float(i / 5) * 2.0f;
        // Integer division adds nothing for types 0 to 2; type 7 ends with damage 10 and size
        // 3.25, type 22 with 16 and 4.
        type.size += float(i / 5) * 0.25f;
        break;
    }
    file.types.push_back(type);
  }
  return file;
}

// Both barrels get the full ammunition figure; it is not split between them.
GunsSource demoGunPair(int32_t type, const char* left, const char* right, int32_t ammunition) {
  GunsSource guns;
  guns.system = {100.0f, 0.0f, 40.0f, 20.0f, 12.0f, 5.0f};
  guns.barrels = {{type, ammunition, left, "GUN "}, {type, ammunition, right, "GUN "}};
  return guns;
}

void addDemoBullets(TreWriter& archive) {
  for (int32_t i = 0; i < kDemoBulletMaterials; ++i)
    archive.add(materialPath(uint32_t(kDemoBulletMaterialBase + i)), alphaMaterialFile(dot(kColours[i])));
  archive.add(samplePath(kDemoBulletSampleBase), writeSample(zap(1800.0, 400.0, 0.18)));
  archive.add(samplePath(kDemoBulletSampleBase + 1), writeSample(zap(300.0, 90.0, 0.25)));
  // This one rises, from 500 to 1400, since zap takes its two pitches in either order.
  archive.add(samplePath(kDemoBulletSampleBase + 2), writeSample(zap(500.0, 1400.0, 0.4)));
  archive.add(bulletPath(), bulletFile(demoBulletTypes()));
}

}  // namespace databuild
