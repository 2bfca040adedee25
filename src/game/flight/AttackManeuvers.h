// The maneuvers that fly by the steering record against a target: flee,
// attack, chase attack, attack-then-flee, and the decoy launch. All of them
// finish when the target is gone. Attack and chase attack need guns (they
// finish at once without), lead the aim with the owner's Target
// interceptTime while the target is within gun range, and then ask the
// control for its fire decision and its weapon choice.
// Main thread only.
#pragma once

#include <cstdint>

#include "game/flight/Maneuver.h"
#include "platform/win95/Clock.h"

// Away from the target at full speed for 3 s (1.5 s in the chase list).
class FleeManeuver : public Maneuver {
 public:
  static constexpr float kSeconds = 3.0f;
  static constexpr float kChaseSeconds = 1.5f;
  static constexpr float kAwayFactor = -100.0f;
  using Maneuver::Maneuver;
  void init(SpaceObject* target, SteeringRecord* steering, void* data) override;
  bool isApplicable(SpaceObject*, float, float, float, float) override { return true; }
  bool update(float dt) override;

 protected:
  // Aim away from the target at full speed, upright as the ship is.
  void steerAway(const Vector& v);
  Timer timer;
};

// Away from a close target (within 100) for 2 s or until out of gun range
// (500 without guns).
class AttackFleeManeuver : public FleeManeuver {
 public:
  static constexpr float kSeconds = 2.0f;
  static constexpr float kMaxRange = 100.0f;
  static constexpr float kNoGunRange = 500.0f;
  using FleeManeuver::FleeManeuver;
  void init(SpaceObject* target, SteeringRecord* steering, void* data) override;
  bool isApplicable(SpaceObject*, float range, float, float, float) override { return range <= kMaxRange; }
  bool update(float dt) override;
};

// At the target for 3 + a draw of 3 seconds: from 150 on, not against a
// part of another object.
class AttackManeuver : public Maneuver {
 public:
  static constexpr float kMinRange = 150.0f;
  static constexpr float kBaseSeconds = 3.0f;
  static constexpr int32_t kExtraSeconds = 3;
  static constexpr int32_t kSkillAim = 3;
  using Maneuver::Maneuver;
  void init(SpaceObject* target, SteeringRecord* steering, void* data) override;
  bool isApplicable(SpaceObject* target, float range, float x, float y, float z) override;
  bool update(float dt) override;

 protected:
  // Leads the aim point for the target at position (owner frame) and lets
  // the control fire and choose its weapons.
  void leadAndFire(const Vector& position, float range, SpaceObject* target);
  Timer timer;
};

// As attack, but keeps 0.75 x gun range to the target (and finishes once
// closer than that).
class ChaseAttackManeuver : public AttackManeuver {
 public:
  static constexpr float kKeepShare = 0.75f;
  using AttackManeuver::AttackManeuver;
  bool update(float dt) override;
};

// Posts a decoy launch two times in three; finished at once.
class LaunchChaffManeuver : public Maneuver {
 public:
  using Maneuver::Maneuver;
  bool isApplicable(SpaceObject*, float, float, float, float) override { return true; }
  bool update(float dt) override;
};

namespace ManeuverTimer {
// Adds dt; true (and the period taken off) when the period is reached.
bool advance(Timer& timer, float dt);
}  // namespace ManeuverTimer
