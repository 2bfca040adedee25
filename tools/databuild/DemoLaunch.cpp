/*
 * Generates the launch tube, its two doors and the five launch sounds as finished files, each
 * paired with its archive path. demoLaunchFiles builds the whole list in memory, and addDemoLaunch
 * only passes it on to the archive, so a new file belongs in the list.
 */
#include "databuild/DemoLaunch.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "databuild/AppearanceWriter.h"
#include "databuild/MaterialWriter.h"
#include "databuild/ToneSweep.h"

namespace databuild {

namespace {

using tone::edges;
using tone::sweep;

constexpr uint32_t kTubeGrey = colorMaterialId(90, 95, 105);
constexpr uint32_t kDoorYellow = colorMaterialId(200, 170, 40);

// A door plate beside the tube's axis: its inner edge on the axis, to the
// side given by the sign.
MeshSource doorMesh(const std::string& name, float side) {
  MeshSource mesh = boxMesh(name, kDemoDoorHalf, kDoorYellow);
  // Shifting by the half width of 4 puts the left door at x -8 to 0 and the right one at 0 to 8.
  // They meet on the axis and together span the tube's width.
  for (Vec3& v : mesh.vertices) v.x += side * kDemoDoorHalf.x;
  return mesh;
}

struct LaunchSound {
  int32_t number;
  SampleSpec spec;
};

// The functions given last shape the loudness: the lock's clunk decays to about 0.05 at t = 0.5,
// the catapult's factor climbs from 0.4 to 1, and the last sound's falls from 1 to 0.3.
std::vector<LaunchSound> launchSounds() {
  return {
      {kDemoLaunchHoldSample, sweep(1.5, 55.0, 55.0, 0.2, 82, edges)},
      {kDemoLaunchDoorsSample, sweep(1.2, 90.0, 180.0, 0.5, 97, edges)},
      {kDemoLaunchLockSample, sweep(0.25, 70.0, 40.0, 0.6, 102, [](double t) { return std::exp(-6.0 * t); })},
      {kDemoLaunchCatapultSample, sweep(0.9, 200.0, 900.0, 0.7, 100, [](double t) { return edges(t) * (0.4 + 0.6 * t); })},
      {kDemoLaunchAwaySample, sweep(1.0, 400.0, 150.0, 0.3, 101, [](double t) { return edges(t) * (1.0 - 0.7 * t); })},
  };
}

}  // namespace

std::vector<DemoLaunchFile> demoLaunchFiles() {
  std::vector<DemoLaunchFile> files;
  files.push_back({appearancePath(kDemoTubeAppearance),
                   appearanceFile(AppearanceSource::meshOf(boxMesh(kDemoTubeAppearance, kDemoTubeHalf, kTubeGrey)))});
  files.push_back({appearancePath(kDemoLeftDoorAppearance),
                   appearanceFile(AppearanceSource::meshOf(doorMesh(kDemoLeftDoorAppearance, -1.0f)))});
  files.push_back({appearancePath(kDemoRightDoorAppearance),
                   appearanceFile(AppearanceSource::meshOf(doorMesh(kDemoRightDoorAppearance, 1.0f)))});
  for (const LaunchSound& sound : launchSounds()) files.push_back({samplePath(sound.number), writeSample(sound.spec)});
  return files;
}

void addDemoLaunch(TreWriter& archive) {
  for (DemoLaunchFile& file : demoLaunchFiles()) archive.add(file.path, std::move(file.bytes));
}

}  // namespace databuild
