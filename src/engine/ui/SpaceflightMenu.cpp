/*
 * Keeps a count of living screens and a pointer to the installed hook record, and drives the
 * flight through that record. Construction and destruction move the count, while processEvent and
 * update forward buttons and frames to whichever hooks are set.
 */
#include "engine/ui/SpaceflightMenu.h"

#include "engine/ui/IoWinEvent.h"

namespace {

// Constant-initialized, so both values are valid before any dynamic initializer runs.
constinit int32_t openMenuCount = 0;
constinit const SpaceflightMenu::FlightHooks* flightHooks = nullptr;

constexpr int32_t kFirstTrigger = 0;
constexpr int32_t kSecondTrigger = 1;

}  // namespace

void SpaceflightMenu::setFlightHooks(const FlightHooks* hooks) {
  flightHooks = hooks;
}

int32_t SpaceflightMenu::getOpenMenuCount() {
  return openMenuCount;
}

const int32_t* SpaceflightMenu::openMenuCountAddress() {
  return &openMenuCount;
}

SpaceflightMenu::SpaceflightMenu(MenuElement* parent, int32_t width, int32_t height, Iff* iff)
    : MenuElement(parent, width, height, iff) {
  ++openMenuCount;
  // A screen opening over the flight ends the comm video on show; one the
  // cockpit starts under the screen plays on (update).
  if (flightHooks != nullptr && flightHooks->stopCommVideo != nullptr) flightHooks->stopCommVideo();
}

SpaceflightMenu::~SpaceflightMenu() {
  --openMenuCount;
}

IoWinResult SpaceflightMenu::processEvent(IoWinEvent* event) {
  const FlightHooks* hooks = flightHooks;
  // The three hooks are needed together; if one is missing, no trigger is touched, yet the event
  // still counts as handled.
  if (hooks == nullptr || hooks->controlType == nullptr || hooks->hasPlayerShip == nullptr ||
      hooks->setTrigger == nullptr)
    return IWR_HANDLED;
  if (hooks->controlType() != kMouseControl || !hooks->hasPlayerShip()) return IWR_HANDLED;
  if (event->type == IWE_BUTTON_DOWN || event->type == IWE_BUTTON_UP) {
    const int32_t value = event->type == IWE_BUTTON_DOWN ? 1 : 0;
    // A press sends 1 and a release 0; other buttons change nothing.
    if (event->code == 0) hooks->setTrigger(kFirstTrigger, value);
    if (event->code == 1) hooks->setTrigger(kSecondTrigger, value);
  }
  return IWR_HANDLED;
}

IoWinResult SpaceflightMenu::update() {
  const FlightHooks* hooks = flightHooks;
  if (hooks == nullptr) return IWR_HANDLED;
  // The state is read once per update, so a movie that ends during the advance below is stopped in
  // a later update.
  const CommMovie movie = hooks->commMovie != nullptr ? hooks->commMovie() : kNoCommMovie;
  if (movie == kCommMoviePlaying && hooks->advanceCommMovie != nullptr) {
    hooks->advanceCommMovie();
  } else if (movie == kCommMovieFinished && hooks->stopCommVideo != nullptr) {
    hooks->stopCommVideo();
  }
  if (hooks->updateCockpit != nullptr) hooks->updateCockpit();
  return IWR_HANDLED;
}
