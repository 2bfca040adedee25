#include "platform/win95/Lzss.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "databuild/Lzss.h"

namespace {

struct Window {
  explicit Window(uint8_t fill = 0) { std::fill(std::begin(bytes), std::end(bytes), fill); }
  uint8_t bytes[kLzssWindowSize];
};

// What an earlier entry may have left in the shared window.
constexpr uint8_t kWindowFills[] = {0x00, 0xaa};

LzssResult decode(const std::vector<uint8_t>& input, std::vector<uint8_t>& output, uint8_t fill = 0) {
  Window window(fill);
  return lzssDecode(window.bytes, input.data(), static_cast<int32_t>(input.size()), output.data(),
                    static_cast<int32_t>(output.size()));
}

// Streams written item by item, most significant bit first, as the reader
// takes them.
class Stream {
 public:
  Stream& literal(uint8_t byte) {
    put(1, kLzssFlagBits);
    put(byte, kLzssLiteralBits);
    return *this;
  }
  Stream& literals(int32_t count) {
    for (int32_t i = 0; i < count; ++i) literal(static_cast<uint8_t>(i * 7));
    return *this;
  }
  Stream& copy(uint32_t position, int32_t length) {
    put(0, kLzssFlagBits);
    put(position, kLzssPositionBits);
    put(static_cast<uint32_t>(length - kLzssMinCopy), kLzssLengthBits);
    return *this;
  }
  std::vector<uint8_t> end() {
    put(0, kLzssFlagBits);
    put(kLzssEndPosition, kLzssPositionBits);
    return bytes_;
  }

 private:
  void put(uint32_t value, int bits) {
    for (int i = bits; i-- > 0; ++used_) {
      if (used_ % 8 == 0) bytes_.push_back(0);
      if ((value >> i) & 1) bytes_.back() |= static_cast<uint8_t>(0x80 >> (used_ % 8));
    }
  }
  std::vector<uint8_t> bytes_;
  size_t used_ = 0;
};

std::vector<uint8_t> sample(const std::string& kind) {
  std::vector<uint8_t> data;
  if (kind == "text")
    for (int i = 0; i < 300; ++i) data.push_back(static_cast<uint8_t>("the quick brown fox "[i % 20]));
  if (kind == "zeros") data.assign(20000, 0);
  if (kind == "noise") {
    uint32_t seed = 7;
    for (int i = 0; i < 10000; ++i) data.push_back(static_cast<uint8_t>((seed = seed * 214013u + 2531011u) >> 16));
  }
  if (kind == "wrapping")  // longer than the window, repeats far back
    for (int i = 0; i < 12000; ++i) data.push_back(static_cast<uint8_t>(i % 4099));
  if (kind == "farRepeats") {  // copies from up to two windows back, at every window position
    uint32_t seed = 11;
    const auto next = [&seed] { return (seed = seed * 214013u + 2531011u) >> 16; };
    for (int i = 0; i < 300; ++i) data.push_back(static_cast<uint8_t>(next()));
    while (data.size() < 40000) {
      const size_t length = 1 + next() % 30;
      const size_t back = 1 + next() % std::min<size_t>(data.size(), 8192);
      for (size_t k = 0; k < length; ++k) data.push_back(data[data.size() - back]);
    }
  }
  return data;
}

class LzssRoundTrip : public testing::TestWithParam<const char*> {};

TEST_P(LzssRoundTrip, ExpandsWhatTheBuilderCompressedWhateverTheWindowHeld) {
  const std::vector<uint8_t> data = sample(GetParam());
  const std::vector<uint8_t> packed = databuild::lzssEncode(data);
  for (const uint8_t fill : kWindowFills) {
    SCOPED_TRACE(fill);
    std::vector<uint8_t> out(data.size());
    const LzssResult result = decode(packed, out, fill);
    EXPECT_EQ(result.status, LzssStatus::Ended);
    EXPECT_EQ(result.produced, static_cast<int32_t>(data.size()));
    EXPECT_EQ(out, data);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, LzssRoundTrip,
                         testing::Values("empty", "text", "zeros", "noise", "wrapping", "farRepeats"));

TEST(LzssTest, FlagZeroAndTwelveZeroBitsIsAnEmptyStream) {
  std::vector<uint8_t> out(4);
  const LzssResult result = decode({0x00, 0x00}, out);
  EXPECT_EQ(result.status, LzssStatus::Ended);
  EXPECT_EQ(result.produced, 0);
}

TEST(LzssTest, CopiesReadTheWindowFromTheGivenPosition) {
  // Literal 'a' (lands at position 1), then copy L=1 (3 bytes) from
  // position 1: reads what it writes, giving "aaaa"; then the end.
  // Bits: 1 01100001 | 0 000000000001 0001 | 0 000000000000
  std::vector<uint8_t> out(4);
  const LzssResult result = decode({0xb0, 0x80, 0x04, 0x40, 0x00}, out);
  EXPECT_EQ(result.status, LzssStatus::Ended);
  EXPECT_EQ(std::string(out.begin(), out.end()), "aaaa");
}

TEST(LzssTest, BrokenStreamsAreReportedNotOverrun) {
  const std::vector<uint8_t> data = sample("text");
  std::vector<uint8_t> packed = databuild::lzssEncode(data);

  std::vector<uint8_t> small(data.size() - 1);
  EXPECT_EQ(decode(packed, small).status, LzssStatus::Overflow);
  EXPECT_EQ(decode(packed, small).produced, static_cast<int32_t>(small.size()));

  std::vector<uint8_t> out(data.size());
  const std::vector<uint8_t> cut(packed.begin(), packed.begin() + static_cast<long>(packed.size() / 2));
  EXPECT_EQ(decode(cut, out).status, LzssStatus::Truncated);
  EXPECT_EQ(decode({}, out).status, LzssStatus::Truncated);

  // All ones: literals of 0xff forever, never an end.
  std::vector<uint8_t> none;
  EXPECT_EQ(decode(std::vector<uint8_t>(100, 0xff), none).status, LzssStatus::Overflow);
}

TEST(LzssTest, WindowIsTheCallersAndKeepsTheEntrysBytes) {
  Window window;
  std::vector<uint8_t> out(3);
  const std::vector<uint8_t> stream = Stream().literal('x').literal('y').literal('z').end();
  lzssDecode(window.bytes, stream.data(), static_cast<int32_t>(stream.size()), out.data(), 3);
  EXPECT_EQ(window.bytes[kLzssFirstPosition], 'x');
  EXPECT_EQ(window.bytes[kLzssFirstPosition + 2], 'z');
}

// A copy may read only bytes that its own entry has produced: until the
// window has been filled once those are positions 1 to the count produced;
// after that, every position.
struct CopyCase {
  const char* name;
  std::vector<uint8_t> stream;
  LzssStatus status;
  int32_t produced;
};

void PrintTo(const CopyCase& c, std::ostream* out) {
  *out << c.name;
}

class LzssCopyReach : public testing::TestWithParam<CopyCase> {};

TEST_P(LzssCopyReach, DependsOnlyOnTheEntry) {
  const CopyCase& c = GetParam();
  std::vector<uint8_t> first;
  for (const uint8_t fill : kWindowFills) {
    SCOPED_TRACE(fill);
    std::vector<uint8_t> out(kLzssWindowSize + 100);
    const LzssResult result = decode(c.stream, out, fill);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.produced, c.produced);
    // Whatever the window held before, the entry reads the same.
    if (fill == kWindowFills[0])
      first = out;
    else
      EXPECT_EQ(out, first);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Streams, LzssCopyReach,
    testing::Values(
        CopyCase{"FromNothingWritten", Stream().copy(100, 2).end(), LzssStatus::BeforeStart, 0},
        CopyCase{"FromTheNextWritePosition", Stream().literal('a').copy(2, 2).end(), LzssStatus::BeforeStart, 1},
        CopyCase{"FromTheLastByteWritten", Stream().literal('a').copy(1, 4).end(), LzssStatus::Ended, 5},
        CopyCase{"JustPastTheBytesWritten", Stream().literals(4000).copy(4001, 17).end(), LzssStatus::BeforeStart,
                 4000},
        CopyCase{"FromTheFirstByteLate", Stream().literals(4000).copy(1, 17).end(), LzssStatus::Ended, 4017},
        // The copy starts at the last byte of the first window and runs on
        // through position 0, which it has just written itself.
        CopyCase{"AcrossTheWindowsEnd", Stream().literals(4095).copy(4095, 3).end(), LzssStatus::Ended, 4098},
        CopyCase{"AnywhereOnceTheWindowIsFull", Stream().literals(4096).copy(4000, 2).copy(2, 2).end(),
                 LzssStatus::Ended, 4100}),
    [](const testing::TestParamInfo<CopyCase>& info) { return info.param.name; });

// The expansion as the stream's description reads, one byte at a time
// through the window, with the same strict reach: what the decoder must
// match, output, window and outcome alike, whatever the stream holds.
LzssResult referenceDecode(uint8_t* window, const std::vector<uint8_t>& input, uint8_t* output, int32_t room) {
  size_t bit = 0;
  const size_t bits = input.size() * 8;
  auto take = [&](int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i, ++bit) value = (value << 1) | ((input[bit / 8] >> (7 - bit % 8)) & 1u);
    return value;
  };
  auto has = [&](int count) { return bits - bit >= static_cast<size_t>(count); };
  uint32_t at = kLzssFirstPosition;
  int32_t produced = 0;
  auto put = [&](uint8_t byte) {
    output[produced++] = byte;
    window[at] = byte;
    at = (at + 1) % kLzssWindowSize;
  };
  for (;;) {
    if (!has(kLzssFlagBits)) return {produced, LzssStatus::Truncated};
    if (take(kLzssFlagBits)) {
      if (!has(kLzssLiteralBits)) return {produced, LzssStatus::Truncated};
      const auto byte = static_cast<uint8_t>(take(kLzssLiteralBits));
      if (produced == room) return {produced, LzssStatus::Overflow};
      put(byte);
      continue;
    }
    if (!has(kLzssPositionBits)) return {produced, LzssStatus::Truncated};
    const uint32_t from = take(kLzssPositionBits);
    if (from == kLzssEndPosition) return {produced, LzssStatus::Ended};
    if (!has(kLzssLengthBits)) return {produced, LzssStatus::Truncated};
    const int32_t length = static_cast<int32_t>(take(kLzssLengthBits)) + kLzssMinCopy;
    if (produced < kLzssWindowSize && from > static_cast<uint32_t>(produced)) return {produced, LzssStatus::BeforeStart};
    for (int32_t k = 0; k < length; ++k) {
      if (produced == room) return {produced, LzssStatus::Overflow};
      put(window[(from + static_cast<uint32_t>(k)) % kLzssWindowSize]);
    }
  }
}

// Streams of random items: literals, copies from every distance (now and
// then one that reaches before the entry), the end marker or none, cut at
// any bit, expanded into outputs of every size around the true one.
TEST(LzssTest, MatchesTheByteAtATimeExpansionOnRandomStreams) {
  std::mt19937 random(2024);
  for (int round = 0; round < 3000; ++round) {
    SCOPED_TRACE(round);
    Stream stream;
    const int32_t items = static_cast<int32_t>(random() % (round % 10 == 0 ? 3000 : 300));
    int32_t produced = 0;
    for (int32_t i = 0; i < items; ++i) {
      if (produced == 0 || random() % 3 == 0) {
        stream.literal(static_cast<uint8_t>(random()));
        ++produced;
        continue;
      }
      const int32_t length = kLzssMinCopy + static_cast<int32_t>(random() % 16);
      // Mostly short distances (overlapping copies among them), some far.
      const int32_t reach = std::min(produced, kLzssWindowSize);
      int32_t distance = 1 + static_cast<int32_t>(random() % 4 == 0 ? random() % reach : random() % std::min(reach, 20));
      if (random() % 20 == 0) distance = reach;                                           // the farthest
      if (round % 4 == 1 && random() % 50 == 0) distance = reach + 2 + static_cast<int32_t>(random() % 5);  // too far
      const uint32_t from = (kLzssFirstPosition + static_cast<uint32_t>(produced) - static_cast<uint32_t>(distance)) &
                            (kLzssWindowSize - 1);
      if (from == kLzssEndPosition) continue;
      stream.copy(from, length);
      produced += length;
    }
    std::vector<uint8_t> input = stream.end();
    switch (random() % 8) {
      case 0: input.resize(random() % (input.size() + 1)); break;  // cut anywhere
      case 1: input.pop_back(); break;                              // the end marker cut
      case 2:                                                       // bytes after the end
        for (int i = 0; i < 20; ++i) input.push_back(static_cast<uint8_t>(random()));
        break;
      default: break;
    }

    int32_t room = produced;
    switch (random() % 4) {
      case 0: room = static_cast<int32_t>(random() % (produced + 1)); break;
      case 1: room = produced + static_cast<int32_t>(random() % 40); break;
      default: break;
    }
    const uint8_t fill = kWindowFills[random() % 2];
    Window expectedWindow(fill);
    Window window(fill);
    constexpr uint8_t kUnwritten = 0x5c;
    std::vector<uint8_t> expected(static_cast<size_t>(room) + 64, kUnwritten);
    std::vector<uint8_t> out(static_cast<size_t>(room) + 64, kUnwritten);
    const LzssResult want = referenceDecode(expectedWindow.bytes, input, expected.data(), room);
    const LzssResult got =
        lzssDecode(window.bytes, input.data(), static_cast<int32_t>(input.size()), out.data(), room);
    ASSERT_EQ(got.status, want.status);
    ASSERT_EQ(got.produced, want.produced);
    const auto written = static_cast<long>(got.produced);
    ASSERT_TRUE(std::equal(out.begin(), out.begin() + written, expected.begin()));
    // Past the room nothing is written.
    ASSERT_TRUE(std::equal(out.begin() + room, out.end(), expected.begin() + room));
    ASSERT_EQ(std::memcmp(window.bytes, expectedWindow.bytes, kLzssWindowSize), 0);
  }
}

}  // namespace
