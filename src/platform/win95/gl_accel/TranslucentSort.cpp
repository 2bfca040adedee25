#include "platform/win95/gl_accel/TranslucentSort.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace TranslucentSort {

namespace {

constexpr int32_t kDigitBits = 11;
constexpr int32_t kDigits = 3;  // 32 bits of order
constexpr uint32_t kBuckets = 1u << kDigitBits;

// An unsigned number that grows as the key falls (farther first), equal for
// equal keys: -0 is 0.
uint32_t orderOf(float key) {
  const float canonical = key + 0.0f;
  uint32_t bits;
  std::memcpy(&bits, &canonical, sizeof bits);
  const uint32_t rising = (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
  return ~rising;
}

uint32_t digitOf(uint32_t order, int32_t digit) { return (order >> (digit * kDigitBits)) & (kBuckets - 1); }

}  // namespace

Entry* farthestFirst(Entry* entries, Entry* scratch, int32_t count) {
  if (count < 2) return entries;
  for (int32_t i = 0; i < count; ++i) {
    if (std::isnan(entries[i].key)) {
      std::memcpy(scratch, entries, sizeof(Entry) * size_t(count));
      mergeFarthestFirst(scratch, entries, 0, count);
      return entries;
    }
  }
  // A stable radix sort, a digit at a time from the lowest: with every key
  // comparable it gives the one stable order by decreasing key, the merge
  // sort's, in a few passes over the entries instead of one per level.
  uint32_t starts[kDigits][kBuckets] = {};
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t order = orderOf(entries[i].key);
    for (int32_t d = 0; d < kDigits; ++d) ++starts[d][digitOf(order, d)];
  }
  Entry* from = entries;
  Entry* to = scratch;
  for (int32_t d = 0; d < kDigits; ++d) {
    // A digit all the keys share moves nothing.
    if (starts[d][digitOf(orderOf(from[0].key), d)] == uint32_t(count)) continue;
    uint32_t sum = 0;
    for (uint32_t& start : starts[d]) sum += std::exchange(start, sum);
    for (int32_t i = 0; i < count; ++i) to[starts[d][digitOf(orderOf(from[i].key), d)]++] = from[i];
    std::swap(from, to);
  }
  return from;
}

void mergeFarthestFirst(Entry* from, Entry* to, int32_t first, int32_t end) {
  if (end - first < 2) return;
  // The list sort's halves: the first one the larger.
  const int32_t middle = first + (end - first + 1) / 2;
  mergeFarthestFirst(to, from, first, middle);
  mergeFarthestFirst(to, from, middle, end);
  int32_t a = first, b = middle, out = first;
  while (a < middle && b < end) {
    // Which side goes next is a coin toss to the branch predictor: chosen
    // by arithmetic instead. Of equal keys the first half's stays first.
    const bool second = from[b].key > from[a].key;
    to[out++] = from[second ? b : a];
    b += second ? 1 : 0;
    a += second ? 0 : 1;
  }
  while (a < middle) to[out++] = from[a++];
  while (b < end) to[out++] = from[b++];
}

}  // namespace TranslucentSort
