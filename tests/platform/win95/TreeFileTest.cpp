/*
 * Builds small archives with databuild::TreWriter and loose files in a scratch directory, mounts
 * them with TreeFile::addArchive and addSearchDirectory, and checks what comes back through
 * TreeFile's handles. A source has to be written to disk before it is mounted, and a path is then
 * looked up through the mounted sources by priority, the newest first among equals. The later
 * tests damage the bytes of a good archive and expect a fatal report, some at mount and some when
 * the entry is opened. Those checks mostly run in EXPECT_EXIT's child process, because the report
 * ends the program. fs::verifyNoFilesOpen gives the number of files still open, which is how leaks
 * show up.
 */
#include "platform/win95/TreeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "databuild/ByteOrder.h"
#include "databuild/TreWriter.h"
#include "engine/engine/Crc.h"
#include "engine/engine/FileName.h"
#include "engine/engine/Reporters.h"
#include "support/DataFileFixture.h"

namespace {

// Two paths whose lower-case CRCs are equal.
constexpr const char* kCollidingA = "mesh\\krslu.iff";
constexpr const char* kCollidingB = "mesh\\wpbyehzfpgrk.iff";

// The result has no trailing NUL, so a file's length equals its number of characters: text("a") is
// one byte.
std::vector<uint8_t> text(const std::string& s) {
  return {s.begin(), s.end()};
}

class TreeFileTest : public DataFileFixture {
 protected:
  // The type table has to be registered before a test builds a FileName from an FT_ constant,
  // since the table turns the constant into a directory and an extension.
  void SetUp() override {
    DataFileFixture::SetUp();
    FileName::registerTypes(fileTypeTable, kFileTypeCount);
  }

  // The whole file through a handle, in one read.
  std::string readWhole(const char* path) {
    // The handle closes itself on each return, so calls to this helper do not upset the counts of
    // open files.
    const TreeFileHandle file(path);
    if (!file.isOpen()) return "<none>";
    std::string out(static_cast<size_t>(TreeFile::length(file.get())), '\0');
    const int32_t got = TreeFile::read(file.get(), 2, out.data(), static_cast<int32_t>(out.size()));
    return got == static_cast<int32_t>(out.size()) ? out : "<short>";
  }
  // Writes the archive without mounting it; the test still chooses the priority and the moment of
  // addArchive.
  void writeArchive(const std::string& name, const databuild::TreWriter& tre) { write(name, tre.bytes()); }
};

// Letter case is ignored on both sides: "ARROW" finds an entry stored in lower case, and "test"
// finds the loose file Test.IFF.
TEST_F(TreeFileTest, FilesAreFoundByTypeAndNameInDirectoriesAndArchives) {
  databuild::TreWriter tre(false);
  tre.add("mesh\\arrow.iff", text("archived arrow"));
  tre.add("audio\\speech\\00000042.iff", text("speech"));
  writeArchive("data.tre", tre);
  write("dir/game/Test.IFF", text("loose"));

  TreeFile::addArchive(at("data.tre").c_str(), 0);
  TreeFile::addSearchDirectory(at("dir").c_str(), 1);

  EXPECT_EQ(readWhole(FileName(FT_MESH, "ARROW").get()), "archived arrow");
  // A numbered name is padded to eight digits, so 42 becomes 00000042.
  EXPECT_EQ(readWhole(FileName(FT_SPEECH, 42).get()), "speech");
  EXPECT_EQ(readWhole(FileName(FT_GAME, "test").get()), "loose");
  EXPECT_EQ(TreeFile::open(FileName(FT_GAME, "other").get()), -1);
  EXPECT_TRUE(TreeFile::exists("MESH\\Arrow.IFF"));
  // A path must carry its extension; none is added for the caller.
  EXPECT_FALSE(TreeFile::exists("mesh\\arrow"));
}

TEST_F(TreeFileTest, SourcesAreSearchedByPriorityThenNewestFirst) {
  for (const char* name : {"a.tre", "b.tre", "patch.tre"}) {
    // Just b.tre is compressed, so the search passes through both kinds of archive.
    databuild::TreWriter tre(name[0] == 'b');
    tre.add("game\\shared.iff", text(name));
    writeArchive(name, tre);
  }
  write("dir/game/shared.iff", text("directory"));

  // Every source holds the same path with its own name as the content, so the text read back tells
  // which source won.
  TreeFile::addArchive(at("a.tre").c_str(), 0);
  TreeFile::addArchive(at("b.tre").c_str(), 0);
  EXPECT_EQ(readWhole("game\\shared.iff"), "b.tre");  // equal priority: the newer
  // Priority 1 beats both archives at 0; patch.tre at 10 then beats the directory.
  TreeFile::addSearchDirectory(at("dir").c_str(), 1);
  EXPECT_EQ(readWhole("game\\shared.iff"), "directory");
  TreeFile::addArchive(at("patch.tre").c_str(), 10);
  EXPECT_EQ(readWhole("game\\shared.iff"), "patch.tre");
  EXPECT_EQ(TreeFile::find("game\\shared.iff"), 0);

  TreeFile::removeArchive(at("patch.tre").c_str());
  // Removing a path that was not mounted changes nothing.
  TreeFile::removeArchive("not mounted");
  EXPECT_EQ(readWhole("game\\shared.iff"), "directory");
  // With no array to fill, getSources just returns the count: four sources were added and one
  // removed, which leaves 3.
  EXPECT_EQ(TreeFile::getSources(nullptr, 0), 3);
}

TEST_F(TreeFileTest, CollidingKeysAreToldApartByPath) {
  // Guards the premise of the test: if the CRC ever changed, the two paths would no longer collide
  // and the checks below would prove nothing.
  ASSERT_EQ(crcStringLower(kCollidingA), crcStringLower(kCollidingB));
  databuild::TreWriter tre(false);
  tre.add(kCollidingA, text("first"));
  tre.add(kCollidingB, text("second"));
  // With the fillers the directory has 22 entries, so the search takes several steps before it
  // reaches the colliding pair.
  for (int i = 0; i < 20; ++i) tre.add("mesh\\filler" + std::to_string(i) + ".iff", text("x"));
  writeArchive("data.tre", tre);
  TreeFile::addArchive(at("data.tre").c_str(), 0);
  EXPECT_EQ(readWhole(kCollidingA), "first");
  EXPECT_EQ(readWhole("MESH\\WPBYEHZFPGRK.IFF"), "second");
  // Differs from kCollidingA in its last letter and is in no archive: a near miss must not return
  // a neighbouring entry.
  EXPECT_EQ(readWhole("mesh\\krslv.iff"), "<none>");
}

TEST_F(TreeFileTest, SearchDirectoryNamesStayInsideTheDirectory) {
  // Lies next to "dir", not in it, so a name that managed to climb out would find a real file.
  write("secret.iff", text("secret"));
  write("dir/top.iff", text("top"));
  TreeFile::addSearchDirectory(at("dir").c_str(), 0);
  // Four ways out: straight up, down and then up twice, a drive letter, and a leading double
  // backslash.
  for (const char* name : {"..\\secret.iff", "game\\..\\..\\secret.iff", "C:\\secret.iff", "\\\\secret.iff"})
    EXPECT_EQ(TreeFile::open(name), -1) << name;
  // The empty directory of FT_NONE puts a "\" in front: still the same file.
  EXPECT_EQ(readWhole(FileName(FT_NONE, "TOP", "iff").get()), "top");
}

// Runs the same checks over a plain and a compressed archive, so a caller cannot tell from
// lengths, positions or bytes how an entry is stored.
TEST_F(TreeFileTest, CompressedEntriesReadSeekAndTellLikePlainOnes) {
  const std::vector<uint8_t> big = pattern(30000, 5);
  std::vector<uint8_t> repetitive;
  // A cycle of ten bytes gives the compressed pass long repeats to copy.
  for (int i = 0; i < 5000; ++i) repetitive.push_back(static_cast<uint8_t>("repeat me "[i % 10]));
  for (const bool compressed : {false, true}) {
    SCOPED_TRACE(compressed ? "compressed" : "plain");
    const std::string name = compressed ? "packed.tre" : "plain.tre";
    databuild::TreWriter tre(compressed);
    tre.add("mesh\\big.iff", big);
    tre.add("mesh\\rep.iff", repetitive);
    tre.add("mesh\\empty.iff", {});
    writeArchive(name, tre);
    TreeFile::addArchive(at(name).c_str(), 0);

    // The cast gives both pointers one type; without it the braced list would mix const and
    // non-const pointers and its type could not be deduced.
    for (const std::vector<uint8_t>* expected : {&big, static_cast<const std::vector<uint8_t>*>(&repetitive)}) {
      const char* path = expected == &big ? "mesh\\big.iff" : "mesh\\rep.iff";
      const int32_t handle = TreeFile::open(path);
      ASSERT_GE(handle, 0);
      // The length is that of the expanded data, also for a compressed entry.
      ASSERT_EQ(TreeFile::length(handle), static_cast<int32_t>(expected->size()));
      // In pieces of odd sizes, one of them split in two: the same bytes.
      std::vector<uint8_t> pieces(expected->size());
      size_t done = 0;
      // The sizes run 1, 4, 13, 40, 121 and so on. In the 30000-byte entry, nine reads deliver
      // 14757 bytes; the tenth asks for 29524 with 15243 left and must stop at the end of the
      // entry.
      for (int32_t piece = 1; done < pieces.size(); piece = piece * 3 + 1) {
        // A piece of 1 gives half = 0, so the first buffer is empty and the byte goes to the
        // second; 13 splits into 6 and 7.
        const int32_t half = piece / 2;
        // One call fills two buffers in turn and returns the sum of both. They are adjacent here,
        // so the pieces join up without a gap.
        const int32_t got = TreeFile::read(handle, 2, pieces.data() + done, half, pieces.data() + done + half,
                                           piece - half);
        ASSERT_GT(got, 0);
        done += static_cast<size_t>(got);
        EXPECT_EQ(TreeFile::tell(handle), static_cast<int32_t>(done));
      }
      EXPECT_EQ(pieces, *expected);

      // The last argument is the origin: 0 the start, 1 the current position, 2 the end. The
      // result is the new position, so 100 followed by -30 from there gives 70.
      EXPECT_EQ(TreeFile::seek(handle, 100, 0), 100);
      EXPECT_EQ(TreeFile::seek(handle, -30, 1), 70);
      EXPECT_EQ(TreeFile::seek(handle, -30, 2), TreeFile::length(handle) - 30);
      uint8_t tail[100];
      // Thirty bytes are left after the seek from the end, so a request for 100 returns 30 rather
      // than failing.
      EXPECT_EQ(TreeFile::read(handle, 2, tail, 100), 30);
      EXPECT_EQ(tail[0], (*expected)[expected->size() - 30]);
      // Positions outside the entry are pulled back to its nearest end instead of being refused.
      EXPECT_EQ(TreeFile::seek(handle, 1000000, 0), TreeFile::length(handle));
      EXPECT_EQ(TreeFile::seek(handle, -5, 0), 0);
      TreeFile::close(handle);
    }
    EXPECT_EQ(readWhole("mesh\\empty.iff"), "");
    // Both archives hold the same paths. With the plain one gone, the second pass cannot read its
    // bytes by mistake.
    TreeFile::removeArchive(at(name).c_str());
  }
}

TEST_F(TreeFileTest, AsyncReadWarmsAndDeliversNothing) {
  databuild::TreWriter tre(false);
  const std::vector<uint8_t> data = pattern(50000, 9);
  tre.add("audio\\music\\song.mgi", data);
  writeArchive("music.tre", tre);
  TreeFile::addArchive(at("music.tre").c_str(), 0);
  const int32_t handle = TreeFile::open(FileName(FT_MUSIC, "song").get());
  ASSERT_GE(handle, 0);
  // Asks for bytes 40000 to 47999 ahead of time. The call hands over no data and leaves the
  // handle's position at 0, so the normal read still needs its own seek.
  TreeFile::readAsync(handle, 3, 40000, 8000);
  TreeFile::readAsync(handle, 3, 60000, 8000);  // past the end: nothing
  EXPECT_EQ(TreeFile::tell(handle), 0);
  TreeFile::seek(handle, 40000, 0);
  std::vector<uint8_t> buffer(8000);
  // The read after the asynchronous request must give the same bytes as one without it.
  EXPECT_EQ(TreeFile::read(handle, 3, buffer.data(), 8000), 8000);
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), data.begin() + 40000));
  TreeFile::close(handle);
}

TEST_F(TreeFileTest, HandlesRunOutAtThirty) {
  write("dir/game/a.iff", text("a"));
  TreeFile::addSearchDirectory(at("dir").c_str(), 0);
  std::vector<int32_t> handles;
  // Opening the same file again takes another handle; nothing is shared between the opens.
  for (int32_t i = 0; i < TreeFile::kMaxOpenFiles; ++i) handles.push_back(TreeFile::open("game\\a.iff"));
  for (int32_t handle : handles) EXPECT_GE(handle, 0);
  // Running out gives -1, as for a missing file, and not a fatal report.
  EXPECT_EQ(TreeFile::open("game\\a.iff"), -1);
  for (int32_t handle : handles) TreeFile::close(handle);
  EXPECT_EQ(fs::verifyNoFilesOpen(), 0);
}

// Three directories more than the table holds are dropped without a report, and a null path is not
// counted either. The directories are not created here, so adding one does not require it to
// exist.
TEST_F(TreeFileTest, ExtraSearchDirectoriesAreIgnored) {
  for (int32_t i = 0; i < TreeFile::kMaxSearchDirectories + 3; ++i)
    TreeFile::addSearchDirectory(("d" + std::to_string(i)).c_str(), 0);
  TreeFile::addSearchDirectory(nullptr, 0);
  EXPECT_EQ(TreeFile::getSources(nullptr, 0), TreeFile::kMaxSearchDirectories);
}

TEST_F(TreeFileTest, MissingArchiveIsFatal) {
  // The report ends the process with code 1, so the mount runs in a child process and its error
  // output is matched against the pattern.
  EXPECT_EXIT(TreeFile::addArchive(at("gone.tre").c_str(), 0), testing::ExitedWithCode(1),
              "FileStreamer::open failed .*gone.tre");
}

TEST_F(TreeFileTest, ArchiveFileNamesAreFoundInAnyCase) {
  for (const char* name : {"DATA.TRE", "sub/Speech.Tre"}) {
    databuild::TreWriter tre(false);
    // The content is the archive's name as written on disk, so the reads below show which file was
    // really mounted.
    tre.add(std::string("game\\") + (name[0] == 'D' ? "data" : "speech") + ".iff", text(name));
    writeArchive(name, tre);
  }
  // The directory part is used as given (either separator); the archive's
  // own name is matched in any case.
  TreeFile::addArchive(at("data.tre").c_str(), 0);
  // Mixes the separators of the host directory with backslashes, as a path from game data could.
  const std::string speech = directory.string() + "\\sub\\speech.tre";
  TreeFile::addArchive(speech.c_str(), 0);
  EXPECT_EQ(readWhole("game\\data.iff"), "DATA.TRE");
  EXPECT_EQ(readWhole("game\\speech.iff"), "sub/Speech.Tre");

  // Each is known by the path it was added with.
  TreeFile::SourceInfo sources[2];
  ASSERT_EQ(TreeFile::getSources(sources, 2), 2);
  // Both have priority 0, so the one added last is listed first.
  EXPECT_EQ(std::string(sources[0].path), speech);
  EXPECT_EQ(std::string(sources[1].path), at("data.tre"));
  // Removal takes the same string that was passed to addArchive, not the file's spelling on disk.
  TreeFile::removeArchive(speech.c_str());
  TreeFile::removeArchive(at("data.tre").c_str());
  EXPECT_EQ(TreeFile::getSources(nullptr, 0), 0);
  EXPECT_EQ(fs::verifyNoFilesOpen(), 0);
}

TEST_F(TreeFileTest, ScopedHandleClosesItself) {
  write("dir/game/a.iff", text("a"));
  TreeFile::addSearchDirectory(at("dir").c_str(), 0);
  {
    TreeFileHandle file("game\\a.iff");
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(fs::verifyNoFilesOpen(), 1);
    // Moving passes the open file on: the old handle is left empty and the count stays at 1, so
    // the file is neither closed early nor closed twice.
    TreeFileHandle moved(std::move(file));
    EXPECT_FALSE(file.isOpen());
    EXPECT_TRUE(moved.isOpen());
    EXPECT_EQ(fs::verifyNoFilesOpen(), 1);
  }
  EXPECT_EQ(fs::verifyNoFilesOpen(), 0);

  TreeFileHandle missing("game\\b.iff");
  EXPECT_FALSE(missing.isOpen());
  EXPECT_EQ(missing.get(), -1);

  // Handed on, it is the caller's to close.
  int32_t handle = -1;
  {
    TreeFileHandle file("game\\a.iff");
    // After release the destructor has nothing to close, so the file is still open when the block
    // ends.
    handle = file.release();
  }
  EXPECT_EQ(TreeFile::length(handle), 1);
  EXPECT_EQ(fs::verifyNoFilesOpen(), 1);
  TreeFile::close(handle);
  EXPECT_EQ(fs::verifyNoFilesOpen(), 0);
}

TEST_F(TreeFileTest, MountThatFailsHalfWayLeavesNothingBehind) {
  // With a fatal report that returns, the mount that failed after opening
  // the archive and reading its directory must give back the file and the
  // record.
  databuild::TreWriter tre(false);
  tre.add("game\\test.iff", text("x"));
  std::vector<uint8_t> bytes = tre.bytes();
  // Entry 0 follows the header, and its path begins 16 bytes into the entry, after four 32-bit
  // fields.
  const size_t path = databuild::kTreHeaderSize + 16;
  // Fills the whole path field, leaving no room for a terminating NUL.
  std::fill(bytes.begin() + path, bytes.begin() + path + databuild::kTrePathSize, 'a');
  write("broken.tre", bytes);
  // From here on a fatal report comes back to the test, which can then look at what the failed
  // mount left behind in this process.
  setExceptionExit();
  TreeFile::addArchive(at("broken.tre").c_str(), 0);
  EXPECT_NE(std::string(fatalText()).find("broken.tre: entry 0: path without its NUL"), std::string::npos)
      << fatalText();
  EXPECT_EQ(fs::verifyNoFilesOpen(), 0);
  EXPECT_EQ(TreeFile::getSources(nullptr, 0), 0);
  EXPECT_FALSE(TreeFile::exists("game\\test.iff"));
}

// Directories that the binary search cannot walk: a good archive with two
// entries swapped or one repeated. Each entry keeps its own key, so only the
// order check can see them; left in, some entries could not be found.
struct MisorderedDirectory {
  // Also used as the file name of the archive.
  const char* name;
  std::vector<std::string> paths;
  bool repeat;  // entry 0 copied over entry 1, else the two swapped
  // The end of the expected report, matched as a regular expression.
  const char* message;
};

// Entries are ordered by key and, where keys are equal, by path. The colliding pair therefore
// tests the second rule, since swapping those two leaves the keys in order.
TEST_F(TreeFileTest, DirectoryOutOfOrderIsFatal) {
  const MisorderedDirectory cases[] = {
      {"KeysSwapped", {"mesh\\a.iff", "mesh\\b.iff", "mesh\\c.iff"}, false, "entry 1: out of order"},
      {"CollidingPathsSwapped", {kCollidingA, kCollidingB}, false, "entry 1: out of order"},
      {"PathTwice", {"mesh\\a.iff", "mesh\\b.iff"}, true, "entry 1: same path as the entry before"},
  };
  for (const MisorderedDirectory& c : cases) {
    SCOPED_TRACE(c.name);
    databuild::TreWriter tre(false);
    for (const std::string& path : c.paths) tre.add(path, text(path));
    std::vector<uint8_t> bytes = tre.bytes();
    // Gives the start of record i, so entry(0) to entry(1) covers the whole first record.
    const auto entry = [&](size_t i) {
      return bytes.begin() + static_cast<long>(databuild::kTreHeaderSize + i * databuild::kTreEntrySize);
    };
    // Whole records are moved, key and path together, so the check of each key against its path
    // still passes and the order check has to catch the fault.
    if (c.repeat)
      std::copy(entry(0), entry(1), entry(1));
    else
      std::swap_ranges(entry(0), entry(1), entry(1));
    const std::string name = std::string(c.name) + ".tre";
    write(name, bytes);
    EXPECT_EXIT(TreeFile::addArchive(at(name).c_str(), 0), testing::ExitedWithCode(1),
                "TreeFile::addArchive - .*" + name + ": " + c.message);
  }
}

// Broken archives: each is a good archive with one field changed.
struct BrokenArchive {
  // Becomes part of the test's name, so it must consist of letters, digits and underscores.
  const char* name;
  bool compressed;
  // Changes the archive's bytes; entry 0 starts at kTreHeaderSize.
  void (*breakIt)(std::vector<uint8_t>& bytes);
  bool fatalAtOpen;  // else at mount
  // A regular expression; the dots in 'game.test.iff' also match the backslash of the real path.
  const char* message;
};

// Entry 0 begins with its key, followed by the length, the offset of the stored data and its
// stored size, four little-endian bytes each, and then the path.
constexpr size_t kEntry = databuild::kTreHeaderSize;
constexpr size_t kLength = kEntry + 4;
constexpr size_t kOffset = kEntry + 8;
constexpr size_t kStored = kEntry + 12;
constexpr size_t kPath = kEntry + 16;

// Reads a little-endian value: 2c 01 00 00 gives 300. The top byte is cast before the shift
// because a value of 128 or more would otherwise move into the sign bit of an int.
uint32_t field(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// Several values aim at 32-bit arithmetic. A count of 0xffffffff overflows when multiplied by the
// entry size, an offset of 0xfffffff0 wraps to a small number once 16 or more is added, and
// 0x80000000 is one more than an int32_t can hold. Checks done with plain 32-bit sums could let
// these through. The cases marked true for opening must pass every check at mount, as their fault
// lies in the compressed stream itself.
const BrokenArchive kBrokenArchives[] = {
    {"ShorterThanItsHeader", false, [](std::vector<uint8_t>& b) { b.resize(10); }, false,
     "TreeFile::addArchive - .*: file shorter than the archive header"},
    {"DirectoryLargerThanTheFile", false, [](std::vector<uint8_t>& b) { databuild::setLe32(b, 0, 1000); }, false,
     "TreeFile::addArchive - .*: directory larger than the file"},
    {"HugeCount", true, [](std::vector<uint8_t>& b) { databuild::setLe32(b, 0, 0xffffffffu); }, false,
     "directory larger than the file"},
    {"PathWithoutNul", false,
     [](std::vector<uint8_t>& b) { std::fill(b.begin() + kPath, b.begin() + kPath + 256, 'a'); }, false,
     "entry 0: path without its NUL"},
    {"StoredPastTheEnd", false, [](std::vector<uint8_t>& b) { databuild::setLe32(b, kOffset, 0xfffffff0u); }, false,
     "entry 0: stored data past the end of the file"},
    {"PlainLengthPastTheEnd", false,
     [](std::vector<uint8_t>& b) { databuild::setLe32(b, kLength, field(b, kLength) + 10); }, false,
     "entry 0: data past the end of the file"},
    {"LengthTooLarge", false, [](std::vector<uint8_t>& b) { databuild::setLe32(b, kLength, 0x80000000u); }, false,
     "entry 0: length too large"},
    {"LengthBeyondExpansion", true,
     [](std::vector<uint8_t>& b) { databuild::setLe32(b, kLength, field(b, kStored) * 8 + 1); }, false,
     "entry 0: length larger than its stored data can expand to"},
    {"KeyIsNotTheCrcOfItsPath", false,
     [](std::vector<uint8_t>& b) { databuild::setLe32(b, kEntry, field(b, kEntry) ^ 0x100u); }, false,
     "TreeFile::addArchive - .*broken.tre: entry 0: key is not the CRC of its path"},
    {"PathChangedUnderItsKey", false, [](std::vector<uint8_t>& b) { b[kPath] = 'x'; }, false,
     "entry 0: key is not the CRC of its path"},
    {"StreamRunsOutOfInput", true,
     [](std::vector<uint8_t>& b) { databuild::setLe32(b, kStored, field(b, kStored) / 2); }, true,
     "TreeFile::open - compressed entry 'game.test.iff' of '.*' runs out of input"},
    {"StreamHoldsMoreThanItsLength", true,
     [](std::vector<uint8_t>& b) { databuild::setLe32(b, kLength, field(b, kLength) - 1); }, true,
     "compressed entry 'game.test.iff' of '.*' holds more than its length"},
    {"StreamHoldsLessThanItsLength", true,
     [](std::vector<uint8_t>& b) { databuild::setLe32(b, kLength, field(b, kLength) + 1); }, true,
     "compressed entry 'game.test.iff' of '.*' holds less than its length"},
    // A copy of 2 bytes from window position 5 before anything was written,
    // then the end: it would read what an earlier entry left in the window.
    {"StreamCopiesFromBeforeItsStart", true,
     [](std::vector<uint8_t>& b) {
       const uint8_t stream[] = {0x00, 0x28, 0x00, 0x00};
       // Overwrites the start of entry 0's stored data, found through its offset field.
       std::copy(std::begin(stream), std::end(stream), b.begin() + field(b, kOffset));
       // The stored size shrinks to the four new bytes, so nothing of the old stream is read after
       // them.
       databuild::setLe32(b, kStored, sizeof stream);
       // Matches the two bytes the copy would produce, so the length checks have nothing to object
       // to.
       databuild::setLe32(b, kLength, 2);
     },
     true, "TreeFile::open - compressed entry 'game.test.iff' of '.*' copies from before its start"},
};

// GoogleTest finds this by argument type and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const BrokenArchive& c, std::ostream* out) {
  *out << c.name;
}

// Opens its entry by a literal path, so it does without the file types that TreeFileTest
// registers.
class TreeFileBrokenTest : public DataFileFixture, public testing::WithParamInterface<BrokenArchive> {};

TEST_P(TreeFileBrokenTest, EndsInTheFatalReport) {
  const BrokenArchive& c = GetParam();
  databuild::TreWriter tre(c.compressed);
  // A single entry, so entry 0, which the cases change, is the file opened below.
  tre.add("game\\test.iff", pattern(300, 3));
  std::vector<uint8_t> bytes = tre.bytes();
  c.breakIt(bytes);
  write("broken.tre", bytes);
  const std::string path = at("broken.tre");
  // A fault seen at mount is provoked inside the child process; nothing is mounted in this one.
  if (!c.fatalAtOpen) {
    EXPECT_EXIT(TreeFile::addArchive(path.c_str(), 0), testing::ExitedWithCode(1), c.message);
    return;
  }
  // The fault must stay unnoticed here: a fatal report at this mount would end the test program
  // itself instead of the child.
  TreeFile::addArchive(path.c_str(), 0);
  EXPECT_EXIT(TreeFile::open("game\\test.iff"), testing::ExitedWithCode(1), c.message);
}

INSTANTIATE_TEST_SUITE_P(Archives, TreeFileBrokenTest, testing::ValuesIn(kBrokenArchives),
                         [](const testing::TestParamInfo<BrokenArchive>& info) { return info.param.name; });

}  // namespace
