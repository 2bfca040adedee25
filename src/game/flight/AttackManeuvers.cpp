/*
 * Steers a ship toward or away from its target by rewriting the steering record on each update,
 * until a timer, the range or a lost target makes update return true. Positions and velocities go
 * into the record in the owner's frame, while the up vector copied from a target is a world axis.
 * The attacking updates first write a plain pursuit record; inside gun range leadAndFire then
 * replaces its aim point and asks the control to fire. The timed maneuvers need init before
 * update, since it sets the period and zeroes the elapsed time.
 */
#include "game/flight/AttackManeuvers.h"

#include <cmath>

#include "game/flight/AIRules.h"
#include "game/flight/CompositeManeuvers.h"
#include "game/flight/GunSystem.h"
#include "game/flight/PoweredControl.h"
#include "game/flight/Ship.h"
#include "game/flight/SpaceObject.h"
#include "game/flight/Target.h"

namespace {

constexpr float kDecoyLaunch = 1.0f;
constexpr int32_t kDecoyDraw = 3;
constexpr int32_t kDecoySkipped = 1;

// The second column of the row-major world matrix is the object's up axis in world space.
Vector upOf(const Object* object) {
  const Xform& w = object->getWorld();
  return Vector(w.m[1], w.m[5], w.m[9]);
}

// The object's velocity in the owner's frame.
Vector localVelocity(const Object* owner, const SpaceObject* object) {
  Vector local;
  owner->getWorld().inverseRotateVector(object->getVelocity(), local);
  return local;
}

}  // namespace

namespace ManeuverTimer {

// The overshoot is kept rather than zeroed: period 3, elapsed 2.95 and dt 0.1 give 3.05, so it
// returns true and leaves 0.05. At most one period comes off per call.
bool advance(Timer& timer, float dt) {
  timer.elapsed += dt;
  if (timer.elapsed < timer.period) return false;
  timer.elapsed -= timer.period;
  return true;
}

}  // namespace ManeuverTimer

void FleeManeuver::init(SpaceObject* newTarget, SteeringRecord* record, void* data) {
  Maneuver::init(newTarget, record, data);
  timer.period = list == kListChase ? kChaseSeconds : kSeconds;
  timer.elapsed = 0.0f;
}

// A target at (0, 0, 50) gives the aim (0, 0, -5000), straight behind the ship.
void FleeManeuver::steerAway(const Vector& v) {
  SteeringRecord& r = record();
  r.direct = 0;
  r.aimPoint = v * kAwayFactor;
  r.rangeVector = Vector::zero;
  r.velocity = Vector(0.0f, 0.0f, fullSpeed());
  r.up = ownerUp();
}

bool FleeManeuver::update(float dt) {
  SpaceObject* t = getTarget();
  if (t == nullptr) return true;
  steerAway(localCenter(owner, t));
  return ManeuverTimer::advance(timer, dt);
}

void AttackFleeManeuver::init(SpaceObject* newTarget, SteeringRecord* record, void* data) {
  // Calls the base init directly, so the shorter chase period of FleeManeuver::init does not apply
  // here.
  Maneuver::init(newTarget, record, data);
  timer.period = kSeconds;
  timer.elapsed = 0.0f;
}

bool AttackFleeManeuver::update(float dt) {
  SpaceObject* t = getTarget();
  if (t == nullptr) return true;
  const Vector v = localCenter(owner, t);
  steerAway(v);
  if (ManeuverTimer::advance(timer, dt)) return true;
  const GunSystem* gunSystem = guns();
  const float reach = gunSystem != nullptr ? gunSystem->getRange() : kNoGunRange;
  // Both sides squared: the design compared the squared distance with 500
  // itself, which ended the flight at 22 units.
  return v.lengthSquared() > reach * reach;
}

void AttackManeuver::init(SpaceObject* newTarget, SteeringRecord* record, void* data) {
  Maneuver::init(newTarget, record, data);
  timer.period = kBaseSeconds + float(aiRandom(kExtraSeconds));
  timer.elapsed = 0.0f;
}

bool AttackManeuver::isApplicable(SpaceObject* t, float range, float, float, float) {
  return range >= kMinRange && !CompositeManeuver::hasParent(t);
}

// The record's velocity must already hold the target's velocity in the owner's frame, because
// interceptTime reads it. Without a control the aim is still led, with skill 1, but nothing is
// fired.
void AttackManeuver::leadAndFire(const Vector& position, float range, SpaceObject* t) {
  SteeringRecord& r = record();
  const GunSystem* gunSystem = guns();
  PoweredControl* powered = control();
  if (owner == nullptr || gunSystem == nullptr) return;
  const float skill = powered != nullptr ? powered->skillFactor(kSkillAim) : 1.0f;
  owner->getTarget().interceptTime(gunSystem->getProjectileSpeed(), 0.0f, position, r.velocity, r.aimPoint,
                                   Target::kIterations, Target::kTolerance, skill);
  if (powered == nullptr) return;
  // The cosine of the corrected aim off the nose: the design passed the raw
  // forward component, which let ships fire far off-axis at a distant aim.
  Vector aim = r.aimPoint;
  // An aim of (0, 30, 40) gives 0.8. An aim of no length counts as 0, square to the nose.
  const float cosine = aim.normalize() ? aim.z : 0.0f;
  powered->fireWeapons(cosine, range, t);
  powered->chooseWeapons();
}

bool AttackManeuver::update(float dt) {
  SpaceObject* t = getTarget();
  const GunSystem* gunSystem = guns();
  if (t == nullptr || gunSystem == nullptr || owner == nullptr) return true;
  const Vector v = localCenter(owner, t);
  const float range = std::sqrt(v.lengthSquared());
  SteeringRecord& r = record();
  r.direct = 0;
  r.aimPoint = v;
  r.rangeVector = v;
  r.velocity = localVelocity(owner, t);
  r.up = upOf(t);
  if (gunSystem->getRange() > range) leadAndFire(r.rangeVector, range, t);
  return ManeuverTimer::advance(timer, dt);
}

bool ChaseAttackManeuver::update(float dt) {
  SpaceObject* t = getTarget();
  const GunSystem* gunSystem = guns();
  if (t == nullptr || gunSystem == nullptr || owner == nullptr) return true;
  const Vector v = localCenter(owner, t);
  const float range = std::sqrt(v.lengthSquared());
  // With gun range 400 the distance kept is 300: at 350 the gap is 50 and the ship closes in and
  // fires, at 299 it is -1 and the maneuver is finished.
  const float gap = range - kKeepShare * gunSystem->getRange();
  if (gap < 0.0f) return true;
  SteeringRecord& r = record();
  Vector direction = v;
  if (!direction.normalize()) direction = Vector::zero;
  r.direct = 0;
  r.aimPoint = v;
  r.rangeVector = direction * gap;
  r.velocity = localVelocity(owner, t);
  r.up = upOf(t);
  if (gunSystem->getRange() > range) leadAndFire(r.aimPoint, range, t);
  return ManeuverTimer::advance(timer, dt);
}

bool LaunchChaffManeuver::update(float) {
  if (aiRandom(kDecoyDraw) != kDecoySkipped) post(kMessageDecoy, kDecoyLaunch);
  return true;
}
