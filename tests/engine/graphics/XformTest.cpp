/*
 * Checks a 3 by 4 affine transform stored as twelve floats, row by row: its rotations, products,
 * inverses, clip codes and frames built from axes. Columns 0 to 2 hold the object's x, y and z
 * axes, with z as forward, and column 3, elements 3, 7 and 11, holds the position. Several tests
 * start from one oblique transform, where swapped rows, columns or signs show up. Many results are
 * compared with a second route to the same answer, such as two transforms in turn against their
 * product.
 */
#include "engine/graphics/Xform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

void expectNear(const Vector& expected, const Vector& actual, float tolerance = 1e-5f) {
  EXPECT_NEAR(expected.x, actual.x, tolerance);
  EXPECT_NEAR(expected.y, actual.y, tolerance);
  EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// A tolerance of 0 demands equal numbers, for results that must be plain copies or come from the
// same arithmetic.
void expectNear(const Xform& expected, const Xform& actual, float tolerance = 1e-5f) {
  for (int i = 0; i < 12; ++i) {
    EXPECT_NEAR(expected.m[i], actual.m[i], tolerance) << "element " << i;
  }
}

// An axis of the frame: its elements lie four apart because storage runs by rows.
Vector column(const Xform& x, int c) { return Vector(x.m[c], x.m[4 + c], x.m[8 + c]); }

Xform fromRows(const float (&elements)[12]) {
  Xform x;
  x.copyFrom(elements);
  return x;
}

// A rigid transform that is neither axis-aligned nor at the origin.
Xform sampleTransform() {
  Xform x;
  x.rotateY(0.7f);
  x.rotateX(-0.3f);
  x.rotateZ(1.9f);
  // The position is written straight into the last column; the rotations change the first three
  // columns alone.
  x.m[3] = 10;
  x.m[7] = -20;
  x.m[11] = 35;
  return x;
}

TEST(XformTest, DefaultIsTheIdentity) {
  const float rows[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  float copied[12];
  Xform().copyTo(copied);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(rows[i], copied[i]);
    EXPECT_EQ(rows[i], Xform::identity.m[i]);
  }
  Xform x = sampleTransform();
  // The sample has a non-zero position, so setIdentity has to clear the last column as well.
  x.setIdentity();
  expectNear(Xform::identity, x, 0);
}

TEST(XformTest, CopyIsRowByRowAndPositionIsTheLastColumn) {
  const float rows[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const Xform x = fromRows(rows);
  Vector position;
  Vector forward;
  x.getPosition(position);
  x.getForward(forward);
  expectNear({4, 8, 12}, position, 0);
  expectNear({3, 7, 11}, forward, 0);
}

// A quarter turn shows the direction of the rotations: about x, the y axis goes to z; about y, the
// z axis goes to x; about z, the x axis goes to y. The table holds member pointers so that one
// loop can run the three methods.
TEST(XformTest, ElementaryRotationsOfTheIdentity) {
  struct Case {
    void (Xform::*rotate)(float);
    Vector x, y, z;  // the columns afterwards
  };
  const Case cases[] = {
      {&Xform::rotateX, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
      {&Xform::rotateY, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},  // forward turns to +x
      {&Xform::rotateZ, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    Xform x;
    x.m[3] = 5;
    (x.*c.rotate)(kPi / 2);
    expectNear(c.x, column(x, 0));
    expectNear(c.y, column(x, 1));
    expectNear(c.z, column(x, 2));
    EXPECT_EQ(5.0f, x.m[3]);
  }
}

TEST(XformTest, RotationsTurnAboutTheObjectsOwnAxes) {
  // R * Rx(a): the elementary matrix multiplies on the right.
  const float a = 0.4f;
  const float c = std::cos(a);
  const float s = std::sin(a);
  struct Case {
    void (Xform::*rotate)(float);
    float rows[12];
  };
  const Case cases[] = {
      {&Xform::rotateX, {1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0}},
      {&Xform::rotateY, {c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0}},
      {&Xform::rotateZ, {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0}},
  };
  for (const Case& k : cases) {
    const Xform start = sampleTransform();
    Xform expected;
    // The elementary matrix has no translation, so the comparison also requires that turning keeps
    // the position of start.
    expected.multiply(start, fromRows(k.rows));
    Xform turned = start;
    (turned.*k.rotate)(a);
    expectNear(expected, turned);
  }
}

TEST(XformTest, MultiplyComposesAffineMaps) {
  const Xform a = sampleTransform();
  Xform b;
  b.rotateX(1.1f);
  b.m[3] = -4;
  b.m[7] = 2;
  b.m[11] = 9;

  Xform identityTimesB;
  identityTimesB.multiply(Xform::identity, b);
  expectNear(b, identityTimesB, 0);

  Xform ab;
  // ab applies b first and then a, which the two separate steps on p confirm.
  ab.multiply(a, b);
  const Vector p(3, -7, 2);
  Vector viaB, viaBoth, direct;
  b.transformPoint(p, viaB);
  a.transformPoint(viaB, viaBoth);
  ab.transformPoint(p, direct);
  expectNear(viaBoth, direct, 1e-4f);

  // The product may be written over either factor.
  Xform intoA = a;
  // The factors must be read before the result overwrites them; tolerance 0 asks for the same
  // numbers as a separate result gives.
  intoA.multiply(intoA, b);
  expectNear(ab, intoA, 0);
  Xform intoB = b;
  intoB.multiply(a, intoB);
  expectNear(ab, intoB, 0);
}

TEST(XformTest, InverseUndoesTheTransform) {
  const Xform m = sampleTransform();
  Xform inverse;
  inverse.setInverse(m);

  Xform product;
  product.multiply(m, inverse);
  expectNear(Xform::identity, product, 1e-5f);
  product.multiply(inverse, m);
  expectNear(Xform::identity, product, 1e-5f);

  // Inverting in place gives the same.
  Xform inPlace = m;
  inPlace.setInverse(inPlace);
  expectNear(inverse, inPlace, 0);
}

TEST(XformTest, PointsAndVectorsRoundTrip) {
  const Xform m = sampleTransform();
  const Vector points[] = {{0, 0, 0}, {1, 2, 3}, {-50, 0.25f, 1000}};
  for (const Vector& p : points) {
    Vector out, back;
    m.transformPoint(p, out);
    m.inverseTransformPoint(out, back);
    expectNear(p, back, 1e-3f);

    // rotateVector leaves out the translation, so its result is that of transformPoint less the
    // position.
    m.rotateVector(p, out);
    Vector moved;
    m.transformPoint(p, moved);
    expectNear(moved - Vector(m.m[3], m.m[7], m.m[11]), out, 1e-3f);
    m.inverseRotateVector(out, back);
    expectNear(p, back, 1e-3f);

    // In place.
    Vector v = p;
    // Input and output are the same vector, so its old components must be read before new ones are
    // stored.
    m.transformPoint(v, v);
    m.inverseTransformPoint(v, v);
    expectNear(p, v, 1e-3f);
  }
}

TEST(XformTest, InverseTransformPointSubtractsTheTranslationFirst) {
  Xform m;
  m.rotateY(kPi / 2);
  m.m[3] = 10;
  Vector out;
  // (10, 0, 5) less the position (10, 0, 0) is (0, 0, 5). Its dot products with the turned axes
  // (0, 0, -1), (0, 1, 0) and (1, 0, 0) are -5, 0 and 0.
  m.inverseTransformPoint(Vector(10, 0, 5), out);
  // 5 ahead in the parent frame lies along the object's own -x axis.
  expectNear({-5, 0, 0}, out);
}

// The far, right and top planes count as outside, so z = 100, or x = z, sets a bit. A point behind
// the eye can carry several bits: for (5, 5, -2), z is below near and both x and y exceed z, which
// gives near, right and top.
TEST(XformTest, ClipOutcodes) {
  struct Case {
    Vector point;
    uint8_t code;
  };
  // Identity transform, near 1, far 100, scales 1: the volume |x|, |y| < z.
  const Case cases[] = {
      {{0, 0, 10}, 0},
      {{0, 0, 0.5f}, Xform::kClipNear},
      {{0, 0, 100}, Xform::kClipFar},
      {{10, 0, 10}, Xform::kClipRight},
      {{-10.5f, 0, 10}, Xform::kClipLeft},
      {{-10, 0, 10}, 0},  // the left plane is exclusive
      {{0, 10, 10}, Xform::kClipTop},
      {{0, -11, 10}, Xform::kClipBottom},
      {{5, 5, -2}, Xform::kClipNear | Xform::kClipRight | Xform::kClipTop},
  };
  for (const Case& c : cases) {
    Vector out;
    // Starts as junk, so the test fails if the code is merged into the old value instead of
    // stored.
    uint8_t code = 0xee;
    const bool visible = Xform::identity.transformClip(&c.point, &out, 1, 1, 100, 1, 1, &code);
    EXPECT_EQ(c.code, code) << c.point.x << " " << c.point.y << " " << c.point.z;
    EXPECT_EQ(c.code == 0, visible);
  }
}

TEST(XformTest, ClipScalesAndTransformsFirst) {
  Xform m;
  m.m[11] = 10;  // moves the points 10 ahead
  const Vector in[] = {{4, 0, 0}, {0, 6, 0}};
  Vector out[2];
  uint8_t codes[2];
  // x * 3 >= 10 leaves by the right; y * 1.5 < 10 stays.
  EXPECT_FALSE(m.transformClip(in, out, 1, 1, 100, 3, 1.5f, codes));
  EXPECT_EQ(Xform::kClipRight, codes[0]);
  // The output is the transformed point without the scales, which serve the clip test alone.
  expectNear({4, 0, 10}, out[0]);
  EXPECT_TRUE(m.transformClip(in + 1, out + 1, 1, 1, 100, 3, 1.5f, codes + 1));
  EXPECT_EQ(0, codes[1]);
}

TEST(XformTest, ClipOfASet) {
  const Vector allNear[] = {{0, 0, 0.1f}, {5, 0, 0.2f}, {-3, 1, -4}};
  Vector out[3];
  uint8_t codes[3];
  // The result is false when the codes have a bit in common. These three points share the near
  // bit, so no part of the set can be in view.
  EXPECT_FALSE(Xform::identity.transformClip(allNear, out, 3, 1, 100, 1, 1, codes));
  for (uint8_t code : codes) {
    EXPECT_TRUE(code & Xform::kClipNear);
  }

  const Vector oneInside[] = {{0, 0, 0.1f}, {0, 0, 50}, {-3, 1, -4}};
  // The middle point has code 0, which leaves no bit common to the set.
  EXPECT_TRUE(Xform::identity.transformClip(oneInside, out, 3, 1, 100, 1, 1, codes));

  // Outside, but not all beyond one plane: may be visible.
  const Vector straddling[] = {{-50, 0, 10}, {50, 0, 10}};
  EXPECT_TRUE(Xform::identity.transformClip(straddling, out, 2, 1, 100, 1, 1, codes));

  // An empty set is not visible, and with a count of 0 the null pointers are not read.
  EXPECT_FALSE(Xform::identity.transformClip(nullptr, nullptr, 0, 1, 100, 1, 1, nullptr));
}

TEST(XformTest, LookAtDerivesOneMissingAxis) {
  const Vector x = Vector::unitX;
  const Vector y = Vector::unitY;
  const Vector z = Vector::unitZ;
  struct Case {
    const Vector* x;
    const Vector* y;
    const Vector* z;
  };
  // A null axis is worked out from the other two by a cross product: y x z, z x x or x x y. With
  // unit axes the outcome is the identity rotation in all four cases.
  const Case cases[] = {{nullptr, &y, &z}, {&x, nullptr, &z}, {&x, &y, nullptr}, {&x, &y, &z}};
  for (const Case& c : cases) {
    Xform m = sampleTransform();
    m.lookAt(c.x, c.y, c.z, false);
    for (int i = 0; i < 12; ++i) {
      // Elements 3, 7 and 11 are the position, which lookAt leaves as it was.
      EXPECT_NEAR(i % 4 == 3 ? sampleTransform().m[i] : Xform::identity.m[i], m.m[i], 1e-6f);
    }
  }
}

TEST(XformTest, LookAtWithTwoMissingAxesKeepsThoseColumns) {
  const Xform start = sampleTransform();
  Xform m = start;
  const Vector z(0, 0, 3);
  // One axis is not enough to derive the other two, so their columns stay. The given axis keeps
  // its length of 3, as no orthonormalizing is asked for.
  m.lookAt(nullptr, nullptr, &z, false);
  expectNear(column(start, 0), column(m, 0), 0);
  expectNear(column(start, 1), column(m, 1), 0);
  expectNear(z, column(m, 2), 0);
}

TEST(XformTest, LookAtOrthonormalizesOnRequest) {
  // Facing a target up and to the right, keeping the world's up.
  Vector direction(1, 1, 1);
  direction.normalize();
  Xform m;
  // unitY is not perpendicular to the direction, so up has to give way: forward stays as given,
  // while the up column tilts but still points upwards.
  m.lookAt(nullptr, &Vector::unitY, &direction, true);
  expectNear(direction, column(m, 2));
  EXPECT_NEAR(0.0f, column(m, 0).dot(column(m, 1)), 1e-6f);
  EXPECT_NEAR(1.0f, column(m, 0).lengthSquared(), 1e-5f);
  EXPECT_NEAR(1.0f, column(m, 1).lengthSquared(), 1e-5f);
  EXPECT_GT(column(m, 1).y, 0.0f);
}

TEST(XformTest, OrthonormalizeKeepsTheForwardDirection) {
  // The third column, (0, 0.3, 4), is the forward axis and is merely scaled to length 1; x and y
  // are adjusted to fit it. The last column, (7, 8, 9), must come through unchanged.
  const float skewed[12] = {2, 0.1f, 0, 7, 0.2f, 3, 0.3f, 8, 0, 0.1f, 4, 9};
  Xform m = fromRows(skewed);
  EXPECT_TRUE(m.orthonormalize());
  Vector forward(0, 0.3f, 4);
  forward.normalize();
  expectNear(forward, column(m, 2));
  for (int a = 0; a < 3; ++a) {
    EXPECT_NEAR(1.0f, column(m, a).lengthSquared(), 1e-5f);
    // (a + 1) % 3 pairs x with y, y with z and z with x.
    EXPECT_NEAR(0.0f, column(m, a).dot(column(m, (a + 1) % 3)), 1e-5f);
  }
  // A right-handed frame: x x y = z.
  expectNear(column(m, 2), column(m, 0).cross(column(m, 1)));
  expectNear({7, 8, 9}, Vector(m.m[3], m.m[7], m.m[11]), 0);
}

TEST(XformTest, OrthonormalizeOfADegenerateForward) {
  // A forward axis of length 0.00001 is too short to normalize, so there is no direction to build
  // the frame on and the call returns false.
  const float flat[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.00001f, 0};
  Xform m = fromRows(flat);
  EXPECT_FALSE(m.orthonormalize());
}

}  // namespace
