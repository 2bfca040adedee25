/*
 * Runs a keyboard-driven text window as a small state machine: key releases move mode between the
 * menu and the two slot-choosing screens, and draw prints what text builds for the current mode. A
 * chosen slot becomes an eight-character name that goes to CMcp; a load then closes the window,
 * while a save returns to the menu. The in-use flags are a snapshot that rescanSlots takes at
 * construction and after a save, so drawing does not look at the disk.
 */
#include "game/mission/MainTerminal.h"

#include <cstdio>

#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "engine/ui/Font.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/LanguageManager.h"
#include "engine/ui/String.h"
#include "game/frontend/CPlaqueManager.h"
#include "game/mission/CMcp.h"
#include "game/mission/WorkingFile.h"

namespace {

constexpr const char* kMenuText = "LOAD/SAVE MENU\n\n\n[L] - Load\n[S] - Save\nESC - Exit\n\n\n\n";
constexpr const char* kLoadText =
    "LOAD/SAVE MENU\n\n\nPress the number of the savegame slot to load\n[1-9] - Choose slot to load from\n"
    "ESC   - Exit\n\n\n\n";
constexpr const char* kSaveText =
    "LOAD/SAVE MENU\n\n\nPress the number of the savegame slot to save\n[1-9] - Choose slot to save in\n"
    "ESC   - Exit\n\n\n\n";

bool given(const char* option) { return option != nullptr && option[0] != '\0'; }

}  // namespace

MainTerminal::MainTerminal() : IoWin(kWindowName) {
  done = (!given(gameOptions.series) || given(gameOptions.mission)) ? 1 : 0;
  // A terminal that closes at its first update skips the file checks, so its slots all read as
  // free.
  if (!done) rescanSlots();
  IoWinManager::push(this);
}

void MainTerminal::open() { new (MM_HERE) MainTerminal; }

std::string MainTerminal::slotName(int32_t slot) {
  // "00000000" with its eighth character the slot's digit.
  std::string name = "00000000";
  // Slot 3 gives '0' + 3 = '3' at index 7, hence "00000003". Only 1 to 9 yield a digit that fits
  // one character.
  name[7] = char('0' + slot);
  return name;
}

void MainTerminal::rescanSlots() {
  for (int32_t slot = 1; slot <= kSlotCount; ++slot) {
    char file[16];
    // Slot 3 gives "00000003.wsg", 12 characters and the NUL, within the 16 bytes. The part before
    // the extension must stay equal to slotName, or the flag would describe another file.
    std::snprintf(file, sizeof file, kSlotPattern, static_cast<int>(slot));
    inUse[slot - 1] = WorkingFile::exists(file) ? 1 : 0;
  }
}

IoWinResult MainTerminal::update() { return done ? IWR_DELETE_PASS : IWR_HANDLED; }

std::string MainTerminal::text() const {
  if (mode == kMenu) return kMenuText;
  std::string out = mode == kChooseLoad ? kLoadText : kSaveText;
  for (int32_t slot = 1; slot <= kSlotCount; ++slot) {
    char line[32];
    std::snprintf(line, sizeof line, "%i  %s\n", static_cast<int>(slot), inUse[slot - 1] ? "in use" : "free");
    out += line;
  }
  return out;
}

void MainTerminal::draw() {
  Font* font = LanguageManager::getFont(kFont, 255, 255, 255);
  if (font == nullptr) return;
  font->setProportional(true);
  font->setSpaceAdvance(kSpaceAdvance);
  font->setDrawAlpha(kDrawAlpha);
  font->setMargins(0, 0);
  font->setPosition(0, 0);
  // The temporary string lives until the end of this statement, so its characters stay valid
  // during the call.
  font->PutStr(text().c_str());
}

IoWinResult MainTerminal::processEvent(IoWinEvent* event) {
  if (event->type == IWE_SHUTDOWN) return IWR_DELETE_PASS;
  if (event->type != IWE_KEY_UP) return IWR_HANDLED;
  const int32_t key = event->code;
  // Scan codes 2 to 10 stand for the keys 1 to 9: code 5 becomes slot 5 - 2 + 1 = 4.
  const bool digit = key >= kFirstDigitKey && key <= kLastDigitKey;
  switch (mode) {
    case kMenu:
      if (key == kLoadKey) mode = kChooseLoad;
      if (key == kSaveKey) mode = kChooseSave;
      if (key == kEscapeKey) return IWR_DELETE_STOP;
      break;
    case kChooseLoad:
      if (digit) {
        loadSlot(slotName(key - kFirstDigitKey + 1).c_str());
        return IWR_DELETE_STOP;
      }
      if (key == kEscapeKey) mode = kMenu;
      break;
    case kChooseSave:
      if (digit) {
        const int32_t slot = key - kFirstDigitKey + 1;
        saveSlot(slotName(slot).c_str());
        char message[32];
        std::snprintf(message, sizeof message, "Saved savegame %d", static_cast<int>(slot));
        if (CPlaqueManager::installed()) CPlaqueManager::addMessage(kMessageSpeaker, String(message), kMessageSeconds);
        mode = kMenu;
      }
      if (key == kEscapeKey) mode = kMenu;
      break;
    default:
      mode = kMenu;
      break;
  }
  return IWR_HANDLED;
}

void MainTerminal::loadSlot(const char* name) { CMcp::loadGame(name); }

void MainTerminal::saveSlot(const char* name) {
  CMcp::saveGame(name);
  // The save may have created the slot's file, so the flags are read again before the slots are
  // next listed.
  rescanSlots();
}
