#include "game/frontend/EndSpaceflight.h"

#include "engine/graphics/Object.h"
#include "game/flight/CSpaceflight.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/Ship.h"
#include "game/frontend/ExitMenu.h"
#include "platform/win95/InputMap.h"

namespace {

// Module state: the screens held, newest first; the open flag; whether the
// end of this flight was requested.
EndSpaceflight* gHeld = nullptr;
bool gOpen = false;
bool gRequested = false;

// Keys held when the screen came up would repeat under it (eject, exit).
void releaseFlightInput(bool buttonsToo) {
  InputMap* map = CSpaceflight::getInputMap();
  if (map == nullptr) return;
  if (buttonsToo) map->releaseAll();
  map->releaseKeys();
}

}  // namespace

bool EndSpaceflight::isOpen() { return gOpen; }

void EndSpaceflight::markOpen() {
  gOpen = true;
  if (gRequested) return;
  gRequested = true;
  CSpaceflight::requestEnd(kEndSeconds);
}

void EndSpaceflight::reset() {
  while (gHeld != nullptr) {
    EndSpaceflight* screen = gHeld;
    gHeld = screen->nextHeld;
    delete screen;
  }
  ExitMenu::reset();
  gOpen = false;
  gRequested = false;
}

int32_t EndSpaceflight::heldCount() {
  int32_t count = 0;
  for (const EndSpaceflight* screen = gHeld; screen != nullptr; screen = screen->nextHeld) ++count;
  return count;
}

EndSpaceflight::EndSpaceflight(Ship* ship, int32_t kind) : endKind(kind), playerShip(static_cast<Object*>(ship)) {
  nextHeld = gHeld;
  gHeld = this;
  releaseFlightInput(true);
  markOpen();
}

EndSpaceflight::~EndSpaceflight() { playerShip.set(nullptr); }

Ship* EndSpaceflight::getPlayerShip() const {
  auto* object = static_cast<Object*>(playerShip.get());
  return object != nullptr ? static_cast<Ship*>(object->asType(OBJECT_SHIP)) : nullptr;
}

EndSpaceflightDeath::EndSpaceflightDeath(Ship* ship) : EndSpaceflight(ship, kDeath) {
  CSpaceflight::switchView(CSpaceflight::kDeathView, ship);
}

EndSpaceflightEject::EndSpaceflightEject(Ship* ship) : EndSpaceflight(ship, kEject) {
  CSpaceflight::switchView(CSpaceflight::kEjectView, ship);
}

EndSpaceflightTraitor::EndSpaceflightTraitor(Ship* ship) : EndSpaceflight(ship, kTraitor) {}
