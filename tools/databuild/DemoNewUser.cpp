/*
 * Writes one long headless script, and the response file that starts it, which walk the demo from
 * the main menu through two flights to the quit. A running frame number carries the timing: a step
 * issues its input at that frame and then adds the time the game needs to react, while helpers for
 * longer stretches return the frame to go on from. A change to one wait therefore shifts what
 * follows it. The shots get their names from demoNewUserShots, used up in order.
 */
#include "databuild/DemoNewUser.h"

#include "databuild/DemoEndFlight.h"
#include "databuild/DemoMainMenu.h"
#include "databuild/DemoRooms.h"
#include "databuild/DemoSaveMenus.h"
#include "databuild/DemoScript.h"

namespace databuild {

namespace {

// The script's frames (32 a second): a screen drawn after a click or a key;
// the room through a door.
constexpr int32_t kSettle = 8;
constexpr int32_t kRoomFrames = 24;
// The kill board's Escape is a typed character.
constexpr int32_t kEscapeCharacter = 27;
// The winning credits a while after the winning end started.
constexpr int32_t kCreditsShot = 32;
// The end pictures: "Flight complete" holds its keys back for 3 s.
constexpr int32_t kCompleteHold = 112;
constexpr int32_t kEndGap = 4;
constexpr int32_t kEndFrames = 32;

}  // namespace

std::vector<DemoNewUserShot> demoNewUserShots() {
  using Screen = DemoNewUserScreen;
  // The script asks for these in order, one entry for each shot, so a new entry needs a shot call
  // at the same place in the sequence.
  return {
      {"newuser-01-menu.bmp", Screen::kMainMenu},        {"newuser-02-hangar.bmp", Screen::kHangar},
      {"newuser-03-killboard.bmp", Screen::kKillBoard},  {"newuser-04-cockpit.bmp", Screen::kCockpit},
      {"newuser-05-endmenu.bmp", Screen::kEndMenu},      {"newuser-06-movie.bmp", Screen::kDeathMovie},
      {"newuser-07-winning.bmp", Screen::kWinningCredits}, {"newuser-08-menu.bmp", Screen::kMainMenuAgain},
  };
}

std::vector<DemoTextFile> demoNewUserTextFiles() {
  const std::vector<DemoNewUserShot> shots = demoNewUserShots();
  size_t next = 0;
  DemoScript script;
  // Takes the next name on each call. One call too many throws from at() instead of writing a
  // nameless shot, but calls in the wrong order would go unnoticed.
  const auto shot = [&script, &shots, &next](int32_t frame) { script.shot(frame, shots.at(next++).fileName); };

  script.comment("The new user's path: the start names no series. The splashes, the main menu's letters");
  script.comment("flying in; New game (selected from the start) runs the demo series into the hangar.");
  script.skipSplashes();
  shot(kDemoMainMenuFlyingFrame);
  // Here the constant is a frame counted from the start of the run. After the credits the same
  // value is added as a wait, since the letters fly in again.
  int32_t frame = kDemoMainMenuInPlaceFrame;
  script.key(frame, kKeyEnter);
  frame += kDemoMainMenuStartFrames;
  shot(frame);
  frame += 2;
  script.comment("The squadron's board opens the kill board; Escape closes it.");
  script.click(frame, kDemoKillBoardX, kDemoKillBoardY);
  frame += 4 + kSettle;
  shot(frame);
  frame += 2;
  script.line(frame, "char " + std::to_string(kEscapeCharacter));
  frame += kSettle;
  script.comment("The launch pad, the briefing left by Escape, the launch in the cockpit; debug mode");
  script.comment("(STARFIRE) and Control+D destroy the own ship. The end menu's Retry loads the automatic");
  script.comment("save back into the hangar.");
  int32_t launch = script.leaveForFlight(frame);
  // This shot and the debug keys below both count from launch, so a longer cockpit wait does not
  // delay the keys; the shot has to fall before the ship is destroyed.
  shot(launch + kDemoCockpitFrames);
  frame = script.pressInDebugMode(launch, kKeyD);
  frame += kDemoDeathCameraFrames + kSettle;
  shot(frame);
  frame += 2;
  script.click(frame, kDemoEndButtonX, kDemoRetryButtonY);
  frame += 4 + kDemoRetryFrames;
  // Plays the whole save and returns the frame to go on from. The save screen is still open then,
  // and the click below closes it.
  frame = demoSaveFromHangar(script, frame, kDemoNewUserSave);
  script.comment("Saved; the save screen closed, back through the bar's door to the hangar.");
  script.click(frame, DemoSaveMenuLayout::kCloseX, DemoSaveMenuLayout::kButtonY);
  frame += kSettle;
  script.click(frame, kDemoHangarDoorX, kDemoHangarDoorY);
  frame += 4 + kRoomFrames;
  script.comment("Out again and dead again; Continue plays the death movie, then the winning end: the");
  script.comment("series closes and the winning credits scroll beside the main-menu scene.");
  launch = script.leaveForFlight(frame);
  frame = script.pressInDebugMode(launch, kKeyD);
  frame += kDemoDeathCameraFrames + kSettle;
  script.click(frame, kDemoEndButtonX, kDemoContinueButtonY);
  // The shot does not move frame, so the same 4 + kDemoDeathMovieShot is added again below before
  // the rest of the movie.
  shot(frame + 4 + kDemoDeathMovieShot);
  frame += 4 + kDemoDeathMovieShot + kDemoDeathMovieOver;
  shot(frame + kCreditsShot);
  frame += kCreditsShot + 2;
  script.comment("Escape ends the credits, their scene and its controller: the main menu again, over its");
  script.comment("scene, its letters flying in anew. Up from New game wraps to Quit; the end pictures");
  script.comment("follow, and keys close them.");
  script.key(frame, kKeyEscape);
  frame += kDemoMainMenuInPlaceFrame;
  shot(frame);
  frame += 2;
  script.key(frame, kKeyUpArrow);
  frame += 4;
  script.key(frame, kKeyEnter);
  // 112 frames are 3.5 s at 32 a second, just past the 3 s in which the picture holds its keys
  // back; sent sooner, the Space would be lost.
  frame += kCompleteHold;
  script.key(frame, kKeySpace);
  frame += kEndGap;
  script.key(frame, kKeySpace);
  frame += kEndFrames;
  // The keys end the game before this guard.
  script.line(frame, "quit 9");

  // The frame limit is worked out from the same running number and lies 32 frames after the guard,
  // so longer waits above never cut the script short.
  return {
      {"newuser.rsp", "# The new user's path through the demo headless, with screen shots (newuser-*.bmp).\n"
                      "hostBackend=headless\nheadlessScript=newuser.txt\nheadlessFrames=" +
                          std::to_string(frame + kEndFrames) + "\n"},
      {"newuser.txt", script.text},
  };
}

}  // namespace databuild
