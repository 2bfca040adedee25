/*
 * Exercises file access below a root directory against a real temporary tree. Names given with
 * either separator and in any case are resolved, opened, read at offsets and replaced, while names
 * that would leave the root must fail. A second group of calls takes whole paths and matches case
 * exactly. The fixture builds its tree with the standard library, so the functions under test
 * don't prepare their own input.
 */
#include "host/Files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

namespace fsys = std::filesystem;

class FilesTest : public testing::Test {
 protected:
  void SetUp() override {
    root = base / "root";
    fsys::create_directories(root / "Mesh" / "Sub");
    fsys::create_directories(root / "dir.iff");
    put("Mesh/Arrow.IFF", "arrow");
    put("Mesh/Sub/deep.iff", "deep");
    put("top.iff", "top");
    // Three names that differ only in case, which needs a case-sensitive file system. Asking for
    // "abc.iff" matches none exactly, so the byte-wise smallest, "ABC.iff", wins.
    put("ABC.iff", "upper");
    put("aBc.iff", "mixed");
    put("abc.IFF", "lower-ext");
    fsys::create_directories(root.parent_path() / "outside");
    put("../outside/secret.iff", "secret");
  }

  // Joins the name to the root unchecked, which lets SetUp place a file in "../outside".
  void put(const std::string& name, const std::string& text) {
    std::ofstream(root / name, std::ios::binary) << text;
  }
  std::string readAll(const char* name) {
    const host::UniqueFile file(host::openDataFile(root.c_str(), name));
    if (!file) return "<none>";
    std::string text(static_cast<size_t>(host::fileSize(file.get())), '\0');
    const int64_t got = host::readFileAt(file.get(), 0, text.data(), text.size());
    return got == static_cast<int64_t>(text.size()) ? text : "<short>";
  }

  testsupport::TempDir base{"files"};  // holds the root and a directory beside it
  fsys::path root;
};

struct NameCase {
  const char* name;
  const char* contents;  // "<none>" when it must not open
};

constexpr NameCase kNameCases[] = {
    {"mesh\\arrow.iff", "arrow"},
    {"MESH/ARROW.IFF", "arrow"},
    {"mesh\\sub\\DEEP.iff", "deep"},
    {".\\top.iff", "top"},
    // Exact case first, else the smallest byte-wise of the matches.
    {"aBc.iff", "mixed"},
    {"abc.iff", "upper"},
    // Refused: absolute names, drive letters, "..", empty components.
    {"\\top.iff", "<none>"},
    {"/top.iff", "<none>"},
    {"C:top.iff", "<none>"},
    {"c:\\top.iff", "<none>"},
    {"..\\outside\\secret.iff", "<none>"},
    {"mesh\\..\\top.iff", "<none>"},
    {"mesh\\\\arrow.iff", "<none>"},
    {"mesh\\arrow.iff\\", "<none>"},
    {"", "<none>"},
    // Missing, and not a regular file.
    {"mesh\\nothing.iff", "<none>"},
    {"dir.iff", "<none>"},
    {"mesh", "<none>"},
};

TEST_F(FilesTest, NamesResolveCaseInsensitivelyInsideTheRoot) {
  for (const NameCase& c : kNameCases) {
    EXPECT_EQ(readAll(c.name), c.contents) << c.name;
    // The existence check must agree with opening for each name, directories and refused names
    // included.
    EXPECT_EQ(host::dataFileExists(root.c_str(), c.name), std::string(c.contents) != "<none>") << c.name;
  }
}

// The rules for names don't apply to the root: it may contain ".." and end in a backslash, both of
// which are refused in a name.
TEST_F(FilesTest, RootMayBeAnyTrustedPath) {
  const std::string dotted = (root / "Mesh" / "..").string();
  EXPECT_TRUE(host::dataFileExists(dotted.c_str(), "top.iff"));
  const std::string withBackslash = root.string() + "\\";
  EXPECT_TRUE(host::dataFileExists(withBackslash.c_str(), "top.iff"));
}

TEST_F(FilesTest, TrustedPathsTranslateSeparatorsOnly) {
  const std::string path = root.string() + "\\Mesh\\Arrow.IFF";
  EXPECT_TRUE(host::trustedFileExists(path.c_str()));
  {
    const host::UniqueFile file(host::openTrustedFile(path.c_str()));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(host::fileSize(file.get()), 5);
  }
  // The same file with its case changed: no case matching happens here, unlike for names below a
  // root.
  const std::string wrongCase = root.string() + "/mesh/arrow.iff";
  EXPECT_FALSE(host::trustedFileExists(wrongCase.c_str()));
  EXPECT_EQ(host::openTrustedFile(root.c_str()), nullptr);  // a directory
}

TEST_F(FilesTest, ReadAtOffsetStopsAtTheEnd) {
  const host::UniqueFile file(host::openDataFile(root.c_str(), "mesh\\arrow.iff"));
  ASSERT_NE(file, nullptr);
  char buffer[16] = {};
  // "arrow" has 5 bytes, so 3 remain from offset 2. The zeroed buffer supplies the terminator that
  // the string comparison needs.
  EXPECT_EQ(host::readFileAt(file.get(), 2, buffer, sizeof buffer), 3);
  EXPECT_STREQ(buffer, "row");
  // An offset past the end is not an error: it reads 0 bytes.
  EXPECT_EQ(host::readFileAt(file.get(), 100, buffer, sizeof buffer), 0);
}

TEST_F(FilesTest, ReadIntoPiecesFillsThemInOrderUpToTheEnd) {
  std::string text;
  // The alphabet repeats every 26 bytes, so pieces filled from a wrong offset or in the wrong
  // order would show.
  for (int i = 0; i < 300; ++i) text += static_cast<char>('a' + i % 26);
  put("long.iff", text);
  const host::UniqueFile file(host::openDataFile(root.c_str(), "long.iff"));
  ASSERT_NE(file, nullptr);
  // Three pieces of 100, an empty one between, from offset 50: the last
  // piece gets only what is left before the end.
  std::vector<char> a(100), b(100), c(100);
  const host::ReadPiece pieces[] = {{a.data(), a.size()}, {nullptr, 0}, {b.data(), b.size()}, {c.data(), c.size()}};
  // 300 bytes less the offset of 50 leaves 250: 100 for a, none for the empty piece, 100 for b and
  // 50 for c.
  EXPECT_EQ(host::readFileAtInto(file.get(), 50, pieces, 4), 250);
  EXPECT_EQ(std::string(a.begin(), a.end()), text.substr(50, 100));
  EXPECT_EQ(std::string(b.begin(), b.end()), text.substr(150, 100));
  EXPECT_EQ(std::string(c.begin(), c.begin() + 50), text.substr(250, 50));
  EXPECT_EQ(host::readFileAtInto(file.get(), 300, pieces, 4), 0);
  // Refused before any read: a negative offset, too many pieces.
  EXPECT_EQ(host::readFileAtInto(file.get(), -1, pieces, 4), -1);
  // One piece over the limit; all share one byte of a, since the call must fail before filling
  // them.
  std::vector<host::ReadPiece> many(host::kMaxReadPieces + 1, host::ReadPiece{a.data(), 1});
  EXPECT_EQ(host::readFileAtInto(file.get(), 0, many.data(), static_cast<int>(many.size())), -1);
}

TEST_F(FilesTest, WriteReplacesAtomicallyWithTheUsualMode) {
  // Fixes the process-wide mask so the mode is predictable: 0666 without 022 gives the 0644
  // expected below.
  const mode_t mask = ::umask(022);
  const std::string bytes = "new contents";
  ASSERT_TRUE(host::writeFileAtomically(root.c_str(), "mesh\\fresh.iff", bytes.data(), bytes.size()));
  ::umask(mask);
  EXPECT_EQ(readAll("mesh\\fresh.iff"), bytes);
  struct stat info;
  ASSERT_EQ(::stat((root / "Mesh" / "fresh.iff").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  // Nothing else was left in the directory.
  int count = 0;
  for ([[maybe_unused]] const auto& entry : fsys::directory_iterator(root / "Mesh")) ++count;
  // Arrow.IFF, Sub and fresh.iff; a leftover temporary would make it four.
  EXPECT_EQ(count, 3);
}

// Writing resolves names as reading does: "MESH/arrow.iff" lands in the existing Mesh/Arrow.IFF,
// and no second file appears under the requested spelling.
TEST_F(FilesTest, WriteUnderAnotherCaseReplacesThatFile) {
  const std::string bytes = "replaced";
  ASSERT_TRUE(host::writeFileAtomically(root.c_str(), "MESH/arrow.iff", bytes.data(), bytes.size()));
  EXPECT_FALSE(fsys::exists(root / "Mesh" / "arrow.iff"));
  std::ifstream in(root / "Mesh" / "Arrow.IFF", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, bytes);
}

TEST_F(FilesTest, WriteFailsLoudlyAndLeavesNothing) {
  std::string error;
  // A missing directory is not created; the write fails and fills in the error text. The next call
  // omits that argument, which is optional.
  EXPECT_FALSE(host::writeFileAtomically(root.c_str(), "missing\\x.iff", "x", 1, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(host::writeFileAtomically(root.c_str(), "..\\x.iff", "x", 1));
  EXPECT_FALSE(fsys::exists(root.parent_path() / "x.iff"));
  // The target is a directory: the rename fails and the temporary goes.
  EXPECT_FALSE(host::writeFileAtomically(root.c_str(), "dir.iff", "x", 1, &error));
  int count = 0;
  for ([[maybe_unused]] const auto& entry : fsys::directory_iterator(root)) ++count;
  // The six entries SetUp made: Mesh, dir.iff, top.iff and the three spellings of abc. A temporary
  // left by a failed write would raise the count.
  EXPECT_EQ(count, 6);
}

}  // namespace
