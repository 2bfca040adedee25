/*
 * Puts up the quit question as a window of its own and waits for one of two widget events or the
 * Escape key. sendEvent records the answer in closing, and processEvent turns that into the
 * window's deletion.
 */
#include "game/frontend/ExitMenu.h"

#include "engine/engine/MemoryManager.h"
#include "engine/graphics/GL.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "game/Game.h"
#include "game/flight/CSpaceflight.h"
#include "game/frontend/MenuScreenLookup.h"
#include "game/mission/CampaignHooks.h"
#include "platform/win95/InputMap.h"
#include "platform/win95/Wind.h"

namespace {

constexpr const char* kScreen = "ExitMenu::ExitMenu";

}  // namespace

void ExitMenu::install() {
  CampaignHooks::setOpener(CampaignHooks::kExitMenu, [](int32_t) { new (MM_HERE) ExitMenu(); });
}

ExitMenu::ExitMenu() : MenuElement(nullptr, GL::getScreenWidth(), GL::getScreenHeight(), nullptr) {
  // The destructor pops this mode again.
  Wind::pushCursorMode(kCursorMode);
  menuscreen::loadMenuFile(this, kMenuName, kScreen);
  // Keys held in flight as the menu came up would repeat under it.
  if (InputMap* map = CSpaceflight::getInputMap()) map->releaseKeys();
  setName(kWindowName);
  IoWinManager::push(this);
}

ExitMenu::~ExitMenu() { Wind::popCursorMode(); }

IoWinResult ExitMenu::processEvent(IoWinEvent* event) {
  // The widgets go first, so an answer given during this event is seen by the closing test below
  // and removes the window in the same call.
  MenuElement::processEvent(event);
  if (event->type == IWE_SHUTDOWN) return IWR_DELETE_PASS;
  if (event->type == IWE_KEY_UP && event->code == kEscapeKey) return IWR_DELETE_PASS;
  return closing ? IWR_DELETE_PASS : IWR_HANDLED;
}

IoWinResult ExitMenu::update() {
  MenuElement::update();
  // Answered whatever the widgets' update returned; this is what holds the screens below still.
  return IWR_HANDLED;
}

void ExitMenu::draw() {
  IoWin::draw();
  MenuElement::draw();
}

void ExitMenu::sendEvent(int32_t eventId, MenuElement* source) {
  MenuElement::sendEvent(eventId, source);
  if (eventId == kStayEvent) {
    closing = 1;
  } else if (eventId == kQuitEvent) {
    closing = 1;
    Game::requestQuit();
  }
}
