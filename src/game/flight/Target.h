// Target: what a space object aims at and, when that is a capital ship, the
// component of it (the sub-target). Every SpaceObject holds one; the flight
// cameras make their own without an owner.
//
// Both are held by watch pointers, so a destroyed target clears itself; a
// target also counts only while its object is active, and every read drops
// an invalid one (target and sub-target become null). Candidates are the
// objects of world list 0 in list order (ascending id). Two modes steer the
// choice: any-in-world (off: only what the cockpit view sees may be chosen,
// and next and previous go by distance from the owner) and hostile-only (a
// target that is not hostile to the owner is replaced by a hostile one when
// there is one). The owner is never its own target.
//
// interceptTime solves where to aim a projectile of a given speed: a
// doubling bracket, then a bisection. When the owner has a control the aim
// point is pushed along a slowly turning aim-error direction, one for the
// whole flight, which the world step turns by 15 and 10 degrees a second.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/engine/WatchPointer.h"
#include "engine/graphics/Vector.h"

class Object;
class SpaceObject;
class Xform;

class Target {
 public:
  // interceptTime: a limit of 0 means this many seconds.
  static constexpr float kDefaultTimeLimit = 100.0f;
  // What the AI passes.
  static constexpr int32_t kIterations = 9;
  static constexpr float kTolerance = 0.05f;
  // The aim error turns about its y axis, then its x axis (radians a second).
  static constexpr float kAimErrorYawRate = 0.2617990f;
  static constexpr float kAimErrorPitchRate = 0.1745320f;
  static constexpr float kAimErrorFactor = 0.2f;

  explicit Target(SpaceObject* owner);
  ~Target() = default;
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;

  // No target, any-in-world on, hostile-only off.
  void reset();

  SpaceObject* getTarget();
  // Null unless the target is a capital ship.
  Object* getSubTarget();
  // The owner counts as null; the current target changes nothing. A valid
  // capital ship gets its first component when pickSubTarget is set.
  void setTarget(SpaceObject* object, bool pickSubTarget);

  void setSelectionMode(bool anyInWorld);
  void setSubSelectionMode(bool hostileOnly);
  bool isAnyInWorld() const { return anyInWorld != 0; }
  bool isHostileOnly() const { return hostileOnly != 0; }

  // Every world step (SpaceObject::beginFrame): drops an invalid target and
  // replaces one that the modes no longer allow.
  void revalidate();
  void next();
  void previous();
  // The nearest hostile object of list 0, else the nearest other one (only
  // those the cockpit sees unless any-in-world); needs an owner.
  void selectNearest();
  // The nearest hostile object with hit points above 0; switches
  // any-in-world on when it finds one.
  void selectNearestLivingHostile();
  // The object after (before) the given one in list 0, wrapping.
  void selectFollowing(Object* object);
  void selectPreceding(Object* object);

  void nextSubTarget() { cycleSubTarget(false); }
  void previousSubTarget() { cycleSubTarget(true); }
  void cycleSubTarget(bool backwards);
  void setSubTargetFrom(Object* component, bool backwards);

  // 0 when the bisection converged, else -1 (the aim point is then the last
  // estimate). Position and velocity are the target's relative to the
  // shooter; accuracy 1 aims without error.
  int32_t interceptTime(float projectileSpeed, float timeLimit, const Vector& position, const Vector& velocity,
                        Vector& aimPoint, int32_t iterations, float tolerance, float accuracy) const;

  // The world step's turn of the aim error.
  static void advanceAimError(float dt);
  static const Xform& getAimError();
  // Back to the identity (a new flight; tests).
  static void resetAimError();

  SpaceObject* getOwner() const { return owner; }

 private:
  SpaceObject* current() const;
  Object* currentSub() const { return static_cast<Object*>(subTarget.get()); }
  void store(SpaceObject* object, Object* component);
  bool dropInvalid();
  // Replaces a target the cockpit does not see (selection mode off).
  void replaceInvisible();
  // Replaces a target that is not hostile (hostile-only mode on).
  void replaceFriendly();
  // The first component of a capital ship, else null.
  static Object* firstComponent(SpaceObject* object);
  void step(bool backwards);

  uint8_t anyInWorld = 1;
  uint8_t hostileOnly = 0;
  SpaceObject* owner;
  WatchPointer target;
  WatchPointer subTarget;
};
