/*
 * Writes archives in memory and reads them back in two ways: entriesOf() decodes the directory by
 * hand for exact checks of layout, order and stored bytes, and the engine's own treeFile functions
 * confirm that the reader accepts the result. The directory has to be ordered by unsigned key and
 * then by lower-cased name, because the reader checks and searches it in that order. The remaining
 * tests cover path normalisation, rejected names, compression, the empty archive and writing to
 * disk.
 */
#include "databuild/TreWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "LzssTestDecoder.h"
#include "ToolsTestFiles.h"
#include "databuild/DataBuildError.h"
#include "databuild/FileBytes.h"
#include "engine/engine/Crc.h"
#include "platform/win95/TreeFileDirectory.h"
#include "support/TempDir.h"

namespace {

using databuild::DataBuildError;
using databuild::kTreEntrySize;
using databuild::kTreHeaderSize;
using databuild::TreWriter;

// One directory entry read back from archive bytes.
struct Entry {
  uint32_t key;
  uint32_t length;
  uint32_t offset;
  // Bytes held in the archive: the same as length in a plain archive, but smaller or larger than
  // it in a compressed one.
  uint32_t storedLength;
  std::string path;
  std::vector<uint8_t> stored;
};

// Takes the count from the first header word and steps through fixed-size records, so the result
// is in directory order, not in the order of add(). Every offset and stored length must lie within
// the archive.
std::vector<Entry> entriesOf(const std::vector<uint8_t>& tre) {
  std::vector<Entry> entries;
  const uint32_t count = le32At(tre, 0);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = kTreHeaderSize + i * kTreEntrySize;
    Entry e{le32At(tre, at), le32At(tre, at + 4), le32At(tre, at + 8), le32At(tre, at + 12), {}, {}};
    const auto* path = reinterpret_cast<const char*>(tre.data() + at + 16);
    // strnlen keeps the read inside the path field even if no NUL ends it.
    e.path = std::string(path, strnlen(path, databuild::kTrePathSize));
    e.stored.assign(tre.begin() + e.offset, tre.begin() + e.offset + e.storedLength);
    entries.push_back(e);
  }
  return entries;
}

std::vector<uint8_t> text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(TreWriter, PlainArchiveLayout) {
  TreWriter tre(false);
  tre.add("game\\test.iff", text("hello"));
  tre.add("mesh\\arrow.iff", text("arrow!"));
  const std::vector<uint8_t> bytes = tre.bytes();

  // The last two terms are the lengths of "hello" and "arrow!": the contents follow one another
  // without padding.
  ASSERT_EQ(bytes.size(), kTreHeaderSize + 2 * kTreEntrySize + 5 + 6);
  EXPECT_EQ(le32At(bytes, 0), 2u);
  EXPECT_EQ(le32At(bytes, 4), 0u);
  EXPECT_EQ(le32At(bytes, 8), 0u);
  EXPECT_EQ(le32At(bytes, 12), 0u);

  const std::vector<Entry> entries = entriesOf(bytes);
  // The first content starts right after the directory, and each next one where the previous
  // ended. Walking the entries in directory order therefore also proves that contents are laid out
  // in that order, whichever was added first.
  uint32_t expectedOffset = kTreHeaderSize + 2 * kTreEntrySize;
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.path);
    EXPECT_EQ(e.key, crcStringLower(e.path.c_str()));
    EXPECT_EQ(e.offset, expectedOffset);
    EXPECT_EQ(e.length, e.storedLength);
    EXPECT_EQ(e.stored, text(e.path == "game\\test.iff" ? "hello" : "arrow!"));
    expectedOffset += e.storedLength;
  }
  // The path field is NUL-filled to its 256 bytes.
  for (size_t i = kTreHeaderSize + 16 + entries[0].path.size(); i < kTreHeaderSize + kTreEntrySize; ++i)
    ASSERT_EQ(bytes[i], 0) << i;
}

TEST(TreWriter, DirectoryIsSortedByUnsignedKey) {
  TreWriter tre(false);
  // Enough names that keys on both sides of 0x80000000 occur.
  for (int i = 0; i < 40; ++i) tre.add("mesh\\m" + std::to_string(i) + ".iff", text("x"));
  const std::vector<Entry> entries = entriesOf(tre.bytes());
  ASSERT_EQ(entries.size(), 40u);
  bool high = false;
  bool low = false;
  for (size_t i = 0; i < entries.size(); ++i) {
    (entries[i].key & 0x80000000u ? high : low) = true;
    if (i > 0) {
      // A signed comparison would put keys from 0x80000000 up in front and fail here. The strict
      // test also means that no two of these names may share a key.
      EXPECT_LT(entries[i - 1].key, entries[i].key);
    }
  }
  // Guards the test itself: with keys on one side only, signed and unsigned order would agree and
  // the loop would prove nothing.
  EXPECT_TRUE(high && low);
}

TEST(TreWriter, EqualKeysAreSortedByNameIgnoringCaseWithUnderscoreFirst) {
  // These three names share one key (0xE777E9A6). Folded to lower case,
  // "_" (0x5F) sorts before "a" (0x61); folded to upper case "A" would come
  // first, which is not the reader's order.
  const char* first = "mesh\\_klmadbghjh.iff";
  // Raw byte order would put this name before the first, since "L" (0x4C) is below "k" (0x6B);
  // with case ignored, "k" comes before "l".
  const char* second = "mesh\\_LDBIDCFBHD.iff";
  const char* third = "mesh\\Afterburner.iff";
  // The order by name is only exercised while the keys really collide, so the test stops here if
  // they do not.
  ASSERT_EQ(crcStringLower(first), 0xE777E9A6u);
  ASSERT_EQ(crcStringLower(second), 0xE777E9A6u);
  ASSERT_EQ(crcStringLower(third), 0xE777E9A6u);

  TreWriter tre(false);
  // Added out of order, with an unrelated name between them, so that insertion order cannot pass
  // for sorted order.
  tre.add(third, text("3"));
  tre.add("game\\other.iff", text("0"));
  tre.add(first, text("1"));
  tre.add(second, text("2"));
  const std::vector<Entry> entries = entriesOf(tre.bytes());
  std::vector<std::string> colliding;
  for (const Entry& e : entries)
    if (e.key == 0xE777E9A6u) colliding.push_back(e.path);
  EXPECT_EQ(colliding, (std::vector<std::string>{first, second, third}));
}

struct OrderCase {
  uint32_t keyA;
  const char* nameA;
  uint32_t keyB;
  const char* nameB;
  // Whether A must come strictly before B. Names that differ only in case are equal, so neither
  // precedes the other and the last case expects false.
  bool before;
};

TEST(TreWriter, EntryOrder) {
  const OrderCase cases[] = {
      {1, "b", 2, "a", true},                   // key decides first
      {0x7FFFFFFF, "a", 0x80000000, "a", true},  // unsigned keys
      {0x80000000, "a", 0x7FFFFFFF, "a", false},
      {5, "a_b", 5, "aab", true},  // "_" before letters
      {5, "A_B", 5, "aab", true},
      {5, "ABC", 5, "abd", true},  // case ignored
      {5, "abc", 5, "ABC", false},
  };
  for (const OrderCase& c : cases)
    EXPECT_EQ(databuild::treEntryBefore(c.keyA, c.nameA, c.keyB, c.nameB), c.before)
        << c.nameA << " " << c.nameB;
}

TEST(TreWriter, DirectoryPassesTheReadersChecks) {
  // Colliding keys (with "_" and mixed case among them), keys on both sides
  // of 0x80000000, plain and compressed: the reader mounts the archive only
  // when every entry's key and place agree with its own order.
  for (const bool compressed : {false, true}) {
    SCOPED_TRACE(compressed ? "compressed" : "plain");
    TreWriter tre(compressed);
    for (const char* name : {"mesh\\Afterburner.iff", "mesh\\_LDBIDCFBHD.iff", "mesh\\_klmadbghjh.iff",
                             "mesh\\krslu.iff", "mesh\\wpbyehzfpgrk.iff"})
      tre.add(name, text(name));
    for (int i = 0; i < 40; ++i) tre.add("mesh\\m" + std::to_string(i) + ".iff", text("x"));
    const std::vector<uint8_t> bytes = tre.bytes();

    TreeFileHeader header;
    // The reader's checks return null for success and a message otherwise.
    ASSERT_EQ(treeFileReadHeader(bytes.data(), static_cast<int64_t>(bytes.size()), header), nullptr);
    ASSERT_EQ(header.count, 45);
    std::vector<TreeFileEntry> entries(static_cast<size_t>(header.count));
    for (int32_t i = 0; i < header.count; ++i) {
      treeFileReadEntry(bytes.data() + kTreHeaderSize + static_cast<size_t>(i) * kTreEntrySize, entries[i]);
      // Each entry is checked against the one before it, which is how a wrong order is noticed;
      // the first has no predecessor and passes null.
      const char* what = treeFileCheckEntry(entries[i], i > 0 ? &entries[i - 1] : nullptr, header.compressed,
                                            static_cast<int64_t>(bytes.size()));
      EXPECT_EQ(what, nullptr) << entries[i].path << ": " << what;
    }
    // Each entry must be found at its own index, so where keys are shared the search has to settle
    // on the right one by path.
    for (int32_t i = 0; i < header.count; ++i)
      EXPECT_EQ(treeFileFindEntry(entries.data(), header.count, entries[i].key, entries[i].path), i);
  }
}

TEST(TreWriter, SlashesBecomeBackslashesAndCaseIsKept) {
  TreWriter tre(false);
  tre.add("Audio/Speech/Test.IFF", text("x"));
  const std::vector<Entry> entries = entriesOf(tre.bytes());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].path, "Audio\\Speech\\Test.IFF");
  // The key comes from the path after its slashes are turned and its letters lowered, although the
  // stored path keeps its capitals.
  EXPECT_EQ(entries[0].key, crcStringLower("audio\\speech\\test.iff"));
}

TEST(TreWriter, RejectsNamesTheReaderCannotTellApartOrHold) {
  TreWriter tre(false);
  tre.add("game\\test.iff", text("x"));
  // This name differs from the first only in case and the next only in its slash, so both come
  // down to the same entry.
  EXPECT_THROW(tre.add("GAME\\Test.IFF", text("y")), DataBuildError);
  EXPECT_THROW(tre.add("game/test.iff", text("y")), DataBuildError);
  EXPECT_THROW(tre.add("", text("y")), DataBuildError);
  EXPECT_THROW(tre.add(std::string(256, 'a'), text("y")), DataBuildError);
  // The explicit length of 3 keeps the NUL inside the string; built from the literal alone it
  // would be just "a".
  EXPECT_THROW(tre.add(std::string("a\0b", 3), text("y")), DataBuildError);
  // The longest name that fits: 255 characters and a NUL fill the 256-byte field, which is why 256
  // were refused above.
  tre.add(std::string(255, 'a'), text("y"));
  // The first name and the 255-character one; a refused add() leaves no entry behind.
  EXPECT_EQ(tre.size(), 2u);
}

TEST(TreWriter, CompressedArchiveStoresEveryEntryEncoded) {
  TreWriter tre(true);
  // The three contents cover a long run that packs well, a single byte that grows when encoded,
  // and an empty file.
  const std::vector<uint8_t> repetitive(5000, 'r');
  const std::vector<uint8_t> tiny = text("t");
  tre.add("a.iff", repetitive);
  tre.add("b.iff", tiny);
  tre.add("c.iff", {});
  const std::vector<uint8_t> bytes = tre.bytes();
  EXPECT_EQ(le32At(bytes, 4), 1u);
  for (const Entry& e : entriesOf(bytes)) {
    SCOPED_TRACE(e.path);
    const std::vector<uint8_t> original =
        e.path == "a.iff" ? repetitive : e.path == "b.iff" ? tiny : std::vector<uint8_t>{};
    EXPECT_EQ(e.length, original.size());
    EXPECT_EQ(e.storedLength, e.stored.size());
    const auto decoded = lzssTestDecode(e.stored, e.length, 0x33);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(*decoded == original);
  }
  // The flag covers every entry, so even one that grows is stored encoded.
  for (const Entry& e : entriesOf(bytes)) {
    if (e.path == "b.iff") {
      EXPECT_GT(e.storedLength, e.length);
    }
  }
}

TEST(TreWriter, EmptyArchiveIsItsHeader) {
  // The compressed flag is written even when there are no entries for it to apply to.
  const std::vector<uint8_t> bytes = TreWriter(true).bytes();
  ASSERT_EQ(bytes.size(), kTreHeaderSize);
  EXPECT_EQ(le32At(bytes, 0), 0u);
  EXPECT_EQ(le32At(bytes, 4), 1u);
}

TEST(TreWriter, WritesTheFile) {
  const testsupport::TempDir temp;
  const std::string dir = temp.string();
  TreWriter tre(false);
  tre.add("game\\test.iff", text("hello"));
  tre.write(dir + "/x.tre");
  // bytes() still gives the full archive after write(), so writing does not use up the entries.
  EXPECT_EQ(databuild::readFileBytes(dir + "/x.tre"), tre.bytes());
  // write() does not create a missing directory; it throws.
  EXPECT_THROW(tre.write(dir + "/missing/x.tre"), DataBuildError);
}

}  // namespace
