#include "databuild/Lzss.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>

#include "LzssTestDecoder.h"
#include "platform/win95/Lzss.h"

namespace {

using databuild::lzssEncode;

std::vector<uint8_t> randomBytes(size_t size, uint32_t seed, int distinct) {
  std::mt19937 random(seed);
  std::vector<uint8_t> out(size);
  for (auto& byte : out) byte = static_cast<uint8_t>(random() % distinct);
  return out;
}

// Runs of random bytes and random lengths, some longer than a match.
std::vector<uint8_t> runs(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> out;
  while (out.size() < size) out.insert(out.end(), 1 + random() % 40, static_cast<uint8_t>(random()));
  out.resize(size);
  return out;
}

// Random blocks copied again from up to two windows back, so matches start
// at every window position, the end-marker position included.
std::vector<uint8_t> repeatsAcrossTheWindow(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> out = randomBytes(300, seed, 256);
  while (out.size() < size) {
    const size_t length = 1 + random() % 30;
    const size_t back = 1 + random() % std::min<size_t>(out.size(), 8192);
    for (size_t k = 0; k < length; ++k) out.push_back(out[out.size() - back]);
  }
  out.resize(size);
  return out;
}

// "1 0110..." with spaces for reading; packed most significant bit first.
std::vector<uint8_t> packBits(const std::string& bits) {
  std::vector<uint8_t> out;
  int used = 0;
  for (char c : bits) {
    if (c == ' ') continue;
    if (used == 0) out.push_back(0);
    if (c == '1') out.back() |= static_cast<uint8_t>(0x80 >> used);
    used = (used + 1) % 8;
  }
  return out;
}

struct RoundTripCase {
  const char* name;
  std::vector<uint8_t> data;
};

// Test names carry the case name; print it instead of raw bytes.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class LzssRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(LzssRoundTrip, DecodesToTheInputWhateverTheWindowHeld) {
  const std::vector<uint8_t>& data = GetParam().data;
  const std::vector<uint8_t> stream = lzssEncode(data);
  for (const uint8_t fill : {0x00, 0xAA, 0x55}) {
    // Asked for more than there is: the end marker stops the decoder.
    const auto all = lzssTestDecode(stream, data.size() + 100, fill);
    ASSERT_TRUE(all.has_value()) << "fill " << int(fill);
    EXPECT_TRUE(*all == data) << "fill " << int(fill);
    // Asked for exactly the length, as the archive reader asks.
    const auto exact = lzssTestDecode(stream, data.size(), fill);
    ASSERT_TRUE(exact.has_value());
    EXPECT_TRUE(*exact == data);
    // The game's reader refuses a copy from before the entry's start: the
    // encoder never writes one.
    std::vector<uint8_t> window(kLzssWindowSize, fill);
    std::vector<uint8_t> out(data.size());
    const LzssResult result = lzssDecode(window.data(), stream.data(), static_cast<int32_t>(stream.size()),
                                         out.data(), static_cast<int32_t>(out.size()));
    EXPECT_EQ(result.status, LzssStatus::Ended) << "fill " << int(fill);
    EXPECT_EQ(result.produced, static_cast<int32_t>(data.size()));
    EXPECT_TRUE(out == data) << "fill " << int(fill);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, LzssRoundTrip,
    testing::Values(RoundTripCase{"empty", {}}, RoundTripCase{"oneByte", {0x41}},
                    RoundTripCase{"twoEqualBytes", {7, 7}},
                    RoundTripCase{"random", randomBytes(20000, 1, 256)},
                    RoundTripCase{"fewSymbols", randomBytes(20000, 2, 3)},
                    RoundTripCase{"runs", runs(30000, 3)},
                    RoundTripCase{"repeatsAcrossTheWindow", repeatsAcrossTheWindow(50000, 4)},
                    RoundTripCase{"allSame100k", std::vector<uint8_t>(100000, 0x20)},
                    RoundTripCase{"allZero100k", std::vector<uint8_t>(100000, 0)}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

struct StreamCase {
  const char* name;
  std::vector<uint8_t> data;
  const char* bits;
};

// Test names carry the case name; print it instead of raw bytes.
void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

class LzssStream : public testing::TestWithParam<StreamCase> {};

TEST_P(LzssStream, IsExactlyTheseBits) {
  EXPECT_EQ(lzssEncode(GetParam().data), packBits(GetParam().bits));
}

INSTANTIATE_TEST_SUITE_P(
    Small, LzssStream,
    testing::Values(
        // Only the end marker: a 0 flag and position 0, padded to 2 bytes.
        StreamCase{"empty", {}, "0 000000000000"},
        StreamCase{"oneLiteral", {'A'}, "1 01000001  0 000000000000"},
        // The second and third byte copy from window position 1 (length 2
        // is stored as 0); the copy reads the byte it has just written.
        StreamCase{"overlappingCopy", {'a', 'a', 'a'},
                   "1 01100001  0 000000000001 0000  0 000000000000"},
        StreamCase{"longestCopy", std::vector<uint8_t>(18, 'x'),
                   "1 01111000  0 000000000001 1111  0 000000000000"}),
    [](const testing::TestParamInfo<StreamCase>& info) { return info.param.name; });

TEST(Lzss, ShrinksRepetitiveData) {
  const std::vector<uint8_t> same(100000, 0x20);
  EXPECT_LT(lzssEncode(same).size(), same.size() / 6);
  const std::vector<uint8_t> text = runs(30000, 5);
  EXPECT_LT(lzssEncode(text).size(), text.size() / 2);
}

TEST(Lzss, RandomDataGrowsByAtMostOneBitPerByte) {
  const std::vector<uint8_t> data = randomBytes(20000, 6, 256);
  EXPECT_LE(lzssEncode(data).size(), data.size() * 9 / 8 + 2);
}

TEST(Lzss, TruncatedStreamIsNoticedByTheTestDecoder) {
  std::vector<uint8_t> stream = lzssEncode(std::vector<uint8_t>{1, 2, 3});
  stream.pop_back();
  stream.pop_back();
  EXPECT_FALSE(lzssTestDecode(stream, 100, 0).has_value());
}

}  // namespace
