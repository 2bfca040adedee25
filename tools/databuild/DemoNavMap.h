// The nav map's and the developer screens' demo data: the map's samples
// 115, 66 and 67 (open, pick, act); the marker mesh "polyjack" (three
// crossed bars, white: the map draws it in its markers' colours); the
// bitmap "dev\viewer.iff" of two frames (viewBitmap=dev\viewer.iff); and
// the headless starts "navmap.rsp" (the demo flight, N opens the map, a
// right click picks a marker, with shots), "viewbitmap.rsp" and
// "viewmesh.rsp" (the viewers at start, with a shot each).
#pragma once

#include <string>
#include <vector>

#include "databuild/AppearanceWriter.h"
#include "databuild/BitmapWriter.h"
#include "databuild/DemoData.h"
#include "databuild/TreWriter.h"

namespace databuild {

constexpr const char* kNavMarkerMesh = "polyjack";
constexpr const char* kViewerBitmapPath = "dev\\viewer.iff";
// The viewer bitmap's two frames: a red and a blue panel with a white band.
constexpr int32_t kViewerBitmapWidth = 96;
constexpr int32_t kViewerBitmapHeight = 64;

AppearanceSource navMarkerAppearance();
BitmapSource viewerBitmap();
void addDemoNavMap(TreWriter& archive);

// The headless runs and what their shots show.
enum class DemoNavMapShot { kMap, kPicked, kBitmap, kMesh };
struct DemoNavMapShotFile {
  std::string fileName;
  DemoNavMapShot shot;
};
std::vector<DemoNavMapShotFile> demoNavMapShots();
std::vector<DemoTextFile> demoNavMapTextFiles();

}  // namespace databuild
