// The drawing order of deferred translucent polygons: the array sort against
// a stable sort by decreasing key, and keys that do not compare.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "platform/win95/gl_accel/TranslucentSort.h"

namespace {

using TranslucentSort::Entry;

// Entries for the keys, each with a node of its own (only compared).
struct Sorting {
  std::vector<char> nodes;
  std::vector<Entry> entries, scratch;

  explicit Sorting(const std::vector<float>& keys) : nodes(keys.size() + 1), scratch(keys.size() + 1) {
    for (size_t i = 0; i < keys.size(); ++i) {
      entries.push_back({keys[i], reinterpret_cast<TranslucentNode*>(&nodes[i])});
    }
  }
  std::vector<Entry> sorted() {
    const Entry* answer = TranslucentSort::farthestFirst(entries.data(), scratch.data(), int32_t(entries.size()));
    return {answer, answer + entries.size()};
  }
};

std::vector<TranslucentNode*> nodesOf(const std::vector<Entry>& entries) {
  std::vector<TranslucentNode*> nodes;
  for (const Entry& entry : entries) nodes.push_back(entry.node);
  return nodes;
}

TEST(TranslucentSortTest, ComparableKeysTakeTheStableOrderFarthestFirst) {
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  constexpr float kTiny = std::numeric_limits<float>::denorm_min();
  std::mt19937 random(7);
  // Distances as a pass has them (many equal), and every kind of float:
  // both zeros (equal keys), infinities, subnormals, negatives, and keys
  // that differ only in their lowest bits.
  std::vector<std::vector<float>> cases = {{},
                                           {5.0f},
                                           {1.0f, 2.0f},
                                           {2.0f, 2.0f, 2.0f},
                                           {0.0f, -0.0f, 0.0f, -0.0f, kTiny, -kTiny},
                                           {kInfinity, -kInfinity, 1.0e30f, -1.0e30f, 0.0f, 3.0f}};
  for (size_t count : {17u, 1000u, 4096u}) {
    std::vector<float> fewValues, anyValues, closeValues;
    std::uniform_int_distribution<int32_t> few(0, 9);
    std::uniform_real_distribution<float> any(-1.0e6f, 1.0e6f);
    for (size_t i = 0; i < count; ++i) {
      fewValues.push_back(60.0f + float(few(random)) * 12.5f);
      anyValues.push_back(any(random));
      closeValues.push_back(std::nextafter(100.0f, 0.0f) + float(few(random)) * 1.0e-5f);
    }
    cases.push_back(fewValues);
    cases.push_back(anyValues);
    cases.push_back(closeValues);
  }
  for (const std::vector<float>& keys : cases) {
    Sorting sorting(keys);
    std::vector<Entry> expected = sorting.entries;
    std::stable_sort(expected.begin(), expected.end(), [](const Entry& a, const Entry& b) { return a.key > b.key; });
    EXPECT_EQ(nodesOf(sorting.sorted()), nodesOf(expected)) << keys.size() << " keys";
  }
}

TEST(TranslucentSortTest, KeysThatDoNotCompareKeepTheMergeSortsPlaces) {
  // The halves [1, NaN] and [3, 2] merge to 3, 2, 1, NaN: NaN is never
  // greater, so it stays behind what came before it.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Sorting sorting({1.0f, nan, 3.0f, 2.0f});
  const std::vector<Entry> sorted = sorting.sorted();
  ASSERT_EQ(sorted.size(), 4u);
  EXPECT_EQ(sorted[0].key, 3.0f);
  EXPECT_EQ(sorted[1].key, 2.0f);
  EXPECT_EQ(sorted[2].key, 1.0f);
  EXPECT_TRUE(std::isnan(sorted[3].key));

  // Larger: the same order as the merge sort itself.
  std::vector<float> keys;
  for (int32_t i = 0; i < 300; ++i) keys.push_back(i % 17 == 0 ? nan : float((i * 37) % 23));
  Sorting many(keys);
  std::vector<Entry> from = many.entries, to = many.entries;
  TranslucentSort::mergeFarthestFirst(from.data(), to.data(), 0, int32_t(to.size()));
  EXPECT_EQ(nodesOf(many.sorted()), nodesOf(to));
}

}  // namespace
