/*
 * Draws scaled random integers and compares sides; the object versions only fetch both sides and
 * pass them on.
 */
#include "game/flight/AIRules.h"

#include "engine/graphics/Random.h"
#include "game/flight/SpaceObject.h"

int32_t aiRandom(int32_t n) {
  // In 64 bits: r * n overflows 32 bits for n above 65538.
  return int32_t(int64_t(randomNumber()) * n / kRandomMax);
}

bool isFriendlySide(int32_t s, int32_t t) {
  if (s < kNeutralSide) return t == s;
  if (s > kNeutralSide) return t > kNeutralSide;
  return false;
}

// The relation is not symmetric: side 3 sees neutral 12 as hostile because 12 != 3, while 12 sees
// 3 as neither.
bool isHostileSide(int32_t s, int32_t t) {
  if (s < kNeutralSide) return t != s;
  if (s > kNeutralSide) return t < kNeutralSide;
  return false;
}

bool isFriendly(const SpaceObject* a, const SpaceObject* b) { return isFriendlySide(a->getSide(), b->getSide()); }

bool isHostile(const SpaceObject* a, const SpaceObject* b) { return isHostileSide(a->getSide(), b->getSide()); }
