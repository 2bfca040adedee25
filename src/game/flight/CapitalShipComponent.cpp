/*
 * Links a ship part to its shield emitter and tests the part for collisions. The test works on the
 * other object's path relative to the part over one step: a sweep with the object's radius rejects
 * misses, then a segment test in the part's own axes finds the contact point. On contact the query
 * is filled in and marked resolved.
 */
#include "game/flight/CapitalShipComponent.h"

#include "engine/graphics/ExtentTree.h"
#include "game/flight/CollisionQuery.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/ShieldEmitter.h"

namespace {

Vector worldCenter(const Object* object) {
  Vector center;
  object->getWorld().transformPoint(object->getCenter(), center);
  return center;
}

// A null object, or one that is not physical, counts as standing still.
Vector velocityOf(Object* object) {
  auto* body = static_cast<PhysicalObject*>(object != nullptr ? object->asType(OBJECT_PHYSICAL) : nullptr);
  return body != nullptr ? body->getVelocity() : Vector::zero;
}

}  // namespace

CapitalShipComponent::CapitalShipComponent(int32_t partKind, Iff& iff, Object* parent, const char* fileName)
    : ChildObject(OBJECT_CAPSHIP_COMPONENT, partKind, iff, parent, fileName) {}

CapitalShipComponent::~CapitalShipComponent() {
  // The emitter outlives its component only until the ship's next step;
  // it must not point at a component that is gone.
  if (ShieldEmitter* own = getEmitter()) {
    // The emitter may point at another component by now, and that link must survive.
    if (own->getComponent() == this) own->setComponent(nullptr);
  }
}

Object* CapitalShipComponent::asType(int32_t code) {
  return code == OBJECT_CAPSHIP_COMPONENT ? this : ChildObject::asType(code);
}

void CapitalShipComponent::setEmitter(ShieldEmitter* newEmitter) { emitter.set(static_cast<Object*>(newEmitter)); }

ShieldEmitter* CapitalShipComponent::getEmitter() const {
  return static_cast<ShieldEmitter*>(static_cast<Object*>(emitter.get()));
}

int32_t CapitalShipComponent::hitTest(CollisionQuery* query) {
  if (query == nullptr || query->other == nullptr) return 0;
  Object* other = query->other;
  const ExtentTree* extent = getExtent();
  if (extent == nullptr) return 0;
  const float dt = query->stepTime;
  // The part moves with its ship.
  const Vector selfVelocity = velocityOf(getParentShip());
  const Vector selfCenter = worldCenter(this);
  const Vector otherCenter = worldCenter(other);
  // Both centers are stepped back by one step. With the part at rest at 0 and the object now at x
  // = 5 moving at 100, a step of 0.1 gives a path from -5 to 5, so a fast object cannot skip over
  // the part.
  const Vector start = (otherCenter - velocityOf(other) * dt) - (selfCenter - selfVelocity * dt);
  const Vector end = otherCenter - selfCenter;
  const float otherRadius = other->getRadius() > 0.0f ? other->getRadius() : 0.0f;
  Vector sphereHit;
  if (!extent->hitsSegment(&start, &end, otherRadius, &sphereHit)) return 0;

  const Xform& world = getWorld();
  Vector localStart;
  Vector localEnd;
  // The path is relative to the part's center, so the center is added back before the change to
  // local axes.
  world.inverseTransformPoint(selfCenter + start, localStart);
  world.inverseTransformPoint(selfCenter + end, localEnd);
  Vector hit;
  if (!extent->intersectSegment(&localStart, &localEnd, &hit, nullptr, nullptr)) return 0;
  const int32_t type = other->getObjectType();
  if (type != OBJECT_BULLET && type != OBJECT_MISSILE) {
    Vector contact;
    world.transformPoint(hit, contact);
    auto* body = static_cast<PhysicalObject*>(other->asType(OBJECT_PHYSICAL));
    const Vector reversed = body != nullptr ? body->getVelocity() * -1.0f : Vector::zero;
    if (body != nullptr) body->setVelocity(reversed);
    // The object's center goes to the contact point plus one step of reversed velocity: contact x
    // = 2, velocity 100 and step 0.1 put it at -8. Without a physical body it lands on the contact
    // point.
    const Vector shift = (contact + reversed * dt) - otherCenter;
    Xform& local = other->localTransform();
    local.m[3] += shift.x;
    local.m[7] += shift.y;
    local.m[11] += shift.z;
    other->updateWorldTransform();
  }
  query->firstHit = this;
  query->secondHit = other;
  query->mode = CollisionQuery::kAlreadyResolved;
  return 1;
}
