/*
 * Steers an attack on a part of a larger ship in two phases. init picks a missile and starts the
 * climb, which heads for a point above the target along the target's own up axis. Once the owner
 * is high enough and within a distance band, run takes over, flies at the part, fires, and asks
 * the control for another maneuver when it gets close. Both phases write their orders into the
 * shared steering record, in the owner's frame.
 */
#include "game/flight/ComponentAttackManeuver.h"

#include <cmath>

#include "engine/graphics/Object.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/GunSystem.h"
#include "game/flight/Missile.h"
#include "game/flight/MissileSystem.h"
#include "game/flight/PoweredControl.h"
#include "game/flight/Ship.h"
#include "game/flight/SpaceObject.h"
#include "game/flight/Target.h"

namespace {

// The missiles tried for a run, best first.
constexpr int32_t kTurretMissiles[] = {13, 11, 3};
// Order matters: init stops at the first type that selectMissile accepts.
constexpr int32_t kComponentMissiles[] = {16, 6, 15, 5, 22, 21, 23};

// The object's centre may lie away from its origin, so it is carried through the world transform
// instead of using the position.
Vector worldCenter(const Object* object) {
  Vector center;
  object->getWorld().transformPoint(object->getCenter(), center);
  return center;
}

MissileSystem* missilesOf(Ship* ship) {
  return ship != nullptr ? static_cast<MissileSystem*>(ship->getSystem(SYSTEM_MISSILES)) : nullptr;
}

}  // namespace

void ComponentAttackManeuver::init(SpaceObject* newTarget, SteeringRecord* record, void* data) {
  Maneuver::init(newTarget, record, data);
  phase = kClimb;
  if (newTarget == nullptr) return;
  if (GunSystem* gunSystem = guns()) gunSystem->toggleLinked();
  if (MissileSystem* missiles = missilesOf(owner)) {
    if (newTarget->getObjectType() == OBJECT_TURRET) {
      for (int32_t type : kTurretMissiles) {
        if (missiles->selectMissile(type)) break;
      }
    } else {
      for (int32_t type : kComponentMissiles) {
        if (missiles->selectMissile(type)) break;
      }
    }
  }
}

// Only objects with a parent qualify, that is, parts attached to something; the four numbers play
// no role.
bool ComponentAttackManeuver::isApplicable(SpaceObject* t, float, float, float, float) {
  return t != nullptr && t->getParent() != nullptr;
}

float ComponentAttackManeuver::gunRange() const {
  const GunSystem* gunSystem = guns();
  return gunSystem != nullptr ? gunSystem->getRange() : kNoGunRange;
}

// Follows the missile type selected at the moment, so both the climb height and the distance band
// change when another type is selected.
float ComponentAttackManeuver::missileRange() const {
  const MissileSystem* missiles = missilesOf(owner);
  if (missiles == nullptr) return kNoMissileRange;
  const Missile::Type* type = Missile::getType(missiles->getCurrentType());
  return type != nullptr ? type->lockRange : kNoMissileRange;
}

// Answers true only without a target or an owner. run itself always answers false, so an attack
// that succeeds in closing in ends through chooseManeuver.
bool ComponentAttackManeuver::update(float) {
  SpaceObject* t = getTarget();
  if (t == nullptr || owner == nullptr) return true;
  if (phase == kClimb) {
    climb(t);
    return false;
  }
  return run(t);
}

void ComponentAttackManeuver::climb(SpaceObject* t) {
  const float m = missileRange();
  const Vector center = worldCenter(t);
  const Xform& tw = t->getWorld();
  const Vector targetUp(tw.m[1], tw.m[5], tw.m[9]);
  SteeringRecord& r = record();
  // The point lies kClimbShare missile ranges above the part's centre, turned into the owner's
  // frame because aimPoint is kept there.
  owner->getWorld().inverseTransformPoint(center + targetUp * (kClimbShare * m), r.aimPoint);
  r.rangeVector = r.aimPoint;
  r.velocity = Vector(0.0f, 0.0f, fullSpeed());
  r.direct = 0;
  r.up = ownerUp();
  Vector position;
  owner->getWorld().getPosition(position);
  const Vector d = position - center;
  const float distance = std::sqrt(d.lengthSquared());
  // d is not normalized, so the dot product is the owner's height over the part in world units,
  // not an angle. The distance must also lie between m and kRunStartShare * m; outside that band
  // the climb goes on. The new phase takes effect at the next update.
  if (d.dot(targetUp) > kAboveDot && m < distance && distance < kRunStartShare * m) phase = kRun;
}

bool ComponentAttackManeuver::run(SpaceObject* t) {
  SteeringRecord& r = record();
  r.aimPoint = localCenter(owner, t);
  // Measured before the lead is applied below, so range and rangeVector keep describing the part's
  // real centre while aimPoint may move ahead of it.
  const float range = std::sqrt(r.aimPoint.lengthSquared());
  r.rangeVector = r.aimPoint;
  owner->getWorld().inverseRotateVector(t->getVelocity(), r.velocity);
  // The target's own velocity is the base and forward speed is added on top, so the owner closes
  // in on a moving ship too.
  r.velocity.z += kRunSpeedShare * availableSpeed();
  r.direct = 0;
  r.up = ownerUp();
  PoweredControl* powered = control();
  // Guns without a projectile speed lead nothing.
  if (const GunSystem* gunSystem = guns(); gunSystem != nullptr && gunSystem->getProjectileSpeed() > 0.0f) {
    const float skill = powered != nullptr ? powered->skillFactor(kSkillAim) : 1.0f;
    // aimPoint is both input and result here: the centre goes in and the lead point replaces it.
    owner->getTarget().interceptTime(gunSystem->getProjectileSpeed(), 0.0f, r.aimPoint, r.velocity, r.aimPoint,
                                     Target::kIterations, Target::kTolerance, skill);
  }
  if (powered == nullptr) return false;
  Vector aim = r.aimPoint;
  // The z of the unit vector is the cosine of the angle off the nose: an aim of (0, 300, 400)
  // gives 0.8. A zero vector can't be normalized and counts as 0.
  powered->fireWeapons(aim.normalize() ? aim.z : 0.0f, range, t);
  const bool component = t->getObjectType() == OBJECT_CAPSHIP_COMPONENT;
  // Capital ship components are left at a share of the missile range, other parts such as turrets
  // at the same share of the gun range.
  const float breakRange = kBreakShare * (component ? missileRange() : gunRange());
  if (range < breakRange) powered->chooseManeuver(kListAvoidCapital, t);
  return false;
}
