// Float to integer conversion as the original processor did it: truncation
// toward zero, and the "integer indefinite" value INT32_MIN for NaN and for
// every value whose truncation does not fit in 32 bits. A plain C++ cast of
// such a value is undefined; the data files and the arithmetic of the game
// both produce them.
//
// The range checks are quiet comparisons, so a NaN does not raise the
// invalid-operation trap when the floating-point mode has unmasked it. Indices
// are still range-checked by their users before they are converted.
#pragma once

#include <cmath>
#include <cstdint>

constexpr int32_t kFloatToIntIndefinite = INT32_MIN;

inline int32_t floatToInt(double value) {
  // Every truncation in (-2^31 - 1, 2^31) fits; a float promotes exactly.
  const bool fits = std::isgreater(value, -2147483649.0) && std::isless(value, 2147483648.0);
  // Only an in-range value may reach the conversion instruction: converting
  // NaN would raise the trap. The empty asm keeps the optimiser from seeing
  // through the select and converting the raw value before the branch.
  double safe = fits ? value : 0.0;
#if defined(__x86_64__) || defined(__i386__)
  __asm__("" : "+x"(safe));
#endif
  const int32_t truncated = static_cast<int32_t>(safe);
  return fits ? truncated : kFloatToIntIndefinite;
}
