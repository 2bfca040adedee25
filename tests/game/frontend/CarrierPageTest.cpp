// The carrier battle test page in the running game ("testPage=carrier" on
// the headless backend) with screen shots: the belt's rocks fill the
// picture round the carrier's hull from the first shot on, and in the
// later shots the strikers' fire and the carrier's burning parts glow
// orange on it.
#include "game/frontend/CarrierPage.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/win95/WinMain.h"
#include "support/DemoGameFixture.h"

namespace {

class CarrierPageGameTest : public DemoGameFixture {
 protected:
  CarrierPageGameTest() : DemoGameFixture("carrier-page") {}

  // The demo's own start files: the page headless with its shots.
  void run() { EXPECT_EQ(WinMain(nullptr, nullptr, ("@" + (dir_ / "carrier-shots.rsp").string()).c_str(), 1), 0); }
  // Pixels of the box [x0, x1) x [y0, y1) that pass the test.
  template <typename Test>
  static int count(const std::vector<uint8_t>& shot, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Test test) {
    int n = 0;
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = x0; x < x1; ++x) n += test(shotPixel(shot, x, y)) ? 1 : 0;
    return n;
  }
};

TEST_F(CarrierPageGameTest, TheShotsShowTheBeltTheCarrierAndItsBurningParts) {
  run();
  // Grey rocks all over the picture (under the title line), the carrier's
  // blue hull and parts in the middle.
  const auto rock = [](Rgb c) { return c.r > 40 && c.r - c.g < 12 && c.g - c.r < 12 && c.b - c.r < 20 && c.r - c.b < 20; };
  const auto hull = [](Rgb c) { return c.b > 70 && c.b > c.r + 25; };
  // Bolts, explosions, fires: orange.
  const auto fire = [](Rgb c) { return c.r > 150 && c.r > c.g + 50 && c.b < 100; };
  std::vector<std::vector<uint8_t>> shots;
  for (const char* name : {"carrier-1-belt.bmp", "carrier-2-attack.bmp", "carrier-3-wrecks.bmp"}) {
    shots.push_back(readShot(dir_ / name));
    ASSERT_EQ(shots.back().size(), kShotBytes) << name;
    EXPECT_GT(count(shots.back(), 0, 40, kShotWidth, kShotHeight, rock), 2000) << name;
    EXPECT_GT(count(shots.back(), 280, 200, 440, 310, hull), 200) << name;
  }
  // Nothing burns while the strikers close in; then the parts they hit
  // burn; by the last shot the fires are out and the wrecks are left.
  EXPECT_EQ(count(shots[0], 0, 40, kShotWidth, kShotHeight, fire), 0);
  EXPECT_GT(count(shots[1], 0, 40, kShotWidth, kShotHeight, fire), 50);
  EXPECT_EQ(count(shots[2], 0, 40, kShotWidth, kShotHeight, fire), 0);
}

}  // namespace
