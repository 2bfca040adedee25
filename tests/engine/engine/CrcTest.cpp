#include "engine/engine/Crc.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct CrcCase {
  const char* text;
  uint32_t crc;
};

// The register starts at 0 and is not inverted, so these differ from the
// common CRC-32 of the same texts.
constexpr CrcCase kCases[] = {
    {"", 0x00000000u},
    {"abc", 0xCA6598D0u},
    {"a", 0x3AB551CEu},  // one byte from 0 is the table entry itself
};

TEST(CrcTest, KnownValues) {
  for (const CrcCase& c : kCases) {
    EXPECT_EQ(crcString(c.text), c.crc) << c.text;
    EXPECT_EQ(crcBytes(c.text, std::strlen(c.text)), c.crc) << c.text;
  }
}

TEST(CrcTest, LowerFoldsOnlyAsciiLetters) {
  EXPECT_EQ(crcStringLower("DATA.TRE"), crcStringLower("data.tre"));
  EXPECT_EQ(crcStringLower("DATA.TRE"), crcString("data.tre"));
  EXPECT_NE(crcString("DATA.TRE"), crcString("data.tre"));
  // Bytes above 0x7F and punctuation are hashed unchanged.
  EXPECT_EQ(crcStringLower("\xC4_["), crcString("\xC4_["));
}

TEST(CrcTest, BytesHashEmbeddedNul) {
  const char data[] = {'a', '\0', 'b'};
  EXPECT_NE(crcBytes(data, sizeof data), crcString("a"));
  EXPECT_EQ(crcBytes(data, 1), crcString("a"));
}

}  // namespace
