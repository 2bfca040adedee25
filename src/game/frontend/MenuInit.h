// MenuInit: the one-shot window that starts the main menu. Its first update
// makes a series controller without a series, pushes the main-menu scene
// ("mainmenu.mis", a flight without a mission program) and opens MenuMain,
// then the window goes. The game pushes it in place of the series
// controller when the start options name neither a series nor a mission.
// Main thread only.
#pragma once

#include "engine/ui/IoWin.h"

class MenuInit : public IoWin {
 public:
  static constexpr const char* kWindowName = "menuinit";
  static constexpr const char* kSceneMission = "mainmenu.mis";

  // Pushes itself.
  MenuInit();

  // The series controller without a series and the scene over it; the main
  // menu goes on top of them.
  static void startScene();

  IoWinResult update() override;
};
