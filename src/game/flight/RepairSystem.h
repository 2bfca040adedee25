// RepairSystem: the system that mends its owner. Each step that it has
// integrity and energy it spends its whole level (the energy only enables
// the repair) and mends one thing at its rate (10 integrity points a
// second): it lists the plant and every present system of types 0 to 6 with
// a severity (0 whole, 1 damaged, 2 badly damaged, 3 destroyed) and mends
// the worst one that is not destroyed, among badly damaged ones the one with
// the lowest fraction left (a later equal one wins). The plant is restored
// in output, a system in integrity. A plant or system whose maximum is 0
// counts as destroyed. Main thread only.
#pragma once

#include <cstdint>

#include "game/flight/PoweredSystem.h"

class RepairSystem : public PoweredSystem {
 public:
  static constexpr float kDefaultRate = 10.0f;
  static constexpr float kCurveCapacity = 10.0f;
  static constexpr float kCurveRate = 10.0f;
  static constexpr int32_t kListSize = 8;
  static constexpr float kDestroyedBelow = 0.001f;
  static constexpr float kBadlyDamagedBelow = 1.0f / 3.0f;
  static constexpr float kPlantDamagedBelow = 2.0f / 3.0f;

  enum Severity : int32_t { kWhole = 0, kDamaged = 1, kBadlyDamaged = 2, kDestroyed = 3 };

  struct Entry {
    int32_t isPlant = 0;
    SystemType type = SYSTEM_UNTYPED;
    int32_t severity = kWhole;
    float fraction = 0.0f;
  };

  RepairSystem();
  // Enters the next chunk: maximum integrity (integrity takes it too) and
  // minimum integrity.
  explicit RepairSystem(Iff& iff);

  // Adds rate(power) once a step (not scaled by the step length).
  void charge(float dt, float power) override;
  void update(float dt) override;

  // Rebuilds the list; answers the entry to mend, or -1.
  int32_t chooseEntry();
  int32_t getListCount() const { return listCount; }
  const Entry& getEntry(int32_t i) const { return list[i]; }

  float repairRate = kDefaultRate;

 private:
  Entry list[kListSize];
  int32_t listCount = 0;
};
