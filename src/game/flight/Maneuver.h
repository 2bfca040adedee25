// Maneuver: one thing an AI fighter can fly, run from its control's
// ManeuverStack. Once per world step the top maneuver's update fills the
// control's maneuver SteeringRecord or posts raw axis messages, and reports
// when it is finished; the control then pops it.
//
// Ships carry six lists of maneuvers, made by createManeuver from the names
// of their ship file (FORM MNVR) and owned by the ship. Composite maneuvers
// (yoyo, barrel roll, loop, the avoids) leave the stack in their first
// update and push parts in their place: axis holds and turns that own a
// data block (ManeuverParts.h) and so are deleted with their level.
//
// Messages go to the owner control's outgoing (second) queue as {id, value,
// 0}: 1, 2, 3 pitch, yaw and roll, 4 and 5 further axes, 8 throttle set
// (0 to 1), 9 afterburner (1.0 = on), 16 decoy launch.
//
// Maneuvers need a ship whose control is a PoweredControl to steer; under
// any other control they only count time. A missing target is never
// followed through a null pointer. Main thread only.
#pragma once

#include <cstdint>

#include "engine/engine/WatchPointer.h"
#include "engine/graphics/Vector.h"
#include "game/flight/SteeringRecord.h"

class Engines;
class GunSystem;
class Object;
class PoweredControl;
class Ship;
class SpaceObject;

class Maneuver {
 public:
  // Message ids read by the ship's systems.
  static constexpr int32_t kMessagePitch = 1;
  static constexpr int32_t kMessageYaw = 2;
  static constexpr int32_t kMessageRoll = 3;
  static constexpr int32_t kMessageAxis4 = 4;
  static constexpr int32_t kMessageAxis5 = 5;
  static constexpr int32_t kMessageThrottleSet = 8;
  static constexpr int32_t kMessageAfterburner = 9;
  static constexpr int32_t kMessageDecoy = 16;

  // The six ship lists.
  enum List : int32_t {
    kListAttack = 0,
    kListMissile = 1,
    kListGuns = 2,
    kListAvoidFighter = 3,
    kListAvoidCapital = 4,
    kListChase = 5,
  };

  // Keeps a heap copy of the name.
  Maneuver(const char* name, Ship* owner);
  virtual ~Maneuver();
  Maneuver(const Maneuver&) = delete;
  Maneuver& operator=(const Maneuver&) = delete;

  // Binds the maneuver for one use (the base keeps target and record).
  virtual void init(SpaceObject* target, SteeringRecord* steering, void* data);
  // May the maneuver start against the target: range is the distance to
  // its centre, (x, y, z) the centre in the owner's frame (not normalised).
  virtual bool isApplicable(SpaceObject* target, float range, float x, float y, float z) = 0;
  // One step; true when finished.
  virtual bool update(float dt) = 0;

  const char* getName() const { return name; }
  Ship* getOwner() const { return owner; }
  int32_t getList() const { return list; }
  void setList(int32_t value) { list = value; }
  SpaceObject* getTarget() const;
  SteeringRecord* getSteering() const { return steering; }

  // The target's centre in the owner's frame; zero without a target.
  static Vector localCenter(const Object* owner, const SpaceObject* target);

 protected:
  // The owner's control when it is a powered control, else null.
  PoweredControl* control() const;
  // The owner's engines and guns (null when it has none).
  Engines* engines() const;
  GunSystem* guns() const;
  // Into the control's outgoing queue (nothing without a powered control).
  void post(int32_t id, float value) const;
  // The owner's up axis, a world direction.
  Vector ownerUp() const;
  // The engines' available speed (0 without engines).
  float availableSpeed() const;
  // The larger of the afterburner speed of the engines' current set and
  // their available speed (0 without engines).
  float fullSpeed() const;
  // The larger of share x available speed and 1.2 x the target's speed.
  float referenceSpeed(float share) const;
  // A record to write into: the bound one, or a scratch record while none
  // is bound.
  SteeringRecord& record();

  char* name = nullptr;
  Ship* owner = nullptr;
  int32_t list = 0;
  WatchPointer target;
  SteeringRecord* steering = nullptr;

 private:
  SteeringRecord scratch;
};

// The maneuver of that name (case-sensitive; one of the fourteen names ship
// files use) for the ship, or null. "brennickspiralattack" on a ship whose
// class is not 7 is fatal "Attempted to add brennickattackmaneuver to
// non-brennick ship.  [%s]\n".
Maneuver* createManeuver(const char* name, Ship* ship);

namespace ManeuverFactory {
// Ship files name their maneuvers through ShipHooks from here on.
void install();
void remove();
}  // namespace ManeuverFactory
