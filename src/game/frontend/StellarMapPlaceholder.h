// StellarMapPlaceholder: the screen the gameflow command GF_RunStellarMap
// opens from a room: a title and how to leave it, over black. It closes when
// Enter is released (not pressed, so that the press that may have opened it
// from a keyboard does not close it at once).
//
// The window pushes itself; from then on the window stack owns it. Main
// thread only.
#pragma once

#include <cstdint>

#include "engine/ui/IoWin.h"

class StellarMapPlaceholder : public IoWin {
 public:
  static constexpr const char* kWindowName = "stellar map";
  static constexpr const char* kFontName = "eurose20";
  static constexpr const char* kTitle = "STELLAR MAP PLACEHOLDER";
  static constexpr const char* kHint = "Press [ENTER] to exit";
  static constexpr int32_t kEnterKey = 0x1c;
  // The title stands at this fraction of the screen height, the hint at half.
  static constexpr int32_t kTitleRowDivisor = 16;

  // Installs the opener of CampaignHooks::kStellarMap.
  static void install();

  StellarMapPlaceholder();
  ~StellarMapPlaceholder() override;

  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;
  void draw() override;

  // Where a text of that width starts when centred on a screen of that
  // width (integer halves).
  static int32_t centredX(int32_t screenWidth, int32_t textWidth) { return screenWidth / 2 - textWidth / 2; }
};
