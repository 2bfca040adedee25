// The demo's space background: the picture the star camera shows behind
// every flight view ("bgtest_r", the default of the game option
// "texturedSpaceBackground") and the picture the flight's debug keys switch
// it to (material 1505).
//
// "bgtest_r" (mesh\bgtest_r.iff) is a nebula: a patch of a sphere of
// radius 400 (4000 units at the star camera's scale 10, inside the far
// plane), 80 degrees wide and 50 high around +z, of two-sided faces
// painted with material 31001, whose colour 0 is transparent so the star
// field shows through its gaps. 1505 is the same cloud in other colours.
#pragma once

#include <cstdint>

#include "databuild/AppearanceWriter.h"
#include "databuild/MaterialWriter.h"
#include "databuild/TreWriter.h"

namespace databuild {

constexpr const char* kSkyBackgroundName = "bgtest_r";
constexpr uint32_t kSkyBackgroundMaterialId = 31001;
constexpr uint32_t kSkyDebugBackgroundMaterialId = 1505;

AppearanceSource skyBackgroundAppearance();
// The cloud picture over a ramp from dark to light (64 x 64, colour 0
// transparent).
BitmapMaterialSource skyCloudPicture(Rgb dark, Rgb light);
void addDemoSky(TreWriter& archive);

}  // namespace databuild
