// The nav map and the viewers played by their headless scripts (the demo's
// "navmap.rsp", "viewbitmap.rsp" and "viewmesh.rsp"): in the demo flight N opens the map, whose markers show
// over its grid; a right click on a marker selects it and shows its panel;
// started with "viewBitmap" the bitmap viewer shows the bitmap's first
// frame, started with "viewMesh" the mesh viewer shows the marker mesh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "databuild/DemoNavMap.h"
#include "host/DebugOutput.h"
#include "support/DemoGameFixture.h"

namespace {

using Shot = databuild::DemoNavMapShot;

class NavMapScriptTest : public DemoGameFixture {
 protected:
  NavMapScriptTest() : DemoGameFixture("navmap-script") {}

  static bool green(Rgb c) { return c.g >= 240 && c.r <= 16 && c.b <= 16; }
  static bool lit(Rgb c) { return c.r + c.g + c.b >= 60; }

  std::vector<uint8_t> shotOf(Shot which) {
    for (const databuild::DemoNavMapShotFile& entry : databuild::demoNavMapShots())
      if (entry.shot == which) return readShot(dir_ / entry.fileName);
    return {};
  }
};

TEST_F(NavMapScriptTest, TheMapOpensInFlightAndARightClickPicksAMarker) {
  host::startDebugCapture();
  ASSERT_EQ(runGame("navmap.rsp"), 0);
  const std::string debug = host::debugCapture();
  const std::vector<uint8_t> map = shotOf(Shot::kMap);
  const std::vector<uint8_t> picked = shotOf(Shot::kPicked);
  ASSERT_EQ(map.size(), kShotBytes);
  ASSERT_EQ(picked.size(), kShotBytes);
  // The map: no cockpit along the left edge, no panel yet.
  EXPECT_LT(count(map, {0, 60, 50, 420}, lit), 50 * 360 / 2);
  EXPECT_LT(count(map, {520, 30, 601, 91}, green), 20);
  // Picked: the information panel's green outline and text.
  EXPECT_GT(count(picked, {518, 28, 603, 93}, green), 2 * (80 + 60));
}

TEST_F(NavMapScriptTest, StartedWithViewBitmapTheViewerShowsTheFirstFrame) {
  ASSERT_EQ(runGame("viewbitmap.rsp"), 0);
  const std::vector<uint8_t> shot = shotOf(Shot::kBitmap);
  ASSERT_EQ(shot.size(), kShotBytes);
  // The red frame centred, its white band across the middle, the outline
  // and the titles above.
  const int32_t x0 = (kShotWidth - databuild::kViewerBitmapWidth) / 2;
  const int32_t y0 = (kShotHeight - databuild::kViewerBitmapHeight) / 2;
  EXPECT_TRUE(near(shotPixel(shot, x0 + 10, y0 + 10), {220, 40, 40}));
  EXPECT_TRUE(white(shotPixel(shot, kShotWidth / 2, kShotHeight / 2)));
  EXPECT_GT(count(shot, {0, 20, kShotWidth, 80}, white), 100);
}

TEST_F(NavMapScriptTest, StartedWithViewMeshTheViewerShowsTheMesh) {
  ASSERT_EQ(runGame("viewmesh.rsp"), 0);
  const std::vector<uint8_t> shot = shotOf(Shot::kMesh);
  ASSERT_EQ(shot.size(), kShotBytes);
  // The lit jack across the middle of the screen, the titles above.
  EXPECT_GT(count(shot, {160, 140, 480, 340}, lit), 1000);
  EXPECT_GT(count(shot, {0, 20, kShotWidth, 80}, white), 100);
}

}  // namespace
