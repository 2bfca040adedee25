// Whether this build hands every heap and pool block to the C heap (the
// sanitizer build, GAME_HEAP_PASSTHROUGH), for the memory tests that need
// the private heap's own addresses or chunks carved from it.
#pragma once

#include <gtest/gtest.h>

#ifdef GAME_HEAP_PASSTHROUGH
inline constexpr bool kPassthrough = true;
#else
inline constexpr bool kPassthrough = false;
#endif

// Skips the test in the passthrough build, saying what it needs.
#define SKIP_IN_PASSTHROUGH(needs) \
  if (kPassthrough) GTEST_SKIP() << needs
