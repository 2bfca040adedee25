// EndSpaceflight: the screens that end a flight badly or give it up (the
// player's ship destroyed, the player ejected, the player turned traitor).
// For now each screen only marks the end screen open and asks the flight
// screen to end the flight in 5.0 s; the menus, the death camera's wait and
// the rescue sequence come with the front end.
//
// Rules for callers: a screen is made with new (MM_HERE) and from then on
// belongs to this module, as a pushed window belongs to the window stack;
// nobody deletes it directly. The end-screen-open flag stays set from the
// first screen made until reset, which the flight screen (or the mission)
// calls when the flight screen goes: reset deletes the screens still held
// and clears the flag. Only the first screen after a reset requests the
// end. Main thread only.
#pragma once

#include <cstdint>

#include "engine/engine/WatchPointer.h"

class Ship;

class EndSpaceflight {
 public:
  enum EndKind : int32_t { kDeath = 0, kEject = 1, kTraitor = 2, kAbort = 3 };
  static constexpr float kEndSeconds = 5.0f;

  virtual ~EndSpaceflight();
  EndSpaceflight(const EndSpaceflight&) = delete;
  EndSpaceflight& operator=(const EndSpaceflight&) = delete;

  // The end-screen-open flag.
  static bool isOpen();
  // The flight screen goes: the screens still held are deleted, the flag
  // and the end request are cleared.
  static void reset();
  // The number of screens held (tests).
  static int32_t heldCount();
  // Sets the open flag and, once per flight, requests the end in 5.0 s
  // (the exit menu's least form does the same).
  static void markOpen();

  int32_t getEndKind() const { return endKind; }
  Ship* getPlayerShip() const;

 protected:
  // Holds the screen and marks the end screen open.
  EndSpaceflight(Ship* ship, int32_t kind);

 private:
  int32_t endKind;
  WatchPointer playerShip;  // holds an Object*
  EndSpaceflight* nextHeld = nullptr;
};

class EndSpaceflightDeath : public EndSpaceflight {
 public:
  // Switches the flight to view 11 aimed at the ship.
  explicit EndSpaceflightDeath(Ship* ship);
};

class EndSpaceflightEject : public EndSpaceflight {
 public:
  // Switches the flight to view 12 aimed at the ship.
  explicit EndSpaceflightEject(Ship* ship);
};

class EndSpaceflightTraitor : public EndSpaceflight {
 public:
  explicit EndSpaceflightTraitor(Ship* ship);
};
