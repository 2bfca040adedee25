/*
 * Checks quaternions against known values and against the turns that Xform makes. Components go x,
 * y, z, w, with w the scalar part, and the identity is (0, 0, 0, 1). The multiplication test also
 * fixes the rule that the result may be written over either factor, and the rotate helper relies
 * on it. Tolerance 0 is used where whole numbers make the arithmetic exact.
 */
#include "engine/graphics/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/graphics/Xform.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Compares component by component, so q and -q differ here although they stand for the same turn.
void expectNear(const Quaternion& expected, const Quaternion& actual, float tolerance = 1e-6f) {
  EXPECT_NEAR(expected.x, actual.x, tolerance);
  EXPECT_NEAR(expected.y, actual.y, tolerance);
  EXPECT_NEAR(expected.z, actual.z, tolerance);
  EXPECT_NEAR(expected.w, actual.w, tolerance);
}

// v turned by q: the vector part of q (v, 0) q*.
Vector rotate(const Quaternion& q, const Vector& v) {
  Quaternion conjugate;
  // The conjugate undoes q only when q has unit length; with another length the result would also
  // be scaled.
  conjugate.set(-q.x, -q.y, -q.z, q.w);
  Quaternion t;
  // multiply returns the quaternion it wrote to, so t is both a factor and the target of the
  // second product.
  q.multiply(Quaternion(v.x, v.y, v.z, 0), &t)->multiply(conjugate, &t);
  return Vector(t.x, t.y, t.z);
}

TEST(QuaternionTest, IdentityAndSet) {
  expectNear({0, 0, 0, 1}, Quaternion::identity, 0);
  expectNear(Quaternion::identity, Quaternion(), 0);
  Quaternion q;
  q.set(1, 2, 3, 4);
  expectNear({1, 2, 3, 4}, q, 0);
}

TEST(QuaternionTest, FromAxisAngle) {
  struct Case {
    Vector axis;
    float angle;
    Quaternion expected;
  };
  // Sine and cosine of an eighth turn, since a quaternion holds half the angle: a quarter turn
  // about y is (0, h, 0, h).
  const float h = std::sqrt(0.5f);
  const Case cases[] = {
      {{0, 0, 0}, 1.0f, {0, 0, 0, 1}},  // no axis: the identity
      {{0, 0, 2}, kPi, {0, 0, 1, 0}},   // the axis need not be unit length
      {{0, 3, 0}, kPi / 2, {0, h, 0, h}},
      {{1, 0, 0}, 0, {0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    Quaternion q;
    q.fromAxisAngle(c.axis, c.angle);
    expectNear(c.expected, q);
    expectNear(c.expected, Quaternion(c.axis, c.angle));
  }
}

TEST(QuaternionTest, MultiplyIsTheHamiltonProduct) {
  const Quaternion i(1, 0, 0, 0), j(0, 1, 0, 0), k(0, 0, 1, 0), one(0, 0, 0, 1);
  struct Case {
    Quaternion a, b, product;
  };
  // Swapping i and j flips the sign, so the order of factors is tested. In the last case w is 4 x
  // 8 - 1 x 5 - 2 x 6 - 3 x 7 = -6.
  const Case cases[] = {
      {i, j, k},
      {j, i, {0, 0, -1, 0}},
      {j, k, i},
      {k, i, j},
      {i, i, {0, 0, 0, -1}},
      {one, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {{1, 2, 3, 4}, {5, 6, 7, 8}, {24, 48, 48, -6}},
  };
  for (const Case& c : cases) {
    Quaternion out;
    EXPECT_EQ(&out, c.a.multiply(c.b, &out));
    expectNear(c.product, out, 0);
    // Into either factor.
    Quaternion a = c.a;
    // A product that stored x before reading it for the other components would go wrong here.
    a.multiply(c.b, &a);
    expectNear(c.product, a, 0);
    Quaternion b = c.b;
    c.a.multiply(b, &b);
    expectNear(c.product, b, 0);
  }
}

TEST(QuaternionTest, RotationsAgreeWithTransforms) {
  const float angle = 0.8f;
  struct Case {
    Vector axis;
    void (Xform::*rotate)(float);
  };
  const Case cases[] = {
      {Vector::unitX, &Xform::rotateX},
      {Vector::unitY, &Xform::rotateY},
      {Vector::unitZ, &Xform::rotateZ},
  };
  // Three different lengths, none zero, so a swapped axis or a wrong sign shows.
  const Vector v(0.3f, -2, 5);
  for (const Case& c : cases) {
    Xform m;
    (m.*c.rotate)(angle);
    Vector expected;
    m.rotateVector(v, expected);
    const Vector turned = rotate(Quaternion(c.axis, angle), v);
    EXPECT_NEAR(expected.x, turned.x, 1e-5f);
    EXPECT_NEAR(expected.y, turned.y, 1e-5f);
    EXPECT_NEAR(expected.z, turned.z, 1e-5f);
  }
}

TEST(QuaternionTest, ProductComposesRotations) {
  // Two quarter turns about y make a half turn.
  Quaternion quarter(Vector::unitY, kPi / 2);
  Quaternion half;
  quarter.multiply(quarter, &half);
  expectNear(Quaternion(Vector::unitY, kPi), half);
}

}  // namespace
