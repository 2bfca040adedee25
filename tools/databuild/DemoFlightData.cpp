#include "databuild/DemoFlightData.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "databuild/DemoScript.h"

namespace databuild {

namespace {

constexpr int32_t kSide = 64;

// The script's frames (the headless clock runs 32 frames a second). The
// splash pictures close by Space, the launch pad leaves the rooms, Escape
// the briefing; the launch from the carrier takes its time.
constexpr int32_t kLeaveRooms = 20;
constexpr int32_t kLeaveBriefing = 84;  // two seconds of the briefing
constexpr int32_t kLaunched = 480;   // the launch is over (about frame 460)
constexpr int32_t kFlying = 720;     // the views, some way off the carrier
constexpr int32_t kViewGap = 24;     // a view's camera settles
constexpr int32_t kMissileHold = 64;
// Kills tried after the first: the sector has three more hostiles
// (DemoSector.cpp), and a ship that still dies may be picked again.
constexpr int32_t kOtherHostiles = 8;
// The end script: the own ship dies for some 20 frames after its
// destruction; the flight ends 160 frames (5 s) after it.
constexpr int32_t kDeathShot = 6;
constexpr int32_t kEjectKey = 8;
constexpr int32_t kEjectShot = 14;
constexpr int32_t kEndFrames = 240;  // past the end of the flight

// The splash pictures and the rooms left, the briefing, the launch from
// the carrier and full throttle out of the tube.
void launch(DemoScript& script) {
  script.skipSplashes();
  script.comment("Leave the rooms by their launch pad (Tab selects it, a click); Escape leaves the");
  script.comment("briefing: the flight and its launch from the carrier.");
  script.key(kLeaveRooms, kKeyTab);
  script.line(kLeaveRooms + 1, "button 0 down");
  script.line(kLeaveRooms + 3, "button 0 up");
  script.key(kLeaveBriefing, kKeyEscape);
  script.comment("Out of the tube: full throttle, away from the carrier.");
  script.key(kLaunched, kKeyBackslash);
}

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

std::vector<DemoFlightShot> demoFlightEndShots() {
  return {{"flight-15-death.bmp", 11}, {"flight-16-eject.bmp", 12}};
}

std::vector<DemoTextFile> demoFlightTextFiles() {
  DemoScript script;
  script.comment("The demo campaign flown headless: the launch, every outside view with a screen");
  script.comment("shot, a missile, a kill, the autopilot to the second nav sphere and the landing.");
  launch(script);
  const std::vector<DemoFlightShot> shots = demoFlightShots();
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
  frame = script.debugMode(frame);
  script.key(frame, kKeyR);
  script.controlKey(frame + 2, kKeyK);
  script.line(frame + 2 + kViewGap, "shot " + shots[12].fileName);
  frame += 2 + kViewGap + 96;
  script.comment("The other hostiles, so that the autopilot is allowed 5 s later; A starts it.");
  frame = script.destroyHostiles(frame, kOtherHostiles);
  frame = script.autopilotToLanding(frame, shots[13].fileName);
  script.line(frame + 2, "quit 0");
  frame += 2;

  // The end views. Either view ends the flight, and the death view shows
  // only a death, which comes first: the own ship destroyed in debug mode
  // (the death screen circles it while it dies), then, while it still dies,
  // the ejection (whose camera looks at it from close by). The flight ends
  // 5 s after the death.
  DemoScript end;
  end.comment("The demo campaign's flight to its end, headless: the death of the own ship and");
  end.comment("the ejection, with a screen shot of each view.");
  launch(end);
  const std::vector<DemoFlightShot> endShots = demoFlightEndShots();
  end.comment("Debug mode early: its message has gone before the shots.");
  end.debugMode(kLaunched + 8);
  int32_t at = kFlying;
  end.comment("Control+D destroys the own ship: the death view circles it.");
  end.controlKey(at, kKeyD);
  end.line(at + kDeathShot, "shot " + endShots[0].fileName);
  end.comment("Control+E ejects while the ship still dies: the ejection view.");
  end.controlKey(at + kEjectKey, kKeyE);
  end.line(at + kEjectShot, "shot " + endShots[1].fileName);
  at += kEndFrames;
  end.line(at, "quit 0");

  return {
      responseFile("flight.rsp", "The demo campaign's flight headless, with a screen shot of each view (flight-*.bmp).",
                   "flight.txt", frame + 32),
      {"flight.txt", script.text},
      responseFile("flight-end.rsp",
                   "The demo campaign's flight headless to the ejection and the death of the own ship, with "
                   "their views' screen shots.",
                   "flight-end.txt", at + 32),
      {"flight-end.txt", end.text},
  };
}

}  // namespace databuild
