// CChangeCD: the change-disc screen, "change cd screen". Before a mission
// starts, and when the series program asks for it, the series controller
// opens it for the disc that the mission needs. It removes itself at once
// when that disc is in use, or when the game runs without a disc set-up
// (neither the option "cdDirectory" nor "installDirectory" is given; the
// disc then simply becomes the current one). Otherwise it unmounts every
// archive of the discs, asks for the disc, and mounts them again once the
// disc's marker is found; a disc already in the drive is found on the first
// update without any input.
//
// The screen is meant to be the menu "cdswap" (its shared integer
// "varNeededCD" shows the disc; its buttons send 10000, try again, and
// 99999, quit). Menu screens are not part of the program yet: until they are,
// the screen names the disc in plain text, and the key Enter stands in for
// the try-again button, Q for quit (sendEvent is what the buttons will call).
// Escape released tries again, as the menu does.
//
// The window stack owns it once pushed. Main thread only.
#pragma once

#include <cstdint>

#include "engine/ui/IoWin.h"

class CChangeCD : public IoWin {
 public:
  static constexpr const char* kWindowName = "change cd screen";
  static constexpr const char* kMenuName = "cdswap";
  static constexpr const char* kNeededDiscName = "varNeededCD";
  static constexpr int32_t kTryAgainEvent = 10000;
  static constexpr int32_t kQuitEvent = 99999;
  static constexpr int32_t kEscapeKey = 1;
  // The stand-ins for the menu's buttons (scan codes, on release).
  static constexpr int32_t kTryAgainKey = 28;  // Enter
  static constexpr int32_t kQuitKey = 16;      // Q
  static constexpr int32_t kCursorMode = 3;
  static constexpr int32_t kTextX = 16;
  static constexpr int32_t kTextY = 64;

  // Decides at once whether the disc is needed; pushes the screen.
  explicit CChangeCD(int32_t disc);
  ~CChangeCD() override;

  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;
  void draw() override;
  // The menu's events: 10000 tries again, 99999 quits the game.
  void sendEvent(int32_t eventId);

  // Called at game start; there is nothing to set up.
  static void install() {}
  // A disc set-up exists: "cdDirectory" or "installDirectory" was given.
  static bool discSetUp();

  bool isDone() const { return done != 0; }
  bool isCheckPending() const { return checkPending != 0; }
  int32_t getNeededDisc() const { return neededDisc; }

 private:
  uint8_t done = 0;
  uint8_t checkPending = 0;
  int32_t neededDisc = 0;  // the menu's "varNeededCD"
};
