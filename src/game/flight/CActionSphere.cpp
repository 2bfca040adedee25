#include "game/flight/CActionSphere.h"

#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/ObjectList.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/SpaceflightWorld.h"

CActionSphere::CActionSphere() : SpaceObject(OBJECT_ACTION_SPHERE, nullptr) {
  setListIndex(SpaceflightWorld::kSpheres);
  objects = new (MM_HERE) ObjectList(kObjectCapacity, 0, true, true, "action sphere");
}

CActionSphere::~CActionSphere() {
  objects->clear(false);
  delete objects;
  objects = nullptr;
}

Object* CActionSphere::asType(int32_t code) { return code == OBJECT_ACTION_SPHERE ? this : SpaceObject::asType(code); }

bool CActionSphere::alter(float dt) { return Object::alter(dt); }

bool CActionSphere::inactiveAlter(float dt) { return Object::inactiveAlter(dt); }

bool CActionSphere::addObject(Object* object) {
  if (object == nullptr) return false;
  if (objects->getCount() >= objects->getCapacity()) {
    Warning("CActionSphere::addObject - the sphere %s holds %d objects; %s stays where it is\n",
            getName() != nullptr ? getName() : "(unnamed)", objects->getCount(),
            object->getName() != nullptr ? object->getName() : "(unnamed)");
    return false;
  }
  objects->insert(object);
  return true;
}

void CActionSphere::clearObjects() { objects->clear(false); }

bool CActionSphere::contains(const Vector& point) const {
  Vector centre;
  getWorld().getPosition(centre);
  return Vector::distance(centre, point) < radius * radius;
}
