// The pieces the demo's headless scripts share: a script's timed lines
// (HeadlessScript's verbs), the keys they press, the start files that run
// them, and the stretches of play more than one script goes through: the
// splash pictures, debug mode, the hostiles destroyed in it, and the
// autopilot to the landing carrier and its landing.
#pragma once

#include <cstdint>
#include <string>

#include "databuild/DemoData.h"

namespace databuild {

// DirectInput scan codes the scripts press (the demo input map's flight
// keys, see InputMapWriter.cpp and README "Flying").
constexpr int32_t kKeySpace = 57;
constexpr int32_t kKeyEnter = 28;
constexpr int32_t kKeyEscape = 1;
constexpr int32_t kKeyLeftControl = 29;
constexpr int32_t kKeyR = 19;
constexpr int32_t kKeyM = 50;
constexpr int32_t kKeyK = 37;
constexpr int32_t kKeyA = 30;
constexpr int32_t kKeyF1 = 59;
constexpr int32_t kKeyF11 = 87;
constexpr int32_t kKeyBackslash = 43;
constexpr int32_t kKeyTab = 15;
constexpr int32_t kKeyE = 18;  // Control+E: eject
constexpr int32_t kKeyD = 32;  // Control+D in debug mode: the own ship destroyed
constexpr int32_t kKeyUpArrow = 200;
constexpr int32_t kKeyDownArrow = 208;

// The headless clock runs 32 frames a second; a key is released the next
// frame.
constexpr int32_t kHoldFrames = 1;
// The way out to a flight: from the launch pad's click the briefing a few
// seconds in; from the briefing's Escape the launch's countdown in the
// cockpit and the launch over; then out of the tube before the debug code.
constexpr int32_t kDemoBriefingFrames = 128;
constexpr int32_t kDemoCockpitFrames = 130;
constexpr int32_t kDemoLaunchFrames = 396;
constexpr int32_t kDemoDebugDelay = 40;
// The afterburner held from the end of the autopilot: the last stretch to
// the landing carrier and the landing, with room to spare.
constexpr int32_t kLandingFrames = 1600;

struct DemoScript {
  std::string text;
  // Where the script last put the host's mouse.
  int32_t mouseX = 0;
  int32_t mouseY = 0;

  void line(int32_t frame, const std::string& action);
  void key(int32_t frame, int32_t code);
  void controlKey(int32_t frame, int32_t code);
  void comment(const std::string& text);
  void shot(int32_t frame, const std::string& fileName);
  // The game's cursor to (x, y) on the screen, over two frames. The game
  // moves its cursor by the mouse's moves, not to its place, and the rooms
  // put their cursor in the middle: a move far past the top left corner
  // pins the cursor there, and the next move takes it to (x, y).
  void pointAt(int32_t frame, int32_t x, int32_t y);
  // The cursor to (x, y), then the left button pressed and released; the
  // button is up again 4 frames after `frame`.
  void click(int32_t frame, int32_t x, int32_t y);
  // Space closes the five splash pictures of the start.
  void skipSplashes();
  // Debug mode: the flight screen's key code STARFIRE; answers the frame
  // after it.
  int32_t debugMode(int32_t frame);
  // From the hangar toward a flight: the launch pad clicked, the briefing
  // left by Escape after kDemoBriefingFrames; answers the frame of that
  // Escape, from which the launch runs.
  int32_t leaveForFlight(int32_t frame);
  // Once the launch that ran from `launch` is over, debug mode, then Control
  // and the key (D: the own ship destroyed, E: eject); answers the frame of
  // the key.
  int32_t pressInDebugMode(int32_t launch, int32_t key);
  // `count` times the nearest hostile (R) destroyed in debug mode
  // (Control+K); answers the frame after the last.
  int32_t destroyHostiles(int32_t frame, int32_t count);
  // With no hostile left, the autopilot (A, once it is allowed) to the
  // second nav sphere, a shot of its camera, then the afterburner the last
  // stretch to the landing carrier, whose landing ends the flight. Answers
  // the frame the afterburner is let go, `landingFrames` after it started.
  int32_t autopilotToLanding(int32_t frame, const std::string& autopilotShot,
                             int32_t landingFrames = kLandingFrames);
};

// A start file that runs `script` headless for `frames` frames.
DemoTextFile responseFile(const std::string& name, const std::string& what, const std::string& script,
                          int32_t frames);

}  // namespace databuild
