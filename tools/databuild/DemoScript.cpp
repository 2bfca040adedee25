/*
 * Builds a headless script as text, one "frame action" line at a time. line() is the base of the
 * timed calls; key() and click() spread one input over several frames, and the longer stretches of
 * play are made from these and answer a frame from which the caller goes on. Lines stay in the
 * order of the calls, unsorted. The mouse place is kept between calls, so one DemoScript must
 * write a whole script.
 */
#include "databuild/DemoScript.h"

#include "databuild/DemoRooms.h"

namespace databuild {

namespace {

// The flight screen's debug access code: S T A R F I R E.
constexpr int32_t kDebugCode[] = {0x1f, 0x14, 0x1e, 0x13, 0x21, 0x17, 0x13, 0x12};
// Two frames apart, so each Space is up again before the next goes down.
constexpr int32_t kSplashKeys[] = {3, 5, 7, 9, 11};
constexpr int32_t kClickHold = 2;
constexpr int32_t kPinDistance = 1000;  // past any corner of the screen
constexpr int32_t kKillGap = 8;
// The autopilot waits 5 s after the last hostile.
constexpr int32_t kAutopilotAllowed = 200;
constexpr int32_t kAutopilotShot = 48;
constexpr int32_t kAutopilotFrames = 400;  // the autopilot's 5 to 10 s and its jump

}  // namespace

void DemoScript::line(int32_t frame, const std::string& action) {
  text += std::to_string(frame) + " " + action + "\n";
}

void DemoScript::key(int32_t frame, int32_t code) {
  line(frame, "key " + std::to_string(code) + " down");
  line(frame + kHoldFrames, "key " + std::to_string(code) + " up");
}

void DemoScript::controlKey(int32_t frame, int32_t code) {
  // Control goes down before the key and up after it, even where the lines carry the same frame.
  line(frame, "key " + std::to_string(kKeyLeftControl) + " down");
  key(frame, code);
  line(frame + kHoldFrames, "key " + std::to_string(kKeyLeftControl) + " up");
}

void DemoScript::comment(const std::string& text) { this->text += "# " + text + "\n"; }

void DemoScript::shot(int32_t frame, const std::string& fileName) { line(frame, "shot " + fileName); }

void DemoScript::pointAt(int32_t frame, int32_t x, int32_t y) {
  // From 0, 0 a move to (100, 92) writes -1000 -1000, then -900 -908; the next one starts from
  // there. The host's place drifts ever further, but only the differences count.
  mouseX -= kPinDistance;
  mouseY -= kPinDistance;
  line(frame, "mouse " + std::to_string(mouseX) + " " + std::to_string(mouseY));
  mouseX += x;
  mouseY += y;
  line(frame + 1, "mouse " + std::to_string(mouseX) + " " + std::to_string(mouseY));
}

void DemoScript::click(int32_t frame, int32_t x, int32_t y) {
  pointAt(frame, x, y);
  line(frame + 2, "button 0 down");
  line(frame + 2 + kClickHold, "button 0 up");
}

void DemoScript::skipSplashes() {
  for (int32_t frame : kSplashKeys) key(frame, kKeySpace);
}

int32_t DemoScript::debugMode(int32_t frame) {
  for (int32_t code : kDebugCode) {
    // Eight keys at two frames each: a code begun at 100 answers 116.
    key(frame, code);
    frame += 2;
  }
  return frame;
}

int32_t DemoScript::leaveForFlight(int32_t frame) {
  click(frame, kDemoLaunchPadX, kDemoLaunchPadY);
  // The 4 frames let the click finish before the briefing is counted.
  frame += 4 + kDemoBriefingFrames;
  key(frame, kKeyEscape);
  return frame;
}

int32_t DemoScript::pressInDebugMode(int32_t launch, int32_t code) {
  const int32_t frame = debugMode(launch + kDemoLaunchFrames + kDemoDebugDelay);
  controlKey(frame, code);
  return frame;
}

int32_t DemoScript::destroyHostiles(int32_t frame, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    key(frame, kKeyR);
    controlKey(frame + 2, kKeyK);
    frame += kKillGap;
  }
  return frame;
}

int32_t DemoScript::autopilotToLanding(int32_t frame, const std::string& autopilotShot, int32_t landingFrames) {
  // 200 frames are 6.25 s at 32 a second, more than the 5 s wait.
  frame += kAutopilotAllowed;
  key(frame, kKeyA);
  shot(frame + kAutopilotShot, autopilotShot);
  comment("At the second nav sphere the autopilot ends (5 to 10 s) with the landing carrier");
  comment("ahead: the afterburner the last stretch; within its reach the landing starts and");
  comment("ends the flight.");
  frame += kAutopilotFrames;
  key(frame, kKeyBackslash);
  line(frame + 2, "key " + std::to_string(kKeyTab) + " down");
  frame += landingFrames;
  line(frame, "key " + std::to_string(kKeyTab) + " up");
  return frame;
}

// `script` is the file's name, not its text.
DemoTextFile responseFile(const std::string& name, const std::string& what, const std::string& script,
                          int32_t frames) {
  // The series named: a start that names none opens the main menu.
  return {name, "# " + what + "\nhostBackend=headless\nseries=demo\nheadlessScript=" + script +
                    "\nheadlessFrames=" + std::to_string(frames) + "\n"};
}

}  // namespace databuild
