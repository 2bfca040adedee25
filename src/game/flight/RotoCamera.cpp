/*
 * Orbits the shared target by keeping only an orientation of its own and working out the position
 * afresh each step. Messages turn the camera or change the zoom first, then alter builds the pose
 * and hands it to TransitionCamera, whose step runs last.
 */
#include "game/flight/RotoCamera.h"

#include <algorithm>

#include "engine/engine/ControlMessageQueue.h"
#include "game/flight/SpaceObject.h"

RotoCamera::RotoCamera(int32_t listCapacity) : TransitionCamera(listCapacity) {}

void RotoCamera::activate() {
  // Decided only at activation: a target that appears or goes later doesn't change the lock.
  locked = sharedTargetObject() != nullptr;
  TransitionCamera::activate();
}

void RotoCamera::readMessages(float dt) {
  for (messages->rewind(); !messages->atEnd(); messages->next()) {
    int32_t id = 0;
    float value = 0.0f;
    intptr_t data = 0;
    messages->get(&id, &value, &data);
    switch (id) {
      case kMessageSwitch:
        if (data != 0) break;
        if (!locked) switchSharedTarget(value > 0.0f);
        setTransitionTime(kSwitchGlide);
        break;
      case kMessagePitch:
        pitch(value * dt * kTurnRate);
        break;
      case kMessageYaw:
        yaw(value * dt * kTurnRate);
        break;
      case kMessageRoll:
        roll(value * dt * kTurnRate);
        break;
      case kMessageZoom:
        // A positive value moves closer: 1 for 0.1 s takes zoom 0.5 to 0.4, so the distance falls
        // from 3 to 2.6 radii.
        zoom = std::min(std::max(zoom - value * dt, 0.0f), 1.0f);
        break;
      default:
        break;
    }
  }
}

bool RotoCamera::alter(float dt) {
  if (isActive() && messages != nullptr) readMessages(dt);
  if (sharedTargetObject() == nullptr && switchSharedTarget(true)) setTransitionTime(kSwitchGlide);
  if (SpaceObject* target = sharedTargetObject()) {
    // The local transform is borrowed to compute the pose and put back afterwards. It is saved
    // after the messages were read, so the player's turns persist.
    const Xform saved = getLocal();
    const Vector at = worldPosition(target);
    Xform& pose = localTransform();
    pose.m[3] = at.x;
    pose.m[7] = at.y;
    pose.m[11] = at.z;
    updateWorldTransform();
    move(0.0f, 0.0f, -(1.0f + 4.0f * zoom) * viewRadius(target));
    holdPose();
    localTransform() = saved;
    updateWorldTransform();
  } else {
    // Nothing to show: the camera stays where it is.
    holdPose();
  }
  return TransitionCamera::alter(dt);
}

bool RotoCamera::render(bool flag) {
  const bool drawn = renderView(flag);
  drawTargetName(sharedTargetObject());
  drawMessage();
  return drawn;
}
