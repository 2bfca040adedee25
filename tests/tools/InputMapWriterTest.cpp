/*
 * Checks the input map builder by building small maps and reading tags and numbers back at fixed
 * offsets. Block lengths are read big-endian with be32 and values little-endian with le32At. The
 * demo map is checked by its page numbers instead of its bytes.
 */
#include "databuild/InputMapWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ToolsTestFiles.h"

namespace {

// The caller must make sure that at + 3 lies inside the vector. Widening before the shift keeps a
// top byte of 0x80 or more out of the sign bit of an int.
uint32_t be32(const std::vector<uint8_t>& bytes, size_t at) {
  return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) |
         uint32_t(bytes[at + 3]);
}

std::string tag(const std::vector<uint8_t>& bytes, size_t at) {
  return std::string(bytes.begin() + static_cast<ptrdiff_t>(at), bytes.begin() + static_cast<ptrdiff_t>(at) + 4);
}

TEST(InputMapWriter, LaysOutModifiersAndPages) {
  databuild::InputMapSource source;
  source.modifiers = {{42, 1}};
  // The two empty lists must leave no chunk behind: "KBD " data starts at 72 and takes 20 bytes,
  // and JPOV follows at once at 92.
  source.pages.push_back({3, {{57, 10, 1.0f, 12, 0.5f}}, {}, {}, {{0, 30}}});
  const std::vector<uint8_t> bytes = databuild::inputMapFile(source);
  EXPECT_EQ("FORM", tag(bytes, 0));
  EXPECT_EQ(bytes.size() - 8, be32(bytes, 4));
  EXPECT_EQ("IMAP", tag(bytes, 8));
  // FORM SHFT { "KBD " {42, 1} }
  EXPECT_EQ("SHFT", tag(bytes, 20));
  EXPECT_EQ("KBD ", tag(bytes, 24));
  EXPECT_EQ(8u, be32(bytes, 28));
  EXPECT_EQ(42u, le32At(bytes, 32));
  EXPECT_EQ(1u, le32At(bytes, 36));
  // FORM PAGE { INFO {3}, "KBD " {57, 10, 1.0, 12, 0.5}, JPOV {0, 30} }
  EXPECT_EQ("FORM", tag(bytes, 40));
  EXPECT_EQ("PAGE", tag(bytes, 48));
  EXPECT_EQ("INFO", tag(bytes, 52));
  EXPECT_EQ(3u, le32At(bytes, 60));
  EXPECT_EQ("KBD ", tag(bytes, 64));
  EXPECT_EQ(20u, be32(bytes, 68));
  EXPECT_EQ(57u, le32At(bytes, 72));
  float upValue = 0.0f;
  // The fifth value lies at 72 + 4 * 4 = 88. Copying the bytes avoids an unaligned float read, but
  // expects a little-endian host.
  std::memcpy(&upValue, &bytes[88], 4);
  EXPECT_EQ(0.5f, upValue);
  EXPECT_EQ("JPOV", tag(bytes, 92));
  EXPECT_EQ(30u, le32At(bytes, 104));
  EXPECT_EQ(108u, bytes.size());
}

TEST(InputMapWriter, NoModifiersNoShiftForm) {
  databuild::InputMapSource source;
  source.pages.push_back({0, {}, {}, {}, {}});
  const std::vector<uint8_t> bytes = databuild::inputMapFile(source);
  // The outer header and type take 12 bytes, so the first child starts here and must already be
  // the page.
  EXPECT_EQ("FORM", tag(bytes, 12));
  EXPECT_EQ("PAGE", tag(bytes, 20));
}

TEST(InputMapWriter, DemoMapHasItsModifierPages) {
  // Shift, Control, both, and the power modifier's page 8.
  const databuild::InputMapSource demo = databuild::demoInputMap();
  EXPECT_EQ(3u, demo.modifiers.size());
  // Stops on a wrong count, so the loop cannot index past the five numbers.
  ASSERT_EQ(5u, demo.pages.size());
  const int32_t numbers[] = {0, 1, 2, 3, 8};
  for (size_t i = 0; i < demo.pages.size(); ++i) EXPECT_EQ(numbers[i], demo.pages[i].number);
}

}  // namespace
