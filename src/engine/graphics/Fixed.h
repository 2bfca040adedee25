// Fixed: 16.16 fixed point, a signed 32-bit integer holding value * 65536,
// and its elementary functions. Each takes its argument and writes its
// result through pointers and answers the output pointer; results are
// truncated toward zero, and a result that is NaN or does not fit (the
// square root of a negative number, the arc sine of 2) becomes INT32_MIN.
// Angles are radians.
#pragma once

#include <cstdint>

using Fixed = int32_t;

constexpr double kFixedOne = 65536.0;

constexpr double fixedToDouble(Fixed value) { return value / kFixedOne; }
// Truncates toward zero; NaN and out-of-range values give INT32_MIN.
Fixed fixedFromDouble(double value);

Fixed* fixedSqrt(Fixed* out, const Fixed* in);
Fixed* fixedSin(Fixed* out, const Fixed* in);
Fixed* fixedCos(Fixed* out, const Fixed* in);
Fixed* fixedTan(Fixed* out, const Fixed* in);
Fixed* fixedAsin(Fixed* out, const Fixed* in);
Fixed* fixedAcos(Fixed* out, const Fixed* in);
// out = atan2(y, x).
Fixed* fixedAtan2(Fixed* out, const Fixed* y, const Fixed* x);
