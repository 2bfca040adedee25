/*
 * Rides along with a target object: alter turns the player's queued messages into target steps,
 * and render copies the target's pose before drawing. Both keep the ignored object equal to the
 * target, alter through setTarget and render directly. With no message queue set, alter only runs
 * the base camera.
 */
#include "game/flight/WingCamera.h"

#include "engine/engine/ControlMessageQueue.h"
#include "game/flight/SpaceObject.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/flight/Target.h"

WingCamera::WingCamera(int32_t listCapacity) : DustCamera(listCapacity, kDefaultDensity) {}

void WingCamera::activate() {
  chosen = false;
  DustCamera::activate();
}

void WingCamera::setTarget(Object* object) {
  DustCamera::setTarget(object);
  setIgnoredObject(getTargetObject());
}

bool WingCamera::alter(float dt) {
  if (isActive() && messages != nullptr) {
    for (messages->rewind(); !messages->atEnd(); messages->next()) {
      int32_t id = 0;
      float value = 0.0f;
      intptr_t data = 0;
      messages->get(&id, &value, &data);
      if (id != kMessageCycle || data != 0) continue;
      // After activation, matching messages with values 1, 1 and -1 arm the camera, step forward
      // and step back; a value of 0 also steps back.
      if (chosen) {
        if (value <= 0.0f)
          getOwnTarget().previous();
        else
          getOwnTarget().next();
      } else {
        chosen = true;
      }
      // The hidden object follows the target.
      setTarget(getTargetObject());
    }
  }
  return DustCamera::alter(dt);
}

bool WingCamera::render(bool flag) {
  SpaceObject* target = getTargetObject();
  if (target == nullptr) {
    getOwnTarget().next();
    target = getTargetObject();
    setIgnoredObject(target);
  }
  if (target != nullptr) {
    localTransform() = target->getWorld();
    updateWorldTransform();
  }
  const bool drawn = DustCamera::render(flag);
  drawTargetName(target);
  drawMessage();
  return drawn;
}
