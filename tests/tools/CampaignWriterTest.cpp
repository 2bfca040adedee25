/*
 * Checks the campaign files by turning text into a parsed source, the source into bytes, and the
 * bytes back into IFF blocks whose order, sizes and contents are compared. Series, mission and
 * disc layout each have a test of a good file. The table of mistakes then feeds bad text through
 * the same parse and write calls and looks for a given message in the DataBuildError. No file is
 * written to disk, and the names "demo.srs", "s" or "m" serve to mark where an error came from.
 */
#include "databuild/CampaignWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "databuild/DataBuildError.h"
#include "databuild/DemoCampaign.h"
#include "engine/engine/Crc.h"
#include "IffBlocks.h"
#include "ToolsTestFiles.h"

namespace {

using iffblocks::Block;
using iffblocks::names;
using iffblocks::parseBlocks;
using iffblocks::propertyChunk;

// The child list is compared in full, so an added, missing or moved block fails, and the indexes
// 0, 1 and 3 used below refer to PLST, FLGS and FILE.
TEST(CampaignWriter, ASeriesFileHoldsItsNamesThenItsSeries) {
  const std::vector<Block> file = parseBlocks(databuild::seriesFile(
      databuild::parseSeriesText(databuild::kDemoSeriesText, "demo.srs"), "demo.srs"));
  ASSERT_EQ(file.size(), 2u);
  EXPECT_EQ(file[0].type, "EDTR");
  EXPECT_EQ(names(file[0]), (std::vector<std::string>{"CRCS"}));
  EXPECT_EQ(file[1].type, "SERS");
  EXPECT_EQ(names(file[1]), (std::vector<std::string>{"FORM PLST", "FLGS", "FUNC", "FILE"}));
  // The path is FORM PLST, its first FORM PROP, then that form's one chunk. The reference points
  // into the parsed tree, so it is good only as long as the tree lives.
  const Block& name = propertyChunk(file[1].children[0].children.at(0));
  ASSERT_EQ(name.data.size(), 32u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.data.data())), "SeriesMain");
  const Block& flags = file[1].children[1];
  // Twelve bytes are three 32-bit words for one flag: the CRC of its name, the CRC of its type's
  // name, and a third word that is not compared here.
  ASSERT_EQ(flags.data.size(), 12u);
  EXPECT_EQ(le32At(flags.data, 0), crcString("SeriesStage"));
  EXPECT_EQ(le32At(flags.data, 4), crcString("long"));
  const Block& files = file[1].children[3];
  // FILE starts with a 32-bit count, and the names follow it.
  EXPECT_EQ(le32At(files.data, 0), 1u);
  // The explicit length 9 takes in the terminating zero after the eight characters of "demo.mis",
  // so the chunk must end right after that zero: 4 + 9 = 13 bytes.
  EXPECT_EQ(std::string(files.data.begin() + 4, files.data.end()), std::string("demo.mis", 9));
}

TEST(CampaignWriter, AMissionFileHoldsItsPropertiesCodeRoomsAndSectors) {
  const std::vector<Block> file = parseBlocks(databuild::missionFile(
      databuild::parseMissionText(databuild::kDemoMissionText, "demo.mis"), "demo.mis"));
  // A mission starts with its MISN form and ends with EDTR, while a series has EDTR first.
  ASSERT_EQ(file.size(), 2u);
  EXPECT_EQ(file[0].type, "MISN");
  EXPECT_EQ(names(file[0]),
            (std::vector<std::string>{"FORM PLST", "FLGS", "FUNC", "FORM ROOM", "FORM ROOM", "FORM SCTR"}));
  const Block& properties = file[0].children[0];
  ASSERT_EQ(properties.children.size(), 2u);
  const Block& kind = propertyChunk(properties.children[0]);
  EXPECT_EQ(std::string(kind.tag), std::string("\x2f\xf9\xa0\x56", 4));
  EXPECT_EQ(le32At(kind.data, 0), 0u);
  const Block& entry = propertyChunk(properties.children[1]);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry.data.data())), "MissionMain");
  // Children 3 and 4 are the two rooms and 5 is the sector; the first chunk of each holds a file
  // name ending in zero.
  EXPECT_EQ(file[0].children[3].children.at(0).tag, "ID__");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file[0].children[3].children.at(0).data.data())), "hangar.rm");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file[0].children[4].children.at(0).data.data())), "bar.rm");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file[0].children[5].children.at(0).data.data())), "patrol.sct");
  EXPECT_EQ(file[1].type, "EDTR");
  EXPECT_EQ(names(file[1]), (std::vector<std::string>{"CRCS"}));
}

TEST(CampaignWriter, TheDiscLayoutHasFiftyFourEntries) {
  // The second line leaves out the last word, which must come out as an empty string and not as an
  // error.
  const std::vector<Block> file = parseBlocks(databuild::discLayoutFile(
      databuild::parseDiscLayoutText("2 a.mis first\n3 b.mis\n", "layout")));
  ASSERT_EQ(file.size(), 1u);
  EXPECT_EQ(file[0].type, "LOUT");
  EXPECT_EQ(names(file[0]), (std::vector<std::string>{"VERI", "LIST"}));
  const std::vector<uint8_t>& list = file[0].children[1].data;
  // Entry 0: index, disc, "a.mis", "first"; entry 1: 1, 3, "b.mis", "".
  EXPECT_EQ(le32At(list, 0), 0u);
  EXPECT_EQ(le32At(list, 4), 2u);
  // Each entry is two 32-bit words and two zero-terminated strings with no padding, so offsets
  // depend on the text: "a.mis" fills bytes 8 to 13, "first" 14 to 19, and entry 1 starts at 20.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(list.data() + 8)), "a.mis");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(list.data() + 14)), "first");
  EXPECT_EQ(le32At(list, 20), 1u);
  EXPECT_EQ(le32At(list, 24), 3u);
  // Two named entries (20 and 15 bytes), 52 empty ones of 10 bytes.
  EXPECT_EQ(list.size(), 20u + 15u + 52u * 10u);
}

struct MistakeCase {
  // Becomes the suffix of the test's name, so it must be unique in the table and made of letters
  // and digits.
  const char* name;
  // Holds the faulty call back until the test body runs it inside its try block; called while the
  // table is built, it would throw outside any test.
  std::function<void()> build;
  // Only a part of the error text, so a case can leave out what surrounds it.
  const char* message;
};

class CampaignWriterMistakeTest : public testing::TestWithParam<MistakeCase> {};

TEST_P(CampaignWriterMistakeTest, Throws) {
  try {
    GetParam().build();
    // Reached when the build accepts the bad text. FAIL records the failure and returns; it does
    // not rely on the catch below.
    FAIL() << "no error";
  } catch (const databuild::DataBuildError& error) {
    EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos) << error.what();
  }
}

constexpr const char* kFunction = "function Main\n  _Return\nend\n";

INSTANTIATE_TEST_SUITE_P(
    Table, CampaignWriterMistakeTest,
    testing::Values(
        MistakeCase{"noProgram", [] { databuild::parseSeriesText(kFunction, "s"); }, "s: no program"},
        MistakeCase{"secondProgram",
                    [] { databuild::parseMissionText(std::string("program A\nprogram B\n") + kFunction, "m"); },
                    "m:2: a second program"},
        MistakeCase{"twoNames", [] { databuild::parseSeriesText(std::string("program A B\n") + kFunction, "s"); },
                    "s:1: program takes one name"},
        MistakeCase{"longMission",
                    [] {
                      // "abcdefghi.mis" has 9 + 4 = 13 characters, one more than the limit. The
                      // parse and the write run together, so the case holds whichever of them
                      // objects.
                      databuild::seriesFile(
                          databuild::parseSeriesText(std::string("program Main\nmission abcdefghi.mis\n") + kFunction,
                                                     "s"),
                          "s");
                    },
                    "mission 'abcdefghi.mis' must have 1 to 12 characters"},
        MistakeCase{"sixRooms",
                    [] {
                      // The loop makes r0.rm to r5.rm, one room over the limit of five.
                      std::string text = "program Main\n";
                      for (int i = 0; i < 6; ++i) text += "room r" + std::to_string(i) + ".rm\n";
                      databuild::missionFile(databuild::parseMissionText(text + kFunction, "m"), "m");
                    },
                    "at most five rooms"},
        MistakeCase{"longProgramName",
                    [] {
                      // The name property is a field of 32 bytes, so 31 characters and the ending
                      // zero fit, and 32 characters are the shortest name that does not.
                      databuild::missionFile(
                          databuild::parseMissionText("program " + std::string(32, 'x') + "\n" + kFunction, "m"), "m");
                    },
                    "must have 1 to 31 characters"},
        MistakeCase{"noFunction", [] { databuild::seriesFile(databuild::parseSeriesText("program Main\n", "s"), "s"); },
                    "s: no function"},
        MistakeCase{"discFour", [] { databuild::parseDiscLayoutText("4 a.mis\n", "l"); }, "l:1: the disc is 1, 2 or 3"},
        MistakeCase{"tooManyEntries",
                    [] {
                      // One line more than the table's 54 entries; here the parser itself has to
                      // refuse, as no file is built.
                      std::string text;
                      for (int i = 0; i < 55; ++i) text += "1 a.mis\n";
                      databuild::parseDiscLayoutText(text, "l");
                    },
                    "more than 54 entries"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
