/*
 * Writes the whole demo data directory once and reads the results back from disk. It looks for the
 * disc marker and one setting in each response file, then walks the entry table of both archives
 * to a known test file. That file is unpacked where the archive is compressed, and must start as
 * an IFF form of type TEST.
 */
#include "databuild/DemoData.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "LzssTestDecoder.h"
#include "ToolsTestFiles.h"
#include "support/TempDir.h"
#include "databuild/FileBytes.h"
#include "databuild/TreWriter.h"
#include "engine/engine/Crc.h"

namespace {

using databuild::kTreEntrySize;
using databuild::kTreHeaderSize;

struct DemoCase {
  const char* archive;
  // Expected second header word, which also decides whether the entry is decoded.
  uint32_t compressed;
  const char* entry;
};

TEST(DemoData, WritesBothArchivesAndTheDiscMarker) {
  const testsupport::TempDir temp("demo-data");
  // The subdirectory does not exist yet, so the writer has to create it.
  const std::string dir = temp.string() + "/demo";
  databuild::writeDemoData(dir);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir + "/disk1.id"));
  const std::vector<uint8_t> rsp = databuild::readFileBytes(dir + "/demo.rsp");
  // The line breaks on both sides make this match a whole line, so "headlessFrames=3200" would not
  // pass.
  EXPECT_NE(std::string(rsp.begin(), rsp.end()).find("\nheadlessFrames=320\n"), std::string::npos);
  const std::vector<uint8_t> sdl = databuild::readFileBytes(dir + "/sdl.rsp");
  EXPECT_NE(std::string(sdl.begin(), sdl.end()).find("\nhostBackend=sdl\n"), std::string::npos);

  const DemoCase cases[] = {{"data.tre", 1, "game\\test.iff"}, {"speech.tre", 0, "audio\\speech\\test.iff"}};
  for (const DemoCase& c : cases) {
    SCOPED_TRACE(c.archive);
    const std::vector<uint8_t> tre = databuild::readFileBytes(dir + "/" + c.archive);
    ASSERT_GE(le32At(tre, 0), 1u);
    EXPECT_EQ(le32At(tre, 4), c.compressed);
    // Find the entry and read it as the game would: an IFF FORM TEST.
    bool found = false;
    for (uint32_t i = 0; i < le32At(tre, 0); ++i) {
      // An entry holds five things: the CRC of the name at +0, the unpacked length at +4, the
      // data's offset at +8, its stored size at +12 and the name from +16.
      const size_t at = kTreHeaderSize + i * kTreEntrySize;
      if (std::string(reinterpret_cast<const char*>(tre.data() + at + 16)) != c.entry) continue;
      found = true;
      // The key is taken from the lower-case name.
      EXPECT_EQ(le32At(tre, at), crcStringLower(c.entry));
      const uint32_t length = le32At(tre, at + 4);
      const std::vector<uint8_t> stored(tre.begin() + le32At(tre, at + 8),
                                        tre.begin() + le32At(tre, at + 8) + le32At(tre, at + 12));
      std::vector<uint8_t> file = stored;
      if (c.compressed) file = lzssTestDecode(stored, length, 0).value();
      // For the uncompressed archive this also demands that stored size and length agree.
      ASSERT_EQ(file.size(), length);
      ASSERT_GE(file.size(), 12u);
      EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "FORM");
      EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 12), "TEST");
    }
    EXPECT_TRUE(found);
  }
}

}  // namespace
