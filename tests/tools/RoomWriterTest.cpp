// Property lists, room files and hotspot forms, and the mission's room and
// sector blocks that carry objects.
#include "databuild/RoomWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "databuild/CampaignWriter.h"
#include "databuild/DataBuildError.h"
#include "databuild/PropertyWriter.h"
#include "engine/engine/Crc.h"
#include "IffBlocks.h"
#include "ToolsTestFiles.h"

namespace {

using iffblocks::Block;
using iffblocks::keyOf;
using iffblocks::names;
using iffblocks::parseOne;
using iffblocks::propertyChunk;

// Takes the four bytes as a little-endian word and copies its bits into a float, so the result
// doesn't depend on the alignment of the data or the byte order of the host.
float f32(const std::vector<uint8_t>& data, size_t at) {
  const uint32_t bits = le32At(data, at);
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

TEST(PropertyWriter, AListStartsWithTheKindAndTagsEachPropertyByItsKeyLittleEndian) {
  // The explicit length keeps the comparison at exactly four bytes. The key's lowest byte, 0x2f,
  // comes first in the tag.
  EXPECT_EQ(databuild::propertyTag(0x56a0f92f), std::string("\x2f\xf9\xa0\x56", 4));
  databuild::IffForm parent("TEST");
  // The list is a reference to a form inside parent, so what is added through it below turns up in
  // parent.bytes().
  databuild::IffForm& list = databuild::propertyList(parent, 19);
  databuild::intProperty(list, databuild::property::kOrientation, {0, 90, -1});
  databuild::floatProperty(list, databuild::property::kIntensity, {0.5f, 1.0f, 0.25f});
  databuild::nameProperty(list, databuild::property::kMainProgram, "Main");
  databuild::textProperty(list, databuild::property::kWing, "Alpha wing");

  // The PLST block is copied out because the parsed tree is a temporary that is gone after this
  // statement.
  const Block plst = parseOne(parent.bytes()).children.at(0);
  EXPECT_EQ(plst.type, "PLST");
  // Four properties were added; the fifth chunk is the object kind, which propertyList writes
  // itself as the first one.
  ASSERT_EQ(plst.children.size(), 5u);
  const Block& kind = propertyChunk(plst.children[0]);
  EXPECT_EQ(kind.tag, databuild::propertyTag(databuild::property::kObjectKind));
  EXPECT_EQ(kind.data, (std::vector<uint8_t>{19, 0, 0, 0}));
  const Block& orientation = propertyChunk(plst.children[1]);
  EXPECT_EQ(keyOf(orientation), databuild::property::kOrientation);
  ASSERT_EQ(orientation.data.size(), 12u);
  // Three 32-bit values take 12 bytes, so the third starts at 8. The cast back to signed shows
  // that -1 survives the trip.
  EXPECT_EQ(int32_t(le32At(orientation.data, 8)), -1);
  const Block& intensity = propertyChunk(plst.children[2]);
  ASSERT_EQ(intensity.data.size(), 12u);
  EXPECT_EQ(f32(intensity.data, 8), 0.25f);
  const Block& name = propertyChunk(plst.children[3]);
  // A name property has a fixed size whatever the length of the name, and its last byte must be a
  // NUL.
  ASSERT_EQ(name.data.size(), databuild::kPropertyNameSize);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.data.data())), "Main");
  EXPECT_EQ(name.data.back(), 0);
  const Block& wing = propertyChunk(plst.children[4]);
  // A text property is only as long as its text: ten characters and one NUL, with no padding as in
  // a name property.
  EXPECT_EQ(wing.data, (std::vector<uint8_t>{'A', 'l', 'p', 'h', 'a', ' ', 'w', 'i', 'n', 'g', 0}));
}

// Ties the key constants to the engine's own hash function, so a mistyped constant shows up here
// and not as a property filed under a key nobody looks up.
TEST(PropertyWriter, TheNamedKeysAreTheCrcsOfTheirNames) {
  EXPECT_EQ(databuild::property::kOrientation, crcString("Orientation"));
  EXPECT_EQ(databuild::property::kDescHotspot, crcString("DescHotspot"));
  EXPECT_EQ(databuild::property::kTargetVduId, crcString("TargetVDUId"));
}

TEST(PropertyWriter, ANameMustLeaveRoomForItsNul) {
  databuild::IffForm parent("TEST");
  databuild::IffForm& list = databuild::propertyList(parent, 0);
  // The limit from both sides: 31 characters and the NUL make 32 bytes and pass, while 32
  // characters leave no place for the NUL and must throw, not be cut short.
  EXPECT_NO_THROW(databuild::nameProperty(list, databuild::property::kMainProgram, std::string(31, 'x')));
  EXPECT_THROW(databuild::nameProperty(list, databuild::property::kMainProgram, std::string(32, 'x')),
               databuild::DataBuildError);
}

// A hotspot with its optional properties filled in, shared by several tests below. Its values are
// repeated in the text of TheTextFormGivesTheSameFile and in the offsets and keys checked in the
// room file test, so a change here has to be made there too.
databuild::HotspotSource fullHotspot() {
  databuild::HotspotSource hotspot;
  hotspot.id = databuild::hotspotId("Door");
  // No vertexCount is set, so the writer takes the count from this list; the room file test
  // expects to read 3.
  hotspot.vertices = {{0.1f, 0.2f}, {0.3f, 0.2f}, {0.3f, 0.5f}};
  hotspot.label = 2;
  hotspot.click = "GoToBar";
  hotspot.evaluate = "Check";
  hotspot.hover = "Shine";
  hotspot.fidget = "Twitch";
  hotspot.bitmap = "doorspot";
  hotspot.animation = std::array<int32_t, 6>{0, 3, 0, 4, 7, 1};
  hotspot.fidgetFrames = std::array<int32_t, 4>{8, 11, 2, 5};
  hotspot.display = databuild::HotspotDisplay{8, 1, 120, 200};
  return hotspot;
}

TEST(RoomWriter, ARoomFileHoldsItsBackgroundAndItsHotspotsWithTheirProperties) {
  databuild::RoomSource room;
  room.background = "hangar.pcx";
  room.hotspots.push_back(fullHotspot());
  const Block media = parseOne(databuild::roomFile(room));
  EXPECT_EQ(media.type, "MED_");
  ASSERT_EQ(names(media), (std::vector<std::string>{"BACK", "FORM OBJS"}));
  // The stored name ends in a NUL: ten characters plus one. The length has to be spelled out,
  // since a string built from the bare literal would stop before it.
  EXPECT_EQ(std::string(media.children[0].data.begin(), media.children[0].data.end()), std::string("hangar.pcx\0", 11));
  const Block& objects = media.children[1];
  ASSERT_EQ(objects.children.size(), 1u);
  const Block& spot = objects.children[0];
  ASSERT_EQ(names(spot), (std::vector<std::string>{"COMN", "FORM PLST"}));
  const std::vector<uint8_t>& common = spot.children[0].data;
  // COMN is a 4-byte id, a 4-byte vertex count and then 8 bytes for each vertex, x before y: 8 + 3
  // * 8 = 32 here.
  ASSERT_EQ(common.size(), 8u + 3 * 8);
  EXPECT_EQ(int32_t(le32At(common, 0)), databuild::hotspotId("Door"));
  EXPECT_EQ(le32At(common, 4), 3u);
  // Skips the 8-byte head, two whole vertices and the third one's x, 8 + 16 + 4 = 28, to land on
  // its y.
  EXPECT_EQ(f32(common, 8 + 2 * 8 + 4), 0.5f);

  // The kind, then label, the four programs, bitmap, animation, fidget, display.
  const Block& list = spot.children[1];
  // Comparing the collected keys as one list checks their order as well as their presence, so
  // moving a property in the writer fails this test.
  std::vector<uint32_t> keys;
  for (const Block& prop : list.children) keys.push_back(keyOf(propertyChunk(prop)));
  namespace p = databuild::property;
  EXPECT_EQ(keys, (std::vector<uint32_t>{p::kObjectKind, p::kDescHotspot, p::kHotspotClick, p::kHotspotEvaluate,
                                         p::kHotspotHover, p::kHotspotFidget, p::kHotspotBitmap, p::kHotspotAnimation,
                                         p::kHotspotFidgetTimes, p::kHotspotDisplay}));
  const std::vector<uint8_t>& display = propertyChunk(list.children.back()).data;
  ASSERT_EQ(display.size(), 16u);
  EXPECT_EQ((std::vector<uint32_t>{le32At(display, 0), le32At(display, 4), le32At(display, 8), le32At(display, 12)}),
            (std::vector<uint32_t>{8, 1, 120, 200}));
}

TEST(RoomWriter, WritesWhatItIsGiven) {
  // No background, no hotspots: an empty FORM MED_.
  EXPECT_TRUE(parseOne(databuild::roomFile({})).children.empty());
  // A bare hotspot: its kind only; a vertex count that disagrees.
  databuild::HotspotSource bare;
  bare.vertices = {{0, 0}};
  // A count that is set wins over the size of the vertex list, which makes it possible to write a
  // file whose count is wrong on purpose.
  bare.vertexCount = 9;
  const Block objects = parseOne(databuild::hotspotObjects({bare}));
  EXPECT_EQ(objects.type, "OBJS");
  const Block& spot = objects.children.at(0);
  EXPECT_EQ(le32At(spot.children.at(0).data, 4), 9u);
  // The header claims nine vertices, but only the one given is stored: 8 bytes of head and 8 of
  // vertex.
  EXPECT_EQ(spot.children.at(0).data.size(), 16u);
  EXPECT_EQ(spot.children.at(1).children.size(), 1u);
}

// The text uses each keyword once, with comments both on a line of their own and after values.
// Both sources go through roomFile, so whatever the parser drops or reads differently appears as a
// difference in the bytes.
TEST(RoomWriter, TheTextFormGivesTheSameFile) {
  const char* text = R"(; the hangar
background hangar.pcx
hotspot Door
  vertices 0.1 0.2 0.3 0.2 0.3 0.5
  label 2
  click GoToBar
  evaluate Check
  hover Shine
  fidget Twitch
  bitmap doorspot
  animation 0 3 0 4 7 1
  fidgetframes 8 11 2 5
  display 8 1 120 200   ; rate, clickable, x, y
)";
  databuild::RoomSource expected;
  expected.background = "hangar.pcx";
  expected.hotspots.push_back(fullHotspot());
  // The comparison is byte for byte, so the decimals in the text have to become exactly the floats
  // that fullHotspot holds.
  EXPECT_EQ(databuild::roomFile(databuild::parseRoomText(text, "hangar.txt")), databuild::roomFile(expected));
}

TEST(RoomWriter, MistakesInTheTextNameTheirLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Each text has a single mistake. The messages are compared whole, source name and line number
  // included, and the blank line in the third case shows that empty lines are counted.
  const Case cases[] = {
      {"label 2\n", "r.txt:1: 'label' outside a hotspot"},
      {"hotspot A\n  vertices 0.1 0.2 0.3\n", "r.txt:2: vertices come in x y pairs"},
      {"hotspot A\n\n  display 1 2 3\n", "r.txt:3: 'display' takes 4 values"},
      {"hotspot A\n  colour red\n", "r.txt:2: unknown word 'colour'"},
      {"hotspot A\n  label two\n", "r.txt:2: 'two' is not a number"},
      {"background\n", "r.txt:1: 'background' takes 1 values"},
  };
  for (const Case& c : cases) {
    try {
      databuild::parseRoomText(c.text, "r.txt");
      // Reached only when the parser accepted the text; without it a missing error would pass
      // unnoticed.
      ADD_FAILURE() << c.text;
    } catch (const databuild::DataBuildError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

TEST(CampaignWriter, RoomsAndSectorsCarryTheirObjectsAfterTheirNames) {
  databuild::MissionSource source = databuild::parseMissionText(
      "program Main\nroom a.rm\nroom b.rm\nsector s.sct\nfunction Main\n  MS_Exit\nend\n", "m.mis");
  // The entries match the mission's rooms by position: the empty one belongs to a.rm, which gets
  // no OBJS form, and the second to b.rm.
  source.roomObjects = {{}, databuild::hotspotObjects({fullHotspot()})};
  databuild::IffForm sectorObjects("OBJS");
  sectorObjects.form("OBJ_").chunk("TYPE").str("fighter");
  source.sectorObjects = {sectorObjects.bytes()};
  const Block mission = parseOne(databuild::missionFile(source, "m.mis"));
  std::vector<Block> blocks;
  // Keeps the blocks in file order, so the checks below can rely on the two rooms coming first and
  // the sector last.
  for (const Block& child : mission.children)
    if (child.type == "ROOM" || child.type == "SCTR") blocks.push_back(child);
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(names(blocks[0]), (std::vector<std::string>{"ID__"}));
  EXPECT_EQ(names(blocks[1]), (std::vector<std::string>{"ID__", "FORM OBJS"}));
  EXPECT_EQ(blocks[1].children[1].children.at(0).type, "SPOT");
  EXPECT_EQ(names(blocks[2]), (std::vector<std::string>{"ID__", "FORM OBJS"}));
  EXPECT_EQ(blocks[2].children[1].children.at(0).type, "OBJ_");

  // A block whose header disagrees with its size is refused.
  std::vector<uint8_t> cut = databuild::hotspotObjects({fullHotspot()});
  // One byte less than the FORM header announces, as in a file that was cut off.
  cut.pop_back();
  source.roomObjects = {cut};
  EXPECT_THROW(databuild::missionFile(source, "m.mis"), databuild::DataBuildError);
}

}  // namespace
