// The demo played headless to a death in the flight (DemoEndFlight.h's
// "endflight.rsp"): the death camera, the end menu with its title, Retry
// back in the hangar, a second death whose Continue plays the death movie
// the mission queued and then the end sequence; and
// "eject.rsp": an ejection, "Later...", the rescue, back in the hangar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "databuild/DemoEndFlight.h"
#include "support/DemoGameFixture.h"

namespace {

using Screen = databuild::DemoEndFlightScreen;

class EndFlightScriptTest : public DemoGameFixture {
 protected:
  EndFlightScriptTest() : DemoGameFixture("endflight-script") {}

  static bool lit(Rgb c) { return c.r + c.g + c.b >= 60; }

  static bool menuGround(Rgb c) {
    const uint8_t* g = databuild::kDemoEndMenuGround;
    return near(c, {g[0], g[1], g[2]});
  }
  static bool movieRed(Rgb c) { return c.r > 100 && c.g < 60 && c.b < 60; }

  static constexpr Box kScreen{0, 0, kShotWidth, kShotHeight};

  // Runs the start file (written with its script); the mission's states in
  // the order it entered them.
  std::vector<int> run(const std::string& responseFile) {
    writeTextFiles(databuild::demoEndFlightTextFiles());
    return missionStates(runCapturing(responseFile));
  }

  void checkShots(const std::vector<databuild::DemoEndFlightShot>& shots) {
    for (const databuild::DemoEndFlightShot& entry : shots) {
      SCOPED_TRACE(entry.fileName);
      const std::vector<uint8_t> shot = readShot(dir_ / entry.fileName);
      ASSERT_EQ(shot.size(), kShotBytes);
      checkShot(entry.screen, shot);
    }
  }

  static void checkShot(Screen screen, const std::vector<uint8_t>& shot) {
    switch (screen) {
      case Screen::kHangar:
        EXPECT_TRUE(hangar(shot));
        break;
      case Screen::kCockpit:
        // The cockpit's structure along the left edge.
        EXPECT_GT(count(shot, {0, 60, 50, 420}, lit), area({0, 60, 50, 420}) * 8 / 10);
        break;
      case Screen::kDeathCamera:
        // The flight through the death camera: neither the rooms nor the menu.
        EXPECT_FALSE(hangar(shot));
        EXPECT_LT(count(shot, kScreen, menuGround), area(kScreen) / 10);
        break;
      case Screen::kMenu:
        // The menu's ground, its three buttons and the title in white.
        EXPECT_GT(count(shot, kScreen, menuGround), area(kScreen) * 3 / 4);
        EXPECT_GT(count(shot, {255, 200, 385, 302}, lit), area({255, 200, 385, 302}) / 3);
        EXPECT_GT(count(shot, {0, 25, kShotWidth, 60}, white), 100);
        break;
      case Screen::kLater:
        // The card alone: white letters in the middle of a black screen.
        EXPECT_GT(count(shot, {250, 230, 390, 270}, white), 50);
        EXPECT_EQ(count(shot, kScreen, lit), count(shot, {250, 230, 390, 270}, lit));
        break;
      case Screen::kRescue:
        // The rescue ship's white hull, the orange pod.
        EXPECT_GT(count(shot, kScreen, [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }), 1000);
        EXPECT_GT(count(shot, kScreen, [](Rgb c) { return c.r > 200 && c.g > 100 && c.g < 170 && c.b < 80; }), 100);
        break;
      case Screen::kMovie:
        EXPECT_GT(count(shot, kScreen, movieRed), area(kScreen) / 4);
        break;
      case Screen::kSeriesEnd:
        // The end sequence after the movie: neither the movie nor the menu
        // any more, and something on the screen.
        EXPECT_LT(count(shot, kScreen, movieRed), area(kScreen) / 100);
        EXPECT_LT(count(shot, kScreen, menuGround), area(kScreen) / 10);
        EXPECT_GT(count(shot, kScreen, lit), area(kScreen) / 20);
        break;
    }
  }
};

TEST_F(EndFlightScriptTest, DeathRetryAndContinue) {
  const std::vector<int> states = run("endflight.rsp");
  // The rooms, the briefing and the flight; the retry's load back to the
  // rooms; the briefing and the second flight.
  ASSERT_EQ(states.size(), 11u);
  EXPECT_EQ(std::vector<int>(states.begin(), states.begin() + 5), (std::vector<int>{0, 2, 3, 2, 1}));
  EXPECT_EQ(std::vector<int>(states.end() - 5, states.end()), (std::vector<int>{0, 2, 3, 2, 1}));
  checkShots(databuild::demoEndFlightShots());
}

TEST_F(EndFlightScriptTest, EjectAndRescue) {
  const std::vector<int> states = run("eject.rsp");
  // The flight ends with the rescue; the mission's program takes it back to
  // its rooms.
  EXPECT_EQ(states, (std::vector<int>{0, 2, 3, 2, 1, 2, 0}));
  checkShots(databuild::demoEjectShots());
}

}  // namespace
