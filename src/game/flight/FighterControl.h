// FighterControl: the AI pilot of a fighter that is not the player's (and
// the base of the multi-ship control). On top of PoweredControl it rebuilds
// its target list from the world every 2 s, picks a target and flies it in
// attack mode (maneuver list 0) or chase mode (list 5), keeps a look-out
// for ships, capital ships and missiles ahead (lists 3, 4 and 1, and a mine
// dropped on a ship behind it), moves its wing state between free (0),
// formation (1), targets seen (2) and no targets (3), and answers hits,
// collisions, kills, its own death and the comms of other pilots.
//
// The wing state and its timer are PoweredControl's aiMode and modeTimer;
// the hold, silent, wants-help and status bytes are PoweredControl's too.
// Protection: C = hit points + armour of the four sides + front and rear
// shield charge now, A = the same at their maxima; the control counts
// itself badly damaged (factor) when the damage taken since the last reset
// exceeds (2 - skill 2) x A x factor.
//
// Guards beyond the design: mines are searched in the missile list (list
// 2), not in the ship list; aim tests use unit vectors; a ship without a
// wing, or in a wing without a leader, flies its script's order instead of
// a formation slot. Main thread only.
#pragma once

#include <cstdint>

#include "engine/engine/WatchPointer.h"
#include "game/flight/PoweredControl.h"

class CapitalShip;
class MessageObject;
class Object;
class SpaceObject;

class FighterControl : public PoweredControl {
 public:
  // The fighter's own command words.
  static constexpr CommandWord kAttackEnemies = 0xb8356500;
  static constexpr CommandWord kIgnoreCollisions = 0x62a77e04;
  static constexpr CommandWord kAttackMines = 0x5cc44d04;
  static constexpr CommandWord kAttackNothing = 0xe21ea104;
  static constexpr CommandWord kReplenish = 0x19e50700;
  static constexpr CommandWord kReplenishMissilesAndFuelObj = 0x0e388704;

  // Wing states (PoweredControl::aiMode).
  static constexpr int32_t kWingFree = 0;
  static constexpr int32_t kWingFormation = 1;
  static constexpr int32_t kWingTargetsSeen = 2;
  static constexpr int32_t kWingNoTargets = 3;

  // Maneuver lists.
  static constexpr int32_t kListAttack = 0;
  static constexpr int32_t kListMissile = 1;
  static constexpr int32_t kListGuns = 2;
  static constexpr int32_t kListAvoidFighter = 3;
  static constexpr int32_t kListAvoidCapital = 4;
  static constexpr int32_t kListChase = 5;

  // Timers.
  static constexpr float kTargetKeepPeriod = 15.0f;
  static constexpr float kRebuildPeriod = 2.0f;
  static constexpr float kSpareTimerPeriod = 1.0f;
  static constexpr float kLookoutPeriod = 0.5f;
  static constexpr float kStartModePeriod = 15.0f;
  // Three empty rebuilds in a row: idle count x 2.0 > 5.0.
  static constexpr float kIdleSeconds = 5.0f;

  explicit FighterControl(Object* owner = nullptr);
  ~FighterControl() override;

  // Makes the fighter control the control of ships built without FORM SHIP
  // (ShipHooks::defaultControl); remove takes the hook back when it is
  // still ours.
  static void install();
  static void remove();

  // The wing state, the timers, the look-out, the maneuver or the script,
  // then attack or formation flying, then PoweredControl's step.
  void process() override;
  // The fighter's words; the others go to PoweredControl.
  bool doCmd(const CommandWord* word) override;
  void onDamage(float amount) override;
  void onHitBy(SpaceObject* shooter) override;
  void onCollision(Object* other) override;
  void onTargetHit(Object* victim) override;
  void onKill(SpaceObject* victim) override;
  void onDestroyed(SpaceObject* killer) override;
  void handleComm(MessageObject* message) override;
  // PoweredControl's, and AI_AttackEnemies starts over.
  void resetWait() override;
  // The wing-state comms and transitions driven by the wing timer.
  virtual void updateWingState();
  // The target rebuild every 2 s, the look-out every 0.5 s.
  virtual void scan(float worldTime);

  // Attack or chase the target (mode choice and maneuver).
  void attack(SpaceObject* target);
  // The target list from the world's ship (and, with attackMines, missile)
  // list, and the wing-state changes the result makes.
  void rebuildTargets();

  // Current and maximum protection of the owner (0 without a ship).
  float currentProtection() const;
  float maximumProtection() const;
  bool isBadlyDamaged(float factor) const;
  void resetDamage() { damageSum = 0.0f; }

  bool getIgnoreCollisions() const { return ignoreCollisions != 0; }
  void setIgnoreCollisions(bool value) { ignoreCollisions = value ? 1 : 0; }
  bool getAttackNothing() const { return attackNothing != 0; }
  void setAttackNothing(bool value) { attackNothing = value ? 1 : 0; }
  bool getAttackMines() const { return attackMines != 0; }
  void setAttackMines(bool value) { attackMines = value ? 1 : 0; }
  int32_t getIdleCount() const { return idleCount; }
  int32_t getAttackMode() const { return attackMode; }
  float getDamageSum() const { return damageSum; }
  // PoweredControl keeps the current maneuver list.
  int32_t getManeuverList() const { return getCurrentManeuverList(); }
  int32_t getWingState() const { return aiMode; }
  void setWingState(int32_t state) { aiMode = state; }
  Timer& getTargetKeepTimer() { return targetKeepTimer; }
  Timer& getRebuildTimer() { return rebuildTimer; }
  Timer& getLookoutTimer() { return lookoutTimer; }
  Timer& getAttackModeTimer() { return attackModeTimer; }
  Object* getAvoidedObject() const { return static_cast<Object*>(avoided.get()); }

 protected:
  // Comm n at priority 1 unless it is queued already.
  void commOnce(int32_t category);
  // The reply n p to the sender unless comm n is queued already.
  void replyOnce(Object* sender, int32_t category, int32_t priority);
  // The owner leaves its wing for wing 0, and goes after the player.
  void turnOnPlayer();

 private:
  void lookOut();
  // The parts of a hostile capital ship by the owner's ship type.
  void addCapitalShipParts(CapitalShip* capital, int32_t shipType);
  // A hostile ship that keeps hitting the owner.
  void reactToAttacker(SpaceObject* shooter, int32_t hits, Object* player);
  // The world segment against the object's extents (partition, or sphere).
  static bool segmentHits(Object* object, const Vector& from, const Vector& to);
  bool wingLeader() const;
  int32_t wingSize() const;
  void flyFormation();
  // True when the object is an active hostile of the owner (seen from the
  // object's side).
  bool hostileToOwner(Object* object) const;
  bool friendlyToOwner(Object* object) const;

  uint8_t ignoreCollisions = 0;
  uint8_t attackNothing = 0;
  uint8_t attackMines = 0;
  uint8_t attackEnemiesRunning = 0;
  int32_t idleCount = 0;
  Timer targetKeepTimer{kTargetKeepPeriod, Timer::kPeriod};
  Timer rebuildTimer{kRebuildPeriod, Timer::kPeriod};
  Timer spareTimer{kSpareTimerPeriod, Timer::kPeriod};
  Timer lookoutTimer{kLookoutPeriod, Timer::kPeriod};
  Timer attackModeTimer{kStartModePeriod, Timer::kPeriod};
  int32_t attackMode = 1;
  float damageSum = 0.0f;
  WatchPointer avoided;  // holds an Object*
};
