// WinningEndgame: the winning end of the campaign, which the end-of-flight
// screens open. It first ends the running series (the flight stopped, the
// mission ended, the series controller closed), passing updates on so that
// the windows below run and close; once the controller is gone it starts a
// new one without a series with the main-menu scene "mainmenu.mis" in the
// right two thirds of the screen, opens the winning credits in the left
// third and deletes itself. Escape before that deletes it without the
// credits.
//
// Ending only the mission (CMcp::quit) would let the series program go on
// to its next mission; the series is ended as a whole (CMcp::endSeries).
//
// The window pushes itself; from then on the window stack owns it. Its draw
// is the window's below. Main thread only.
#pragma once

#include <cstdint>

#include "engine/ui/IoWin.h"

class WinningEndgame : public IoWin {
 public:
  static constexpr const char* kWindowName = "WinningEndgame";
  static constexpr const char* kSceneMission = "mainmenu.mis";
  static constexpr int32_t kEscapeKey = 0x01;

  WinningEndgame();
  ~WinningEndgame() override;

  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;
};
