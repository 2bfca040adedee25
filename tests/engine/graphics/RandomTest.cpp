/*
 * Checks a seeded number generator, the process-wide functions that follow the same sequence, and
 * the floats drawn from it. One table of seeds and expected numbers drives both the object and the
 * global functions. The global state carries over between calls, so a test seeds it first unless
 * its starting state is the subject or the result does not depend on the number drawn.
 */
#include "engine/graphics/Random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

namespace {

// Expected numbers worked out from the recurrence by hand, not by this code.
struct Sequence {
  uint32_t seed;
  std::vector<int> numbers;
  // The full 32-bit state after the last number. A number shows bits 16 to 30 of it: 2368614256 >>
  // 16 is 36142, and without the top bit 3374. Comparing the state covers the other bits too.
  uint32_t finalSeed;
};
const Sequence kSequences[] = {
    {0, {38, 7719, 21238, 2437, 8855, 11797}, 773150046},
    {1, {41, 18467, 6334, 26500, 19169, 15724}, 1030492215},
    {12345, {7584, 19164, 25795, 22125}, 1449997005},
    {0xffffffffu, {35, 29739, 3374}, 2368614256u},
};

TEST(RandomTest, GeneratorFollowsTheRecurrence) {
  RandomGenerator zero(0);
  EXPECT_EQ(38, zero.next());
  EXPECT_EQ(2531011u, zero.seed);

  for (const Sequence& s : kSequences) {
    RandomGenerator generator(s.seed);
    for (int expected : s.numbers) {
      EXPECT_EQ(expected, generator.next()) << "seed " << s.seed;
    }
    EXPECT_EQ(s.finalSeed, generator.seed);
  }
}

TEST(RandomTest, GeneratorStartsAtSeedOne) {
  RandomGenerator generator;
  EXPECT_EQ(1u, generator.seed);
  EXPECT_EQ(41, generator.next());
}

TEST(RandomTest, ProcessGeneratorStartsAtSeedOne) {
  // Each test runs in its own process, so nothing has seeded it yet.
  EXPECT_EQ(41, randomNumber());
  EXPECT_EQ(18467, randomNumber());
}

TEST(RandomTest, ProcessGeneratorFollowsTheRecurrence) {
  for (const Sequence& s : kSequences) {
    seedRandom(s.seed);
    for (int expected : s.numbers) {
      EXPECT_EQ(expected, randomNumber()) << "seed " << s.seed;
    }
  }
}

TEST(RandomTest, RandomFloatUsesTheLowEightBits) {
  seedRandom(0);
  // 38 & 255 = 38: 1 + 38 * (1/255) * 4.
  EXPECT_FLOAT_EQ(1.5960784f, randomFloat(5, 1));
}

TEST(RandomTest, RandomFloatCoversTheRangeIn256Steps) {
  seedRandom(99);
  std::set<float> seen;
  for (int i = 0; i < 20000; ++i) {
    const float value = randomFloat(5, 1);
    ASSERT_GE(value, 1.0f);
    ASSERT_LE(value, 5.0f);
    seen.insert(value);
  }
  // Eight bits give 256 values, and both ends can be reached: 0 gives 1 and 255 gives 5.
  EXPECT_EQ(256u, seen.size());
  EXPECT_EQ(1.0f, *seen.begin());
  EXPECT_EQ(5.0f, *seen.rbegin());
}

TEST(RandomTest, RandomFloatOfAnEmptyRange) {
  for (int i = 0; i < 300; ++i) {
    ASSERT_EQ(2.0f, randomFloat(2, 2));
  }
}

}  // namespace
