/*
 * Circles a target by turning at its centre and then backing off along the view axis.
 */
#include "game/flight/DeathCamera.h"

#include "game/flight/SpaceObject.h"

DeathCamera::DeathCamera(int32_t listCapacity) : DustCamera(listCapacity, kDefaultDensity) { pitch(kPitchDown); }

bool DeathCamera::alter(float dt) {
  if (SpaceObject* target = getTargetObject()) {
    const float radius = target->getRadius();
    if (radius > 0.0f) distance = kDistanceRadii * radius;
    centre = worldPosition(target);
  } else {
    spinRate -= spinSlowDown * dt;
  }
  yaw(spinRate * dt);
  Xform& pose = localTransform();
  // Back to the centre before the move below, or the offsets would add up step by step.
  pose.m[3] = centre.x;
  pose.m[7] = centre.y;
  pose.m[11] = centre.z;
  updateWorldTransform();
  move(0.0f, 0.0f, -distance);
  return DustCamera::alter(dt);
}
