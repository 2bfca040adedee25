// Missile: the guided (or unguided) missile of fighters and turrets, and the
// invisible targeting missile a missile system keeps per selected type to
// compute the lock on its launcher's target. 28 missile types are read from
// "missile" at install; every missile comes from the pool "Missile MBM"
// (100 a chunk, at most 4 chunks: 400 at once, targeting missiles included).
//
// Rules callers rely on:
// - Types are 0 to 27. Every type index that comes from outside (a script,
//   the AI, a saved MISL chunk) is checked before it indexes the table; the
//   table's accessors answer neutral values outside it.
// - The "missile" file is untrusted: fewer than 28 type chunks, a short
//   record, sub-missile chains that come back to their own type, more than
//   kMaxSubMissiles sub-missiles, a split time of 0 or less with
//   sub-missiles, explosion types outside "explos", trail kinds outside 0..2
//   and a type whose sound cannot be made are fatal reports at install,
//   never at a launch.
// - A launch or split that the pool or world list 2 cannot take makes no
//   missile (launch answers null; a split stops); nothing about a launch is
//   fatal. A missile splits at most once a step.
// - pilotIndex holds the launcher's pilot number, as for bullets: the
//   collision routines find the shooter through it.
// - The launcher is a watch pointer: getLauncher() is null once the
//   launcher is destroyed.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/engine/WatchPointer.h"
#include "game/flight/SpaceObject.h"

class Appearance;
class Iff;
class Sound;

class Missile : public SpaceObject {
 public:
  static constexpr const char* kPoolName = "Missile MBM";
  static constexpr const char* kFileName = "missile";
  static constexpr int32_t kBlocksPerChunk = 100;
  static constexpr int32_t kMaxChunks = 4;
  static constexpr int32_t kTypeCount = 28;
  static constexpr int32_t kUnknownTypeNameId = 182;
  static constexpr int32_t kMissileList = 2;
  // The largest sub-missile count a type may have (list 2 holds 200).
  static constexpr int32_t kMaxSubMissiles = 200;
  // The drifting type.
  static constexpr int32_t kDriftType = 26;
  // Explosion types (the explosion table's 28).
  static constexpr int32_t kExplosionTypes = 28;

  // Type flags.
  static constexpr int32_t kFlagSeeker = 1;
  static constexpr int32_t kFlagRearAspect = 2;
  static constexpr int32_t kFlagSelfSearch = 4;
  static constexpr int32_t kFlagRange = 8;
  static constexpr int32_t kFlagRearLaunch = 16;
  static constexpr int32_t kFlagSpecialTarget = 32;
  static constexpr int32_t kFlagComponent = 64;
  static constexpr int32_t kFlagSide = 128;
  static constexpr int32_t kFlagLauncherCone = 256;

  // Lock states.
  static constexpr int32_t kLockNone = 1;
  static constexpr int32_t kLockLocking = 2;
  static constexpr int32_t kLockLocked = 3;

  // Roll modes of the launch and split constructors.
  static constexpr int32_t kRollNegate = 1;
  static constexpr int32_t kRollBySide = 2;
  static constexpr int32_t kRollClear = 3;

  // A type record as it is kept in memory.
  struct Type {
    int32_t unused = 0;
    int32_t nameId = 0;
    int32_t sound = 0;
    float speed = 0.0f;
    float lifetime = 0.0f;
    float lockRange = 0.0f;
    float yawRate = 0.0f;
    float pitchRate = 0.0f;
    float mass = 0.0f;
    float acceleration = 0.0f;
    float lockTime = 0.0f;
    float damage = 0.0f;
    float roll = 0.0f;
    int32_t launchExplosion = 0;
    int32_t deathExplosion = 0;
    int32_t finalExplosion = 0;
    int32_t trailKind = 0;
    int32_t flags = 0;
    float refireDelay = 0.0f;
    float decoySusceptibility = 0.0f;
    float seekerCone = 0.0f;  // cosine of half the cone
    int32_t unreadWord = 0;
    int32_t subMissileType = 0;
    float splitTime = 0.0f;
    int32_t subMissileCount = 0;
    char* appearanceName = nullptr;
    float appearanceScale = 1.0f;
    Appearance* appearance = nullptr;
    int32_t objectValue = 2;
    Sound* typeSound = nullptr;
  };

  // The pool, the decoy resources and the 28 types with their appearances
  // and sounds; fills ShipHooks::reloadMissiles.
  static void install();
  static void remove();
  // The pool alone (install makes it; benchmarks and tools that read the
  // table themselves).
  static void installPool();
  static void removePool();
  // Reads the 28 records of FORM MISS at the Iff's position (no appearance
  // or sound yet). A broken table is a fatal report, keeps no table and
  // answers false.
  static bool readTypes(Iff& iff);
  static bool isInstalled();
  // The type record, or null outside 0..27 (or before install).
  static const Type* getType(int32_t type);
  static void preloadType(int32_t type);
  static int32_t getTypeNameId(int32_t type);
  static float getRefireDelay(int32_t type);
  static void playMissileTypeSound(Missile* missile);
  // Live counted missiles (targeting missiles are not counted).
  static int32_t getCount();
  static int32_t poolUsedCount();
  // A missile's roll per step (the smoke trail's spin), 0 for others.
  static float spinOf(SpaceObject* object);

  // Pool blocks; null when the pool is full or missing.
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);

  Missile();
  explicit Missile(int32_t type);
  // The targeting missile of a launcher.
  Missile(int32_t type, SpaceObject* launcher);
  // A launched missile.
  Missile(int32_t type, SpaceObject* launcher, const Vector& velocity, const Vector& launchPoint, int32_t rollMode);
  // A sub-missile of a splitting parent.
  Missile(int32_t type, Missile* parentMissile, const Vector& velocity, int32_t rollMode);
  ~Missile() override;

  // Answers itself for OBJECT_MISSILE, as every flight class does for its own type.
  Object* asType(int32_t code) override;

  // A launched missile from the pool added to world list 2, or null when
  // the type is not valid, the pool is full or the list is full.
  static Missile* launch(int32_t type, SpaceObject* launcher, const Vector& velocity, const Vector& launchPoint,
                         int32_t rollMode);

  void setType(int32_t type);
  bool alter(float dt) override;
  void updateLockStatus(float dt);
  void setTargetResetLock(Object* object);
  void chooseTarget();
  // The damage record of this missile to the other object's control and
  // damage operation.
  void impact(Object* other, const Vector& hitPoint);
  // The collision manager's impact operation: impact at the other's frame.
  void hit(Object* other, const Vector& direction) override;
  void saveState(Iff& iff, bool withChunk);
  bool loadState(Iff& iff, bool withChunk);

  int32_t getTypeIndex() const { return typeIndex; }
  // The type's flags, 0 without a type.
  int32_t getTypeFlags() const;
  SpaceObject* getLauncher() const { return static_cast<SpaceObject*>(launcher.get()); }
  void setLauncher(SpaceObject* object) { launcher.set(object); }
  float getRollValue() const { return rollValue; }
  float getDamage() const { return damage; }
  float getLockTimer() const { return lockTimer; }
  int32_t getLockState() const { return lockState; }
  const Timer& getLifetime() const { return lifetime; }
  const Timer& getSplitTimer() const { return splitTimer; }
  bool isCounted() const { return counted != 0; }
  // Missile camera sequence: the flight screen installs it; without it no
  // sequence starts.
  struct CameraHooks {
    bool (*sequenceRunning)() = nullptr;
    void (*startSequence)(Missile* missile) = nullptr;
  };
  static void setCameraHooks(const CameraHooks& hooks);

 private:
  static void makeTypeResources(int32_t type);
  // Target, side and pilot number from the launcher (launch and split).
  void takeLauncherAim(SpaceObject* owner);
  void split();
  // The first qualifying object of world list 0 (self-search).
  SpaceObject* search() const;
  bool insideCone(const Object* from, const Vector& forward, const SpaceObject* object, bool strict) const;

 public:
  // The missile lies within 60 degrees of straight behind the object.
  bool isBehind(const SpaceObject* target) const;
  // The side rule against the missile's side.
  bool hostile(const SpaceObject* target) const;

 private:

  int32_t typeIndex = -1;
  float rollValue = 0.0f;
  float damage = 0.0f;
  WatchPointer launcher;
  Timer lifetime;
  float lockTimer = 0.0f;
  Timer splitTimer;
  uint8_t counted = 0;
  uint8_t started = 0;
  int32_t lockState = kLockNone;
  Vector previousPosition;
};
