/*
 * Runs campaigns built from small text files and checks what the current mission does as frames
 * pass. A test writes series, mission and layout files, creates a CMcp, and lets frames() load and
 * run them; the fixture's helpers then leave rooms, briefing and flight as a player would. The
 * mission's state, its open screen and the top of the window stack are compared after each step.
 * Commands that leave the mission go to CampaignHooks callbacks, which record into variables at
 * namespace scope. Fatal cases build their CMcp inside EXPECT_EXIT, so the process exit they
 * expect happens in a child process.
 */
#include "game/mission/CMission.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "databuild/IffWriter.h"
#include "databuild/ScriptAssembler.h"
#include "game/mission/CFlagList.h"
#include "game/mission/CProgram.h"
#include "game/mission/CampaignFixture.h"
#include "game/mission/MenuSceneMission.h"
#include "game/flight/CSpaceflight.h"
#include "game/flight/CStarCamera.h"
#include "platform/win95/Wind.h"

namespace {

// A series that runs mission 0 of the layout and ends.
constexpr const char* kOneMissionSeries =
    "program SeriesMain\nmission m.mis\nfunction SeriesMain\n  _Assign_Fi s0, 0\n  MCP_RunMission s0\nend\n";

// Adds the shortest route to a running mission: the caller gives only the mission's text, and the
// series and layout around it are fixed. mission() can be null after startMission if the program
// has already ended, so tests assert on it before using it.
class CMissionTest : public CampaignFixture {
 protected:
  // The mission file "m.mis" from its text, run by a one-mission series.
  void startMission(const std::string& missionText) {
    // The three files are written before the CMcp that runs them. Their names have to agree: the
    // series is "one", and both its mission line and the layout's entry 0 say m.mis.
    writeSeries("one", kOneMissionSeries);
    writeMission("m.mis", missionText);
    writeLayout("1 m.mis\n");
    new (MM_HERE) CMcp("one", true);
    frames(3);
  }
};
using CMissionDeathTest = CMissionTest;

// The debriefings the demo mission opened.
int debriefings = 0;

TEST_F(CMissionTest, TheMissionProgramWalksItsStates) {
  // The opener lambda captures nothing, so it counts in a namespace-scope variable. That variable
  // outlives a test, hence the reset before the hook is set.
  debriefings = 0;
  CampaignHooks::setOpener(CampaignHooks::kObjectivesViewer, [](int32_t) { ++debriefings; });
  writeDemoCampaign();
  new (MM_HERE) CMcp("demo", true);
  frames(3);
  ASSERT_NE(mission(), nullptr);
  // The rooms come first, and their screen has to be on top of the window stack as well as held by
  // the mission. The same pair of checks is repeated for the briefing and the flight.
  EXPECT_EQ(mission()->getState(), CMission::kGameflow);
  ASSERT_NE(mission()->getGameflow(), nullptr);
  EXPECT_EQ(IoWinManager::stackTop(), mission()->getGameflow());
  EXPECT_STREQ(Gameflow::getRoomName(), "hangar.rm");
  ASSERT_NE(Gameflow::getCurrentRoom(), nullptr);
  EXPECT_EQ(Gameflow::getCurrentRoom()->getHotspotCount(), 7);

  // Leaving the rooms saves "autosave"; the briefing follows.
  leaveRooms();
  EXPECT_TRUE(exists("autosave.wsg"));
  EXPECT_EQ(mission()->getGameflow(), nullptr);
  EXPECT_EQ(mission()->getState(), CMission::kBriefing);
  ASSERT_NE(mission()->getBriefing(), nullptr);
  EXPECT_EQ(IoWinManager::stackTop(), mission()->getBriefing());
  EXPECT_EQ(flag("Visits"), 1);

  // The briefing's Escape; then the flight, after "replay".
  leaveBriefing();
  EXPECT_EQ(mission()->getBriefing(), nullptr);
  EXPECT_EQ(mission()->getState(), CMission::kSpaceflight);
  EXPECT_TRUE(exists("replay.wsg"));
  ASSERT_NE(mission()->getSpaceflight(), nullptr);
  EXPECT_EQ(IoWinManager::stackTop(), mission()->getSpaceflight());

  // The flight ends: the screen comes off the stack, the world stays; the
  // program runs on to the rooms, one command an update.
  CSpaceflight* flight = mission()->getSpaceflight();
  endFlight(8);
  EXPECT_EQ(flag("Flights"), 1);
  EXPECT_EQ(mission()->getState(), CMission::kGameflow);
  // Compares with the pointer taken before the flight ended: the mission still holds the same
  // screen object, although the rooms are now on top of the stack.
  EXPECT_EQ(mission()->getSpaceflight(), flight);
  EXPECT_EQ(IoWinManager::stackTop(), mission()->getGameflow());

  // Once more round: the second flight shows the same screen (the world is
  // built once), which has stopped, so it ends at once; the debriefing
  // opens once, then MS_Exit ends the mission and the series ends.
  EXPECT_EQ(debriefings, 0);
  leaveRooms();
  tapAndRun(kEscapeKey);
  frames(12);
  EXPECT_EQ(debriefings, 1);
  EXPECT_EQ(mission(), nullptr);
  const std::string log = host::debugCapture();
  const std::string built = "CMission::startSpaceflight - ";
  EXPECT_NE(log.find(built), std::string::npos);
  // The first and last position of the text are equal only if it occurs once, so two flights
  // logged a single build of the world.
  EXPECT_EQ(log.find(built), log.rfind(built));
  EXPECT_FALSE(CMcp::exists());
  // Two equal rounds of 0, 2, 3, 2, 1, 2 match the rooms, briefing and flight passed through
  // above; 4, 2 is the debriefing at the end. A 2 follows each of the other states, so a changed
  // order or a skipped step shows here even when the checks above miss it.
  EXPECT_EQ(statesSeen(), (std::vector<int>{0, 2, 3, 2, 1, 2, 0, 2, 3, 2, 1, 2, 4, 2}));
}

TEST_F(CMissionTest, TheBriefingWaitsForEscapeTheFlightForItsEnd) {
  writeDemoCampaign();
  new (MM_HERE) CMcp("demo", true);
  frames(3);
  leaveRooms();
  ASSERT_EQ(mission()->getState(), CMission::kBriefing);
  // The briefing stays until its Escape (or its actors end it); the flight
  // flies on until something ends it.
  frames(70);
  EXPECT_EQ(mission()->getState(), CMission::kBriefing);
  leaveBriefing();
  EXPECT_EQ(mission()->getState(), CMission::kSpaceflight);
  // The same wait as for the briefing, now in flight. Time alone must end neither, so a timeout
  // added to either screen would fail this test if it fell within these frames.
  frames(70);
  EXPECT_EQ(mission()->getState(), CMission::kSpaceflight);
  EXPECT_FALSE(CSpaceflight::isFlightStopped());
}

// Each mission command, with the hooks that stand for its modules.
std::vector<std::string> hookLog;

TEST_F(CMissionTest, TheMissionCommandsReachTheirModules) {
  // The log is shared by the hooks below and survives the test, so it starts empty.
  hookLog.clear();
  CampaignHooks::setOpener(CampaignHooks::kMovie, [](int32_t movie) { hookLog.push_back("movie " + std::to_string(movie)); });
  // A reference, so the assignments below replace the entries that the mission will call. They are
  // made before startMission, because its frames already run part of the program.
  CampaignHooks::Services& services = CampaignHooks::services();
  services.deathMovieQueueAdd = [](int32_t movie) { hookLog.push_back("queue " + std::to_string(movie)); };
  services.deathMovieQueueClear = []() { hookLog.push_back("clear"); };
  services.preloadSoundEffect = [](int32_t sample) { hookLog.push_back("preload " + std::to_string(sample)); };
  services.missionResult = []() { return 2; };
  startMission(R"(program Main
room r.rm
flags
  long Result 0
  long Points 5
end
function Main
  _Assign_Fi s0, 12
  SYS_PlayMovie s0
  _Assign_Fi s0, 7
  MS_DeathMovieQueueAdd s0
  MS_DeathMovieQueueClear
  _Assign_Fi s0, 40
  MS_PreloadSoundEffect s0
  _Assign_Fi s0, 3
  MS_ShowTakeoffSequence s0
  _Assign_Fi s0, 2
  MS_SetEjectSequence s0
  MS_MissionSuccess
  _Assign_FF Result, result
  MS_GetPlayerHitPoints
  _Assign_FF Points, result
  MS_RunBriefing
end
)");
  // The program holds nine SYS_ and MS_ commands. At one command an update, the three frames in
  // startMission are too few to reach MS_RunBriefing.
  frames(12);
  // Compares order as well as content. Each command carries a different number, so an argument
  // that reached the wrong hook would be visible.
  EXPECT_EQ(hookLog, (std::vector<std::string>{"movie 12", "queue 7", "clear", "preload 40"}));
  EXPECT_EQ(CMission::takeoffRequested, 1);
  EXPECT_EQ(CMission::takeoffShipNumber, 3);
  EXPECT_EQ(CMission::ejectSequence, 2);
  // The hook answers 2 but the script reads 1, so MS_MissionSuccess does not pass the hook's
  // number through unchanged.
  EXPECT_EQ(flag("Result"), 1);
  // Points starts at 5, so the 0 proves that the command wrote result; no flight has run in this
  // mission.
  EXPECT_EQ(flag("Points"), 0);
  EXPECT_EQ(mission()->getState(), CMission::kBriefing);
}

TEST_F(CMissionTest, AMissionWithoutNamesLoadsAndVShowsThreeLines) {
  startMission("program Main\nroom r.rm\nfunction Main\n  MS_RunBriefing\nend\n");
  ASSERT_NE(mission(), nullptr);
  // A mission loaded without names leaves the lookup with nothing to return, so code that prints a
  // name must be ready for null.
  EXPECT_EQ(CMcp::crcToName(crcString("Main")), nullptr);
  IoWinEvent event;
  event.type = IWE_CHARACTER;
  event.code = 'V';
  EXPECT_EQ(mission()->processEvent(&event), IWR_HANDLED);
  EXPECT_EQ(CPlaqueManager::getCount(), 3);
  // Cleared first, so that only the '$' below can account for the flag being set. The event keeps
  // its character type and just its code changes.
  Wind::clearQuit();
  event.code = '$';
  mission()->processEvent(&event);
  EXPECT_TRUE(Wind::quitFlag());
  event.type = IWE_SHUTDOWN;
  EXPECT_EQ(mission()->processEvent(&event), IWR_DELETE_PASS);
}

TEST_F(CMissionTest, TheEndOfTheProgramEndsTheMissionAndTakesItsNodeOff) {
  startMission("program Main\nroom r.rm\nfunction Main\n  MS_RunBriefing\nend\n");
  ASSERT_NE(mission(), nullptr);
  // MS_RunBriefing is the last command of Main, so closing the briefing lets the program run off
  // its end. That alone removes the mission; no MS_Exit is needed.
  tapAndRun(kEscapeKey, 3);
  EXPECT_EQ(mission(), nullptr);
  EXPECT_EQ(CMcp::getMissionDepth(), 0);
}

TEST_F(CMissionTest, AMenuSceneFliesItsFirstSectorAndEndsWithTheFlight) {
  // Main consists of SYS_Fatal, which would end the process if it ran. Reaching the checks below
  // therefore shows that a menu scene goes to its first sector without running its program.
  writeMission("scene.mis", "program Main\nsector patrol.sct\nfunction Main\n  SYS_Fatal 1\nend\n" + demoSectorPrograms());
  writeLayout("1 none.mis\n");
  writeFlightData();
  new (MM_HERE) CMcp(nullptr, true);
  // The flight's star camera adds one to the camera-name switch.
  const int32_t names = CStarCamera::getCameraNameSwitch() + 1;
  CMcp::pushMission("scene.mis", true);
  frames(1);
  CMission* scene = mission();
  ASSERT_NE(scene, nullptr);
  EXPECT_TRUE(scene->isMenuScene());
  // No view titles or target names while a menu scene exists.
  EXPECT_EQ(CStarCamera::getCameraNameSwitch(), names - 1);
  EXPECT_FALSE(scene->canSave());
  ASSERT_NE(scene->getSpaceflight(), nullptr);
  EXPECT_EQ(IoWinManager::stackTop(), scene->getSpaceflight());
  endFlight();
  EXPECT_EQ(mission(), nullptr);
  EXPECT_EQ(CMcp::getMissionDepth(), 0);
  // With a switch of 0 before the scene, names is 1. During the scene the camera's +1 and the
  // scene's -1 give 0; once the scene is gone its -1 is taken back and the camera's +1 remains,
  // giving 1.
  EXPECT_EQ(CStarCamera::getCameraNameSwitch(), names);
}

TEST_F(CMissionTest, ChangeRoomAndSectorCheckTheirIndex) {
  startMission("program Main\nroom a.rm\nroom b.rm\nsector s.sct\nfunction Main\n  MS_RunBriefing\nend\n");
  ASSERT_NE(mission(), nullptr);
  mission()->changeRoom(1);
  EXPECT_EQ(mission()->getCurrentRoom(), 1);
  mission()->changeSector(0);
  EXPECT_EQ(mission()->getCurrentSector(), 0);
  // Indices run from 0 to count - 1: with two rooms, 2 is the first bad one, and -1 below tests
  // the lower end for sectors. Each call dies in a child process, so the mission here is unchanged
  // between them.
  EXPECT_EXIT(mission()->changeRoom(2), testing::ExitedWithCode(1),
              "CMission::changeRoom - Tried to change to room 2 that does not exist!");
  EXPECT_EXIT(mission()->changeSector(-1), testing::ExitedWithCode(1),
              "CMission::changeSector - Tried to change to sector -1 that does not exist!");
}

// One mission text that must stop the game, with the message it must stop with.
struct BrokenMissionCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters and
  // digits.
  const char* name;
  const char* text;
  // A regular expression matched against the error output, so literal parentheses need escaping.
  const char* message;
};

class CMissionBrokenDeathTest : public CMissionTest, public testing::WithParamInterface<BrokenMissionCase> {};

TEST_P(CMissionBrokenDeathTest, IsFatalWithItsMessage) {
  // The mission starts inside the child. If nothing is fatal the child reaches exit(0), which
  // fails the expected code 1 instead of leaving the test hanging.
  EXPECT_EXIT(
      {
        startMission(GetParam().text);
        frames(2);
        std::exit(0);
      },
      testing::ExitedWithCode(1), GetParam().message);
}

// The index cases sit right on the boundary: room 1 of a mission with one room, and sector 0 of a
// mission with none. Hex numbers in the messages are matched by pattern, not by value.
INSTANTIATE_TEST_SUITE_P(
    Table, CMissionBrokenDeathTest,
    testing::Values(
        BrokenMissionCase{"unknownCommand", "program Main\nfunction Main\n  SF_Exit\nend\n",
                          "CMission::update - Unknown command! [0-9a-f]+"},
        BrokenMissionCase{"icis", "program Main\nfunction Main\n  MS_RunICIS\nend\n",
                          "CMD_MS_RunICIS not supported"},
        BrokenMissionCase{"roomOutOfRange", "program Main\nroom r.rm\nfunction Main\n  _Assign_Fi s0, 1\n  MS_RunGameflow s0\nend\n",
                          "MS_RunGameflow to room 1; m.mis has 1 rooms"},
        BrokenMissionCase{"noSector", "program Main\nfunction Main\n  _Assign_Fi s0, 0\n  MS_RunSpaceflight s0\nend\n",
                          "MS_RunSpaceflight to sector 0; m.mis has 0 sectors"},
        BrokenMissionCase{"missingEntry", "program Absent\nfunction Main\n  _Return\nend\n",
                          "Object MISSION PROGRAM\nFunction [0-9a-f]+ \\(Absent\\) not found"}),
    [](const auto& info) { return std::string(info.param.name); });

// Mission files laid out by hand, past the builder's own checks.
std::vector<uint8_t> handMadeMission(int rooms, bool withPropertyList, bool emptyFlags, const char* strayForm) {
  // The code is valid in every image, so a fatal case can come only from the forms and chunks
  // varied below.
  const databuild::ScriptAssembly code = databuild::assembleScript("function Main\n  MS_RunBriefing\nend\n", "m");
  databuild::IffForm mission("MISN");
  if (withPropertyList) {
    databuild::IffForm& list = mission.form("PLST");
    list.form("PROP").chunk("KIND").i32(0);
    // The NAME chunk is written at the full 32 bytes; the initializer fills the rest of the array
    // with zeros. It names the function that the assembled code defines.
    char name[32] = "Main";
    list.form("PROP").chunk("NAME").raw(name, sizeof name);
  }
  if (emptyFlags) mission.chunk("FLGS");
  mission.chunk("FUNC").raw(code.func);
  // Rooms are named by index, r0.rm upward, so five rooms end with r4.rm, which FiveRoomsLoad
  // looks up.
  for (int i = 0; i < rooms; ++i) mission.form("ROOM").chunk("ID__").str("r" + std::to_string(i) + ".rm");
  if (strayForm != nullptr) mission.form(strayForm).chunk("ID__").str("x");
  return mission.bytes();
}

// The arguments of handMadeMission and the message expected for them. A null strayForm adds no
// extra form.
struct HandMadeCase {
  const char* name;
  int rooms;
  bool withPropertyList;
  bool emptyFlags;
  const char* strayForm;
  const char* message;
};

class CMissionHandMadeDeathTest : public CMissionTest, public testing::WithParamInterface<HandMadeCase> {};

TEST_P(CMissionHandMadeDeathTest, IsFatalWithItsMessage) {
  writeSeries("one", kOneMissionSeries);
  writeLayout("1 m.mis\n");
  const HandMadeCase& c = GetParam();
  // Written as bytes to the mission folder, since this image does not come from mission text. The
  // files are made in the parent; the child only loads them.
  write("mission/m.mis", handMadeMission(c.rooms, c.withPropertyList, c.emptyFlags, c.strayForm));
  EXPECT_EXIT(
      {
        new (MM_HERE) CMcp("one", true);
        frames(3);
        std::exit(0);
      },
      testing::ExitedWithCode(1), c.message);
}

// Each row departs from a loadable mission in one respect. Six rooms is one more than
// FiveRoomsLoad accepts, and the tag XTRA is reported as the hex of its letters in order: X 58, T
// 54, R 52, A 41.
INSTANTIATE_TEST_SUITE_P(
    Table, CMissionHandMadeDeathTest,
    testing::Values(HandMadeCase{"sixRooms", 6, true, false, nullptr, "CMission::addRoom - too many rooms!"},
                    HandMadeCase{"noProperties", 1, false, false, nullptr,
                                 "CMission::load_med_ - missing mission properties"},
                    HandMadeCase{"emptyFlags", 1, true, true, nullptr,
                                 "CMission::load_med_ - found an empty FLGS chunk!"},
                    HandMadeCase{"strayForm", 1, true, false, "XTRA",
                                 "CMission::load_med_ - Unknown mission form 58545241"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CMissionDeathTest, AFileWithoutMisnIsFatal) {
  writeSeries("one", kOneMissionSeries);
  writeLayout("1 m.mis\n");
  // A well-formed file whose outer form is SERS where a mission needs MISN, so the refusal rests
  // on the outer tag and not on damaged data.
  databuild::IffForm other("SERS");
  other.chunk("FUNC").u32(0);
  write("mission/m.mis", other.bytes());
  EXPECT_EXIT(
      {
        new (MM_HERE) CMcp("one", true);
        frames(3);
        std::exit(0);
      },
      testing::ExitedWithCode(1), "CMission::init \\(m.mis\\) Unknown mission type");
}

// The accepted side of the room limit; the sixRooms case above is the refused side. Reading the
// name at index 4 checks that the last slot was really filled.
TEST_F(CMissionTest, FiveRoomsLoad) {
  writeSeries("one", kOneMissionSeries);
  writeLayout("1 m.mis\n");
  write("mission/m.mis", handMadeMission(5, true, false, nullptr));
  new (MM_HERE) CMcp("one", true);
  frames(3);
  ASSERT_NE(mission(), nullptr);
  EXPECT_EQ(mission()->getRoomCount(), 5);
  EXPECT_STREQ(mission()->getRoomName(4), "r4.rm");
}

}  // namespace
