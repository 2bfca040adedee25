/*
 * Picks the plant or system most in need of repair and mends it a little each step. Charging fills
 * the level, update empties it, and chooseEntry rebuilds the list from the owner's present state,
 * so no choice carries over between steps.
 */
#include "game/flight/RepairSystem.h"

#include "engine/engine/Iff.h"
#include "game/flight/PowerPlant.h"
#include "game/flight/PoweredObject.h"

namespace {

int32_t plantSeverity(float fraction) {
  if (fraction < RepairSystem::kDestroyedBelow) return RepairSystem::kDestroyed;
  if (fraction < RepairSystem::kBadlyDamagedBelow) return RepairSystem::kBadlyDamaged;
  // A plant counts as whole from two thirds of its output, a system only at full integrity: at 0.8
  // the plant is left alone while a system is still mended.
  if (fraction < RepairSystem::kPlantDamagedBelow) return RepairSystem::kDamaged;
  return RepairSystem::kWhole;
}

int32_t systemSeverity(float fraction) {
  if (fraction < RepairSystem::kDestroyedBelow) return RepairSystem::kDestroyed;
  if (fraction < RepairSystem::kBadlyDamagedBelow) return RepairSystem::kBadlyDamaged;
  if (fraction < 1.0f) return RepairSystem::kDamaged;
  return RepairSystem::kWhole;
}

}  // namespace

RepairSystem::RepairSystem() { setCurve(SYSTEM_REPAIR, kCurveCapacity, kCurveRate, kCurveRate, kCurveRate); }

// The curve and type come from the default constructor; the file supplies only the integrity
// limits.
RepairSystem::RepairSystem(Iff& iff) : RepairSystem() {
  if (!iff.enterChunk()) return;
  maxIntegrity = iff.readFloat();
  integrity = maxIntegrity;
  minIntegrity = iff.readFloat();
  iff.exitChunk();
}

// The curve's three points are equal, so the rate is 10 at every power and one charge fills the
// level of 10.
void RepairSystem::charge(float, float power) { fill(rate(power)); }

int32_t RepairSystem::chooseEntry() {
  listCount = 0;
  if (owner == nullptr) return -1;
  if (PowerPlant* plant = owner->getPowerPlant()) {
    Entry& entry = list[listCount++];
    entry.isPlant = 1;
    entry.type = SYSTEM_UNTYPED;
    // A plant without a maximum counts as destroyed.
    entry.fraction = plant->maxOutput > 0.0f ? plant->output / plant->maxOutput : 0.0f;
    entry.severity = plantSeverity(entry.fraction);
  }
  // The plant and the seven type numbers 0 to 6 make at most eight entries, exactly the list's
  // size.
  for (int32_t t = SYSTEM_REPAIR; t <= SYSTEM_UNTYPED && listCount < kListSize; ++t) {
    PoweredSystem* system = owner->getSystem(SystemType(t));
    if (system == nullptr) continue;
    Entry& entry = list[listCount++];
    entry.isPlant = 0;
    entry.type = SystemType(t);
    entry.fraction = system->integrityFraction();
    entry.severity = systemSeverity(entry.fraction);
  }
  int32_t chosen = -1;
  for (int32_t i = 0; i < listCount; ++i) {
    const Entry& entry = list[i];
    if (entry.severity == kDestroyed || entry.severity == kWhole) continue;
    // Strictly greater, so among merely damaged entries the first listed is kept, which puts the
    // plant ahead of the systems.
    if (chosen < 0 || entry.severity > list[chosen].severity) {
      chosen = i;
    } else if (entry.severity == kBadlyDamaged && list[chosen].severity == kBadlyDamaged &&
               entry.fraction <= list[chosen].fraction) {
      chosen = i;
    }
  }
  return chosen;
}

void RepairSystem::update(float dt) {
  // Written as negated tests so that a NaN also stops the repair.
  if (!(integrity > 0.0f) || !(level > 0.0f)) return;
  // The energy is spent before the choice, so it is gone even when nothing needs mending.
  drawUpTo(level);
  const int32_t chosen = chooseEntry();
  if (chosen < 0) return;
  const float amount = repairRate * dt;
  if (list[chosen].isPlant) {
    // The owner can't be null here, since chooseEntry answers -1 without one.
    owner->getPowerPlant()->restore(amount);
  } else if (PoweredSystem* system = owner->getSystem(list[chosen].type)) {
    system->repair(amount);
  }
}
