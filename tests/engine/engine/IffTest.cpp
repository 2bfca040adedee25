/*
 * Checks reading, seeking, counting and writing of nested FORM and chunk data, mostly by building
 * a tree with databuild's writer and comparing it with what Iff makes of the same bytes. Two dump
 * functions turn the built tree and the read one into the same text form, and copyIff drives one
 * Iff from another to test writing. The reader keeps a position and a nesting level: enter goes
 * down, exit goes up and past the block, so calls must pair up. Broken data and misuse run as
 * death tests, and the last fixture adds real files in a temporary directory.
 */
#include "engine/engine/Iff.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "databuild/FileBytes.h"
#include "databuild/IffWriter.h"
#include "engine/engine/ExitChain.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/PerThreadData.h"
#include "engine/engine/Reporters.h"
#include "platform/win95/FileStreamer.h"
#include "platform/win95/TreeFile.h"
#include "support/TempDir.h"

namespace {

using databuild::IffBlock;
using databuild::IffChunk;
using databuild::IffForm;

std::string tagText(uint32_t tag) {
  std::string text;
  // The first letter sits in the top byte, so the shifts run 24, 16, 8, 0.
  for (int shift = 24; shift >= 0; shift -= 8) text += char(tag >> shift);
  return text;
}

// The tag of four letters given at run time (iffTag takes literals).
uint32_t tagFrom(const char* text) {
  uint32_t tag = 0;
  // Reads exactly four bytes whatever they hold, so a wildcard tag has to be spelled "\0\0\0\0".
  // The uint8_t cast keeps a character above 0x7F from spreading its sign over the letters before
  // it.
  for (int i = 0; i < 4; ++i) tag = (tag << 8) | uint8_t(text[i]);
  return tag;
}

std::string hexText(const uint8_t* bytes, int32_t count) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (int32_t i = 0; i < count; ++i) {
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return text;
}

// The tree as text: "TYPE{...}" for a FORM, "TAG[hex]" for a chunk.
std::string dumpBuilder(const IffBlock& block) {
  if (const auto* form = dynamic_cast<const IffForm*>(&block)) {
    std::string text = form->formType() + "{";
    for (size_t i = 0; i < form->childCount(); ++i) text += dumpBuilder(form->child(i));
    return text + "}";
  }
  // A reference cast throws if the block is neither kind, so an unknown block cannot slip into the
  // text unnoticed.
  const auto& chunk = dynamic_cast<const IffChunk&>(block);
  return chunk.tag() + "[" + hexText(chunk.data().data(), int32_t(chunk.data().size())) + "]";
}

// The same text, read with Iff from the position to the end of the level.
std::string dumpIff(Iff& iff) {
  std::string text;
  while (!iff.atEndOfForm()) {
    if (iff.enterForm()) {
      // The order in which the two calls run does not matter: the inner dumpIff leaves each FORM
      // it enters, so the form type is the same before and after it. exitForm then moves past this
      // FORM, which keeps the loop going forward.
      text += tagText(iff.getFormType()) + "{" + dumpIff(iff) + "}";
      iff.exitForm();
      continue;
    }
    EXPECT_TRUE(iff.enterChunk());
    const std::string tag = tagText(iff.getCurrentTag());
    // A count of -1 takes what is left of the chunk, and a null buffer makes readBytes return a
    // new block that the caller must free through MemoryManager.
    auto* bytes = static_cast<uint8_t*>(iff.readBytes(-1, nullptr));
    text += tag + "[" + hexText(bytes, iff.getChunkLength()) + "]";
    MemoryManager::free(bytes);
    iff.exitChunk();
  }
  return text;
}

// Writes what the reader holds from its position on into the writer.
void copyIff(Iff& from, Iff& to) {
  while (!from.atEndOfForm()) {
    if (from.enterForm()) {
      // insertForm leaves the writer inside the new FORM, so the recursion fills it. Both sides
      // need their exitForm to get back to the same level.
      to.insertForm(from.getFormType());
      copyIff(from, to);
      to.exitForm();
      from.exitForm();
      continue;
    }
    from.enterChunk();
    // Tag, data and length are fetched while the chunk is entered, since exitChunk moves on to the
    // next block.
    const uint32_t tag = from.getCurrentTag();
    void* bytes = from.readBytes(-1, nullptr);
    to.insertChunk(tag, bytes, from.getChunkLength());
    MemoryManager::free(bytes);
    from.exitChunk();
  }
}

// The tree holds the awkward shapes: a chunk of odd length (3 bytes) followed by another block, a
// chunk without data, FORMs of the same type side by side, and a chunk after a nested FORM has
// closed.
std::unique_ptr<IffForm> sampleTree() {
  auto root = std::make_unique<IffForm>("SHIP");
  root->chunk("INFO").i32(-5).f32(1.5f).str("arrow");
  root->chunk("ODD ").hex("010203");
  IffForm& engines = root->form("ENGS");
  engines.form("ENGN").chunk("THRU").u16(700);
  engines.chunk("EMPT");
  engines.form("ENGN").chunk("THRU").u16(900);
  root->chunk("TAIL").u8(9);
  return root;
}

class IffTest : public testing::Test {
 protected:
  void SetUp() override {
    initReporters();
    PerThreadData::create();
  }
  void TearDown() override { PerThreadData::destroy(); }

  // The iff reads the bytes in place, as from a file without a name.
  void load(std::vector<uint8_t> bytes) {
    // The bytes move into the member before their address is taken. The reader points into this
    // vector, so nothing may resize it while iff is in use.
    image = std::move(bytes);
    iff.setBuffer(false, image.data(), int32_t(image.size()));
  }
  void load(const IffBlock& block) { load(block.bytes()); }

  // Declared before iff, so it is destroyed after the reader that points into it.
  std::vector<uint8_t> image;
  Iff iff;
};

TEST_F(IffTest, ReadsTheTreeTheBuilderWrote) {
  const auto tree = sampleTree();
  load(*tree);
  EXPECT_EQ(dumpIff(iff), dumpBuilder(*tree));
}

TEST_F(IffTest, WriterMakesTheBuildersBytes) {
  const auto tree = sampleTree();
  load(*tree);
  // One byte longer than the image; the spare byte is popped before the comparison. The 0xee
  // filler would show up wherever the writer skipped a byte, such as the pad after an odd chunk.
  std::vector<uint8_t> written(image.size() + 1, 0xee);
  Iff writer;
  writer.setBuffer(true, written.data(), int32_t(written.size()));
  copyIff(iff, writer);
  written.pop_back();
  EXPECT_EQ(written, image);
}

TEST_F(IffTest, GrowableWriterFromSixteenBytesHoldsABigTree) {
  IffForm root("BIG ");
  // Each chunk has 4 + i + 1 bytes (number, text, NUL), so odd and even lengths alternate and
  // padding is needed in every second one.
  for (int i = 0; i < 50; ++i) root.form("ITEM").chunk("DATA").i32(i).str(std::string(size_t(i), 'x'));
  load(root);
  Iff writer(16, true);
  copyIff(iff, writer);
  // The writer's image reads back as the same tree.
  writer.goToTop();
  EXPECT_EQ(dumpIff(writer), dumpBuilder(root));
  writer.goToTop();
  // A block's length leaves out its own eight header bytes, tag and length, hence the 8 to reach
  // the whole image.
  EXPECT_EQ(writer.getBlockLength() + 8, image.size());
}

TEST_F(IffTest, OddChunkIsFollowedByOnePadByte) {
  IffForm root("TEST");
  root.chunk("ODD ").hex("aabbcc");
  root.chunk("NEXT").hex("11");
  load(root);
  // FORM header 12, ODD header 8, three bytes and the pad, then NEXT.
  EXPECT_EQ(image[12 + 8 + 3], 0);
  EXPECT_EQ(tagText(uint32_t(image[24] << 24 | image[25] << 16 | image[26] << 8 | image[27])), "NEXT");

  ASSERT_TRUE(iff.enterForm());
  // The stored length is 3, without the pad byte; exitChunk has to step over the pad itself to
  // reach NEXT at offset 24.
  EXPECT_EQ(iff.getBlockLength(), 3u);
  ASSERT_TRUE(iff.enterChunk());
  EXPECT_EQ(iff.getChunkLength(), 3);
  iff.exitChunk();
  ASSERT_TRUE(iff.enterChunk());
  EXPECT_EQ(iff.getCurrentTag(), iffTag("NEXT"));
  EXPECT_EQ(iff.readUint8(), 0x11);
}

TEST_F(IffTest, ExitFormAfterAPartialReadGoesOnAfterTheForm) {
  IffForm root("TEST");
  IffForm& inner = root.form("INNR");
  inner.chunk("AAAA").i32(1);
  inner.chunk("BBBB").i32(2);
  root.chunk("AFTR").i32(3);
  load(root);
  ASSERT_TRUE(iff.enterForm());
  ASSERT_TRUE(iff.enterForm());
  ASSERT_TRUE(iff.enterChunk());
  EXPECT_EQ(iff.readInt32(), 1);
  iff.exitChunk();
  // BBBB has not been read at this point. exitForm goes by the FORM's length, not by how far the
  // reading got, so the next block is AFTR.
  iff.exitForm();
  EXPECT_EQ(iff.getFormType(), iffTag("TEST"));
  ASSERT_TRUE(iff.enterChunk());
  EXPECT_EQ(iff.getCurrentTag(), iffTag("AFTR"));
  EXPECT_EQ(iff.readInt32(), 3);
}

TEST_F(IffTest, EnterAnswersFalseOnTheWrongKindAndChangesNothing) {
  IffForm root("TEST");
  root.chunk("CHNK");
  root.form("FRMA");
  load(root);
  ASSERT_TRUE(iff.enterForm());
  EXPECT_FALSE(iff.enterForm());
  EXPECT_EQ(iff.getCurrentTag(), iffTag("CHNK"));
  // Moves from CHNK to the FORM, where it is enterChunk's turn to fail.
  iff.skip(1);
  EXPECT_FALSE(iff.enterChunk());
  EXPECT_EQ(iff.getChunkLength(), 4);  // the FORM's length: its form type
  EXPECT_TRUE(iff.enterForm());
  // FRMA holds nothing after its type, so its start is also its end and neither kind of enter can
  // succeed.
  EXPECT_TRUE(iff.atEndOfForm());
  EXPECT_FALSE(iff.enterChunk());
  EXPECT_FALSE(iff.enterForm());
}

// A FORM TEST holding: chunk AAAA, FORM BBBB, chunk BBBB, FORM AAAA, chunk CCCC.
// Each case starts on the second block (FORM BBBB).
struct SeekCase {
  const char* name;
  const char* tag;
  // A combination of Iff's seek flags, 0 for none.
  uint32_t flags;
  bool found;
  const char* at;       // block at the position afterwards: its tag
  uint32_t atLength;    // and its length (a chunk 4, a FORM 16)
  const char* entered;  // form type entered, chunk tag entered, or ""
};

void PrintTo(const SeekCase& c, std::ostream* out) {
  *out << c.name;
}

class IffSeekTest : public IffTest, public testing::WithParamInterface<SeekCase> {};

TEST_P(IffSeekTest, FindsAndEntersAsTheFlagsSay) {
  const SeekCase& c = GetParam();
  IffForm root("TEST");
  root.chunk("AAAA").i32(1);
  root.form("BBBB").chunk("INSB").i32(2);
  root.chunk("BBBB").i32(3);
  root.form("AAAA").chunk("INSA").i32(4);
  root.chunk("CCCC").i32(5);
  load(root);
  ASSERT_TRUE(iff.enterForm());
  // Steps over chunk AAAA, so that a search for it can succeed only through the rewind flag or by
  // finding the later FORM AAAA.
  ASSERT_TRUE(iff.skip(1));

  EXPECT_EQ(iff.seek(tagFrom(c.tag), c.flags), c.found);
  const std::string entered = c.entered;
  // Nothing was entered: the reader is still in TEST, and no chunk is open to have bytes left.
  if (entered.empty()) {
    EXPECT_EQ(iff.getFormType(), iffTag("TEST"));
    EXPECT_EQ(iff.getChunkBytesLeft(), 0);
  } else if (iff.getFormType() != iffTag("TEST")) {
    EXPECT_EQ(tagText(iff.getFormType()), entered);
    // Leaving the FORM moves past it, so the block then checked is the one that follows: after
    // FORM AAAA that is chunk CCCC.
    iff.exitForm();
  } else {
    // The entered chunk holds one 32-bit number, none of it read yet.
    EXPECT_EQ(iff.getChunkBytesLeft(), 4);
    EXPECT_EQ(tagText(iff.getCurrentTag()), entered);
  }
  EXPECT_EQ(tagText(iff.getCurrentTag()), c.at);
  // A FORM here is 16 long: 4 for its type, 8 for the inner chunk's header and 4 for the data.
  EXPECT_EQ(iff.getBlockLength(), c.atLength);
}

// A failed search returns to the position it started from, which is the top of TEST if it rewound
// first. kEnter takes effect together with kChunkOnly or kFormOnly; alone it finds CCCC without
// entering it. The row names become part of the test names, so they must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Flags, IffSeekTest,
    testing::Values(SeekCase{"Missing", "ZZZZ", 0, false, "BBBB", 16, ""},
                    SeekCase{"MissingQuiet", "ZZZZ", Iff::kQuiet, false, "BBBB", 16, ""},
                    // The position is remembered after the rewind.
                    SeekCase{"MissingAfterRewind", "ZZZZ", Iff::kRewind, false, "AAAA", 4, ""},
                    SeekCase{"AnyKindFindsTheFormFirst", "BBBB", 0, true, "BBBB", 16, ""},
                    SeekCase{"ChunkOnlySkipsTheForm", "BBBB", Iff::kChunkOnly, true, "BBBB", 4, ""},
                    SeekCase{"FormOnlySkipsTheChunk", "AAAA", Iff::kFormOnly, true, "AAAA", 16, ""},
                    SeekCase{"BlocksBeforeThePositionAreNotSeen", "CCCC", 0, true, "CCCC", 4, ""},
                    SeekCase{"RewindSeesTheFirstBlock", "AAAA", Iff::kRewind | Iff::kChunkOnly, true, "AAAA", 4, ""},
                    SeekCase{"WithoutRewindTheFirstIsMissed", "AAAA", Iff::kChunkOnly | Iff::kEnter, false, "BBBB",
                             16, ""},
                    SeekCase{"EnterAChunk", "BBBB", Iff::kChunkOnly | Iff::kEnter, true, "BBBB", 4, "BBBB"},
                    // After the FORM entered is left again.
                    SeekCase{"EnterAForm", "AAAA", Iff::kFormOnly | Iff::kEnter, true, "CCCC", 4, "AAAA"},
                    SeekCase{"EnterAloneEntersNothing", "CCCC", Iff::kEnter, true, "CCCC", 4, ""}),
    [](const testing::TestParamInfo<SeekCase>& info) { return std::string(info.param.name); });

TEST_F(IffTest, FailedSeekLeavesTheBlockForTheNextEnter) {
  IffForm root("TEST");
  root.chunk("HERE").i32(7);
  load(root);
  ASSERT_TRUE(iff.enterForm());
  EXPECT_FALSE(iff.seekChunk(iffTag("GONE"), 0));
  // HERE exists, but as a chunk, so a search for a FORM must miss it. Neither failed search may
  // move the position.
  EXPECT_FALSE(iff.seekForm(iffTag("HERE"), 0));
  ASSERT_TRUE(iff.enterChunk());
  EXPECT_EQ(iff.readInt32(), 7);
}

TEST_F(IffTest, SeekFormAndSeekChunkEnter) {
  IffForm root("TEST");
  root.chunk("NAME").str("x");
  root.form("BODY").chunk("MASS").f32(2.0f);
  load(root);
  // seekForm and seekChunk enter what they find even with flags 0, which is why each search here
  // starts one level further down.
  ASSERT_TRUE(iff.seekForm(iffTag("TEST"), 0));
  ASSERT_TRUE(iff.seekForm(iffTag("BODY"), 0));
  ASSERT_TRUE(iff.seekChunk(iffTag("MASS"), 0));
  EXPECT_EQ(iff.readFloat(), 2.0f);
  iff.exitChunk();
  iff.exitForm();
  EXPECT_TRUE(iff.atEndOfForm());
  // Leaving BODY put the position at the end of TEST, so NAME is found only by rewinding. Its
  // length of 2 is the "x" and its NUL.
  ASSERT_TRUE(iff.seekChunk(iffTag("NAME"), Iff::kRewind));
  EXPECT_EQ(iff.getChunkLength(), 2);
}

struct CountCase {
  uint32_t flags;
  // Four zero bytes match any tag.
  const char* tag;
  int32_t count;
};

void PrintTo(const CountCase& c, std::ostream* out) {
  *out << "flags " << c.flags;
  if (tagFrom(c.tag)) *out << " tag " << tagText(tagFrom(c.tag));
}

class IffCountTest : public IffTest, public testing::WithParamInterface<CountCase> {};

TEST_P(IffCountTest, CountsFromThePosition) {
  IffForm root("TEST");
  root.chunk("SKIP");
  root.chunk("ITEM");
  root.form("ITEM");
  root.chunk("ITEM");
  root.form("OTHR");
  root.chunk("NOTE");
  load(root);
  ASSERT_TRUE(iff.enterForm());
  // Passes the SKIP chunk, leaving five blocks to count: ITEM chunk, ITEM FORM, ITEM chunk, OTHR
  // FORM, NOTE chunk.
  ASSERT_TRUE(iff.skip(1));
  EXPECT_EQ(iff.getCount(GetParam().flags, tagFrom(GetParam().tag)), GetParam().count);
  // Counting walks ahead but must leave the position where it was.
  EXPECT_EQ(iff.getCurrentTag(), iffTag("ITEM"));
}

// Of the three ITEM blocks, flags 72 count the two chunks, 68 the one FORM and 64 all three. SKIP
// gives 0 because it lies before the starting position.
INSTANTIATE_TEST_SUITE_P(Flags, IffCountTest,
                         testing::Values(CountCase{0, "\0\0\0\0", 5}, CountCase{Iff::kFormOnly, "\0\0\0\0", 2},
                                         CountCase{Iff::kChunkOnly, "\0\0\0\0", 3}, CountCase{72, "ITEM", 2},
                                         CountCase{68, "ITEM", 1}, CountCase{64, "ITEM", 3},
                                         CountCase{64, "SKIP", 0}));

TEST_F(IffTest, SkipRewindAndTop) {
  IffForm root("TEST");
  root.chunk("ONE ");
  root.chunk("TWO ");
  root.chunk("THRE");
  load(root);
  ASSERT_TRUE(iff.enterForm());
  EXPECT_TRUE(iff.skip(2));
  EXPECT_EQ(iff.getCurrentTag(), iffTag("THRE"));
  // One block is left, so the skip fails, yet it still moves the position to the end.
  EXPECT_FALSE(iff.skip(2));
  EXPECT_TRUE(iff.atEndOfForm());
  iff.rewindForm();
  EXPECT_EQ(iff.getCurrentTag(), iffTag("ONE "));
  iff.skipToEndOfForm();
  EXPECT_TRUE(iff.atEndOfForm());
  // At the end of a level there is no block, and the tag reads as 0. The form type is likewise 0
  // outside every FORM, as checked after goToTop.
  EXPECT_EQ(iff.getCurrentTag(), 0u);
  iff.goToTop();
  EXPECT_EQ(iff.getFormType(), 0u);
  EXPECT_EQ(iff.getCurrentTag(), iffTag("TEST"));
  // The form type takes 4 bytes and each of the three empty chunks an 8-byte header, 28 in total.
  EXPECT_EQ(iff.getBlockLength(), 4u + 3u * 8u);
}

TEST_F(IffTest, SeveralTopLevelBlocks) {
  std::vector<uint8_t> bytes = IffForm("ONE ").bytes();
  const std::vector<uint8_t> second = IffForm("TWO ").bytes();
  // Two complete FORMs one after the other, with no FORM around them; the top level is walked like
  // the inside of a FORM.
  bytes.insert(bytes.end(), second.begin(), second.end());
  load(bytes);
  EXPECT_EQ(iff.getCount(0, 0), 2);
  ASSERT_TRUE(iff.seekForm(iffTag("TWO "), 0));
  EXPECT_EQ(iff.getFormType(), iffTag("TWO "));
}

TEST_F(IffTest, TypedReadsAreLittleEndian) {
  IffForm root("TEST");
  // The unsigned values lie beyond the signed range of their size, so a read with the wrong sign
  // shows: 250 read as a signed byte would be -6.
  root.chunk("VALS").i8(-2).u8(250).i16(-300).u16(60000).i32(-70000).u32(4000000000u).f32(-0.25f).str("abc").str("");
  load(root);
  ASSERT_TRUE(iff.enterForm());
  ASSERT_TRUE(iff.enterChunk());
  EXPECT_EQ(iff.readInt8(), -2);
  EXPECT_EQ(iff.readUint8(), 250);
  EXPECT_EQ(iff.readInt16(), -300);
  EXPECT_EQ(iff.readUint16(), 60000);
  EXPECT_EQ(iff.readInt32(), -70000);
  EXPECT_EQ(iff.readUint32(), 4000000000u);
  EXPECT_EQ(iff.readFloat(), -0.25f);
  const int32_t before = iff.getChunkBytesLeft();
  char text[8];
  EXPECT_EQ(iff.readString(text), text);
  EXPECT_STREQ(text, "abc");
  // Three letters and the NUL were used up.
  EXPECT_EQ(before - iff.getChunkBytesLeft(), 4);
  char* copy = iff.readString(nullptr);
  EXPECT_STREQ(copy, "");
  MemoryManager::free(copy);
  EXPECT_EQ(iff.getChunkBytesLeft(), 0);
}

TEST_F(IffTest, ArrayReads) {
  IffForm root("TEST");
  IffChunk& chunk = root.chunk("ARRS");
  // 17 floats and one byte make 69 bytes. The element counts round down: 69 / 4 is 17 and 69 / 12
  // is 5.
  for (int i = 0; i < 17; ++i) chunk.f32(float(i));
  chunk.u8(0xab);
  load(root);
  ASSERT_TRUE(iff.enterForm());
  ASSERT_TRUE(iff.enterChunk());
  EXPECT_EQ(iff.getChunkElementCount(4), 17);
  EXPECT_EQ(iff.getChunkElementCount(12), 5);

  float floats[2];
  EXPECT_EQ(iff.readFloatArray(2, floats), floats);
  EXPECT_EQ(floats[1], 1.0f);

  // Two floats are gone, so this vector holds 2, 3 and 4. It uses 12 more bytes and leaves 69 - 8
  // - 12 = 49 for the transform, which takes 48 of them.
  Vector* vector = iff.readVectorArray(1, nullptr);
  float parts[12];
  // Copying the raw bytes checks the values in file order without using the members of Vector.
  std::memcpy(parts, vector, 12);
  EXPECT_EQ(parts[0], 2.0f);
  EXPECT_EQ(parts[2], 4.0f);
  MemoryManager::free(vector);

  Xform* transform = iff.readTransformArray(-1, nullptr);  // 49 bytes left: one whole
  std::memcpy(parts, transform, 48);
  EXPECT_EQ(parts[0], 5.0f);
  EXPECT_EQ(parts[11], 16.0f);
  MemoryManager::free(transform);

  EXPECT_EQ(iff.getChunkBytesLeft(), 1);
  uint8_t* rest = iff.readUint8Array(-1, nullptr);
  EXPECT_EQ(rest[0], 0xab);
  MemoryManager::free(rest);
  // Nothing left: an empty read still succeeds.
  void* none = iff.readBytes(-1, nullptr);
  // Even a read of zero bytes returns a block, and the caller has to free it like any other.
  EXPECT_NE(none, nullptr);
  MemoryManager::free(none);
}

TEST_F(IffTest, IntegerArrays) {
  IffForm root("TEST");
  root.chunk("ARRS").i8(-1).u8(2).u16(0xbeef).i32(-9).i32(10);
  load(root);
  ASSERT_TRUE(iff.enterForm());
  ASSERT_TRUE(iff.enterChunk());
  int8_t signedBytes[1];
  iff.readInt8Array(1, signedBytes);
  EXPECT_EQ(signedBytes[0], -1);
  uint8_t bytes[1];
  iff.readUint8Array(1, bytes);
  EXPECT_EQ(bytes[0], 2);
  uint16_t words[1];
  iff.readUint16Array(1, words);
  EXPECT_EQ(words[0], 0xbeef);
  // The reads before used 4 of the 12 bytes, so -1 gives two numbers here.
  int32_t* ints = iff.readInt32Array(-1, nullptr);
  EXPECT_EQ(ints[0], -9);
  EXPECT_EQ(ints[1], 10);
  MemoryManager::free(ints);
}

TEST_F(IffTest, DescribeLocation) {
  IffForm root("SHIP");
  // The second part of this type has a byte that cannot be printed, which the description shows as
  // "?".
  root.form("EN\x01G").chunk("THRU").u16(1);
  load(root);
  char text[64];
  EXPECT_STREQ(iff.describeLocation(text, sizeof(text)), "(unknown)/");
  ASSERT_TRUE(iff.enterForm());
  ASSERT_TRUE(iff.enterForm());
  ASSERT_TRUE(iff.enterChunk());
  EXPECT_STREQ(iff.describeLocation(text, sizeof(text)), "(unknown)/SHIP/EN?G/THRU");
  // Parts that do not fit are left off whole.
  EXPECT_STREQ(iff.describeLocation(text, 20), "(unknown)/SHIP/");
  // Size 20 above holds "(unknown)/SHIP/" and its NUL, 16 bytes; with "EN?G/" it would take 21.
  // Here not even "(unknown)/" fits, and the result is empty but still terminated.
  EXPECT_STREQ(iff.describeLocation(text, 5), "");
}

TEST_F(IffTest, TwoChunksOfThreeAndFourMakeAFormOf28) {
  uint8_t buffer[37];
  Iff writer;
  writer.setBuffer(true, buffer, sizeof(buffer));
  writer.insertForm(iffTag("TEST"));
  writer.insertChunk(iffTag("THRE"), "abc", 3);
  writer.insertChunk(iffTag("FOUR"), "defg", 4);
  writer.exitForm();
  writer.goToTop();
  // 4 for the form type, 8 + 3 + 1 pad for THRE and 8 + 4 for FOUR give 28; the FORM's own header
  // brings the file to 36.
  EXPECT_EQ(writer.getBlockLength(), 28u);

  IffForm expected("TEST");
  expected.chunk("THRE").hex("616263");
  expected.chunk("FOUR").hex("64656667");
  const std::vector<uint8_t> bytes = expected.bytes();
  ASSERT_EQ(bytes.size(), 36u);
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 36), bytes);
}

TEST_F(IffTest, ChunkDataAppendsWhileFormsAreOpen) {
  Iff writer(16, true);
  writer.insertForm(iffTag("SAVE"));
  writer.insertForm(iffTag("OBJS"));
  // A chunk without data, made to be filled by the insertChunkData calls that follow.
  writer.insertChunk(iffTag("OBJ "), nullptr, 0);
  writer.insertChunkData("abc", 3);
  // The image is a whole file even before the FORMs are closed.
  writer.goToTop();
  // The type of SAVE, the header and type of OBJS, the header of OBJ, then three data bytes and
  // their pad.
  EXPECT_EQ(writer.getBlockLength(), 4u + 12u + 8u + 4u);
  ASSERT_TRUE(writer.enterForm());
  ASSERT_TRUE(writer.enterForm());
  // goToTop left both FORMs, so they are entered again. The position must be right behind the OBJ
  // chunk for the next data to go on at its end.
  writer.skipToEndOfForm();
  // The new bytes take the place of the pad after "abc". The chunk grows from 3 to 5 and then 6
  // bytes, and at 6 no pad may remain.
  writer.insertChunkData("de", 2);
  writer.insertChunkData("f", 1);
  writer.insertChunk(iffTag("NEXT"), "z", 1);
  writer.exitForm();
  // Null data with a length writes that many zero bytes.
  writer.insertChunk(iffTag("TAIL"), nullptr, 3);
  writer.exitForm();

  IffForm expected("SAVE");
  IffForm& objects = expected.form("OBJS");
  objects.chunk("OBJ ").hex("616263646566");
  objects.chunk("NEXT").hex("7a");
  expected.chunk("TAIL").hex("000000");
  writer.goToTop();
  EXPECT_EQ(dumpIff(writer), dumpBuilder(expected));
  writer.goToTop();
  EXPECT_EQ(writer.getBlockLength() + 8, expected.bytes().size());
}

TEST_F(IffTest, WritingInTheMiddleInserts) {
  IffForm root("TEST");
  root.chunk("LAST").i32(2);
  load(root);
  // Eight bytes cannot hold even the 12-byte start of a FORM, so the buffer has to grow on the
  // first insert.
  Iff writer(8, true);
  copyIff(iff, writer);
  writer.goToTop();
  ASSERT_TRUE(writer.enterForm());
  // The position is in front of LAST, so the new chunk must push it back, and the FORM's length
  // must grow by the chunk and its pad.
  writer.insertChunk(iffTag("FRST"), "\x01", 1);
  writer.goToTop();
  IffForm expected("TEST");
  expected.chunk("FRST").hex("01");
  expected.chunk("LAST").i32(2);
  EXPECT_EQ(dumpIff(writer), dumpBuilder(expected));
}

// Broken data and misuse: each ends in its fatal report.
struct BrokenCase {
  const char* name;
  std::vector<uint8_t> (*image)();
  // Runs in the death test's child, on a reader that already holds the image.
  void (*use)(Iff&);
  // A regular expression matched against the child's error output, which is why parentheses are
  // escaped.
  const char* message;
};

std::vector<uint8_t> chunkLongerThanItsForm() {
  IffForm root("TEST");
  root.chunk("DATA").i32(1);
  std::vector<uint8_t> bytes = root.bytes();
  // Offset 12 is the chunk's header, behind the FORM's header and type. Lengths are big-endian, so
  // byte 7 of a header is the lowest byte of its length.
  bytes[12 + 7] = 100;
  return bytes;
}

std::vector<uint8_t> formLongerThanTheFile() {
  std::vector<uint8_t> bytes = IffForm("TEST").bytes();
  // The FORM now claims 40 bytes in a file of 12.
  bytes[7] = 40;
  return bytes;
}

std::vector<uint8_t> innerFormLongerThanItsParent() {
  IffForm root("TEST");
  root.form("INNR").chunk("DATA").i32(1);
  std::vector<uint8_t> bytes = root.bytes();
  // INNR really has 16 bytes; with 30 it would run to 12 + 8 + 30 = 50, past the end of TEST at
  // 36.
  bytes[12 + 7] = 30;
  return bytes;
}

std::vector<uint8_t> partialHeader() {
  IffForm root("TEST");
  root.chunk("DATA").i32(1);
  std::vector<uint8_t> bytes = root.bytes();
  for (int i = 0; i < 4; ++i) bytes.push_back('X');
  // Makes TEST four bytes longer so that the stray bytes lie inside it. A walk then meets, at
  // offset 24, a header of which four of eight bytes are there.
  bytes[7] += 4;
  return bytes;
}

std::vector<uint8_t> formWithoutType() {
  // The length of 2 leaves no room for the four-letter type.
  return {'F', 'O', 'R', 'M', 0, 0, 0, 2, 'A', 'B'};
}

std::vector<uint8_t> shortChunk() {
  IffForm root("TEST");
  root.chunk("DATA").u16(1);
  // "abc" without a NUL, for the string read that runs into the end of the chunk.
  root.chunk("TEXT").hex("616263");
  return root.bytes();
}

void enterFirstChunk(Iff& iff) {
  iff.enterForm();
  iff.enterChunk();
}

void PrintTo(const BrokenCase& c, std::ostream* out) {
  *out << c.name;
}

class IffBrokenTest : public IffTest, public testing::WithParamInterface<BrokenCase> {};

TEST_P(IffBrokenTest, EndsInTheFatalReport) {
  const BrokenCase& c = GetParam();
  load(c.image());
  EXPECT_EXIT(c.use(iff), testing::ExitedWithCode(1), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IffBrokenTest,
    testing::Values(
        BrokenCase{"ChunkPastItsForm", chunkLongerThanItsForm, enterFirstChunk,
                   "Iff::enterChunk - block of 100 bytes at 12 past the end of its parent of 24 bytes in "
                   "\\(unknown\\)/TEST/"},
        BrokenCase{"FormPastTheFile", formLongerThanTheFile, [](Iff& iff) { iff.enterForm(); },
                   "Iff::enterForm - block of 40 bytes at 0 past the end of its parent of 12 bytes in \\(unknown\\)/"},
        BrokenCase{"InnerFormPastItsParent", innerFormLongerThanItsParent,
                   [](Iff& iff) {
                     iff.enterForm();
                     // No block has this tag, so the search goes on to INNR and finds its bad
                     // length without entering it.
                     iff.seek(iffTag("ZZZZ"), 0);
                   },
                   "Iff::seek - block of 30 bytes at 12 past the end of its parent"},
        BrokenCase{"PartialHeader", partialHeader,
                   [](Iff& iff) {
                     iff.enterForm();
                     // Counting passes DATA and then stops at the partial header.
                     iff.getCount(0, 0);
                   },
                   "Iff::getCount - block header at 24 past the end of its parent of 28 bytes"},
        BrokenCase{"FormWithoutType", formWithoutType, [](Iff& iff) { iff.getCurrentTag(); },
                   "Iff::getCurrentTag - FORM of 2 bytes too short for its type"},
        BrokenCase{"ReadPastTheChunk", shortChunk,
                   [](Iff& iff) {
                     enterFirstChunk(iff);
                     iff.readInt32();
                   },
                   "Iff::readInt32 - read of 4 bytes past the end of the chunk \\(2 left\\) in "
                   "\\(unknown\\)/TEST/DATA"},
        BrokenCase{"ArrayPastTheChunk", shortChunk,
                   [](Iff& iff) {
                     enterFirstChunk(iff);
                     iff.readFloatArray(3, nullptr);
                   },
                   "Iff::readFloatArray - read of 12 bytes past the end of the chunk"},
        BrokenCase{"NegativeCount", shortChunk,
                   [](Iff& iff) {
                     enterFirstChunk(iff);
                     // -1 asks for the rest of the chunk; -2 is refused instead of being taken the
                     // same way.
                     iff.readBytes(-2, nullptr);
                   },
                   "Iff::readBytes - count -2"},
        BrokenCase{"ReadWithoutAChunk", shortChunk, [](Iff& iff) { iff.readUint8(); },
                   "Iff::readUint8 - read of 1 bytes with no chunk entered"},
        BrokenCase{"StringWithoutItsNul", shortChunk,
                   [](Iff& iff) {
                     iff.enterForm();
                     iff.seekChunk(iffTag("TEXT"), 0);
                     iff.readString(nullptr);
                   },
                   "Iff::readString - string without its NUL in \\(unknown\\)/TEST/TEXT"},
        BrokenCase{"StringTooLongForItsBuffer",
                   [] {
                     IffForm root("TEST");
                     // Five bytes with the NUL, one more than the buffer in the next function
                     // holds.
                     root.chunk("NAME").str("abcd");
                     return root.bytes();
                   },
                   [](Iff& iff) {
                     enterFirstChunk(iff);
                     char text[4];
                     iff.readString(text, sizeof(text));
                   },
                   "Iff::readString - string of 5 bytes too long for 4 in \\(unknown\\)/TEST/NAME"},
        BrokenCase{"FixedBufferTooSmall", [] { return std::vector<uint8_t>(); },
                   [](Iff&) {
                     uint8_t buffer[20];
                     Iff writer;
                     writer.setBuffer(true, buffer, sizeof(buffer));
                     writer.insertForm(iffTag("TEST"));
                     // The FORM already takes 12 bytes; the chunk needs 8 + 8 more, 28 in all.
                     writer.insertChunk(iffTag("DATA"), "12345678", 8);
                   },
                   "Iff::insertChunk - buffer of 20 bytes too small for 28"},
        BrokenCase{"AppendWithoutAChunk", [] { return std::vector<uint8_t>(); },
                   [](Iff&) {
                     Iff writer(16, true);
                     writer.insertForm(iffTag("TEST"));
                     // The FORM has just been opened and is empty, so there is no chunk to append
                     // to.
                     writer.insertChunkData("x", 1);
                   },
                   "PB: Iff::insertChunkData - no chunk written in this FORM"}),
    [](const testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

// Files: read through the data-file search, written to the current directory.
class IffFileTest : public IffTest {
 protected:
  void SetUp() override {
    IffTest::SetUp();
    std::filesystem::create_directories(directory / "Mesh");
    // Writes go to relative names, so the temporary directory becomes the current one; it is also
    // the directory the data-file search uses.
    std::filesystem::current_path(directory);
    FileStreamer::install();
    TreeFile::install();
    TreeFile::addSearchDirectory(directory.c_str(), 1);
  }
  void TearDown() override {
    // The chain runs while the per-thread data still exists; the base TearDown destroys it at the
    // end.
    ExitChain::exit();
    // Leaves the temporary directory before the temp member is destroyed.
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    IffTest::TearDown();
  }
  std::vector<std::string> filesHere() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    }
    return names;
  }

  testsupport::TempDir temp{"iff"};
  // Initialized from temp, so it must stay declared after it.
  std::filesystem::path directory = temp.path();
};

TEST_F(IffFileTest, OpensAFileFromTheSearchDirectory) {
  const auto tree = sampleTree();
  databuild::writeFileBytes((directory / "Mesh" / "arrow.iff").string(), tree->bytes());
  // The name differs from the file on disk in case and in its separator, and the search must still
  // find it. Below, describeLocation shows the name as it was asked for.
  Iff file("mesh\\ARROW.IFF", 0);
  EXPECT_EQ(dumpIff(file), dumpBuilder(*tree));
  file.goToTop();
  ASSERT_TRUE(file.enterForm());
  char text[64];
  EXPECT_STREQ(file.describeLocation(text, sizeof(text)), "mesh\\ARROW.IFF/SHIP/");
  // A second open drops the first image.
  databuild::writeFileBytes((directory / "small.iff").string(), IffForm("SMAL").bytes());
  ASSERT_TRUE(file.open("small.iff", 0));
  EXPECT_EQ(file.getCurrentTag(), iffTag("SMAL"));
}

TEST_F(IffFileTest, MissingOptionalFileAnswersFalse) {
  Iff file;
  EXPECT_FALSE(file.open("gone.iff", Iff::kOptional));
  // An optional file that is missing must not leave a fatal text behind.
  EXPECT_EQ(fatalText()[0], 0);
  // A reader without data behaves like one at the end of its level, so loops over its blocks do
  // not start.
  EXPECT_TRUE(file.atEndOfForm());
}

TEST_F(IffFileTest, MissingRequiredFileIsFatal) {
  EXPECT_EXIT(Iff("gone.iff", 0), testing::ExitedWithCode(1),
              "Iff::Iff open file 'gone.iff' not found and not optional");
}

TEST_F(IffFileTest, WriteThenOpenGivesTheSameTree) {
  const auto tree = sampleTree();
  // An older file, longer than the new image; if it were written over without being cut, 0xcc
  // bytes would be left at the end.
  databuild::writeFileBytes((directory / "save.iff").string(), std::vector<uint8_t>(1000, 0xcc));
  Iff writer(16, true);
  load(*tree);
  copyIff(iff, writer);
  ASSERT_TRUE(writer.write("SAVE.IFF", 0));
  // The file that was there (under another case) is the one replaced, whole;
  // nothing else is left behind.
  EXPECT_EQ(databuild::readFileBytes((directory / "save.iff").string()), tree->bytes());
  EXPECT_EQ(filesHere(), std::vector<std::string>{"save.iff"});
  Iff file("save.iff", 0);
  EXPECT_EQ(dumpIff(file), dumpBuilder(*tree));
}

TEST_F(IffFileTest, FailedOptionalWriteAnswersFalse) {
  Iff writer(16, true);
  writer.insertChunk(iffTag("DATA"), "x", 1);
  // The directory does not exist, and write must not create it. Nor may the failed attempt leave a
  // file behind in the current directory.
  EXPECT_FALSE(writer.write("nowhere/file.iff", Iff::kOptional));
  EXPECT_FALSE(std::filesystem::exists(directory / "nowhere"));
  EXPECT_TRUE(filesHere().empty());
}

TEST_F(IffFileTest, FailedRequiredWriteIsFatal) {
  Iff writer(16, true);
  writer.insertChunk(iffTag("DATA"), "x", 1);
  // The same failing write as above, but without kOptional it ends the process.
  EXPECT_EXIT(writer.write("nowhere/file.iff", 0), testing::ExitedWithCode(1),
              "Iff::Iff write file 'nowhere/file.iff' not successful and not optional");
}

}  // namespace
