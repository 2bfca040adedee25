/*
 * Places the camera once from the target's world transform, then turns it toward the target before
 * each step of the dust camera.
 */
#include "game/flight/StillCamera.h"

#include "game/flight/SpaceObject.h"

StillCamera::StillCamera(int32_t listCapacity) : DustCamera(listCapacity, kDefaultDensity) {}

bool StillCamera::alter(float dt) {
  SpaceObject* target = getTargetObject();
  if (placeAgain && target != nullptr) {
    localTransform() = target->getWorld();
    updateWorldTransform();
    move(0.0f, 0.0f, -kBehindRadii * viewRadius(target));
    placeAgain = false;
  }
  if (tracking && target != nullptr) {
    // A target dead ahead in the camera's own frame gives no turn.
    Vector seen;
    getLocal().inverseTransformPoint(worldPosition(target), seen);
    yaw(seen.heading());
    pitch(seen.pitch());
  }
  return DustCamera::alter(dt);
}
