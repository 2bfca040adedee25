// The effects test page in the running game ("testPage=effects" on the
// headless backend) with screen shots: the fire burst's particles and the
// effect factory's quads reach the screen through the rasterizer plug-in.
#include "game/frontend/EffectsPage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/win95/WinMain.h"
#include "support/DemoGameFixture.h"

namespace {

class EffectsPageGameTest : public DemoGameFixture {
 protected:
  EffectsPageGameTest() : DemoGameFixture("effects-page") {}

  void run(const std::string& script) {
    std::ofstream(dir_ / "script.txt") << script << "12 quit 0\n";
    std::ofstream(dir_ / "game.rsp") << "hostBackend=headless\nheadlessFrames=14\ntestPage=effects\nheadlessScript="
                                     << (dir_ / "script.txt").string() << "\n";
    EXPECT_EQ(WinMain(nullptr, nullptr, ("@" + (dir_ / "game.rsp").string()).c_str(), 1), 0);
  }
  // Pixels of the box around (x, y) brighter than the black of space.
  static int lit(const std::vector<uint8_t>& shot, int32_t x, int32_t y, int32_t half) {
    int count = 0;
    for (int32_t j = y - half; j < y + half; ++j)
      for (int32_t i = x - half; i < x + half; ++i) {
        const Rgb c = shotPixel(shot, i, j);
        if (c.r + c.g + c.b > 60) ++count;
      }
    return count;
  }
};

TEST_F(EffectsPageGameTest, TheBurstAndTheQuadsAreDrawn) {
  run("4 shot young.bmp\n10 shot older.bmp\n");
  const std::vector<uint8_t> young = readShot(dir_ / "young.bmp");
  ASSERT_EQ(young.size(), kShotBytes);
  // The flash quad (screen-aligned, 9 units at (2, 12, 55)) is a warm glow
  // about (339, 113).
  const Rgb flash = shotPixel(young, 339, 113);
  EXPECT_GT(flash.r, 150);
  EXPECT_GT(flash.r, flash.b);
  // The fire burst at (-14, 4, 60), about (190, 200): its points and sprites
  // light much of the box around it; a box of empty space beside the grid's
  // near edge is nearly black.
  EXPECT_GT(lit(young, 190, 200, 30), 1500);
  EXPECT_LT(lit(young, 600, 200, 20), 80);
  // The particles move and flicker from frame to frame.
  const std::vector<uint8_t> older = readShot(dir_ / "older.bmp");
  ASSERT_EQ(older.size(), young.size());
  EXPECT_NE(older, young);
}

}  // namespace
