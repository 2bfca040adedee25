// CAsteroidBelt: lays the records of an asteroid belt into the field
// manager's grid along a Bezier spline of up to 10 control points. The
// mission's sector loader makes one per belt, calls init (point 0 and the
// parameters), addControlPoint for the further points, populate, and
// destroys it; the belt itself keeps nothing once populated.
//
// Each asteroid is tried up to 101 times at random offsets within the
// radius of its spline sample (the belt's own generator, seeded from the
// low 15 bits of the belt's seed, so a belt comes out the same every run);
// a point whose neighbourhood stays full gets a warning and no asteroid.
//
// Belt parameters come from mission data (untrusted): a radius of 0 or
// less and a control point outside 0..9 (0 only when allowed) are fatal
// reports (should one return, the belt makes nothing or ignores the
// point); a belt larger than the record pool makes what fits and warns.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Random.h"
#include "engine/graphics/Spline.h"

class Vector;

class CAsteroidBelt {
 public:
  static constexpr int32_t kControlPoints = 10;
  static constexpr int32_t kAttempts = 101;

  CAsteroidBelt();
  ~CAsteroidBelt();
  CAsteroidBelt(const CAsteroidBelt&) = delete;
  CAsteroidBelt& operator=(const CAsteroidBelt&) = delete;

  void init(float x, float y, float z, int32_t count, int32_t seed, int32_t radius, int32_t p1, int32_t p2,
            int32_t p3);
  void addControlPoint(int32_t index, float x, float y, float z, bool allowFirst);
  void populate();
  // True when an asteroid was placed near the point.
  bool createAsteroid(const Vector& point);

  int32_t getCount() const { return count; }
  int32_t getRadius() const { return radius; }
  const Spline& getSpline() const { return spline; }
  const RandomGenerator& getGenerator() const { return random; }

 private:
  Spline spline;
  int32_t count = 0;
  int32_t seed = 0;
  int32_t radius = 0;
  int32_t parameter1 = 0;
  int32_t parameter2 = 0;
  int32_t parameter3 = 0;
  RandomGenerator random{1};
};
