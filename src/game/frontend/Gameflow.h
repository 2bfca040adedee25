// Gameflow: the screen of the front-end rooms, the window "gameflow", and
// the gameflow module state it shares with the room code: the room shown
// (CRoom, owned here), the exit flag that the mission polls to leave its
// rooms, and the fixed step of 1/32 s that drives the room and the mission
// clock.
//
// The mission makes the screen when it enters its rooms and deletes it when
// it leaves them; building one clears the exit flag and sets the mission
// clock to 0; destroying one (or GF_Exit, or a load) sets it. Between the
// two the room loader replaces the room any number of times: freeRoom, then
// setCurrentRoom.
//
// Input goes to the room: the mouse moves its pointer, the left button
// clicks, the right button and Tab select the next hotspot, Shift+Tab the
// previous one. Alt+X opens the quit question once per press (the exit
// menu's opener; until the front end installs one, the game quits). Esc
// opens the escape menu (its opener), unless the main menu ("menumain") is
// the top window. Every event also reaches the mission below.
//
// The room's drawing needs the cursors "mouse_f" and "mouse_h" (gameflow
// bitmaps), the label font and the labels' language section; they are
// loaded with the first room the screen gets (a missing cursor is fatal),
// so that a screen without a room needs no data.
//
// The mission's room loader (CMission::load_room) gives the screen the
// room's index and file name (setRoom) and then the room built from the
// room files. A screen that has no room (a mission that lists none) names
// the room, and Enter stands in for a hotspot running GF_Exit: it leaves
// the rooms. Until the front end has its save and load screens, F2 saves
// the game as "quicksave" and F3 loads it, with or without a room.
//
// Module state; main thread only.
#pragma once

#include <cstdint>

#include "engine/ui/IoWin.h"

class Bitmap;
class CRoom;

class Gameflow : public IoWin {
 public:
  static constexpr const char* kWindowName = "gameflow";
  static constexpr float kStepSeconds = 0.03125f;
  static constexpr const char* kNormalCursor = "mouse_f";
  static constexpr const char* kHoverCursor = "mouse_h";
  static constexpr int32_t kCursorMode = 3;
  static constexpr const char* kLanguageFile = "gameflow";
  static constexpr const char* kLanguageSection = "Gameflow";
  static constexpr const char* kLabelFont = "eurose20";
  static constexpr int32_t kLabelGrey = 248;
  static constexpr int32_t kPreloadSamples[] = {15, 16};
  // DirectInput scan codes.
  static constexpr int32_t kEscapeKey = 0x01;
  // The main menu's window, over which Esc opens nothing.
  static constexpr const char* kMainMenuWindow = "menumain";
  static constexpr int32_t kTabKey = 0x0F;
  static constexpr int32_t kLeftShiftKey = 0x2A;
  static constexpr int32_t kRightShiftKey = 0x36;
  static constexpr int32_t kLeftAltKey = 0x38;
  static constexpr int32_t kRightAltKey = 0xB8;
  static constexpr int32_t kXKey = 0x2D;
  // The stand-in keys (on release): Enter only without a room.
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

  // Clears the exit flag, restarts the step timer and the mission clock,
  // pushes the gameflow cursor mode.
  static void install();
  // The destructor's steps without the window: the exit flag is set, the
  // room and the cursors go, the cursor mode is popped.
  static void uninstall();

  // Deletes the room shown, if any.
  static void freeRoom();
  // The screen takes the room (deleting one it had); the first room loads
  // the cursors, the label font and the labels.
  static void setCurrentRoom(CRoom* room);
  static CRoom* getCurrentRoom() { return currentRoom; }

  // The room the mission is in, by index and file name.
  static void setRoom(int32_t index, const char* name);
  static int32_t getRoomIndex() { return roomIndex; }
  static const char* getRoomName() { return roomName; }

  // The cursor drawn and where (tests).
  static Bitmap* getCursor() { return cursor; }
  static bool cursorIsHover() { return cursor != nullptr && cursor == hoverCursor; }
  static int32_t getCursorX() { return cursorX; }
  static int32_t getCursorY() { return cursorY; }
  static float getAccumulator() { return accumulator; }

  // The gameflow-exit flag.
  static uint8_t exitRequested;
  // Steps run so far by screens of this run (tests).
  static int32_t stepCount;

 private:
  static void loadResources();
  static void dropCursors();
  // The quit question; its flags are cleared so that it opens once a press.
  static void openExitMenu();

  static CRoom* currentRoom;
  static int32_t roomIndex;
  static char* roomName;
  static float accumulator;
  static Bitmap* normalCursor;
  static Bitmap* hoverCursor;
  static Bitmap* cursor;
  static int32_t cursorX;
  static int32_t cursorY;
  static uint8_t cursorModePushed;
  // Held: left Alt, right Alt, X, left Shift, right Shift.
  static uint8_t leftAlt;
  static uint8_t rightAlt;
  static uint8_t xKey;
  static uint8_t leftShift;
  static uint8_t rightShift;
};
