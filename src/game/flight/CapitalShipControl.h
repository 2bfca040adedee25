// CapitalShipControl: the AI of a capital ship. A capital ship does not
// dogfight (its turrets aim and fire by themselves): it flies by its
// script's orders or holds its slot in its wing's formation, and it answers
// hits, its death and a few comms by radio.
//
// Each step its wing state (PoweredControl::aiMode, as the fighter's) is
// forced back to formation (1), so it never hunts. A ship that leads its
// wing, has no wing, belongs to a wing whose leader has not joined, or is
// inactive flies the idle order with a zero aim point (it moves only as its
// script and physics make it); a wing member steers toward its formation
// slot and aims at the formation's aim point (no lead is added, unlike the
// fighters). Then the script's turn, then PoweredControl's step. While the
// hold flag is set only PoweredControl's step runs.
//
// Hits (onHitBy, with the run of hits by the same shooter counted before
// this one): a friendly shooter hears comm 7 at the 4th hit in a row and 8
// at the 9th; the player's ship turns the capital ship against it from the
// 14th (comm 47, the status byte set, the ship leaves its wing, the pilot
// falls silent; the flight-wide friendly-fire word and the player's order
// slot have no home in the flight yet and are left alone). The shooter is
// "the last attacker" when the control's last-shooter query answers it. A
// hostile ship that keeps hitting makes it call for help when more than two
// objects aim at it, else say comm 42 at the 6th hit.
//
// The damage-report reply (comm 27) is the capital ship's status comm
// (CapitalShip::getStatusId): 46 while its hull is damaged, else 45.
// Main thread only.
#pragma once

#include <cstdint>

#include "game/flight/PoweredControl.h"

class MessageObject;
class SpaceObject;

class CapitalShipControl : public PoweredControl {
 public:
  // Wing states (PoweredControl::aiMode, as the fighter control's).
  static constexpr int32_t kWingFormation = 1;

  // Comms.
  static constexpr int32_t kCommDeath = 5;
  static constexpr int32_t kCommFriendlyHit = 7;
  static constexpr int32_t kCommFriendlyHitAgain = 8;
  static constexpr int32_t kCommWingmanHelp = 29;
  static constexpr int32_t kCommStatusRequest = 27;
  static constexpr int32_t kCommHelp = 37;
  static constexpr int32_t kCommUnderFire = 42;
  static constexpr int32_t kCommTurnOnPlayer = 47;
  static constexpr int32_t kCommTaunt = 49;
  static constexpr int32_t kLastComm = 49;
  static constexpr int32_t kCommDamaged = 46;
  static constexpr int32_t kCommFine = 45;
  static constexpr int32_t kUrgentPriority = 280;
  static constexpr int32_t kChatter = 1;
  static constexpr int32_t kOwnPriority = 0;  // the comm's own priority

  // Hit counts (before the hit) that the reactions wait for.
  static constexpr int32_t kFirstWarningHits = 3;
  static constexpr int32_t kSecondWarningHits = 8;
  static constexpr int32_t kTurnOnPlayerHits = 12;  // more than this
  static constexpr int32_t kHostileHits = 3;        // more than this
  static constexpr int32_t kUnderFireHits = 5;
  static constexpr int32_t kHelpThreats = 2;  // more than this
  static constexpr int32_t kHelpSkip = 15;
  static constexpr int32_t kTauntChance = 6;  // aiRandom(10) at least this

  CapitalShipControl() = default;

  // The wing state, the idle or formation order, the script's turn and
  // PoweredControl's step.
  void process() override;
  void onDamage(float amount) override { damageSum += amount; }
  void onHitBy(SpaceObject* shooter) override;
  // PoweredControl's death, then comm 5 and silence.
  void onDestroyed(SpaceObject* killer) override;
  // Comms 27, 47 and 49; the rest are heard and left.
  void handleComm(MessageObject* message) override;
  // Forces the wing state back to formation (1).
  virtual void updateWingState();

  // The capital ship's damage-report comm (46 or 45).
  int32_t statusComm() const;
  float getDamageSum() const { return damageSum; }
  int32_t getWingState() const { return aiMode; }
  void setWingState(int32_t state) { aiMode = state; }

 private:
  // The formation order of a wing member; false when there is no leader to
  // follow.
  bool flyFormation();
  void turnOnPlayer();
  // Out of the wing, into one of its own.
  void leaveWing();

  float damageSum = 0.0f;
};
