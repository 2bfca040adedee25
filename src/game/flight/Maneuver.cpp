/*
 * Gives AI maneuvers their common ground: a heap copy of the name, a target and a steering record
 * bound by init, and helpers that reach through the owner to its control, engines and guns. The
 * helpers test their pointers and fall back to null, 0 or the y axis, so a maneuver can run on a
 * ship that lacks the system in question. createManeuver turns a name into an object, and install
 * hands it to ShipHooks together with the matching delete.
 */
#include "game/flight/Maneuver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Object.h"
#include "game/flight/AttackManeuvers.h"
#include "game/flight/BrennickSpiralAttack.h"
#include "game/flight/ComponentAttackManeuver.h"
#include "game/flight/CompositeManeuvers.h"
#include "game/flight/Engines.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/GunSystem.h"
#include "game/flight/PoweredControl.h"
#include "game/flight/Ship.h"
#include "game/flight/ShipHooks.h"
#include "game/flight/SpaceObject.h"

namespace {

constexpr float kTargetSpeedShare = 1.2f;
constexpr int32_t kSpiralClass = 7;

}  // namespace

// A null name is stored as an empty string, so getName has text to return. The length counts the
// terminator: "loop" takes 5 bytes.
Maneuver::Maneuver(const char* maneuverName, Ship* ship) : owner(ship) {
  const char* text = maneuverName != nullptr ? maneuverName : "";
  const size_t length = std::strlen(text) + 1;
  name = static_cast<char*>(MemoryManager::alloc(length, MM_HERE));
  std::memcpy(name, text, length);
}

Maneuver::~Maneuver() {
  MemoryManager::free(name);
  name = nullptr;
}

void Maneuver::init(SpaceObject* newTarget, SteeringRecord* record, void*) {
  target.set(newTarget != nullptr ? static_cast<Object*>(newTarget) : nullptr);
  steering = record;
}

SpaceObject* Maneuver::getTarget() const {
  return target.get() != nullptr ? SpaceObject::from(static_cast<Object*>(target.get())) : nullptr;
}

// Goes by way of world space: the centre is given in the target's own frame, so the target's
// transform takes it out and the inverse of the other transform brings it in. Both objects' world
// transforms must be up to date.
Vector Maneuver::localCenter(const Object* from, const SpaceObject* to) {
  if (from == nullptr || to == nullptr) return Vector::zero;
  Vector world;
  to->getWorld().transformPoint(to->getCenter(), world);
  Vector local;
  from->getWorld().inverseTransformPoint(world, local);
  return local;
}

PoweredControl* Maneuver::control() const {
  return owner != nullptr ? dynamic_cast<PoweredControl*>(owner->getControl()) : nullptr;
}

Engines* Maneuver::engines() const {
  return owner != nullptr ? static_cast<Engines*>(owner->getSystem(SYSTEM_ENGINES)) : nullptr;
}

GunSystem* Maneuver::guns() const {
  return owner != nullptr ? static_cast<GunSystem*>(owner->getSystem(SYSTEM_GUNS)) : nullptr;
}

void Maneuver::post(int32_t id, float value) const {
  if (PoweredControl* powered = control()) powered->post(id, value);
}

// The axes are the columns of the transform, so elements 1, 5 and 9 together form the y axis in
// world space.
Vector Maneuver::ownerUp() const {
  if (owner == nullptr) return Vector::unitY;
  const Xform& w = owner->getWorld();
  return Vector(w.m[1], w.m[5], w.m[9]);
}

float Maneuver::availableSpeed() const {
  const Engines* e = engines();
  return e != nullptr ? e->availableSpeed : 0.0f;
}

float Maneuver::fullSpeed() const {
  const Engines* e = engines();
  if (e == nullptr) return 0.0f;
  const float afterburner = e->current != nullptr ? (*e->current)[Engines::kAfterburnerSpeed] : 0.0f;
  return std::max(afterburner, e->availableSpeed);
}

// With a share of 0.5, an available speed of 200 and a target flying at 100 the result is max(100,
// 120) = 120; against a target at 50 it is max(100, 60) = 100.
float Maneuver::referenceSpeed(float share) const {
  const float own = share * availableSpeed();
  const SpaceObject* t = getTarget();
  if (t == nullptr) return own;
  return std::max(own, kTargetSpeedShare * std::sqrt(t->getVelocity().lengthSquared()));
}

// Lets callers write steering values without a null test; scratch is private, so what lands there
// reaches no control.
SteeringRecord& Maneuver::record() { return steering != nullptr ? *steering : scratch; }

Maneuver* createManeuver(const char* name, Ship* ship) {
  if (name == nullptr) return nullptr;
  // Names are compared with their case: "Attack" is no maneuver.
  const auto is = [name](const char* text) { return std::strcmp(name, text) == 0; };
  if (is("flee")) return new (MM_HERE) FleeManeuver(name, ship);
  if (is("attack")) return new (MM_HERE) AttackManeuver(name, ship);
  if (is("chaseattack")) return new (MM_HERE) ChaseAttackManeuver(name, ship);
  if (is("brennickspiralattack")) {
    // A null ship is refused along with a wrong class, and testing it first keeps typeIndex from
    // being read through null. Fatal may return, so the caller still has to cope with null.
    if (ship == nullptr || ship->typeIndex != kSpiralClass) {
      // While its file loads a ship has no name yet: the file names it.
      const char* shipName = ship == nullptr ? "" : ship->getName() != nullptr ? ship->getName()
                                                 : ship->getFileName() != nullptr ? ship->getFileName() : "";
      Fatal("Attempted to add brennickattackmaneuver to non-brennick ship.  [%s]\n", shipName);
      return nullptr;
    }
    return new (MM_HERE) BrennickSpiralAttack(name, ship);
  }
  if (is("componentattack")) return new (MM_HERE) ComponentAttackManeuver(name, ship);
  if (is("yoyo")) return new (MM_HERE) YoyoManeuver(name, ship);
  if (is("barrelroll")) return new (MM_HERE) BarrelRollManeuver(name, ship);
  if (is("launchchaff")) return new (MM_HERE) LaunchChaffManeuver(name, ship);
  if (is("loop")) return new (MM_HERE) LoopManeuver(name, ship);
  if (is("yawavoid")) return new (MM_HERE) YawAvoidManeuver(name, ship);
  if (is("pitchavoid")) return new (MM_HERE) PitchAvoidManeuver(name, ship);
  if (is("rolloutavoid")) return new (MM_HERE) RolloutAvoidManeuver(name, ship);
  if (is("sirenavoid")) return new (MM_HERE) SirenAvoidManeuver(name, ship);
  if (is("attackflee")) return new (MM_HERE) AttackFleeManeuver(name, ship);
  return nullptr;
}

namespace {

void destroyManeuver(Maneuver* maneuver) { delete maneuver; }

}  // namespace

namespace ManeuverFactory {

void install() {
  ShipHooks::services().createManeuver = createManeuver;
  ShipHooks::services().destroyManeuver = destroyManeuver;
}

// A hook is cleared if it still holds the function set by install, so a replacement put there
// later by other code stays in place.
void remove() {
  ShipHooks::Services& hooks = ShipHooks::services();
  if (hooks.createManeuver == createManeuver) hooks.createManeuver = nullptr;
  if (hooks.destroyManeuver == destroyManeuver) hooks.destroyManeuver = nullptr;
}

}  // namespace ManeuverFactory
