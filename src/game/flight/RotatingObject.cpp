/*
 * Turns a model part by its own rates before the base step runs, so that step starts from the new
 * orientation.
 */
#include "game/flight/RotatingObject.h"

RotatingObject::RotatingObject() : Object(OBJECT_PLAIN, nullptr, nullptr, 0) {}

RotatingObject::~RotatingObject() = default;

bool RotatingObject::alter(float dt) {
  if (yawRate != 0.0f) yaw(dt * yawRate);
  if (pitchRate != 0.0f) pitch(dt * pitchRate);
  if (rollRate != 0.0f) roll(dt * rollRate);
  return Object::alter(dt);
}
