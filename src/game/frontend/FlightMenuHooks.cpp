/*
 * Hands SpaceflightMenu a table of function pointers, so that the engine's menu class can reach
 * flight objects without knowing the game's classes. The hooks written here look their object up
 * on each call and do nothing, or report its absence, when there is none.
 */
#include "game/frontend/FlightMenuHooks.h"

#include "game/frontend/Options.h"
#include "engine/ui/SpaceflightMenu.h"
#include "game/flight/CSpaceflight.h"
#include "game/flight/PlayerControl.h"
#include "game/flight/Ship.h"
#include "game/frontend/Cockpit.h"
#include "game/frontend/CockpitIncomingComm.h"
#include "platform/win95/MoviePlayer.h"

namespace {

SpaceflightMenu::CommMovie commMovie() {
  const MoviePlayer* movie = CockpitIncomingComm::getCommMovie();
  if (movie == nullptr) return SpaceflightMenu::kNoCommMovie;
  return movie->isFinished() ? SpaceflightMenu::kCommMovieFinished : SpaceflightMenu::kCommMoviePlaying;
}

void advanceCommMovie() {
  if (MoviePlayer* movie = CockpitIncomingComm::getCommMovie()) movie->update();
}

void updateCockpit() {
  if (Cockpit* cockpit = Cockpit::hookedCockpit()) cockpit->inactiveAlter(0.0f);
}

int32_t controlType() { return Options::applied.varControlType; }

bool hasPlayerShip() { return CSpaceflight::getPlayerShip() != nullptr; }

void setTrigger(int32_t trigger, int32_t value) {
  Ship* ship = CSpaceflight::getPlayerShip();
  // The cast gives null for a missing control as well as for one of another kind, so presses reach
  // a ship only while a PlayerControl flies it.
  if (auto* control = ship != nullptr ? dynamic_cast<PlayerControl*>(ship->getControl()) : nullptr)
    control->setMouseButton(trigger, value != 0);
}

// Filled by position: the order must match the members of FlightHooks. The table is static, so its
// address stays good after install returns.
constexpr SpaceflightMenu::FlightHooks kHooks{&commMovie,    &advanceCommMovie, &CockpitIncomingComm::stopVideo,
                                              &updateCockpit, &controlType,      &hasPlayerShip,
                                              &setTrigger};

}  // namespace

void FlightMenuHooks::install() { SpaceflightMenu::setFlightHooks(&kHooks); }

void FlightMenuHooks::remove() { SpaceflightMenu::setFlightHooks(nullptr); }
