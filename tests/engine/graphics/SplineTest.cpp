/*
 * Checks a curve that is shaped by control points and read back as a table of samples. Points go
 * into numbered slots with setPoint, then buildTable evaluates the curve, and getTablePoint gives
 * access to the samples. The expected values are those of a Bezier curve over the points from slot
 * 0 up to the first unset slot. Samples lie at t = i / samples, so t = 1 is not reached.
 */
#include "engine/graphics/Spline.h"

#include <gtest/gtest.h>

namespace {

TEST(SplineTest, TwoPointsGiveEvenSamplesShortOfTheEnd) {
  Spline spline(10);
  spline.setPoint(0, 0, 0, 0);
  spline.setPoint(1, 10, 0, 0);
  spline.buildTable(5);
  ASSERT_EQ(5, spline.getTableSize());
  const float expected[] = {0, 2, 4, 6, 8};
  for (int i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(expected[i], spline.getTablePoint(i)->x);
    EXPECT_EQ(0.0f, spline.getTablePoint(i)->y);
    EXPECT_EQ(0.0f, spline.getTablePoint(i)->z);
  }
}

TEST(SplineTest, AGapEndsTheActivePoints) {
  Spline spline(5);
  spline.setPoint(0, 0, 0, 0);
  spline.setPoint(1, 10, 0, 0);
  // Slot 2 stays unset, so this point does not count; if it did, sample 4 would have a y other
  // than 0.
  spline.setPoint(3, 500, 500, 500);
  spline.buildTable(5);
  EXPECT_EQ(2, spline.getActiveCount());
  EXPECT_FLOAT_EQ(8.0f, spline.getTablePoint(4)->x);
  EXPECT_EQ(0.0f, spline.getTablePoint(4)->y);
}

TEST(SplineTest, EvenlySpacedPointsGiveAStraightEvenCurve) {
  // The Bernstein weights of evenly spaced points sum to (n-1) t, for every
  // degree: this checks the binomial coefficients.
  for (int n = 1; n <= 10; ++n) {
    Spline spline(10);
    for (int i = 0; i < n; ++i) {
      spline.setPoint(i, static_cast<float>(i), 1, -2);
    }
    const int samples = 8;
    spline.buildTable(samples);
    EXPECT_EQ(n, spline.getActiveCount());
    for (int s = 0; s < samples; ++s) {
      const Vector& p = *spline.getTablePoint(s);
      EXPECT_NEAR((n - 1) * static_cast<float>(s) / samples, p.x, 1e-4f) << "n " << n << " s " << s;
      // y and z are the same in all the points, so they stay constant only if the weights sum to
      // 1.
      EXPECT_NEAR(1.0f, p.y, 1e-5f);
      EXPECT_NEAR(-2.0f, p.z, 1e-5f);
    }
  }
}

TEST(SplineTest, QuadraticCurve) {
  Spline spline(3);
  spline.setPoint(0, 0, 0, 0);
  spline.setPoint(1, 4, 8, 0);
  spline.setPoint(2, 8, 0, 4);
  spline.buildTable(2);
  // t = 0 is the first point; t = 1/2 weighs the points 1/4, 1/2, 1/4.
  EXPECT_EQ(0.0f, spline.getTablePoint(0)->x);
  // x is 0/4 + 4/2 + 8/4 = 4, y is 8/2 = 4 and z is 4/4 = 1.
  EXPECT_FLOAT_EQ(4.0f, spline.getTablePoint(1)->x);
  EXPECT_FLOAT_EQ(4.0f, spline.getTablePoint(1)->y);
  EXPECT_FLOAT_EQ(1.0f, spline.getTablePoint(1)->z);
}

TEST(SplineTest, SetPointOverwritesAndIgnoresSlotsOutsideTheSpline) {
  Spline spline(2);
  spline.setPoint(0, 1, 1, 1);
  spline.setPoint(0, 3, 4, 5);
  spline.setPoint(2, 9, 9, 9);
  spline.setPoint(-1, 9, 9, 9);
  // A single sample lies at t = 0, which is the first point itself.
  spline.buildTable(1);
  EXPECT_EQ(1, spline.getActiveCount());
  EXPECT_EQ(3.0f, spline.getTablePoint(0)->x);
  EXPECT_EQ(4.0f, spline.getTablePoint(0)->y);
  EXPECT_EQ(5.0f, spline.getTablePoint(0)->z);
}

TEST(SplineTest, RebuildingReplacesTheTable) {
  Spline spline(4);
  spline.setPoint(0, 0, 0, 0);
  spline.setPoint(1, 10, 0, 0);
  spline.buildTable(10);
  EXPECT_EQ(10, spline.getTableSize());
  spline.buildTable(2);
  EXPECT_EQ(2, spline.getTableSize());
  EXPECT_FLOAT_EQ(5.0f, spline.getTablePoint(1)->x);
  // A count of zero or less leaves an empty table, not the previous one.
  for (int samples : {0, -3}) {
    spline.buildTable(samples);
    EXPECT_EQ(0, spline.getTableSize());
  }
}

TEST(SplineTest, WithoutPointsEverySampleIsTheOrigin) {
  Spline spline(3);
  spline.buildTable(3);
  EXPECT_EQ(0, spline.getActiveCount());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(0.0f, spline.getTablePoint(i)->lengthSquared());
  }
  // A spline without slots ignores setPoint, and its table can still be built.
  Spline empty(0);
  empty.setPoint(0, 1, 2, 3);
  empty.buildTable(1);
  EXPECT_EQ(0, empty.getActiveCount());
}

}  // namespace
