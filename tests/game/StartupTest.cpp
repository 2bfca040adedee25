// The program from start-up to shutdown, on the headless backend.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "databuild/DemoData.h"
#include "engine/engine/ExitChain.h"
#include "host/InstanceLock.h"
#include "platform/win95/WinMain.h"

namespace {

namespace fs = std::filesystem;

class StartupTest : public testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own runtime and config directories, so parallel
    // runs never meet each other's single-instance lock.
    dir_ = fs::temp_directory_path() / ("startup-" + std::to_string(::getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    // The game mounts its archives from the working directory.
    databuild::writeDemoData(dir_.string());
    previousDirectory_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(previousDirectory_);
    fs::remove_all(dir_);
  }

  // Writes a response file (and a headless script when given) and answers "@file".
  std::string responseFile(const std::string& options, const std::string& script = "") {
    std::string text = "hostBackend=headless\n" + options;
    if (!script.empty()) {
      std::ofstream(dir_ / "script.txt") << script;
      text += "\nheadlessScript=" + (dir_ / "script.txt").string() + "\n";
    }
    std::ofstream(dir_ / "game.rsp") << text;
    return "@" + (dir_ / "game.rsp").string();
  }

  fs::path dir_;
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
  EXPECT_EQ(chainNames(), (std::vector<std::string>{"iowin manager", "filename", "Game::remove", "os", "debug page",
                                                    "commandline", "TreeFile system", "file streamer"}));
  runGame();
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
                         // The first frame: no start-up window stands yet, so
                         // the empty stack ends the game after it.
                         testing::Values(QuitCase{"quitMessage", "1 quit 7\n", 7},
                                         QuitCase{"exitMenuItem", "1 command 44000\n", 0},
                                         QuitCase{"closeButton", "1 command 61536\n", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, MissingResponseFileKeepsDefaults) {
  // No file: every option keeps its default, so the headless run needs its
  // own end; the script-less default backend would run forever.
  EXPECT_EXIT(
      {
        setenv("DISPLAY", "", 1);
        std::exit(startUp(nullptr, "@/nonexistent/game.rsp") ? 0 : 9);
      },
      testing::ExitedWithCode(0), "");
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
