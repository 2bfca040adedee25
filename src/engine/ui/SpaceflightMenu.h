// SpaceflightMenu: the base of every screen that opens over the flight (the
// escape menu, the end-of-flight screen, the objectives viewer, the landing
// sequence, the navigation map). It is a root menu element that, while it
// stands on top of the window stack, keeps the cockpit's incoming-comm movie
// and the cockpit displays running, lets the mouse buttons still work the
// player's triggers under mouse control, and keeps everything below it from
// updating or seeing input (update and processEvent answer 1).
//
// It does not hand events to its widgets: a derived screen passes each event
// both to MenuElement::processEvent and to SpaceflightMenu::processEvent,
// and calls MenuElement::update and SpaceflightMenu::update likewise.
//
// The flight, the cockpit, the comm movie and the player's options are
// reached through hooks their modules install (setFlightHooks); a hook that
// is null stands for a part that is not there (no comm movie, no cockpit,
// no player ship). The open-menu count, the number of these screens alive,
// is read by the message plaque, which holds its lines while it is above 0.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/ui/MenuElement.h"

class SpaceflightMenu : public MenuElement {
 public:
  // The state of the cockpit's incoming-comm movie.
  enum CommMovie : int32_t { kNoCommMovie = 0, kCommMoviePlaying = 1, kCommMovieFinished = 2 };
  // The control type of the player's options that gives the mouse the triggers.
  static constexpr int32_t kMouseControl = 1;

  struct FlightHooks {
    // The comm movie's state (the cockpit's comm movie player).
    CommMovie (*commMovie)() = nullptr;
    // MoviePlayer::update of the comm movie, one frame.
    void (*advanceCommMovie)() = nullptr;
    // CockpitIncomingComm::stopVideo: deletes the finished comm movie.
    void (*stopCommVideo)() = nullptr;
    // Cockpit::inactiveAlter (0) of the flight's cockpit.
    void (*updateCockpit)() = nullptr;
    // The control type of the applied options.
    int32_t (*controlType)() = nullptr;
    // A player ship exists.
    bool (*hasPlayerShip)() = nullptr;
    // The player control's mouse-trigger flag (0 for button 0, 1 for
    // button 1) set to the value.
    void (*setTrigger)(int32_t trigger, int32_t value) = nullptr;
  };
  // Not copied: the record must outlive its use (null: none of them).
  static void setFlightHooks(const FlightHooks* hooks);

  // The number of in-flight screens alive, and where it is kept (the
  // plaque reads it through the address).
  static int32_t getOpenMenuCount();
  static const int32_t* openMenuCountAddress();

  // The MenuElement constructor, then the count goes up and the comm
  // video on show is stopped.
  SpaceflightMenu(MenuElement* parent, int32_t width, int32_t height, Iff* iff);
  // The count goes down. Each concrete screen has its own destructor.
  ~SpaceflightMenu() override = 0;

  // The mouse buttons to the triggers under mouse control; answers 1.
  IoWinResult processEvent(IoWinEvent* event) override;
  // The comm movie on (or deleted once finished), the cockpit updated;
  // answers 1.
  IoWinResult update() override;
};
