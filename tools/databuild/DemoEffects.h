// The demo's effect data: the materials the effect factory of the flight
// (TrailObject::createEffect) and the particle systems draw with, the flash
// sample, particle-system types, and the test page "effects"
// (src/game/frontend/EffectsPage) that shows them:
// - 5000 the flash (4 frames 5050 to 5053), 4000 the engine puff (4001 to
//   4004), 6000 the marker (6001 to 6004): animations, so that untimed
//   trails end on their last frame;
// - 4500 the missile ribbon and 4400 the smoke puff: glows through an alpha
//   map;
// - 8300 to 8303 the fire sprites of the particle systems (a type names
//   300 to 303 and finds them 8000 above);
// - sample 99, the flash's crackle;
// - "game\effects.iff": FORM EFCT of two particle types (FORM PART), a fire
//   burst of points and sprites, and a smoke plume with a fountain.
// The shockwave rings 500 to 502 and the spark 7100 are the material
// placeholders' (DemoMaterials).
//
// Start files: "effects.rsp" (the page) and "effects-shots.rsp" with the
// script "effects.txt" (headless, screen shots effects-*.bmp).
#pragma once

#include <cstdint>
#include <vector>

#include "databuild/DemoData.h"
#include "databuild/ParticleWriter.h"
#include "databuild/TreWriter.h"

namespace databuild {

constexpr int32_t kFlashMaterialId = 5000;
constexpr int32_t kPuffMaterialId = 4000;
constexpr int32_t kMarkerMaterialId = 6000;
constexpr int32_t kRibbonMaterialId = 4500;
constexpr int32_t kSmokeMaterialId = 4400;
constexpr int32_t kFireSpriteId = 300;
constexpr int32_t kFireSpriteCount = 4;
constexpr int32_t kSpriteCacheOffset = 8000;
constexpr int32_t kFlashSampleNumber = 99;
constexpr const char* kEffectsFileName = "effects";

// The two particle types of "game\effects.iff", in order.
std::vector<ParticleTypeSource> demoParticleTypes();
void addDemoEffects(TreWriter& archive);
std::vector<DemoTextFile> demoEffectsTextFiles();

}  // namespace databuild
