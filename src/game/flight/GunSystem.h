// GunSystem (system type 3): the guns of a ship. Up to six guns, each of one
// bullet type with up to six barrels; the system charges from the power
// plant, reads the trigger and gun-selection messages of the owner
// control's queue each step and fires Bullets from the barrels into the
// bullet's world list.
//
// Fire modes: linked (every gun that is neither charged nor of fixed damage
// fires, all barrels at once) or single (the selected gun). In single mode a
// gun fires its barrels in turn, or all at once in salvo mode; a bullet type
// with a charge value always fires in salvo: holding the trigger gathers
// energy, the release message fires it. Whenever salvo changes, every gun's
// refire period becomes the type's delay x barrels (salvo) or the delay,
// and the gun's timer starts again, so a gun fires the same energy per
// second either way.
//
// Messages (data 0 only for the selections; data 1 is a held key's repeat,
// so holding a selection key acts once): 10 and 11 trigger, 12 release,
// 17 next gun (past the last: linked), 67 link all, 101 toggle the salvo
// preference.
//
// FORM GUNS (the Iff stands inside it): the system chunk, then one chunk
// per barrel {int32 bullet type, int32 ammunition, hardpoint name}. A bullet
// type of 23 or more is fatal "GunSystem::GunSystem invalid bullet type"; a
// barrel chunk shorter than its two numbers and a name is fatal too. A
// hardpoint the owner's appearance lacks is a warning and the barrel sits at
// (20, 0, 0). A negative bullet type is kept: its gun never fires (the
// bullet queries answer their defaults for it).
//
// The glow: 0.25 after a shot, rising by 0.0625 a step to 1, written to the
// first intensity of the owner's AppearanceInstance.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Vector.h"
#include "game/flight/PoweredSystem.h"
#include "platform/win95/Clock.h"

class Bullet;
class Iff;
class PoweredObject;

class GunSystem : public PoweredSystem {
 public:
  static constexpr int32_t kMaxGuns = 6;
  static constexpr int32_t kMaxBarrels = 6;
  static constexpr float kMissingHardpointX = 20.0f;
  static constexpr float kGlowAfterShot = 0.25f;
  static constexpr float kGlowStep = 0.0625f;
  static constexpr float kGlowMax = 1.0f;

  // Control messages read.
  static constexpr int32_t kMessageTrigger = 10;
  static constexpr int32_t kMessageTrigger2 = 11;
  static constexpr int32_t kMessageRelease = 12;
  static constexpr int32_t kMessageNextGun = 17;
  static constexpr int32_t kMessageLinkAll = 67;
  static constexpr int32_t kMessageSalvoToggle = 101;
  // Message data marking a held key's repeat.
  static constexpr intptr_t kDataRepeat = 1;

  // selectMode.
  static constexpr int32_t kModeLinked = 0;
  static constexpr int32_t kModeSingle = 1;
  // getFireMode.
  static constexpr int32_t kFireSingle = 0;
  static constexpr int32_t kFireSalvo = 1;
  static constexpr int32_t kFireLinked = 2;

  struct Gun {
    int32_t bulletType = -1;
    int32_t barrelCount = 0;
    Vector barrels[kMaxBarrels];
    int32_t nextBarrel = 0;
    int32_t ready = 0;
    int32_t spare = 0;
    int32_t ammunition = 0;
    Timer refire;
  };

  // No guns (tests and code that adds them with addGun).
  explicit GunSystem(PoweredObject* owner);
  // From FORM GUNS; the object name (the ship file) goes into the warning
  // of a missing hardpoint.
  GunSystem(PoweredObject* owner, Iff& iff, const char* objectName);
  ~GunSystem() override = default;

  // level += curve(power) x dt, at most the capacity.
  void charge(float dt, float power) override;
  void update(float dt) override;
  void controlStep(float dt) override { processControls(dt); }
  void processControls(float dt);

  void addGun(int32_t bulletType, int32_t ammunition, float x, float y, float z);
  // The inverse of one addGun: the last barrel at (x, y, z) leaves the gun
  // of that bullet type; a gun left without barrels leaves the system, the
  // guns after it close up and the selection stays on its gun (the first
  // gun when the selected one left). False when there is no such barrel.
  bool removeBarrel(int32_t bulletType, float x, float y, float z);

  void fire(float dt);
  void fireCharged();

  void selectMode(int32_t mode);
  void toggleLinked();
  bool selectGunType(int32_t bulletType);
  bool hasBulletType(int32_t bulletType) const;
  void limitToFirstGun();
  bool isGunSelected(int32_t index) const;
  int32_t getSelectedBulletType() const;
  int32_t getFireMode() const;
  int32_t getSelectedGunAmmo() const;
  float getProjectileSpeed() const;
  float getLifetime() const;
  float getRange() const;
  float getHealthFraction() const;

  // Sets salvo; a change applies the salvo rule to every gun.
  void setSalvo(bool value);

  int32_t getGunCount() const { return gunCount; }
  const Gun& getGun(int32_t index) const { return guns[index]; }
  Gun& gunAt(int32_t index) { return guns[index]; }
  bool isLinked() const { return linked != 0; }
  bool isSalvo() const { return salvo != 0; }
  int32_t getSelected() const { return selected; }
  bool getSalvoPreference() const { return salvoPreference != 0; }
  float getChargeHeld() const { return chargeHeld; }
  float getGlow() const { return glow; }

  // Cleared by a multi-ship control for its sub-ships, whose guns then
  // draw no energy.
  uint8_t drawsEnergy = 1;

 private:
  // One barrel chunk of FORM GUNS; false after a fatal report.
  bool readBarrel(Iff& iff, const char* objectName);
  // This step's messages into the sums and the selection.
  void readMessages();
  // The owner's velocity kept to its forward part, not backwards.
  Vector shooterVelocity() const;
  // The owner's forward speed, 0 when it flies backwards.
  float ownForwardSpeed() const;
  // Takes the whole amount, or nothing (false) when the level lacks it.
  bool drawShot(float amount);
  // A bullet from the barrel; null when its list had no room.
  Bullet* fireBarrel(const Gun& gun, int32_t barrel, float energy);
  void updateGlow();

  int32_t gunCount = 0;
  Gun guns[kMaxGuns];
  uint8_t linked = 0;
  uint8_t salvo = 0;
  int32_t selected = 0;
  uint8_t salvoPreference = 0;
  float chargeHeld = 0.0f;
  float triggerSum = 0.0f;
  float releaseSum = 0.0f;
  float glow = kGlowAfterShot;
  uint8_t firedThisStep = 0;
};
