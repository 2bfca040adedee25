/*
 * Keeps one table of function pointers that other modules fill through services(), and forwards
 * the flight core's calls to it. Each wrapper tests its pointer first, so a caller needs no check
 * of its own.
 */
#include "game/flight/FlightHooks.h"

namespace FlightHooks {

namespace {

// Constant initialisation leaves the pointers null before any start-up code runs, so a hook set
// during start-up is not wiped later.
constinit Services installed{};

}  // namespace

Services& services() { return installed; }

void reset() { installed = Services{}; }

Object* createExplosion(int32_t type, SpaceObject* at) {
  return installed.createExplosion != nullptr ? installed.createExplosion(type, at) : nullptr;
}

void createDebris(SpaceObject* dying) {
  if (installed.createDebris != nullptr) installed.createDebris(dying);
}

Object* createEffect(int32_t kind, Object* at) {
  return installed.createEffect != nullptr ? installed.createEffect(kind, at) : nullptr;
}

void showDeathView(Object* explosion) {
  if (installed.showDeathView != nullptr) installed.showDeathView(explosion);
}

Object* playerShip() { return installed.playerShip != nullptr ? installed.playerShip() : nullptr; }

bool sphereVisible(const Vector& center, float radius) {
  // The missing hook counts as true, unlike the null answers around it, so nothing is culled
  // without a cockpit.
  return installed.sphereVisible == nullptr || installed.sphereVisible(center, radius);
}

Object* nextSubTarget(Object* capitalShip, Object* component) {
  return installed.nextSubTarget != nullptr ? installed.nextSubTarget(capitalShip, component) : nullptr;
}

Object* prevSubTarget(Object* capitalShip, Object* component) {
  return installed.prevSubTarget != nullptr ? installed.prevSubTarget(capitalShip, component) : nullptr;
}

}  // namespace FlightHooks
