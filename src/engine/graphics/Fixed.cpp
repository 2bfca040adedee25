/*
 * Works out each elementary function in double precision: the 16.16 argument is widened, passed to
 * the standard maths function and converted back, so the cut to steps of 1/65536 falls on the
 * result alone.
 */
#include "engine/graphics/Fixed.h"

#include <cmath>

#include "engine/graphics/FloatToInt.h"

namespace {

// The input is read before the output is written, so out and in may be the same variable.
template <typename Function>
Fixed* applyFixed(Fixed* out, const Fixed* in, Function function) {
  *out = fixedFromDouble(function(fixedToDouble(*in)));
  return out;
}

}  // namespace

// 1.5 gives 98304; 32768.0 scales to 2^31, which does not fit, and gives INT32_MIN.
Fixed fixedFromDouble(double value) { return floatToInt(value * kFixedOne); }

Fixed* fixedSqrt(Fixed* out, const Fixed* in) {
  return applyFixed(out, in, [](double v) { return std::sqrt(v); });
}

Fixed* fixedSin(Fixed* out, const Fixed* in) {
  return applyFixed(out, in, [](double v) { return std::sin(v); });
}

Fixed* fixedCos(Fixed* out, const Fixed* in) {
  return applyFixed(out, in, [](double v) { return std::cos(v); });
}

Fixed* fixedTan(Fixed* out, const Fixed* in) {
  return applyFixed(out, in, [](double v) { return std::tan(v); });
}

Fixed* fixedAsin(Fixed* out, const Fixed* in) {
  return applyFixed(out, in, [](double v) { return std::asin(v); });
}

Fixed* fixedAcos(Fixed* out, const Fixed* in) {
  return applyFixed(out, in, [](double v) { return std::acos(v); });
}

Fixed* fixedAtan2(Fixed* out, const Fixed* y, const Fixed* x) {
  *out = fixedFromDouble(std::atan2(fixedToDouble(*y), fixedToDouble(*x)));
  return out;
}
