#include "game/flight/AutopilotCamera.h"

#include <algorithm>
#include <cmath>

#include "game/flight/CAutopilotSequence.h"
#include "game/flight/SpaceObject.h"

AutopilotCamera::AutopilotCamera(int32_t listCapacity) : DustCamera(listCapacity, kDefaultDensity) {}

void AutopilotCamera::activate() {
  if (SpaceObject* target = getTargetObject()) {
    const float r = viewRadius(target);
    const float n = float(std::min(CAutopilotSequence::getEscortCount(), CAutopilotSequence::kMaxEscorts));
    const float a = kSideRadii + kSideRadiiPerEscort * n;
    const float b = kAheadRadii - kAheadRadiiPerEscort * n;
    // A side across the target's nose: a direction with no forward part.
    do {
      side.randomUnit();
      side.z = 0.0f;
    } while (!side.normalize());
    Vector place;
    target->getWorld().transformPoint(Vector(r * a * side.x, r * a * side.y, r * b), place);
    localTransform() = target->getWorld();
    localTransform().m[3] = place.x;
    localTransform().m[7] = place.y;
    localTransform().m[11] = place.z;
    updateWorldTransform();
  }
  DustCamera::activate();
}

bool AutopilotCamera::alter(float dt) {
  SpaceObject* target = getTargetObject();
  if (isActive() && target != nullptr) {
    Vector seen;
    getLocal().inverseTransformPoint(worldPosition(target), seen);
    // Yaw keeps the height and the horizontal length, so the pitch of the
    // first view is still the one to take.
    yaw(seen.heading());
    pitch(seen.pitch());
    const float* m = target->getWorld().m;
    Vector up;
    getLocal().inverseRotateVector(Vector(m[1], m[5], m[9]), up);
    roll(-std::atan2(up.x, up.y));
  }
  return DustCamera::alter(dt);
}
