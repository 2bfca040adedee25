/*
 * Checks how pixel rows are cut into fill, literal and skip runs, and how images are encoded from
 * such runs. Small rows are compared as run text, which pins the limits where one kind gives way
 * to another. Larger images go through encodedSize, which sizes the buffer, and then encode, which
 * fills in the runs and the table of row offsets. A decoder written here turns them back into
 * pixels for comparison.
 */
#include "engine/graphics/RunScanner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The runs of one row as text: "F12 L3" (fill, literal, skip "S").
std::string runsOf(const std::vector<uint8_t>& row, bool zeroTransparent) {
  RunScanner scanner(row.data(), int32_t(row.size()), 1, zeroTransparent);
  RunScanner::Run run;
  std::string text;
  while (scanner.next(run)) {
    if (!text.empty()) text += " ";
    text += std::string(run.type == RunScanner::kFill ? "F" : run.type == RunScanner::kSkip ? "S" : "L") +
            std::to_string(run.count);
  }
  return text;
}

std::vector<uint8_t> repeat(uint8_t value, int count) { return std::vector<uint8_t>(size_t(count), value); }

std::vector<uint8_t> join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> row;
  for (const auto& part : parts) row.insert(row.end(), part.begin(), part.end());
  return row;
}

struct RowCase {
  const char* what;
  std::vector<uint8_t> row;
  bool zeroTransparent;
  const char* runs;
};

// Ten equal pixels make a fill even next to a literal. Nine that reach the row end, or five before
// a transparent pixel, are still a fill, but 9 equal and 2 others join into L11. Runs stop at 255
// pixels, so 300 becomes 255 + 45.
TEST(RunScannerTest, CutsRowsIntoRuns) {
  const RowCase cases[] = {
      {"12 equal then 3 different", join({repeat(7, 12), {1, 2, 3}}), false, "F12 L3"},
      {"3 different then 10 equal", join({{1, 2, 3}, repeat(4, 10)}), false, "L3 F10"},
      {"exactly 10 equal", repeat(9, 10), false, "F10"},
      {"9 equal stay a fill at the row end", repeat(9, 9), false, "F9"},
      {"9 equal then other pixels are literal", join({repeat(9, 9), {1, 2}}), false, "L11"},
      {"300 transparent", repeat(0, 300), true, "S255 S45"},
      {"300 equal", repeat(5, 300), false, "F255 F45"},
      {"256 equal", repeat(5, 256), false, "F255 F1"},
      {"zero is opaque unless marked", repeat(0, 12), false, "F12"},
      {"5 equal before a transparent pixel", join({repeat(6, 5), {0}}), true, "F5 S1"},
      {"literal capped at 255", [] {
         std::vector<uint8_t> row;
         // Alternates 1 and 2, so no two neighbours are equal and no fill can start.
         for (int i = 0; i < 300; ++i) row.push_back(uint8_t(1 + i % 2));
         return row;
       }(), false, "L255 L45"},
      {"5 equal then 10 equal", join({repeat(1, 5), repeat(2, 10)}), false, "L5 F10"},
  };
  for (const RowCase& c : cases) EXPECT_EQ(runsOf(c.row, c.zeroTransparent), c.runs) << c.what;
}

// Decodes runs through the row table, as the clipped blitter reads them.
template <typename Unit>
std::vector<int> decode(const std::vector<Unit>& runs, const std::vector<int32_t>& rows, int32_t width) {
  std::vector<int> pixels;
  for (int32_t offset : rows) {
    size_t at = size_t(offset);
    int32_t covered = 0;
    // A row has no end mark: it is over once its runs cover the width.
    while (covered < width) {
      const int type = runs[at];
      const int count = runs[at + 1];
      for (int i = 0; i < count; ++i) pixels.push_back(type == 0 ? runs[at + 2 + i] : type == 1 ? runs[at + 2] : -1);
      // A literal takes type, count and count pixels; a fill takes type, count and one pixel; a
      // skip takes type and count. A literal of 3 thus moves on by 5 units.
      at += type == 0 ? 2 + count : type == 1 ? 3 : 2;
      covered += count;
    }
  }
  return pixels;
}

template <typename Pixel>
void expectRoundTrip(const std::vector<Pixel>& pixels, int32_t width, int32_t height, bool zeroTransparent) {
  std::vector<int32_t> rows(static_cast<size_t>(height));
  // The buffer has exactly the size that encodedSize reports, so encode must not write more units
  // than that.
  std::vector<Pixel> runs(size_t(RunScanner::encodedSize(pixels.data(), width, height, zeroTransparent)));
  RunScanner::encode(pixels.data(), width, height, zeroTransparent, runs.data(), rows.data());
  std::vector<int> expected;
  for (Pixel pixel : pixels) expected.push_back(zeroTransparent && pixel == 0 ? -1 : int(pixel));
  EXPECT_EQ(decode(runs, rows, width), expected);
}

TEST(RunScannerTest, EncodesAndDecodesBack) {
  // Runs of every length around the limits, transparent stretches, noise.
  std::vector<uint8_t> bytes;
  std::vector<uint16_t> words;
  uint32_t seed = 12345;
  const int32_t width = 701;
  const int32_t height = 9;
  for (int32_t y = 0; y < height; ++y) {
    int32_t x = 0;
    while (x < width) {
      seed = seed * 214013u + 2531011u;
      // Lengths go from 1 to 300, past the limit of 255, and are cut at the row end.
      const int32_t length = std::min<int32_t>(width - x, int32_t((seed >> 16) % 300) + 1);
      const uint8_t value = uint8_t((seed >> 8) % 4);
      for (int32_t i = 0; i < length; ++i) {
        // When the top two seed bits are clear, the stretch steps through 0 to 4 instead of
        // repeating one value.
        const uint8_t pixel = (seed >> 30) == 0 ? uint8_t((value + i) % 5) : value;
        bytes.push_back(pixel);
        // Values up to 1200 need the 16-bit type, while 0 stays 0 and keeps the same pixels
        // transparent.
        words.push_back(uint16_t(pixel * 300));
      }
      x += length;
    }
  }
  for (bool zeroTransparent : {false, true}) {
    expectRoundTrip(bytes, width, height, zeroTransparent);
    expectRoundTrip(words, width, height, zeroTransparent);
  }
}

TEST(RunScannerTest, EmptyFramesHaveNoRuns) {
  const uint8_t pixel = 0;
  EXPECT_EQ(RunScanner::encodedSize(&pixel, 0, 3, false), 0);
  EXPECT_EQ(RunScanner::encodedSize(&pixel, 3, 0, false), 0);
}

}  // namespace
