// ShieldSystem (system type 2): two pools, front and rear, that share one
// total capacity and soak up damage before the armour and the hull. Each
// step the energy the plant charged is spread over the pools (half to each,
// the overflow of one to the other, the rest lost); a hit goes to the pool
// facing it (front when the direction's z is above 0) and what the pool
// cannot hold passes on. A stopped hit plays a sample by how full the pool
// still is (51, 50, 49) and shows the flash.
//
// FSHD (the Iff inside it): the system chunk; {front level, rear level, an
// unused float}; {effect appearance name, size} ("NULL": no flash; the size
// is raised to the owner's radius + 2). The file's levels set the balance
// (front / total) and the capacities follow the balance, so a file's front
// level always fits its pool. Untrusted: negative or non-finite levels or
// size are fatal reports "ShieldSystem::ShieldSystem - (DB) ...".
// Saved state: the six floats from front capacity to balance (24 bytes);
// a load whose values are not finite, negative, or whose capacities do not
// add up to the total with the balance's share is a fatal report and leaves
// the shields as they were.
// Main thread only.
#pragma once

#include <cstdint>

#include "game/flight/PoweredSystem.h"

class ShieldEffect;
class Vector;

class ShieldSystem : public PoweredSystem {
 public:
  static constexpr int32_t kSaveBytes = 24;
  static constexpr float kEffectMargin = 2.0f;
  static constexpr int32_t kSampleLow = 49;
  static constexpr int32_t kSampleMiddle = 50;
  static constexpr int32_t kSampleHigh = 51;
  static constexpr float kHighFraction = 0.66f;
  static constexpr float kMiddleFraction = 0.33f;
  static constexpr const char* kNoEffect = "NULL";

  ShieldSystem(PoweredObject* owner, Iff& iff);
  ~ShieldSystem() override;

  void charge(float dt, float power) override;
  void update(float dt) override;
  void save(Iff& iff) override;
  void load(Iff& iff) override;

  // The part of the amount the pool facing the direction did not stop.
  float absorb(float amount, const Vector& direction);
  void setBalance(float ratio);
  void showHit(const Vector& direction);

  ShieldEffect* getEffect() const { return effect; }

  float frontCapacity = 0.0f;
  float rearCapacity = 0.0f;
  float totalCapacity = 0.0f;
  float frontLevel = 0.0f;
  float rearLevel = 0.0f;
  float balance = 0.0f;

 private:
  ShieldEffect* effect = nullptr;
};
