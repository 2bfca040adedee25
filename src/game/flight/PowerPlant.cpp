/*
 * Keeps the systems in parallel arrays, indexed in the order they were added, and turns the
 * current output into a charge for each of them every step. A system has to be added before it can
 * be fixed or given a share, because those calls look the pointer up first. update then reads the
 * shares that setShare keeps in balance.
 */
#include "game/flight/PowerPlant.h"

#include <algorithm>

#include "engine/engine/Iff.h"
#include "game/flight/PoweredSystem.h"

PowerPlant::PowerPlant() = default;

PowerPlant::PowerPlant(Iff& iff) {
  maxOutput = iff.readFloat();
  output = maxOutput;
  rate = iff.readFloat();
}

void PowerPlant::reset(float maximum, float newRate) {
  maxOutput = maximum;
  output = maximum;
  rate = newRate;
  ratio = 1.0f;
  count = 0;
  enginesIndex = gunsIndex = shieldsIndex = -1;
  for (int32_t i = 0; i < kMaxSystems; ++i) {
    fixed[i] = 0;
    shares[i] = 0.0f;
    systems[i] = nullptr;
  }
}

int32_t PowerPlant::indexOf(const PoweredSystem* system) const {
  for (int32_t i = 0; i < count; ++i) {
    if (systems[i] == system) return i;
  }
  return -1;
}

bool PowerPlant::addSystem(PoweredSystem* system) {
  if (system == nullptr || count >= kMaxSystems) return false;
  const int32_t index = count++;
  systems[index] = system;
  fixed[index] = 0;
  shares[index] = index == 0 ? 1.0f : 0.0f;
  if (system->type == SYSTEM_ENGINES) enginesIndex = index;
  if (system->type == SYSTEM_GUNS) gunsIndex = index;
  if (system->type == SYSTEM_SHIELDS) shieldsIndex = index;
  return true;
}

int32_t PowerPlant::fixSystem(PoweredSystem* system) {
  const int32_t index = indexOf(system);
  if (index < 0) return count;
  fixed[index] = 1;
  return index;
}

float PowerPlant::getShare(PoweredSystem* system) const {
  const int32_t index = indexOf(system);
  return index >= 0 ? shares[index] : 0.0f;
}

void PowerPlant::setShare(PoweredSystem* system, float share) {
  const int32_t index = indexOf(system);
  if (index < 0 || count == 1) return;
  share = std::clamp(share, 0.0f, 1.0f);
  float others = 0.0f;
  int32_t n = 0;
  for (int32_t j = 0; j < count; ++j) {
    if (j == index || fixed[j]) continue;
    others += shares[j];
    n += 1;
  }
  // With every other system fixed nobody could give or take the difference.
  if (n == 0) return;
  const float old = shares[index];
  // The gain is capped at what the others hold. Raising 0.5 to 0.8 against 0.3 and 0.2 gives a
  // difference of -0.3, leaving 0.12 and 0.08, so the sum stays 1.
  if (share - old > others) share = old + others;
  const float difference = old - share;
  for (int32_t j = 0; j < count; ++j) {
    if (j == index || fixed[j]) continue;
    if (others <= 0.0f) {
      // Proportions are undefined when the others hold nothing: lowering 1.0 to 0.4 beside two
      // empty systems gives each of them 0.3.
      shares[j] += difference / float(n);
    } else {
      shares[j] += shares[j] / others * difference;
    }
  }
  shares[index] = share;
}

void PowerPlant::addShare(PoweredSystem* system, float delta) {
  if (indexOf(system) < 0) return;
  setShare(system, getShare(system) + delta);
}

void PowerPlant::restore(float amount) { output = std::min(output + amount, maxOutput); }

void PowerPlant::update(float dt) {
  ratio = maxOutput > 0.0f ? output / maxOutput : 0.0f;
  // The negated test also stops a NaN ratio, which would fail a plain "<= 0" check.
  if (!(ratio > 0.0f)) return;
  for (int32_t i = 0; i < count; ++i) systems[i]->charge(dt, shares[i] * ratio);
}
