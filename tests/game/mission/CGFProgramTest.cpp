/*
 * Runs small assembled scripts through a CGFProgram and checks what their commands change: a
 * hotspot, the mission's room, the screens opened through CampaignHooks and the exit flag in
 * Gameflow. The fixture assembles the text, starts Main in it and hands back what run() returned,
 * which the tests expect to be null when the program dealt with the script by itself. The hotspot
 * or mission a command works on has to be set before the run. The hooks, the exit flag and the
 * list of opened screens are shared by the whole process, so they are put back around each test.
 */
#include "game/mission/CGFProgram.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/CHotspot.h"
#include "game/frontend/Gameflow.h"
#include "game/mission/CMcp.h"
#include "game/mission/CMission.h"
#include "game/mission/CampaignHooks.h"
#include "game/mission/ScriptFixture.h"

namespace {

// Kept outside the fixture so that the openers, lambdas without captures, can append to it. It
// outlives a single test, which is why SetUp empties it.
std::vector<std::string> opened;

class CGFProgramTest : public ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    CampaignHooks::reset();
    opened.clear();
    Gameflow::exitRequested = 0;
  }
  // The hooks go back first, so that no opener of this test is left for a later one to call.
  void TearDown() override {
    CampaignHooks::reset();
    ScriptFixture::TearDown();
  }
  // Runs function Main of the mission code once.
  const CommandWord* runMain(const std::string& text) {
    // The code has to be loaded before function() can look Main up in it.
    missionCode(text);
    program.start(function("Main"));
    return program.run();
  }

  CGFProgram program;
};
using CGFProgramDeathTest = CGFProgramTest;

TEST_F(CGFProgramTest, TheHotspotCommandsChangeItsHotspot) {
  CHotspot hotspot(1, 4);
  program.setHotspot(&hotspot);
  // _Assign_Fi puts 7 into s0 and the description command reads it from there, so the hotspot's
  // text id becomes 7.
  EXPECT_EQ(runMain("function Main\n  GF_HotspotDisable\n  _Assign_Fi s0, 7\n  GF_HotspotSetDescription s0\nend\n"),
            nullptr);
  EXPECT_FALSE(hotspot.isEnabled());
  EXPECT_EQ(hotspot.getTextId(), 7);
  // reset() readies the program for a second run but leaves the hotspot set: the next script
  // enables it without another setHotspot().
  program.reset();
  EXPECT_EQ(runMain("function Main\n  GF_HotspotEnable\nend\n"), nullptr);
  EXPECT_TRUE(hotspot.isEnabled());
}

TEST_F(CGFProgramTest, ScreensArePushedAndTheProgramGoesOn) {
  // The movie opener records its argument, so the 170 assigned to s0 must come out as "movie 170".
  // The other openers ignore theirs and record a fixed word.
  CampaignHooks::setOpener(CampaignHooks::kMovie, [](int32_t movie) { opened.push_back("movie " + std::to_string(movie)); });
  CampaignHooks::setOpener(CampaignHooks::kSaveGame, [](int32_t) { opened.push_back("save"); });
  CampaignHooks::setOpener(CampaignHooks::kLoadGame, [](int32_t) { opened.push_back("load"); });
  CampaignHooks::setOpener(CampaignHooks::kHistory, [](int32_t) { opened.push_back("history"); });
  CampaignHooks::setOpener(CampaignHooks::kObjectViewer, [](int32_t) { opened.push_back("viewer"); });
  CampaignHooks::setOpener(CampaignHooks::kKillBoard, [](int32_t) { opened.push_back("killboard"); });
  CampaignHooks::setOpener(CampaignHooks::kSimulator, [](int32_t) { opened.push_back("simulator"); });
  CampaignHooks::setOpener(CampaignHooks::kExitMenu, [](int32_t) { opened.push_back("exit"); });
  CampaignHooks::setOpener(CampaignHooks::kStellarMap, [](int32_t) { opened.push_back("map"); });
  CHotspot hotspot(1, 4);
  program.setHotspot(&hotspot);
  EXPECT_EQ(runMain("function Main\n"
                    "  _Assign_Fi s0, 170\n"
                    "  SYS_PlayMovie s0\n"
                    "  0x193ce200\n"
                    "  0x695c3c00\n"
                    "  0xce4e7b00\n"
                    "  GF_RunObjectViewer\n"
                    "  GF_RunKillboard\n"
                    "  GF_RunTrainingSimulator\n"
                    "  GF_ExitGame\n"
                    "  GF_RunStellarMap\n"
                    "  GF_HotspotDisable\n"
                    "  GF_Exit\n"
                    "end\n"),
            nullptr);
  EXPECT_EQ(opened, (std::vector<std::string>{"movie 170", "save", "load", "history", "viewer", "killboard",
                                              "simulator", "exit", "map"}));
  // The disable command stands after the nine screens, so a disabled hotspot shows that none of
  // them stopped the program.
  EXPECT_FALSE(hotspot.isEnabled());
  EXPECT_EQ(Gameflow::exitRequested, 1);
}

TEST_F(CGFProgramTest, AScreenThatIsNotThereYetIsSkipped) {
  // SetUp cleared the hooks and no opener is set here. The assignment after the screen command
  // must still run.
  EXPECT_EQ(runMain("function Main\n  GF_RunKillboard\n  _Assign_Fi s1, 3\nend\n"), nullptr);
  // The script's s1 is read here under the number 9.
  EXPECT_EQ(program.getInt32FlagValueFromCrc(9), 3);
}

TEST_F(CGFProgramTest, LoadRoomChangesTheMissionsRoom) {
  CMission mission("m.mis", false);
  mission.addRoom("a.rm");
  mission.addRoom("b.rm");
  program.setMission(&mission);
  // Rooms count from 0 in the order they were added, so 1 is b.rm.
  EXPECT_EQ(runMain("function Main\n  _Assign_Fi s0, 1\n  GF_LoadRoom s0\nend\n"), nullptr);
  EXPECT_EQ(mission.getCurrentRoom(), 1);
  // With two rooms the valid indices are 0 and 1, and 2 is the first one outside. The statement
  // runs in a child process, so the exit does not end the test itself.
  EXPECT_EXIT(
      {
        program.reset();
        runMain("function Main\n  _Assign_Fi s0, 2\n  GF_LoadRoom s0\nend\n");
      },
      testing::ExitedWithCode(1), "CMission::changeRoom - Tried to change to room 2 that does not exist!");
}

TEST_F(CGFProgramTest, HotspotsMakeTheirProgramsAsGameflowPrograms) {
  // Installed before the hotspot exists, so that whenever it makes its programs they come from
  // this factory.
  CGFProgram::installHotspotFactory();
  CHotspot hotspot(1, 4);
  CGFProgram* evaluate = CGFProgram::of(hotspot.getProgram(CHotspot::kEvaluate));
  ASSERT_NE(evaluate, nullptr);
  EXPECT_EQ(evaluate->getHotspot(), &hotspot);
  // A hotspot's program exists before it has code; start() is what gives it some.
  EXPECT_FALSE(hotspot.getProgram(CHotspot::kEvaluate)->holdsCode());
  missionCode("function Evaluate\n  GF_HotspotDisable\nend\n");
  evaluate->start(function("Evaluate"));
  EXPECT_TRUE(hotspot.getProgram(CHotspot::kEvaluate)->holdsCode());
  hotspot.runEvaluateProgram();
  EXPECT_FALSE(hotspot.isEnabled());
  // The factory is shared by all hotspots, so it is cleared again for the tests that follow.
  CHotspot::setProgramFactory(nullptr);
}

struct FatalCase {
  const char* name;
  const char* code;
  bool withHotspot;
  // The message is a regular expression, hence the escaped brackets in the table.
  const char* message;
};

class CGFProgramFatalTest : public CGFProgramTest, public testing::WithParamInterface<FatalCase> {};

TEST_P(CGFProgramFatalTest, StopsWithItsText) {
  CHotspot hotspot(1, 4);
  if (GetParam().withHotspot) program.setHotspot(&hotspot);
  EXPECT_EXIT(runMain(std::string("function Main\n  ") + GetParam().code + "\nend\n"), testing::ExitedWithCode(1),
              GetParam().message);
}

// The first two cases run without a hotspot and must fail for that reason. The last two set one,
// so that the failure can come from nothing but the word itself: the assembler knows it, but this
// program does not handle it.
INSTANTIATE_TEST_SUITE_P(
    Table, CGFProgramFatalTest,
    testing::Values(
        FatalCase{"roomEnable", "GF_HotspotEnable", false,
                  "CGFProgram::process \\(enable\\) - hotspot has not been set!"},
        FatalCase{"roomDisable", "GF_HotspotDisable", false,
                  "CGFProgram::process \\(disable\\) - hotspot has not been set!"},
        FatalCase{"aiWord", "AI_Attack", true, "CGFProgram::process - unknown command : [0-9a-f]+"},
        FatalCase{"flightWord", "SF_Exit", true, "CGFProgram::process - unknown command : [0-9a-f]+"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
