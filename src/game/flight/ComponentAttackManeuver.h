// "componentattack": the run on a part of a capital ship (a component or a
// turret). The ship climbs above the target along the target's up axis to
// 1.25 x the missile range M, then dives at it, firing at every step of the
// dive, and breaks off through the avoid-capital-ship list (4) below a
// quarter of M on a component, or a quarter of the gun range G on anything
// else. G is 500 without guns; M is the lock range of the selected missile
// type, 12000 without a missile system or a selected type.
// Main thread only.
#pragma once

#include <cstdint>

#include "game/flight/Maneuver.h"

class ComponentAttackManeuver : public Maneuver {
 public:
  static constexpr float kNoGunRange = 500.0f;
  static constexpr float kNoMissileRange = 12000.0f;
  static constexpr float kClimbShare = 1.25f;
  static constexpr float kRunStartShare = 1.5f;
  static constexpr float kAboveDot = 0.866f;
  static constexpr float kRunSpeedShare = 0.5f;
  static constexpr float kBreakShare = 0.25f;
  static constexpr int32_t kSkillAim = 3;
  enum Phase : int32_t { kClimb = 0, kRun = 1 };

  using Maneuver::Maneuver;
  // Phase 0; links the guns and selects the best missile for the target.
  void init(SpaceObject* target, SteeringRecord* steering, void* data) override;
  // Against a part of another object.
  bool isApplicable(SpaceObject* target, float range, float x, float y, float z) override;
  // Finished without a target; the break-off replaces it (not finished).
  bool update(float dt) override;

  int32_t getPhase() const { return phase; }
  void setPhase(int32_t value) { phase = value; }
  // G and M as the ship has them now.
  float gunRange() const;
  float missileRange() const;

 private:
  void climb(SpaceObject* target);
  bool run(SpaceObject* target);

  int32_t phase = kClimb;
};
