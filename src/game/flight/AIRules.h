// The random draw and the side relations that every AI rule uses.
//
// Sides are 0 to 14: below 12 a faction, 12 neutral, 13 and 14 hostile to
// every faction. The relations are read from the first object's side s
// against the second's t:
//   isFriendly: s < 12 and t == s; or s > 12 and t > 12
//   isHostile:  s < 12 and t != s; or s > 12 and t < 12
// so side 12 sees nothing as friendly or hostile, and "not friendly" is not
// "hostile". isHostile(b, a) is also the rule by which an object b counts as
// hostile to an object a for targeting and the count queries.
// Main thread only (the draw takes the process-wide generator).
#pragma once

#include <cstdint>

class SpaceObject;

constexpr int32_t kNeutralSide = 12;
constexpr int32_t kSideCount = 15;

// The integer part of r * n / 32767 with r from the process-wide generator:
// 0 to n, n only when r is 32767. A coin toss comes up when aiRandom(2) is 0.
int32_t aiRandom(int32_t n);

bool isFriendlySide(int32_t s, int32_t t);
bool isHostileSide(int32_t s, int32_t t);
bool isFriendly(const SpaceObject* a, const SpaceObject* b);
bool isHostile(const SpaceObject* a, const SpaceObject* b);
