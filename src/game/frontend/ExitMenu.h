// ExitMenu: the question whether to quit the game, opened over the flight
// by the player's control (and over the rooms by the gameflow). For now it
// only ends the flight as the end screens do: it marks the end screen open
// and asks the flight screen to end the flight in 5.0 s; the menu itself
// comes with the front end.
//
// A menu is made with new (MM_HERE) and from then on belongs to this module
// as a pushed window belongs to the window stack; EndSpaceflight::reset
// (the flight screen goes) deletes the menus still held. Main thread only.
#pragma once

#include <cstdint>

class ExitMenu {
 public:
  ExitMenu();
  ~ExitMenu();
  ExitMenu(const ExitMenu&) = delete;
  ExitMenu& operator=(const ExitMenu&) = delete;

  // Deletes the menus still held.
  static void reset();
  static int32_t heldCount();

 private:
  ExitMenu* nextHeld = nullptr;
};
