// The demo's headless runs of the credits and the debriefing, checked by
// their screen shots: the credits scrolling over their picture between the
// black bars and started again by R ("credits.rsp"); the stellar map from
// the hangar's star chart, the objectives viewer after the flight and the
// kill count of that flight ("wrapup.rsp"); a death whose Continue ends in
// the winning credits beside the main-menu scene ("winning.rsp").
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "databuild/DemoCredits.h"
#include "support/DemoGameFixture.h"

namespace {

using Screen = databuild::DemoCreditsScreen;

class CreditsScriptTest : public DemoGameFixture {
 protected:
  CreditsScriptTest() : DemoGameFixture("credits-script") {}

  static bool black(Rgb c) { return c.r + c.g + c.b == 0; }
  static bool titleColour(Rgb c) { return near(c, {190, 120, 150}); }
  static bool nameColour(Rgb c) { return near(c, {190, 190, 120}); }
  static bool yellow(Rgb c) { return c.r >= 240 && c.g >= 240 && c.b < 40; }
  static bool green(Rgb c) { return c.r < 40 && c.g >= 240 && c.b < 40; }

  void run(const char* responseFile) { debug = runCapturing(responseFile); }

  std::string debug;
};

TEST_F(CreditsScriptTest, TheCreditsScrollBetweenTheirBarsAndRStartsThemAgain) {
  run("credits.rsp");
  std::vector<uint8_t> first;
  for (const databuild::DemoCreditsShot& entry : databuild::demoCreditsShots()) {
    SCOPED_TRACE(entry.fileName);
    const std::vector<uint8_t> shot = readShot(dir_ / entry.fileName);
    ASSERT_EQ(shot.size(), kShotBytes);
    // The bars stay black whatever scrolls under them.
    EXPECT_EQ(count(shot, {0, 0, kShotWidth, 64}, black), area({0, 0, kShotWidth, 64}));
    EXPECT_EQ(count(shot, {0, 417, kShotWidth, kShotHeight}, black), area({0, 417, kShotWidth, kShotHeight}));
    // The picture between them, and titles and names on it.
    EXPECT_GT(count(shot, {40, 64, 600, 417}, [](Rgb c) { return !black(c); }), area({40, 64, 600, 417}) * 9 / 10);
    EXPECT_GT(count(shot, {0, 64, kShotWidth, 417}, titleColour), 200);
    EXPECT_GT(count(shot, {0, 64, kShotWidth, 417}, nameColour), 200);
    if (entry.screen == Screen::kCredits) {
      first = shot;
    } else {
      // Started again: the first title stands at its start, y = 100, again
      // (the first shot had it higher up).
      EXPECT_GT(count(shot, {0, 80, kShotWidth, 120}, titleColour), 100);
      int moved = 0;
      for (int32_t y = 64; y < 417; ++y)
        for (int32_t x = 0; x < kShotWidth; ++x) moved += near(shotPixel(shot, x, y), shotPixel(first, x, y)) ? 0 : 1;
      EXPECT_GT(moved, 1000);
    }
  }
}

TEST_F(CreditsScriptTest, TheWrapupShowsTheStellarMapTheObjectivesAndTheKills) {
  run("wrapup.rsp");
  // The rooms, the program, the flight, the program, the objectives viewer,
  // the program (which ends the mission).
  const std::vector<int> states = missionStates(debug);
  EXPECT_EQ(states, (std::vector<int>{0, 2, 1, 2, 4, 2}));
  EXPECT_NE(debug.find("wrapup.mis enters state 4"), std::string::npos);
  for (const databuild::DemoCreditsShot& entry : databuild::demoWrapupShots()) {
    SCOPED_TRACE(entry.fileName);
    const std::vector<uint8_t> shot = readShot(dir_ / entry.fileName);
    ASSERT_EQ(shot.size(), kShotBytes);
    switch (entry.screen) {
      case Screen::kStellarMap:
        // Its title at the top and its hint in the middle, white on black.
        EXPECT_GT(count(shot, {0, 25, kShotWidth, 55}, white), 150);
        EXPECT_GT(count(shot, {0, 235, kShotWidth, 265}, white), 150);
        EXPECT_GT(count(shot, {0, 60, kShotWidth, 230}, black), area({0, 60, kShotWidth, 230}) * 99 / 100);
        break;
      case Screen::kObjectives:
        // The menu's ground, the mission's name in yellow, the groups'
        // states in yellow and the result in green.
        EXPECT_TRUE(near(shotPixel(shot, 20, 20), {8, 16, 36}));
        EXPECT_GT(count(shot, {76, 75, 300, 90}, yellow), 30);
        EXPECT_GT(count(shot, {451, 108, 563, 366}, yellow), 60);
        EXPECT_GT(count(shot, {76, 108, 360, 366}, white), 300);
        EXPECT_GT(count(shot, {396, 400, 563, 415}, green), 20);
        break;
      case Screen::kKills:
        // "Flight complete" with the kill count above it.
        EXPECT_TRUE(near(shotPixel(shot, 20, 20), {128, 56, 8}));
        EXPECT_GT(count(shot, {240, 25, 400, 55}, white), 40);
        break;
      default:
        ADD_FAILURE() << "no such shot in this run";
    }
  }
}

TEST_F(CreditsScriptTest, ContinueAfterADeathEndsInTheWinningCreditsBesideTheScene) {
  run("winning.rsp");
  EXPECT_NE(debug.find("CMcp::update - running with no program"), std::string::npos);
  for (const databuild::DemoCreditsShot& entry : databuild::demoWinningShots()) {
    SCOPED_TRACE(entry.fileName);
    const std::vector<uint8_t> shot = readShot(dir_ / entry.fileName);
    ASSERT_EQ(shot.size(), kShotBytes);
    // The left third black with titles and names on it; the scene's flight
    // in the rest.
    const Box third{0, 0, kShotWidth / 3, kShotHeight};
    EXPECT_GT(count(shot, third, black), area(third) * 8 / 10);
    EXPECT_GT(count(shot, third, titleColour), 200);
    EXPECT_GT(count(shot, third, nameColour), 200);
    const Box scene{kShotWidth / 3 + 1, 0, kShotWidth, kShotHeight};
    EXPECT_GT(count(shot, scene, [](Rgb c) { return !black(c); }), area(scene) / 10);
    EXPECT_EQ(count(shot, scene, titleColour), 0);
  }
}

}  // namespace
