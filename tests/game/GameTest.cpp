// The frame loop and the game's install on the headless backend.
#include "game/Game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "databuild/DemoData.h"
#include "engine/engine/ExitChain.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "engine/engine/PerThreadData.h"
#include "support/RecordingGl.h"
#include "engine/ui/IoWinManager.h"
#include "game/frontend/SplashScreen.h"
#include "support/TestWindow.h"
#include "host/DebugOutput.h"
#include "host/Platform.h"
#include "host/headless/HeadlessPlatform.h"
#include "engine/engine/FileName.h"
#include "platform/win95/FileStreamer.h"
#include "platform/win95/Os.h"
#include "platform/win95/TreeFile.h"
#include "platform/win95/Wind.h"
#include "support/Headless.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Log = std::vector<std::string>;

class GameTest : public testing::Test {
 protected:
  void SetUp() override {
    startHeadless(true);
    os::install();
    IoWinManager::install();
    Wind::setActivityState(Wind::kRunning);
    Wind::clearQuit();
    host::platform().display().openWindow(Wind::kClassName, 640, 480, true);
  }
  void TearDown() override { stopHeadless(); }

  Log log;
};

TEST_F(GameTest, EmptyingStackEndsTheLoopWithoutAFinalDraw) {
  RecordingGl gl;
  TestWindow* window = TestWindow::make("A", log);
  // The answer of a call is taken before its hook: the second update asks to go.
  window->onUpdate = [&] { window->updateResult = IWR_DELETE_STOP; };
  IoWinManager::push(window);
  Game::mainLoop();
  // The first frame brings the input devices' start (type 6).
  EXPECT_EQ(log, (Log{"A preUpdate", "A event inputRestarted", "A event endOfFrame", "A update", "A draw",  //
                      "A preUpdate", "A event endOfFrame", "A update", "A deleted"}));
  // The pump hands the display to the rasterizer when the window is active.
  EXPECT_EQ(gl.calls, (Log{"activate 1", "update", "lockFrame", "unlockFrame 1", "update"}));
  EXPECT_NE(Wind::quitFlag(), 0);
  EXPECT_EQ(Wind::exitCode(), 0);
}

TEST_F(GameTest, QuitMessageEndsTheLoopBeforeTheFrameIsDrawn) {
  RecordingGl gl;
  TestWindow* window = TestWindow::make("A", log);
  window->onDraw = [] { host::platform().events().postMessage({host::MessageType::Quit, 5, 0, 0}); };
  IoWinManager::push(window);
  Game::mainLoop();
  EXPECT_EQ(log, (Log{"A preUpdate", "A event inputRestarted", "A event endOfFrame", "A update", "A draw"}));
  EXPECT_EQ(gl.calls, (Log{"activate 1", "update", "lockFrame", "unlockFrame 1"}));
  EXPECT_EQ(Wind::exitCode(), 5);
}

TEST_F(GameTest, CharacterTypedDuringAFrameReachesTheStackThatFrame) {
  TestWindow* window = TestWindow::make("A", log);
  window->onUpdate = [] { Game::requestQuit(); };
  IoWinManager::push(window);
  host::platform().events().postMessage({host::MessageType::Char, 'k', 0, 0});
  Game::mainLoop();
  // The character, the input devices' start, the end of the frame.
  EXPECT_EQ(window->codes, (std::vector<int32_t>{'k', 0, 0}));
}

// Game::install with the demo data in the working directory.
class GameInstallTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    FileStreamer::install();
    TreeFile::install();
    // The start-up windows read their pictures.
    FileName::registerTypes(fileTypeTable, kFileTypeCount);
    databuild::writeDemoData(directory.string());
    previous = fs::current_path();
    fs::current_path(directory);
  }
  void TearDown() override {
    Game::remove();
    fs::current_path(previous);
    GameTest::TearDown();
  }

  testsupport::TempDir temp{"game"};
  fs::path directory = temp.path();
  fs::path previous;
};

TEST_F(GameInstallTest, MountsTheWorkingDirectoryBeforeItsArchives) {
  Game::install();
  TreeFile::SourceInfo sources[4];
  ASSERT_EQ(TreeFile::getSources(sources, 4), 3);
  EXPECT_FALSE(sources[0].archive);
  EXPECT_EQ(sources[0].priority, 1);
  EXPECT_STREQ(sources[1].path, "speech.tre");
  EXPECT_STREQ(sources[2].path, "data.tre");
  EXPECT_EQ(TreeFile::getMountedDisc(), gameOptions.forceCd);
  EXPECT_STREQ(Game::getSubtitleFontName(), "eurose20");
}

TEST_F(GameInstallTest, AnUnknownTestPageIsReportedAndTheStartGoesOn) {
  host::startDebugCapture();
  gameOptions.testPage = "nonesuch";
  Game::install();
  EXPECT_NE(host::debugCapture().find("Warning: TestPages::open - no test page \"nonesuch\""), std::string::npos);
  EXPECT_STREQ(IoWinManager::stackTop()->getName(), SplashScreen::kWindowName);
}

struct DisplayCase {
  const char* name;
  float fogDensity;
  float gamma;
  Log controls;
};

class DisplayControlTest : public GameInstallTest, public testing::WithParamInterface<DisplayCase> {};

TEST_P(DisplayControlTest, FogAndGammaAreSentOnlyWhenSet) {
  RecordingGl gl;
  gameOptions.fogDensity = GetParam().fogDensity;
  gameOptions.gamma = GetParam().gamma;
  Game::install();
  // The player's settings send their fog record first, twice (load, then
  // apply); the display options follow.
  Log expected{"control fog", "control fog"};
  expected.insert(expected.end(), GetParam().controls.begin(), GetParam().controls.end());
  // The capability probes of the data loaders (explosion sprites) are not
  // display settings.
  Log sent = gl.named("control");
  std::erase(sent, std::string("control probe"));
  EXPECT_EQ(sent, expected);
}

INSTANTIATE_TEST_SUITE_P(Options, DisplayControlTest,
                         testing::Values(DisplayCase{"neither", 0.0f, 0.0f, {}},
                                         DisplayCase{"fog", 0.5f, 0.0f, {"control fog"}},
                                         DisplayCase{"gamma", 0.0f, 1.2f, {"control gamma"}},
                                         DisplayCase{"both", 0.5f, 1.2f, {"control fog", "control gamma"}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
