// The combat test page in the running game ("testPage=combat" on the
// headless backend) with screen shots: the duellists' green and blue bolts
// cross between them, and later both burn in their explosions.
#include "game/frontend/CombatPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win95/WinMain.h"
#include "support/DemoGameFixture.h"

namespace {

class CombatPageGameTest : public DemoGameFixture {
 protected:
  CombatPageGameTest() : DemoGameFixture("combat-page") {}

  // The demo's own start files: the page headless with its shots.
  void run() { EXPECT_EQ(WinMain(nullptr, nullptr, ("@" + (dir_ / "combat-shots.rsp").string()).c_str(), 1), 0); }
  // Pixels of the box [x0, x1) x [y0, y1) that pass the test.
  template <typename Test>
  static int count(const std::vector<uint8_t>& shot, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Test test) {
    int n = 0;
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = x0; x < x1; ++x) n += test(shotPixel(shot, x, y)) ? 1 : 0;
    return n;
  }
};

TEST_F(CombatPageGameTest, BoltsCrossAndTheLosersBurn) {
  run();
  const std::vector<uint8_t> guns = readShot(dir_ / "combat-3-guns.bmp");
  ASSERT_EQ(guns.size(), kShotBytes);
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
  EXPECT_GT(count(explosion, 0, 150, kShotWidth, 400, fire), 2000);
  EXPECT_LT(count(guns, 0, 150, kShotWidth, 400, fire), 200);
}

}  // namespace
