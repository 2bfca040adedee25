/*
 * Checks the 16.16 fixed-point functions and conversions against literal results. One table drives
 * the one-argument functions through a pointer, while fixedAtan2 has a table of its own because it
 * takes two. Results are cut toward zero, not rounded, and a result that is NaN or out of range
 * comes out as INT32_MIN.
 */
#include "engine/graphics/Fixed.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Expected values worked out by hand: truncate(f(in / 65536) * 65536).
struct Case {
  const char* name;
  Fixed* (*function)(Fixed*, const Fixed*);
  Fixed in;
  Fixed out;
};
// 262144 is 4.0 and its root 131072 is 2.0. pi/2 would be 102943.7, so the input 102943 lies just
// below it, its sine just below 1, and the cut gives 65535 instead of 65536.
const Case kCases[] = {
    {"sqrt 4", fixedSqrt, 262144, 131072},
    {"sqrt 2", fixedSqrt, 131072, 92681},
    {"sqrt 0", fixedSqrt, 0, 0},
    {"sqrt -1", fixedSqrt, -65536, INT32_MIN},  // NaN
    {"sin pi/2", fixedSin, 102943, 65535},
    {"sin -pi/2", fixedSin, -102943, -65535},  // truncated toward zero
    {"sin 1", fixedSin, 65536, 55146},
    {"cos 0", fixedCos, 0, 65536},
    {"cos pi", fixedCos, 205887, -65535},
    {"tan pi/4", fixedTan, 51471, 65534},
    {"tan -pi/4", fixedTan, -51471, -65534},
    {"asin 1", fixedAsin, 65536, 102943},
    {"asin -1/2", fixedAsin, -32768, -34314},
    {"asin 2", fixedAsin, 131072, INT32_MIN},
    {"acos 1", fixedAcos, 65536, 0},
    {"acos -1", fixedAcos, -65536, 205887},
    {"acos 1/2", fixedAcos, 32768, 68629},
};

TEST(FixedTest, Functions) {
  for (const Case& c : kCases) {
    Fixed out = 12345;
    EXPECT_EQ(&out, c.function(&out, &c.in));
    EXPECT_EQ(c.out, out) << c.name;
    // In place.
    Fixed value = c.in;
    // Input and output may be the same variable, so a function has to read its input before it
    // writes.
    c.function(&value, &value);
    EXPECT_EQ(c.out, value) << c.name;
  }
}

TEST(FixedTest, Atan2TakesYThenX) {
  struct Atan2Case {
    Fixed y, x, out;
  };
  const Atan2Case cases[] = {
      {65536, 65536, 51471},
      {-65536, -65536, -154415},
      {0, -65536, 205887},
      {65536, 0, 102943},
      {0, 0, 0},
  };
  for (const Atan2Case& c : cases) {
    Fixed out = 12345;
    EXPECT_EQ(&out, fixedAtan2(&out, &c.y, &c.x));
    EXPECT_EQ(c.out, out) << c.y << " " << c.x;
  }
}

TEST(FixedTest, Conversions) {
  EXPECT_EQ(1.5, fixedToDouble(98304));
  EXPECT_EQ(-0.5, fixedToDouble(-32768));
  EXPECT_EQ(1.0 / 65536, fixedToDouble(1));

  struct Conversion {
    double value;
    Fixed fixed;
  };
  // Near the top, 32767.99999 * 65536 is 2147483647.3, which still cuts to the largest value.
  const Conversion cases[] = {
      {1.5, 98304},
      {-1.5, -98304},
      {1.0 / 65536 * 0.99, 0},       // below one step truncates to 0
      {-1.0 / 65536 * 1.5, -1},      // toward zero
      {32767.99999, 2147483647},
      {-32768.0, INT32_MIN},         // fits: the least value
      {32768.0, INT32_MIN},          // does not fit
      {-40000.0, INT32_MIN},
  };
  for (const Conversion& c : cases) {
    EXPECT_EQ(c.fixed, fixedFromDouble(c.value)) << c.value;
  }
}

}  // namespace
