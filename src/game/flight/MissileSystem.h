// MissileSystem (system type 4): the missile launcher of a ship. It holds a
// stock per missile type on a left and a right hardpoint, a stock of
// decoys, and, while a type is selected, one targeting missile of that type
// (pooled, not in the world) whose lock decides whether a launch may go.
// The ship's control messages launch (13, 14), hold (15), throw a decoy
// (16) and select the next type (18); the cockpit and the AI read the
// selection, the stocks and the lock.
//
// FORM MISS of a ship's PSYS (the Iff inside it): the system chunk; DECY
// {int32 decoys}; the next chunk, any tag: {left hardpoint, right
// hardpoint} (a missing one keeps (-20, 0, 0) or (20, 0, 0) and warns);
// every further chunk, any tag: {int32 type, int32 count}; the highest type
// read is selected. Untrusted: a type outside 0..27 is the fatal report
// "MissileSystem invalid missile type (%i) in ship file", a negative count
// or decoy count a fatal report "MissileSystem::MissileSystem - (DB) ...";
// stocks add up without overflowing.
//
// Before Missile::install no type can be selected (the stocks are kept).
// Launches never fail fatally: a launch that the missile pool or world
// list 2 cannot take makes no missile and keeps the stock. Types from the
// AI or a script are checked before they index the stocks. Owned by its
// ship. Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Vector.h"
#include "game/flight/PoweredSystem.h"
#include "platform/win95/Clock.h"

class Iff;
class Missile;
class Ship;

class MissileSystem : public PoweredSystem {
 public:
  static constexpr int32_t kTypeCount = 28;
  static constexpr float kNoTypeRefirePeriod = 666.0f;
  static constexpr Vector kDefaultLeft{-20.0f, 0.0f, 0.0f};
  static constexpr Vector kDefaultRight{20.0f, 0.0f, 0.0f};
  // Control messages read from the owner's queue.
  static constexpr int32_t kMessageLaunch = 13;
  static constexpr int32_t kMessageLaunchOther = 14;
  static constexpr int32_t kMessageHold = 15;
  static constexpr int32_t kMessageDecoy = 16;
  static constexpr int32_t kMessageNextType = 18;
  // The decoy: thrown from (0, 0, -10), with seven chaff effects of kind 3
  // and sound effect 48.
  static constexpr Vector kDecoyOffset{0.0f, 0.0f, -10.0f};
  static constexpr int32_t kChaffEffect = 3;
  static constexpr int32_t kChaffCount = 7;
  static constexpr int32_t kDecoySound = 48;

  MissileSystem();
  MissileSystem(Ship* ship, Iff& iff);
  ~MissileSystem() override;

  bool selectMissile(int32_t type);
  void selectNextMissile();
  bool hasMissiles(int32_t type) const;
  void addMissiles(int32_t type, int32_t count);
  void reload();
  void fire(float dt);
  void launchDecoy();

  void charge(float dt, float power) override;
  void update(float dt) override;
  void controlStep(float dt) override;

  // ShipHooks::reloadMissiles: the ship's missile system reloads.
  static void reloadShip(Ship* ship);
  // The ship's missile system, or null.
  static MissileSystem* of(Ship* ship);

  int32_t getCurrentType() const { return currentType; }
  Missile* getTargetingMissile() const { return targetingMissile; }
  bool isPresent(int32_t type) const { return valid(type) && present[type] != 0; }
  int32_t getCapacity(int32_t type) const { return valid(type) ? capacityOf[type] : 0; }
  int32_t getLeft(int32_t type) const { return valid(type) ? leftCount[type] : 0; }
  int32_t getRight(int32_t type) const { return valid(type) ? rightCount[type] : 0; }
  // Left + right.
  int32_t getRemaining(int32_t type) const;
  int32_t getDecoyCount() const { return decoyCount; }
  void setDecoyCount(int32_t count) { decoyCount = count; }
  const Vector& getLeftPoint() const { return leftPoint; }
  const Vector& getRightPoint() const { return rightPoint; }
  const Timer& getRefireTimer() const { return refire; }
  bool isReadyToFire() const { return readyToFire != 0; }
  float getLaunchRequest() const { return launchRequest; }
  float getHoldRequest() const { return holdRequest; }

 private:
  static bool valid(int32_t type) { return type >= 0 && type < kTypeCount; }
  // The type becomes current with a new targeting missile; the text names
  // the operation in the fatal report of a missing one.
  bool makeCurrent(int32_t type, const char* fatalText);
  void readHardpoints(Ship* ship, Iff& iff);

  int32_t currentType = -1;
  Missile* targetingMissile = nullptr;
  uint8_t present[kTypeCount] = {};
  int32_t capacityOf[kTypeCount] = {};
  int32_t leftCount[kTypeCount] = {};
  int32_t rightCount[kTypeCount] = {};
  Vector leftPoint = kDefaultLeft;
  Vector rightPoint = kDefaultRight;
  Timer refire;
  uint8_t readyToFire = 1;
  float launchRequest = 0.0f;
  float holdRequest = 0.0f;
  int32_t decoyCount = 0;
};
