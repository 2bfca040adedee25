// The combat test page in the running game ("testPage=combat" on the
// headless backend) with screen shots: the duellists' green and blue bolts
// cross between them, and later both burn in their explosions.
#include "game/frontend/CombatPage.h"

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

class CombatPageGameTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    databuild::writeDemoData(dir_.string());
    previous_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override { fs::current_path(previous_); }

  // The demo's own start files: the page headless with its two shots.
  void run() { EXPECT_EQ(WinMain(nullptr, nullptr, ("@" + (dir_ / "combat-shots.rsp").string()).c_str(), 1), 0); }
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
  // Pixels of the box [x0, x1) x [y0, y1) that pass the test.
  template <typename Test>
  static int count(const std::vector<uint8_t>& shot, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Test test) {
    int n = 0;
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = x0; x < x1; ++x) n += test(pixel(shot, x, y)) ? 1 : 0;
    return n;
  }

  testsupport::TempDir temp_{"combat-page"};
  fs::path dir_ = temp_.path();
  fs::path previous_;
};

TEST_F(CombatPageGameTest, BoltsCrossAndTheLosersBurn) {
  run();
  const std::vector<uint8_t> guns = readShot(dir_ / "combat-3-guns.bmp");
  ASSERT_EQ(guns.size(), 54u + size_t(kWidth) * kHeight * 3u);
  // Between the two ships (about x 150 and 490 on the line y 287): the
  // raider's green bolts and the lancer's blue ones.
  const auto green = [](Rgb c) { return c.g > 120 && c.g > c.r + 40 && c.g > c.b + 40; };
  const auto blue = [](Rgb c) { return c.b > 120 && c.b > c.r + 40 && c.b > c.g + 20; };
  EXPECT_GT(count(guns, 160, 260, 480, 315, green), 4);
  EXPECT_GT(count(guns, 160, 260, 480, 315, blue), 4);

  // Later the fireballs glow where the ships were.
  const std::vector<uint8_t> explosion = readShot(dir_ / "combat-4-explosion.bmp");
  ASSERT_EQ(explosion.size(), guns.size());
  const auto fire = [](Rgb c) { return c.r > 200 && c.g > 110 && c.b < 140; };
  EXPECT_GT(count(explosion, 0, 150, kWidth, 400, fire), 2000);
  EXPECT_LT(count(guns, 0, 150, kWidth, 400, fire), 200);
}

}  // namespace
