#include "game/frontend/Gameflow.h"

#include <cstdio>

#include "engine/engine/MemoryManager.h"
#include "engine/engine/StrDup.h"
#include "engine/graphics/GL.h"
#include "engine/ui/Font.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/LanguageManager.h"
#include "game/mission/CMcp.h"
#include "game/mission/MissionClock.h"
#include "platform/win95/Clock.h"

constinit uint8_t Gameflow::exitRequested = 0;
constinit int32_t Gameflow::stepCount = 0;
constinit int32_t Gameflow::roomIndex = 0;
constinit char* Gameflow::roomName = nullptr;
constinit float Gameflow::accumulator = 0.0f;

namespace {

constinit Gameflow::RoomHooks roomHooks{};
constexpr const char* kFont = "terminal";

}  // namespace

Gameflow::Gameflow() : IoWin(kWindowName) { install(); }

Gameflow::~Gameflow() { uninstall(); }

void Gameflow::install() {
  exitRequested = 0;
  accumulator = 0.0f;
  // Script timers of the rooms count from the screen's start.
  MissionClock::set(0.0f);
}

void Gameflow::uninstall() {
  exitRequested = 1;
  MemoryManager::free(roomName);
  roomName = nullptr;
  roomIndex = 0;
}

void Gameflow::setRoom(int32_t index, const char* name) {
  char* copy = strDup(name);
  MemoryManager::free(roomName);
  roomName = copy;
  roomIndex = index;
}

void Gameflow::setRoomHooks(const RoomHooks& hooks) { roomHooks = hooks; }

IoWinResult Gameflow::update() {
  // A fixed 32 steps a second, however long the frame was.
  accumulator += Clock::frameTime();
  while (accumulator >= kStepSeconds) {
    accumulator -= kStepSeconds;
    MissionClock::advance(kStepSeconds);
    ++stepCount;
    if (roomHooks.step) roomHooks.step();
  }
  return IWR_PASS;
}

IoWinResult Gameflow::processEvent(IoWinEvent* event) {
  if (roomHooks.event) {
    roomHooks.event(event);
    return IWR_PASS;
  }
  // The stand-ins for the room's hotspots.
  if (event->type == IWE_KEY_UP) {
    if (event->code == kLeaveKey) {
      exitRequested = 1;
    } else if (event->code == kSaveKey) {
      CMcp::savePlayerGame(kQuickSaveName);
    } else if (event->code == kLoadKey) {
      CMcp::loadGame(kQuickSaveName);
    }
  }
  // The mission below sees the events too.
  return IWR_PASS;
}

void Gameflow::draw() {
  IoWin::draw();
  if (roomHooks.draw) {
    roomHooks.draw();
    return;
  }
  if (GL::current() == nullptr) return;
  Font* font = LanguageManager::getFont(kFont, 255, 255, 255);
  if (font == nullptr) return;
  char line[128];
  std::snprintf(line, sizeof line, "room %d: %s", static_cast<int>(roomIndex), roomName ? roomName : "-");
  font->putStrAt(line, kTextX, kTextY);
  font->putStrAt("Enter leaves the rooms, F2 saves \"quicksave\", F3 loads it", kTextX, kTextY + kLineHeight);
}
