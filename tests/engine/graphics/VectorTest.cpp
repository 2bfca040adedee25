/*
 * Checks a three-component vector: its constants, arithmetic, normalizing, angles, perpendiculars
 * and random draws. Several tests run a table of inputs and expected results through one method.
 * The random tests seed the process-wide generator first, because the vector methods draw from it
 * and their results depend on its place in the sequence.
 */
#include "engine/graphics/Vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/graphics/Random.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

void expectNear(const Vector& expected, const Vector& actual, float tolerance = 1e-6f) {
  EXPECT_NEAR(expected.x, actual.x, tolerance);
  EXPECT_NEAR(expected.y, actual.y, tolerance);
  EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// Exact comparison, for results that must carry no rounding error.
void expectEq(const Vector& expected, const Vector& actual) {
  EXPECT_EQ(expected.x, actual.x);
  EXPECT_EQ(expected.y, actual.y);
  EXPECT_EQ(expected.z, actual.z);
}

TEST(VectorTest, ConstantsAreTheUnitAxes) {
  struct Case {
    const Vector& constant;
    Vector expected;
  };
  const Case cases[] = {
      {Vector::zero, {0, 0, 0}},      {Vector::unitX, {1, 0, 0}},     {Vector::unitY, {0, 1, 0}},
      {Vector::unitZ, {0, 0, 1}},     {Vector::negUnitX, {-1, 0, 0}}, {Vector::negUnitY, {0, -1, 0}},
      {Vector::negUnitZ, {0, 0, -1}},
  };
  for (const Case& c : cases) {
    expectEq(c.expected, c.constant);
  }
  static_assert(Vector::unitX.cross(Vector::unitY).z == 1.0f, "constants are usable at compile time");
  expectEq(Vector::zero, Vector());
}

TEST(VectorTest, ArithmeticInPlace) {
  Vector v(1, 2, 3);
  v += Vector(10, 20, 30);
  expectEq({11, 22, 33}, v);
  v -= Vector(1, 2, 3);
  expectEq({10, 20, 30}, v);
  v *= 0.5f;
  expectEq({5, 10, 15}, v);
  v /= 5.0f;
  expectNear({1, 2, 3}, v);
  v.negate();
  expectNear({-1, -2, -3}, v);
  EXPECT_FLOAT_EQ(14.0f, v.lengthSquared());
}

TEST(VectorTest, DistanceIsSquared) {
  // The differences are 3, 4 and 0, so the result is 9 + 16 = 25 and not the length 5.
  EXPECT_FLOAT_EQ(25.0f, Vector::distance(Vector(1, 1, 1), Vector(4, 5, 1)));
  EXPECT_FLOAT_EQ(0.0f, Vector::distance(Vector(7, 8, 9), Vector(7, 8, 9)));
}

// A vector that is too short returns false and keeps its value, so a caller has to look at the
// result before relying on unit length. A length of 0.0002 is already enough to be scaled to 1.
TEST(VectorTest, Normalize) {
  struct Case {
    Vector in;
    bool result;
    Vector out;
  };
  const Case cases[] = {
      {{0.00005f, 0, 0}, false, {0.00005f, 0, 0}},  // below 0.0001: left as it was
      {{0, 0, 0}, false, {0, 0, 0}},
      {{3, 4, 0}, true, {0.6f, 0.8f, 0}},
      {{0, 0, -2}, true, {0, 0, -1}},
      {{0.0002f, 0, 0}, true, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    Vector v = c.in;
    EXPECT_EQ(c.result, v.normalize()) << c.in.x << " " << c.in.y << " " << c.in.z;
    expectNear(c.out, v);
  }
}

TEST(VectorTest, DotArray) {
  const Vector normals[] = {{1, 0, 0}, {0, 2, 0}, {1, 1, 1}};
  // The fourth slot is a guard: with a count of 3 it must keep its -1.
  float dots[4] = {-1, -1, -1, -1};
  Vector(3, 4, 5).dotArray(normals, dots, 3);
  EXPECT_FLOAT_EQ(3.0f, dots[0]);
  EXPECT_FLOAT_EQ(8.0f, dots[1]);
  EXPECT_FLOAT_EQ(12.0f, dots[2]);
  EXPECT_EQ(-1.0f, dots[3]);

  float untouched = -1;
  Vector(3, 4, 5).dotArray(normals, &untouched, 0);
  EXPECT_EQ(-1.0f, untouched);
}

// Heading is measured from +z towards +x, and pitch is positive downwards. A vertical vector has
// no horizontal direction and gives heading 0. For (1, -1, 1) the horizontal length is sqrt(2), so
// the pitch is atan2(1, sqrt(2)), about 0.615.
TEST(VectorTest, HeadingAndPitch) {
  struct Case {
    Vector v;
    float heading;
    float pitch;
  };
  const Case cases[] = {
      {{0, 0, 1}, 0, 0},
      {{1, 0, 0}, kPi / 2, 0},
      {{-1, 0, 0}, -kPi / 2, 0},
      {{0, 0, -1}, kPi, 0},
      {{0, 1, 0}, 0, -kPi / 2},
      {{0, -1, 0}, 0, kPi / 2},
      {{1, -1, 1}, kPi / 4, std::atan2(1.0f, std::sqrt(2.0f))},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(c.heading, c.v.heading(), 1e-6f);
    EXPECT_NEAR(c.pitch, c.v.pitch(), 1e-6f);
  }
}

// The cross product is taken with whichever of unitX and unitY lies farther from v, so it does not
// vanish for a non-zero v. The result is not normalized: (2, -3, 0) gives a vector of length 3.
TEST(VectorTest, Perpendicular) {
  struct Case {
    Vector v;
    Vector expected;
  };
  const Case cases[] = {
      {{1, 0, 0}, {0, 0, 1}},   // v x unitY
      {{0, 1, 0}, {0, 0, -1}},  // closer to y: v x unitX
      {{0, 0, 1}, {-1, 0, 0}},  // a tie takes v x unitY
      {{2, -3, 0}, {0, 0, 3}},     // closer to y: (2, -3, 0) x unitX
  };
  for (const Case& c : cases) {
    Vector out;
    Vector::perpendicular(out, c.v);
    expectNear(c.expected, out);
    EXPECT_FLOAT_EQ(0.0f, out.dot(c.v));
  }
}

TEST(VectorTest, RandomUnitDrawsTwoNumbersAndHasUnitLength) {
  seedRandom(0);
  Vector v;
  v.randomUnit();
  // The first two numbers of seed 0 are 38 and 7719.
  EXPECT_FLOAT_EQ(2.0f * 38 / 32767 - 1, v.z);
  EXPECT_NEAR(1.0f, v.lengthSquared(), 1e-5f);
  // The third number of seed 0 comes next, so randomUnit drew exactly two.
  EXPECT_EQ(21238, randomNumber());

  for (int i = 0; i < 1000; ++i) {
    v.randomUnit();
    EXPECT_NEAR(1.0f, v.lengthSquared(), 1e-5f);
  }
}

TEST(VectorTest, RandomStaysInsideTheBall) {
  seedRandom(7);
  for (float radius : {120.0f, 1.0f, -3.0f}) {
    for (int i = 0; i < 1000; ++i) {
      Vector v;
      Vector& result = v.random(radius);
      EXPECT_EQ(&v, &result);
      // Comparing squares also suits the radius of -3, which bounds the draw as 3 would.
      EXPECT_LE(v.lengthSquared(), radius * radius);
    }
  }
}

TEST(VectorTest, RandomOfADegenerateRadiusIsZero) {
  // A radius that is not finite would never land a draw inside the ball.
  for (float radius : {0.0f, INFINITY, -INFINITY, NAN}) {
    // Starts away from zero, so the test fails if random leaves the vector untouched.
    Vector v(1, 2, 3);
    v.random(radius);
    expectEq(Vector::zero, v);
  }
}

}  // namespace
