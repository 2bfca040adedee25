/*
 * Keeps a camera behind a target by giving TransitionCamera a new goal each step. alter first
 * applies the zoom messages to the factor, then works out the goal from the target's world
 * transform and leaves the gliding to the base class.
 */
#include "game/flight/ChaseCamera.h"

#include <algorithm>

#include "engine/engine/ControlMessageQueue.h"
#include "engine/engine/Reporters.h"
#include "game/flight/Control.h"
#include "game/flight/SpaceObject.h"
#include "game/flight/Target.h"

ChaseCamera::ChaseCamera(int32_t listCapacity) : TransitionCamera(listCapacity) {}

void ChaseCamera::setTarget(Object* object) { setTargetObj(object); }

void ChaseCamera::setTargetObj(Object* object) {
  // Both targets are set before the null check, so a null object clears them ahead of the fatal
  // report.
  if (Target* shared = sharedTarget()) shared->setTarget(SpaceObject::from(object), false);
  getOwnTarget().setTarget(SpaceObject::from(object), false);
  if (object == nullptr) {
    Fatal("ChaseCamera::setTargetObj -- no target object specified!\n");
    return;
  }
  zoomQueue = object->getControl() != nullptr ? object->getControl()->getInputQueue() : nullptr;
}

bool ChaseCamera::alter(float dt) {
  if (zoomQueue != nullptr) {
    for (zoomQueue->rewind(); !zoomQueue->atEnd(); zoomQueue->next()) {
      int32_t id = 0;
      float value = 0.0f;
      zoomQueue->get(&id, &value, nullptr);
      // With dt 0.1 and a value of 1, a factor of 20 drops to 19; a negative value moves the
      // camera out.
      if (id == kMessageZoom) factor = std::min(std::max(factor - dt * kZoomRate * value, minimumFactor), maximumFactor);
    }
  }
  if (SpaceObject* chased = getTargetObject()) {
    const float r = viewRadius(chased);
    // The camera's own transform is borrowed as a scratch pad to find the goal, then restored;
    // without that the camera would jump to the goal instead of gliding.
    const Xform saved = getLocal();
    localTransform() = chased->getWorld();
    updateWorldTransform();
    Vector up;
    if (upMode == 1) {
      up = Vector(chased->getWorld().m[1], chased->getWorld().m[5], chased->getWorld().m[9]);
      // A radius of 50 and a factor of 20 put the goal 1000 units behind and, when raised, 50
      // above.
      move(0.0f, raised ? r : 0.0f, -r * factor);
    } else {
      up = Vector::unitY;
      move(0.0f, 0.0f, -r * factor);
      if (raised) localTransform().m[7] += r;
    }
    Vector position;
    getLocal().getPosition(position);
    Vector forward;
    chased->getWorld().getForward(forward);
    setGoal(position, up, forward);
    localTransform() = saved;
    updateWorldTransform();
    // Runs each step with a target, so a shorter time set elsewhere is lifted to the minimum
    // again.
    setTransitionTime(std::max(getTransitionTime(), kMinimumGlide));
  }
  return TransitionCamera::alter(dt);
}

bool ChaseCamera::render(bool flag) {
  if (sharedTarget() == nullptr) return false;
  return TransitionCamera::render(flag);
}
