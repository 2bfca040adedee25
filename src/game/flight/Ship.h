// Ship (object type 29): the fighter-class flight object, a powered object
// whose whole make-up is read from one ship file, a FORM SHIP in the "ships"
// directory: appearance, cockpit, AI maneuver lists, mass, hit points, power
// plant, powered systems, armour, spinning parts, explosions and damage
// sparks. The table file "ship.iff" numbers the 29 ship types so that a ship
// can be made by type number; load it once (loadTypeTable) before that.
//
// Per world step a ship charges and updates its systems (beginFrame), runs
// their control steps and its damage sparks (alter). Damage passes through
// the shields, then the armour, then the hull; the player's ship flashes the
// cockpit blue, red and red for each stage.
//
// Maneuvers are kept by name and made through ShipHooks::createManeuver
// when it is installed (a name it does not know, and a name past the 20 of
// a list, is passed over with a warning); PSYS GUNS and FORM TLST are
// passed over with a warning, and a ship without FORM SHIP takes its
// control from ShipHooks::defaultControl.
//
// Ship files are untrusted: beyond the fatal texts of the file format, a
// ship type outside the table, an explosion type outside 0..27 (the
// armour-hit one too), a missing required block, and masses, hit points or spark values that are not
// finite are fatal reports "Ship::load %s - (DB) ..." naming the file.
// Main thread only.
#pragma once

#include <cstdint>

#include "game/flight/PoweredObject.h"
#include "platform/win95/Clock.h"

class Armor;
class Engines;
class Maneuver;
class ShieldSystem;
class Turret;

class Ship : public PoweredObject {
 public:
  static constexpr int32_t kTypeCount = 29;
  static constexpr int32_t kManeuverLists = 6;
  static constexpr int32_t kMaxManeuvers = 20;
  static constexpr int32_t kMaxTurrets = 6;
  static constexpr int32_t kExplosionTypes = 28;
  static constexpr uint32_t kPictureBase = 905;
  static constexpr float kDefaultHitPoints = 200.0f;
  static constexpr float kDefaultPlantOutput = 100.0f;
  static constexpr float kInertiaFactor = 0.4f;
  static constexpr float kDegrees = 0.017453292f;
  static constexpr float kCollisionDamage = 50.0f;
  static constexpr int32_t kSparkEffect = 6;
  static constexpr int32_t kPowerupEffect = 73;
  static constexpr int32_t kPowerupString = 193;
  static constexpr float kPowerupSeconds = 5.0f;
  static constexpr float kPowerupFlashSeconds = 0.3f;
  static constexpr float kShieldFlashSeconds = 0.1f;
  static constexpr float kArmorFlashSeconds = 0.15f;
  static constexpr float kHullFlashSeconds = 0.3f;
  static constexpr int32_t kFlashAlpha = 85;
  static constexpr int32_t kCommDamaged = 46;
  static constexpr int32_t kCommArmorLow = 44;
  static constexpr int32_t kCommFine = 45;
  static constexpr float kArmorLowFraction = 0.75f;
  static constexpr const char* kTypeTableFile = "ship";
  static constexpr const char* kManeuverTags[kManeuverLists] = {"ATTK", "MISL", "GUNS", "AVDF", "AVDC", "CHAS"};

  struct ManeuverList {
    int32_t count = 0;
    char* names[kMaxManeuvers] = {};
    Maneuver* maneuvers[kMaxManeuvers] = {};
  };

  // A damage spark: runs while the hull percent lies in [minimum, maximum].
  struct ShipSpark {
    float minPercent = 0.0f;
    float maxPercent = 0.0f;
    float offset[3] = {};
    float minDisplacement = 0.0f;
    float maxDisplacement = 0.0f;
    int32_t unused = 0;
    float minSize = 0.0f;
    float maxSize = 0.0f;
    float minLifetime = 0.0f;
    float maxLifetime = 0.0f;
    float minRoll = 0.0f;
    float maxRoll = 0.0f;
    float minInterval = 0.0f;
    float maxInterval = 0.0f;
    float countdown = 0.0f;
    ShipSpark* next = nullptr;
  };

  // The ship of the file (FT_SHIPS); the control must be null.
  Ship(const char* fileName, Control* control);
  // The ship of the table's entry.
  explicit Ship(int32_t typeIndex);
  // An empty ship for load (tests, tools).
  Ship();
  ~Ship() override;

  // This object for code 29, else PoweredObject's answer.
  Object* asType(int32_t code) override;
  // FORM SHIP at the Iff's position.
  void load(Iff& iff);
  // FORM TLST (the Iff inside it): one gun (GTUR) or missile (MTUR)
  // turret per inner form, at most kMaxTurrets, children of the ship.
  void loadTurrets(Iff& iff);
  Turret* getTurret(int32_t i) const { return i >= 0 && i < turretCount ? turrets[i] : nullptr; }

  void beginFrame(float dt) override;
  bool alter(float dt) override;
  // CHUNK SHIP: the space object's state, each system's, the armour's.
  void save(Iff& iff, bool asChunk) override;
  bool load(Iff& iff, bool asChunk) override;
  void onCollision(Object* other, const Vector* contact) override;
  // Shields, then armour, then hull.
  void takeDamage(const Vector& hitPoint, const DamageRecord& record) override;

  // "spawn%i" with the spawn counter; the id becomes the name's CRC.
  void assignSpawnName();
  void replenishMissilesAndFuel();
  int32_t getDamageReportComm() const;
  // Replaces (and frees) the armour.
  void setArmor(Armor* newArmor);
  void updatePowerup(float dt);
  // The last load step: engines, guns and shields, the first present at
  // share 1.0, the second 0.5, the third 1/3.
  void setPowerShares();

  // The ship table: "ship.iff" (FT_GAME "ship"), or a FORM LIST at the
  // Iff's position.
  static void loadTypeTable();
  static bool loadTypeTable(Iff& iff);
  static void freeTypeTable();
  static bool isTypeTableLoaded();
  // The entry's ship file name and its "TargetIds" string (null and -1
  // outside the table).
  static const char* getTypeFileName(int32_t typeIndex);
  static int32_t getTypeNameId(int32_t typeIndex);
  static int32_t getSpawnCounter();

  Armor* getArmor() const { return armor; }
  Engines* getEngines() const;
  ShieldSystem* getShields() const;
  const ManeuverList& getManeuvers(int32_t list) const { return maneuverLists[list]; }
  const ShipSpark* getSparks() const { return sparks; }
  const char* getCockpitName() const { return cockpitName; }
  const char* getFileName() const { return fileName; }

  int32_t typeIndex = 0;
  int32_t formationClass = 0;
  int32_t armorHitExplosion = 0;
  int32_t cockpitNumber = 0;
  int32_t turretCount = 0;
  int32_t turretTurn = 0;
  Turret* turrets[kMaxTurrets] = {};  // children of the ship: deleted with it
  int32_t powerupKind = 0;
  Timer powerupTimer;
  uint8_t newPowerup = 0;

 private:
  void open(const char* name);
  void loadDefaults();
  void readType(Iff& iff);
  void readManeuvers(Iff& iff);
  void readSystems(Iff& iff);
  void readParts(Iff& iff);
  void readExplosions(Iff& iff);
  void readSparks(Iff& iff);
  void runSparks(float dt);
  void emitSpark(ShipSpark& spark);
  // A fatal report naming the file and the place in it.
  void failAt(const Iff& iff, const char* what) const;
  // Seeks a required block (a fatal report when absent).
  bool require(Iff& iff, uint32_t tag, uint32_t flags);

  ManeuverList maneuverLists[kManeuverLists];
  Armor* armor = nullptr;
  char* cockpitName = nullptr;
  char* fileName = nullptr;
  ShipSpark* sparks = nullptr;
};
