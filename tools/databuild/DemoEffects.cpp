/*
 * Draws the demo's effect sprites by formula, synthesizes the flash's sound and describes two
 * particle types, then packs them into the archive. addDemoEffects drives the work: addAnimation
 * turns one glow into a run of frames plus the animation that names them, while ribbon and glow
 * give the single materials. The particle types refer to their fire sprites by id only, so the ids
 * in demoParticleTypes and those addDemoEffects writes have to stay in step.
 */
#include "databuild/DemoEffects.h"

#include <algorithm>
#include <cmath>

#include "databuild/MaterialWriter.h"
#include "databuild/SampleWriter.h"

namespace databuild {

namespace {

constexpr int32_t kSide = 32;
// At least 2, because addAnimation divides by kFrames - 1; each further frame also takes one more
// id after the frame base.
constexpr int32_t kFrames = 4;
constexpr float kFramesPerSecond = 12.0f;

struct Rgb3 {
  int32_t r, g, b;
};

// A round glow of the colour: opaque in the middle, clear at the rim; the
// softness shapes the fall-off, the hole clears a ring's middle.
AlphaMaterialSource glow(Rgb3 colour, double softness, double hole = 0.0) {
  AlphaMaterialSource source;
  source.width = source.height = kSide;
  source.red = colour.r;
  source.green = colour.g;
  source.blue = colour.b;
  for (int32_t y = 0; y < kSide; ++y)
    for (int32_t x = 0; x < kSide; ++x) {
      // Measured at pixel centres: r is near 0 in the middle, near 1 at the middle of a side and
      // about 1.37 in the corner pixels, where the power exceeds 1 and the clamp holds the cover
      // at 0.
      const double dx = (x + 0.5) / kSide - 0.5, dy = (y + 0.5) / kSide - 0.5;
      const double r = std::sqrt(dx * dx + dy * dy) * 2.0;
      double cover = std::clamp(1.0 - std::pow(r, softness), 0.0, 1.0);
      // Falls linearly to nothing at the centre and meets the plain glow without a step at r =
      // hole. With a hole of 0 the test never holds, so nothing is divided by zero.
      if (r < hole) cover *= r / hole;
      // The map is stored inverted: a cover of 1 writes 0 and a cover of 0 writes 255.
      source.alpha.push_back(uint8_t(std::lround(255.0 * (1.0 - cover))));
    }
  return source;
}

// A ribbon: bright along its middle, clear at its edges, fading along it.
AlphaMaterialSource ribbon() {
  AlphaMaterialSource source;
  source.width = source.height = kSide;
  source.red = 255;
  source.green = 170;
  source.blue = 60;
  for (int32_t y = 0; y < kSide; ++y)
    for (int32_t x = 0; x < kSide; ++x) {
      const double across = std::fabs((y + 0.5) / kSide - 0.5) * 2.0;
      const double along = (x + 0.5) / kSide;
      // The far end keeps about 0.31 of the cover along the middle line, so the ribbon thins out
      // there but does not vanish.
      const double cover = std::clamp((1.0 - across * across) * (1.0 - 0.7 * along), 0.0, 1.0);
      source.alpha.push_back(uint8_t(std::lround(255.0 * (1.0 - cover))));
    }
  return source;
}

// Frames first + 1 .. first + 4 of a glow that shrinks and cools, and the
// animation at first.
void addAnimation(TreWriter& archive, int32_t first, int32_t frameBase, Rgb3 hot, Rgb3 cool, double hole) {
  AnimatedMaterialSource animation;
  animation.rate = AnimatedMaterialSource::Rate::kFramesPerSecond;
  animation.value = kFramesPerSecond;
  for (int32_t frame = 0; frame < kFrames; ++frame) {
    // Runs 0, 1/3, 2/3, 1, so the first frame has exactly the hot colour and the last exactly the
    // cool one. The flash's green goes 255, 216, 178, 140, fractions cut off.
    const double t = double(frame) / (kFrames - 1);
    const Rgb3 colour{int32_t(hot.r + (cool.r - hot.r) * t), int32_t(hot.g + (cool.g - hot.g) * t),
                      int32_t(hot.b + (cool.b - hot.b) * t)};
    const int32_t id = frameBase + frame;
    // The exponent climbs from 1.5 to 3.5 over the frames; halfway out (r = 0.5, no hole) that
    // takes the cover from about 0.65 to 0.91.
    archive.add(materialPath(uint32_t(id)), alphaMaterialFile(glow(colour, 1.5 + t * 2.0, hole)));
    animation.frames.push_back(id);
  }
  archive.add(materialPath(uint32_t(first)), animatedMaterialFile(animation));
}

// A short crackle: noise under a fast decay.
SampleSpec crackle() {
  std::vector<int16_t> samples;
  // A fixed seed makes each build write the same samples.
  uint32_t seed = 99;
  // 8820 samples, 0.4 s at 22050 a second.
  const int32_t count = 22050 * 2 / 5;
  for (int32_t i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    const double noise = double(int32_t(seed >> 16) & 0x7fff) / 16383.5 - 1.0;
    // Down to about 0.03 at the last sample, so the sound ends without an audible cut.
    const double decay = std::exp(-double(i) / 2500.0);
    samples.push_back(int16_t(std::lround(noise * decay * 20000.0)));
  }
  return pcmSample(samples, 1, 22050);
}

}  // namespace

std::vector<ParticleTypeSource> demoParticleTypes() {
  ParticleTypeSource fire;
  fire.pixels = ParticleRange{160, 0.6f, 1.8f};
  SpriteParticles flames;
  flames.range = ParticleRange{24, 0.5f, 1.2f};
  flames.startSize = 3.0f;
  flames.endSize = 9.0f;
  flames.firstMaterial = kFireSpriteId;
  flames.lastMaterial = kFireSpriteId + kFireSpriteCount - 1;
  flames.startFrameRate = 6.0f;
  flames.endFrameRate = 2.0f;
  flames.rotationMode = 5;
  fire.sprites = flames;
  fire.generators = ParticleRange{4, 1.5f, 2.0f};
  fire.control = ParticleControl{1, 0.5f, 2.0f, 6.0f, 18.0f, 0.0f, 0.0f};

  ParticleTypeSource smoke;
  SpriteParticles puffs;
  puffs.range = ParticleRange{20, 1.0f, 2.5f};
  puffs.startSize = 2.0f;
  puffs.endSize = 7.0f;
  // Only the last two fire sprites, the dark orange and the grey one.
  puffs.firstMaterial = kFireSpriteId + 2;
  puffs.lastMaterial = kFireSpriteId + 3;
  puffs.startFrameRate = 1.0f;
  puffs.endFrameRate = 1.0f;
  puffs.rotationMode = 0;
  puffs.minSpin = -1.5f;
  puffs.maxSpin = 1.5f;
  smoke.sprites = puffs;
  smoke.fountains = ParticleRange{1, 4.0f, 4.0f};
  smoke.control = ParticleControl{2, 0.0f, 1.0f, 0.0f, 0.0f, 2.0f, 5.0f};
  return {fire, smoke};
}

void addDemoEffects(TreWriter& archive) {
  addAnimation(archive, kFlashMaterialId, 5050, {255, 255, 220}, {255, 140, 40}, 0.0);
  addAnimation(archive, kPuffMaterialId, 4001, {160, 200, 255}, {60, 80, 140}, 0.0);
  addAnimation(archive, kMarkerMaterialId, 6001, {80, 255, 120}, {20, 160, 60}, 0.6);
  archive.add(materialPath(kRibbonMaterialId), alphaMaterialFile(ribbon()));
  archive.add(materialPath(kSmokeMaterialId), alphaMaterialFile(glow({150, 150, 160}, 1.2)));
  // DemoExplosions.cpp writes the same four colours and softness values under the ids without the
  // offset; change both together or the fire looks different depending on which set is found.
  const Rgb3 fire[kFireSpriteCount] = {{255, 250, 200}, {255, 190, 60}, {230, 90, 30}, {110, 100, 100}};
  for (int32_t i = 0; i < kFireSpriteCount; ++i)
    archive.add(materialPath(uint32_t(kFireSpriteId + kSpriteCacheOffset + i)),
                alphaMaterialFile(glow(fire[i], 1.2 + 0.4 * i)));
  archive.add(samplePath(kFlashSampleNumber), writeSample(crackle()));

  IffForm effects("EFCT");
  for (const ParticleTypeSource& type : demoParticleTypes()) addParticleType(effects, type);
  archive.add(std::string("game\\") + kEffectsFileName + ".iff", effects.bytes());
}

std::vector<DemoTextFile> demoEffectsTextFiles() {
  return {
      {"effects.rsp", "# The effects test page; Space starts the burst again, Escape closes it.\ntestPage=effects\n"},
      {"effects-shots.rsp",
       "# The effects test page headless, with screen shots effects-*.bmp.\n"
       "hostBackend=headless\ntestPage=effects\nheadlessScript=effects.txt\nheadlessFrames=40\n"},
      {"effects.txt",
       "# Screen shots of the effects test page: the burst young and older.\n"
       "6 shot effects-1-burst.bmp\n"
       "20 shot effects-2-later.bmp\n"},
  };
}

}  // namespace databuild
