// The demo's materials (mat\<id>.mat), drawn at build time, and the list the
// texture test page shows (game\texpage.iff).
//
// - 00000000, the default material: a magenta and black checker, 64 x 64.
// - Each kind at each side 1, 2, 4, ... 256 (id demoMaterialId(kind, side)):
//   an opaque picture (10000 + side), the same with colour 0 transparent
//   outside a ring (11000 + side), with one ALPH byte of 128 (12000 + side),
//   with an alpha map clearing from left to right (13000 + side), an orange
//   glow through an alpha map (SALF, 14000 + side), and a 4-frame animation
//   at 0.25 s a frame (15000 + side) of the frames 20000 + 10 x side + 0..3.
// - Distinct placeholders, each showing its number, for what the flight and
//   the cockpit load by number: 7100 (chaff), 500 to 502 (shockwaves), 800
//   to 827 (lens flares), 5002 to 5029 (sky objects), 905 to 933 (ship
//   pictures), 5 and 40 (gauges), 2003 and 2004 (briefing markers).
//
// The page list: FORM TXPG of FORM VIEW { CHUNK NAME title, CHUNK CELL
// {int32 pixels}, FORM ROW { CHUNK NAME label, CHUNK MATS {int32 ids} } ...,
// CHUNK APPR name ... } (a view lists materials in rows, or appearances).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "databuild/DemoData.h"
#include "databuild/MaterialWriter.h"
#include "databuild/TreWriter.h"

namespace databuild {

enum class DemoMaterialKind : int32_t {
  kOpaque = 0,
  kColor0Transparent = 1,
  kUniformAlpha = 2,
  kAlphaMap = 3,
  kTinted = 4,
  kAnimated = 5,
};
constexpr int32_t kDemoMaterialKinds = 6;
constexpr int32_t kDemoSides[] = {1, 2, 4, 8, 16, 32, 64, 128, 256};
constexpr uint32_t kDefaultMaterialId = 0;
constexpr float kDemoSecondsPerFrame = 0.25f;
constexpr int32_t kDemoFrames = 4;

constexpr uint32_t demoMaterialId(DemoMaterialKind kind, int32_t side) {
  return 10000u + 1000u * uint32_t(kind) + uint32_t(side);
}
constexpr uint32_t demoFrameId(int32_t side, int32_t frame) { return 20000u + 10u * uint32_t(side) + uint32_t(frame); }

// The placeholder ids, in the groups the page shows them.
struct DemoMaterialGroup {
  std::string label;
  std::vector<uint32_t> ids;
};
std::vector<DemoMaterialGroup> demoPlaceholderGroups();

// The demo's picture of that kind and side (kinds with a picture), and the
// glow of kTinted.
BitmapMaterialSource demoPicture(DemoMaterialKind kind, int32_t side);
AlphaMaterialSource demoGlow(int32_t side);

// Every material file and the page list, by archive path.
struct DemoMaterialFile {
  std::string path;
  std::vector<uint8_t> bytes;
};
std::vector<DemoMaterialFile> demoMaterialFiles();
void addDemoMaterials(TreWriter& archive);

// The response files and scripts that show the texture test page:
// "textures.rsp" (the page, in a window when a display is there),
// "textures-shots.rsp" and "textures-small.rsp" (headless, writing screen
// shots of each view with the card's texture memory as it is and at 256 KB;
// scripts "textures.txt" and "textures-small.txt").
std::vector<DemoTextFile> demoTextureTextFiles();

}  // namespace databuild
