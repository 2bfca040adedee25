/*
 * Checks the IFF writer itself: block layout, value encoding and the input it refuses. Trees are
 * built through the references that form() and chunk() return, then compared with bytes and sizes
 * worked out by hand. Two byte orders are pinned: block lengths are big-endian, while numbers
 * inside a chunk are little-endian. Value and misuse cases are tables of small lambdas, run by
 * parameterized tests.
 */
#include "databuild/IffWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "databuild/DataBuildError.h"

namespace {

using databuild::DataBuildError;
using databuild::IffChunk;
using databuild::IffForm;

// Takes ints so letters and numbers can share a list. The cast keeps only the low eight bits, so
// values should lie between 0 and 255.
std::vector<uint8_t> bytesOf(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

TEST(IffWriter, NestedFormIsLaidOutWithBigEndianLengthsAndPadding) {
  IffForm root("TEST");
  root.chunk("ABCD").u8(1).u8(2).u8(3);
  root.form("SUBF").chunk("EFGH").i32(-2);

  // A chunk's own length leaves out its pad byte, but the FORM around it counts that byte: ABCD
  // says 3 yet takes 8 + 3 + 1 = 12 of the 40.
  const std::vector<uint8_t> expected = bytesOf({
      'F', 'O', 'R', 'M', 0, 0, 0, 40, 'T', 'E', 'S', 'T',  // 4 + 12 + 24
      'A', 'B', 'C', 'D', 0, 0, 0, 3, 1, 2, 3, 0,           // odd length, pad byte
      'F', 'O', 'R', 'M', 0, 0, 0, 16, 'S', 'U', 'B', 'F',  // 4 + 12
      'E', 'F', 'G', 'H', 0, 0, 0, 4, 0xFE, 0xFF, 0xFF, 0xFF,
  });
  EXPECT_EQ(root.bytes(), expected);
  // length() equals the stored length field. paddedSize() adds the eight bytes of tag and length:
  // 40 + 8 = 48.
  EXPECT_EQ(root.length(), 40u);
  EXPECT_EQ(root.paddedSize(), 48u);
}

TEST(IffWriter, FormOfChunksOfThreeAndFourBytes) {
  IffForm root("TWO ");
  root.chunk("AAAA").raw(bytesOf({1, 2, 3}));
  root.chunk("BBBB").u32(7);
  const std::vector<uint8_t> file = root.bytes();
  // Three bytes are padded to four, so both chunks take 12 bytes: 4 for the type + 12 + 12 = 28,
  // and 36 with the FORM's own header.
  EXPECT_EQ(file.size(), 36u);
  EXPECT_EQ(root.length(), 28u);
}

TEST(IffWriter, EmptyFormHoldsOnlyItsType) {
  EXPECT_EQ(IffForm("EMPT").bytes(), bytesOf({'F', 'O', 'R', 'M', 0, 0, 0, 4, 'E', 'M', 'P', 'T'}));
}

TEST(IffWriter, LengthFieldIsBigEndianAndCountsNoPad) {
  IffChunk chunk("BIG ");
  // The size 0x12345 is odd, so a pad byte must follow, and its length bytes all differ, so a
  // wrong order would show. The fill is 9, so a final 0 can only be the pad.
  chunk.raw(std::vector<uint8_t>(0x12345, 9));
  const std::vector<uint8_t> file = chunk.bytes();
  // Stops the test on a wrong size, before the lines below use iterators and back() on the file.
  ASSERT_EQ(file.size(), 8u + 0x12345 + 1);
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 4, file.begin() + 8), bytesOf({0, 1, 0x23, 0x45}));
  EXPECT_EQ(file.back(), 0);
}

// write fills a fresh chunk, and data is what the chunk must then hold, without tag, length or
// pad.
struct ValueCase {
  const char* name;
  std::function<void(IffChunk&)> write;
  std::vector<uint8_t> data;
};

// Test names carry the case name; print it instead of raw bytes.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class IffChunkValues : public testing::TestWithParam<ValueCase> {};

TEST_P(IffChunkValues, AreLittleEndian) {
  IffChunk chunk("DATA");
  GetParam().write(chunk);
  EXPECT_EQ(chunk.data(), GetParam().data);
}

// The i32 case has four different bytes: -0x789abcdf is 0x87654321 in two's complement, stored as
// 21 43 65 87. Strings end in a zero byte, so an empty one still takes one byte. In inOrder the
// u16 follows the u8 directly, with no alignment gap.
INSTANTIATE_TEST_SUITE_P(
    Helpers, IffChunkValues,
    testing::Values(
        ValueCase{"i8", [](IffChunk& c) { c.i8(-1); }, bytesOf({0xFF})},
        ValueCase{"u8", [](IffChunk& c) { c.u8(200); }, bytesOf({200})},
        ValueCase{"i16", [](IffChunk& c) { c.i16(-2); }, bytesOf({0xFE, 0xFF})},
        ValueCase{"u16", [](IffChunk& c) { c.u16(0x1234); }, bytesOf({0x34, 0x12})},
        ValueCase{"i32", [](IffChunk& c) { c.i32(-0x789abcdf); }, bytesOf({0x21, 0x43, 0x65, 0x87})},
        ValueCase{"u32", [](IffChunk& c) { c.u32(0x12345678); }, bytesOf({0x78, 0x56, 0x34, 0x12})},
        ValueCase{"f32", [](IffChunk& c) { c.f32(1.5f); }, bytesOf({0, 0, 0xC0, 0x3F})},
        ValueCase{"str", [](IffChunk& c) { c.str("abc"); }, bytesOf({'a', 'b', 'c', 0})},
        ValueCase{"emptyStr", [](IffChunk& c) { c.str(""); }, bytesOf({0})},
        ValueCase{"hex", [](IffChunk& c) { c.hex("00fFa5"); }, bytesOf({0, 0xFF, 0xA5})},
        ValueCase{"tag", [](IffChunk& c) { c.tag4("AV  "); }, bytesOf({'A', 'V', ' ', ' '})},
        ValueCase{"inOrder", [](IffChunk& c) { c.u8(1).u16(2).str("x"); }, bytesOf({1, 2, 0, 'x', 0})}),
    [](const testing::TestParamInfo<ValueCase>& info) { return info.param.name; });

struct MisuseCase {
  const char* name;
  std::function<void()> misuse;
};

// Test names carry the case name; print it instead of raw bytes.
void PrintTo(const MisuseCase& c, std::ostream* os) { *os << c.name; }

class IffWriterMisuse : public testing::TestWithParam<MisuseCase> {};

TEST_P(IffWriterMisuse, Throws) { EXPECT_THROW(GetParam().misuse(), DataBuildError); }

// The nulInString case passes the length 3 itself, because a std::string made from the bare
// literal would end at the zero and hold only "a".
INSTANTIATE_TEST_SUITE_P(
    Cases, IffWriterMisuse,
    testing::Values(MisuseCase{"shortFormType", [] { IffForm("ABC"); }},
                    MisuseCase{"longChunkTag", [] { IffChunk("ABCDE"); }},
                    MisuseCase{"chunkTaggedForm", [] { IffChunk("FORM"); }},
                    MisuseCase{"oddHex", [] { IffChunk("DATA").hex("abc"); }},
                    MisuseCase{"notHex", [] { IffChunk("DATA").hex("0g"); }},
                    MisuseCase{"nulInString", [] { IffChunk("DATA").str(std::string("a\0b", 3)); }},
                    MisuseCase{"shortTagValue", [] { IffChunk("DATA").tag4("AV"); }}),
    [](const testing::TestParamInfo<MisuseCase>& info) { return info.param.name; });

TEST(IffWriter, ReferencesToChildrenSurviveMoreChildren) {
  IffForm root("ROOT");
  IffChunk& first = root.chunk("ONE ");
  // The reference is kept while 100 siblings are added. If growth moved the children in memory,
  // the write through it below would miss the chunk.
  for (int i = 0; i < 100; ++i) root.chunk("MORE");
  first.u8(5);
  EXPECT_EQ(static_cast<const IffChunk&>(root.child(0)).data(), bytesOf({5}));
  EXPECT_EQ(root.childCount(), 101u);
}

}  // namespace
