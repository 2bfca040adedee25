/*
 * Runs the screen of the front-end rooms from static state, so the room loader can call in without
 * holding the window. Events only record things: pointer place, pending click and held keys. The
 * per-frame update then spends the frame's time in fixed steps, lets the room react in each one,
 * picks the cursor from the result and acts on the recorded Alt+X. Drawing shows the room with the
 * cursor over it, or two lines of text when there is none. Room, cursors and room name belong to
 * this module and go in uninstall.
 */
#include "game/frontend/Gameflow.h"

#include <cstdio>
#include <cstring>

#include "engine/engine/FileName.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/StrDup.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/GL.h"
#include "engine/ui/CRoom.h"
#include "engine/ui/Font.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/LanguageManager.h"
#include "game/Game.h"
#include "game/mission/CMcp.h"
#include "game/mission/CampaignHooks.h"
#include "game/mission/MissionClock.h"
#include "platform/win95/Clock.h"
#include "platform/win95/Sample.h"
#include "platform/win95/Wind.h"

constinit uint8_t Gameflow::exitRequested = 0;
constinit int32_t Gameflow::stepCount = 0;
constinit CRoom* Gameflow::currentRoom = nullptr;
constinit int32_t Gameflow::roomIndex = 0;
constinit char* Gameflow::roomName = nullptr;
constinit float Gameflow::accumulator = 0.0f;
constinit Bitmap* Gameflow::normalCursor = nullptr;
constinit Bitmap* Gameflow::hoverCursor = nullptr;
constinit Bitmap* Gameflow::cursor = nullptr;
constinit int32_t Gameflow::cursorX = 0;
constinit int32_t Gameflow::cursorY = 0;
constinit uint8_t Gameflow::cursorModePushed = 0;
constinit uint8_t Gameflow::leftAlt = 0;
constinit uint8_t Gameflow::rightAlt = 0;
constinit uint8_t Gameflow::xKey = 0;
constinit uint8_t Gameflow::leftShift = 0;
constinit uint8_t Gameflow::rightShift = 0;

namespace {

// The stand-in text of a screen without a room.
constexpr const char* kFont = "terminal";

// Both the window and its name may be null here, so each is checked before strcmp reads the name.
bool mainMenuOnTop() {
  const IoWin* top = IoWinManager::stackTop();
  return top != nullptr && top->getName() != nullptr && std::strcmp(top->getName(), Gameflow::kMainMenuWindow) == 0;
}

}  // namespace

// The held-key flags are static and outlive a window, so they are cleared here; otherwise a key
// held when the last screen closed would still count as down.
Gameflow::Gameflow() : IoWin(kWindowName) {
  install();
  leftAlt = rightAlt = xKey = leftShift = rightShift = 0;
}

Gameflow::~Gameflow() { uninstall(); }

void Gameflow::install() {
  exitRequested = 0;
  accumulator = 0.0f;
  // Script timers of the rooms count from the screen's start.
  MissionClock::set(0.0f);
  // The flag keeps pushes and pops paired: a second install pushes nothing more, and uninstall
  // pops only what was pushed.
  if (!cursorModePushed) {
    Wind::pushCursorMode(kCursorMode);
    cursorModePushed = 1;
  }
}

// Leaves the module as it was before the first room: with the cursors null, the next room given to
// setCurrentRoom loads the resources again.
void Gameflow::uninstall() {
  exitRequested = 1;
  freeRoom();
  if (cursorModePushed) {
    Wind::popCursorMode();
    cursorModePushed = 0;
  }
  dropCursors();
  MemoryManager::free(roomName);
  roomName = nullptr;
  roomIndex = 0;
}

void Gameflow::dropCursors() {
  delete normalCursor;
  delete hoverCursor;
  // The cursor only aliases one of the two bitmaps, so it is cleared with them and never deleted
  // by itself.
  normalCursor = hoverCursor = cursor = nullptr;
}

void Gameflow::loadResources() {
  // The labels, the click samples and the label font the room draws with.
  LanguageManager::loadSection(kLanguageFile, kLanguageSection, 0, false, false);
  for (int32_t sample : kPreloadSamples) Sample::preload(sample, FT_SOUNDFX);
  normalCursor = new (MM_HERE) Bitmap(FileName(FT_GAMEFLOW, kNormalCursor).get(), nullptr);
  hoverCursor = new (MM_HERE) Bitmap(FileName(FT_GAMEFLOW, kHoverCursor).get(), nullptr);
  cursor = normalCursor;
  if (GL::current() != nullptr) LanguageManager::getFont(kLabelFont, kLabelGrey, kLabelGrey, kLabelGrey);
}

void Gameflow::freeRoom() {
  delete currentRoom;
  currentRoom = nullptr;
}

void Gameflow::setCurrentRoom(CRoom* room) {
  // Passing the room already shown keeps it alive; without this test it would be deleted and then
  // stored as a dangling pointer.
  if (room != currentRoom) freeRoom();
  currentRoom = room;
  if (room != nullptr && normalCursor == nullptr) loadResources();
  // The room put the pointer (and the mouse) in the middle.
  cursorX = CRoom::getPointerX();
  cursorY = CRoom::getPointerY();
}

void Gameflow::setRoom(int32_t index, const char* name) {
  // The copy is made before the old name is freed, so a caller may pass the pointer that
  // getRoomName returned.
  char* copy = strDup(name);
  MemoryManager::free(roomName);
  roomName = copy;
  roomIndex = index;
}

void Gameflow::openExitMenu() {
  leftAlt = rightAlt = xKey = 0;
  // When open reports that no menu was opened, the request to quit goes straight to the game.
  if (!CampaignHooks::open(CampaignHooks::kExitMenu, 0)) Game::requestQuit();
}

IoWinResult Gameflow::update() {
  // A fixed 32 steps a second, however long the frame was.
  accumulator += Clock::frameTime();
  // The remainder is carried to the next frame. With 0.08 s in the accumulator, two steps of
  // 0.03125 s run and 0.0175 s stays. The mission clock and step count advance even without a
  // room.
  while (accumulator >= kStepSeconds) {
    accumulator -= kStepSeconds;
    MissionClock::advance(kStepSeconds);
    ++stepCount;
    if (currentRoom != nullptr) {
      currentRoom->update();
      cursor = CRoom::isPointerOverHotspot() ? hoverCursor : normalCursor;
    }
  }
  // Tested once per frame, outside the step loop, so the chord works in a frame too short for a
  // step.
  if (xKey && (leftAlt || rightAlt)) openExitMenu();
  return IWR_PASS;
}

IoWinResult Gameflow::processEvent(IoWinEvent* event) {
  // The stand-ins for the save and load screens, with or without a room.
  if (event->type == IWE_KEY_UP) {
    if (event->code == kSaveKey) {
      CMcp::savePlayerGame(kQuickSaveName);
    } else if (event->code == kLoadKey) {
      CMcp::loadGame(kQuickSaveName);
    }
  }
  // Returning here means the held-key flags are not tracked without a room, so Alt+X does nothing
  // then.
  if (currentRoom == nullptr) {
    // The stand-in for the hotspot that leaves the rooms.
    if (event->type == IWE_KEY_UP && event->code == kLeaveKey) exitRequested = 1;
    return IWR_PASS;
  }
  // True for a press and false for a release, so the single assignments below both set and clear
  // the held flags.
  const bool down = event->type == IWE_KEY_DOWN;
  switch (event->type) {
    case IWE_MOUSE_MOVED:
      cursorX = event->mouseX;
      cursorY = event->mouseY;
      CRoom::setPointer(event->mouseX, event->mouseY);
      break;
    case IWE_BUTTON_DOWN:
      if (event->code == 0) {
        CRoom::setClickPending(true);
      } else if (event->code == 1) {
        currentRoom->selectNextHotspot(1);
        // Selecting a hotspot may move the room's pointer, so the drawn cursor is read back from
        // it.
        cursorX = CRoom::getPointerX();
        cursorY = CRoom::getPointerY();
      }
      break;
    case IWE_BUTTON_UP:
      if (event->code == 0) CRoom::setClickPending(false);
      break;
    case IWE_KEY_DOWN:
    case IWE_KEY_UP:
      if (event->type == IWE_KEY_UP && event->code == kTabKey) {
        currentRoom->selectNextHotspot(leftShift || rightShift ? 2 : 1);
        cursorX = CRoom::getPointerX();
        cursorY = CRoom::getPointerY();
      }
      // Esc opens the game menu, but not over the main menu, which is one.
      if (down && event->code == kEscapeKey && !mainMenuOnTop()) {
        CampaignHooks::open(CampaignHooks::kEscapeMenu, 0);
      }
      if (event->code == kLeftShiftKey) leftShift = down;
      if (event->code == kRightShiftKey) rightShift = down;
      if (event->code == kLeftAltKey) leftAlt = down;
      if (event->code == kRightAltKey) rightAlt = down;
      if (event->code == kXKey) xKey = down;
      break;
    default:
      break;
  }
  // The mission below sees the events too.
  return IWR_PASS;
}

void Gameflow::draw() {
  IoWin::draw();
  if (currentRoom != nullptr) {
    currentRoom->draw();
    // Under a menu the rooms hear no mouse: their cursor would stand still
    // beside the menu's own.
    if (cursor != nullptr && IoWinManager::stackTop() == this) cursor->draw(cursorX, cursorY, 0);
    return;
  }
  if (GL::current() == nullptr) return;
  Font* font = LanguageManager::getFont(kFont, 255, 255, 255);
  if (font == nullptr) return;
  char line[128];
  // snprintf cuts a long room name to fit the buffer. Index 0 with no name gives "room 0: -".
  std::snprintf(line, sizeof line, "room %d: %s", static_cast<int>(roomIndex), roomName ? roomName : "-");
  font->putStrAt(line, kTextX, kTextY);
  font->putStrAt("Enter leaves the rooms, F2 saves \"quicksave\", F3 loads it", kTextX, kTextY + kLineHeight);
}
