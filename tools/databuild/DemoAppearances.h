// The demo's appearance files (mesh\<name>.iff), one of each kind the
// factory reads:
// - "cube" and "prism" (an L-shaped prism): meshes;
// - "fighter": a detail appearance of two meshes with hardpoints ("gun_left",
//   "gun_right", "engine") and a collision tree computed from its first mesh;
// - "beacon": a step appearance of three meshes; "spinner": an animated
//   appearance of two meshes at 4 frames a second;
// - "nothing": EMPT; "alias": a NAME form naming "fighter"; "wrapped": a
//   version wrapper "0001" around a mesh;
// - "adecoy" and "cdecoy": the decoys the flight loads by name.
// Faces are painted with the demo's materials and flat colours.
#pragma once

#include <string>
#include <vector>

#include "databuild/AppearanceWriter.h"
#include "databuild/TreWriter.h"

namespace databuild {

struct DemoAppearance {
  std::string name;
  AppearanceSource source;
};

std::vector<DemoAppearance> demoAppearances();
std::vector<std::string> demoAppearanceNames();
void addDemoAppearances(TreWriter& archive);

}  // namespace databuild
