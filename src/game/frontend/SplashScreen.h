// SplashScreen: a full-screen picture on the window stack (the start-up
// pictures "splash01" to "splash07", read from the gameflow files). A key
// press closes it; mouse buttons do not. One kind also shows the player's
// kill count and ignores all input for its first three seconds, so that the
// count of the flight just played cannot be skipped by a held key.
//
// The window pushes itself when it is made; from then on the window stack
// owns it. Main thread only.
#pragma once

#include <cstdint>

#include "engine/ui/IoWin.h"
#include "platform/win95/Clock.h"

class Bitmap;

class SplashScreen : public IoWin {
 public:
  static constexpr const char* kWindowName = "splash screen";
  static constexpr float kHoldSeconds = 3.0f;
  static constexpr const char* kKillsFont = "eurose20";
  static constexpr const char* kKillsFormat = "KILLS : %i";
  // The kill text stands at this fraction of the screen height.
  static constexpr int32_t kKillsRowDivisor = 16;

  // Reads the gameflow bitmap of that name (a missing file is fatal) and
  // pushes the window.
  SplashScreen(const char* bitmapName, bool showKills);
  ~SplashScreen() override;

  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;
  void draw() override;

  // The kill count is the player's control's counter (PlayerControl), which
  // a kill-count splash starts afresh.

  bool isHolding() const { return holding != 0; }

 private:
  Bitmap* bitmap = nullptr;
  uint8_t showKills = 0;
  Timer holdTimer;
  uint8_t holding = 0;
};
