// Gameflow: the screen of the front-end rooms, the window "gameflow", and
// the gameflow module state it shares with the room code: the exit flag that
// the mission polls to leave its rooms, and the fixed step of 1/32 s that
// drives the rooms and the mission clock.
//
// The mission makes the screen when it enters its rooms and deletes it when
// it leaves them; building one clears the exit flag and sets the mission
// clock to 0; destroying one (or GF_Exit, or a load) sets it.
//
// The rooms themselves (CRoom, CHotspot and the room loader) are not part of
// the program yet. Until they are, the screen shows which room the mission
// is in and three keys stand in for its hotspots: Enter leaves the rooms (a
// hotspot running GF_Exit), F2 saves the game as "quicksave" and F3 loads it
// (the save and load screens that hotspots open). The room joins through
// setRoomHooks.
//
// Module state; main thread only.
#pragma once

#include <cstdint>

#include "engine/ui/IoWin.h"

class Gameflow : public IoWin {
 public:
  static constexpr const char* kWindowName = "gameflow";
  static constexpr float kStepSeconds = 0.03125f;
  // The stand-in keys (DirectInput scan codes, on release).
  static constexpr int32_t kLeaveKey = 28;  // Enter
  static constexpr int32_t kSaveKey = 60;   // F2
  static constexpr int32_t kLoadKey = 61;   // F3
  static constexpr const char* kQuickSaveName = "quicksave";
  static constexpr int32_t kTextX = 16;
  static constexpr int32_t kTextY = 64;
  static constexpr int32_t kLineHeight = 16;

  Gameflow();
  ~Gameflow() override;

  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;
  void draw() override;

  // Clears the exit flag, restarts the step timer and the mission clock.
  static void install();
  // The destructor's steps without the window: the exit flag is set.
  static void uninstall();

  // The room being shown (until rooms exist, its index and file name).
  static void setRoom(int32_t index, const char* name);
  static int32_t getRoomIndex() { return roomIndex; }
  static const char* getRoomName() { return roomName; }

  // How the room joins: one step of 1/32 s, its drawing and its events.
  struct RoomHooks {
    void (*step)() = nullptr;
    void (*draw)() = nullptr;
    void (*event)(IoWinEvent* event) = nullptr;
  };
  static void setRoomHooks(const RoomHooks& hooks);

  // The gameflow-exit flag.
  static uint8_t exitRequested;
  // Steps run so far by screens of this run (tests).
  static int32_t stepCount;

 private:
  static int32_t roomIndex;
  static char* roomName;
  static float accumulator;
};
