#include "databuild/DemoExplosions.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "databuild/DemoEffects.h"
#include "databuild/MaterialWriter.h"

namespace databuild {

namespace {

constexpr int32_t kSparkMaterialId = 7100;
constexpr int32_t kShipObjectType = 29;

SpriteParticles sprites(int32_t count, float minLife, float maxLife, float startSize, float endSize, int32_t first,
                        int32_t last) {
  SpriteParticles s;
  s.range = ParticleRange{count, minLife, maxLife};
  s.startSize = startSize;
  s.endSize = endSize;
  s.firstMaterial = first;
  s.lastMaterial = last;
  s.startFrameRate = 6.0f;
  s.endFrameRate = 2.0f;
  s.rotationMode = 5;
  return s;
}

ExplosionTypeSource type(int32_t id, float mass, float drift) {
  ExplosionTypeSource t;
  t.id = id;
  t.mass = mass;
  t.sample = -1;
  t.scale = std::array<float, 4>{1.0f, 1.0f, 1.0f, drift};
  return t;
}

// A round glow of the colour, opaque in the middle and clear at the rim.
AlphaMaterialSource fireGlow(int32_t red, int32_t green, int32_t blue, double softness) {
  constexpr int32_t kSide = 32;
  AlphaMaterialSource source;
  source.width = source.height = kSide;
  source.red = red;
  source.green = green;
  source.blue = blue;
  for (int32_t y = 0; y < kSide; ++y)
    for (int32_t x = 0; x < kSide; ++x) {
      const double dx = (x + 0.5) / kSide - 0.5, dy = (y + 0.5) / kSide - 0.5;
      const double r = std::sqrt(dx * dx + dy * dy) * 2.0;
      const double cover = std::clamp(1.0 - std::pow(r, softness), 0.0, 1.0);
      source.alpha.push_back(uint8_t(std::lround(255.0 * (1.0 - cover))));
    }
  return source;
}

constexpr int32_t kFireFirst = kFireSpriteId;
constexpr int32_t kFireLast = kFireSpriteId + kFireSpriteCount - 1;

}  // namespace

ExplosionFileSource demoExplosions() {
  ExplosionFileSource file;
  file.materialForms = {{{kFireFirst, kFireLast}, {kSparkMaterialId, kSparkMaterialId}},
                        {{kSmokeMaterialId, kSmokeMaterialId}}};
  file.sampleForms = {{kFlashSampleNumber}};

  // 1: the first burst when a ship is destroyed: a flash of points and flame.
  ExplosionTypeSource burst = type(1, 2.0f, 0.2f);
  burst.particles.pixels = ParticleRange{60, 0.3f, 0.8f};
  burst.particles.sprites = sprites(8, 0.3f, 0.6f, 2.0f, 6.0f, kFireFirst, kFireLast);
  burst.particles.control = ParticleControl{1, 0.2f, 1.0f, 6.0f, 16.0f, 0.0f, 0.0f};

  // 2: the final fireball, with the crackle, throwing secondary fireballs.
  ExplosionTypeSource fireball = type(2, 5.0f, 0.5f);
  fireball.sample = kFlashSampleNumber;
  fireball.generator = 4;
  fireball.particles.pixels = ParticleRange{220, 0.8f, 2.2f};
  fireball.particles.sprites = sprites(30, 0.6f, 1.4f, 4.0f, 14.0f, kFireFirst, kFireLast);
  fireball.particles.generators = ParticleRange{5, 0.3f, 0.9f};
  // From the centre, so that the generators fly out too (a generator takes
  // its direction from its start position, which is the centre).
  fireball.particles.control = ParticleControl{1, 0.0f, 0.0f, 8.0f, 22.0f, 0.0f, 0.0f};

  // 3: an armour hit: a spray of sparks.
  ExplosionTypeSource sparks = type(3, 0.5f, 0.0f);
  sparks.particles.pixels = ParticleRange{24, 0.2f, 0.5f};
  SpriteParticles spark = sprites(6, 0.2f, 0.5f, 0.8f, 0.2f, kSparkMaterialId, kSparkMaterialId);
  spark.rotationMode = 0;
  spark.minSpin = -6.0f;
  spark.maxSpin = 6.0f;
  sparks.particles.sprites = spark;
  sparks.particles.control = ParticleControl{1, 0.0f, 0.3f, 10.0f, 25.0f, 0.0f, 0.0f};

  // 4: a secondary fireball, started where the fireball's generators die.
  ExplosionTypeSource secondary = type(4, 1.0f, 0.0f);
  secondary.particles.pixels = ParticleRange{40, 0.4f, 1.0f};
  secondary.particles.sprites = sprites(10, 0.4f, 0.9f, 2.0f, 7.0f, kFireFirst, kFireLast);
  secondary.particles.control = ParticleControl{1, 0.2f, 1.0f, 3.0f, 9.0f, 0.0f, 0.0f};

  // 5: the smoke a wreckage piece trails for a few seconds.
  ExplosionTypeSource smoke = type(5, 0.5f, 1.0f);
  SpriteParticles puffs = sprites(12, 0.8f, 1.6f, 1.0f, 5.0f, kSmokeMaterialId, kSmokeMaterialId);
  puffs.rotationMode = 0;
  puffs.minSpin = -1.0f;
  puffs.maxSpin = 1.0f;
  smoke.particles.sprites = puffs;
  smoke.particles.fountains = ParticleRange{1, 3.0f, 5.0f};
  smoke.particles.control = ParticleControl{2, 0.0f, 0.5f, 0.0f, 0.0f, 0.5f, 1.5f};

  // 6: a missile's burst.
  ExplosionTypeSource pop = type(6, 1.0f, 0.3f);
  pop.particles.pixels = ParticleRange{80, 0.3f, 1.0f};
  pop.particles.sprites = sprites(12, 0.3f, 0.7f, 1.5f, 6.0f, kFireFirst, kFireLast);
  pop.particles.control = ParticleControl{1, 0.0f, 0.5f, 6.0f, 14.0f, 0.0f, 0.0f};

  // 18: the blast beside the ship as the pilot ejects (the eject screen).
  ExplosionTypeSource eject = burst;
  eject.id = 18;

  file.types = {burst, fireball, sparks, secondary, smoke, pop, eject};
  return file;
}

std::vector<DebrisSetSource> demoDebris() {
  const auto ship = [](int32_t shipType, std::vector<DebrisPieceSource> pieces) {
    DebrisSetSource set;
    set.objectType = kShipObjectType;
    set.key = shipType;
    set.pieces = std::move(pieces);
    return set;
  };
  return {
      ship(0, {{"enginepod", 1.0f, 2.0f, 12.0f, 5},
               {"enginepod", 1.0f, 2.0f, 10.0f, 0},
               {"lancerarm", 1.0f, 1.0f, 16.0f, 5}}),
      ship(1, {{"boosterpack", 1.0f, 2.0f, 10.0f, 5}, {"lancerarm", 0.8f, 1.0f, 14.0f, 0}}),
      ship(2, {{"lancerarm", 1.0f, 1.0f, 15.0f, 5},
               {"lancerarm", 1.0f, 1.0f, 12.0f, 0},
               {"enginepod", 1.0f, 2.0f, 9.0f, 5}}),
      ship(3, {{"radardish", 1.0f, 3.0f, 8.0f, 5},
               {"enginepod", 1.2f, 2.0f, 10.0f, 0},
               {"enginepod", 1.2f, 2.0f, 11.0f, 5}}),
  };
}

void addDemoExplosions(TreWriter& archive) {
  // The fire sprites under their own ids as well: a rasterizer that answers
  // the probe looks for no variants 8000 above (the effects' fire).
  const int32_t fire[kFireSpriteCount][3] = {{255, 250, 200}, {255, 190, 60}, {230, 90, 30}, {110, 100, 100}};
  for (int32_t i = 0; i < kFireSpriteCount; ++i)
    archive.add(materialPath(uint32_t(kFireFirst + i)),
                alphaMaterialFile(fireGlow(fire[i][0], fire[i][1], fire[i][2], 1.2 + 0.4 * i)));
  archive.add(explosionPath(), explosionFile(demoExplosions()));
  archive.add(debrisPath(), debrisFile(demoDebris()));
}

}  // namespace databuild
