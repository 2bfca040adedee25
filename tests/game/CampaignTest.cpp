// The demo campaign in the running game, on the headless backend: the
// start-up pictures, the demo series and its mission through all its states,
// and saving and loading from the rooms, driven by headless scripts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "databuild/DemoData.h"
#include "databuild/FileBytes.h"
#include "host/DebugOutput.h"
#include "platform/win95/WinMain.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

class CampaignTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    databuild::writeDemoData(dir_.string());
    previous_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override { fs::current_path(previous_); }

  // Runs the game on the script; answers its exit code.
  int run(const std::string& script, int frames) {
    std::ofstream(dir_ / "script.txt") << script;
    std::ofstream(dir_ / "game.rsp") << "hostBackend=headless\nseries=demo\nheadlessFrames=" << frames
                                     << "\nheadlessScript=" << (dir_ / "script.txt").string() << "\n";
    host::startDebugCapture();
    return static_cast<int>(WinMain(nullptr, nullptr, ("@" + (dir_ / "game.rsp").string()).c_str(), 1));
  }

  // A key pressed at a frame and released at the next.
  static std::string key(int frame, int code) {
    return std::to_string(frame) + " key " + std::to_string(code) + " down\n" + std::to_string(frame + 1) + " key " +
           std::to_string(code) + " up\n";
  }
  // The left button pressed at a frame and released two frames later.
  static std::string click(int frame) {
    return std::to_string(frame) + " button 0 down\n" + std::to_string(frame + 2) + " button 0 up\n";
  }
  // Tab selects the room's launch pad (it moves the pointer there), whose
  // click leaves the rooms.
  static std::string leaveRooms(int frame) { return key(frame, kTab) + click(frame + 1); }
  // Escape, then E: the game menu's "End mission" stops the flight and ends
  // the mission. Given after the launch from the carrier is over (about
  // 12 s after the flight starts), whose sequence takes no input.
  static std::string endMission(int frame) {
    return key(frame, kEscape) + std::to_string(frame + 4) + " char " + std::to_string(int('e')) + "\n";
  }
  // Space closes splash01 to splash05.
  static std::string closeSplashes() {
    std::string script;
    for (int frame : {3, 5, 7, 9, 11}) script += key(frame, kSpace);
    return script;
  }

  // The states the mission went through, from its debug messages.
  static std::vector<int> statesSeen() {
    std::vector<int> states;
    const std::string text = host::debugCapture();
    const std::string marker = " enters state ";
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1))
      states.push_back(text[at + marker.size()] - '0');
    return states;
  }

  static constexpr int kSpace = 57;
  static constexpr int kTab = 15;
  static constexpr int kEscape = 1;
  static constexpr int kF2 = 60;
  static constexpr int kF3 = 61;

  testsupport::TempDir temp_{"campaign"};
  fs::path dir_ = temp_.path();
  fs::path previous_;
};

// The rooms wait for their launch pad, the briefing for Escape; the flight ends by the
// game menu's "End mission", which ends the mission, and the demo series with it.
TEST_F(CampaignTest, TheGameBootsIntoTheDemoSeriesWhoseMissionPassesThroughItsStates) {
  std::string script = closeSplashes();
  script += leaveRooms(20);    // leave the rooms: "autosave"; the briefing
  script += key(26, kEscape);  // leave the briefing: the flight ("replay")
  script += endMission(520);  // the flight, the mission and the series end
  script += key(800, kSpace) + key(802, kSpace);  // splash06 after its hold, splash07
  script += "890 quit 9\n";
  EXPECT_EQ(run(script, 900), 0);
  EXPECT_EQ(statesSeen(), (std::vector<int>{0, 2, 3, 2, 1}));
  EXPECT_NE(host::debugCapture().find("CMcp::update - end of MCP program!"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir_ / "autosave.wsg"));
  EXPECT_TRUE(fs::exists(dir_ / "replay.wsg"));
  EXPECT_EQ(databuild::readFileBytes((dir_ / "options.ops").string()).size(), 76u);
}

TEST_F(CampaignTest, AGameSavedInTheRoomsLoadsBackAndPlaysOn) {
  std::string script = closeSplashes();
  script += key(20, kF2);     // save "quicksave" in the first rooms
  script += key(24, kF3);     // load it: back in the rooms
  script += leaveRooms(40);  // and on: briefing, flight, its end
  script += key(46, kEscape);
  script += endMission(540);
  script += key(820, kSpace) + key(822, kSpace);
  script += "890 quit 9\n";
  EXPECT_EQ(run(script, 900), 0);
  EXPECT_TRUE(fs::exists(dir_ / "quicksave.wsg"));
  EXPECT_EQ(statesSeen(), (std::vector<int>{0, 5, 0, 2, 3, 2, 1}));
  EXPECT_EQ(host::debugCapture().find("refused"), std::string::npos);
}

TEST_F(CampaignTest, ALoadWithoutASavedGameIsRefusedAndTheRoomsStay) {
  std::string script = closeSplashes();
  script += key(20, kF3);
  script += "60 quit 4\n";
  EXPECT_EQ(run(script, 80), 4);
  EXPECT_NE(host::debugCapture().find("Warning: CMcp::loadGame - 'quicksave' refused: there is no such saved game"),
            std::string::npos);
  EXPECT_EQ(statesSeen(), (std::vector<int>{0}));
}

}  // namespace
