// MultiShipControl: the control of a ship that releases other ships. It
// flies and fights as a fighter (FighterControl) and adds one of two roles,
// read from FORM MSMS of its ship file {i32 kind, i32 spawn type}:
//
// - kinds 0, 1, 2, a skerrit carrier: it watches one missile slot (the
//   selected one, slot 21 or slot 17). Once that slot is empty it launches
//   its three skerrits (ships of the spawn type, 120 degrees apart about
//   its forward axis, each under a new FighterControl on the skerrit
//   program), takes its spent appearance ("trirayb", "trirayt", "triraym")
//   and destroys itself 15 s later. A carrier destroyed earlier launches
//   them on destruction.
// - kind 3, a mother ship: when bound it makes seven sub-ships of the spawn
//   type, children that orbit it; each step one of them, in turn, fires
//   its guns at the first hostile ship within their range and 30 degrees of
//   its nose. Their guns draw no energy while they orbit. When the mother
//   is destroyed they are released into the world as fighters.
//
// Rules callers rely on:
// - Made unbound from the ship file name (an owner is fatal, as for every
//   space control); the kind must be 0..3 and the spawn type an entry of
//   the loaded ship table, else a fatal report "MultiShipControl - (DB)
//   ..." naming the file. The ship table must be loaded before.
// - The skerrit programs are name CRCs of script functions, found through
//   the script resolver when a skerrit or sub-ship needs them; a missing
//   one is fatal with the design's texts.
// - Skerrits made and sub-ships released during a world step (the steering
//   pass, a death in the alter or collision pass) are held by the control
//   and join the world (registry, world list, AI queue) at the start of its
//   next think, so no pass of the step that made them reaches them
//   halfway. Held craft still unjoined when the control goes are deleted
//   with it.
// - The sub-ships' orbit parts are multiplied by a random sign (+1 or -1
//   each), so about half of the orbits grow out to 3.5 times the mother's
//   radius (the design's factor was never positive and kept every orbit at
//   the mother's radius).
// - The watched slot of kind 0 with no missile type selected, and a carrier
//   without a missile system, count as empty.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/engine/WatchPointer.h"
#include "game/flight/FighterControl.h"
#include "game/flight/SpaceObject.h"
#include "platform/win95/Clock.h"

class CSFProgram;
class GunSystem;
class Ship;

class MultiShipControl : public FighterControl {
 public:
  // Kinds: three skerrit carriers, which differ in the slot they watch and
  // their weapon decisions, and the mother ship.
  static constexpr int32_t kFirstCarrierKind = 0;  // watches the selected slot
  static constexpr int32_t kTorpedoCarrierKind = 1;
  static constexpr int32_t kMineCarrierKind = 2;
  static constexpr int32_t kLastCarrierKind = 2;
  static constexpr int32_t kMotherShipKind = 3;
  static constexpr int32_t kSkerritCount = 3;
  static constexpr int32_t kSubShipCount = 7;
  static constexpr float kSelfDestructSeconds = 15.0f;
  static constexpr float kUnlimitedDamage = 3.4028235e38f;
  // The watched missile slots of kinds 1 and 2 (kind 0 watches the selected one).
  static constexpr int32_t kTorpedoSlot = 21;
  static constexpr int32_t kMineSlot = 17;
  static constexpr const char* kSpentAppearances[kLastCarrierKind + 1] = {"trirayb", "trirayt", "triraym"};
  // The pilot number of released craft: one of pilots 99 to 114.
  static constexpr int32_t kSpawnPilot = 129;
  static constexpr float kSkerritSpacing = 2.0943952f;  // 120 degrees
  static constexpr float kSkerritOffset = 4.0f;
  static constexpr float kMaxOrbitFactor = 3.5f;
  static constexpr float kGunCosine = 0.866f;
  static constexpr float kMinTargetDistance = 0.001f;

  struct SubShip {
    WatchPointer ship;  // holds the sub-ship as an Object*
    float growth = 0.0f;
    float yawRate = 0.0f;
    float pitchRate = 0.0f;
    float rollRate = 0.0f;
    float radius = 0.0f;
  };

  // The control of the ship file (FT_SHIPS) name; the owner must be null.
  explicit MultiShipControl(const char* shipFileName, Object* initialOwner = nullptr);
  ~MultiShipControl() override;

  // The fighter's binding; a mother ship makes its seven sub-ships.
  void SetOwner(Object* object) override;
  // Held craft join the world first, then the fighter's think.
  void think(float dt) override;
  // The carrier's watch and self-destruction or the mother's sub-ships,
  // then the fighter's steering.
  void applySteering() override;
  // Kinds 1 and 2 fire at random and launch their slot's weapon; kinds 0
  // and 3 decide as every powered ship.
  void fireWeapons(float aimCosine, float distance, SpaceObject* target) override;
  // Skerrits left are launched (carriers), sub-ships released (mother),
  // then PoweredControl's death.
  void onDestroyed(SpaceObject* killer) override;

  void attachSkerritProgram(uint32_t functionCrc);
  void attachSkerritDeathProgram(uint32_t functionCrc);
  void setPrimaryVDUId(int32_t id);
  void setSecondaryVDUId(int32_t id);

  int32_t getKind() const { return kind; }
  int32_t getSpawnType() const { return spawnType; }
  int32_t getSkerritsLeft() const { return skerritsLeft; }
  int32_t getPrimaryVDUId() const { return primaryVduId; }
  int32_t getSecondaryVDUId() const { return secondaryVduId; }
  uint32_t getSkerritProgram() const { return skerritProgram; }
  uint32_t getSkerritDeathProgram() const { return skerritDeathProgram; }
  const Timer& getSelfDestructTimer() const { return selfDestructTimer; }
  int32_t getSubShipCount() const { return subShipCount; }
  int32_t getCurrentSubShip() const { return currentSubShip; }
  // The sub-ship of a record (null once released or gone).
  Ship* getSubShip(int32_t index) const;
  const SubShip& getSubShipRecord(int32_t index) const { return subShips[index]; }
  // Skerrits made and sub-ships released, not in the world yet.
  int32_t getHeldCount() const { return heldCount; }
  Ship* getHeld(int32_t index) const { return index >= 0 && index < heldCount ? held[index] : nullptr; }

 private:
  // The watched slot holds nothing (count plus reserve 0).
  bool watchedSlotEmpty() const;
  void launchSkerrits();
  void makeSubShips();
  void releaseSubShips();
  void steerSubShips(float dt);
  // The current sub-ship's guns fire at the first hostile in their cone.
  void fireSubShipGuns(Ship* subShip, float dt);
  // A new FighterControl for the craft, handed over once, with a pilot.
  FighterControl* crewFor(Ship* craft);
  // The function image of the CRC through the resolver; null when missing.
  static uint32_t* findFunction(uint32_t crc, const char* objectName);
  void joinHeld();

  int32_t spawnType = 0;
  int32_t primaryVduId = SpaceObject::kDefaultVduId;
  int32_t secondaryVduId = SpaceObject::kDefaultVduId;
  uint32_t skerritProgram = 0;
  uint32_t skerritDeathProgram = 0;
  int32_t skerritsLeft = kSkerritCount;
  int32_t kind = 0;
  Timer selfDestructTimer{kSelfDestructSeconds, Timer::kPeriod};
  SubShip subShips[kSubShipCount];
  int32_t subShipCount = 0;
  int32_t currentSubShip = 0;
  // Skerrits and released sub-ships waiting for the next think.
  Ship* held[kSkerritCount + kSubShipCount] = {};
  int32_t heldCount = 0;
};
