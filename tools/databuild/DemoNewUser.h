// The new user's path through the demo, played headless by one script:
// "newuser.rsp" (and its script "newuser.txt") names no series, so the game
// starts at the main menu. Its letters fly in; New game runs the demo
// series: the hangar, the kill board from its hotspot, the briefing and the
// flight in the cockpit; the own ship destroyed in debug mode, the
// end-of-flight menu and its Retry back to the hangar; a game saved under
// a typed name in the bar; out again and dead again, Continue plays the
// death movie and the winning end with its credits; Escape and Enter end
// them, back at the main menu, whose Quit ends the game through the end
// pictures. A later run's Continue on the main menu ("mainmenu-continue.rsp"
// of DemoMainMenu.h) loads the "autosave" the path left.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "databuild/DemoData.h"

namespace databuild {

// The name the path saves its game under (in the working directory,
// "<name>.wsg").
constexpr const char* kDemoNewUserSave = "Rookie";

enum class DemoNewUserScreen {
  kMainMenu,  // the letters flying in over the scene
  kHangar,
  kKillBoard,
  kCockpit,
  kEndMenu,         // the end-of-flight menu after a death
  kDeathMovie,
  kWinningCredits,  // beside the main-menu scene
  kMainMenuAgain,   // after the winning end, New game selected
};
struct DemoNewUserShot {
  std::string fileName;
  DemoNewUserScreen screen;
};
// The shots of "newuser.txt", in the order the path takes them.
std::vector<DemoNewUserShot> demoNewUserShots();
// "newuser.rsp" and "newuser.txt".
std::vector<DemoTextFile> demoNewUserTextFiles();

}  // namespace databuild
