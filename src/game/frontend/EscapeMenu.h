// EscapeMenu: the game menu that Escape opens, the menu "escape". The rooms
// open it over the front end, the flight screen over a flight (both through
// the screen opener CampaignHooks::kEscapeMenu, whose argument is the
// in-flight flag). The menu file decides which of its buttons show through
// the shared integer "varGameSituation": 0 over the front end, 1 in flight,
// 2 in a flight started from the simulator (its screen "simulatr" is on the
// window stack).
//
// Events of the menu:
//   1002   the load-game screen, and the menu closes
//   1003   the audio options screen over the menu, which stays open
//   9999   resume: the menu closes
//   10000  end the mission: the flight stops, the series controller quits
//          the mission, and the menu closes so that the mission can take
//          the flight down
//   15000  abort the flight: the end-of-flight abort screen, and the menu
//          closes
//   99999  quit the game (the frame loop ends at its next turn)
// Ending and aborting act only while a flight runs under an in-flight menu:
// over the rooms there is no flight to end.
//
// Escape pressed again closes the menu. Over the front end the rooms keep
// running below it; in flight it is a SpaceflightMenu: the flight stands
// still, the plaque holds its lines, the comm movie plays on. A missing menu
// file "escape", or one without "varGameSituation", is fatal.
//
// The menu pushes itself when it is made; the window stack owns it from
// then on. Main thread only.
#pragma once

#include <cstdint>

#include "engine/ui/SpaceflightMenu.h"

class MenuResourceInteger;

class EscapeMenu : public SpaceflightMenu {
 public:
  static constexpr const char* kMenuName = "escape";
  static constexpr const char* kSituationName = "varGameSituation";
  static constexpr const char* kSimulatorWindow = "simulatr";
  static constexpr int32_t kCursorMode = 3;
  static constexpr int32_t kEscapeKey = 1;

  enum Situation : int32_t { kFrontEnd = 0, kInFlight = 1, kSimulatorFlight = 2 };
  enum Event : int32_t {
    kNothingEvent = 1001,
    kLoadEvent = 1002,
    kOptionsEvent = 1003,
    kResumeEvent = 9999,
    kEndMissionEvent = 10000,
    kAbortEvent = 15000,
    kQuitEvent = 99999,
  };

  // Lets go of the flight's held input (in flight), reads the menu, sets
  // the situation and pushes itself.
  explicit EscapeMenu(bool inFlight);
  ~EscapeMenu() override;

  // Sets the screen opener CampaignHooks::kEscapeMenu (Game::install).
  static void install();

  IoWinResult processEvent(IoWinEvent* event) override;
  // Over the front end the rooms below keep running (answers 0); in flight
  // the flight stands still.
  IoWinResult update() override;
  // The screen below, then the menu on top.
  void draw() override;
  void sendEvent(int32_t eventId, MenuElement* source) override;

  // The situation for a menu opened now.
  static Situation situationFor(bool inFlight);
  // A flight runs that the menu may end or abort.
  bool flightRuns() const;

  bool isClosing() const { return closing != 0; }
  bool isInFlight() const { return inFlight != 0; }
  MenuResourceInteger* getSituation() const { return situation; }

 private:
  uint8_t closing = 0;
  MenuResourceInteger* situation = nullptr;
  uint8_t inFlight = 0;
};
