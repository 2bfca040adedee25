// ChildObject: a part fixed to a hardpoint of a capital ship's appearance:
// its bridges, engines, hangars and launchers (CapitalShipComponent), its
// shield emitters (ShieldEmitter) and its turrets (Turret). Each has its own
// hit points, an intact and a destroyed look, and dies on its own: once its
// hit points reach 0 it waits a random 0 to 4 s, then counts as dead, and the
// ship replaces it by its wreck in its next step (CapitalShip::alter).
//
// Rules callers rely on:
// - A part is a child of its ship (Object::addChild): the ship destroys it.
//   Its mass is the largest float, so nothing pushes it.
// - The file form reads CHUNK DATA {hardpoint name, intact appearance name,
//   destroyed appearance name, float hit points}; a hardpoint the ship's
//   appearance lacks, a part with neither look, and hit points that are not
//   finite are fatal reports.
// - alter always answers true: a part never leaves through its own list.
// Main thread only.
#pragma once

#include <cstdint>

#include "game/flight/SpaceObject.h"

class Appearance;
class Iff;

class ChildObject : public SpaceObject {
 public:
  // Part kinds.
  static constexpr int32_t kBridge = 0;
  static constexpr int32_t kEngine = 1;
  static constexpr int32_t kHangar = 2;
  static constexpr int32_t kLauncher = 3;
  static constexpr int32_t kGunTurret = 4;
  static constexpr int32_t kMissileTurret = 5;
  static constexpr int32_t kShieldEmitter = 6;
  static constexpr int32_t kKinds = 7;
  // The destruction delay: (random modulo 4000) milliseconds.
  static constexpr int32_t kDelayModulo = 4000;
  static constexpr float kDelayUnit = 0.001f;
  static constexpr int32_t kNameRoom = 256;

  // Reads CHUNK DATA at the Iff's position (the part's form entered) and
  // hangs the part at its hardpoint of the parent; fileName names the ship's
  // file in the reports.
  ChildObject(int32_t objectType, int32_t partKind, Iff& iff, Object* parent, const char* fileName);
  // A part without a file (a turret made in code): no looks, no parent yet.
  ChildObject(int32_t objectType, int32_t partKind);
  ~ChildObject() override;

  // The dying delay, and the parent's side and velocity copied.
  bool alter(float dt) override;

  // The destroyed look becomes the current one.
  void showDestroyed();

  int32_t getPartKind() const { return partKind; }
  Object* getParentShip() const { return parentShip; }
  void setParentShip(Object* parent) { parentShip = parent; }
  Appearance* getIntactAppearance() const { return intact; }
  Appearance* getDestroyedAppearance() const { return destroyed; }
  // Takes a reference on each (null allowed) and makes the intact one (else
  // the destroyed one) current.
  void setAppearances(Appearance* intactLook, Appearance* destroyedLook);

  bool isDead() const { return dead != 0; }
  void setDead(bool value) { dead = value ? 1 : 0; }
  bool isTimerStarted() const { return timerStarted != 0; }
  float getDestructionDelay() const { return destructionDelay; }
  float getDestructionElapsed() const { return destructionElapsed; }

 private:
  int32_t partKind;
  Object* parentShip = nullptr;
  Appearance* intact = nullptr;
  Appearance* destroyed = nullptr;
  uint8_t timerStarted = 0;
  uint8_t dead = 0;
  float destructionDelay = 0.0f;
  float destructionElapsed = 0.0f;
};
