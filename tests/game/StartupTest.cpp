// The program from start-up to shutdown, on the headless backend.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "databuild/DemoData.h"
#include "databuild/DemoGraphics.h"
#include "engine/engine/ExitChain.h"
#include "engine/engine/Options.h"
#include "engine/ui/LanguageManager.h"
#include "host/InstanceLock.h"
#include "platform/win95/WinMain.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

class StartupTest : public testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own runtime and config directories, so parallel
    // runs never meet each other's single-instance lock.
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    // The game mounts its archives from the working directory.
    databuild::writeDemoData(dir_.string());
    previousDirectory_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(previousDirectory_);
  }

  // Writes a response file (and a headless script when given) and answers "@file".
  std::string responseFile(const std::string& options, const std::string& script = "") {
    std::string text = "hostBackend=headless\nseries=demo\n" + options;
    if (!script.empty()) {
      std::ofstream(dir_ / "script.txt") << script;
      text += "\nheadlessScript=" + (dir_ / "script.txt").string() + "\n";
    }
    std::ofstream(dir_ / "game.rsp") << text;
    return "@" + (dir_ / "game.rsp").string();
  }

  testsupport::TempDir temp_{"startup"};
  fs::path dir_ = temp_.path();
  fs::path previousDirectory_;
};

std::vector<std::string> chainNames() {
  std::vector<std::string> names;
  for (const ExitChainRecord* r = ExitChain::first(); r; r = r->next) names.emplace_back(r->name);
  return names;
}

TEST_F(StartupTest, InstallsInOrderAndRemovesNewestFirst) {
  ASSERT_TRUE(startUp(nullptr, responseFile("headlessFrames=3").c_str()));
  // The chain runs newest first: the reverse of the install order.
  EXPECT_EQ(chainNames(),
            (std::vector<std::string>{"iowin manager", "filename", "Game::remove", "Fontman", "LanguageManager", "gl",
                                      "mouse", "soundman", "streamer", "streamer", "dsound", "dinput", "os",
                                      "debug page", "commandline", "TreeFile system", "file streamer"}));
  runGame();
  EXPECT_EQ(shutDown(), 0);
}

// The language manager installs with the start-up options already read.
TEST_F(StartupTest, TheLanguageOptionChoosesTheLanguage) {
  ASSERT_TRUE(startUp(nullptr, responseFile("headlessFrames=3\nlanguage=German").c_str()));
  EXPECT_STREQ(LanguageManager::getLanguage(), "German");
  EXPECT_STREQ(LanguageManager::getLanguageCode(), "Ger");
  EXPECT_EQ(shutDown(), 0);
}

TEST_F(StartupTest, SecondCopyReturnsZeroAtOnce) {
  host::InstanceLock first;
  ASSERT_EQ(first.acquire("VK: Keldrane Mutex"), host::InstanceResult::Acquired);
  EXPECT_EQ(WinMain(nullptr, nullptr, responseFile("headlessFrames=3").c_str(), 1), 0);
  EXPECT_EQ(ExitChain::first(), nullptr);
}

struct QuitCase {
  const char* name;
  const char* script;
  int32_t exitCode;
};

class QuitTest : public StartupTest, public testing::WithParamInterface<QuitCase> {};

TEST_P(QuitTest, EndsWithTheQuitMessagesCode) {
  EXPECT_EQ(WinMain(nullptr, nullptr, responseFile("headlessFrames=500", GetParam().script).c_str(), 1),
            GetParam().exitCode);
}

INSTANTIATE_TEST_SUITE_P(Quits, QuitTest,
                         // The quit message of the first frame ends the game
                         // while the first start-up picture shows.
                         testing::Values(QuitCase{"quitMessage", "1 quit 7\n", 7},
                                         QuitCase{"exitMenuItem", "1 command 44000\n", 0},
                                         QuitCase{"closeButton", "1 command 61536\n", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The start-up options a run without a response file has, one line of
// "key=value" for the test's output.
std::string startUpOptions() {
  char text[512];
  std::snprintf(text, sizeof(text),
                "platform: noExceptionHandling=%d windowed=%d screenWidth=%d screenHeight=%d screenDepth=%d "
                "rasterMajor=%d rasterMinor=%d useDirectSound=%d useDirectSound3D=%d useSound3Part=%d "
                "useStreamer=%d floatingPointExceptions=%d\n"
                "engine: searchDirectoryCount=%d debugTexture=%d language=%s languageFile=<%s> "
                "languageSection=<%s>\n"
                "game: mission=%s missionIndex=%d series=%s forceCd=%d texturedSpaceBackground=%s cockpit=%s\n"
                "language manager: %s %s\n",
                platformOptions.noExceptionHandling, platformOptions.windowed, platformOptions.screenWidth,
                platformOptions.screenHeight, platformOptions.screenDepth, platformOptions.rasterMajor,
                platformOptions.rasterMinor, platformOptions.useDirectSound, platformOptions.useDirectSound3D,
                platformOptions.useSound3Part, platformOptions.useStreamer, platformOptions.floatingPointExceptions,
                engineOptions.searchDirectoryCount, engineOptions.debugTexture, engineOptions.language,
                engineOptions.languageFile, engineOptions.languageSection, gameOptions.mission,
                gameOptions.missionIndex, gameOptions.series, gameOptions.forceCd, gameOptions.texturedSpaceBackground,
                gameOptions.cockpit ? gameOptions.cockpit : "(none)", LanguageManager::getLanguage(),
                LanguageManager::getLanguageCode());
  return text;
}

TEST_F(StartupTest, MissingResponseFileKeepsDefaults) {
  // No file means no "hostBackend" either: the automatic backend, which a
  // start-up without a display still gets through. The run itself would not
  // end, so the child stops after start-up and shows its options.
  EXPECT_EXIT(
      {
        setenv("DISPLAY", "", 1);
        if (!startUp(nullptr, "@/nonexistent/game.rsp")) std::exit(9);
        std::fputs(startUpOptions().c_str(), stderr);
        std::exit(0);
      },
      testing::ExitedWithCode(0),
      "platform: noExceptionHandling=0 windowed=0 screenWidth=0 screenHeight=0 screenDepth=0 rasterMajor=2 "
      "rasterMinor=0 useDirectSound=1 useDirectSound3D=1 useSound3Part=1 useStreamer=1 floatingPointExceptions=0\n"
      "engine: searchDirectoryCount=0 debugTexture=0 language=English languageFile=<> languageSection=<>\n"
      "game: mission=demo\\.mis missionIndex=-1 series=demo forceCd=1 texturedSpaceBackground=bgtest_r "
      "cockpit=\\(none\\)\n"
      "language manager: English Eng\n");
}

TEST_F(StartupTest, ShortResponseFileIsFatal) {
  const fs::path path = dir_ / "short.rsp";
  std::ofstream(path) << "a=1&b=2\n";
  EXPECT_EXIT(
      {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        loadResponseData(file, 20);
      },
      testing::ExitedWithCode(1), "Main read 8 of 20");
}

}  // namespace

namespace {

struct ScriptFailureCase {
  const char* name;
  const char* script;
  int exitCode;
  const char* message;
};

class ScriptFailureTest : public StartupTest, public testing::WithParamInterface<ScriptFailureCase> {};

// A script never leaves a headless run hanging or running blind.
TEST_P(ScriptFailureTest, EndsLoudly) {
  const std::string rsp = responseFile("headlessFrames=500", GetParam().script);
  EXPECT_EXIT(std::exit(WinMain(nullptr, nullptr, rsp.c_str(), 1)), testing::ExitedWithCode(GetParam().exitCode),
              GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptFailureTest,
    testing::Values(ScriptFailureCase{"badAction", "1 jump 3\n", 1, "headlessScript .*script.txt:1"},
                    ScriptFailureCase{"badFrame", "x quit 0\n", 1, "headlessScript .*script.txt:1"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The start-up pictures on screen: screen shots of splash01 and splash02
// hold exactly their bitmaps' pixels in RGB565, and keys close one picture
// after another until the empty stack ends the game.
TEST_F(StartupTest, TheStartUpPicturesShowOneAfterAnother) {
  const std::string shot1 = (dir_ / "splash01.bmp").string();
  const std::string shot2 = (dir_ / "splash02.bmp").string();
  // A shot shows the frame on screen when it is asked for.
  std::string script = "2 shot " + shot1 + "\n3 key 57 down\n4 key 57 up\n6 shot " + shot2 + "\n";
  // splash03 to splash05; then the demo series, whose mission's rooms end
  // by their launch pad (Tab selects it, a click) and its briefing on Escape, and its flight (after the launch from the
  // carrier) by the game menu's "End mission" (Escape, E), which ends the
  // mission and the series; then splash06 after its three-second hold, splash07.
  for (int frame : {8, 10, 12, 14})
    script += std::to_string(frame) + " key 57 down\n" + std::to_string(frame + 1) + " key 57 up\n";
  script += "20 key 15 down\n21 key 15 up\n21 button 0 down\n23 button 0 up\n26 key 1 down\n27 key 1 up\n";
  script += "520 key 1 down\n521 key 1 up\n524 char 101\n";
  for (int frame : {800, 802})
    script += std::to_string(frame) + " key 57 down\n" + std::to_string(frame + 1) + " key 57 up\n";
  script += "890 quit 9\n";
  EXPECT_EQ(WinMain(nullptr, nullptr, responseFile("headlessFrames=900", script).c_str(), 1), 0);

  for (int number : {1, 2}) {
    std::ifstream file(number == 1 ? shot1 : shot2, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 54u + 640u * 480u * 3u) << number;
    const databuild::BitmapSource picture = databuild::splashPicture(number);
    const databuild::BitmapFrameSource& frame = picture.frames.at(0);
    const auto& colors = frame.palette.colors.empty() ? picture.palette.colors : frame.palette.colors;
    int mismatches = 0;
    for (int32_t y = 0; y < frame.height; ++y) {
      for (int32_t x = 0; x < frame.width; ++x) {
        const databuild::Rgb& c = colors.at(frame.pixels[size_t(y) * size_t(frame.width) + size_t(x)]);
        const size_t at = 54 + size_t(479 - y) * 1920 + size_t(x) * 3;
        const uint8_t expected[3] = {uint8_t(c.b & 0xF8), uint8_t(c.g & 0xFC), uint8_t(c.r & 0xF8)};
        if (bytes[at] != expected[0] || bytes[at + 1] != expected[1] || bytes[at + 2] != expected[2]) ++mismatches;
      }
    }
    EXPECT_EQ(mismatches, 0) << "splash0" << number;
  }
}

}  // namespace
