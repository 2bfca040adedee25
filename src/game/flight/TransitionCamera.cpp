/*
 * Moves a camera toward a goal pose over a set time and keeps the state that cameras of this kind
 * share. alter turns the remaining time into a fraction of the remaining way, or puts the camera
 * on the goal when no time is left. renderView stores each drawn pose, and activate starts the
 * next camera from it, which joins one view to the next. The shared target lives as long as at
 * least one of these cameras does.
 */
#include "game/flight/TransitionCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/engine/MemoryManager.h"
#include "game/flight/SpaceObject.h"
#include "game/flight/Target.h"

namespace {

constinit Target* shared = nullptr;
// The transition cameras alive: the shared target goes with the last.
constinit int32_t cameraCount = 0;
constinit Xform lastPose{};

}  // namespace

TransitionCamera::TransitionCamera(int32_t listCapacity) : DustCamera(listCapacity, kDefaultDensity) {
  if (shared == nullptr) shared = new (MM_HERE) Target(nullptr);
  cameraCount += 1;
}

TransitionCamera::~TransitionCamera() {
  cameraCount -= 1;
  if (cameraCount == 0) {
    delete shared;
    shared = nullptr;
  }
}

Target* TransitionCamera::sharedTarget() { return shared; }

SpaceObject* TransitionCamera::sharedTargetObject() { return shared != nullptr ? shared->getTarget() : nullptr; }

const Xform& TransitionCamera::lastDrawnPose() { return lastPose; }

void TransitionCamera::setLastDrawnPose(const Xform& pose) { lastPose = pose; }

bool TransitionCamera::switchSharedTarget(bool forward) {
  if (shared == nullptr) return false;
  SpaceObject* before = shared->getTarget();
  if (forward)
    shared->next();
  else
    shared->previous();
  // A null target after the walk means that no neighbour was found.
  if (shared->getTarget() != nullptr) return true;
  // Nothing tangible in list 0: the old target (if any) stays.
  shared->setTarget(before, false);
  return false;
}

void TransitionCamera::activate() {
  // A camera that is already on keeps its pose and the rest of its glide.
  if (!isActive()) {
    transitionTime = kActivateSeconds;
    localTransform() = lastPose;
    updateWorldTransform();
  }
  DustCamera::activate();
}

void TransitionCamera::setTarget(Object* object) {
  if (shared != nullptr) shared->setTarget(SpaceObject::from(object), false);
  DustCamera::setTarget(object);
}

void TransitionCamera::setGoal(const Vector& position, const Vector& up, const Vector& forward) {
  goalPosition = position;
  goalUp = up;
  goalForward = forward;
}

void TransitionCamera::holdPose() {
  const Xform& pose = getLocal();
  pose.getPosition(goalPosition);
  // Elements 1, 5 and 9 are the up axis.
  goalUp = Vector(pose.m[1], pose.m[5], pose.m[9]);
  pose.getForward(goalForward);
}

bool TransitionCamera::alter(float dt) {
  float step = dt;
  if (transitionTime > 0.0f) {
    Vector position;
    getLocal().getPosition(position);
    const Vector d = goalPosition - position;
    if (d.lengthSquared() <= kGlideRangeSquared) {
      // A step longer than the time left arrives, never overshoots.
      const float f = std::min(step / transitionTime, 1.0f);
      Xform& pose = localTransform();
      pose.m[3] += f * d.x;
      pose.m[7] += f * d.y;
      pose.m[11] += f * d.z;
      updateWorldTransform();
      Vector forward;
      // In the camera's own frame the goal's forward axis shows the turn still missing. The up
      // axis is taken after the yaw and pitch, because they change what roll remains.
      getLocal().inverseRotateVector(goalForward, forward);
      const float heading = forward.heading();
      const float pitchAngle = forward.pitch();
      yaw(f * heading);
      pitch(f * pitchAngle);
      Vector up;
      getLocal().inverseRotateVector(goalUp, up);
      roll(-f * std::atan2(up.x, up.y));
      transitionTime = std::max(transitionTime - step, 0.0f);
    } else {
      transitionTime = 0.0f;
      // A jump passes no elapsed time to the base camera.
      step = 0.0f;
    }
  }
  // Also runs in the step that ends a glide, which removes its rounding errors. Afterwards the
  // camera sits on the goal at each step.
  if (transitionTime <= 0.0f) {
    Xform& pose = localTransform();
    pose.m[3] = goalPosition.x;
    pose.m[7] = goalPosition.y;
    pose.m[11] = goalPosition.z;
    lookAt(nullptr, &goalUp, &goalForward);
  }
  return DustCamera::alter(step);
}

bool TransitionCamera::renderView(bool flag) {
  lastPose = getLocal();
  return DustCamera::render(flag);
}

bool TransitionCamera::render(bool flag) {
  const bool drawn = renderView(flag);
  drawMessage();
  return drawn;
}
