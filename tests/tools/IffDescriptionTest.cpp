/*
 * Checks buildIffFromDescription, which turns a text of FORM and CHUNK blocks into IFF bytes.
 * Valid text is compared with the bytes an IffForm gives when the same content is written by hand,
 * or with a literal byte list, so the writer serves as the reference here. Broken text runs
 * through a table of cases, where each one gives the source name, the line and the start of the
 * message it expects. The last test pins the nesting limit from both sides.
 */
#include "databuild/IffDescription.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "databuild/DataBuildError.h"
#include "databuild/IffWriter.h"

namespace {

using databuild::buildIffFromDescription;
using databuild::DataBuildError;
using databuild::IffForm;

TEST(IffDescription, EveryDirectiveMatchesTheWriter) {
  // In a raw string the backslashes reach the parser as written, so \n, \x41 and the rest test the
  // parser's own escapes, not those of C++.
  const char* description = R"(# a comment
FORM TEST {
  CHUNK INFO {
    i8 -1 127
    u8 1 255   # trailing comment
    i16 -2 u16 0xFFFF   # two directives on one line
    i32 5 -7 0x10 -2147483648
    u32 4294967295
    f32 1.5 -2e3 +.25 7.
    str "text" "q\"\\\n\r\t\x41"
    hex 00ff 10
    tag "AV  " ABCD
  }
  FORM "0012" { CHUNK "ODD " { u8 9 } }
  FORM EMPT {
  }
}
)";
  IffForm expected("TEST");
  // A directive may take several values, and each of them is a separate call here: 0x10 is 16,
  // +.25 is 0.25f and \x41 is the letter A. The two hex words 00ff and 10 join into three bytes.
  expected.chunk("INFO")
      .i8(-1).i8(127)
      .u8(1).u8(255)
      .i16(-2)
      .u16(0xFFFF)
      .i32(5).i32(-7).i32(16).i32(INT32_MIN)
      .u32(0xFFFFFFFFu)
      .f32(1.5f).f32(-2000.0f).f32(0.25f).f32(7.0f)
      .str("text").str("q\"\\\n\r\tA")
      .hex("00ff10")
      .tag4("AV  ").tag4("ABCD");
  expected.form("0012").chunk("ODD ").u8(9);
  // A block with nothing in it must still be written, so the child is added and left empty.
  expected.form("EMPT");
  EXPECT_EQ(buildIffFromDescription(description, "test.txt"), expected.bytes());
}

TEST(IffDescription, TopLevelBlocksFollowEachOther) {
  const std::vector<uint8_t> bytes = buildIffFromDescription("CHUNK ONE_ { u8 1 }\nCHUNK TWO_ { }", "t");
  // Length 1 counts only the data byte; the 0 after it pads the chunk to an even size. The empty
  // chunk has length 0 and needs no pad. No outer FORM wraps the two.
  const std::vector<uint8_t> expected = {'O', 'N', 'E', '_', 0, 0, 0, 1, 1, 0,
                                         'T', 'W', 'O', '_', 0, 0, 0, 0};
  EXPECT_EQ(bytes, expected);
}

// The name also becomes part of the test's name, so it must be unique and made of letters and
// digits.
struct ErrorCase {
  const char* name;
  const char* text;
  const char* message;  // the whole "<source>:<line>: ..." or its start
};

// Test names carry the case name; print it instead of raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class IffDescriptionError : public testing::TestWithParam<ErrorCase> {};

TEST_P(IffDescriptionError, NamesTheLine) {
  // FAIL() leaves the test when the text is wrongly accepted. Only DataBuildError is caught, so
  // another kind of exception also fails the case.
  try {
    buildIffFromDescription(GetParam().text, "desc.txt");
    FAIL() << "no error";
  } catch (const DataBuildError& error) {
    // Cuts the real message to the length of the expected one, so a case may stop before wording
    // it does not care about. The lowerCaseKeyword case, for example, leaves out what was found. A
    // failure prints the message in full.
    EXPECT_EQ(std::string(error.what()).substr(0, strlen(GetParam().message)), GetParam().message)
        << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IffDescriptionError,
    testing::Values(
        ErrorCase{"empty", "# nothing\n", "desc.txt:2: no FORM or CHUNK"},
        ErrorCase{"notABlock", "\nfoo", "desc.txt:2: expected FORM or CHUNK, found 'foo'"},
        ErrorCase{"lowerCaseKeyword", "form TEST { }", "desc.txt:1: expected FORM or CHUNK"},
        ErrorCase{"shortTag", "FORM TES { }", "desc.txt:1: form type 'TES' is not four characters"},
        ErrorCase{"chunkTaggedForm", "CHUNK FORM { }", "desc.txt:1: a chunk may not be tagged FORM"},
        ErrorCase{"missingBrace", "FORM TEST\nCHUNK", "desc.txt:2: expected '{', found 'CHUNK'"},
        ErrorCase{"unclosedForm", "FORM TEST {\n\n", "desc.txt:3: FORM TEST not closed"},
        ErrorCase{"unclosedChunk", "CHUNK DATA {\n u8 1\n", "desc.txt:3: CHUNK DATA not closed"},
        ErrorCase{"strayBrace", "FORM TEST { }\n}", "desc.txt:2: expected FORM or CHUNK, found '}'"},
        ErrorCase{"valueInForm", "FORM TEST {\n u8 1 }", "desc.txt:2: expected FORM or CHUNK"},
        ErrorCase{"formInChunk", "CHUNK DATA {\n FORM TEST { } }", "desc.txt:2: unknown directive 'FORM'"},
        ErrorCase{"unknownDirective", "CHUNK DATA {\n\n i64 1 }", "desc.txt:3: unknown directive 'i64'"},
        ErrorCase{"noValue", "CHUNK DATA {\n u8\n u8 1 }", "desc.txt:2: u8 without a value"},
        ErrorCase{"noValueBeforeDirective", "CHUNK DATA { u8 i8 1 }", "desc.txt:1: u8 without a value"},
        ErrorCase{"i8TooBig", "CHUNK DATA { i8 128 }", "desc.txt:1: '128' out of range for i8"},
        ErrorCase{"u8Negative", "CHUNK DATA { u8 -1 }", "desc.txt:1: '-1' out of range for u8"},
        ErrorCase{"i16TooSmall", "CHUNK DATA { i16 -32769 }", "desc.txt:1: '-32769' out of range for i16"},
        ErrorCase{"u16TooBig", "CHUNK DATA { u16 0x10000 }", "desc.txt:1: '0x10000' out of range"},
        ErrorCase{"i32TooBig", "CHUNK DATA { i32 2147483648 }", "desc.txt:1: '2147483648' out of range"},
        ErrorCase{"u32Negative", "CHUNK DATA { u32 -1 }", "desc.txt:1: '-1' out of range for u32"},
        ErrorCase{"hugeNumber", "CHUNK DATA { u32 99999999999999999999999 }", "desc.txt:1: '99999999999999999999999' out of range"},
        ErrorCase{"notANumber", "CHUNK DATA { i32 12ab }", "desc.txt:1: '12ab' is not an integer"},
        ErrorCase{"bareMinus", "CHUNK DATA { i32 - }", "desc.txt:1: '-' is not an integer"},
        ErrorCase{"quotedNumber", "CHUNK DATA { i32 \"5\" }", "desc.txt:1: i32 value must be a number"},
        ErrorCase{"floatHex", "CHUNK DATA { f32 0x10 }", "desc.txt:1: '0x10' is not a decimal number"},
        ErrorCase{"floatInf", "CHUNK DATA { f32 inf }", "desc.txt:1: 'inf' is not a decimal number"},
        ErrorCase{"floatNan", "CHUNK DATA { f32 nan }", "desc.txt:1: 'nan' is not a decimal number"},
        ErrorCase{"floatComma", "CHUNK DATA { f32 1,5 }", "desc.txt:1: '1,5' is not a decimal number"},
        ErrorCase{"floatExponentOnly", "CHUNK DATA { f32 1e }", "desc.txt:1: '1e' is not a decimal number"},
        ErrorCase{"floatOverflow", "CHUNK DATA { f32 1e39 }", "desc.txt:1: '1e39' out of range for f32"},
        ErrorCase{"strUnquoted", "CHUNK DATA { str text }", "desc.txt:1: str needs a quoted string"},
        ErrorCase{"strOpen", "CHUNK DATA {\n str \"text\n }", "desc.txt:2: string not closed on its line"},
        ErrorCase{"strBadEscape", "CHUNK DATA { str \"\\q\" }", "desc.txt:1: unknown escape \\q"},
        ErrorCase{"strNul", "CHUNK DATA { str \"a\\x00\" }", "desc.txt:1: \\x00 in a string"},
        ErrorCase{"strShortHex", "CHUNK DATA { str \"\\x4\" }", "desc.txt:1: \\x needs two hex digits"},
        ErrorCase{"hexOdd", "CHUNK DATA { hex 0ff }", "desc.txt:1: hex needs pairs of hex digits"},
        ErrorCase{"hexBad", "CHUNK DATA { hex zz }", "desc.txt:1: hex needs pairs of hex digits"},
        ErrorCase{"tagShort", "CHUNK DATA { tag AB }", "desc.txt:1: tag 'AB' is not four characters"},
        ErrorCase{"controlByte", "CHUNK DATA {\n\x01 }", "desc.txt:2: unexpected byte 0x01"},
        ErrorCase{"highByte", "CHUNK DATA { \xE9 }", "desc.txt:1: unexpected byte 0xe9"}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

TEST(IffDescription, NestingIsBounded) {
  std::string deep;
  // Each FORM opens on a line of its own, so the line number of an error equals the depth reached.
  for (int i = 0; i < 64; ++i) deep += "FORM DEEP {\n";
  deep += std::string(64, '}');
  EXPECT_NO_THROW(buildIffFromDescription(deep, "d"));

  std::string tooDeep;
  for (int i = 0; i < 65; ++i) tooDeep += "FORM DEEP {\n";
  tooDeep += std::string(65, '}');
  // The inner catch checks the wording and then throws again, because EXPECT_THROW must still see
  // the exception. Without the second throw it would report that nothing was thrown.
  EXPECT_THROW(
      {
        try {
          buildIffFromDescription(tooDeep, "d");
        } catch (const DataBuildError& error) {
          EXPECT_STREQ(error.what(), "d:65: FORMs nested deeper than 64");
          throw;
        }
      },
      DataBuildError);
}

}  // namespace
