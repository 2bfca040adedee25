/*
 * Stores energy and integrity for a ship system and turns a share of plant power into a recharge
 * rate. The charge, update and save hooks do nothing here, so a derived class overrides those it
 * needs. The rate uses only the fitted coefficients, so every change to the three given rates must
 * be followed by recomputeCurve.
 */
#include "game/flight/PoweredSystem.h"

#include <algorithm>

#include "engine/engine/Iff.h"

PoweredSystem::PoweredSystem(Iff& iff) {
  if (!iff.enterChunk()) return;
  maxIntegrity = iff.readFloat();
  integrity = maxIntegrity;
  minIntegrity = iff.readFloat();
  capacity = iff.readFloat();
  level = capacity;
  rateAtOne = iff.readFloat();
  rateAtThird = iff.readFloat();
  rateAtZero = iff.readFloat();
  iff.exitChunk();
  recomputeCurve();
}

void PoweredSystem::charge(float, float) {}

void PoweredSystem::update(float) {}

void PoweredSystem::controlStep(float) {}

void PoweredSystem::save(Iff&) {}

void PoweredSystem::load(Iff&) {}

void PoweredSystem::setCurve(SystemType systemType, float newCapacity, float rateAt0, float rateAt13, float rateAt1) {
  type = systemType;
  capacity = newCapacity;
  level = newCapacity;
  rateAtZero = rateAt0;
  rateAtThird = rateAt13;
  rateAtOne = rateAt1;
  recomputeCurve();
}

void PoweredSystem::recomputeCurve() {
  a0 = rateAtZero;
  // Solves the curve for its value at 1/3. Rates 0, 5 and 9 give a1 = (45 - 0 - 9) / 2 = 18 and a2
  // = -9, and rate(1/3) = 6 - 1 = 5.
  a1 = (9.0f * rateAtThird - 8.0f * rateAtZero - rateAtOne) / 2.0f;
  a2 = rateAtOne - rateAtZero - a1;
}

float PoweredSystem::draw(float amount) {
  // All or nothing: asking 5 of a level of 3 returns 0 and leaves the 3.
  if (amount > level) return 0.0f;
  level -= amount;
  return amount;
}

float PoweredSystem::drawUpTo(float amount) {
  const float taken = std::min(amount, level);
  level -= taken;
  return taken;
}

void PoweredSystem::damage(float amount) {
  integrity -= amount;
  integrity = std::max(integrity, minIntegrity);
  integrity = std::min(integrity, maxIntegrity);
}

void PoweredSystem::repair(float amount) { integrity = std::min(integrity + amount, maxIntegrity); }

float PoweredSystem::integrityFraction() const { return maxIntegrity > 0.0f ? integrity / maxIntegrity : 0.0f; }

void PoweredSystem::fill(float amount) { level = std::min(level + amount, capacity); }
