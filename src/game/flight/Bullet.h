// Bullet: the projectile of a gun or turret. It flies straight at its
// type's speed for its type's lifetime and hits what the collision pass
// finds in its path; it carries no control.
//
// The 23 bullet types come once per game from the data file "bullet"
// (FORM BULL, one chunk per type, index = type number). The table is
// checked at install: a type whose number is not its index, whose speed is
// 0 or less, whose world list is outside 0..7, or whose appearance kind is
// unknown stops the game with a fatal report; so a bullet in flight never
// divides by its speed or reaches past the world lists. Every count and
// name of a chunk is checked against the chunk's length first.
//
// Bullets come from the pool "Bullet MBM" (1024 at once; a full pool is a
// fatal report) and go into world list 1. A list that is full refuses the
// bullet: the maker deletes it at once (spawn does that), so the block goes
// back to the pool.
//
// The shooter is held by a watch pointer (cleared when the shooter is
// destroyed); its registry pilot index stays in SpaceObject::pilotIndex,
// so damage can still name the shooter's pilot through
// ObjectRegistry::findByExtraId after the shooter is gone.
//
// Damage: the type's damage when the type has fixed damage or draws no
// energy per shot, else energy / energy per shot x damage.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/engine/WatchPointer.h"
#include "game/flight/SpaceObject.h"

class Appearance;
class Iff;
class Sound;
class Xform;

class Bullet : public SpaceObject {
 public:
  static constexpr int32_t kTypeCount = 23;
  static constexpr const char* kPoolName = "Bullet MBM";
  static constexpr int32_t kBlocksPerChunk = 256;
  static constexpr int32_t kMaxChunks = 4;
  static constexpr int32_t kWorldList = 1;
  static constexpr int32_t kMaxWorldList = 7;
  static constexpr float kMass = 0.0005f;
  static constexpr int32_t kDefaultNameId = 182;
  static constexpr const char* kFileName = "bullet";
  static constexpr int32_t kFileType = 6;
  static constexpr int32_t kSoundFileType = 10;
  static constexpr float kSpeedScale = 0.1f;
  static constexpr float kDegreesToRadians = 0.0174533f;
  // Appearance kinds of the file.
  static constexpr int32_t kAppearanceNamed = 0;
  static constexpr int32_t kAppearanceQuad = 1;
  // Damage flags: a set bit turns the layer off.
  static constexpr int32_t kNoShields = 1;
  static constexpr int32_t kNoArmor = 2;

  // Spin modes of init.
  static constexpr int32_t kSpinAsIs = 0;
  static constexpr int32_t kSpinReversed = 1;
  static constexpr int32_t kSpinBySide = 2;
  static constexpr int32_t kSpinNone = 3;

  // One entry of the type table.
  struct Type {
    int32_t number = -1;
    char* appearanceName = nullptr;  // kind 0 only
    float appearanceScale = 0.0f;    // kind 0: the scale; kind 1: the radius
    int32_t appearanceKind = 0;
    uint32_t materialId = 0;  // kind 1
    Appearance* appearance = nullptr;
    float lifetime = 0.0f;
    float speed = 0.0f;
    float spinRate = 0.0f;
    int32_t worldList = kWorldList;
    Sound* fireSound = nullptr;
    int32_t nameId = kDefaultNameId;
    float chargeValue = 0.0f;
    float energyPerShot = 0.0f;
    float damage = 0.0f;
    float refireDelay = 0.0f;
    int32_t fixedDamage = 0;
    int32_t damageFlags = 0;
    int32_t sampleNumber = 0;
  };

  // An empty bullet (type -1) for load.
  Bullet();
  // A bullet fired by a ship's gun from the offset in the shooter's frame.
  Bullet(int32_t type, float energy, SpaceObject* shooter, const Vector& shooterVelocity, const Vector& offset,
         int32_t spinMode);
  // A bullet fired by a turret from the hardpoint (in the turret's frame).
  Bullet(int32_t type, float energy, SpaceObject* turret, const Vector& shooterVelocity, const Xform& hardpoint,
         int32_t spinMode);
  ~Bullet() override;

  // This object for code 6, else SpaceObject's answer.
  Object* asType(int32_t code) override;

  // Makes a bullet and adds it to its world list; null when the list
  // refuses it (the bullet is deleted again).
  static Bullet* spawn(int32_t type, float energy, SpaceObject* shooter, const Vector& shooterVelocity,
                       const Vector& offset, int32_t spinMode);
  static Bullet* spawn(int32_t type, float energy, SpaceObject* turret, const Vector& shooterVelocity,
                       const Xform& hardpoint, int32_t spinMode);

  bool alter(float dt) override;
  // The damage of the bullet to the other object (its control first).
  void hit(Object* other, const Vector& direction) override;
  // Chunk BULL: type, shooter id, damage, then the space object's part.
  void save(Iff& iff, bool asChunk) override;
  // Reads the chunk only into a bullet whose type is still unset.
  bool load(Iff& iff, bool asChunk) override;

  // The shooter, or null once it was destroyed.
  Object* getShooter() const { return static_cast<Object*>(shooter.get()); }
  int32_t getType() const { return type; }
  float getDamage() const { return damage; }
  const Timer& getLife() const { return life; }

  // Pool and type table (Game install/remove): the file "bullet".
  static void install();
  // The same from an open file (tests, the fuzz target). False when a fatal
  // report returned; nothing is then installed.
  static bool install(Iff& iff);
  static void remove();
  static bool isInstalled();
  static int32_t poolUsedCount();
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);

  // The type's values; a type outside 0..22 answers the default.
  static int32_t getFixedDamage(int32_t type);    // 0
  static int32_t getTypeNameId(int32_t type);     // 182
  static float getChargeValue(int32_t type);      // 0
  static float getEnergyPerShot(int32_t type);    // 0
  static float getRefireDelay(int32_t type);      // 0
  static float getSpeed(int32_t type);            // 0
  static float getLifetime(int32_t type);         // 0
  // The entry, or null outside 0..22 or before install.
  static const Type* getTypeEntry(int32_t type);

  // The type's fire sound at the bullet (listener: the flight view).
  static void playFireSound(Bullet* bullet);
  // Loads the appearance and makes the fire sound where the entry has none.
  static void preloadType(int32_t type);
  // The listener of fire sounds (the object the flight view shows); the
  // player's ship (FlightHooks::playerShip) until the view module sets it.
  static void setListenerHook(Object* (*listener)());

 private:
  // The parts of init shared by both forms: type, appearance, life, spin,
  // damage. False (after the fatal report) for a bad type.
  bool setUp(int32_t newType, float energy, int32_t spinMode, float sideX);
  // Mass, registry pilot, statistics, watched flag.
  void finish(SpaceObject* from);
  void takeType(int32_t newType);

  int32_t type = -1;
  float damage = 0.0f;
  Timer life;
  WatchPointer shooter;
};
