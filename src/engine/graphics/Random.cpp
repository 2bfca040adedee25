#include "engine/graphics/Random.h"

#include <atomic>

namespace {

// Constant-initialised: usable before main and after the heap is gone.
constinit std::atomic<uint32_t> processSeed{1};

// randomFloat keeps the low 8 bits: 256 steps.
constexpr int kRandomFloatMask = 255;

}  // namespace

void seedRandom(uint32_t seed) { processSeed.store(seed, std::memory_order_relaxed); }

int randomNumber() {
  RandomGenerator generator(processSeed.load(std::memory_order_relaxed));
  const int result = generator.next();
  processSeed.store(generator.seed, std::memory_order_relaxed);
  return result;
}

float randomFloat(float a, float b) {
  const float low = a < b ? a : b;
  const float high = a < b ? b : a;
  const int r = randomNumber() & kRandomFloatMask;
  return low + static_cast<float>(r) * (1.0f / kRandomFloatMask) * (high - low);
}
