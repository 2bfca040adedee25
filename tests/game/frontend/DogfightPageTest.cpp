// The dogfight test page in the running game ("testPage=dogfight" on the
// headless backend) with screen shots: the camera rides behind the
// player's-slot ship, which stays in the middle of every shot, and in the
// thick of the fight the escorts' red bolts and the bandits' green ones fly.
#include "game/frontend/DogfightPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win95/WinMain.h"
#include "support/DemoGameFixture.h"

namespace {

class DogfightPageGameTest : public DemoGameFixture {
 protected:
  DogfightPageGameTest() : DemoGameFixture("dogfight-page") {}

  // The demo's own start files: the page headless with its shots.
  void run() { EXPECT_EQ(WinMain(nullptr, nullptr, ("@" + (dir_ / "dogfight-shots.rsp").string()).c_str(), 1), 0); }
  // Pixels of the box [x0, x1) x [y0, y1) that pass the test.
  template <typename Test>
  static int count(const std::vector<uint8_t>& shot, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Test test) {
    int n = 0;
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = x0; x < x1; ++x) n += test(shotPixel(shot, x, y)) ? 1 : 0;
    return n;
  }
};

TEST_F(DogfightPageGameTest, TheCameraFollowsThePlayersSlotIntoTheFight) {
  run();
  // The grey hull of the player's-slot ship below the middle of the screen
  // (the camera stands behind and above it), in every shot.
  const auto hull = [](Rgb c) {
    return c.r > 70 && c.r - c.g < 20 && c.g - c.r < 20 && c.b >= c.r && c.b - c.r < 40;
  };
  std::vector<std::vector<uint8_t>> shots;
  for (const char* name : {"dogfight-1-wings.bmp", "dogfight-2-fight.bmp", "dogfight-3-late.bmp"}) {
    shots.push_back(readShot(dir_ / name));
    ASSERT_EQ(shots.back().size(), kShotBytes) << name;
    EXPECT_GT(count(shots.back(), 280, 300, 360, 370, hull), 150) << name;
  }
  // Under the title lines: no bolts while the wings close in, then the
  // escorts' red lasers and the bandits' green ones.
  const auto red = [](Rgb c) { return c.r > 120 && c.r > c.g + 60 && c.r > c.b + 60; };
  const auto green = [](Rgb c) { return c.g > 120 && c.g > c.r + 40 && c.g > c.b + 40; };
  EXPECT_EQ(count(shots[0], 0, 40, kShotWidth, kShotHeight, green), 0);
  EXPECT_GT(count(shots[1], 0, 40, kShotWidth, kShotHeight, red), 10);
  EXPECT_GT(count(shots[1], 0, 40, kShotWidth, kShotHeight, green), 20);
}

}  // namespace
