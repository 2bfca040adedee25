// The demo scene's shapes, materials and start files: the test page
// "scene" (src/game/frontend/ScenePage) shows them through a camera.
//
// Appearances (mesh\<name>.iff), each made at build time:
// - "hull": a detail appearance of three levels of a ship hull (about 500,
//   130 and 40 faces, from 0 to 60, 60 to 160 and beyond 160 units) with a
//   grey dot beyond 900 units;
// - "asteroid" (mesh version "0011"), "boulder" ("0009") and "missile"
//   ("0010"): older versions, read as the game reads old files;
// - "bubble": a sphere of two-sided faces through a glowing alpha map,
//   drawn translucent;
// - "blinker": a step appearance of three cubes; "pulsar": an animated
//   appearance of three shapes at 0.5 s a frame ("SEC ").
// Materials: 30001 hull plating, 30002 rock, 30003 engine metal (pictures
// 64 x 64), 30004 the bubble's glow (an alpha map).
//
// Start files: "scene.rsp" (the page, in a window when a display is there),
// "scene-shots.rsp" with the script "scene.txt" (headless, screen shots
// scene-*.bmp of each view).
#pragma once

#include <cstdint>
#include <vector>

#include "databuild/DemoAppearances.h"
#include "databuild/DemoData.h"
#include "databuild/TreWriter.h"

namespace databuild {

constexpr uint32_t kHullMaterialId = 30001;
constexpr uint32_t kRockMaterialId = 30002;
constexpr uint32_t kEngineMaterialId = 30003;
constexpr uint32_t kGlowMaterialId = 30004;

std::vector<DemoAppearance> demoSceneAppearances();
// The scene's materials and appearances.
void addDemoScene(TreWriter& archive);
std::vector<DemoTextFile> demoSceneTextFiles();

}  // namespace databuild
