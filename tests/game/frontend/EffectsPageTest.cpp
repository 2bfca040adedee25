// The effects test page in the running game ("testPage=effects" on the
// headless backend) with screen shots: the fire burst's particles and the
// effect factory's quads reach the screen through the rasterizer plug-in.
#include "game/frontend/EffectsPage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "databuild/DemoData.h"
#include "platform/win95/WinMain.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;

class EffectsPageGameTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    databuild::writeDemoData(dir_.string());
    previous_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override { fs::current_path(previous_); }

  void run(const std::string& script) {
    std::ofstream(dir_ / "script.txt") << script << "12 quit 0\n";
    std::ofstream(dir_ / "game.rsp") << "hostBackend=headless\nheadlessFrames=14\ntestPage=effects\nheadlessScript="
                                     << (dir_ / "script.txt").string() << "\n";
    EXPECT_EQ(WinMain(nullptr, nullptr, ("@" + (dir_ / "game.rsp").string()).c_str(), 1), 0);
  }
  static std::vector<uint8_t> readShot(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  }
  struct Rgb {
    int r, g, b;
  };
  // A 640 x 480 shot's pixel (rows bottom up, BGR).
  static Rgb pixel(const std::vector<uint8_t>& shot, int32_t x, int32_t y) {
    const size_t at = 54 + size_t(kHeight - 1 - y) * kWidth * 3 + size_t(x) * 3;
    return {shot.at(at + 2), shot.at(at + 1), shot.at(at)};
  }
  // Pixels of the box around (x, y) brighter than the black of space.
  static int lit(const std::vector<uint8_t>& shot, int32_t x, int32_t y, int32_t half) {
    int count = 0;
    for (int32_t j = y - half; j < y + half; ++j)
      for (int32_t i = x - half; i < x + half; ++i) {
        const Rgb c = pixel(shot, i, j);
        if (c.r + c.g + c.b > 60) ++count;
      }
    return count;
  }

  testsupport::TempDir temp_{"effects-page"};
  fs::path dir_ = temp_.path();
  fs::path previous_;
};

TEST_F(EffectsPageGameTest, TheBurstAndTheQuadsAreDrawn) {
  run("4 shot young.bmp\n10 shot older.bmp\n");
  const std::vector<uint8_t> young = readShot(dir_ / "young.bmp");
  ASSERT_EQ(young.size(), 54u + size_t(kWidth) * kHeight * 3u);
  // The flash quad (screen-aligned, 9 units at (2, 12, 55)) is a warm glow
  // about (339, 113).
  const Rgb flash = pixel(young, 339, 113);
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
