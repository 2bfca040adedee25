// Turret (object type 18): a gun (part kind 4) or missile (kind 5) mount
// fixed to a hardpoint of the object that carries it: a fighter's FORM TLST,
// a capital ship's, or the single gun of a turret platform. It keeps its own
// target, turns toward it within its mount's limits at pi/2 radians a second
// about each axis and fires when its refire delay has passed and the target
// is hostile to the carrier.
//
// Mounts: 0 none (never aims), 1 fixed (FIXD: a cone around the turret
// appearance's first hardpoint; with a barrel the barrel swings freely inside
// it, without one shots leave the hardpoint straight at the target), 2
// movable (MOVS: the turret yaws within its limits, the barrel pitches from
// level up to its limit). A barrel fires from every hardpoint of its
// appearance, all in one step.
//
// Rules callers rely on:
// - The file form reads, inside the entered GTUR or MTUR form (the caller
//   leaves it): CHUNK DATA (ChildObject), the next chunk {int32 bullet type
//   or missile type}, the next FORM: FIXD {CONE {float degrees}, [BARL
//   {name}]} or MOVS {LIMT {three floats, degrees}, BARL {name}}. A turret
//   type other than 4 or 5, a bullet type outside 0..22, a missile type
//   outside 0..27, a missing type chunk, CONE, LIMT or BARL, values that are
//   not finite and a barrel on an appearance without hardpoints are fatal
//   reports naming the file.
// - A turret made in code (the platform's) has no appearance: a fixed mount
//   without barrel that fires all round from its own origin.
// - Bullets leave with the bullet type's energy per shot (full damage), the
//   turret as shooter and the carrier's pilot index, so damage, hits and
//   kills are the carrier's. A gun turret reaches the bullet type's range
//   (speed x lifetime).
// - A missile turret reaches its missile type's lock range and launches one
//   missile of its type per shot at its own target, the carrier as launcher
//   (statistics, side and kills are the carrier's).
// - updateTarget is the carrier's business (one turret per step); alter,
//   which turns and fires, runs every step as a child of the carrier.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/engine/WatchPointer.h"
#include "engine/graphics/Xform.h"
#include "game/flight/ChildObject.h"

class Bullet;
class Iff;

class Turret : public ChildObject {
 public:
  // Turning rate of yaw and pitch, radians a second.
  static constexpr float kTurnRate = 1.5707964f;
  // The aim is good enough below one degree on both axes.
  static constexpr float kAimTolerance = 0.017453292f;
  static constexpr float kDegreesToRadians = 0.017453292f;
  static constexpr float kMass = 10.0f;
  // Hit points of a turret made in code.
  static constexpr float kCodeHitPoints = 1.0e11f;
  static constexpr const char* kBarrelName = "barrel";
  static constexpr int32_t kNameRoom = 256;

  // Mount kinds.
  static constexpr int32_t kMountNone = 0;
  static constexpr int32_t kMountFixed = 1;
  static constexpr int32_t kMountMovable = 2;

  // From the entered GTUR (turretType 4) or MTUR (5) form of the carrier's
  // file; fileName names it in fatal reports (null: the Iff's location).
  Turret(int32_t turretType, Iff& iff, Object* owner, const char* fileName = nullptr);
  // Without a file: a fixed mount without barrel or appearance, firing all
  // round; bulletType is the missile type of a missile turret. The caller
  // adds it as a child of the owner.
  Turret(int32_t turretType, Object* owner, int32_t bulletType);
  ~Turret() override;

  // This object for code 18, else the space object's answer.
  Object* asType(int32_t code) override;
  // Refire timer, aim and fire (below), then the part's own update.
  bool alter(float dt) override;

  // Picks the nearest living hostile when the turret has no target, and
  // drops it again when it is out of range or is the carrier.
  void updateTarget();
  // A volley: with a barrel a bullet from each muzzle (one missile for a
  // missile turret); restarts the refire delay.
  void fire();
  // One shot from the transform, given in the turret's frame.
  void fireSingle(const Xform& transform);
  // The turret's own fields back to the constructor's state (angles,
  // refire timer, target).
  void reset();

  int32_t getTurretType() const { return getPartKind(); }
  int32_t getBulletType() const { return bulletType; }
  int32_t getMissileType() const { return missileType; }
  float getRange() const { return range; }
  float getRefireDelay() const { return refireDelay; }
  float getRefireElapsed() const { return refireElapsed; }
  bool isReady() const { return ready != 0; }
  int32_t getMountKind() const { return mountKind; }
  Object* getBarrel() const { return barrel; }
  int32_t getMuzzleCount() const { return muzzleCount; }
  float getYaw() const { return currentYaw; }
  float getPitch() const { return currentPitch; }
  float getYawMin() const { return yawMin; }
  float getYawMax() const { return yawMax; }
  float getPitchMin() const { return pitchMin; }
  float getPitchMax() const { return pitchMax; }
  float getConeCosine() const { return coneCosine; }
  const Xform& getBaseTransform() const { return baseTransform; }
  const Xform& getBarrelMount() const { return barrelMount; }
  Object* getOwner() const { return static_cast<Object*>(owner.get()); }

 private:
  // Reads the type chunk and the mount form; false after a fatal report.
  bool readMount(Iff& iff, const char* fileName);
  // Range and refire delay of the kind's type.
  void takeTypeValues();
  // The barrel of that appearance at the turret appearance's first hardpoint.
  void makeBarrel(const char* appearanceName, const char* fileName);
  // The first hardpoint of the turret's appearance; identity without one.
  const Xform& firstHardpoint() const;
  // The target's world centre.
  static Vector centreOf(const Object* object);
  // The target is hostile to the carrier (side rule, 12 neutral).
  bool hostile(const SpaceObject* target) const;
  bool outOfRange(const SpaceObject* target) const;
  void aimFixed(SpaceObject* target, float dt);
  void aimMovable(SpaceObject* target, float dt);
  // Moves the angle toward the wanted one by at most the step's turn.
  static float turnToward(float current, float wanted, float dt);
  // One bullet from the transform (turret frame), or null.
  Bullet* spawnBullet(const Xform& transform);
  void launchMissile(const Xform& transform);

  int32_t bulletType = -1;
  int32_t missileType = -1;
  float refireDelay = 0.0f;
  float refireElapsed = 0.0f;
  float range = 0.0f;
  WatchPointer owner;
  int32_t mountKind = kMountNone;
  Object* barrel = nullptr;
  Appearance* barrelAppearance = nullptr;
  float yawMin = 0.0f;
  float yawMax = 0.0f;
  float pitchMax = 0.0f;
  float pitchMin = 0.0f;
  float coneCosine = -1.0f;
  int32_t muzzleCount = 0;
  uint8_t ready = 0;
  Xform baseTransform;
  Xform barrelMount;
  float currentYaw = 0.0f;
  float currentPitch = 0.0f;
};
