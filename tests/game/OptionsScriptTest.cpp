// The game menu, the option screens and the quit question played by their
// headless script (the builder's "options.rsp" and "options.txt") on the
// demo campaign: Escape in the hangar, the options changed and kept with
// OK, changed again and dropped with Cancel, Alt+X and Stay, the flight,
// Escape there, Control+X and Stay, the flight aborted from the game menu
// back to the hangar, and Alt+X quitting the game. Each shot shows its
// screen, and "options.ops" holds what OK kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "databuild/DemoOptionMenus.h"
#include "databuild/FileBytes.h"
#include "game/frontend/Options.h"
#include "support/DemoGameFixture.h"

namespace {

using Shot = databuild::DemoOptionsShot;

class OptionsScriptTest : public DemoGameFixture {
 protected:
  OptionsScriptTest() : DemoGameFixture("options-script") {}

  void SetUp() override {
    DemoGameFixture::SetUp();
    writeTextFiles(databuild::demoOptionsScript());
  }

  // The pixels in the box near a colour.
  static int count(const std::vector<uint8_t>& shot, Box box, Rgb want) {
    return DemoGameFixture::count(shot, box, [want](Rgb c) { return near(c, want); });
  }
  // The door and the pad, beside the menus' panels.
  static bool hangarAround(const std::vector<uint8_t>& shot) {
    return near(shotPixel(shot, 70, 300), {80, 90, 104}) && near(shotPixel(shot, 500, 420), {96, 100, 110});
  }
  // The panels of the two menus and the grounds of the option screens
  // (DemoOptionMenus.cpp), in a corner no widget covers.
  static constexpr Rgb kEscapePanel{30, 30, 90};
  static constexpr Rgb kExitPanel{110, 30, 30};
  static constexpr Box kEscapeCorner{205, 85, 245, 110};
  static constexpr Box kExitCorner{185, 220, 215, 250};
  static bool ground(const std::vector<uint8_t>& shot, Rgb colour) {
    return count(shot, {12, 440, 36, 470}, colour) == area({12, 440, 36, 470});
  }
  // The knob of a slider: its picture's orange between the bar's ends.
  static int knobX(const std::vector<uint8_t>& shot, const databuild::DemoSliderPlace& place) {
    const int32_t y = place.y + place.height / 2;
    for (int32_t x = place.x; x < place.x + place.width; ++x)
      if (near(shotPixel(shot, x, y), {250, 210, 90})) return x - place.x;
    return -1;
  }
};

TEST_F(OptionsScriptTest, TheScriptGoesThroughTheMenusAndOkKeepsTheOptions) {
  runCapturing("options.rsp");

  for (const databuild::DemoOptionsShotEntry& entry : databuild::demoOptionsShots()) {
    SCOPED_TRACE(entry.fileName);
    const std::vector<uint8_t> shot = readShot(dir_ / entry.fileName);
    ASSERT_EQ(shot.size(), kShotBytes);
    switch (entry.screen) {
      case Shot::kHangar:
        EXPECT_TRUE(hangar(shot));
        break;
      case Shot::kEscapeMenu:
        // The panel over the hangar, which shows around it.
        EXPECT_EQ(count(shot, kEscapeCorner, kEscapePanel), area(kEscapeCorner));
        EXPECT_TRUE(hangarAround(shot));
        break;
      case Shot::kAudio:
        EXPECT_TRUE(ground(shot, {24, 40, 72}));
        // The defaults: music at 90, gamma 100 at one third.
        EXPECT_NEAR(knobX(shot, databuild::kDemoMusicSlider), 180, 2);
        EXPECT_NEAR(knobX(shot, databuild::kDemoGammaSlider), 67, 2);
        break;
      case Shot::kAudioChanged:
        EXPECT_TRUE(ground(shot, {24, 40, 72}));
        EXPECT_NEAR(knobX(shot, databuild::kDemoMusicSlider), 10, 2);
        EXPECT_NEAR(knobX(shot, databuild::kDemoGammaSlider), 200, 2);
        break;
      case Shot::kGraphics:
        EXPECT_TRUE(ground(shot, {40, 64, 40}));
        break;
      case Shot::kGame:
        EXPECT_TRUE(ground(shot, {64, 40, 40}));
        break;
      case Shot::kExitMenu:
        EXPECT_EQ(count(shot, kExitCorner, kExitPanel), area(kExitCorner));
        EXPECT_TRUE(hangarAround(shot));
        break;
      case Shot::kFlight:
      case Shot::kFlightEscape:
      case Shot::kFlightExit:
        EXPECT_FALSE(hangarAround(shot));
        EXPECT_EQ(count(shot, kEscapeCorner, kEscapePanel) == area(kEscapeCorner),
                  entry.screen == Shot::kFlightEscape);
        EXPECT_EQ(count(shot, kExitCorner, kExitPanel) == area(kExitCorner), entry.screen == Shot::kFlightExit);
        break;
    }
  }
  // The quit ended the game before the script's last shot.
  EXPECT_FALSE(std::filesystem::exists(dir_ / databuild::kDemoOptionsAfterQuitShot));

  // OK kept the music down and the gamma up; Cancel dropped the second
  // change.
  OptionSettings kept{};
  const std::vector<uint8_t> file = databuild::readFileBytes((dir_ / Options::kFileName).string());
  ASSERT_EQ(Options::parse(file.data(), file.size(), kept), nullptr);
  // Within the pixel the knob was let go on.
  EXPECT_NEAR(kept.musicVolume, databuild::kDemoOptionsMusicKept, 0.5f);
  EXPECT_EQ(kept.gammaCorrection, databuild::kDemoOptionsGammaKept);
  EXPECT_FLOAT_EQ(kept.sfxVolume, 80.0f);
}

}  // namespace
