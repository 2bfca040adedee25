/*
 * Builds the hangar and the two sounds of the landing and writes them to the archive. The hangar
 * is an ordinary box mesh reworked face by face, which relies on the order in which boxMesh lists
 * its faces. Both the mesh and the sounds are generated anew on each call, with no state kept
 * between calls.
 */
#include "databuild/DemoLanding.h"

#include <algorithm>
#include <cmath>

#include "databuild/AppearanceWriter.h"
#include "databuild/MaterialWriter.h"
#include "databuild/ToneSweep.h"

namespace databuild {

namespace {

using tone::edges;
using tone::sweep;

constexpr uint32_t kWallGrey = colorMaterialId(110, 115, 125);
constexpr uint32_t kFloorGrey = colorMaterialId(60, 62, 70);
// boxMesh's faces in order: +x, -x, +y, -y, +z, -z.
constexpr size_t kFloorFace = 3;
constexpr size_t kMouthFace = 4;

// Two rising chirps, the second a fifth above the first.
SampleSpec autopilotChirp() {
  // The first chirp ends at 660 Hz, where the second begins. Only the sample data is joined, so
  // both parts need the same format.
  SampleSpec first = sweep(0.25, 440.0, 660.0, 0.0, 9, edges);
  const SampleSpec second = sweep(0.35, 660.0, 990.0, 0.0, 9, edges);
  first.data.insert(first.data.end(), second.data.begin(), second.data.end());
  return first;
}

}  // namespace

MeshSource hangarMesh() {
  MeshSource box = boxMesh(kDemoHangarAppearance, kDemoHangarHalf, kWallGrey);
  MeshSource hangar;
  hangar.name = box.name;
  hangar.vertices = box.vertices;
  for (size_t i = 0; i < box.faces.size(); ++i) {
    // The index counts the box's faces, not the hangar's: once the mouth is skipped, box face 5
    // becomes hangar face 4.
    if (i == kMouthFace) continue;
    MeshFace face = box.faces[i];
    // Turned inward: seen from inside the box.
    std::reverse(face.corners.begin(), face.corners.end());
    if (i == kFloorFace) face.material = kFloorGrey;
    hangar.faces.push_back(face);
  }
  return hangar;
}

std::vector<DemoLandingSound> demoLandingSounds() {
  return {
      {kDemoAutopilotSample, autopilotChirp()},
      {kDemoLandingSample, sweep(2.5, 300.0, 90.0, 0.45, 79, [](double t) { return edges(t) * (1.0 - 0.6 * t); })},
  };
}

void addDemoLanding(TreWriter& archive) {
  archive.add(appearancePath(kDemoHangarAppearance), appearanceFile(AppearanceSource::meshOf(hangarMesh())));
  for (const DemoLandingSound& sound : demoLandingSounds())
    archive.add(samplePath(sound.number), writeSample(sound.spec));
}

}  // namespace databuild
