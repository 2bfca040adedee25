/*
 * Builds sectors as structs and as text, has the writer turn them into bytes, and parses those
 * bytes back into a tree of blocks to check types, sizes and values. The struct tests share the
 * object that fighter() returns, so the layout checks depend on the order in which it adds its
 * properties. The text form is held to the same bytes as the structs, and malformed text or
 * overlong names must raise a DataBuildError.
 */
#include "databuild/SectorWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "databuild/DataBuildError.h"
#include "engine/engine/Crc.h"
#include "IffBlocks.h"
#include "ToolsTestFiles.h"

namespace {

using databuild::SectorObject;
using databuild::SectorSource;
namespace key = databuild::property;

using iffblocks::Block;
using iffblocks::keyOf;
using iffblocks::parseBlocks;
using iffblocks::propertyChunk;

// The last argument, 19, comes out as the object's first property, so with the three added below
// the written list holds four, in this order.
SectorObject fighter() {
  SectorObject object = databuild::sectorObject("escort", "player", 1.0f, 2.0f, -3.5f, 19);
  object.name(key::kMainProgram, "Fight").i32(key::kOrientation, {0, 90, -45}).text(key::kCommSet, "wingcomm");
  return object;
}

TEST(SectorWriter, ASectorHoldsItsPropertiesThenItsObjects) {
  SectorSource source;
  source.hasProperties = true;
  source.properties = {{key::kSectorBackground, {3, 0, 0, 0}}};
  source.objects = {fighter()};
  const std::vector<uint8_t> bytes = databuild::sectorFile(source);
  const std::vector<Block> file = parseBlocks(bytes);
  ASSERT_EQ(file.size(), 1u);
  EXPECT_EQ(file[0].type, "MED_");
  ASSERT_EQ(file[0].children.size(), 2u);
  const Block& plst = file[0].children[0];
  EXPECT_EQ(plst.type, "PLST");
  ASSERT_EQ(plst.children.size(), 2u);
  // The source lists only the background; the writer puts an object kind of 0 in front of it, so
  // two properties come back.
  const Block& kind = propertyChunk(plst.children[0]);
  EXPECT_EQ(keyOf(kind), key::kObjectKind);
  EXPECT_EQ(le32At(kind.data, 0), 0u);
  const Block& background = propertyChunk(plst.children[1]);
  EXPECT_EQ(keyOf(background), key::kSectorBackground);
  EXPECT_EQ(le32At(background.data, 0), 3u);

  const Block& objs = file[0].children[1];
  EXPECT_EQ(objs.type, "OBJS");
  ASSERT_EQ(objs.children.size(), 1u);
  const Block& object = objs.children[0];
  ASSERT_EQ(object.children.size(), 3u);
  EXPECT_EQ(object.children[0].tag, "TYPE");
  // The type has a fixed 12 bytes, and the string built from them below ends at the first NUL.
  ASSERT_EQ(object.children[0].data.size(), 12u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(object.children[0].data.data())), "escort");
  EXPECT_EQ(object.children[1].tag, "COMN");
  // Four bytes of hashed id, then three floats, the last at offset 12. -3.5 is -1.75 * 2, which
  // gives the bits 0xc0600000.
  ASSERT_EQ(object.children[1].data.size(), 16u);
  EXPECT_EQ(le32At(object.children[1].data, 0), crcString("player"));
  EXPECT_EQ(le32At(object.children[1].data, 12), 0xc0600000u);  // -3.5f
  const Block& properties = object.children[2];
  ASSERT_EQ(properties.children.size(), 4u);
  EXPECT_EQ(le32At(propertyChunk(properties.children[0]).data, 0), 19u);
  // "Fight" takes a fixed 32 bytes, whereas the text property checked last takes only its 8
  // letters and a NUL.
  EXPECT_EQ(propertyChunk(properties.children[1]).data.size(), 32u);
  EXPECT_EQ(le32At(propertyChunk(properties.children[2]).data, 8), uint32_t(-45));
  EXPECT_EQ(propertyChunk(properties.children[3]).data, (std::vector<uint8_t>{'w', 'i', 'n', 'g', 'c', 'o', 'm', 'm', 0}));
}

TEST(SectorWriter, AnEmptySectorIsABareForm) {
  const std::vector<uint8_t> bytes = databuild::sectorFile(SectorSource{});
  const std::vector<Block> file = parseBlocks(bytes);
  ASSERT_EQ(file.size(), 1u);
  EXPECT_EQ(file[0].type, "MED_");
  EXPECT_TRUE(file[0].children.empty());
}

TEST(SectorWriter, TheTextFormWritesWhatTheStructsWrite) {
  const char* text =
      "; a sector\n"
      "properties\n"
      "  0xa971779d i32 3\n"
      "end\n"
      "object escort player 1 2 -3.5 19\n"
      "  0x164a8982 text32 Fight\n"
      "  0xdb9bfb6d i32 0 90 -45\n"
      "  0xa1867673 text wingcomm\n"
      "end\n";
  SectorSource source;
  source.hasProperties = true;
  source.properties = {{key::kSectorBackground, {3, 0, 0, 0}}};
  source.objects = {fighter()};
  // Whole files are compared, so a difference in order, padding or number parsing shows, and the
  // hex keys in the text must match the named constants.
  EXPECT_EQ(databuild::sectorFile(databuild::parseSectorText(text, "t.sct")), databuild::sectorFile(source));
  // An id may be given as a number.
  const SectorSource numbered = databuild::parseSectorText("object x 0x1234 0 0 0 31\nend\n", "t.sct");
  ASSERT_EQ(numbered.objects.size(), 1u);
  // The number is the id itself; it is not hashed as "player" is.
  EXPECT_EQ(numbered.objects[0].id, 0x1234u);
  EXPECT_FALSE(numbered.hasProperties);
}

TEST(SectorWriter, TheObjectsFormIsTheSameInAMissionBlock) {
  const std::vector<uint8_t> bytes = databuild::sectorObjectsBytes({fighter()});
  const std::vector<Block> blocks = parseBlocks(bytes);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].type, "OBJS");
  EXPECT_EQ(blocks[0].children.size(), 1u);
}

TEST(SectorWriter, MistakesNameTheirLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  // An object without its end is reported at the line that opened it, a bad property value at its
  // own line, and a second properties section where it starts.
  const Case cases[] = {
      {"object escort player 0 0 0\nend\n", "t.sct:1:"},
      {"\nobject averyverylongtype p 0 0 0 19\nend\n", "t.sct:2:"},
      {"object escort p 0 zero 0 19\nend\n", "t.sct:1:"},
      {"object escort p 0 0 0 19\n", "t.sct:1:"},
      {"object escort p 0 0 0 19\n  0x164a8982 i32 x\nend\n", "t.sct:2:"},
      {"objects\n", "t.sct:1:"},
      {"properties\nend\nproperties\nend\n", "t.sct:3:"},
  };
  for (const Case& c : cases) {
    try {
      databuild::parseSectorText(c.text, "t.sct");
      ADD_FAILURE() << c.text;
    } catch (const databuild::DataBuildError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << c.text << " -> " << error.what();
    }
  }
  SectorObject longType = fighter();
  // Twelve characters leave no room for a NUL in the 12-byte type field, nor do 32 in the 32-byte
  // name below.
  longType.type = "twelvecharsx";
  EXPECT_THROW(databuild::sectorObjectsBytes({longType}), databuild::DataBuildError);
  EXPECT_THROW(longType.name(key::kMainProgram, std::string(32, 'a')), databuild::DataBuildError);
}

}  // namespace
