/*
 * Builds the demo's missile data in memory and adds it to an archive: a table of 28 types, four
 * meshes and three synthesised sounds. The table starts as 28 seekers and then has single entries
 * replaced; the mine and rocket builders also start from a seeker and change what differs. The
 * appearance names and launch sample numbers written into the types are the ones addDemoMissiles
 * stores its files under, so a change on one side needs the other. The noise in the sounds comes
 * from fixed seeds and repeats from build to build.
 */
#include "databuild/DemoMissiles.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "databuild/AppearanceWriter.h"
#include "databuild/MaterialWriter.h"
#include "databuild/MeshGeometry.h"
#include "databuild/SampleWriter.h"

namespace databuild {

namespace {

constexpr uint32_t kRate = 22050;
constexpr double kTwoPi = 6.283185307179586;
const uint32_t kBodyGrey = colorMaterialId(200, 200, 190);
const uint32_t kFinRed = colorMaterialId(200, 40, 30);
const uint32_t kMineDark = colorMaterialId(70, 70, 60);

// Noise through a falling band: a launch's whoosh or the chaff's hiss.
SampleSpec whoosh(double from, double to, double seconds, uint32_t seed) {
  std::vector<int16_t> samples;
  const int32_t count = int32_t(seconds * kRate);
  double phase = 0.0;
  uint32_t state = seed;
  for (int32_t i = 0; i < count; ++i) {
    const double t = double(i) / count;
    // The phase is summed step by step because the pitch changes: each sample adds the turn for
    // its own frequency, so the glide has no jumps. With from 200 and to 80, the step halfway
    // through is that of 140 Hz.
    phase += kTwoPi * (from + (to - from) * t) / kRate;
    // A linear congruential step on unsigned 32-bit values, where overflow wraps by definition.
    // Bits 16 to 30 give 0 to 32767, which the next line maps to -1 to 1.
    state = state * 214013u + 2531011u;
    const double noise = double((state >> 16) & 0x7fff) / 16383.5 - 1.0;
    // The first 200 samples, about 9 ms, ramp up from silence so that the sound starts without a
    // click; the exponential leaves about 5 percent at the end.
    const double envelope = std::exp(-3.0 * t) * std::min(1.0, i / 200.0);
    // The weights 0.6 and 0.4 add up to 1 and the envelope stays at or below 1, so no value passes
    // 12000 and it fits in 16 bits.
    samples.push_back(int16_t(std::lround((0.6 * noise + 0.4 * std::sin(phase)) * envelope * 12000.0)));
  }
  return pcmSample(samples, 1, kRate);
}

MissileTypeSource seeker(int32_t nameId, float speed, float turn, int32_t flags) {
  MissileTypeSource type;
  type.nameId = nameId;
  type.sound = kDemoMissileSampleBase + 1;
  type.speed = speed;
  type.lifetime = 6.0f;
  type.lockRange = 15000.0f;
  type.yawRate = turn;
  type.pitchRate = turn;
  type.acceleration = 3000.0f;
  type.lockTime = 1.5f;
  type.damage = 60.0f;
  type.roll = 4.0f;
  type.launchExplosion = 0;
  type.deathExplosion = 1;
  type.finalExplosion = 2;
  type.trailKind = 2;
  type.flags = flags;
  type.refireDelay = 1.0f;
  type.decoySusceptibility = 0.6f;
  type.seekerCone = 40.0f;
  type.appearance = "seeker";
  return type;
}

MissileTypeSource mine(int32_t nameId) {
  // Fields not set below keep the seeker's values, among them the lock range of 15000, the three
  // explosions and the refire delay of 1 s.
  MissileTypeSource type = seeker(nameId, 0.0f, 0.0f, kMissileRearLaunch);
  type.sound = kDemoMissileSampleBase;
  type.lifetime = 60.0f;
  type.acceleration = 0.0f;
  type.lockTime = 0.0f;
  type.damage = 120.0f;
  type.roll = 1.0f;
  type.trailKind = 0;
  type.decoySusceptibility = 0.0f;
  type.appearance = "mine";
  return type;
}

MissileTypeSource rocket(int32_t nameId) {
  // Zero turn rates and no seeker flag make a type that flies straight; the acceleration of 3000
  // is still the seeker's.
  MissileTypeSource type = seeker(nameId, 4000.0f, 0.0f, 0);
  type.sound = kDemoMissileSampleBase;
  type.lifetime = 4.0f;
  type.lockTime = 0.0f;
  type.damage = 40.0f;
  type.trailKind = 1;
  type.refireDelay = 0.4f;
  type.decoySusceptibility = 0.0f;
  type.appearance = "rocket";
  return type;
}

}  // namespace

MissileTableSource demoMissileTypes() {
  MissileTableSource table;
  constexpr int32_t kNameBase = 160;
  // Fills the whole table first, so that numbers not replaced below are still complete types.
  // Speed repeats after five entries and turn rate after four: entry 9 gets 2500 + 400 = 2900 and
  // 60 + 5 = 65.
  for (int32_t i = 0; i < 28; ++i)
    table.types[size_t(i)] = seeker(kNameBase + i, 2500.0f + 100.0f * float(i % 5), 60.0f + 5.0f * float(i % 4),
                                    kMissileSeeker);
  table.types[0] = mine(kNameBase);
  table.types[17] = mine(kNameBase + 17);
  table.types[1] = rocket(kNameBase + 1);
  table.types[2] = seeker(kNameBase + 2, 2800.0f, 80.0f, kMissileSeeker | kMissileRearAspect);
  table.types[3] = seeker(kNameBase + 3, 3000.0f, 70.0f, kMissileSeeker | kMissileRange);
  table.types[3].lockRange = 8000.0f;
  table.types[4] = rocket(kNameBase + 4);
  table.types[4].appearance = "cluster";
  table.types[4].lifetime = 3.0f;
  // An index into this same table. The split time has to stay below the cluster's own lifetime of
  // 3 s for the sub-missiles to appear.
  table.types[4].subMissileType = 5;
  table.types[4].splitTime = 0.6f;
  table.types[4].subMissileCount = 4;
  table.types[5] = rocket(kNameBase + 5);
  table.types[5].speed = 3000.0f;
  table.types[5].lifetime = 2.0f;
  table.types[5].damage = 15.0f;
  table.types[6] = seeker(kNameBase + 6, 2600.0f, 90.0f, kMissileSelfSearch | kMissileSide);
  // A heavy torpedo that needs no lock, fired at a capital ship's parts.
  table.types[kDemoTorpedo] = seeker(kNameBase + kDemoTorpedo, 1800.0f, 40.0f, kMissileSeeker | kMissileComponent);
  table.types[kDemoTorpedo].lockRange = 1500.0f;
  table.types[kDemoTorpedo].lockTime = 0.0f;
  table.types[kDemoTorpedo].damage = 400.0f;
  table.types[26] = rocket(kNameBase + 26);
  table.types[26].speed = 2500.0f;
  return table;
}

MissileSystemSource demoMissileRack(std::vector<std::pair<int32_t, int32_t>> loads, int32_t decoys) {
  MissileSystemSource rack;
  rack.decoys = decoys;
  rack.loads = std::move(loads);
  return rack;
}

void addDemoMissiles(TreWriter& archive) {
  archive.add(missilePath(), missileFile(demoMissileTypes()));
  archive.add(appearancePath("rocket"),
              appearanceFile(AppearanceSource::meshOf(missileMesh("rocket", 2.0f, kBodyGrey, kFinRed))));
  archive.add(appearancePath("seeker"),
              appearanceFile(AppearanceSource::meshOf(missileMesh("seeker", 3.0f, kBodyGrey, kFinRed))));
  archive.add(appearancePath("cluster"),
              appearanceFile(AppearanceSource::meshOf(missileMesh("cluster", 3.5f, kFinRed, kBodyGrey))));
  archive.add(appearancePath("mine"),
              appearanceFile(AppearanceSource::meshOf(pyramidMesh("mine", 1.5f, 1.5f, kMineDark))));
  archive.add(samplePath(kDemoMissileSampleBase), writeSample(whoosh(200.0, 80.0, 0.5, 7)));
  archive.add(samplePath(kDemoMissileSampleBase + 1), writeSample(whoosh(600.0, 150.0, 0.6, 11)));
  archive.add(samplePath(kDemoChaffSample), writeSample(whoosh(3000.0, 2000.0, 0.4, 23)));
}

}  // namespace databuild
