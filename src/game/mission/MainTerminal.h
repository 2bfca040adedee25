// MainTerminal: the plain text screen "main terminal" that loads and saves
// games in nine numbered slots from the keyboard: the slot files are
// "00000001.wsg" to "00000009.wsg" in the working directory, loaded and
// saved through the series controller (CMcp::loadGame, CMcp::saveGame).
//
// Keys are key-up events of DirectInput scan codes: in the menu L chooses
// a slot to load, S a slot to save, Escape closes the screen; while
// choosing, 1 to 9 pick the slot and Escape goes back to the menu. The
// terminal is done at once (it deletes itself at its first update) unless
// a series is named and no start mission is (the start-up options), as
// nothing can be saved before a series runs its missions.
//
// Nothing in the game's screens opens it: the popup debug menu does
// (open). The window belongs to the window stack once made. Main thread
// only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/IoWin.h"

class MainTerminal : public IoWin {
 public:
  static constexpr const char* kWindowName = "main terminal";
  static constexpr int32_t kSlotCount = 9;
  static constexpr const char* kSlotPattern = "%08d.wsg";
  static constexpr const char* kFont = "eurose20";
  static constexpr int32_t kSpaceAdvance = 8;
  static constexpr int32_t kDrawAlpha = 1;
  static constexpr float kMessageSeconds = 3.0f;
  static constexpr const char* kMessageSpeaker = "qelvaro";
  // DirectInput scan codes.
  static constexpr int32_t kEscapeKey = 1;
  static constexpr int32_t kFirstDigitKey = 2;  // 1; 9 is 10
  static constexpr int32_t kLastDigitKey = 10;
  static constexpr int32_t kSaveKey = 31;  // S
  static constexpr int32_t kLoadKey = 38;  // L

  enum Mode : int32_t { kMenu = 0, kChooseLoad = 1, kChooseSave = 2 };

  // Reads the start-up options, marks the slots in use and pushes itself.
  MainTerminal();

  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;
  void draw() override;

  // The terminal over whatever shows (the popup debug menu's entry).
  static void open();

  // What draw writes for the mode and the slots.
  std::string text() const;
  // The slot's name (1 to 9), "0000000N".
  static std::string slotName(int32_t slot);
  void rescanSlots();

  bool isDone() const { return done != 0; }
  int32_t getMode() const { return mode; }
  bool isInUse(int32_t slot) const { return slot >= 1 && slot <= kSlotCount && inUse[slot - 1] != 0; }

 private:
  void loadSlot(const char* name);
  void saveSlot(const char* name);

  uint8_t done = 0;
  uint8_t inUse[kSlotCount] = {};
  int32_t mode = kMenu;
};
