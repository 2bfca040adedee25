// The demo campaign's flight flown by its headless script (the demo's own
// start files "flight.rsp" and "flight.txt"): the launch, the views the
// player chooses, the missile and victim cameras, the autopilot and the
// landing, with a screen shot of each view; and "flight-end.rsp" with the
// two views that end a flight, the death and the ejection. Every shot shows
// the star field and the view's subject.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "databuild/DemoFlightData.h"
#include "support/DemoGameFixture.h"

namespace {

class FlightScriptTest : public DemoGameFixture {
 protected:
  FlightScriptTest() : DemoGameFixture("flight-script") {}

  void run(const char* responseFile = "flight.rsp") { EXPECT_EQ(runGame(responseFile), 0); }

  static bool dark(Rgb c) { return c.r + c.g + c.b < 60; }
  // The star field's colours: greys from 64 up.
  static bool starColour(Rgb c) {
    const int high = std::max({c.r, c.g, c.b});
    return high >= 64 && high - std::min({c.r, c.g, c.b}) <= 24;
  }

  // Stars: grey dots no bigger than 2 x 2 on the dark sky (dark within two
  // pixels on every side).
  static int starPixels(const std::vector<uint8_t>& shot) {
    const auto darkNear = [&shot](int32_t x, int32_t y, int32_t dx, int32_t dy) {
      return dark(shotPixel(shot, x + dx, y + dy)) || dark(shotPixel(shot, x + 2 * dx, y + 2 * dy));
    };
    int n = 0;
    for (int32_t y = 2; y < kShotHeight - 2; ++y) {
      for (int32_t x = 2; x < kShotWidth - 2; ++x) {
        if (!starColour(shotPixel(shot, x, y))) continue;
        n += darkNear(x, y, -1, 0) && darkNear(x, y, 1, 0) && darkNear(x, y, 0, -1) && darkNear(x, y, 0, 1) ? 1 : 0;
      }
    }
    return n;
  }
  // Solid pixels: lit, with all eight neighbours lit (no star is that big):
  // a ship, a carrier, the cockpit.
  static int solidPixels(const std::vector<uint8_t>& shot, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int n = 0;
    for (int32_t y = y0 + 1; y < y1 - 1; ++y) {
      for (int32_t x = x0 + 1; x < x1 - 1; ++x) {
        bool all = true;
        for (int32_t dy = -1; dy <= 1 && all; ++dy)
          for (int32_t dx = -1; dx <= 1 && all; ++dx) all = !dark(shotPixel(shot, x + dx, y + dy));
        n += all ? 1 : 0;
      }
    }
    return n;
  }
  // A lit spot of at least 2 by 2 pixels (no star is that big) within 24
  // pixels of the picture's centre: a far subject the camera follows.
  static bool spotAtCentre(const std::vector<uint8_t>& shot) {
    const int32_t cx = kShotWidth / 2;
    const int32_t cy = kShotHeight / 2;
    for (int32_t y = cy - 24; y < cy + 24; ++y) {
      for (int32_t x = cx - 24; x < cx + 24; ++x) {
        if (!dark(shotPixel(shot, x, y)) && !dark(shotPixel(shot, x + 1, y)) && !dark(shotPixel(shot, x, y + 1)) &&
            !dark(shotPixel(shot, x + 1, y + 1)))
          return true;
      }
    }
    return false;
  }
  // The view's title, white in the top band while the view is new (the
  // frame keeps colours in 16 bits: white reads 248, 252, 248).
  static int titlePixels(const std::vector<uint8_t>& shot) {
    int n = 0;
    for (int32_t y = 16; y < 56; ++y) {
      for (int32_t x = 160; x < 480; ++x) {
        const Rgb c = shotPixel(shot, x, y);
        n += c.r >= 240 && c.g >= 240 && c.b >= 240 ? 1 : 0;
      }
    }
    return n;
  }
  static int differentPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int n = 0;
    for (size_t i = 54; i + 2 < a.size() && i + 2 < b.size(); i += 3)
      n += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 48 ? 1 : 0;
    return n;
  }
  // The views that show their title when switched on (the cockpit is on
  // from the launch; the fly-by and still cameras draw no title).
  static bool titled(int32_t view) { return (view >= 1 && view <= 6) || view == 13 || view == 14; }
  // The views the player chooses by key; the rest are the sequences'.
  static bool chosen(int32_t view) { return view <= 9 || view == 13; }
  // Views from a pilot's seat (the cockpit, the three fixed views out of
  // the player's ship, the wingman camera from inside a ship): their subject
  // is the space outside, with no ship of their own in the middle.
  static bool seatView(int32_t view) { return view <= 3 || view == 6; }
  // The missile camera chases its rocket with a glide of 0.25 s, which
  // keeps it some 0.22 s of flight behind: about 90 units behind a rocket
  // of 2 units flying 400 units a second, a spot in the middle.
  static constexpr int32_t kMissileView = 14;
};

TEST_F(FlightScriptTest, TheScriptLaunchesAndShootsTheViewsThePlayerChooses) {
  run();
  for (const databuild::DemoFlightShot& entry : databuild::demoFlightShots()) {
    SCOPED_TRACE(entry.fileName);
    const std::vector<uint8_t> shot = readShot(dir_ / entry.fileName);
    ASSERT_EQ(shot.size(), kShotBytes);
    if (!chosen(entry.view)) continue;
    // The view came on (its title shows), over its subject: the stars
    // outside for a seat view, else a solid subject in the middle of the
    // picture (the player's ship, the carrier).
    if (titled(entry.view)) {
      EXPECT_GT(titlePixels(shot), 30);
    }
    if (seatView(entry.view)) {
      EXPECT_GT(starPixels(shot), 20);
    } else {
      EXPECT_GT(solidPixels(shot, 160, 120, 480, 360), 100);
    }
  }
}

// The whole flight: every shot shows stars and its subject (for a seat
// view the space outside, for the missile view its far rocket), and the
// sequence views came on.
TEST_F(FlightScriptTest, EveryShotShowsStarsAndItsSubject) {
  run();
  std::vector<uint8_t> previous;
  for (const databuild::DemoFlightShot& entry : databuild::demoFlightShots()) {
    SCOPED_TRACE(entry.fileName);
    const std::vector<uint8_t> shot = readShot(dir_ / entry.fileName);
    ASSERT_EQ(shot.size(), kShotBytes);
    // At least two stars of the field.
    EXPECT_GE(starPixels(shot), 8);
    if (seatView(entry.view)) {
      EXPECT_GT(starPixels(shot), 20);
    } else if (entry.view == kMissileView) {
      EXPECT_TRUE(spotAtCentre(shot));
    } else {
      EXPECT_GT(solidPixels(shot, 160, 120, 480, 360), 100);
    }
    if (titled(entry.view)) {
      EXPECT_GT(titlePixels(shot), 30);
    }
    // A sequence view is another picture than the one before it; the
    // missile view's picture is mostly its star field, turned.
    if (!chosen(entry.view)) {
      EXPECT_GT(differentPixels(shot, previous), entry.view == kMissileView ? 500 : 2000);
    }
    previous = shot;
  }
}

// The two views that end a flight, from the second script: the death
// camera round the dying ship, then the ejection's camera on it.
TEST_F(FlightScriptTest, TheEndScriptShootsTheDeathAndTheEjection) {
  run("flight-end.rsp");
  std::vector<uint8_t> previous;
  for (const databuild::DemoFlightShot& entry : databuild::demoFlightEndShots()) {
    SCOPED_TRACE(entry.fileName);
    const std::vector<uint8_t> shot = readShot(dir_ / entry.fileName);
    ASSERT_EQ(shot.size(), kShotBytes);
    EXPECT_GE(starPixels(shot), 8);
    EXPECT_GT(solidPixels(shot, 160, 120, 480, 360), 100);
    if (!previous.empty()) {
      EXPECT_GT(differentPixels(shot, previous), 2000);
    }
    previous = shot;
  }
}

}  // namespace
