/*
 * Drives the master control program, CMcp, through whole series: the files are written first, then
 * the controller is made and stepped frame by frame. Its series program runs until it picks a
 * mission, waits while that mission is up, and goes on when the mission ends; when the program
 * itself ends, the controller is deleted. Most state is read through static members of CMcp, which
 * look at the running mission before the series. The layout is read while the controller is
 * constructed, so it must exist by then, even in tests that never start a mission.
 */
#include "game/mission/CMcp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "databuild/IffWriter.h"
#include "databuild/ScriptAssembler.h"
#include "engine/graphics/Object.h"
#include "game/mission/CampaignFixture.h"
#include "game/mission/CFlagList.h"
#include "game/mission/CProgram.h"
#include "platform/win95/Wind.h"

namespace {

// A series of two missions run one after the other; a flag tells how far
// its program got.
constexpr const char* kTwoMissionSeries = R"(program SeriesMain
mission first.mis
mission second.mis
flags
  long Stage 0
end
function SeriesMain
  _Assign_Fi Stage, 1
  _Assign_Fi s0, 0
  MCP_RunMission s0
  _Assign_Fi Stage, 2
  _Assign_Fi s0, 1
  MCP_RunMission s0
  _Assign_Fi Stage, 3
end
)";

// A mission that stays in its program state until told to end.
std::string waitingMission(const std::string& name) {
  // Both the program line and the function are built from the name, so they agree: "First" gives
  // FirstMain twice. The briefing holds the program, and MS_Exit is reached only after it.
  return "program " + name + "Main\nroom room.rm\nsector sector.sct\nflags\n  long Here 0\nend\nfunction " + name +
         "Main\n  _Assign_Fi Here, 1\n  MS_RunBriefing\n  MS_Exit\nend\n";
}

class CMcpTest : public CampaignFixture {
 protected:
  // A layout line is a disc number and a mission file. The position of the line is the mission's
  // index, so the 0 and 1 in the series script mean first.mis and second.mis.
  void writeTwoMissions() {
    writeSeries("two", kTwoMissionSeries);
    writeMission("first.mis", waitingMission("First"));
    writeMission("second.mis", waitingMission("Second"));
    writeLayout("1 first.mis\n1 second.mis\n");
  }
};
using CMcpDeathTest = CMcpTest;

TEST_F(CMcpTest, TheSeriesProgramStartsTheMissionItChose) {
  writeDemoCampaign();
  // With true the controller goes on the window stack and frames() runs it from there. Tests that
  // pass false call it directly and delete it themselves.
  auto* mcp = new (MM_HERE) CMcp("demo", true);
  EXPECT_EQ(IoWinManager::stackTop(), mcp);
  EXPECT_STREQ(mcp->getName(), "master control program");
  frames(3);
  // MCP_RunMission picked mission 0, the change-disc screen found disc 1 in
  // use and went, and the next update started the mission.
  ASSERT_NE(mission(), nullptr);
  EXPECT_STREQ(mission()->getFileName(), "demo.mis");
  // The index is the value of s0 at MCP_RunMission.
  EXPECT_EQ(CMcp::getCurrentMissionIndex(), 0);
  EXPECT_EQ(CMcp::getState(), CMcp::kRunProgram);
  EXPECT_EQ(flag("SeriesStage"), 1);
  EXPECT_EQ(CMcp::getMissionDepth(), 1);
  // The mission reads its file in its first update and runs its program.
  EXPECT_EQ(mission()->getRoomCount(), 2);
  EXPECT_STREQ(mission()->getRoomName(0), "hangar.rm");
  EXPECT_STREQ(mission()->getRoomName(1), "bar.rm");
  EXPECT_STREQ(mission()->getSectorName(0), "patrol.sct");
}

struct MissionChoiceCase {
  const char* name;
  const char* missionOption;
  // Tells whether the option was really given. The option text alone is not enough, since it can
  // hold a default.
  int32_t missionGiven;
  // -1 stands for no index.
  int32_t missionIndex;
  const char* expected;
};

class CMcpMissionChoiceTest : public CMcpTest, public testing::WithParamInterface<MissionChoiceCase> {};

TEST_P(CMcpMissionChoiceTest, TheOptionsReplaceTheSeriesChoiceOnlyWhenGiven) {
  writeTwoMissions();
  writeMission("other.mis", waitingMission("Other"));
  // The options have to be set before the controller runs, because it consults them when it
  // settles which mission to start.
  gameOptions.mission = GetParam().missionOption;
  gameOptions.missionGiven = GetParam().missionGiven;
  gameOptions.missionIndex = GetParam().missionIndex;
  new (MM_HERE) CMcp("two", true);
  frames(3);
  ASSERT_NE(mission(), nullptr);
  EXPECT_STREQ(mission()->getFileName(), GetParam().expected);
}

// The second and third cases differ only in missionGiven: with 0 the series' own choice,
// first.mis, stands, and with 1 other.mis replaces it. In the last case index 1 overrides the
// script's 0 and leads to second.mis.
INSTANTIATE_TEST_SUITE_P(
    Table, CMcpMissionChoiceTest,
    testing::Values(MissionChoiceCase{"layout", "demo.mis", 0, -1, "first.mis"},
                    MissionChoiceCase{"defaultNotGiven", "other.mis", 0, -1, "first.mis"},
                    MissionChoiceCase{"given", "other.mis", 1, -1, "other.mis"},
                    MissionChoiceCase{"missionIndex", "demo.mis", 0, 1, "second.mis"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CMcpTest, QuitEndsTheMissionAndTheSeriesGoesOn) {
  writeTwoMissions();
  new (MM_HERE) CMcp("two", true);
  frames(3);
  ASSERT_NE(mission(), nullptr);
  EXPECT_STREQ(mission()->getFileName(), "first.mis");
  // What the end of a flight calls.
  CMcp::quit();
  // In these frames the first mission goes, the series program continues behind its
  // MCP_RunMission, and the second mission comes up.
  frames(3);
  EXPECT_TRUE(CMcp::exists());
  // 2 and not 3: the program has passed the first mission and is held at the second
  // MCP_RunMission.
  EXPECT_EQ(flag("Stage"), 2);
  ASSERT_NE(mission(), nullptr);
  EXPECT_STREQ(mission()->getFileName(), "second.mis");
  // Still 1, so the second mission took the place of the first and was not stacked on it.
  EXPECT_EQ(CMcp::getMissionDepth(), 1);
}

TEST_F(CMcpTest, EndSeriesTakesTheControllerDown) {
  writeTwoMissions();
  new (MM_HERE) CMcp("two", true);
  frames(3);
  // Called while first.mis is running, so the mission has to go along with the controller; the
  // empty window stack below shows that both did.
  CMcp::endSeries();
  frames(1);
  EXPECT_FALSE(CMcp::exists());
  EXPECT_EQ(IoWinManager::stackTop(), nullptr);
}

TEST_F(CMcpTest, TheEndOfTheSeriesProgramDeletesTheController) {
  writeTwoMissions();
  new (MM_HERE) CMcp("two", true);
  frames(3);
  // Each quit() ends one mission. After the second, the series program sets Stage to 3 and runs
  // out, and that removes the controller, so there is nothing to delete here.
  CMcp::quit();
  frames(3);
  CMcp::quit();
  frames(3);
  EXPECT_FALSE(CMcp::exists());
  EXPECT_NE(host::debugCapture().find("CMcp::update - end of MCP program!"), std::string::npos);
}

TEST_F(CMcpTest, FlagsFunctionsAndNamesLookAtTheMissionFirst) {
  // Shared exists in both flag lists with different values, 1 here and 2 in the mission, so that a
  // lookup shows which list answered. SeriesOnly exists here alone and tests the way back to the
  // series.
  writeSeries("both", R"(program SeriesMain
mission both.mis
flags
  long Shared 1
  long SeriesOnly 5
end
crcs
  Shared
end
function SeriesMain
  _Assign_Fi s0, 0
  MCP_RunMission s0
end
function Helper
  _Return
end
)");
  writeMission("both.mis", R"(program MissionMain
room room.rm
flags
  long Shared 2
end
crcs
  Shared
end
function MissionMain
  MS_RunBriefing
end
function Helper 1
  _Return
end
)");
  writeLayout("1 both.mis\n");
  new (MM_HERE) CMcp("both", true);
  frames(3);
  ASSERT_NE(mission(), nullptr);
  EXPECT_EQ(flag("Shared"), 2);
  EXPECT_EQ(flag("SeriesOnly"), 5);
  // Writing follows the same order as reading: the mission's Shared becomes 9 and the series'
  // keeps its 1.
  CMcp::setFlagValue(crcString("Shared"), 9);
  EXPECT_EQ(CMcp::getMissionFlagList()->getValueByName(crcString("Shared")), 9);
  EXPECT_EQ(CMcp::getSeriesFlagList()->getValueByName(crcString("Shared")), 1);
  // The mission's Helper takes one argument, the series' none.
  const uint32_t* helper = CMcp::findFunctionStart(crcString("Helper"), "Helper", "test");
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(helper[2], 1u);
  EXPECT_STREQ(CMcp::crcToName(crcString("Shared")), "Shared");
}

TEST_F(CMcpTest, TheSeriesMainOptionChoosesTheStartFunction) {
  writeSeries("main", R"(program SeriesMain
flags
  long Started 0
end
function SeriesMain
  _Assign_Fi Started, 1
end
function Other
  _Assign_Fi Started, 7
  0x3ea7e100
end
)");
  // The layout names a file that is never written. That does no harm, since this series starts no
  // mission.
  writeLayout("1 none.mis\n");
  gameOptions.seriesMain = "Other";
  new (MM_HERE) CMcp("main", true);
  frames(1);
  // SeriesMain would have left 1 in the flag, so 7 shows that Other ran in its place.
  EXPECT_EQ(CMcp::getSeriesFlagList()->getValueByName(crcString("Started")), 7);
}

TEST_F(CMcpTest, ExitEndsTheProgramAndQuitsTheGameInOneUpdate) {
  // SYS_Fatal is a trap: if the program ran on past MCP_Exit, the test would end there.
  writeSeries("exit", "program SeriesMain\nfunction SeriesMain\n  MCP_Exit\n  SYS_Fatal 1\nend\n");
  writeLayout("1 none.mis\n");
  // The quit flag is shared by the whole process and may still be set from an earlier test.
  Wind::clearQuit();
  auto* mcp = new (MM_HERE) CMcp("exit", false);
  EXPECT_EQ(mcp->update(), IWR_HANDLED);
  EXPECT_TRUE(Wind::quitFlag());
  // Running the program once more gives null and does not reach SYS_Fatal, so the exit has really
  // ended it.
  EXPECT_EQ(CMcp::getSeriesProgram()->run(), nullptr);
  delete mcp;
}

TEST_F(CMcpTest, ASeriesWithoutNamesOrFlagsLoads) {
  writeSeries("bare", "program SeriesMain\nfunction SeriesMain\n  _Return\nend\n");
  writeLayout("1 none.mis\n");
  auto* mcp = new (MM_HERE) CMcp("bare", false);
  // A series without a flags section has no list at all, as opposed to an empty one, so callers
  // must expect null here.
  EXPECT_EQ(CMcp::getSeriesFlagList(), nullptr);
  // The name is that of an existing function, but without a crcs section there is no table to turn
  // its checksum back into text.
  EXPECT_EQ(CMcp::crcToName(crcString("SeriesMain")), nullptr);
  EXPECT_EQ(CMcp::getMissionCount(), 0);
  delete mcp;
  EXPECT_FALSE(CMcp::exists());
}

TEST_F(CMcpTest, EventsShutdownEnterAndDollar) {
  writeLayout("1 none.mis\n");
  Wind::clearQuit();
  // The controller is not on the window stack, so the delete results below are merely returned and
  // nobody acts on them. That lets one object take three events in a row and still be deleted at
  // the end.
  auto* mcp = new (MM_HERE) CMcp(nullptr, false);
  IoWinEvent event;
  event.type = IWE_KEY_UP;
  event.code = CMcp::kEnterKey;
  // Without a series program Enter ends the controller.
  EXPECT_EQ(mcp->processEvent(&event), IWR_DELETE_STOP);
  event.type = IWE_CHARACTER;
  event.code = '$';
  // The dollar sign asks the platform to quit but does not ask for the controller's removal.
  EXPECT_EQ(mcp->processEvent(&event), IWR_HANDLED);
  EXPECT_TRUE(Wind::quitFlag());
  event.type = IWE_SHUTDOWN;
  EXPECT_EQ(mcp->processEvent(&event), IWR_DELETE_PASS);
  delete mcp;
}

TEST_F(CMcpTest, PersistentObjectsAreFoundAndTakenByName) {
  writeLayout("1 none.mis\n");
  auto* mcp = new (MM_HERE) CMcp(nullptr, false);
  auto* alpha = new (MM_HERE) Object(0, nullptr, nullptr, 0);
  alpha->setName("Alpha");
  // Remembered because taking an object out gives it a new id.
  const uint32_t oldId = alpha->getId();
  CMcp::addPersistentObject(alpha);
  EXPECT_EQ(CMcp::findPersistentObject(crcString("Alpha")), alpha);
  EXPECT_TRUE(CMcp::isPersistentObject(alpha));
  EXPECT_FALSE(CMcp::isPersistentObject(nullptr));
  // A name that is not persistent: null, nothing changes.
  EXPECT_EQ(CMcp::takePersistentObject(crcString("Beta")), nullptr);
  EXPECT_EQ(CMcp::findPersistentObject(crcString("Alpha")), alpha);
  // Taking hands the object back to the caller and drops it from the controller's list, so a
  // second search for the name finds nothing.
  EXPECT_EQ(CMcp::takePersistentObject(crcString("Alpha")), alpha);
  EXPECT_NE(alpha->getId(), oldId);
  EXPECT_EQ(CMcp::findPersistentObject(crcString("Alpha")), nullptr);
  // The controller deletes what it still holds.
  CMcp::addPersistentObject(alpha);
  delete mcp;
}

// --- Broken series and layout files ------------------------------------

std::vector<uint8_t> layoutWithRecords(int records, int32_t disc) {
  // Each record of the list is a number, a disc, a file name and a second string, here empty. The
  // caller chooses count and disc, so one helper makes both kinds of broken layout.
  databuild::IffForm form("LOUT");
  form.chunk("VERI").u32(1);
  databuild::IffChunk& list = form.chunk("LIST");
  for (int i = 0; i < records; ++i) list.i32(i).i32(disc).str("a.mis").str("");
  return form.bytes();
}

TEST_F(CMcpDeathTest, AShortOrWrongDiscLayoutIsFatal) {
  // One record short of the 54 the controller reads.
  write("game/cdlayout.iff", layoutWithRecords(53, 1));
  EXPECT_EXIT(new (MM_HERE) CMcp(nullptr, false), testing::ExitedWithCode(1), "ends after 53 of 54 entries");
  // The count is right this time, so it is the disc number that stops the load, already at entry
  // 0.
  write("game/cdlayout.iff", layoutWithRecords(54, 4));
  EXPECT_EXIT(new (MM_HERE) CMcp(nullptr, false), testing::ExitedWithCode(1), "entry 0 asks for disc 4");
}

// A series file laid out by hand, past the builder's own checks.
std::vector<uint8_t> handMadeSeries(bool withPropertyList, const std::vector<std::string>& files) {
  // The assembler accepts MCP_Fly, but the controller has no handling for it. The files that load
  // without error therefore fail in the first update.
  const databuild::ScriptAssembly code =
      databuild::assembleScript("function SeriesMain\n  MCP_Fly 1\nend\n", "series");
  databuild::IffForm editor("EDTR");
  databuild::IffForm series("SERS");
  if (withPropertyList) {
    // The name field has a fixed size of 32 bytes; the initializer fills what follows the text
    // with zeros.
    char name[32] = "SeriesMain";
    series.form("PLST").form("PROP").chunk("NAME").raw(name, sizeof name);
  }
  series.chunk("FUNC").raw(code.func);
  databuild::IffChunk& list = series.chunk("FILE");
  // The file list starts with its count, followed by the names.
  list.u32(uint32_t(files.size()));
  for (const std::string& file : files) list.str(file);
  // A series file is two forms one behind the other, an EDTR form, left empty here, and then SERS.
  std::vector<uint8_t> bytes = editor.bytes();
  const std::vector<uint8_t> rest = series.bytes();
  bytes.insert(bytes.end(), rest.begin(), rest.end());
  return bytes;
}

struct BrokenSeriesCase {
  const char* name;
  bool withPropertyList;
  std::vector<std::string> files;
  const char* message;
};

class CMcpBrokenSeriesDeathTest : public CMcpTest, public testing::WithParamInterface<BrokenSeriesCase> {};

TEST_P(CMcpBrokenSeriesDeathTest, IsFatalWithItsMessage) {
  writeLayout("1 none.mis\n");
  write("mission/broken.srs", handMadeSeries(GetParam().withPropertyList, GetParam().files));
  // The update is needed for the unknown command, which shows only when the program runs. Exit
  // code 0 marks a child that met no error and so makes the test fail.
  EXPECT_EXIT(
      {
        auto* mcp = new (MM_HERE) CMcp("broken", false);
        mcp->update();
        std::exit(0);
      },
      testing::ExitedWithCode(1), GetParam().message);
}

// Each case has one fault: no property list, a name of 13 characters, 101 names, or a command the
// controller does not know.
INSTANTIATE_TEST_SUITE_P(
    Table, CMcpBrokenSeriesDeathTest,
    testing::Values(
        BrokenSeriesCase{"noPropertyList", false, {}, "CMcp::load \\(broken\\) - Series property list not found"},
        BrokenSeriesCase{"longName", true, {"abcdefghi.mis"}, "CMcp::parseFileNames - abcdefghi.mis too long!"},
        BrokenSeriesCase{"tooMany", true, std::vector<std::string>(101, "a.mis"),
                         "CMcp::parseFileNames - too many missions!"},
        BrokenSeriesCase{"unknownCommand", true, {"a.mis"}, "CMcp::update - Unknown command!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CMcpDeathTest, AFlagInNeitherListIsFatal) {
  // Nowhere is declared neither here nor in a mission, as none is running. Without a crcs section
  // its name is unknown too, which is why the message shows (null).
  writeSeries("bare", "program SeriesMain\nfunction SeriesMain\n  _Assign_Fi Nowhere, 1\nend\n");
  writeLayout("1 none.mis\n");
  EXPECT_EXIT(
      {
        auto* mcp = new (MM_HERE) CMcp("bare", false);
        mcp->update();
        std::exit(0);
      },
      testing::ExitedWithCode(1), "CMcp::setFlagValue - Flag [0-9a-f]+ \\(\\(null\\)\\) not found!");
}

}  // namespace
