#include "game/frontend/ExitMenu.h"

#include "game/flight/CSpaceflight.h"
#include "game/frontend/EndSpaceflight.h"
#include "platform/win95/InputMap.h"

namespace {

ExitMenu* gHeld = nullptr;

}  // namespace

ExitMenu::ExitMenu() {
  nextHeld = gHeld;
  gHeld = this;
  if (InputMap* map = CSpaceflight::getInputMap()) map->releaseKeys();
  EndSpaceflight::markOpen();
}

ExitMenu::~ExitMenu() = default;

void ExitMenu::reset() {
  while (gHeld != nullptr) {
    ExitMenu* menu = gHeld;
    gHeld = menu->nextHeld;
    delete menu;
  }
}

int32_t ExitMenu::heldCount() {
  int32_t count = 0;
  for (const ExitMenu* menu = gHeld; menu != nullptr; menu = menu->nextHeld) ++count;
  return count;
}
