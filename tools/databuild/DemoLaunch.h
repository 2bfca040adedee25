// The demo's launch from a carrier (the takeoff sequence): the launch tube
// "tube" (a long box the ship waits in, drawn at scale 0.75), the two doors
// "door_l" and "door_r" (flat plates left and right of the tube's mouth),
// and the sounds of the launch, sound effects 16-bit at 22050 Hz:
//   82   the hold in the tube (a low hum)
//   97   the doors opening (a rising grind)
//   102  the doors' lock released (a clunk)
//   100  the catapult (a rushing sweep)
//   101  clear of the carrier (a falling engine tone)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "databuild/MeshGeometry.h"
#include "databuild/SampleWriter.h"
#include "databuild/TreWriter.h"

namespace databuild {

constexpr const char* kDemoTubeAppearance = "tube";
constexpr const char* kDemoLeftDoorAppearance = "door_l";
constexpr const char* kDemoRightDoorAppearance = "door_r";
// Half extents of the tube (its bounding radius is about 31 units; at the
// sequence's scale 0.75 about 23).
constexpr Vec3 kDemoTubeHalf{8.0f, 6.0f, 30.0f};
// Half extents of a door; each sits beside the tube's axis.
constexpr Vec3 kDemoDoorHalf{4.0f, 6.0f, 0.5f};

constexpr int32_t kDemoLaunchHoldSample = 82;
constexpr int32_t kDemoLaunchDoorsSample = 97;
constexpr int32_t kDemoLaunchCatapultSample = 100;
constexpr int32_t kDemoLaunchAwaySample = 101;
constexpr int32_t kDemoLaunchLockSample = 102;

struct DemoLaunchFile {
  std::string path;
  std::vector<uint8_t> bytes;
};
// The three appearances and five sounds, each under its path (tests write
// them into a directory of their own).
std::vector<DemoLaunchFile> demoLaunchFiles();
void addDemoLaunch(TreWriter& archive);

}  // namespace databuild
