// The kill board: its rows from the pilot table and the mission's kill
// board list (order by kills, pages by squadron, the player's row and the
// entries it must leave out), and the screen over the demo's menu: the
// columns, paging, the page integer and how it closes.
#include "game/frontend/KillBoard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "databuild/DemoMenus.h"
#include "databuild/DemoViewers.h"
#include "databuild/PilotWriter.h"
#include "engine/ui/MenuListBox.h"
#include "engine/ui/MenuResource.h"
#include "game/mission/PilotTable.h"
#include "game/mission/StatisticsTracker.h"
#include "platform/win95/Sound.h"
#include "support/MenuFixture.h"

namespace {

class KillBoardTest : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    Sound::install();
    writeCallsigns();
    write("menu/killbord.iff", databuild::buildMenuFromDescription(databuild::demoKillBoardMenuDescription(),
                                                                  "killbord", databuild::demoMenuPictures()));
  }
  void TearDown() override {
    StatisticsTracker::remove();
    MenuFixture::TearDown();
    Sound::remove();
  }

  void writeCallsigns() const {
    databuild::LanguageSectionSource callsigns;
    callsigns.language = "English";
    callsigns.section = "Callsigns";
    for (int32_t i = 0; i < 100; ++i) callsigns.strings.push_back({"c" + std::to_string(i), 0, 0});
    write("language/callsign.eng", databuild::languageFile({callsigns}));
  }

  // Pilots 1 to count - 1 (squadron (n - 1) % 3, callsign n - 1) with the
  // kills given by pilot number, and a mission whose kill board is the list.
  void setUpMission(int32_t count, const std::vector<std::pair<int32_t, uint32_t>>& kills,
                    const std::vector<int32_t>& list, const std::vector<int32_t>& greyLances = {}) {
    databuild::PilotsSource pilots = databuild::numberedPilots(count - 1);
    for (const auto& [pilot, value] : kills) pilots.pilots[size_t(pilot - 1)].statistics[0] = value;
    write("pilots/pilots.iff", databuild::pilotsFile(pilots));
    PilotTable::load();
    databuild::MissionObjectivesSource mission;
    mission.killBoard = list;
    if (!greyLances.empty()) mission.rosters.push_back({1, greyLances});
    write("mission/m.iff", databuild::objectivesFile(mission));
    StatisticsTracker::startMission("m.mis");
  }

  static std::vector<int32_t> pilotsOf(const std::vector<KillBoard::Row>& rows) {
    std::vector<int32_t> pilots;
    for (const KillBoard::Row& row : rows) pilots.push_back(row.pilot);
    return pilots;
  }
  static std::vector<std::string> texts(const MenuListBox* box) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < box->getCount(); ++i) out.emplace_back(box->getText(i));
    return out;
  }
};

using KillBoardDeathTest = KillBoardTest;

// Rows go before the first row with fewer kills; the player (pilot 74) comes
// last among equals. Squadrons: pilot n flies with (n - 1) % 3, pilot 74
// with squadron 1.
TEST_F(KillBoardTest, RowsAreSortedByKillsAndFilteredByPage) {
  struct Case {
    const char* name;
    int32_t count;
    std::vector<std::pair<int32_t, uint32_t>> kills;
    std::vector<int32_t> list;
    int32_t page;
    std::vector<int32_t> pilots;
  };
  const Case cases[] = {
      {"equal kills keep the list order", 80, {{3, 5}, {5, 5}}, {3, 5}, KillBoard::kPageAll, {3, 5, 74}},
      {"more kills go above", 80, {{3, 5}, {5, 5}, {7, 6}}, {3, 5, 7}, KillBoard::kPageAll, {7, 3, 5, 74}},
      {"the player among equals comes last", 80, {{2, 1}, {74, 1}}, {2}, KillBoard::kPageAll, {2, 74}},
      {"the player above fewer kills", 80, {{2, 1}, {74, 4}}, {2}, KillBoard::kPageAll, {74, 2}},
      {"page 1001: squadron 2 only", 80, {{6, 2}}, {3, 4, 6, 8}, KillBoard::kPageSquadron2, {6, 3}},
      {"page 1000: squadron 0 only", 80, {}, {1, 2, 4}, KillBoard::kPageSquadron0, {1, 4}},
      {"page 1002: squadron 1 with the player", 80, {}, {1, 2, 5}, KillBoard::kPageSquadron1, {2, 5, 74}},
      {"entries outside the table are left out", 80, {}, {-1, 81, 500, 2}, KillBoard::kPageAll, {2, 74}},
      {"no pilot 74: no player row", 60, {}, {1, 2}, KillBoard::kPageAll, {1, 2}},
      {"an empty list: the player alone", 80, {}, {}, KillBoard::kPageAll, {74}},
  };
  for (const Case& c : cases) {
    // A file's list must lie within the table; the entries the board must
    // leave out come in later, as scripts set them.
    setUpMission(c.count, c.kills, std::vector<int32_t>(c.list.size(), 1));
    for (size_t i = 0; i < c.list.size(); ++i) ASSERT_TRUE(StatisticsTracker::setKillBoardEntry(int32_t(i), c.list[i]));
    EXPECT_EQ(pilotsOf(KillBoard::buildRows(c.page)), c.pilots) << c.name;
    StatisticsTracker::endMission();
    PilotTable::free();
  }
}

// The demo mission's list leaves the player out: the board adds that row
// itself, so the player shows once, named, among every demo pilot below.
TEST_F(KillBoardTest, TheDemoBoardShowsThePlayerOnce) {
  write("pilots/pilots.iff", databuild::pilotsFile(databuild::demoPilots()));
  PilotTable::load();
  write("mission/demo.iff", databuild::objectivesFile(databuild::demoObjectives()));
  StatisticsTracker::startMission("demo.mis");
  const std::vector<KillBoard::Row> rows = KillBoard::buildRows(KillBoard::kPageAll);
  ASSERT_EQ(rows.size(), 74u);
  std::vector<int32_t> pilots = pilotsOf(rows);
  std::sort(pilots.begin(), pilots.end());
  for (size_t i = 0; i < pilots.size(); ++i) EXPECT_EQ(pilots[i], int32_t(i) + 1) << i;
  for (const KillBoard::Row& row : rows) EXPECT_EQ(row.player, row.pilot == KillBoard::kPlayerPilot) << row.pilot;

  auto* board = new (MM_HERE) KillBoard;
  const std::vector<std::string> names = texts(board->getNames());
  EXPECT_EQ(names.size(), 74u);
  EXPECT_EQ(std::count(names.begin(), names.end(), std::string(KillBoard::kPlayerCallsign)), 1);
  delete board;
  PilotTable::free();
}

TEST_F(KillBoardTest, PagesAndSquadrons) {
  struct Case {
    int32_t id;
    bool page;
    int32_t squadron;
  };
  const Case cases[] = {{100, true, -1}, {1000, true, 0}, {1001, true, 2}, {1002, true, 1},
                        {999, false, -1}, {1003, false, -1}, {500, false, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(KillBoard::isPage(c.id), c.page) << c.id;
    EXPECT_EQ(KillBoard::pageSquadron(c.id), c.squadron) << c.id;
  }
}

TEST_F(KillBoardTest, TheBoardShowsTheColumnsOfItsPage) {
  setUpMission(80, {{3, 5}, {6, 2}, {7, 6}}, {3, 6, 7});
  auto* board = new (MM_HERE) KillBoard;
  EXPECT_EQ(IoWinManager::stackTop(), board);
  EXPECT_EQ(Wind::cursorMode(), 3);
  EXPECT_EQ(board->getCurrentPage(), KillBoard::kPageAll);
  EXPECT_EQ(texts(board->getNames()), (std::vector<std::string>{"c6", "c2", "c5", "Corvin"}));
  EXPECT_EQ(texts(board->getStatus()), (std::vector<std::string>{"Alive", "Alive", "Alive", "Alive"}));
  EXPECT_EQ(texts(board->getKills()), (std::vector<std::string>{"6", "5", "2", "0"}));
  // Few rows: nothing to page; no Grey Lances in the rosters.
  EXPECT_EQ(board->findSharedInt("currentPage")->getValue(), 0);
  EXPECT_EQ(board->findSharedInt("greyLancesAvailable")->getValue(), 0);

  board->sendEvent(KillBoard::kPageSquadron2, nullptr);
  EXPECT_EQ(board->getCurrentPage(), KillBoard::kPageSquadron2);
  EXPECT_EQ(texts(board->getNames()), (std::vector<std::string>{"c2", "c5"}));
  board->sendEvent(KillBoard::kPageAll, nullptr);
  EXPECT_EQ(board->getNames()->getCount(), 4);
}

TEST_F(KillBoardTest, LongBoardsPageByAScreenfulPlusOne) {
  std::vector<int32_t> list;
  for (int32_t pilot = 1; pilot <= 73; ++pilot) list.push_back(pilot);
  setUpMission(80, {}, list, {2, 5});
  auto* board = new (MM_HERE) KillBoard;
  MenuListBox* names = board->getNames();
  ASSERT_GT(names->getVisibleRows(), 0);
  ASSERT_GT(names->getCount(), names->getVisibleRows());
  EXPECT_EQ(board->findSharedInt("currentPage")->getValue(), 1);
  EXPECT_EQ(board->findSharedInt("greyLancesAvailable")->getValue(), 1);
  EXPECT_EQ(names->getFirstVisibleIndex(), 0);

  board->sendEvent(KillBoard::kEventPageDown, nullptr);
  const int32_t step = names->getVisibleRows() + 1;
  EXPECT_EQ(names->getFirstVisibleIndex(), step);
  EXPECT_EQ(board->getStatus()->getFirstVisibleIndex(), step);
  EXPECT_EQ(board->getKills()->getFirstVisibleIndex(), step);
  board->sendEvent(KillBoard::kEventPageUp, nullptr);
  EXPECT_EQ(names->getFirstVisibleIndex(), 0);
  board->sendEvent(KillBoard::kEventPageUp, nullptr);
  EXPECT_EQ(names->getFirstVisibleIndex(), 0);
  // A refill goes back to the top.
  board->sendEvent(KillBoard::kEventPageDown, nullptr);
  board->sendEvent(KillBoard::kPageSquadron0, nullptr);
  EXPECT_EQ(names->getFirstVisibleIndex(), 0);
}

TEST_F(KillBoardTest, EscapeAndCloseEndTheBoardAndShutdownPassesOn) {
  setUpMission(80, {}, {1});
  struct Case {
    const char* name;
    int32_t type;
    int32_t code;
    IoWinResult result;
  };
  const Case cases[] = {
      {"another character", IWE_CHARACTER, 'a', IWR_HANDLED},
      {"shutdown", IWE_SHUTDOWN, 0, IWR_DELETE_PASS},
      {"a key", IWE_KEY_DOWN, 1, IWR_HANDLED},
  };
  for (const Case& c : cases) {
    auto* board = new (MM_HERE) KillBoard;
    EXPECT_EQ(send(board, c.type, c.code), c.result) << c.name;
    delete board;
  }
  // A typed Esc closes the board with the rest of its keystroke: the key's
  // down event, which would open the game menu in the room below, ends there.
  auto* escaped = new (MM_HERE) KillBoard;
  EXPECT_EQ(send(escaped, IWE_CHARACTER, 27), IWR_HANDLED);
  EXPECT_TRUE(escaped->isClosing());
  EXPECT_EQ(send(escaped, IWE_KEY_DOWN, 1), IWR_DELETE_STOP);
  delete escaped;
  auto* board = new (MM_HERE) KillBoard;
  board->sendEvent(KillBoard::kEventClose, nullptr);
  EXPECT_TRUE(board->isClosing());
  EXPECT_EQ(send(board, IWE_MOUSE_MOVED), IWR_DELETE_STOP);
  board->reset();
  EXPECT_FALSE(board->isClosing());
  EXPECT_EQ(board->getNames(), nullptr);
}

TEST_F(KillBoardDeathTest, AMenuWithoutItsWidgetsIsFatal) {
  setUpMission(80, {}, {1});
  write("menu/killbord.iff",
        databuild::buildMenuFromDescription("ELEM killbord { children { LBOX listboxNames { rect 0 0 100 100 NEXT 0 } } }",
                                            "killbord", {}));
  EXPECT_EXIT(new (MM_HERE) KillBoard, testing::ExitedWithCode(1), "has no list box \"listboxStatus\"");
}

}  // namespace
