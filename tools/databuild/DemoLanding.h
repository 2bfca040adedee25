// The demo's landing on a carrier (the landing sequence): the hangar
// "hangar" the ship flies into (a box seen from inside: its faces turned
// inward, the mouth at +z left open, so that the sequence's camera inside
// it sees the walls), and the sounds, sound effects 16-bit at 22050 Hz:
//   9    the autopilot engaged (a rising two-tone chirp)
//   79   the landing's approach into the hangar (a falling engine tone with
//        the rush of air)
#pragma once

#include <cstdint>
#include <vector>

#include "databuild/MeshGeometry.h"
#include "databuild/SampleWriter.h"
#include "databuild/TreWriter.h"

namespace databuild {

constexpr const char* kDemoHangarAppearance = "hangar";
// Half extents of the hangar (its bounding radius is about 47 units).
constexpr Vec3 kDemoHangarHalf{25.0f, 12.0f, 38.0f};

constexpr int32_t kDemoAutopilotSample = 9;
constexpr int32_t kDemoLandingSample = 79;

struct DemoLandingSound {
  int32_t number;
  SampleSpec spec;
};
std::vector<DemoLandingSound> demoLandingSounds();

// The hangar seen from inside.
MeshSource hangarMesh();

// The appearance and the two sounds.
void addDemoLanding(TreWriter& archive);

}  // namespace databuild
