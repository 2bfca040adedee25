// The mission data lists: flag lists, CRC name lists and property lists,
// read from chunks the script assembler writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "databuild/IffWriter.h"
#include "databuild/ScriptAssembler.h"
#include "engine/engine/Crc.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "game/mission/CCrcList.h"
#include "game/mission/CFlagList.h"
#include "game/mission/CPropertyList.h"

namespace {

// Checks three kinds of mission data list against small chunks built in memory: the values read,
// which entry wins when a name repeats, the defaults and the fatal messages. A test usually
// assembles text with open, moves to the data with enterChunk or a second enterForm, then hands
// the shared iff to the list. That order matters, because a list reads from where the iff stands.
class DataListTest : public testing::Test {
 protected:
  void SetUp() override { MemoryManager::install(); }
  void TearDown() override { MemoryManager::remove(); }

  // The assembled file, opened and entered; the iff reads from image.
  void open(const std::string& text) {
    // The added FORM TEST is the form that enterForm goes into below. A failed ASSERT here or in
    // enterChunk leaves only the helper, so the test itself runs on.
    image = databuild::scriptFile(databuild::assembleScript("form TEST\n" + text, "test"));
    iff.setBuffer(false, image.data(), int32_t(image.size()));
    ASSERT_TRUE(iff.enterForm());
  }
  void enterChunk(const char* tag) {
    ASSERT_TRUE(iff.seek(iffTag4(tag), Iff::kChunkOnly | Iff::kEnter | Iff::kRewind));
  }
  // Packs four characters with the first in the highest byte, so "FLGS" gives 0x464C4753. The
  // uint8_t casts keep a negative char from spreading its sign over the other bytes.
  static uint32_t iffTag4(const char* t) {
    return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 |
           uint8_t(t[3]);
  }

  // Declared before iff and so destroyed after it: the bytes outlast their reader.
  std::vector<uint8_t> image;
  Iff iff;
};
using DataListDeathTest = DataListTest;

TEST_F(DataListTest, FlagListsReadFindTheFirstAndWriteBack) {
  open("flags\n  long Kills 3\n  int Stage -1\n  long Kills 9\nend\n");
  enterChunk("FLGS");
  CFlagList list(iff);
  EXPECT_EQ(list.getCount(), 3);
  EXPECT_EQ(list.getCapacity(), 3);
  // Kills is there twice, with 3 and 9, and the lookup answers the first, index 0. With false, a
  // missing name gives -1 instead of a fatal error.
  EXPECT_EQ(list.getFlagIndex(crcString("Kills"), false), 0);
  EXPECT_EQ(list.getValueByName(crcString("Kills")), 3);
  EXPECT_EQ(list.getEntry(1).type, CFlagList::kTypeInt);
  list.addToFlag(1, 5);
  EXPECT_EQ(list.getValue(1), 4);
  EXPECT_EQ(list.getFlagIndex(crcString("Missing"), false), -1);

  // The copy has entries of its own: Stage becomes 8 there and stays at 4, from -1 + 5, in the
  // list.
  CFlagList copy(list);
  copy.setFlagByName(crcString("Stage"), 8);
  EXPECT_EQ(list.getValue(1), 4);

  // The chunk starts empty and write fills it; goToTop then takes the same iff back to read it.
  // Entry 2 still holding 9 shows that the repeated Kills is kept.
  Iff writer(64, true);
  writer.insertChunk(iffTag4("FLGS"), nullptr, 0);
  copy.write(writer);
  writer.goToTop();
  ASSERT_TRUE(writer.enterChunk());
  CFlagList again(writer);
  EXPECT_EQ(again.getValue(1), 8);
  EXPECT_EQ(again.getEntry(2).value, 9);
}

TEST_F(DataListDeathTest, FlagListMisuseIsFatal) {
  CFlagList list(1);
  list.addFlag(1, CFlagList::kTypeLong, 0);
  // EXPECT_DEATH runs its statement in a child process, so the list here keeps its one flag and
  // index 0 stays the only valid one.
  EXPECT_DEATH(list.addFlag(2, CFlagList::kTypeLong, 0), "CFlagList::addFlag - flag list is full");
  EXPECT_DEATH(list.getValue(1), "CFlagList::getValue - 1 is out of bounds");
  EXPECT_DEATH(list.setFlag(-1, 0), "CFlagList::setFlag - -1 is out of bounds");
  EXPECT_DEATH(list.addToFlag(3, 0), "CFlagList::addToFlag - 3 is out of bounds");
  EXPECT_DEATH(list.getValueByName(5), "CFlagList::getFlagIndex - index not found for crc 5");
  const FlagEntry bad[] = {{7, 12345, 0}};
  CFlagList other(4);
  EXPECT_DEATH(CFlagList::parseFlagBlock(&other, bad, 1), "CMcp::parseFlagBlock - flag 7 is not of type LONG or INT");
  // The same bad entry without a list dies with the other message: the null check comes before the
  // type check.
  EXPECT_DEATH(CFlagList::parseFlagBlock(nullptr, bad, 1), "tried to add flag names with no flags!");
}

TEST_F(DataListTest, CrcNamesLastAddedWin) {
  open("crcs\n  Alpha Beta\n  " + std::string(39, 'x') + "\nend\n");
  enterChunk("CRCS");
  CCrcList list;
  CCrcList::parseCrcs(&list, iff);
  EXPECT_EQ(list.getCount(), 3);
  EXPECT_STREQ(list.nameOf(crcString("Beta")), "Beta");
  EXPECT_STREQ(list.nameOf(crcString(std::string(39, 'x').c_str())), std::string(39, 'x').c_str());
  // A second entry under Alpha's CRC hides the first, the opposite of the flag list's rule.
  list.add(crcString("Alpha"), "Again");
  EXPECT_STREQ(list.nameOf(crcString("Alpha")), "Again");
  EXPECT_EQ(list.nameOf(1), nullptr);
}

TEST_F(DataListDeathTest, ACrcNameOfFortyCharactersIsFatal) {
  databuild::IffForm form("TEST");
  form.chunk("CRCS").u32(1).u32(5).str(std::string(40, 'y'));
  image = form.bytes();
  iff.setBuffer(false, image.data(), int32_t(image.size()));
  iff.enterForm();
  enterChunk("CRCS");
  CCrcList list;
  EXPECT_DEATH(CCrcList::parseCrcs(&list, iff), "CMcp::parseCrcs - y+ too long!");
}

TEST_F(DataListTest, PropertiesFillTheRecord) {
  open(
      "properties\n"
      "  Orientation i32 0 90 -45\n"
      "  BriefingData i32 0 f32 0.5 0.25 1\n"
      "  DescCargo i32 1 0 77\n"
      "  0x164a8982 text32 MainProgram\n"
      "  0x7c851faa text32 NULL\n"
      "  0x674024fe text \"hot spot\"\n"
      "  Radius i32 5\n"
      "  Radius i32 6\n"
      "end\n");
  ASSERT_TRUE(iff.enterForm());  // FORM PLST
  CPropertyList list(iff);
  EXPECT_EQ(list.orientation[1], 90);
  EXPECT_EQ(list.orientation[2], -45);
  EXPECT_EQ(list.briefingFlag, 0);
  EXPECT_FLOAT_EQ(list.briefingColour[1], 0.25f);
  EXPECT_EQ(list.cargoFlags[0], 1);
  EXPECT_EQ(list.cargoDescription, 77);
  EXPECT_STREQ(list.getText(CPropertyList::kMainProgram), "MainProgram");
  EXPECT_EQ(list.getTextCrc(CPropertyList::kMainProgram), crcString("MainProgram"));
  EXPECT_EQ(list.getText(CPropertyList::kDestroyProgram), nullptr);
  EXPECT_EQ(list.getTextCrc(CPropertyList::kDestroyProgram), 0u);
  EXPECT_STREQ(list.getText(CPropertyList::kHotspotBitmap), "hot spot");
  // The later of the two Radius values replaces the earlier.
  EXPECT_EQ(list.radius, 6);
}

TEST_F(DataListTest, AnEmptyPropertyListIsZeroWithTheBriefingFlagSet) {
  open("properties\nend\n");
  ASSERT_TRUE(iff.enterForm());
  CPropertyList list(iff);
  // The flag starts at 1, so the 0 in the test above can only come from its BriefingData.
  EXPECT_EQ(list.briefingFlag, 1);
  EXPECT_EQ(list.radius, 0);
  EXPECT_EQ(list.getText(CPropertyList::kWingName), nullptr);
}

TEST_F(DataListDeathTest, BogusPropertiesAreFatal) {
  const std::pair<const char*, const char*> cases[] = {
      {"0x12345678 i32 1", "CPropertyList::parse bogus property"},
      {"0xcc2c8641", "PROP_AppearObject Property currently unused"},
      {"Radius", "Iff::"},  // a chunk shorter than its value
  };
  for (const auto& [line, message] : cases) {
    open(std::string("properties\n  ") + line + "\nend\n");
    iff.enterForm();
    // The constructor does the parsing, so it has to run inside the death statement.
    EXPECT_DEATH(CPropertyList list(iff), message) << line;
  }
}

}  // namespace
