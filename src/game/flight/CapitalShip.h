// CapitalShip: a large powered ship read from a FORM CAPS file (type 31). It
// is hit and destroyed part by part: components (bridges, engines, hangars,
// launchers), shield emitters and turrets are child objects at hardpoints of
// its appearance. A dead part is exploded and replaced by its wreck in the
// ship's next step; the ship dies in the step it has no bridge and no engine
// left, and then every remaining part dies within 4 s.
//
// Rules callers rely on:
// - At most 15 components, 15 emitters, 32 turrets and 10 docking points;
//   more in a file is a fatal report, as are explosion types outside 0..27,
//   unknown part tags and docking chunks that are not seven vectors.
// - The arrays keep the file's order when parts are removed; pointers to a
//   part are valid until the step in which it is destroyed (hold them in a
//   WatchPointer across steps).
// - One turret thinks per step, taken in turn by the turret cursor.
// - The hull is solid: an object that touches it without touching a part is
//   bounced off unharmed (a bullet vanishes), and no response routine runs.
// - A file whose FORM COMP holds no component gets burning fires at the
//   hardpoints instead, and then dies in its first step (no bridge, no
//   engine), as the game has always done.
// Main thread only.
#pragma once

#include <cstdint>

#include "game/flight/PoweredControl.h"
#include "game/flight/PoweredObject.h"

class CapitalShipComponent;
class ChildObject;
class ShieldEmitter;
class Turret;

class CapitalShip : public PoweredObject {
 public:
  static constexpr int32_t kMaxComponents = 15;
  static constexpr int32_t kMaxTurrets = 32;
  static constexpr int32_t kMaxEmitters = 15;
  static constexpr int32_t kMaxDockingPoints = 10;
  static constexpr int32_t kDockingPointBytes = 7 * 12;
  static constexpr int32_t kExplosionTypes = 28;
  // getStatusId: whole, damaged.
  static constexpr int32_t kStatusWhole = 45;
  static constexpr int32_t kStatusDamaged = 46;
  // The damage of ramming the hull.
  static constexpr float kRamDamage = 50.0f;
  static constexpr float kInertiaFactor = 0.4f;
  // The fires of a ship whose COMP is empty, by hardpoint index modulo 4.
  static constexpr int32_t kFireLooks = 4;

  using DockingPoint = PoweredControl::DockingPoint;

  // Reads the FORM CAPS of that name in the ship files (none: an empty ship).
  CapitalShip(const char* fileName, uint32_t id);
  ~CapitalShip() override;

  // This object for 31, else PoweredObject's answer.
  Object* asType(int32_t code) override;
  void beginFrame(float dt) override;
  bool alter(float dt) override;
  int32_t hitTest(CollisionQuery* query) override;
  // Chunk CSHP: the SpaceObject part, then each powered system's.
  void save(Iff& iff, bool asChunk) override;
  bool load(Iff& iff, bool asChunk) override;
  void takeDamage(const Vector& hitPoint, const DamageRecord& record) override;
  // Ramming the hull: 50 points to the other object, the ship as source.
  void hit(Object* other, const Vector& direction) override;

  // The FORM CAPS readers; the parts' readers answer false after a fatal
  // report (which returns only under the fuzzer).
  void load(Iff& iff);
  bool loadComponents(Iff& iff);
  bool loadTurrets(Iff& iff);

  int32_t getComponentCount() const { return componentCount; }
  CapitalShipComponent* getComponent(int32_t i) const;
  int32_t getTurretCount() const { return turretCount; }
  Turret* getTurret(int32_t i) const;
  int32_t getEmitterCount() const { return emitterCount; }
  ShieldEmitter* getEmitter(int32_t i) const;
  int32_t getTurretCursor() const { return turretCursor; }

  // Categories 0..3 count the components of that kind, 4 and 5 the turrets
  // of that kind, 6 the emitters; anything else answers 0.
  int32_t countComponents(int32_t category) const;
  // The first component of kind 0..3, else null.
  CapitalShipComponent* getComponentOfKind(int32_t kind) const;

  // Target cycling over the parts (null starts the walk).
  Object* nextSubtarget(Object* current) const;
  Object* nextPartTarget(Object* current) const;
  // Components only, wrapping; an object that is not one gives null.
  Object* nextComponent(Object* current) const;
  Object* prevComponent(Object* current) const;
  bool findComponent(const Object* object, int32_t* index) const;
  int32_t getStatusId() const;

  // Explodes the part and leaves its wreck in its place (the part is
  // destroyed and taken out of its array).
  void destroyPart(ChildObject* part);

  int32_t getDockingPointCount() const { return dockingPointCount; }
  const DockingPoint* getDockingPoints() const { return dockingPoints; }
  const DockingPoint* getDockingPoint(int32_t i) const;

  bool isDead() const { return dead != 0; }
  uint32_t getSecondTypeNumber() const { return secondType; }
  uint32_t getThirdTypeNumber() const { return thirdType; }
  const char* getFileName() const { return fileName; }

  // The capital-ship hooks of the flight code (docking points, the docking
  // priority of the collision pass); called with the game's modules.
  static void install();
  static void remove();

 private:
  // Explodes the part, hangs its wreck on the ship, destroys the part.
  void replaceByWreck(ChildObject* part);
  // Replaces the dead parts of one array and closes it up in order; the
  // cursor (may be null) keeps pointing at the same survivor.
  void removeDead(ChildObject** parts, int32_t* count, int32_t* cursor);
  bool readExplosions(Iff& iff);
  bool readDocking(Iff& iff);
  void addFires();
  // The turret of the file's form (the turret code builds it).
  ChildObject* makeTurret(int32_t turretType, Iff& iff);
  void dieWithParts();

  char* fileName = nullptr;
  uint32_t secondType = 0;
  int32_t componentCount = 0;
  ChildObject* components[kMaxComponents] = {};
  int32_t turretCount = 0;
  ChildObject* turrets[kMaxTurrets] = {};
  int32_t turretCursor = 0;
  int32_t emitterCount = 0;
  ChildObject* emitters[kMaxEmitters] = {};
  int32_t dockingPointCount = 0;
  DockingPoint dockingPoints[kMaxDockingPoints] = {};
  uint32_t thirdType = 0;
  uint8_t dead = 0;
};
