/*
 * Checks which archives TreeFile mounts, and in what order, using small archives written to an
 * install directory "." and a "disc" directory below it. A test writes its archives, names the
 * disc with setNeededDisc and calls mountAll; mounted() then gives the search order and who() the
 * archive that wins. The paths are relative, so each test runs inside the fixture's own directory.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "databuild/DiscMarker.h"
#include "databuild/TreWriter.h"
#include "platform/win95/TreeFile.h"
#include "support/DataFileFixture.h"
#include "support/TempDir.h"

namespace {

class DiscTest : public DataFileFixture {
 protected:
  // The working directory has to be entered before "disc" is created, as that path is relative and
  // would otherwise land elsewhere.
  void SetUp() override {
    DataFileFixture::SetUp();
    workingDirectory.emplace(directory);
    std::filesystem::create_directories("disc");
    TreeFile::setInstallDirectory(".");
    TreeFile::setDiscDirectory("disc");  // no trailing separator
  }
  // The archives are released first, while their relative paths still hold; then the old working
  // directory comes back, before the base fixture cleans up.
  void TearDown() override {
    TreeFile::releaseDiscs();
    workingDirectory.reset();
    DataFileFixture::TearDown();
  }

  // An archive holding "game\who.iff" (naming the archive) and one file of
  // its own.
  void archive(const std::string& path, const std::string& label) {
    databuild::TreWriter tre(false);
    // The same name goes into each archive, so the first one searched decides what who() returns.
    // The label is stored without a terminating zero, which is why who() sizes its string by the
    // file's length.
    tre.add("game\\who.iff", {label.begin(), label.end()});
    tre.add("game\\" + label + ".iff", {label.begin(), label.end()});
    write(path, tre.bytes());
  }
  static std::string who() {
    const TreeFileHandle file("game\\who.iff");
    if (!file.isOpen()) return "<none>";
    std::string out(static_cast<size_t>(TreeFile::length(file.get())), '\0');
    TreeFile::read(file.get(), 2, out.data(), static_cast<int32_t>(out.size()));
    return out;
  }
  // Optional so that it can be entered in SetUp and left in TearDown, rather than living as long
  // as the fixture.
  std::optional<testsupport::WorkingDirectory> workingDirectory;

  static std::vector<std::string> mounted() {
    // The first call only returns the count; the second fills a list of that size. Nothing may be
    // mounted or unmounted between them.
    std::vector<TreeFile::SourceInfo> list(TreeFile::getSources(nullptr, 0));
    TreeFile::getSources(list.data(), static_cast<int32_t>(list.size()));
    std::vector<std::string> paths;
    for (const auto& source : list) paths.emplace_back(source.path);
    return paths;
  }
};

TEST_F(DiscTest, InstallDirectoryCopyIsPreferredOverTheDisc) {
  archive("speech2.tre", "installed");
  archive("disc/speech2.tre", "on disc");
  archive("disc/movies2.tre", "disc movies");
  TreeFile::setNeededDisc(2);
  TreeFile::mountAll();
  EXPECT_EQ(TreeFile::getMountedDisc(), 2);
  // speech2.tre is in both places but is listed once, from the install directory. The separator
  // missing from "disc" has been added.
  EXPECT_EQ(mounted(), (std::vector<std::string>{"disc\\movies2.tre", ".\\speech2.tre"}));
  EXPECT_TRUE(TreeFile::exists("game\\installed.iff"));
  EXPECT_FALSE(TreeFile::exists("game\\on disc.iff"));
}

TEST_F(DiscTest, MountOrderIsPatchThenDiscThenShared) {
  archive("patch.tre", "patch");
  archive("data.tre", "data");
  archive("disc/speech.tre", "speech");
  archive("disc/gf1.tre", "gf1");
  archive("music1.tre", "music1");
  archive("disc/patch.tre", "patch on disc");  // the patch comes from the install directory only
  TreeFile::setNeededDisc(1);
  TreeFile::mountAll();
  // The order goes by archive name, not by directory, so install and disc paths alternate between
  // the patch and data.tre.
  EXPECT_EQ(mounted(), (std::vector<std::string>{".\\patch.tre", "disc\\gf1.tre", ".\\music1.tre",
                                                 "disc\\speech.tre", ".\\data.tre"}));
  EXPECT_EQ(who(), "patch");
}

TEST_F(DiscTest, RemountingAnotherDiscReplacesItsArchives) {
  archive("data.tre", "data");
  archive("disc/speech1.tre", "disc one");
  archive("disc/speech2.tre", "disc two");
  TreeFile::setNeededDisc(1);
  TreeFile::mountAll();
  // data.tre holds game\who.iff too, but the disc's speech archive is searched before it.
  EXPECT_EQ(who(), "disc one");

  TreeFile::setNeededDisc(2);
  TreeFile::unmountAll();
  // Unmounting must also close the archives, not just drop them from the list.
  EXPECT_EQ(fs::verifyNoFilesOpen(), 0);
  EXPECT_TRUE(mounted().empty());
  TreeFile::mountAll();
  EXPECT_EQ(who(), "disc two");
  EXPECT_FALSE(TreeFile::exists("game\\disc one.iff"));
  EXPECT_EQ(TreeFile::getMountedDisc(), 2);
}

TEST_F(DiscTest, NeededDiscZeroMountsOnlyPatchAndShared) {
  archive("patch.tre", "patch");
  archive("speech.tre", "speech");
  archive("speech1.tre", "disc one");
  // Planted so the last check can show that mounting with no needed disc leaves the mounted disc
  // number alone.
  TreeFile::setMountedDisc(3);
  TreeFile::setNeededDisc(0);
  TreeFile::mountAll();
  // speech1.tre is left out although it lies in the install directory, because it belongs to disc
  // 1.
  EXPECT_EQ(mounted(), (std::vector<std::string>{".\\patch.tre", ".\\speech.tre"}));
  EXPECT_EQ(TreeFile::getMountedDisc(), 3);
}

TEST_F(DiscTest, DiscIsPresentWhenItsMarkerIs) {
  databuild::writeDiscMarker((directory / "disc").string(), 2);
  EXPECT_FALSE(TreeFile::diskPresent(1));
  EXPECT_TRUE(TreeFile::diskPresent(2));
  // The directory works with or without a trailing separator, and a null one means that no disc is
  // found.
  TreeFile::setDiscDirectory("disc\\");
  EXPECT_TRUE(TreeFile::diskPresent(2));
  TreeFile::setDiscDirectory(nullptr);
  EXPECT_FALSE(TreeFile::diskPresent(2));
}

TEST_F(DiscTest, ArchivesAndMarkersAreFoundInAnyCase) {
  archive("SPEECH2.TRE", "installed");
  archive("disc/Movies2.Tre", "disc movies");
  archive("Data.TRE", "data");
  // writeDiscMarker returns the path it wrote, so the marker can be renamed to upper case whatever
  // its first name was.
  std::filesystem::rename(databuild::writeDiscMarker((directory / "disc").string(), 2),
                          directory / "disc" / "DISK2.ID");
  EXPECT_TRUE(TreeFile::diskPresent(2));
  EXPECT_FALSE(TreeFile::diskPresent(1));

  TreeFile::setNeededDisc(2);
  TreeFile::mountAll();
  // Known by the names the game asked for.
  EXPECT_EQ(mounted(), (std::vector<std::string>{"disc\\movies2.tre", ".\\speech2.tre", ".\\data.tre"}));
  EXPECT_TRUE(TreeFile::exists("game\\disc movies.iff"));
  EXPECT_TRUE(TreeFile::exists("game\\data.iff"));
  TreeFile::unmountAll();
  EXPECT_TRUE(mounted().empty());
  EXPECT_EQ(fs::verifyNoFilesOpen(), 0);
}

TEST_F(DiscTest, ReleaseUnmountsEverything) {
  archive("data.tre", "data");
  TreeFile::mountAll();
  // A mounted archive stays open, so the count is 1 for data.tre.
  EXPECT_EQ(fs::verifyNoFilesOpen(), 1);
  TreeFile::releaseDiscs();
  EXPECT_EQ(fs::verifyNoFilesOpen(), 0);
  EXPECT_FALSE(TreeFile::diskPresent(1));
}

}  // namespace
