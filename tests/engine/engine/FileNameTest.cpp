/*
 * Builds data-file paths from a file type, a name or number and an optional extension, and
 * compares them with the expected text. The type selects a row of the registered table, which
 * supplies the directory and the default extension, so SetUp registers the table before a test
 * builds a path. Further tests cover buffer reuse, copying, and what happens once the exit chain
 * has dropped the table.
 */
#include "engine/engine/FileName.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/engine/ExitChain.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/PerThreadData.h"
#include "engine/engine/Reporters.h"

namespace {

class FileNameTest : public testing::Test {
 protected:
  void SetUp() override {
    MemoryManager::install();
    PerThreadData::create();
    // Comes after PerThreadData::create because registering also puts the "filename" record on the
    // exit chain, which the last test looks for.
    FileName::registerTypes(fileTypeTable, kFileTypeCount);
  }
};

struct NameCase {
  FileType type;
  const char* name;
  const char* extension;
  const char* path;
};

// Name and extension come out in lower case, and a null extension means the type's own. The dot
// may be given or left out: ".XYZ" and "XYZ" both end in ".xyz". FT_NONE still gets the backslash
// in front of the name.
constexpr NameCase kNameCases[] = {
    {FT_MESH, "ARROW", nullptr, "mesh\\arrow.iff"},
    {FT_NONE, "Data.TRE", nullptr, "\\data.tre"},
    {FT_MESH, "Arrow", ".XYZ", "mesh\\arrow.xyz"},
    {FT_MESH, "arrow", "XYZ", "mesh\\arrow.xyz"},
    {FT_MESH, "arrow", "", "mesh\\arrow"},
    {FT_EXPLOSION, "Big", nullptr, "game\\explsion\\big.iff"},
    {FT_SOUNDFX, "Boom", nullptr, "audio\\soundfx\\boom.iff"},
    {FT_COMM_VIDEO, "c1", nullptr, "ifcomms\\c1.uv2"},
    {FT_PALETTE, "Space_01", nullptr, "pal\\space_01.pal"},
};

TEST_F(FileNameTest, PathsComeFromTheTypesDirectoryAndExtension) {
  for (const NameCase& c : kNameCases) EXPECT_STREQ(FileName(c.type, c.name, c.extension).get(), c.path) << c.name;
}

TEST_F(FileNameTest, NumbersPrintZeroFilledToEightDigits) {
  EXPECT_STREQ(FileName(FT_MOVIE, 5).get(), "movie\\00000005.wve");
  EXPECT_STREQ(FileName(FT_SPEECH, 10042).get(), "audio\\speech\\00010042.iff");
  // The minus sign takes one of the eight places, so -5 has seven digits after it.
  EXPECT_STREQ(FileName(FT_MOVIE, -5).get(), "movie\\-0000005.wve");
  EXPECT_STREQ(FileName(FT_MOVIE_AUDIO, 7, "").get(), "movie\\00000007");
}

TEST_F(FileNameTest, TableHasOneRowPerTypeInOrder) {
  // Rows are looked up with the type as index, so a row out of order would give a type the wrong
  // directory.
  for (int32_t i = 0; i < kFileTypeCount; ++i) EXPECT_EQ(fileTypeTable[i].type, i);
  EXPECT_STREQ(fileTypeTable[FT_MUSIC].directory, "audio\\music");
  EXPECT_STREQ(fileTypeTable[FT_MUSIC].extension, "mgi");
  EXPECT_STREQ(fileTypeTable[FT_NONE].directory, "");
}

TEST_F(FileNameTest, RebuildingShorterKeepsTheBuffer) {
  FileName name(FT_MESH, "a_rather_long_name");
  const char* before = name.get();
  name.set(FT_MESH, "short");
  // A shorter path is written into the same buffer, so a pointer from an earlier get stays valid
  // but shows the new text. The longer path below is checked by its text alone, since its buffer
  // may move.
  EXPECT_EQ(name.get(), before);
  EXPECT_STREQ(name.get(), "mesh\\short.iff");
  name.set(FT_GAMEFLOW, "a_much_longer_name_than_before");
  EXPECT_STREQ(name.get(), "gameflow\\a_much_longer_name_than_before.iff");
}

TEST_F(FileNameTest, CopiesOwnTheirPath) {
  FileName original(FT_MESH, "one");
  FileName copy(original);
  EXPECT_NE(copy.get(), original.get());
  EXPECT_STREQ(copy.get(), "mesh\\one.iff");
  FileName assigned;
  EXPECT_EQ(assigned.get(), nullptr);
  assigned = original;
  original.set(FT_MESH, "two");
  EXPECT_STREQ(assigned.get(), "mesh\\one.iff");
  // Assigning to itself must not release the path before it has been copied.
  assigned = assigned;
  EXPECT_STREQ(assigned.get(), "mesh\\one.iff");
}

TEST_F(FileNameTest, ExitRecordForgetsTheTable) {
  const ExitChainRecord* record = ExitChain::first();
  ASSERT_NE(record, nullptr);
  EXPECT_STREQ(record->name, "filename");
  EXPECT_EQ(record->runOnFatal, 0);
  ExitChain::exit();
  // The chain has run, so the report returns: the name stays empty.
  EXPECT_EQ(FileName(FT_MESH, "late").get(), nullptr);
  // The 9 in the report is the number of FT_MESH, the type asked for after the table was dropped.
  EXPECT_NE(std::string(fatalText()).find("FileName::set - file type 9 not registered"), std::string::npos);
}

}  // namespace
