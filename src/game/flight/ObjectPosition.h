// An object's place in the world, read from its world transform, and moved
// by writing its local transform's translation (its orientation kept). For
// the screens and sequences that place objects by hand; setPosition takes a
// world point only for an object without a parent.
#pragma once

#include "engine/graphics/Object.h"
#include "engine/graphics/Vector.h"
#include "engine/graphics/Xform.h"

inline Vector positionOf(const Object* object) {
  Vector position;
  object->getWorld().getPosition(position);
  return position;
}

inline void setPosition(Object* object, const Vector& position) {
  Xform& local = object->localTransform();
  local.m[3] = position.x;
  local.m[7] = position.y;
  local.m[11] = position.z;
  object->updateWorldTransform();
}
