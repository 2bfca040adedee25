// The demo's bullet types ("game\bullet.iff"), their glowing quad materials
// (kDemoBulletMaterialBase + 0 to 5), their fire sounds (samples
// kDemoBulletSampleBase + 0 to 2) and the guns of the demo ships.
//
//   0 to 2   red, green and blue lasers: fast quads, 1 energy for 8 damage
//   3        a mass-driver slug: the "lancerarm" shape, fixed damage (ammunition)
//   4        a plasma bolt that charges for 1.5 s
//   5 to 22  variants of those in the six colours
#pragma once

#include <cstdint>

#include "databuild/BulletWriter.h"
#include "databuild/TreWriter.h"

namespace databuild {

constexpr int32_t kDemoBulletMaterialBase = 7300;
constexpr int32_t kDemoBulletMaterials = 6;
constexpr int32_t kDemoBulletSampleBase = 110;
// The types the demo ships carry.
constexpr int32_t kDemoRedLaser = 0;
constexpr int32_t kDemoGreenLaser = 1;
constexpr int32_t kDemoBlueLaser = 2;
constexpr int32_t kDemoSlug = 3;
constexpr int32_t kDemoPlasma = 4;

BulletFileSource demoBulletTypes();
// FORM GUNS of two barrels of the type on the two hardpoints.
GunsSource demoGunPair(int32_t type, const char* left, const char* right, int32_t ammunition = 0);
void addDemoBullets(TreWriter& archive);

}  // namespace databuild
