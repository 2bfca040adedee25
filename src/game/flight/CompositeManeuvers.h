// The composite maneuvers: yoyo, barrel roll and loop (against a target
// that is not ahead) and the four avoids. In their first update they take
// themselves off the stack (the first three clear it, the avoids pop only
// themselves) and push their parts, axis holds and turns (ManeuverParts.h)
// carrying the composite's list number; the last part pushed runs first
// and is initialised at once, without a target, on the composite's
// steering record. The update then reports not finished, so that the
// caller pops nothing: the composite has already left the stack.
//
// The speed of the parts is the reference speed taken at init: the larger
// of 0.75 x the engines' available speed (the whole of it for the avoids)
// and 1.2 x the target's speed. Yoyo, barrel roll and loop first post full
// throttle.
//
// "Ahead" is judged on the direction to the target's centre: its forward
// component against 0.2588 (cos 75 degrees). Under a control that is not a
// powered control a composite finishes at once (there is no stack).
// Main thread only.
#pragma once

#include <cstdint>

#include "game/flight/Maneuver.h"

class ManeuverStack;

class CompositeManeuver : public Maneuver {
 public:
  static constexpr float kAheadCosine = 0.2588f;

  CompositeManeuver(const char* name, Ship* owner, float speedShare)
      : Maneuver(name, owner), speedShare(speedShare) {}
  void init(SpaceObject* target, SteeringRecord* steering, void* data) override;
  float getReferenceSpeed() const { return speed; }

  // The forward component of the unit direction to a local point (0 for a
  // point at the origin).
  static float aheadCosine(float x, float y, float z);
  // The target is a part of another object (a component or a turret).
  static bool hasParent(const SpaceObject* target);

 protected:
  ManeuverStack* stack() const;
  // A turn part of the angle in degrees about the axis (TurnData flags).
  bool pushTurn(const char* partName, int32_t axis, float degrees);
  // An axis-hold part.
  bool pushHold(const char* partName, float duration, float yaw, float pitch, float roll, float axis4,
                float axis5, float holdSpeed);
  // Initialises the part now on top.
  void startTop();
  // Pops the composite when it is on top.
  void popSelf();

  float speedShare = 0.0f;
  float speed = 0.0f;
};

// Yoyo, barrel roll and loop: applicable against a target without a parent
// that is not ahead.
class BehindManeuver : public CompositeManeuver {
 public:
  static constexpr float kSpeedShare = 0.75f;
  BehindManeuver(const char* name, Ship* owner) : CompositeManeuver(name, owner, kSpeedShare) {}
  bool isApplicable(SpaceObject* target, float range, float x, float y, float z) override;
};

class YoyoManeuver : public BehindManeuver {
 public:
  using BehindManeuver::BehindManeuver;
  // n = 2 + a draw of 3 turns, sign and axis drawn.
  bool update(float dt) override;
  // Clears the stack and pushes a turn "Yoyo" of s x 60 degrees, then n
  // turns of alternating sign (-s, +s, ...) x 120 degrees about the axis.
  void replace(int32_t n, float s, int32_t axis);
};

class BarrelRollManeuver : public BehindManeuver {
 public:
  using BehindManeuver::BehindManeuver;
  bool update(float dt) override;
  // Clears the stack and pushes a hold "BarrelRoll" of 3 s: roll s, axis 4 -s.
  void replace(float s);
};

class LoopManeuver : public BehindManeuver {
 public:
  using BehindManeuver::BehindManeuver;
  bool update(float dt) override;
  // Clears the stack and pushes two turns "Loop180" of s x 180 degrees
  // about the pitch axis.
  void replace(float s);
};

// The avoids: the full available speed; no target finishes at once and
// pushes nothing.
class AvoidManeuver : public CompositeManeuver {
 public:
  static constexpr float kSpeedShare = 1.0f;
  static constexpr float kThrustSeconds = 0.75f;
  static constexpr float kThrustSpeed = 99999.0f;
  static constexpr float kTurnDegrees = 40.0f;
  AvoidManeuver(const char* name, Ship* owner) : CompositeManeuver(name, owner, kSpeedShare) {}
  // Against a target without a parent that is ahead.
  bool isApplicable(SpaceObject* target, float range, float x, float y, float z) override;

 protected:
  // The short thrust that ends every avoid but the siren.
  bool pushShortThrust();
};

class YawAvoidManeuver : public AvoidManeuver {
 public:
  using AvoidManeuver::AvoidManeuver;
  // Turns away: +40 degrees of yaw from a target on the left (x < 0), -40
  // otherwise; then the short thrust.
  bool update(float dt) override;
};

class PitchAvoidManeuver : public AvoidManeuver {
 public:
  using AvoidManeuver::AvoidManeuver;
  // -40 degrees of pitch from a target below (y < 0), +40 otherwise.
  bool update(float dt) override;
};

class RolloutAvoidManeuver : public AvoidManeuver {
 public:
  using AvoidManeuver::AvoidManeuver;
  bool update(float dt) override;
  // Pops itself; a roll of 1 s, then a pitch turn of s x 40 degrees, then
  // the short thrust.
  void replace(float s);
};

class SirenAvoidManeuver : public AvoidManeuver {
 public:
  using AvoidManeuver::AvoidManeuver;
  // Always applicable.
  bool isApplicable(SpaceObject*, float, float, float, float) override { return true; }
  bool update(float dt) override;
  // Pops itself and holds "SirenAvoid" for 1 s: on the coin toss axis 5
  // away from the target vertically; otherwise axis 4 = 1 from a target on
  // the left, else axis 5 = -1.
  void replace(bool coinToss, const Vector& v);
};
