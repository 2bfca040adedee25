#include "platform/win95/Lzss.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "databuild/Lzss.h"

namespace {

struct Window {
  uint8_t bytes[kLzssWindowSize] = {};
};

LzssResult decode(const std::vector<uint8_t>& input, std::vector<uint8_t>& output) {
  Window window;
  return lzssDecode(window.bytes, input.data(), static_cast<int32_t>(input.size()), output.data(),
                    static_cast<int32_t>(output.size()));
}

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
  return data;
}

class LzssRoundTrip : public testing::TestWithParam<const char*> {};

TEST_P(LzssRoundTrip, ExpandsWhatTheBuilderCompressed) {
  const std::vector<uint8_t> data = sample(GetParam());
  const std::vector<uint8_t> packed = databuild::lzssEncode(data);
  std::vector<uint8_t> out(data.size());
  const LzssResult result = decode(packed, out);
  EXPECT_EQ(result.status, LzssStatus::Ended);
  EXPECT_EQ(result.produced, static_cast<int32_t>(data.size()));
  EXPECT_EQ(out, data);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LzssRoundTrip, testing::Values("empty", "text", "zeros", "noise", "wrapping"));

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

TEST(LzssTest, WindowIsTheCallersAndKeepsItsBytes) {
  // A stream that copies from a position it never wrote reads the window
  // as the caller left it.
  Window window;
  window.bytes[100] = 'x';
  window.bytes[101] = 'y';
  // Bits: 0 000001100100 0000 | 0 000000000000
  const std::vector<uint8_t> stream = {0x03, 0x20, 0x00, 0x00};
  std::vector<uint8_t> out(2);
  const LzssResult result = lzssDecode(window.bytes, stream.data(), 4, out.data(), 2);
  EXPECT_EQ(result.status, LzssStatus::Ended);
  EXPECT_EQ(std::string(out.begin(), out.end()), "xy");
  EXPECT_EQ(window.bytes[1], 'x');
}

}  // namespace
