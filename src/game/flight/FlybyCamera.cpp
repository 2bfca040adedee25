/*
 * Places a camera near its target's path and turns it towards the target on each step while it is
 * active. activate raises the reposition flag and alter clears it after the jump, so switching on
 * picks a fresh spot. Both activate and setTarget derive the range limit from the target's radius.
 */
#include "game/flight/FlybyCamera.h"

#include "game/flight/SpaceObject.h"

FlybyCamera::FlybyCamera(int32_t listCapacity) : DustCamera(listCapacity, kDefaultDensity) {}

void FlybyCamera::activate() {
  reposition = 1;
  if (SpaceObject* target = getTargetObject()) rangeLimit = kRangeRadii * viewRadius(target);
  DustCamera::activate();
}

void FlybyCamera::setTarget(Object* object) {
  DustCamera::setTarget(object);
  if (SpaceObject* target = getTargetObject()) rangeLimit = kRangeRadii * viewRadius(target);
}

bool FlybyCamera::alter(float dt) {
  if (isActive()) {
    SpaceObject* target = getTargetObject();
    if (target == nullptr) {
      localTransform() = savedPose;
      updateWorldTransform();
    } else {
      const float r = viewRadius(target);
      const Vector at = worldPosition(target);
      Vector position;
      getLocal().getPosition(position);
      if (reposition != 0 || Vector::distance(position, at) > rangeLimit * rangeLimit) {
        // The offset is turned by the target's world pose: with r = 10 the camera lands at (40,
        // 20, 100) in the target's frame.
        target->getWorld().transformPoint(Vector(kSideRadii * r, kAboveRadii * r, kAheadRadii * r), position);
        Xform& pose = localTransform();
        pose.m[3] = position.x;
        pose.m[7] = position.y;
        pose.m[11] = position.z;
        reposition = 0;
      }
      resetOrientation();
      const Vector toTarget = at - position;
      yaw(toTarget.heading());
      pitch(toTarget.pitch());
      // Saved after the turn, so a lost target leaves the last full view standing.
      savedPose = getLocal();
    }
  }
  return DustCamera::alter(dt);
}
