/*
 * Feeds response-file text to CommandLine, runs the platform, engine and game option readers over
 * it, and checks the global option blocks they fill. The text must be loaded before a reader runs,
 * since the readers take no argument and pick the values up from CommandLine. Search directories
 * and archives take a further path: they are mounted in TreeFile, and the tests read that list
 * back. The option blocks, the command line and the mounts are shared by the whole process, so the
 * fixture takes the command line and the memory manager down after each test.
 */
#include "engine/engine/Options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "databuild/TreWriter.h"
#include "engine/engine/CommandLine.h"
#include "engine/engine/MemoryManager.h"
#include "support/DataFileFixture.h"
#include "platform/win95/TreeFile.h"

namespace {

class OptionsTest : public DataFileFixture {
 protected:
  // The archives that the response files name are mounted for real, so
  // the tests run in the fixture directory, which holds them.
  void SetUp() override {
    // The base fixture goes first because it supplies the directory. Relative names such as
    // late.tre then resolve there, both for the writer and for the mounts.
    DataFileFixture::SetUp();
    std::filesystem::current_path(directory);
    for (const char* name : {"late.tre", "lowest.tre"}) databuild::TreWriter(false).write(name);
  }
  void TearDown() override {
    // Undoes the setup from the outside in: the process leaves the fixture directory before the
    // base class tears down, and the memory manager goes last, once nothing here needs it.
    CommandLine::remove();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    DataFileFixture::TearDown();
    MemoryManager::remove();
  }
  static std::vector<TreeFile::SourceInfo> sources() {
    // The first call, with no buffer, gives just the count. The second fills a list of that size,
    // in the search order TreeFile keeps.
    std::vector<TreeFile::SourceInfo> list(TreeFile::getSources(nullptr, 0));
    TreeFile::getSources(list.data(), static_cast<int32_t>(list.size()));
    return list;
  }

  static void readAll(const char* text) {
    CommandLine::loadResponseFile(text);
    readPlatformOptions();
    readEngineOptions();
    readGameOptions();
  }
};

// Null text stands for no response file. String defaults come in two kinds: some are empty
// strings, while seriesMain and cockpit stay null, so code that uses those two has to test for
// null.
TEST_F(OptionsTest, DefaultsWithoutAResponseFile) {
  readAll(nullptr);
  const PlatformOptions& p = platformOptions;
  EXPECT_EQ(p.rasterMajor, 2);
  EXPECT_EQ(p.useDirectSound, 1);
  EXPECT_EQ(p.useDirectSound3D, 1);
  EXPECT_EQ(p.useSound3Part, 1);
  EXPECT_EQ(p.useStreamer, 1);
  EXPECT_EQ(p.windowed, 0);
  EXPECT_EQ(p.allowReboot, 0);
  EXPECT_EQ(p.screenWidth, 0);
  EXPECT_STREQ(hostOptions.backend, "");
  EXPECT_EQ(hostOptions.headlessFrames, 0);
  EXPECT_STREQ(hostOptions.headlessScript, "");
  EXPECT_EQ(hostOptions.textureMemoryKb, 0);

  EXPECT_EQ(engineOptions.searchDirectoryCount, 0);
  EXPECT_STREQ(engineOptions.language, "English");
  EXPECT_STREQ(engineOptions.languageFile, "");
  EXPECT_FALSE(preloadMaterials);
  EXPECT_TRUE(sources().empty());

  const GameOptions& g = gameOptions;
  EXPECT_STREQ(g.mission, "demo.mis");
  EXPECT_EQ(g.missionIndex, -1);
  EXPECT_EQ(g.seriesMain, nullptr);
  EXPECT_EQ(g.cockpit, nullptr);
  EXPECT_STREQ(g.texturedSpaceBackground, "bgtest_r");
  EXPECT_EQ(g.forceCd, 1);
  EXPECT_EQ(g.texturedSpace, 1);
  EXPECT_STREQ(g.series, "demo");
  EXPECT_STREQ(g.firstMenu, "vkr_init");
  EXPECT_EQ(g.fogDensity, 0.0f);
}

struct SoundCase {
  const char* text;
  uint8_t useDirectSound;
};

// A key that is present counts as true when its value starts with 1, so an empty value gives 0. An
// absent key keeps the default of 1. Spaces around the equals sign keep the key from matching,
// which is why the last row also yields the default.
constexpr SoundCase kSoundCases[] = {
    {"useDirectSound=0", 0},
    {"useDirectSound=false", 0},
    {"useDirectSound=", 0},
    {"useDirectSound=1", 1},
    {"other=0", 1},
    {"useDirectSound = 0", 1},
};

TEST_F(OptionsTest, PresentValueNotStartingWithOneIsFalse) {
  for (const SoundCase& c : kSoundCases) {
    CommandLine::loadResponseFile(c.text);
    readPlatformOptions();
    EXPECT_EQ(platformOptions.useDirectSound, c.useDirectSound) << c.text;
  }
}

TEST_F(OptionsTest, PlatformKeysReachTheBlock) {
  readAll(
      "windowed = 1\nrasterMajor=0\nrasterMinor=3\nscreenWidth=800\nscreenHeight=600\n"
      "screenDepth=4\nallowReboot=1\nnormalPriority=1\nfloatingPointExceptions=5\n"
      "mouseNonExclusive=1\nnoMemoryManagerFreeFill=1\nhostBackend=headless\n"
      "headlessFrames=12\nheadlessScript=run.txt\ntextureMemoryKb=256");
  const PlatformOptions& p = platformOptions;
  // Written as "windowed = 1" with spaces, so the key is not recognised and the default 0 stays.
  EXPECT_EQ(p.windowed, 0);
  EXPECT_EQ(p.rasterMajor, 0);
  EXPECT_EQ(p.rasterMinor, 3);
  EXPECT_EQ(p.screenWidth, 800);
  EXPECT_EQ(p.screenHeight, 600);
  EXPECT_EQ(p.screenDepth, 4);
  EXPECT_EQ(p.allowReboot, 1);
  EXPECT_EQ(p.normalPriority, 1);
  EXPECT_EQ(p.floatingPointExceptions, 5);
  EXPECT_EQ(p.mouseNonExclusive, 1);
  EXPECT_EQ(p.noMemoryManagerFreeFill, 1);
  EXPECT_STREQ(hostOptions.backend, "headless");
  EXPECT_EQ(hostOptions.headlessFrames, 12);
  EXPECT_STREQ(hostOptions.headlessScript, "run.txt");
  EXPECT_EQ(hostOptions.textureMemoryKb, 256);
}

// A directory key without a number takes 0, then -1, then -2, in order of appearance. Numbered
// keys use their own number: 19 and -20 are accepted here, while 20 and -21 are dropped without an
// error. late.tre stands ahead of twelve at priority 12 although its line comes earlier, so the
// order of lines alone does not settle a tie.
TEST_F(OptionsTest, SearchDirectoriesAndTreesMountByPriority) {
  readAll(
      "searchDirectory=first\nsearchTree12=late.tre\nsearchDirectory=second\n"
      "searchDirectory-3=minus3\nsearchDirectory12=twelve\nsearchDirectory=third\n"
      "searchTree-20=lowest.tre\nsearchDirectory19=top\nsearchDirectory20=ignored\n"
      "searchDirectory-21=ignored\nsearchDirectory0=zero");
  struct Expected {
    bool archive;
    const char* path;
    int32_t priority;
  };
  // In search order: highest priority first, the newest first among equals.
  const std::vector<Expected> expected = {
      {false, "top\\", 19},   {true, "late.tre", 12},  {false, "twelve\\", 12},
      {false, "zero\\", 0},   {false, "first\\", 0}, {false, "second\\", -1},
      {false, "third\\", -2}, {false, "minus3\\", -3}, {true, "lowest.tre", -20},
  };
  const std::vector<TreeFile::SourceInfo> mounted = sources();
  // Stops the test on a size mismatch, as the loop below indexes both lists.
  ASSERT_EQ(mounted.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(mounted[i].archive, expected[i].archive) << i;
    EXPECT_STREQ(mounted[i].path, expected[i].path) << i;
    EXPECT_EQ(mounted[i].priority, expected[i].priority) << i;
  }
  // Counts the three unnumbered directories; the numbered ones and the archives are left out.
  EXPECT_EQ(engineOptions.searchDirectoryCount, 3);
}

TEST_F(OptionsTest, EngineKeysReachTheBlock) {
  readAll("language=German\nlanguageFile=lang\npreloadMaterials=1\npreloadBitmaps=yes\ndebugTexture=77");
  EXPECT_STREQ(engineOptions.language, "German");
  EXPECT_STREQ(engineOptions.languageFile, "lang");
  EXPECT_STREQ(engineOptions.languageSection, "");
  EXPECT_EQ(engineOptions.debugTexture, 77);
  EXPECT_TRUE(preloadMaterials);
  // The value "yes" does not start with 1, so it reads as false.
  EXPECT_FALSE(preloadBitmaps);
}

TEST_F(OptionsTest, GameKeysReachTheBlock) {
  readAll(
      "mission=m1.mis\nmission=m2.mis\nmissionIndex=abc\ncockpit=ck\nnoMusic=1\nforceCd=2\n"
      "fogR=10&fogG=20&fogB=30\nfogDensity=0.5\ngamma=1.25\nviewMesh=box\ntexturedSpace=0");
  const GameOptions& g = gameOptions;
  // Of two lines with the same key the first wins.
  EXPECT_STREQ(g.mission, "m1.mis");
  // A value that is not a number reads as 0, which differs from the -1 of an absent key.
  EXPECT_EQ(g.missionIndex, 0);
  EXPECT_STREQ(g.cockpit, "ck");
  EXPECT_EQ(g.noMusic, 1);
  EXPECT_EQ(g.forceCd, 2);
  // An ampersand separates pairs just as a newline does.
  EXPECT_EQ(g.fogR, 10);
  EXPECT_EQ(g.fogG, 20);
  EXPECT_EQ(g.fogB, 30);
  EXPECT_EQ(g.fogDensity, 0.5f);
  EXPECT_EQ(g.gamma, 1.25f);
  EXPECT_STREQ(g.viewMesh, "box");
  EXPECT_EQ(g.texturedSpace, 0);
}

}  // namespace
