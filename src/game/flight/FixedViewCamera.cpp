/*
 * Draws the world from its target's pose, turned by the three offset angles, with the ship it was
 * made for left out.
 */
#include "game/flight/FixedViewCamera.h"

#include "game/flight/SpaceObject.h"

FixedViewCamera::FixedViewCamera(int32_t listCapacity, Object* madeFor)
    : DustCamera(listCapacity, kDefaultDensity), ship(madeFor) {
  setIgnoredObject(ship);
}

bool FixedViewCamera::render(bool flag) {
  SpaceObject* target = getTargetObject();
  if (target == nullptr) return false;
  // The pose is copied afresh on each call, so the offsets do not add up between renders.
  localTransform() = target->getWorld();
  updateWorldTransform();
  rotate(yawAngle, pitchAngle, rollAngle);
  const bool drawn = DustCamera::render(flag);
  drawMessage();
  return drawn;
}
