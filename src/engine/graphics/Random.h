// Random numbers. Every random choice of the game draws 0 to 32767 from one
// linear congruential recurrence:
//     seed = seed * 214013 + 2531011 (modulo 2^32), result (seed >> 16) & 0x7fff
// The process-wide generator stands where the C library's rand stood (its
// range differs on this platform, so the library's is never used): the
// platform start-up seeds it once from the time, and code that used rand()
// calls randomNumber(). A RandomGenerator owns its seed, so that its owner
// can replay a sequence (an asteroid belt comes out the same every time).
//
// The process-wide generator is meant for the main thread; calls from other
// threads are safe but interleave the sequence.
#pragma once

#include <cstdint>

// The largest number of the generator; users scale with it (r / 32767).
constexpr int kRandomMax = 32767;

class RandomGenerator {
 public:
  uint32_t seed = 1;

  constexpr RandomGenerator() = default;
  constexpr explicit RandomGenerator(uint32_t seed) : seed(seed) {}

  // Advances the seed and answers 0 to 32767.
  constexpr int next() {
    seed = seed * 214013u + 2531011u;
    return static_cast<int>((seed >> 16) & 0x7fffu);
  }
};

// The process-wide generator, seed 1 until seeded.
void seedRandom(uint32_t seed);
int randomNumber();

// A value from [min(a, b), max(a, b)] in 256 even steps, both ends included,
// drawn from the process-wide generator.
float randomFloat(float a, float b);
