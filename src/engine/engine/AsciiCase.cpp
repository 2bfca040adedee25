/*
 * Compares folded bytes pairwise until a difference, a shared NUL or the count ends it.
 */
#include "engine/engine/AsciiCase.h"

int compareNoCaseN(const char* a, const char* b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const auto ca = static_cast<unsigned char>(asciiToLower(a[i]));
    const auto cb = static_cast<unsigned char>(asciiToLower(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
  return 0;
}

int compareNoCase(const char* a, const char* b) {
  // Converts to the largest size_t, so equal strings stop only at their NUL.
  return compareNoCaseN(a, b, static_cast<size_t>(-1));
}
