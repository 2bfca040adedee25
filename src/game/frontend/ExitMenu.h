// ExitMenu: the question whether to quit the game, the menu "exit". The
// rooms open it on Alt+X, the gameflow command GF_ExitGame and the player's
// control in flight (message 85) open it too, all through the screen opener
// CampaignHooks::kExitMenu that Game::install sets.
//
// Events of the menu: 9999 stays in the game, 99999 quits (the frame loop
// ends at its next turn); either closes the menu. Releasing Escape closes
// it as well. While it is open nothing below it updates or sees input (a
// release of Escape passes on as the menu goes). A missing menu file "exit"
// is fatal.
//
// The menu pushes itself when it is made; the window stack owns it from
// then on. Main thread only.
#pragma once

#include <cstdint>

#include "engine/ui/MenuElement.h"

class ExitMenu : public MenuElement {
 public:
  static constexpr const char* kMenuName = "exit";
  static constexpr const char* kWindowName = "exit menu";
  static constexpr int32_t kStayEvent = 9999;
  static constexpr int32_t kQuitEvent = 99999;
  static constexpr int32_t kCursorMode = 3;
  static constexpr int32_t kEscapeKey = 1;

  // Reads the menu, lets go of the flight's held keys, pushes itself.
  ExitMenu();
  ~ExitMenu() override;

  // Sets the screen opener CampaignHooks::kExitMenu (Game::install).
  static void install();

  IoWinResult processEvent(IoWinEvent* event) override;
  // The widgets' update; the screens below stand still (answers 1).
  IoWinResult update() override;
  // The screen below, then the menu on top.
  void draw() override;
  void sendEvent(int32_t eventId, MenuElement* source) override;

  bool isClosing() const { return closing != 0; }

 private:
  uint8_t closing = 0;
};
