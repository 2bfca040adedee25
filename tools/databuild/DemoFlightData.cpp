#include "databuild/DemoFlightData.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace databuild {

namespace {

constexpr int32_t kSide = 64;

// DirectInput scan codes the script presses (the demo input map's flight
// keys, see InputMapWriter.cpp and README "Flying").
constexpr int32_t kKeySpace = 57;
constexpr int32_t kKeyEnter = 28;
constexpr int32_t kKeyLeftControl = 29;
constexpr int32_t kKeyR = 19;
constexpr int32_t kKeyM = 50;
constexpr int32_t kKeyK = 37;
constexpr int32_t kKeyA = 30;
constexpr int32_t kKeyF1 = 59;
constexpr int32_t kKeyF11 = 87;
// The flight screen's debug access code: S T A R F I R E.
constexpr int32_t kDebugCode[] = {0x1f, 0x14, 0x1e, 0x13, 0x21, 0x17, 0x13, 0x12};
constexpr int32_t kKeyBackslash = 43;
constexpr int32_t kKeyTab = 15;

// The script's frames (the headless clock runs 32 frames a second). The
// splash pictures close by Space, Enter leaves the first rooms; the
// briefing stand-in and the launch from the carrier take their time.
constexpr int32_t kLeaveRooms = 20;
constexpr int32_t kLaunched = 480;   // the launch is over (about frame 460)
constexpr int32_t kFlying = 720;     // the views, some way off the carrier
constexpr int32_t kViewGap = 24;     // a view's camera settles
constexpr int32_t kHoldFrames = 1;   // a key is released the next frame
constexpr int32_t kMissileHold = 64;
constexpr int32_t kAutopilotFrames = 400;  // the autopilot's 5 to 10 s and its jump
constexpr int32_t kLandingFrames = 1600;   // the last stretch and the landing

struct Script {
  std::string text;
  void line(int32_t frame, const std::string& action) { text += std::to_string(frame) + " " + action + "\n"; }
  void key(int32_t frame, int32_t code) {
    line(frame, "key " + std::to_string(code) + " down");
    line(frame + kHoldFrames, "key " + std::to_string(code) + " up");
  }
  void controlKey(int32_t frame, int32_t code) {
    line(frame, "key " + std::to_string(kKeyLeftControl) + " down");
    key(frame, code);
    line(frame + kHoldFrames, "key " + std::to_string(kKeyLeftControl) + " up");
  }
  void comment(const std::string& text) { this->text += "# " + text + "\n"; }
};

}  // namespace

BitmapMaterialSource skyBodyPicture(Rgb dark, Rgb light, bool sun) {
  BitmapMaterialSource source;
  source.width = source.height = kSide;
  source.color0Transparent = true;
  source.palette.colors.push_back({0, 0, 0});
  for (int32_t i = 1; i < 64; ++i) {
    const float t = float(i) / 63.0f;
    source.palette.colors.push_back({uint8_t(dark.r + (light.r - dark.r) * t), uint8_t(dark.g + (light.g - dark.g) * t),
                                     uint8_t(dark.b + (light.b - dark.b) * t)});
  }
  for (int32_t y = 0; y < kSide; ++y) {
    for (int32_t x = 0; x < kSide; ++x) {
      const float dx = (float(x) - 31.5f) / 30.0f;
      const float dy = (float(y) - 31.5f) / 30.0f;
      const float r2 = dx * dx + dy * dy;
      int32_t value = 0;
      if (sun) {
        // A white-hot disc fading into its corona.
        const float glow = r2 < 0.25f ? 1.0f : std::exp(-4.0f * (r2 - 0.25f));
        value = int32_t(glow * 63.0f);
      } else if (r2 <= 1.0f) {
        // A sphere lit from the upper left, never quite black on its night side.
        const float z = std::sqrt(1.0f - r2);
        const float light = std::max(0.0f, (-0.5f * dx - 0.5f * dy + 0.7f * z));
        value = 1 + int32_t(std::min(1.0f, 0.15f + light) * 62.0f);
      }
      source.pixels.push_back(uint8_t(value <= 2 ? 0 : value > 63 ? 63 : value));
    }
  }
  return source;
}

void addDemoFlightData(TreWriter& archive) {
  archive.add(materialPath(kDemoSkyMaterialOffset + kDemoSkyPlanet),
              bitmapMaterialFile(skyBodyPicture({20, 40, 90}, {120, 200, 255}, false)));
  archive.add(materialPath(kDemoSkyMaterialOffset + kDemoSkyMoon),
              bitmapMaterialFile(skyBodyPicture({50, 45, 40}, {220, 210, 190}, false)));
  archive.add(materialPath(kDemoSkyMaterialOffset + kDemoSkySun),
              bitmapMaterialFile(skyBodyPicture({120, 60, 10}, {255, 250, 220}, true)));
}

std::vector<DemoFlightShot> demoFlightShots() {
  return {
      {"flight-01-cockpit.bmp", 0},   {"flight-02-left.bmp", 1},      {"flight-03-right.bmp", 2},
      {"flight-04-rear.bmp", 3},      {"flight-05-chase.bmp", 4},     {"flight-06-roto.bmp", 5},
      {"flight-07-wing.bmp", 6},      {"flight-08-flyby.bmp", 7},     {"flight-09-trackstill.bmp", 8},
      {"flight-10-still.bmp", 9},     {"flight-11-track.bmp", 13},    {"flight-12-missile.bmp", 14},
      {"flight-13-victim.bmp", 15},   {"flight-14-autopilot.bmp", 10},
  };
}

std::vector<DemoTextFile> demoFlightTextFiles() {
  Script script;
  script.comment("The demo campaign flown headless: the launch, every outside view with a screen");
  script.comment("shot, a missile, a kill, the autopilot to the second nav sphere and the landing.");
  for (int32_t frame : {3, 5, 7, 9, 11}) script.key(frame, kKeySpace);
  script.comment("Leave the rooms; the briefing, then the flight and its launch from the carrier.");
  script.key(kLeaveRooms, kKeyEnter);
  const std::vector<DemoFlightShot> shots = demoFlightShots();
  script.comment("Out of the tube: full throttle, away from the carrier.");
  script.key(kLaunched, kKeyBackslash);
  int32_t frame = kFlying;
  script.comment("The cockpit, where the flight starts (F1 again would hide its structure); then");
  script.comment("F2 to F10 and F11: the views the player chooses.");
  script.line(frame, "shot " + shots[0].fileName);
  frame += 8;
  for (int32_t i = 1; i < 11; ++i) {
    script.key(frame, i < 10 ? kKeyF1 + i : kKeyF11);
    script.line(frame + kViewGap, "shot " + shots[size_t(i)].fileName);
    frame += kViewGap + 8;
  }
  script.comment("The nearest hostile; M selects the rockets; a rocket: the missile camera follows it.");
  script.key(frame, kKeyF1);
  script.key(frame + 2, kKeyBackslash);
  script.key(frame + 4, kKeyR);
  script.key(frame + 6, kKeyM);  // from the range seeker to the rockets, which need no lock
  // Held: a seeker's launch would wait for its lock.
  script.line(frame + 8, "key " + std::to_string(kKeyEnter) + " down");
  script.line(frame + 8 + kMissileHold, "key " + std::to_string(kKeyEnter) + " up");
  script.line(frame + 8 + kMissileHold + 8, "shot " + shots[11].fileName);
  frame += 8 + kMissileHold + 8 + 96;
  script.comment("Debug mode (the flight screen's key code STARFIRE), then Control+K destroys the");
  script.comment("target: the victim camera shows it.");
  for (int32_t code : kDebugCode) {
    script.key(frame, code);
    frame += 2;
  }
  script.key(frame, kKeyR);
  script.controlKey(frame + 2, kKeyK);
  script.line(frame + 2 + kViewGap, "shot " + shots[12].fileName);
  frame += 2 + kViewGap + 96;
  script.comment("The other hostiles, so that the autopilot is allowed 5 s later; A starts it.");
  for (int32_t i = 0; i < 8; ++i) {
    script.key(frame, kKeyR);
    script.controlKey(frame + 2, kKeyK);
    frame += 8;
  }
  frame += 200;
  script.key(frame, kKeyA);
  script.line(frame + 48, "shot " + shots[13].fileName);
  script.comment("At the second nav sphere the autopilot ends (5 to 10 s) with the landing carrier");
  script.comment("ahead: the afterburner the last stretch; within its reach the landing starts and");
  script.comment("ends the flight.");
  frame += kAutopilotFrames;
  script.key(frame, kKeyBackslash);
  script.line(frame + 2, "key " + std::to_string(kKeyTab) + " down");
  frame += kLandingFrames;
  script.line(frame, "key " + std::to_string(kKeyTab) + " up");
  script.line(frame + 2, "quit 0");
  frame += 2;
  return {
      {"flight.rsp",
       "# The demo campaign's flight headless, with a screen shot of each view (flight-*.bmp).\n"
       "hostBackend=headless\nheadlessScript=flight.txt\nheadlessFrames=" +
           std::to_string(frame + 32) + "\n"},
      {"flight.txt", script.text},
  };
}

}  // namespace databuild
