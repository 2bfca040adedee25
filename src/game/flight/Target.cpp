/*
 * Keeps one target with its component and picks new ones from the world's ship list. A change of
 * target goes through store, which writes both pointers together, so a component of the old target
 * is not left behind. The mode setters and revalidate first drop an invalid target, then call a
 * replace method when a mode rules out what is left. interceptTime stands apart: it works on the
 * vectors passed in and reads only the owner and the aim error that all targets share.
 */
#include "game/flight/Target.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/graphics/ObjectList.h"
#include "engine/graphics/Xform.h"
#include "game/flight/AIRules.h"
#include "game/flight/FlightHooks.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/SpaceObject.h"
#include "game/flight/SpaceflightWorld.h"

namespace {

constinit Xform aimError{};

ObjectList* candidates() { return SpaceflightWorld::getList(SpaceflightWorld::kShips); }

Vector positionOf(const Object* object) {
  const Xform& world = object->getWorld();
  return Vector(world.m[3], world.m[7], world.m[11]);
}

float distanceSquared(const SpaceObject* a, const SpaceObject* b) { return a->distanceSquaredTo(positionOf(b)); }

bool isValid(const SpaceObject* object) { return object != nullptr && object->isActive(); }

// Whether the cockpit view sees the object (its world centre and radius).
bool visible(const SpaceObject* object) {
  Vector center;
  object->getWorld().transformPoint(object->getCenter(), center);
  return FlightHooks::sphereVisible(center, object->getRadius());
}

bool isCapitalShip(const SpaceObject* object) { return object->getObjectType() == OBJECT_CAPITAL_SHIP; }

// Hostile to the owner (the object's side against the owner's).
bool hostileTo(const SpaceObject* object, const SpaceObject* owner) { return isHostile(object, owner); }

}  // namespace

Target::Target(SpaceObject* targetOwner) : owner(targetOwner) {}

void Target::reset() {
  store(nullptr, nullptr);
  anyInWorld = 1;
  hostileOnly = 0;
}

// Unchecked: it can return an object that is no longer active. getTarget drops such a target
// first.
SpaceObject* Target::current() const { return SpaceObject::from(static_cast<Object*>(target.get())); }

void Target::store(SpaceObject* object, Object* component) {
  target.set(static_cast<Object*>(object));
  subTarget.set(component);
}

// True means that a valid target is left, so callers may use current() without a null test. A
// destroyed target clears only its own pointer, which is why the first case clears the component
// separately.
bool Target::dropInvalid() {
  SpaceObject* object = current();
  if (object == nullptr && target.get() == nullptr) {
    subTarget.set(nullptr);
    return false;
  }
  if (isValid(object)) return true;
  store(nullptr, nullptr);
  return false;
}

SpaceObject* Target::getTarget() {
  dropInvalid();
  return current();
}

Object* Target::getSubTarget() {
  SpaceObject* object = getTarget();
  return object != nullptr && isCapitalShip(object) ? currentSub() : nullptr;
}

Object* Target::firstComponent(SpaceObject* object) {
  return isValid(object) && isCapitalShip(object) ? FlightHooks::nextSubTarget(object, nullptr) : nullptr;
}

void Target::setTarget(SpaceObject* object, bool pickSubTarget) {
  if (object == owner) object = nullptr;
  // The same target keeps the component chosen earlier, even with pickSubTarget set. The owner has
  // become null by now, so asking for it clears an existing target.
  if (object == current()) return;
  store(object, pickSubTarget ? firstComponent(object) : nullptr);
}

void Target::selectNearest() {
  if (owner == nullptr) return;
  ObjectList* list = candidates();
  if (list == nullptr) return;
  SpaceObject* nearestHostile = nullptr;
  SpaceObject* nearestOther = nullptr;
  float hostileDistance = FLT_MAX;
  float otherDistance = FLT_MAX;
  for (int32_t i = 0; i < list->getCount(); ++i) {
    SpaceObject* object = SpaceObject::from(list->get(i));
    if (object == nullptr || object == owner) continue;
    float d = distanceSquared(owner, object);
    // FLT_MAX fails both strict comparisons below, so an unseen object is never chosen.
    if (!anyInWorld && !visible(object)) d = FLT_MAX;
    if (hostileTo(object, owner)) {
      if (d < hostileDistance) {
        hostileDistance = d;
        nearestHostile = object;
      }
    } else if (d < otherDistance) {
      otherDistance = d;
      nearestOther = object;
    }
  }
  // A hostile at 500 wins over a non-hostile at 100. With no candidate the result is null and the
  // store clears the target.
  SpaceObject* result = nearestHostile != nullptr ? nearestHostile : nearestOther;
  if (result != current()) store(result, firstComponent(result));
}

void Target::selectNearestLivingHostile() {
  ObjectList* list = candidates();
  if (owner == nullptr || list == nullptr) return;
  SpaceObject* nearest = nullptr;
  float best = FLT_MAX;
  for (int32_t i = 0; i < list->getCount(); ++i) {
    SpaceObject* object = SpaceObject::from(list->get(i));
    if (object == nullptr || object == owner || !hostileTo(object, owner) || !(object->hitPoints > 0.0f)) continue;
    const float d = distanceSquared(owner, object);
    if (nearest == nullptr || d < best) {
      best = d;
      nearest = object;
    }
  }
  if (nearest == nullptr) return;
  // The mode goes on first: the ship found may be out of view, and with the mode off the next
  // revalidate would replace it.
  setSelectionMode(true);
  setTarget(nearest, true);
}

void Target::selectFollowing(Object* object) {
  ObjectList* list = candidates();
  if (list == nullptr) return;
  store(SpaceObject::from(list->next(object, true)), nullptr);
}

void Target::selectPreceding(Object* object) {
  ObjectList* list = candidates();
  if (list == nullptr) return;
  store(SpaceObject::from(list->prev(object, true)), nullptr);
}

void Target::step(bool backwards) {
  ObjectList* list = candidates();
  if (list == nullptr) return;
  dropInvalid();
  SpaceObject* previousTarget = current();
  if (owner == nullptr) {
    Object* following = backwards ? list->prev(previousTarget, true) : list->next(previousTarget, true);
    store(SpaceObject::from(following), nullptr);
    return;
  }
  if (previousTarget == nullptr) {
    selectNearest();
    return;
  }

  SpaceObject* chosen = nullptr;
  if (anyInWorld) {
    SpaceObject* nextObject = nullptr;
    SpaceObject* nextHostile = nullptr;
    // Bounded by the count, so a target outside list 0 cannot keep the walk
    // going round.
    Object* at = previousTarget;
    for (int32_t i = 0; i < list->getCount(); ++i) {
      at = backwards ? list->prev(at, true) : list->next(at, true);
      if (at == nullptr || at == previousTarget) break;
      SpaceObject* object = SpaceObject::from(at);
      if (object == nullptr || object == owner) continue;
      if (nextObject == nullptr) nextObject = object;
      if (nextHostile == nullptr && hostileTo(object, owner)) nextHostile = object;
    }
    // Both were gathered in one walk so that hostile-only can fall back. With non-hostile B and
    // hostile C after the target in the list, the choice is B, or C when hostile-only is on.
    chosen = hostileOnly && nextHostile != nullptr ? nextHostile : nextObject;
  } else {
    // Next: the nearest beyond the current distance, else the nearest.
    // Previous: the farthest inside it, else the farthest.
    const float d0 = distanceSquared(owner, previousTarget);
    // With seen objects at 100, 200 and 300 and the target at 200, next gives 300 and from there
    // wraps to 100; previous gives 100 and from there wraps to 300.
    SpaceObject* extreme = nullptr;
    SpaceObject* beyond = nullptr;
    SpaceObject* extremeHostile = nullptr;
    SpaceObject* beyondHostile = nullptr;
    float extremeD = 0.0f, beyondD = 0.0f, extremeHostileD = 0.0f, beyondHostileD = 0.0f;
    const auto better = [backwards](float d, float best) { return backwards ? d > best : d < best; };
    const auto past = [backwards, d0](float d) { return backwards ? d < d0 : d > d0; };
    for (int32_t i = 0; i < list->getCount(); ++i) {
      SpaceObject* object = SpaceObject::from(list->get(i));
      if (object == nullptr || object == owner || !visible(object)) continue;
      const float d = distanceSquared(owner, object);
      const bool hostile = hostileTo(object, owner);
      // The null test lets the first object in: a best of 0 could not be beaten by a smaller
      // distance.
      if (extreme == nullptr || better(d, extremeD)) {
        extreme = object;
        extremeD = d;
      }
      if (past(d) && (beyond == nullptr || better(d, beyondD))) {
        beyond = object;
        beyondD = d;
      }
      if (!hostile) continue;
      if (extremeHostile == nullptr || better(d, extremeHostileD)) {
        extremeHostile = object;
        extremeHostileD = d;
      }
      if (past(d) && (beyondHostile == nullptr || better(d, beyondHostileD))) {
        beyondHostile = object;
        beyondHostileD = d;
      }
    }
    if (hostileOnly) chosen = beyondHostile != nullptr ? beyondHostile : extremeHostile;
    if (chosen == nullptr) chosen = beyond != nullptr ? beyond : extreme;
  }
  // Nothing else to go to: the current target stays.
  if (chosen == nullptr) return;
  Object* component = nullptr;
  // The choice by distance can come back to the current target when nothing else is in view; its
  // component is then kept.
  if (isCapitalShip(chosen)) component = chosen == previousTarget ? currentSub() : firstComponent(chosen);
  store(chosen, component);
}

void Target::next() { step(false); }

void Target::previous() { step(true); }

void Target::replaceInvisible() {
  store(nullptr, nullptr);
  if (owner == nullptr) {
    ObjectList* list = candidates();
    if (list != nullptr) store(SpaceObject::from(list->next(nullptr, false)), nullptr);
  } else {
    selectNearest();
  }
}

// Tries a new choice with the target cleared and keeps it only if it is hostile. selectNearest
// falls back on non-hostile objects, so without the test one such target would just be exchanged
// for another.
void Target::replaceFriendly() {
  SpaceObject* old = current();
  Object* oldSub = currentSub();
  store(nullptr, nullptr);
  if (owner == nullptr) {
    ObjectList* list = candidates();
    if (list != nullptr) store(SpaceObject::from(list->next(nullptr, false)), nullptr);
  } else {
    selectNearest();
  }
  SpaceObject* chosen = current();
  if (chosen != nullptr && chosen != old && owner != nullptr && hostileTo(chosen, owner)) return;
  store(old, oldSub);
}

void Target::setSelectionMode(bool mode) {
  if (uint8_t(mode ? 1 : 0) == anyInWorld) return;
  anyInWorld = mode ? 1 : 0;
  // dropInvalid has to come first: its true result is what makes current() fit to pass to visible.
  if (dropInvalid() && !anyInWorld && !visible(current())) replaceInvisible();
}

void Target::setSubSelectionMode(bool mode) {
  if (uint8_t(mode ? 1 : 0) == hostileOnly) return;
  hostileOnly = mode ? 1 : 0;
  if (dropInvalid() && hostileOnly && owner != nullptr && !hostileTo(current(), owner)) replaceFriendly();
}

void Target::revalidate() {
  if (!dropInvalid()) return;
  if (!anyInWorld && !visible(current())) replaceInvisible();
  // Read again, since replaceInvisible may have changed or cleared the target.
  SpaceObject* object = current();
  if (hostileOnly && object != nullptr && owner != nullptr && !hostileTo(object, owner)) replaceFriendly();
}

void Target::cycleSubTarget(bool backwards) { setSubTargetFrom(currentSub(), backwards); }

void Target::setSubTargetFrom(Object* component, bool backwards) {
  SpaceObject* object = getTarget();
  if (object == nullptr || !isCapitalShip(object)) {
    subTarget.set(nullptr);
    return;
  }
  subTarget.set(backwards ? FlightHooks::prevSubTarget(object, component)
                          : FlightHooks::nextSubTarget(object, component));
}

// Looks for the time t at which the target's distance equals the projectile's travel: |position +
// velocity * t| = speed * t. For position (0, 0, 100), velocity (0, 0, 50) and speed 100 the
// bracket goes from 1..2 to 2..4; the search tries 3 (250 against 300), then 2 (200 against 200),
// and the aim point is (0, 0, 200).
int32_t Target::interceptTime(float speed, float timeLimit, const Vector& position, const Vector& velocity,
                              Vector& aimPoint, int32_t iterations, float tolerance, float accuracy) const {
  // A limit that is not a positive number would keep the bracket doubling.
  const float limit = timeLimit > 0.0f && std::isfinite(timeLimit) ? timeLimit : kDefaultTimeLimit;
  const auto at = [&position, &velocity](float t) { return position + velocity * t; };
  const float speedSquared = speed * speed;

  float t = 2.0f;
  float lower = 1.0f;
  bool firstTry = true;
  while (!(speedSquared * t * t > at(t).lengthSquared())) {
    firstTry = false;
    // Exact equality works because std::min hands back the limit itself.
    if (t == limit) break;
    lower = t;
    t = std::min(2.0f * t, limit);
  }
  // A hit possible within the first second moves the bracket to 0..1.
  if (firstTry && speedSquared > at(1.0f).lengthSquared()) {
    t = 1.0f;
    lower = 0.0f;
  }

  float half = (t - lower) * 0.5f;
  t = lower + half;
  bool converged = false;
  for (int32_t i = 0; i < iterations; ++i) {
    // Positive while the target is farther away than the projectile has come, so t must grow. The
    // steps are a half, a quarter, an eighth of the bracket's width and so on.
    const float error = std::sqrt(at(t).lengthSquared()) - speed * t;
    if (error > tolerance) {
      t += half;
    } else if (error < -tolerance) {
      t -= half;
    } else {
      converged = true;
      break;
    }
    half *= 0.5f;
  }

  aimPoint = at(t);
  if (owner != nullptr && owner->getControl() != nullptr) {
    Vector direction;
    aimError.getForward(direction);
    // The push grows with the distance flown: accuracy 0.5 and a travel of 200 give 20 units.
    aimPoint += direction * ((1.0f - accuracy) * t * speed * kAimErrorFactor);
  }
  return converged ? 0 : -1;
}

// A step of 0.1 s turns the error by 1.5 degrees about y, then by 1 degree about x.
void Target::advanceAimError(float dt) {
  aimError.rotateY(dt * kAimErrorYawRate);
  aimError.rotateX(dt * kAimErrorPitchRate);
}

const Xform& Target::getAimError() { return aimError; }

// The error outlives every Target, so a new flight would otherwise start with the turn left by the
// last one.
void Target::resetAimError() { aimError.setIdentity(); }
