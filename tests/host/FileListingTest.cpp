// The directory listing and the deletion of the files interface: what the
// saved-game screens search and delete in the working directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/Files.h"
#include "support/TempDir.h"

namespace {

namespace fsys = std::filesystem;

// Gives each test a fresh tree: the root "work" with matching and non-matching names, and
// "outside" beside it for names that try to climb out.
class FileListingTest : public testing::Test {
 protected:
  void SetUp() override {
    fsys::create_directories(root / "folder.wsg");
    fsys::create_directories(root / "sub");
    for (const char* name : {"one.wsg", "Two.WSG", "three.wsg.bak", "notes.txt", "sub/deep.wsg"}) put(name);
    fsys::create_directories(base.path() / "outside");
    std::ofstream(base.path() / "outside" / "secret.wsg") << "x";
  }
  // Each file contains its own name; the parent directory must exist already, as the stream won't
  // create it.
  void put(const std::string& name) const { std::ofstream(root / name, std::ios::binary) << name; }
  // Sorted byte-wise, so the result doesn't depend on directory order; capitals come first,
  // "Two.WSG" before "one.wsg".
  std::vector<std::string> listed() const {
    std::vector<std::string> names;
    for (const host::ListedFile& file : host::listDataFiles(root.c_str(), ".wsg")) names.push_back(file.name);
    std::sort(names.begin(), names.end());
    return names;
  }

  testsupport::TempDir base{"listing"};
  // Built from base, so it must stay declared after it.
  fsys::path root = base.path() / "work";
};

// Left out are the directory "folder.wsg", "three.wsg.bak" with its other ending and
// "sub/deep.wsg" one level down. A missing directory gives an empty list.
TEST_F(FileListingTest, OnlyRegularFilesWithTheExtensionInAnyCaseAreListed) {
  EXPECT_EQ(listed(), (std::vector<std::string>{"Two.WSG", "one.wsg"}));
  EXPECT_TRUE(host::listDataFiles((root / "missing").c_str(), ".wsg").empty());
}

TEST_F(FileListingTest, AListedTimeIsTheFilesOwnInSecondsSince1970) {
  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  for (const host::ListedFile& file : host::listDataFiles(root.c_str(), ".wsg")) {
    EXPECT_LE(file.time, now + 1) << file.name;
    // The files were made moments ago in SetUp, so an hour is ample; a zero or a time counted from
    // another epoch falls outside the two bounds.
    EXPECT_GT(file.time, now - 3600) << file.name;
  }
}

struct DeleteCase {
  const char* name;
  bool deleted;
  const char* gone;  // the file that is gone afterwards, or null
};

class FileDeleteTest : public FileListingTest, public testing::WithParamInterface<DeleteCase> {};

// The tree is rebuilt for each case, so one deletion can't affect the next.
TEST_P(FileDeleteTest, DeletesOnlyARegularFileUnderTheRoot) {
  EXPECT_EQ(host::deleteDataFile(root.c_str(), GetParam().name), GetParam().deleted) << GetParam().name;
  if (GetParam().gone != nullptr) {
    EXPECT_FALSE(fsys::exists(root / GetParam().gone));
  }
  // Checked after every case, though it matters most for "../outside/secret.wsg", which names this
  // existing file from the root.
  EXPECT_TRUE(fsys::exists(base.path() / "outside" / "secret.wsg"));
  EXPECT_TRUE(fsys::exists(root / "folder.wsg"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileDeleteTest,
    testing::Values(DeleteCase{"one.wsg", true, "one.wsg"},
                    // Names are matched in any case.
                    DeleteCase{"two.wsg", true, "Two.WSG"}, DeleteCase{"missing.wsg", false, nullptr},
                    DeleteCase{"folder.wsg", false, nullptr}, DeleteCase{"../outside/secret.wsg", false, nullptr},
                    DeleteCase{"/etc/passwd", false, nullptr}, DeleteCase{"c:one.wsg", false, nullptr}));

}  // namespace
