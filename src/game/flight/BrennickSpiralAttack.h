// BrennickSpiralAttack, "brennickspiralattack": the one maneuver that three
// ships fly together. A class-7 ship (the ship-table index of its file,
// Ship::typeIndex) that leads its wing recruits the two nearest free class-7
// ships of the registry's list into its wing, pulls away from the target
// with them, rolls on its back, turns in, and flies at the target while it
// circles a line 3.25 units above its nose and fires a gun of bullet type 16
// that it adds for the run; the two partners hold places 120 degrees apart
// on the same circle.
//
// Phases: the leader 1 (wait until both partners are within 35 units),
// 2 (2.25 s), 3 (roll on its back, 1.75 s), 4 (turn in, 2.0 s), 5 (spiral and
// fire); the partners 6 (formation, until the leader leaves phase 2),
// 7 (at once), 8 (join the spiral, 1.75 s), 9 (hold the place). Phases 5
// and 9 last until the ending.
//
// Rules for callers:
// - A ship's instance belongs to its maneuver list 0 (createManeuver only
//   makes it for class-7 ships). The leader's instance is chosen as any
//   other; the partners' are forced on them with ForceManeuver, with the
//   leader's ship as the target. A target that is a class-7 ship makes the
//   owner a partner.
// - While the attack runs it locks the three ships' maneuver stacks; update
//   never reports finished. The attack ends for the whole wing at once (the
//   ending unlocks every stack and forces "pitchavoid" of list 3 on every
//   member; the three stay one wing) when the target is gone or within a
//   quarter of the gun range, a member is badly damaged (factor 0.25), the
//   wing no longer has three members, or a partner finds its leader on
//   another maneuver.
// - Fatal: fewer than two free partners at the leader's init "Spiral Attack
//   for Brennick could not find two accomplices in INIT, but found two in
//   EVAL.\n" (a list whose first maneuver is this one reaches it through the
//   chooser's fallback when the attack was not applicable); no
//   "brennickspiralattack" in a partner's list 0 or no "pitchavoid" in a
//   member's list 3 (ForceManeuver's report).
//
// Guards beyond the design: the ending takes off only the gun the leader
// added (the design cut every member back to its first gun), puts back the
// gun that the added one displaced from a leader with six guns, and gives
// each member the bullet type its own instance saved (the design selected
// the ending ship's type on all three); the fractions of the turn-in and the
// join are at most 1 (a timer already at its end made them infinite or
// negative); a leader that does not lead a wing at its init first forms one
// of its own; a member that is no longer in its wing, or whose wing the
// attack's leader no longer leads, ends the attack, and the ending also frees its own ship when that
// ship has left the wing. Main thread only.
#pragma once

#include <cstdint>

#include "engine/engine/WatchPointer.h"
#include "engine/graphics/Xform.h"
#include "game/flight/GunSystem.h"
#include "game/flight/Maneuver.h"
#include "platform/win95/Clock.h"

class BrennickSpiralAttack : public Maneuver {
 public:
  static constexpr const char* kName = "brennickspiralattack";
  static constexpr const char* kEndingName = "pitchavoid";
  static constexpr int32_t kClass = 7;
  static constexpr int32_t kWingSize = 3;

  enum Phase : int32_t {
    kPhaseGather = 1,
    kPhaseWait = 2,
    kPhaseRoll = 3,
    kPhaseTurnIn = 4,
    kPhaseSpiral = 5,
    kPhaseFormation = 6,
    kPhaseJoinStart = 7,
    kPhaseJoin = 8,
    kPhaseHold = 9,
  };

  static constexpr float kWaitSeconds = 2.25f;
  static constexpr float kRollSeconds = 1.75f;
  static constexpr float kTurnInSeconds = 2.0f;
  static constexpr float kJoinSeconds = 1.75f;
  // Both partners within 35 units start the run.
  static constexpr float kGatherRangeSquared = 1225.0f;
  static constexpr float kRadius = 3.25f;
  // 90 degrees a second about the spiral line.
  static constexpr float kSpiralRate = 1.5707964f;
  // A partner's place: -120 degrees times its member index.
  static constexpr float kPlaceAngle = -2.0943952f;
  static constexpr float kAwayFactor = -100.0f;
  static constexpr float kBreakOffShare = 0.25f;
  static constexpr float kDamageFactor = 0.25f;
  // The gun the leader flies the run with.
  static constexpr int32_t kBulletType = 16;
  static constexpr float kGunX = 0.0f;
  static constexpr float kGunY = 3.25f;
  static constexpr float kGunZ = 15.0f;
  // Skill values: the turn-in lead, the aim of the run.
  static constexpr int32_t kSkillLead = 2;
  static constexpr int32_t kSkillAim = 3;
  // Formation flying of the partners (as the fighter's).
  static constexpr float kCloseRangeSquared = 400.0f;
  static constexpr float kCloseAimShift = 80.0f;

  using Maneuver::Maneuver;
  ~BrennickSpiralAttack() override = default;

  void init(SpaceObject* target, SteeringRecord* steering, void* data) override;
  // The owner leads its wing and two other ships of the registry's class-7
  // list are free (wing state 0, no spiral attack on top of their stack).
  bool isApplicable(SpaceObject* target, float range, float x, float y, float z) override;
  // Always false: the attack leaves the stacks through its ending.
  bool update(float dt) override;

  int32_t getPhase() const { return phase; }
  const Timer& getTimer() const { return timer; }
  Ship* getLeader() const;
  int32_t getSavedBulletType() const { return savedBulletType; }
  // Between init and the ending: the instance still owes its ship the
  // bullet type it saved (and the leader the removal of its gun).
  bool isEngaged() const { return engaged != 0; }
  bool addedGun() const { return gunAdded != 0; }

  // The attack that the ship's control is running (the top of its stack),
  // or null.
  static BrennickSpiralAttack* runningOn(const Object* ship);
  // Free for the attack: another class-7 candidate under a powered control
  // in wing state 0 whose stack has no spiral attack on top.
  static bool isFree(const Object* ship);

 private:
  void initLeader(SpaceObject* target);
  // False when the attack ended at once.
  bool initPartner(Ship* leaderShip);
  void initEnd();
  // Phases 1 to 3: straight away from the target at speed.
  void steerAway(const Vector& v, float speed);
  // The target's centre, led for the guns' projectile speed with skill 2.
  Vector leadPoint(const Vector& v, const Vector& targetVelocity) const;
  // The place on the leader's circle that the member index gives.
  Xform placeOnCircle() const;
  void flyFormation();
  // Ends the attack for every member of the owner's wing.
  void end();
  // This ship's part of the ending: its gun and its bullet type back.
  void restoreGuns();
  // dt over the time left on the timer, at most 1.
  float fraction(float dt) const;

  int32_t phase = 0;
  Timer timer;
  WatchPointer leader;
  Xform saved;
  Xform working;
  int32_t savedBulletType = -1;
  uint8_t engaged = 0;
  uint8_t gunAdded = 0;
  // A leader with six guns of other types lost one to the added gun: its
  // slot and record, put back at the ending (-1: none).
  int32_t displacedSlot = -1;
  GunSystem::Gun displaced;
};
