// The demo flight from the cockpit, headless: the demo's own launch (the
// start of its flight script), then view 0 chosen again three times with a
// screen shot of each display state: full, without the struts, the HUD
// only, and full again; and the gauges' live values, a shot after each
// thing the player changes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win95/WinMain.h"
#include "support/DemoGameFixture.h"

namespace {

constexpr int32_t kFirstShot = 720;
constexpr int32_t kGap = 32;
constexpr int32_t kKeyF1 = 59;
const char* const kShots[] = {"cockpit-1-full.bmp", "cockpit-2-nostruts.bmp", "cockpit-3-hud.bmp", "cockpit-4-full.bmp"};

class CockpitFlightTest : public DemoGameFixture {
 protected:
  CockpitFlightTest() : DemoGameFixture("cockpit-flight") {}

  // The demo flight script up to its first shot (the launch), then the
  // display states.
  void writeScript() {
    std::ostringstream script;
    script << launch();
    int32_t frame = kFirstShot;
    for (int32_t i = 0; i < 4; ++i) {
      script << frame << " shot " << kShots[i] << "\n";
      if (i == 3) break;
      script << frame + 8 << " key " << kKeyF1 << " down\n" << frame + 9 << " key " << kKeyF1 << " up\n";
      frame += kGap;
    }
    script << frame + 8 << " quit 0\n";
    run(script.str(), frame + 40);
  }
  // The launch: the demo flight script up to its first shot.
  std::string launch() const {
    std::ifstream demo(dir_ / "flight.txt");
    std::string line;
    std::ostringstream script;
    while (std::getline(demo, line)) {
      if (line.find(" shot ") != std::string::npos) break;
      script << line << "\n";
    }
    return script.str();
  }
  void run(const std::string& script, int32_t frames) {
    std::ofstream(dir_ / "cockpit.txt") << script;
    std::ofstream(dir_ / "cockpit.rsp") << "hostBackend=headless\nseries=demo\nheadlessScript=cockpit.txt\nheadlessFrames="
                                         << frames << "\n";
    EXPECT_EQ(WinMain(nullptr, nullptr, ("@" + (dir_ / "cockpit.rsp").string()).c_str(), 1), 0);
  }
  static int differentPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int32_t y0, int32_t y1,
                             int32_t x0 = 0, int32_t x1 = kShotWidth) {
    int n = 0;
    for (int32_t y = y0; y < y1; ++y) {
      for (int32_t x = x0; x < x1; ++x) {
        const Rgb p = shotPixel(a, x, y);
        const Rgb q = shotPixel(b, x, y);
        n += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 48 ? 1 : 0;
      }
    }
    return n;
  }
};

TEST_F(CockpitFlightTest, ViewZeroCyclesFullNoStrutsHudOnly) {
  writeScript();
  std::vector<std::vector<uint8_t>> shots;
  for (const char* name : kShots) {
    shots.push_back(readShot(dir_ / name));
    ASSERT_EQ(shots.back().size(), kShotBytes) << name;
  }
  // The struts go: the bottom band where the dashboard's rim was changes.
  EXPECT_GT(differentPixels(shots[0], shots[1], kShotHeight / 2, kShotHeight), 2000);
  // Full again: the struts are back.
  EXPECT_GT(differentPixels(shots[3], shots[1], kShotHeight / 2, kShotHeight), 2000);
  EXPECT_LT(differentPixels(shots[3], shots[0], kShotHeight / 2, kShotHeight),
            differentPixels(shots[3], shots[1], kShotHeight / 2, kShotHeight));
}

// The gauges follow the flight: a shot after each change the player makes,
// each compared with the shot before it where its gauge sits (the demo
// cockpit's places), and the gauges the change leaves alone stay as they
// were. The clock runs through them all.
TEST_F(CockpitFlightTest, TheGaugesShowLiveValues) {
  struct Step {
    const char* what;
    std::vector<int32_t> keys;  // pressed one after another; a negative code is held across the others
    int32_t x0, y0, x1, y1;     // where the gauge that shows the change sits
  };
  constexpr int32_t kBackspace = 14;
  constexpr int32_t kP = 25;
  constexpr int32_t kRight = 205;
  constexpr int32_t kS = 31;
  constexpr int32_t kR = 19;
  constexpr int32_t kV = 47;
  const Step steps[] = {
      {"speed: stop", {kBackspace}, 200, 440, 280, 480},
      {"power to the others", {-kP, kRight, kRight, kRight}, 470, 384, 570, 480},
      {"shield balance", {kS}, 575, 384, 635, 424},
      {"the nearest hostile", {kR}, 500, 32, 632, 132},
      {"the damage display", {kV}, 470, 380, 570, 480},
  };
  const Step kSetSpeed = {"set speed", {}, 200, 460, 280, 480};
  constexpr int32_t kStep = 64;
  std::ostringstream script;
  script << launch();
  int32_t frame = kFirstShot;
  script << frame << " shot live-0.bmp\n";
  for (size_t i = 0; i < std::size(steps); ++i) {
    int32_t at = frame + 8;
    int32_t held = 0;
    for (int32_t key : steps[i].keys) {
      if (key < 0) {
        held = -key;
        script << at << " key " << held << " down\n";
      } else {
        script << at << " key " << key << " down\n" << at + 1 << " key " << key << " up\n";
      }
      at += 4;
    }
    if (held != 0) script << at << " key " << held << " up\n";
    frame += kStep;
    script << frame << " shot live-" << i + 1 << ".bmp\n";
  }
  script << frame + 8 << " quit 0\n";
  run(script.str(), frame + 40);

  std::vector<std::vector<uint8_t>> shots;
  for (size_t i = 0; i <= std::size(steps); ++i) {
    shots.push_back(readShot(dir_ / ("live-" + std::to_string(i) + ".bmp")));
    ASSERT_EQ(shots.back().size(), kShotBytes) << i;
  }
  const auto changed = [&](size_t shot, const Step& where) {
    return differentPixels(shots[shot - 1], shots[shot], where.y0, where.y1, where.x0, where.x1);
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(steps[i].what);
    EXPECT_GT(changed(i + 1, steps[i]), 10);
    // The set speed reads the same once it is 0 (the ship's speed runs down
    // for a while).
    if (i > 1) {
      EXPECT_EQ(changed(i + 1, kSetSpeed), 0);
    }
  }
  // The mission clock (mm:ss) moved on between the first and last shots.
  EXPECT_GT(differentPixels(shots.front(), shots.back(), 8, 28, 560, 632), 0);
}

}  // namespace
