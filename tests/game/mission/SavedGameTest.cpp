// Saved games end to end in one process: saving in each state of the demo
// mission, loading them back through the series controller's states, and
// the files that are refused.
#include "game/mission/SavedGame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "databuild/IffWriter.h"
#include "game/mission/CFlagList.h"
#include "game/mission/CProgram.h"
#include "game/mission/CampaignFixture.h"
#include "game/mission/SaveGameName.h"

namespace {

class SavedGameTest : public CampaignFixture {
 protected:
  // Writes the demo and runs it until its mission stands in the rooms, the state the tests start
  // from.
  void startDemo() {
    writeDemoCampaign();
    new (MM_HERE) CMcp("demo", true);
    frames(3);
    ASSERT_NE(mission(), nullptr);
    ASSERT_EQ(mission()->getState(), CMission::kGameflow);
  }
  // Asks for the load and runs the controller's states and the mission's
  // recovery.
  void load(const char* name) {
    // loadGame only checks the file and accepts the request. The controller carries it out over
    // the next frames, so a test that looked at the mission right away would still see the old
    // one.
    ASSERT_TRUE(CMcp::loadGame(name));
    frames(8);
    ASSERT_NE(mission(), nullptr);
  }
  // Flags are addressed by the checksum of their name, not by the name itself.
  static void setFlag(const char* name, int32_t value) { CMcp::setFlagValue(crcString(name), value); }
};

// In a state case's keys: leave the rooms by their launch pad.
constexpr int32_t kLeave = -1;
// Escape out of the briefing, waiting until the flight is built.
constexpr int32_t kLeaveBriefing = -2;

struct StateCase {
  const char* name;
  // Negative entries are the markers kLeave and kLeaveBriefing, which stand for a whole way out of
  // a state; other values are keys. An empty list saves in the rooms, where the demo starts.
  std::vector<int32_t> keys;  // tapped one after the other to reach the state
  CMission::MissionState savedIn;
  // After the load (back in the rooms) and leaving the rooms: where the
  // program's next command takes the mission.
  CMission::MissionState next;
  const char* counter;  // a flag the resumed program may raise
  int32_t expected;     // its value then
};

class SavedGameStateTest : public SavedGameTest, public testing::WithParamInterface<StateCase> {};

TEST_P(SavedGameStateTest, ALoadRestoresTheFlagsAndResumesAtTheWaitingCommand) {
  startDemo();
  for (int32_t key : GetParam().keys) {
    // The markers are taken out first, since they must not reach tapAndRun as keys.
    if (key == kLeave)
      leaveRooms();
    else if (key == kLeaveBriefing)
      leaveBriefing();
    else
      tapAndRun(key);
  }
  ASSERT_EQ(mission()->getState(), GetParam().savedIn);
  // Values that play would not reach by itself, so that finding them after the load proves they
  // came from the file.
  setFlag("Visits", 40);
  setFlag("Flights", -10);  // the mission flies on while Flights is below 2
  setFlag("SeriesStage", 60);
  ASSERT_TRUE(CMcp::saveGame("slot"));
  ASSERT_TRUE(exists("slot.wsg"));

  // Play on and change everything.
  setFlag("Visits", 0);
  setFlag("Flights", 0);
  setFlag("SeriesStage", 0);
  load("slot");
  // The loaded mission takes the place of the running one; a depth of 2 would mean it had been
  // stacked on top.
  EXPECT_EQ(CMcp::getMissionDepth(), 1);
  // A loaded game returns to the rooms.
  EXPECT_EQ(mission()->getState(), CMission::kGameflow);
  ASSERT_NE(mission()->getGameflow(), nullptr);
  EXPECT_EQ(flag("Visits"), 40);
  EXPECT_EQ(flag("Flights"), -10);
  EXPECT_EQ(flag("SeriesStage"), 60);
  EXPECT_NE(host::debugCapture().find("enters state 5"), std::string::npos);

  // The program goes on after the command it was waiting at.
  leaveRooms(8);
  // Saved in the rooms, the program goes on to count the visit, 40 to 41, and starts the briefing.
  // Saved in the briefing, that count is already past, so Visits stays 40 and the flight comes
  // next. Saved in flight, Flights goes from -10 to -9, still below 2, and the mission returns to
  // the rooms.
  EXPECT_EQ(mission()->getState(), GetParam().next);
  EXPECT_EQ(flag(GetParam().counter), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    States, SavedGameStateTest,
    testing::Values(StateCase{"rooms", {}, CMission::kGameflow, CMission::kBriefing, "Visits", 41},
                    StateCase{"briefing", {kLeave}, CMission::kBriefing, CMission::kSpaceflight, "Visits", 40},
                    // Saved waiting inside the called function Fly.
                    StateCase{"flight", {kLeave, kLeaveBriefing}, CMission::kSpaceflight, CMission::kGameflow, "Flights", -9}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SavedGameTest, TheRoomComesBack) {
  writeSeries("one", "program SeriesMain\nmission m.mis\nfunction SeriesMain\n  _Assign_Fi s0, 0\n  MCP_RunMission s0\nend\n");
  writeMission("m.mis",
               "program Main\nroom a.rm\nroom b.rm\nfunction Main\n  _Assign_Fi s0, 0\n  MS_RunGameflow s0\n  "
               "MS_Exit\nend\n");
  writeLayout("1 m.mis\n");
  new (MM_HERE) CMcp("one", true);
  frames(3);
  ASSERT_NE(mission(), nullptr);
  mission()->changeRoom(1);
  frames(1);
  EXPECT_EQ(Gameflow::getRoomIndex(), 1);
  ASSERT_TRUE(CMcp::saveGame("room"));
  // Goes back to room 0 before the load, so that room 1 can only come from the saved game.
  mission()->changeRoom(0);
  frames(1);
  load("room");
  EXPECT_EQ(mission()->getCurrentRoom(), 1);
  EXPECT_EQ(Gameflow::getRoomIndex(), 1);
  EXPECT_STREQ(Gameflow::getRoomName(), "b.rm");
}

TEST_F(SavedGameTest, SavingWithoutARunningMissionIsRefused) {
  writeDemoCampaign();
  new (MM_HERE) CMcp("demo", true);
  // No frame has run since the controller was made, so it exists but has not started a mission
  // yet. The refusal is also told to the player, on the one plaque counted below.
  EXPECT_FALSE(CMcp::saveGame("early"));
  EXPECT_FALSE(exists("early.wsg"));
  EXPECT_NE(host::debugCapture().find("'early' refused: no mission is running"), std::string::npos);
  EXPECT_EQ(CPlaqueManager::getCount(), 1);
}

TEST_F(SavedGameTest, LoadingWithoutARunningMissionStartsTheSavedOne) {
  startDemo();
  setFlag("Visits", 7);
  ASSERT_TRUE(CMcp::saveGame("slot"));
  // The series is ended and given two frames to go, so nothing of the running game is left to hold
  // the flag's value.
  CMcp::endSeries();
  frames(2);
  ASSERT_FALSE(CMcp::exists());

  // The main menu's continue: a new controller, asked for the load at once.
  new (MM_HERE) CMcp("demo", true);
  // The load must be accepted before the controller has started a mission of its own.
  ASSERT_EQ(mission(), nullptr);
  load("slot");
  EXPECT_EQ(CMcp::getMissionDepth(), 1);
  EXPECT_EQ(mission()->getState(), CMission::kGameflow);
  EXPECT_EQ(flag("Visits"), 7);
}

TEST_F(SavedGameTest, AGameSavedInAnotherSeriesIsRefused) {
  startDemo();
  ASSERT_TRUE(CMcp::saveGame("slot"));
  CMcp::endSeries();
  frames(2);
  // The same text as the demo series under another name, so it is the name that tells the two
  // apart.
  writeSeries("other", databuild::kDemoSeriesText);
  new (MM_HERE) CMcp("other", true);
  frames(3);
  CMission* running = mission();
  ASSERT_NE(running, nullptr);
  EXPECT_FALSE(CMcp::loadGame("slot"));
  EXPECT_NE(host::debugCapture().find("'slot' refused: it belongs to another series"), std::string::npos);
  frames(3);
  // The same pointer as before the attempt: a refused load leaves the running mission in place and
  // does not restart it.
  EXPECT_EQ(mission(), running);
  EXPECT_FALSE(running->isFinished());
  EXPECT_EQ(CMcp::getState(), CMcp::kRunProgram);
}

// A saved game of the demo with one change made to its bytes.
using Patch = std::function<void(std::vector<uint8_t>&)>;

// Finds the first place where the four tag bytes stand and returns the offset of the chunk's data,
// 8 further on, past the tag and the length. A missing tag fails the test, and the 0 returned then
// is no real chunk position.
size_t chunkAt(const std::vector<uint8_t>& bytes, const char* tag) {
  for (size_t i = 0; i + 8 <= bytes.size(); ++i) {
    if (std::memcmp(bytes.data() + i, tag, 4) == 0) return i + 8;
  }
  ADD_FAILURE() << "no " << tag;
  return 0;
}

// Stores the low byte first, so 5 becomes 05 00 00 00. That is the order of the values inside the
// chunks; the chunk lengths have the high byte first.
void putWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

struct RefusedCase {
  const char* name;
  Patch patch;
  // The text expected in the log right after "refused: ", so a row passes only if its own check
  // caught the file.
  const char* reason;
};

class SavedGameRefusedTest : public SavedGameTest, public testing::WithParamInterface<RefusedCase> {};

TEST_P(SavedGameRefusedTest, IsRefusedAndTheGameGoesOn) {
  startDemo();
  ASSERT_TRUE(CMcp::saveGame("slot"));
  // The patch works on a copy of a good saved game, written under another name, so the one changed
  // spot is what the refusal comes from.
  std::vector<uint8_t> bytes = bytesOf("slot.wsg");
  GetParam().patch(bytes);
  write("bad.wsg", bytes);
  CMission* running = mission();
  EXPECT_FALSE(CMcp::loadGame("bad"));
  EXPECT_NE(host::debugCapture().find(std::string("'bad' refused: ") + GetParam().reason), std::string::npos)
      << host::debugCapture();
  frames(2);
  EXPECT_EQ(mission(), running);
  EXPECT_EQ(mission()->getState(), CMission::kGameflow);
}

// VERS holds title, version and series in words at 0, 4 and 8. GFLG starts with the flag count,
// and the first flag's type is at 8. Mission 0xffffffff is -1 as a signed number and must not pass
// as an index. 'cut' halves the file while the lengths still claim the whole, and 'noSave' changes
// the form's type, which follows the 8 bytes of 'FORM' and its length.
INSTANTIATE_TEST_SUITE_P(
    Table, SavedGameRefusedTest,
    testing::Values(
        RefusedCase{"title", [](auto& b) { putWord(b, chunkAt(b, "VERS"), 1); }, "it is a saved game of another game"},
        RefusedCase{"version", [](auto& b) { putWord(b, chunkAt(b, "VERS") + 4, 1); },
                    "it was saved by another version"},
        RefusedCase{"series", [](auto& b) { putWord(b, chunkAt(b, "VERS") + 8, 1); }, "it belongs to another series"},
        RefusedCase{"missionIndex", [](auto& b) { putWord(b, chunkAt(b, "CMIS"), 3); },
                    "its mission is not in the series"},
        RefusedCase{"negativeMission", [](auto& b) { putWord(b, chunkAt(b, "CMIS"), 0xffffffffu); },
                    "its mission is not in the series"},
        RefusedCase{"room", [](auto& b) { putWord(b, chunkAt(b, "ROOM"), 9); }, "its room does not exist"},
        RefusedCase{"flagType", [](auto& b) { putWord(b, chunkAt(b, "GFLG") + 8, 5); },
                    "a saved flag is neither long nor int"},
        RefusedCase{"flagsOfAnotherSeries", [](auto& b) { putWord(b, chunkAt(b, "GFLG") + 4, 5); },
                    "its flags do not fit the series"},
        RefusedCase{"cut", [](auto& b) { b.resize(b.size() / 2); }, "a block is longer than what holds it"},
        RefusedCase{"flagCount", [](auto& b) { putWord(b, chunkAt(b, "GFLG"), 1000); }, "the series flags do not fit"},
        RefusedCase{"noSave", [](auto& b) { std::memcpy(b.data() + 8, "SAFE", 4); }, "no FORM SAVE"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SavedGameTest, MissingFilesAndBadNamesAreRefused) {
  startDemo();
  EXPECT_FALSE(CMcp::loadGame("nothing"));
  EXPECT_NE(host::debugCapture().find("'nothing' refused: there is no such saved game"), std::string::npos);
  EXPECT_FALSE(CMcp::loadGame("../slot"));
  EXPECT_FALSE(CMcp::saveGame("a/b"));
  // The player's save path also refuses the game's own names, in any case, while saveGame takes
  // 'autosave' as the game's.
  EXPECT_FALSE(CMcp::savePlayerGame("AutoSave"));
  EXPECT_FALSE(exists("AutoSave.wsg"));
  EXPECT_NE(host::debugCapture().find("'AutoSave' refused: that name belongs to the game"), std::string::npos);
  EXPECT_TRUE(CMcp::savePlayerGame("My game"));
  EXPECT_TRUE(exists("My game.wsg"));
}

TEST_F(SavedGameTest, TheFileIsReplacedWholeAndNothingIsLeftBeside) {
  startDemo();
  // Three bytes of junk stand in the file's place beforehand; the check below passes only if the
  // new save replaced them.
  write("slot.wsg", std::vector<uint8_t>(3, 'x'));
  ASSERT_TRUE(CMcp::saveGame("slot"));
  const std::vector<uint8_t> bytes = bytesOf("slot.wsg");
  SavedGame::Header header;
  // check returns null for a good file and otherwise the reason it is refused.
  EXPECT_EQ(SavedGame::check(bytes.data(), bytes.size(), header), nullptr);
  // Looks through the whole data directory, so a temporary file left by the save would be found
  // under any name containing '.tmp'.
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  // A save that cannot be written is refused; what was there stays.
  std::filesystem::create_directory(directory / "blocked.wsg");
  EXPECT_FALSE(CMcp::saveGame("blocked"));
  EXPECT_TRUE(std::filesystem::is_directory(directory / "blocked.wsg"));
}

TEST_F(SavedGameTest, TheWriterWritesEveryChunkTheReaderNeeds) {
  // A series and a mission without flags: GFLG and MFLG still hold a count.
  writeSeries("bare", "program SeriesMain\nmission m.mis\nfunction SeriesMain\n  _Assign_Fi s0, 0\n  MCP_RunMission s0\nend\n");
  writeMission("m.mis", "program Main\nroom a.rm\nfunction Main\n  _Assign_Fi s0, 0\n  MS_RunGameflow s0\nend\n");
  writeLayout("1 m.mis\n");
  new (MM_HERE) CMcp("bare", true);
  frames(3);
  ASSERT_TRUE(CMcp::saveGame("slot"));
  const std::vector<uint8_t> bytes = bytesOf("slot.wsg");
  SavedGame::Header header;
  ASSERT_EQ(SavedGame::check(bytes.data(), bytes.size(), header), nullptr);
  // The flag chunk is there and holds a count of 0, which the reader tells apart from a file with
  // no such chunk.
  EXPECT_TRUE(header.hasMissionFlags);
  EXPECT_EQ(header.seriesFlagCount, 0u);
  EXPECT_EQ(header.missionFlagCount, 0u);
  load("slot");
  EXPECT_EQ(mission()->getState(), CMission::kGameflow);
}

// The saved game without the chunks that older writers did not write: an
// empty GFLG, no MFLG, programs without frames, scratch words and timer.
std::unique_ptr<databuild::IffBlock> olderBlock(const std::vector<uint8_t>& bytes, size_t& at) {
  // Copies the block at 'at' and moves 'at' behind it. For a FORM it calls itself on the children
  // and rebuilds the form from those that are kept, so the lengths are worked out anew.
  const std::string tag(reinterpret_cast<const char*>(bytes.data() + at), 4);
  const uint32_t length = uint32_t(bytes[at + 4]) << 24 | uint32_t(bytes[at + 5]) << 16 |
                          uint32_t(bytes[at + 6]) << 8 | uint32_t(bytes[at + 7]);
  const size_t end = at + 8 + length;
  std::unique_ptr<databuild::IffBlock> block;
  if (tag == "FORM") {
    auto form = std::make_unique<databuild::IffForm>(
        std::string(reinterpret_cast<const char*>(bytes.data() + at + 8), 4));
    // No step in the loop header, because the inner call moves 'child' on. The children start at
    // 12, after the tag, the length and the form's own type.
    for (size_t child = at + 12; child < end;) {
      const std::string childTag(reinterpret_cast<const char*>(bytes.data() + child), 4);
      std::unique_ptr<databuild::IffBlock> inner = olderBlock(bytes, child);
      // Tested after the child has been read, so that a dropped chunk is still stepped over.
      if (childTag == "MFLG" || childTag == "FRMS" || childTag == "SCRT" || childTag == "TIMR") continue;
      if (childTag == "GFLG") inner = std::make_unique<databuild::IffChunk>("GFLG");
      form->add(std::move(inner));
    }
    block = std::move(form);
  } else {
    auto chunk = std::make_unique<databuild::IffChunk>(tag);
    chunk->raw(bytes.data() + at + 8, length);
    block = std::move(chunk);
  }
  // Blocks are padded to an even size and the length does not count the pad byte: a chunk at 0
  // with 5 bytes of data ends at 13, and the next one starts at 14.
  at = end + (length & 1u);
  return block;
}

TEST_F(SavedGameTest, AGameOfAnOlderWriterStillLoads) {
  writeSeries("bare", "program SeriesMain\nmission m.mis\nfunction SeriesMain\n  _Assign_Fi s0, 0\n  MCP_RunMission s0\nend\n");
  writeMission("m.mis",
               "program Main\nroom a.rm\nflags\n  long Kept 3\nend\nfunction Main\n  _Assign_Fi s0, 0\n  "
               "MS_RunGameflow s0\n  MS_RunBriefing\nend\n");
  writeLayout("1 m.mis\n");
  new (MM_HERE) CMcp("bare", true);
  frames(3);
  // Differs from the 3 in the mission's text, so the value after the load tells which of the two
  // was used.
  setFlag("Kept", 9);
  ASSERT_TRUE(CMcp::saveGame("slot"));
  const std::vector<uint8_t> bytes = bytesOf("slot.wsg");
  size_t at = 0;
  write("old.wsg", olderBlock(bytes, at)->bytes());
  const std::vector<uint8_t> old = bytesOf("old.wsg");
  SavedGame::Header header;
  ASSERT_EQ(SavedGame::check(old.data(), old.size(), header), nullptr);
  EXPECT_FALSE(header.hasMissionFlags);
  load("old");
  // Without MFLG the mission keeps its own flags.
  EXPECT_EQ(flag("Kept"), 3);
  // The programs were saved without frames, yet the mission must still go on from the rooms to its
  // next command, the briefing.
  leaveRooms(4);
  EXPECT_EQ(mission()->getState(), CMission::kBriefing);
}

TEST_F(SavedGameTest, AReplayGoesBackIntoTheFlight) {
  // The series jumps back to its mission for ever, so there is a fresh mission to ask for the
  // replay after the first one has quit.
  writeSeries("loop",
              "program SeriesMain\nmission demo.mis\nfunction SeriesMain\n  _Assign_Fi s0, 0\ntop:\n  MCP_RunMission "
              "s0\n  _Goto top\nend\n");
  writeDemoRooms();
  writeMission("demo.mis", databuild::kDemoMissionText);
  writeLayout(databuild::kDemoLayoutText);
  writeFlightData();
  new (MM_HERE) CMcp("loop", true);
  frames(3);
  leaveRooms();
  leaveBriefing();
  ASSERT_EQ(mission()->getState(), CMission::kSpaceflight);
  // Starting the flight has written this file; the test makes no save itself.
  ASSERT_TRUE(exists("replay.wsg"));
  // The mission ends; the series starts it afresh.
  CMcp::quit();
  frames(2);
  ASSERT_NE(mission(), nullptr);
  mission()->requestReplay("replay");
  frames(3);
  // An ordinary load of a game saved in flight ends in the rooms; a replay must go straight on to
  // the flight and put its window on top.
  EXPECT_EQ(mission()->getState(), CMission::kSpaceflight);
  ASSERT_NE(mission()->getSpaceflight(), nullptr);
  EXPECT_EQ(IoWinManager::stackTop(), mission()->getSpaceflight());
  // The visit was counted once before the flight and must not be counted again. Flights is still 0
  // and becomes 1 when this flight ends, which shows that the program resumed at the flight
  // command.
  EXPECT_EQ(flag("Visits"), 1);
  EXPECT_EQ(flag("Flights"), 0);
  endFlight(4);
  EXPECT_EQ(flag("Flights"), 1);
}

}  // namespace
