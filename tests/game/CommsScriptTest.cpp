// The demo flight's radio played by its headless script (the demo's own
// start files "comms.rsp" and "comms.txt"): the wingman's helmet comm shows
// in the cockpit's comm window with his line on the plaque, the comm menu
// opens over the cockpit with its lines of text, and the order chosen in it
// is the player's own line on the plaque.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "databuild/DemoComms.h"
#include "support/DemoGameFixture.h"

namespace {

using Shot = databuild::DemoCommsShot;

class CommsScriptTest : public DemoGameFixture {
 protected:
  CommsScriptTest() : DemoGameFixture("comms-script") {}

  // The helmet's colour through the movie's coding and the 16-bit frame.
  static bool helmet(Rgb c) {
    const uint8_t* want = databuild::kDemoHelmetRgb;
    return std::abs(c.r - want[0]) <= 32 && std::abs(c.g - want[1]) <= 32 && std::abs(c.b - want[2]) <= 32;
  }
  static bool lit(Rgb c) { return c.r + c.g + c.b >= 200; }
  // The plaque's text colour.
  static bool plaqueText(Rgb c) { return c.g >= 150 && c.r < 150 && c.b < 150; }

  // The demo cockpit (DemoCockpit.cpp): the helmet in the comm window's
  // picture, the comm menu's text panel.
  static constexpr Box kHelmet{36, 208, 100, 280};
  static constexpr Box kMenu{8, 112, 207, 191};
  static constexpr Box kPlaque{120, 86, 520, 104};
};

TEST_F(CommsScriptTest, TheHelmetCommAndTheCommMenuShow) {
  EXPECT_EQ(runGame("comms.rsp"), 0);

  int helmetShots = 0;
  int menuBefore = -1;
  int menuOpen = -1;
  int orderLine = -1;
  for (const Shot& entry : databuild::demoCommsShots()) {
    SCOPED_TRACE(entry.fileName);
    const std::vector<uint8_t> shot = readShot(dir_ / entry.fileName);
    ASSERT_EQ(shot.size(), kShotBytes);
    switch (entry.kind) {
      case Shot::kHelmet:
        // The picture and, while it plays, the wingman's line.
        if (count(shot, kHelmet, helmet) > (kHelmet.x1 - kHelmet.x0) * (kHelmet.y1 - kHelmet.y0) / 2) {
          ++helmetShots;
          EXPECT_GT(count(shot, kPlaque, plaqueText), 60);
        }
        break;
      case Shot::kCockpit:
        menuBefore = count(shot, kMenu, lit);
        EXPECT_EQ(count(shot, kHelmet, helmet), 0);
        break;
      case Shot::kMenu:
        menuOpen = count(shot, kMenu, lit);
        break;
      case Shot::kOrder:
        orderLine = count(shot, kPlaque, plaqueText);
        break;
    }
  }
  // The report plays for a second or more: several shots catch it.
  EXPECT_GE(helmetShots, 2);
  // The menu's lines of text over the panel.
  EXPECT_GT(menuOpen, menuBefore + 150);
  EXPECT_GT(orderLine, 60);
}

}  // namespace
