// The new user's path through the demo, played by its headless script (the
// builder's "newuser.rsp"): the main menu, New game into the hangar, the
// kill board, the flight in the cockpit, a death and its end menu, Retry, a
// game saved under a typed name, a second death whose Continue plays the
// death movie and the winning end, back to the main menu and Quit; then a
// second run whose Continue on the main menu ("mainmenu-continue.rsp")
// loads the automatic save the first run left. Each shot shows its screen's
// own colours.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "databuild/DemoEndFlight.h"
#include "databuild/DemoMainMenu.h"
#include "databuild/DemoNewUser.h"
#include "support/DemoGameFixture.h"

namespace {

using Screen = databuild::DemoNewUserScreen;

class NewUserPathScriptTest : public DemoGameFixture {
 protected:
  NewUserPathScriptTest() : DemoGameFixture("newuser-script") {}

  void SetUp() override {
    DemoGameFixture::SetUp();
    writeTextFiles(databuild::demoNewUserTextFiles());
    writeTextFiles(databuild::demoMainMenuTextFiles());
  }

  static bool black(Rgb c) { return c.r + c.g + c.b == 0; }
  static bool lit(Rgb c) { return c.r + c.g + c.b >= 60; }
  // The main menu's letters: the selected line's gold, the others' violet.
  static bool gold(Rgb c) { return c.r > 120 && c.g > 90 && c.b < c.g / 2 + 20 && c.r > c.b + 60; }
  static bool violet(Rgb c) { return c.b > 70 && c.b > c.r + 30 && c.b > c.g + 40; }
  // The end menu's ground, the death movie's red, the credits' titles.
  static bool menuGround(Rgb c) {
    const uint8_t* g = databuild::kDemoEndMenuGround;
    return near(c, {g[0], g[1], g[2]});
  }
  static bool movieRed(Rgb c) { return c.r > 100 && c.g < 60 && c.b < 60; }
  static bool titleColour(Rgb c) { return near(c, {190, 120, 150}); }
  // The first line's seventh of the screen, where New game's letters stand.
  static constexpr Box kFirstLine{150, 4, 470, kShotHeight / 7 - 4};
  static constexpr Box kScreen{0, 0, kShotWidth, kShotHeight};

  static void checkShot(Screen screen, const std::vector<uint8_t>& shot) {
    switch (screen) {
      case Screen::kMainMenu:
        // Letters on their way in: violet ones, and neither the rooms nor
        // the end menu.
        EXPECT_GT(count(shot, kScreen, violet), 500);
        EXPECT_FALSE(hangar(shot));
        break;
      case Screen::kHangar:
        EXPECT_TRUE(hangar(shot));
        break;
      case Screen::kKillBoard: {
        // Its background and panel, and the names column's rows in the
        // squadrons' colours.
        EXPECT_TRUE(near(shotPixel(shot, 10, 300), {18, 22, 44}));
        EXPECT_TRUE(near(shotPixel(shot, 45, 300), {32, 40, 78}));
        const Box names{60, 82, 300, 374};
        EXPECT_GT(count(shot, names, [](Rgb c) { return near(c, {120, 200, 255}); }), 20);
        EXPECT_GT(count(shot, names, [](Rgb c) { return near(c, {255, 170, 80}); }), 20);
        break;
      }
      case Screen::kCockpit:
        // The cockpit's structure along the left edge and the bottom.
        EXPECT_GT(count(shot, {0, 60, 50, 420}, lit), area({0, 60, 50, 420}) * 8 / 10);
        EXPECT_GT(count(shot, {0, 450, kShotWidth, kShotHeight}, lit), area({0, 450, kShotWidth, kShotHeight}) / 2);
        break;
      case Screen::kEndMenu:
        // The menu's ground, its three buttons and the title in white.
        EXPECT_GT(count(shot, kScreen, menuGround), area(kScreen) * 3 / 4);
        EXPECT_GT(count(shot, {255, 200, 385, 302}, lit), area({255, 200, 385, 302}) / 3);
        EXPECT_GT(count(shot, {0, 25, kShotWidth, 60}, white), 100);
        break;
      case Screen::kDeathMovie:
        EXPECT_GT(count(shot, kScreen, movieRed), area(kScreen) / 4);
        break;
      case Screen::kWinningCredits: {
        // The left third black with titles on it; the scene's flight in the
        // rest.
        const Box third{0, 0, kShotWidth / 3, kShotHeight};
        EXPECT_GT(count(shot, third, black), area(third) * 8 / 10);
        EXPECT_GT(count(shot, third, titleColour), 200);
        const Box scene{kShotWidth / 3 + 1, 0, kShotWidth, kShotHeight};
        EXPECT_GT(count(shot, scene, [](Rgb c) { return !black(c); }), area(scene) / 10);
        EXPECT_LT(count(shot, kScreen, movieRed), area(kScreen) / 100);
        break;
      }
      case Screen::kMainMenuAgain:
        // The letters in place, New game in gold; no credits any more.
        EXPECT_GT(count(shot, kFirstLine, gold), 2000);
        EXPECT_GT(count(shot, kScreen, violet), 5000);
        EXPECT_EQ(count(shot, kScreen, titleColour), 0);
        break;
    }
  }
};

TEST_F(NewUserPathScriptTest, FromTheMainMenuThroughTheCampaignAndBackThenContinue) {
  const std::string debug = runCapturing("newuser.rsp");
  // New game's mission: the rooms, the briefing, the flight; the retry's
  // load back to the rooms; the briefing and the second flight, whose
  // Continue ends the series without a debriefing.
  EXPECT_EQ(missionStates(debug), (std::vector<int>{0, 2, 3, 2, 1, 5, 0, 2, 3, 2, 1}));
  EXPECT_TRUE(std::filesystem::exists(dir_ / (std::string(databuild::kDemoNewUserSave) + ".wsg")));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "autosave.wsg"));
  EXPECT_EQ(debug.find("refused"), std::string::npos);
  // The main-menu scene flies three times: under the first menu, beside the
  // winning credits, and under the menu again once the credits have gone.
  size_t scenes = 0;
  for (size_t at = debug.find("mainmenu.mis: sector"); at != std::string::npos;
       at = debug.find("mainmenu.mis: sector", at + 1))
    ++scenes;
  EXPECT_EQ(scenes, 3u);
  for (const databuild::DemoNewUserShot& entry : databuild::demoNewUserShots()) {
    SCOPED_TRACE(entry.fileName);
    const std::vector<uint8_t> shot = readShot(dir_ / entry.fileName);
    ASSERT_EQ(shot.size(), kShotBytes);
    checkShot(entry.screen, shot);
  }

  // The second run: the main menu's Continue loads the automatic save into
  // the hangar.
  const std::string again = runCapturing("mainmenu-continue.rsp");
  const size_t recovered = again.find("demo.mis enters state 5");
  ASSERT_NE(recovered, std::string::npos);
  EXPECT_NE(again.find("demo.mis enters state 0", recovered), std::string::npos);
  for (const databuild::MainMenuShotEntry& entry : databuild::demoMainMenuShots()) {
    if (entry.what != databuild::MainMenuShot::kContinued) continue;
    SCOPED_TRACE(entry.fileName);
    const std::vector<uint8_t> shot = readShot(dir_ / entry.fileName);
    ASSERT_EQ(shot.size(), kShotBytes);
    EXPECT_TRUE(hangar(shot));
  }
}

}  // namespace
