/*
 * Builds the in-game menu from its menu file and turns the event ids of its widgets into actions.
 * The constructor writes the situation into the file's shared integer before it pushes the window,
 * so the menu reaches the stack with its buttons already chosen. An action that ends the menu only
 * sets closing in sendEvent; processEvent reads the flag and answers with the result that has the
 * window deleted. The in-flight flag given at construction decides whether update holds the flight
 * still.
 */
#include "game/frontend/EscapeMenu.h"

#include <cstring>

#include "engine/engine/MemoryManager.h"
#include "engine/graphics/GL.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/MenuResource.h"
#include "game/Game.h"
#include "game/flight/CSpaceflight.h"
#include "game/frontend/EndSpaceflight.h"
#include "game/frontend/MenuScreenLookup.h"
#include "game/frontend/OptionsAudioScreen.h"
#include "game/mission/CMcp.h"
#include "game/mission/CampaignHooks.h"
#include "platform/win95/InputMap.h"
#include "platform/win95/Wind.h"

namespace {

constexpr const char* kScreen = "EscapeMenu::EscapeMenu";

bool simulatorOpen() {
  // Walks from the top of the stack down. A window may have no name, so null is ruled out before
  // strcmp.
  for (IoWin* window = IoWinManager::stackTop(); window != nullptr; window = window->getNext()) {
    const char* name = window->getName();
    if (name != nullptr && std::strcmp(name, EscapeMenu::kSimulatorWindow) == 0) return true;
  }
  return false;
}

}  // namespace

void EscapeMenu::install() {
  CampaignHooks::setOpener(CampaignHooks::kEscapeMenu,
                           [](int32_t overFlight) { new (MM_HERE) EscapeMenu(overFlight != 0); });
}

EscapeMenu::Situation EscapeMenu::situationFor(bool overFlight) {
  if (!overFlight) return kFrontEnd;
  // The stack is searched only over a flight: a simulator window under a front-end menu still
  // gives 0.
  return simulatorOpen() ? kSimulatorFlight : kInFlight;
}

EscapeMenu::EscapeMenu(bool overFlight)
    : SpaceflightMenu(nullptr, GL::getScreenWidth(), GL::getScreenHeight(), nullptr), inFlight(overFlight ? 1 : 0) {
  if (inFlight) {
    // Whatever was held as the menu came up would fire on under it.
    if (InputMap* map = CSpaceflight::getInputMap()) map->releaseAll();
  }
  // Paired with the popCursorMode in the destructor; the two must stay balanced or the mode
  // outlives the menu.
  Wind::pushCursorMode(kCursorMode);
  menuscreen::loadMenuFile(this, kMenuName, kScreen);
  situation = menuscreen::requireSharedInt(this, kMenuName, kScreen, kSituationName);
  if (situation != nullptr) situation->setValue(situationFor(overFlight));
  setName(kMenuName);
  IoWinManager::push(this);
}

EscapeMenu::~EscapeMenu() {
  Wind::popCursorMode();
  situation = nullptr;
}

bool EscapeMenu::flightRuns() const {
  return inFlight && CSpaceflight::getInstance() != nullptr && !CSpaceflight::isFlightStopped();
}

IoWinResult EscapeMenu::processEvent(IoWinEvent* event) {
  // Tested before anything is dispatched, so once closing is set a further event reaches no widget
  // and cannot start a second action.
  if (closing) return IWR_DELETE_STOP;
  if (event->type == IWE_SHUTDOWN) return IWR_DELETE_PASS;
  if (event->type == IWE_KEY_DOWN && event->code == kEscapeKey) return IWR_DELETE_STOP;
  // Both results are dropped and the event counts as handled. If closing is set during these
  // calls, the window goes at the next event.
  MenuElement::processEvent(event);
  SpaceflightMenu::processEvent(event);
  return IWR_HANDLED;
}

IoWinResult EscapeMenu::update() {
  MenuElement::update();
  if (!inFlight) return IWR_PASS;
  return SpaceflightMenu::update();
}

void EscapeMenu::draw() {
  IoWin::draw();
  MenuElement::draw();
}

void EscapeMenu::sendEvent(int32_t eventId, MenuElement* source) {
  MenuElement::sendEvent(eventId, source);
  switch (eventId) {
    case kLoadEvent:
      CampaignHooks::open(CampaignHooks::kLoadGame, 0);
      closing = 1;
      break;
    case kOptionsEvent:
      new (MM_HERE) OptionsAudioScreen();
      break;
    case kResumeEvent:
      closing = 1;
      break;
    case kEndMissionEvent:
      // With no running flight the event does nothing and the menu stays open, since closing is
      // not reached.
      if (!flightRuns()) break;
      CSpaceflight::stopFlight();
      CMcp::quit();
      // The mission below must run to take the flight down, which it cannot
      // while the menu holds everything under it still.
      closing = 1;
      break;
    case kAbortEvent:
      if (!flightRuns()) break;
      new (MM_HERE) EndSpaceflightAbort(nullptr);
      closing = 1;
      break;
    case kQuitEvent:
      // closing stays clear, so the menu remains up until the frame loop ends.
      Game::requestQuit();
      break;
    default:
      break;
  }
}
