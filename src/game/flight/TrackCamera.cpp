/*
 * Works out at each step where a camera that follows the shared target should stand, and leaves
 * the movement to the glide of TransitionCamera. alter serves the switch messages first, then uses
 * the camera's own transform as a workspace: it poses it at the tracked object, records the result
 * as the goal and puts the old pose back. Without that restore the camera would jump instead of
 * gliding.
 */
#include "game/flight/TrackCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/engine/ControlMessageQueue.h"
#include "game/flight/SpaceObject.h"
#include "game/flight/Target.h"

TrackCamera::TrackCamera(int32_t listCapacity) : TransitionCamera(listCapacity) {}

void TrackCamera::activate() {
  locked = sharedTargetObject() != nullptr;
  TransitionCamera::activate();
}

bool TrackCamera::alter(float dt) {
  if (isActive() && messages != nullptr) {
    for (messages->rewind(); !messages->atEnd(); messages->next()) {
      int32_t id = 0;
      float value = 0.0f;
      intptr_t data = 0;
      messages->get(&id, &value, &data);
      if (id != kMessageSwitch || data != 0) continue;
      // A locked camera keeps its target but still gets the long glide below.
      if (!locked) switchSharedTarget(value > 0.0f);
      setTransitionTime(kSwitchGlide);
      lastSeen.set(nullptr);
    }
  }
  SpaceObject* tracked = sharedTargetObject();
  if (tracked == nullptr) {
    // Nothing to show: the camera stays where it is.
    holdPose();
    return TransitionCamera::alter(dt);
  }
  const Xform saved = getLocal();
  localTransform() = tracked->getWorld();
  updateWorldTransform();
  SpaceObject* seen = tracked->getTarget().getTarget();
  if (seen != nullptr && seen != tracked) {
    Vector toward;
    getLocal().inverseTransformPoint(worldPosition(seen), toward);
    yaw(toward.heading());
    pitch(toward.pitch());
    const Vector trackedUp(tracked->getWorld().m[1], tracked->getWorld().m[5], tracked->getWorld().m[9]);
    Vector up;
    // The up axis is measured in the view already turned, so the roll has to follow the yaw and
    // pitch.
    getLocal().inverseRotateVector(trackedUp, up);
    roll(-std::atan2(up.x, up.y));
  }
  // The longer glide wins: 2 s left stay 2 s, 0.1 s becomes 0.5 s.
  if (static_cast<Object*>(seen) != getLastSeenTarget())
    setTransitionTime(std::max(getTransitionTime(), kRetargetGlide));
  const float r = viewRadius(tracked);
  move(0.0f, kAboveRadii * r, -kBehindRadii * r);
  holdPose();
  localTransform() = saved;
  updateWorldTransform();
  lastSeen.set(static_cast<Object*>(seen));
  return TransitionCamera::alter(dt);
}

bool TrackCamera::render(bool flag) {
  const bool drawn = renderView(flag);
  drawTargetName(sharedTargetObject());
  drawMessage();
  return drawn;
}
