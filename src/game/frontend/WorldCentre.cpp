/*
 * Carries an object's centre from its own frame through its world transform.
 */
#include "game/frontend/WorldCentre.h"

#include "engine/graphics/Object.h"
#include "engine/graphics/Xform.h"

Vector worldCentre(const Object* object) {
  Vector centre;
  object->getWorld().transformPoint(object->getCenter(), centre);
  return centre;
}
