// The demo campaign played by its headless script (the demo's own start
// files "campaign.rsp" and "campaign.txt") through its screens: the hangar,
// a hotspot's hover, the computer's movie skipped by Escape, the bar and
// back, the launch pad, the briefing, the launch in the cockpit, the
// kills that end the flight, the hangar again, the second flight and the
// debriefing closed by Escape, "Flight complete" and the last picture. Each
// shot shows its screen's own colours, and the mission went through its
// states to its end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "databuild/DemoCampaignScript.h"
#include "support/DemoGameFixture.h"

namespace {

using Screen = databuild::DemoCampaignScreen;

class CampaignScriptTest : public DemoGameFixture {
 protected:
  CampaignScriptTest() : DemoGameFixture("campaign-script") {}

  static bool dark(Rgb c) { return c.r + c.g + c.b < 60; }
  static bool lit(Rgb c) { return !dark(c); }

  // The bar's counter and its door.
  static bool bar(const std::vector<uint8_t>& shot) {
    return near(shotPixel(shot, 200, 330), {120, 70, 40}) && near(shotPixel(shot, 540, 300), {90, 70, 60});
  }
  // A hotspot's label, white under the middle of the room.
  static int labelPixels(const std::vector<uint8_t>& shot) { return count(shot, {240, 415, 400, 445}, white); }

  static constexpr Box kScreen{0, 0, kShotWidth, kShotHeight};
};

// One run of the script: every screen it passes shows in its shot, and the
// mission went from the rooms through the briefing to the flight, whose
// scripts ended it (no hostile left, the launch carrier near), back to the
// rooms; its second flight, already ended, led to the debriefing, whose
// Escape ended the mission and the series.
TEST_F(CampaignScriptTest, TheScriptPlaysTheCampaignThroughItsScreens) {
  const std::string debug = runCapturing("campaign.rsp");
  const std::vector<int> states = missionStates(debug);
  // The rooms, the program, the briefing, the program, the flight; twice;
  // then the objectives viewer and the program, which ends the mission.
  EXPECT_EQ(states, (std::vector<int>{0, 2, 3, 2, 1, 2, 0, 2, 3, 2, 1, 2, 4, 2}));
  EXPECT_NE(debug.find("CMcp::update - end of MCP program!"), std::string::npos);

  std::vector<uint8_t> room;
  std::vector<uint8_t> complete;
  for (const databuild::DemoCampaignShot& entry : databuild::demoCampaignShots()) {
    SCOPED_TRACE(entry.fileName);
    const std::vector<uint8_t> shot = readShot(dir_ / entry.fileName);
    ASSERT_EQ(shot.size(), kShotBytes);
    switch (entry.screen) {
      case Screen::kHangar:
        // The hangar; after the movie it is back before the movie's two
        // seconds are over: Escape skipped it.
        EXPECT_TRUE(hangar(shot));
        if (room.empty()) {
          // The cursor over no hotspot.
          EXPECT_EQ(labelPixels(shot), 0);
          room = shot;
        }
        break;
      case Screen::kHover:
      case Screen::kLaunchPad:
        // The hotspot's label shows, and its beacon turned to its bright
        // hover pictures.
        EXPECT_TRUE(hangar(shot));
        EXPECT_GT(labelPixels(shot), 20);
        EXPECT_GT(differentPixels(shot, room), 300);
        break;
      case Screen::kMovie:
        EXPECT_FALSE(hangar(shot));
        EXPECT_GT(differentPixels(shot, room), area(kScreen) / 2);
        break;
      case Screen::kBar:
        EXPECT_TRUE(bar(shot));
        EXPECT_FALSE(hangar(shot));
        break;
      case Screen::kBriefing: {
        // The map's grid (dark green lines, the red and yellow axes) on
        // black, and the mission's text in white under it.
        EXPECT_GT(count(shot, kScreen, dark), area(kScreen) * 3 / 4);
        EXPECT_GT(count(shot, kScreen,
                        [](Rgb c) { return near(c, {0, 64, 0}) || near(c, {192, 0, 0}) || near(c, {192, 192, 0}); }),
                  300);
        EXPECT_GT(count(shot, {0, 435, kShotWidth, 465}, white), 500);
        // Its Replay and Done buttons (their frames) show above the map,
        // clear of the subtitle's band, the lowest eighth of the screen.
        const auto frame = [](Rgb c) { return near(c, {120, 140, 200}); };
        EXPECT_GT(count(shot, {0, 0, kShotWidth, 80}, frame), 400);
        EXPECT_EQ(count(shot, {0, kShotHeight - kShotHeight / 8, kShotWidth, kShotHeight}, frame), 0);
        break;
      }
      case Screen::kCockpit:
        // The cockpit's structure along the left edge and the bottom.
        EXPECT_GT(count(shot, {0, 60, 50, 420}, lit), area({0, 60, 50, 420}) * 8 / 10);
        EXPECT_GT(count(shot, {0, 450, kShotWidth, kShotHeight}, lit), area({0, 450, kShotWidth, kShotHeight}) / 2);
        break;
      case Screen::kFlightComplete:
        // Its warm ground and title.
        EXPECT_TRUE(near(shotPixel(shot, 20, 20), {128, 56, 8}));
        EXPECT_GT(count(shot, {0, 340, kShotWidth, 400}, white), 500);
        complete = shot;
        break;
      case Screen::kThanks:
        EXPECT_TRUE(near(shotPixel(shot, 320, 240), {160, 120, 24}));
        EXPECT_GT(differentPixels(shot, complete), area(kScreen) / 2);
        break;
    }
  }
}

}  // namespace
