/*
 * Checks the conversion between UTF-8 and Windows-1252 in both directions: a table of texts, some
 * malformed, and a round trip of single bytes.
 */
#include "host/Windows1252.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* utf8;
  const char* windows1252;
};

class Utf8ToWindows1252Test : public testing::TestWithParam<Case> {};

TEST_P(Utf8ToWindows1252Test, MapsOrSkips) {
  EXPECT_EQ(host::utf8ToWindows1252(GetParam().utf8), GetParam().windows1252);
}

// Characters without a byte and malformed sequences vanish while their neighbours stay. The
// literal "a\x80" "b" is split because a hex escape takes in each hex digit that follows, and b is
// one.
INSTANTIATE_TEST_SUITE_P(Texts, Utf8ToWindows1252Test,
                         testing::Values(Case{"plain", "plain"}, Case{"\xC3\xA9t\xC3\xA9", "\xE9t\xE9"},
                                         Case{"\xE2\x82\xAC", "\x80"},           // euro sign
                                         Case{"\xE2\x80\x9Cq\xE2\x80\x9D", "\x93q\x94"},
                                         Case{"\xE4\xB8\xAD", ""},               // no byte for it
                                         Case{"\xF0\x9F\x98\x80x", "x"},         // nor for this
                                         Case{"a\x80" "b", "ab"},                // stray continuation
                                         Case{"\xC3", ""},                       // cut short
                                         Case{"\xC0\x80z", "z"},                 // overlong
                                         Case{"\xC2\x81", ""}));                 // C1 control

TEST(Windows1252Test, ToUtf8RoundTripsEveryDefinedByte) {
  for (int byte = 0x20; byte < 0x100; ++byte) {
    // Windows-1252 assigns no character to these five bytes, so they have no round trip to check.
    if (byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D) continue;
    const std::string one(1, static_cast<char>(byte));
    EXPECT_EQ(host::utf8ToWindows1252(host::windows1252ToUtf8(one)), one) << byte;
  }
}

}  // namespace
