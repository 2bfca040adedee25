/*
 * Checks that floatToInt cuts toward zero, gives INT32_MIN for NaN and for values outside the
 * int32 range, and raises no invalid-operation flag for NaN.
 */
#include "engine/graphics/FloatToInt.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

namespace {

TEST(FloatToIntTest, TruncatesOrGivesTheIndefiniteValue) {
  struct Case {
    double value;
    int32_t result;
  };
  // The cut comes before the range check: 2147483647.9 still fits, and 2147483648.0 is the first
  // value that does not.
  const Case cases[] = {
      {0.0, 0},
      {-0.0, 0},
      {1.9, 1},
      {-1.9, -1},
      {0.4999, 0},
      {2147483647.0, 2147483647},
      {2147483647.9, 2147483647},
      {2147483648.0, INT32_MIN},
      {-2147483648.0, INT32_MIN},
      {-2147483648.9, INT32_MIN},  // truncates to -2^31, which fits
      {-2147483649.0, INT32_MIN},
      {1e20, INT32_MIN},
      {-1e20, INT32_MIN},
      {std::numeric_limits<double>::infinity(), INT32_MIN},
      {-std::numeric_limits<double>::infinity(), INT32_MIN},
      {std::numeric_limits<double>::quiet_NaN(), INT32_MIN},
      {-std::numeric_limits<double>::quiet_NaN(), INT32_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.result, floatToInt(c.value)) << c.value;
  }
  // Floats promote exactly.
  EXPECT_EQ(16777216, floatToInt(16777216.0f));
  EXPECT_EQ(INT32_MIN, floatToInt(3e9f));
  EXPECT_EQ(-7, floatToInt(-7.75f));
}

TEST(FloatToIntTest, RaisesNoInvalidOperationForNaN) {
  // With the invalid-operation trap unmasked, a signalling compare would end
  // the program.
  std::feclearexcept(FE_ALL_EXCEPT);
  // volatile hides the value from the compiler, so the conversion happens at run time, where a
  // flag could be raised, and not at compile time.
  volatile double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(INT32_MIN, floatToInt(nan));
  EXPECT_EQ(0, std::fetestexcept(FE_INVALID));
}

}  // namespace
