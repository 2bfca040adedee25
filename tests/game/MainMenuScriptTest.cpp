// The main menu played by its headless scripts (the builder's start files
// "mainmenu.rsp" and "mainmenu-quit.rsp", which name no series): the
// splashes, the letters flying in and in place with New game highlighted,
// the arrows moving the highlight, New game running into the demo series'
// first room; and Quit ending the game through the end pictures.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "databuild/DemoCampaign.h"
#include "databuild/DemoMainMenu.h"
#include "databuild/FileBytes.h"
#include "databuild/SavedGameWriter.h"
#include "game/Game.h"
#include "support/DemoGameFixture.h"

namespace {

using Shot = databuild::MainMenuShot;

class MainMenuScriptTest : public DemoGameFixture {
 protected:
  MainMenuScriptTest() : DemoGameFixture("mainmenu-script") {}

  void SetUp() override {
    DemoGameFixture::SetUp();
    writeTextFiles(databuild::demoMainMenuTextFiles());
  }

  // A line's seventh of the screen (the lines stand in the middle of
  // theirs), where its letters stand: away from the frame's edges and the
  // scene's markers at the sides.
  static Box band(int32_t line) { return {150, line * kShotHeight / 7 + 4, 470, (line + 1) * kShotHeight / 7 - 4}; }
  // The selected letters' gold and the others' violet, lit.
  static bool gold(Rgb c) { return c.r > 120 && c.g > 90 && c.b < c.g / 2 + 20 && c.r > c.b + 60; }
  static bool violet(Rgb c) { return c.b > 70 && c.b > c.r + 30 && c.b > c.g + 40; }
  // A line of letters shows thousands of pixels of its colour; the scene's
  // markers at most a few hundred.
  static constexpr int kLetters = 2000;
  static constexpr int kStray = 500;
  // The flags a script text declares ("flags" ... "end": "long Name value").
  static std::vector<databuild::SavedFlag> flagsOf(const std::string& text) {
    std::vector<databuild::SavedFlag> flags;
    std::istringstream lines(text);
    std::string line;
    bool inFlags = false;
    while (std::getline(lines, line)) {
      std::istringstream words(line);
      std::string first;
      words >> first;
      if (first == "flags") inFlags = true;
      else if (first == "end") inFlags = false;
      else if (inFlags && (first == "long" || first == "int")) {
        databuild::SavedFlag flag;
        flag.isLong = first == "long";
        words >> flag.name >> flag.value;
        flags.push_back(flag);
      }
    }
    return flags;
  }
  std::vector<uint8_t> shot(Shot what) {
    for (const databuild::MainMenuShotEntry& entry : databuild::demoMainMenuShots())
      if (entry.what == what) return readShot(dir_ / entry.fileName);
    return {};
  }
};

TEST_F(MainMenuScriptTest, NewGameFromTheMenuRunsIntoTheFirstRoom) {
  const std::string debug = runCapturing("mainmenu.rsp");

  const std::vector<uint8_t> flying = shot(Shot::kFlyingIn);
  const std::vector<uint8_t> inPlace = shot(Shot::kInPlace);
  const std::vector<uint8_t> arrows = shot(Shot::kArrows);
  const std::vector<uint8_t> room = shot(Shot::kFirstRoom);
  for (const auto* picture : {&flying, &inPlace, &arrows, &room}) ASSERT_EQ(picture->size(), kShotBytes);

  // In place: New game in gold, the other lines of letters in violet (2 and
  // 3 are short dashes).
  EXPECT_GT(count(inPlace, band(0), gold), kLetters);
  for (int32_t line = 1; line < 7; ++line) {
    SCOPED_TRACE(line);
    if (line != 2 && line != 3) {
      EXPECT_GT(count(inPlace, band(line), violet), kLetters);
    }
    EXPECT_LT(count(inPlace, band(line), gold), kStray);
  }
  // Flying in, the letters are elsewhere.
  EXPECT_GT(differentPixels(flying, inPlace), 2000);
  // Two down and one up: Continue is the gold one.
  EXPECT_GT(count(arrows, band(1), gold), kLetters);
  EXPECT_LT(count(arrows, band(0), gold), kStray);
  EXPECT_GT(count(arrows, band(0), violet), kLetters);
  // New game: the scene and its controller went, the demo series started its
  // mission, whose rooms show without a letter of the menu.
  EXPECT_NE(debug.find("demo.mis enters state 0"), std::string::npos);
  EXPECT_GT(differentPixels(room, inPlace), kShotWidth * kShotHeight / 2);
  EXPECT_LT(count(room, band(0), gold), kStray);
}

// Quit: the menu goes, the end pictures follow and keys close them, which
// ends the game before the script's guard would (exit code 9).
TEST_F(MainMenuScriptTest, QuitEndsTheGame) {
  EXPECT_EQ(WinMain(nullptr, nullptr, ("@" + (dir_ / "mainmenu-quit.rsp").string()).c_str(), 1), 0);
  const std::vector<uint8_t> after = shot(Shot::kQuitted);
  ASSERT_EQ(after.size(), kShotBytes);
  // The "Flight complete" picture's warm ground.
  EXPECT_TRUE(near(shotPixel(after, 20, 20), {128, 56, 8}));
}

// Continue loads the automatic save into its mission's rooms: the mission
// recovers (state 5) and shows its rooms (state 0).
TEST_F(MainMenuScriptTest, ContinueLoadsTheAutomaticSave) {
  databuild::SavedGameSource saved;
  saved.title = Game::kTitle;
  saved.version = Game::kVersion;
  saved.series = "demo";
  saved.seriesFlags = flagsOf(databuild::kDemoSeriesText);
  saved.missionFlags = flagsOf(databuild::kDemoMissionText);
  saved.seriesProgram = {"SeriesMain", 4};
  saved.missionProgram = {"MissionMain", 5};
  databuild::writeFileBytes((dir_ / "autosave.wsg").string(), databuild::savedGameFile(saved));
  const std::string debug = runCapturing("mainmenu-continue.rsp");
  const size_t recovered = debug.find("demo.mis enters state 5");
  ASSERT_NE(recovered, std::string::npos);
  EXPECT_NE(debug.find("demo.mis enters state 0", recovered), std::string::npos);
  const std::vector<uint8_t> after = shot(Shot::kContinued);
  ASSERT_EQ(after.size(), kShotBytes);
  EXPECT_LT(count(after, band(1), gold), kStray);
}

// Without the automatic save the plaque says so and the menu stays, with
// Continue selected; no mission starts.
TEST_F(MainMenuScriptTest, ContinueWithoutTheSaveKeepsTheMenu) {
  EXPECT_EQ(runCapturing("mainmenu-continue.rsp").find("demo.mis enters state"), std::string::npos);
  const std::vector<uint8_t> after = shot(Shot::kContinued);
  ASSERT_EQ(after.size(), kShotBytes);
  EXPECT_GT(count(after, band(1), gold), kLetters);
}

}  // namespace
