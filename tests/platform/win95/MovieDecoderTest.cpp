#include "platform/win95/MovieDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "databuild/ByteOrder.h"
#include "databuild/MovieWriter.h"
#include "databuild/SampleWriter.h"
#include "engine/engine/ExitChain.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/PerThreadData.h"

namespace {

// RGB 565, as the plug-in reports it.
GLPixelFormat rgb565() {
  GLPixelFormat format;
  format.redLoss = 3;
  format.redShift = 11;
  format.greenLoss = 2;
  format.greenShift = 5;
  format.blueLoss = 3;
  format.blueShift = 0;
  return format;
}

// Bits written most significant first into little-endian 32-bit words.
class Bits {
 public:
  Bits& put(uint32_t value, int32_t count) {
    for (int32_t i = count - 1; i >= 0; --i) {
      word = (word << 1) | ((value >> i) & 1u);
      if (++filled == 32) flush();
    }
    return *this;
  }
  // "011" style.
  Bits& put(const char* text) {
    for (const char* c = text; *c; ++c) put(*c == '1' ? 1 : 0, 1);
    return *this;
  }
  std::vector<uint8_t> frame(int32_t width, int32_t height, uint8_t quality, uint8_t flags) {
    if (filled > 0) {
      word <<= 32 - filled;
      flush();
    }
    std::vector<uint8_t> out;
    databuild::putLe16(out, static_cast<uint16_t>(width));
    databuild::putLe16(out, static_cast<uint16_t>(height));
    out.push_back(quality);
    out.push_back(0);
    out.push_back(0);
    out.push_back(flags);
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
  }

 private:
  void flush() {
    databuild::putLe32(bytes, word);
    word = 0;
    filled = 0;
  }
  uint32_t word = 0;
  int32_t filled = 0;
  std::vector<uint8_t> bytes;
};

// A macroblock whose four luma blocks have the DC differences given (as
// size code and bits), chroma DC 0 and no AC coefficients.
void plainMacroblock(Bits& bits, const char* firstLumaDc) {
  bits.put(firstLumaDc).put("10");                                           // Y0, end of block
  for (int32_t i = 0; i < 3; ++i) bits.put("100").put("10");                   // Y1-Y3: size 0
  for (int32_t i = 0; i < 2; ++i) bits.put("00").put("10");                    // Cb, Cr: size 0
}

int32_t green(uint16_t pixel) { return (pixel >> 5) & 0x3f; }

class MovieDecoderTest : public testing::Test {
 protected:
  void SetUp() override {
    MemoryManager::install();
    PerThreadData::create();
    decoder.setup(rgb565(), 100);
  }
  void TearDown() override {
    decoder.release();
    ExitChain::exit();
  }

  bool decode(const std::vector<uint8_t>& frame) {
    reason[0] = 0;
    return decoder.decodeFrame(frame.data(), frame.size(), reason, sizeof reason);
  }
  uint16_t pixel(int32_t x, int32_t y) const {
    return static_cast<const uint16_t*>(decoder.image.pixels)[y * decoder.image.width + x];
  }

  MovieDecoder decoder;
  char reason[MovieDecoder::kReasonBytes] = {};
};

TEST_F(MovieDecoderTest, PrescaleAndQuantiserValues) {
  const int32_t* p = MovieDecoder::prescale();
  EXPECT_EQ(8192, p[0]);
  EXPECT_EQ(5906, p[1]);
  EXPECT_EQ(107619, p[63]);
  int32_t q[64];
  MovieDecoder::quantiserTable(100, q);
  for (int32_t i = 0; i < 64; ++i) EXPECT_EQ(8 * p[i], q[i]) << i;
  // Quality 99: s = 0.5, the matrix in use; the DC is fixed.
  MovieDecoder::quantiserTable(99, q);
  EXPECT_EQ(65536, q[0]);
  const int64_t scaled = static_cast<int64_t>(16 * 0.5 * 65536) * p[1];
  EXPECT_EQ(static_cast<int32_t>((scaled >> 16) + ((scaled >> 15) & 1)), q[1]);
}

TEST_F(MovieDecoderTest, TheCodeTablesArePrefixFree) {
  struct Code {
    uint32_t bits;
    int32_t length;
  };
  std::vector<Code> codes = {{0b10, 2}, {0b000001, 6}};
  for (const MovieDecoder::AcCode& code : MovieDecoder::kAcCodes) codes.push_back({code.bits, code.length});
  for (size_t a = 0; a < codes.size(); ++a)
    for (size_t b = 0; b < codes.size(); ++b) {
      if (a == b || codes[a].length > codes[b].length) continue;
      EXPECT_NE(codes[a].bits, codes[b].bits >> (codes[b].length - codes[a].length)) << a << " prefixes " << b;
    }
}

struct DcCase {
  const char* bits;  // size code and difference bits
  int32_t greenField;
};

class DcDifferenceTest : public MovieDecoderTest, public testing::WithParamInterface<DcCase> {};

// Size 3 with 011 is 3 - 7 = -4 (samples -2, grey 125); 101 is 5
// (samples 2, grey 133). A DC of 0 is grey 129; 128 (sample 64, read as
// -64 by the 7-bit tables) is grey 1.
TEST_P(DcDifferenceTest, DifferencesAndGreys) {
  Bits bits;
  plainMacroblock(bits, GetParam().bits);
  ASSERT_TRUE(decode(bits.frame(16, 16, 100, MovieDecoder::kFlagNoCopies))) << reason;
  EXPECT_EQ(GetParam().greenField, green(pixel(0, 0)));
  EXPECT_EQ(GetParam().greenField, green(pixel(7, 7)));
}

INSTANTIATE_TEST_SUITE_P(Bits, DcDifferenceTest,
                         testing::Values(DcCase{"101" "011", 31}, DcCase{"101" "101", 33}, DcCase{"100", 32},
                                         DcCase{"1111110" "10000000", 0}));

struct SaturationCase {
  const char* name;
  const char* lumaDc;  // each of the four luma blocks adds this difference
  int32_t greenField;  // of the bottom-right block
};

void PrintTo(const SaturationCase& c, std::ostream* out) { *out << c.name; }

class AlternativeSaturationTest : public MovieDecoderTest, public testing::WithParamInterface<SaturationCase> {};

// The alternative conversion's table indices are clamped: luma samples far
// past the tables' range (the DC predictor climbing by 255 a block) give
// white or black, never a read outside the tables.
TEST_P(AlternativeSaturationTest, FarSamplesGiveTheEnds) {
  Bits bits;
  for (int32_t i = 0; i < 4; ++i) bits.put("1111110").put(GetParam().lumaDc).put("10");
  for (int32_t i = 0; i < 2; ++i) bits.put("00").put("10");
  ASSERT_TRUE(decode(bits.frame(16, 16, 100, MovieDecoder::kFlagNoCopies | MovieDecoder::kFlagAlternative)))
      << reason;
  EXPECT_EQ(GetParam().greenField, green(pixel(15, 15)));
}

INSTANTIATE_TEST_SUITE_P(
    Ends, AlternativeSaturationTest,
    testing::Values(SaturationCase{"White", "11111111", 63}, SaturationCase{"Black", "00000000", 0}),
    [](const testing::TestParamInfo<SaturationCase>& info) { return std::string(info.param.name); });

// The escape with level byte 0x80 then 0x7F is -129: the mirror of +129
// (level byte 0, then 0x81).
TEST_F(MovieDecoderTest, EscapeLevels) {
  auto withEscape = [&](uint32_t first, uint32_t second) {
    Bits bits;
    bits.put("100").put("000001").put(0, 6).put(first, 8).put(second, 8).put("10");
    for (int32_t i = 0; i < 3; ++i) bits.put("100").put("10");
    for (int32_t i = 0; i < 2; ++i) bits.put("00").put("10");
    EXPECT_TRUE(decode(bits.frame(16, 16, 50, MovieDecoder::kFlagNoCopies | MovieDecoder::kFlagAlternative)))
        << reason;
    std::vector<int32_t> greens;
    for (int32_t x = 0; x < 8; ++x) greens.push_back(green(pixel(x, 0)));
    return greens;
  };
  const std::vector<int32_t> negative = withEscape(0x80, 0x7f);
  const std::vector<int32_t> positive = withEscape(0x00, 0x81);
  // Around the neutral level the two slopes mirror each other.
  EXPECT_NE(negative, positive);
  for (size_t x = 0; x < negative.size(); ++x)
    EXPECT_NEAR(negative[x] - negative[7 - x], -(positive[x] - positive[7 - x]), 2) << x;
}

// Codes h = 3 and v = 12 take the source 3 pixels to the left and 4 down.
TEST_F(MovieDecoderTest, CopyCodesDisplace) {
  databuild::MovieFrame first{32, 32, std::vector<uint8_t>(32 * 32 * 3)};
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 32; ++x)
      for (int32_t c = 0; c < 3; ++c) first.rgb[(size_t(y) * 32 + size_t(x)) * 3 + size_t(c)] = uint8_t(40 + 4 * x + c * y);
  ASSERT_TRUE(decode(databuild::encodeVideoFrame(first, nullptr, 100, false, {}))) << reason;
  const std::vector<uint16_t> before(static_cast<const uint16_t*>(decoder.image.pixels),
                                     static_cast<const uint16_t*>(decoder.image.pixels) + 32 * 32);
  Bits bits;
  for (int32_t mb = 0; mb < 4; ++mb) {
    if (mb == 1) {
      bits.put(1, 1).put(0, 1).put(3, 4).put(12, 4);
    } else {
      bits.put(1, 1).put(0, 1).put(0, 4).put(0, 4);
    }
  }
  ASSERT_TRUE(decode(bits.frame(32, 32, 100, 0))) << reason;
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 16; x < 32; ++x) ASSERT_EQ(before[size_t(y + 4) * 32 + size_t(x - 3)], pixel(x, y)) << x << "," << y;
  EXPECT_EQ(before[0], pixel(0, 0));
}

struct BrokenFrame {
  const char* name;
  std::vector<uint8_t> (*make)();
  const char* reason;
};

void PrintTo(const BrokenFrame& c, std::ostream* out) { *out << c.name; }

class BrokenFrameTest : public MovieDecoderTest, public testing::WithParamInterface<BrokenFrame> {};

TEST_P(BrokenFrameTest, IsRefusedWithItsReason) {
  EXPECT_FALSE(decode(GetParam().make()));
  EXPECT_NE(std::string(reason).find(GetParam().reason), std::string::npos) << reason;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, BrokenFrameTest,
    testing::Values(
        BrokenFrame{"SizeNotAMultipleOf16", [] { return Bits().frame(24, 16, 50, 1); }, "bad frame size 24 x 16"},
        BrokenFrame{"ZeroSize", [] { return Bits().frame(0, 16, 50, 1); }, "bad frame size"},
        BrokenFrame{"TooShort", [] { return std::vector<uint8_t>{16, 0}; }, "frame of 2 bytes"},
        BrokenFrame{"CopyFromOutside",
                    [] { return Bits().put(1, 1).put(0, 1).put(5, 4).put(0, 4).frame(16, 16, 50, 0); },
                    "copy from (-5, 0) outside"},
        BrokenFrame{"ScanPast63",
                    [] {
                      Bits bits;
                      bits.put("100");
                      for (int32_t i = 0; i < 3; ++i) bits.put("000001").put(30, 6).put(1, 8);
                      return bits.put("10").frame(16, 16, 50, 1);
                    },
                    "scan runs past 63"},
        BrokenFrame{"NoDcCode", [] { return Bits().put("1111111").put(0, 30).frame(16, 16, 50, 1); }, "no DC size code"},
        BrokenFrame{"NoAcCode", [] { return Bits().put("100").put(0, 16).frame(16, 16, 50, 1); }, "no AC code"},
        BrokenFrame{"StreamEndsEarly",
                    [] {
                      Bits bits;
                      plainMacroblock(bits, "100");
                      return bits.frame(32, 16, 50, 1);
                    },
                    // The second macroblock reads the zeros behind the stream.
                    "no AC code"}),
    [](const testing::TestParamInfo<BrokenFrame>& info) { return std::string(info.param.name); });

TEST_F(MovieDecoderTest, LaterFramesMayNotGrow) {
  Bits small;
  plainMacroblock(small, "100");
  ASSERT_TRUE(decode(small.frame(16, 16, 50, 1))) << reason;
  Bits large;
  for (int32_t i = 0; i < 2; ++i) plainMacroblock(large, "100");
  EXPECT_FALSE(decode(large.frame(32, 16, 50, 1)));
  EXPECT_NE(std::string(reason).find("larger than the first 16 x 16"), std::string::npos) << reason;
}

// 12 + 45 bytes of mono data are 3 groups: 84 frames, 336 bytes.
TEST_F(MovieDecoderTest, MonoGroupsGoToBothChannels) {
  std::vector<int16_t> source(84);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<int16_t>(1000 * std::sin(0.3 * double(i)));
  const std::vector<uint8_t> coded = databuild::encodeCxa(source, 1);
  ASSERT_EQ(45u, coded.size());
  std::vector<int16_t> out(2 * 84 + 8, 0x7777);
  int32_t s1 = 0, s2 = 0, bad = -1;
  ASSERT_TRUE(MovieDecoder::decodeAdpcmMono(84, &s1, &s2, coded.data(), out.data(), &bad));
  for (size_t i = 0; i < 84; ++i) {
    EXPECT_EQ(out[2 * i], out[2 * i + 1]);
    EXPECT_NEAR(source[i], out[2 * i], 200) << i;
  }
  EXPECT_EQ(0x7777, out[168]);  // nothing past 336 bytes
  // A count below 1 decodes nothing; a filter past the table is refused.
  s1 = 5;
  EXPECT_TRUE(MovieDecoder::decodeAdpcmMono(0, &s1, &s2, coded.data(), out.data(), &bad));
  EXPECT_EQ(5, s1);
  std::vector<uint8_t> broken = coded;
  broken[0] = 0x40;
  EXPECT_FALSE(MovieDecoder::decodeAdpcmMono(28, &s1, &s2, broken.data(), out.data(), &bad));
  EXPECT_EQ(4, bad);
}

TEST_F(MovieDecoderTest, StereoHistorySeedsTheFirstSamples) {
  // A group of zero codes with filter 1 keeps 240/256 of the history.
  std::vector<uint8_t> group(30, 0);
  group[0] = 0x11;
  std::vector<int16_t> out(56);
  int32_t l1 = 1024, l2 = 0, r1 = -2048, r2 = 0, bad = 0;
  ASSERT_TRUE(MovieDecoder::decodeAdpcmStereo(28, &l1, &l2, &r1, &r2, group.data(), out.data(), &bad));
  EXPECT_EQ((1024 * 240 + 128) >> 8, out[0]);
  EXPECT_EQ((-2048 * 240 + 128) >> 8, out[1]);
}

struct RoundTripCase {
  const char* name;
  bool alternative;
  int32_t quality;
  int32_t tolerance;  // mean absolute error per component
};

void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.name; }

class RoundTripTest : public MovieDecoderTest, public testing::WithParamInterface<RoundTripCase> {};

// The builder's frames decode to its source within the quantiser's error,
// and copies reproduce what they copy.
TEST_P(RoundTripTest, FramesMatchTheirSource) {
  std::vector<std::pair<int32_t, int32_t>> candidates;
  const std::vector<databuild::MovieFrame> frames = databuild::movingShapes(96, 64, 4, &candidates);
  const databuild::MovieFrame* previous = nullptr;
  for (const databuild::MovieFrame& frame : frames) {
    const std::vector<uint8_t> data =
        databuild::encodeVideoFrame(frame, previous, GetParam().quality, GetParam().alternative, candidates);
    ASSERT_TRUE(decode(data)) << reason;
    double total = 0.0;
    // The conversion does not clamp its fields: where ringing at a sharp
    // edge passes an end of a component it wraps, as it did in the design.
    constexpr int32_t kFar = 48;
    int32_t far = 0;
    for (int32_t y = 0; y < frame.height; ++y)
      for (int32_t x = 0; x < frame.width; ++x) {
        const uint16_t p = pixel(x, y);
        const int32_t got[3] = {(p >> 11) << 3, ((p >> 5) & 0x3f) << 2, (p & 0x1f) << 3};
        for (int32_t c = 0; c < 3; ++c) {
          const int32_t error = std::abs(got[c] - frame.rgb[(size_t(y) * 96 + size_t(x)) * 3 + size_t(c)]);
          total += error;
          if (error > kFar) ++far;
        }
      }
    EXPECT_LT(total / (96.0 * 64.0 * 3.0), GetParam().tolerance);
    EXPECT_LT(far, 96 * 64 * 3 / 100);
    previous = &frame;
  }
}

INSTANTIATE_TEST_SUITE_P(Conversions, RoundTripTest,
                         testing::Values(RoundTripCase{"Normal", false, 90, 6}, RoundTripCase{"Alternative", true, 90, 8},
                                         RoundTripCase{"NormalLowQuality", false, 40, 10}),
                         [](const testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

// Pixel pairs: each pixel is a 32-bit pair and copies move pairs.
TEST_F(MovieDecoderTest, PixelPairsHoldTwoPixels) {
  decoder.image.flags = kGLImagePixelPairs;
  decoder.setup(rgb565(), 100);
  Bits bits;
  plainMacroblock(bits, "100");
  ASSERT_TRUE(decode(bits.frame(16, 16, 100, 1))) << reason;
  const uint32_t pair = static_cast<const uint32_t*>(decoder.image.pixels)[0];
  EXPECT_EQ(32, green(static_cast<uint16_t>(pair)));
  EXPECT_NEAR(32, green(static_cast<uint16_t>(pair >> 16)), 1);
}

}  // namespace
