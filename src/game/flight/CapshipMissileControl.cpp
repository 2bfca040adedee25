/*
 * Sets the idle order before the script's turn, so the script's orders can replace it.
 */
#include "game/flight/CapshipMissileControl.h"

#include "engine/graphics/Vector.h"

void CapshipMissileControl::process() {
  setCurrentSteering(kIdleSteering);
  getSteering(kIdleSteering).aimPoint = Vector::zero;
  SpaceControl::process();
  PoweredControl::process();
}
