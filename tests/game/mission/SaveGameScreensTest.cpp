// The saved-game screens on the demo campaign: the save screen (typing,
// picking, confirming, deleting), the load and history screens (loading,
// deleting) and the main terminal's slots, with the demo's own menu files.
// The widgets are driven as their events reach the screen: a row selected
// in a column and the column's id sent, a button's id sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "databuild/DemoMenus.h"
#include "databuild/DemoRooms.h"
#include "databuild/DemoSaveMenus.h"
#include "databuild/ScriptAssembler.h"
#include "engine/ui/MenuListBox.h"
#include "engine/ui/MenuResource.h"
#include "engine/ui/MenuSliderBar.h"
#include "engine/ui/MenuText.h"
#include "engine/ui/MenuTextEdit.h"
#include "game/frontend/DeveloperScreens.h"
#include "game/frontend/HistoryScreen.h"
#include "game/frontend/LoadGameMenu.h"
#include "game/frontend/SaveGameList.h"
#include "game/frontend/SaveGameMenu.h"
#include "game/mission/CGFProgram.h"
#include "game/mission/CampaignFixture.h"
#include "game/mission/MainTerminal.h"
#include "host/Files.h"

namespace {

// Walks the window stack from the top and returns the first window of that name, or null, which
// the tests read as "the screen is closed". Unnamed windows are skipped first, because building a
// std::string from a null pointer is undefined.
IoWin* findWindow(const char* name) {
  for (IoWin* window = IoWinManager::stackTop(); window != nullptr; window = window->getNext())
    if (window->getName() != nullptr && std::string(window->getName()) == name) return window;
  return nullptr;
}

class SaveGameScreensTest : public CampaignFixture {
 protected:
  // The menu files have to be on disk before a test builds a screen, and the demo needs three
  // frames before its mission runs. Without a mission CMcp::saveGame refuses, so the fixture stops
  // here when there is none.
  void SetUp() override {
    CampaignFixture::SetUp();
    write("menu/save.iff",
          databuild::buildMenuFromDescription(databuild::demoSaveMenuDescription(), "save", pictures()));
    write("menu/load.iff",
          databuild::buildMenuFromDescription(databuild::demoLoadMenuDescription(), "load", pictures()));
    write("menu/history.iff",
          databuild::buildMenuFromDescription(databuild::demoHistoryMenuDescription(), "history", pictures()));
    writeDemoCampaign();
    new (MM_HERE) CMcp("demo", true);
    frames(3);
    ASSERT_NE(mission(), nullptr);
  }
  // Builds the picture set the three menu files share. The list's bar reuses the demo's vertical
  // slider picture under the name 'listbar', and at() throws if a demo picture is missing.
  static databuild::MenuPictures pictures() {
    databuild::MenuPictures all = databuild::demoMenuPictures();
    return {{"button", all.at("button")},
            {"smallbutton", all.at("smallbutton")},
            {"listbar", all.at("vslider")},
            databuild::demoMenuCursorPicture()};
  }

  // The games the columns show, first to last, each "name date time".
  static std::vector<std::string> names(const SaveGameColumns& columns) {
    // Read from the names column alone, so tests compare plain names such as 'first' and need not
    // know the time of saving.
    std::vector<std::string> rows;
    for (int32_t i = 0; i < columns.names->getCount(); ++i) rows.push_back(columns.names->getText(i));
    return rows;
  }
  static bool listed(const SaveGameColumns& columns, const std::string& name) {
    for (const std::string& row : names(columns))
      if (row == name) return true;
    return false;
  }
  // A row picked by a click in a column: the column selects, then sends 500.
  template <typename Screen>
  static void pick(Screen* screen, MenuListBox* column, const std::string& name) {
    // The row is looked up by name and then used in whichever column was clicked, which works
    // because the three columns list the games in the same order. A failed ASSERT leaves this
    // helper, not the calling test.
    const int32_t row = screen->getColumns().names->findIndex(name.c_str());
    ASSERT_GE(row, 0) << name;
    column->select(row);
    screen->sendEvent(SaveGameColumns::kSelectionChanged, column);
  }
  // The player types the name and presses Enter.
  static void type(SaveGameMenu* screen, const char* name) {
    // The text is set directly and the event sent by hand, so no key presses pass through the edit
    // field.
    screen->getEditField()->setText(name);
    screen->sendEvent(SaveGameMenu::kSaveRequested, screen->getEditField());
  }
  // The menu's shared integer 'verifyMenu' is 1 while the confirmation panel shows and 0
  // otherwise.
  static int32_t verify(MenuElement* screen) { return screen->findSharedInt("verifyMenu")->getValue(); }

  // Uses the game's own save path, which also accepts names like 'autosave' that the player may
  // not use.
  void saveAs(const char* name) { ASSERT_TRUE(CMcp::saveGame(name)) << name; }
};

TEST_F(SaveGameScreensTest, SavingUnderANewNameAsksNothingAndListsTheGame) {
  auto* screen = new (MM_HERE) SaveGameMenu;
  EXPECT_EQ(screen->getColumns().names->getCount(), 0);
  screen->update();
  EXPECT_EQ(screen->findSharedInt("deleteButtonDisabled")->getValue(), 1);
  type(screen, "first");
  // No game has this name yet, so the panel stays down and the file is there as soon as the event
  // has been handled.
  EXPECT_EQ(verify(screen), 0);
  EXPECT_TRUE(exists("first.wsg"));
  ASSERT_EQ(names(screen->getColumns()), std::vector<std::string>{"first"});
  EXPECT_NE(screen->getColumns().dates->getText(0), nullptr);
  EXPECT_NE(screen->getColumns().times->getText(0), nullptr);
  // The texts go back to the menu file's.
  EXPECT_STREQ(screen->getEditField()->getText(), "New game");
  EXPECT_STREQ(screen->getLabel()->getText(), "New game");
}

// Typed text is Windows-1252 bytes: the name's bytes are the file's.
TEST_F(SaveGameScreensTest, ATypedNameKeepsItsWindows1252Bytes) {
  auto* screen = new (MM_HERE) SaveGameMenu;
  EXPECT_TRUE(screen->getEditField()->isAllowed(0xE9));
  type(screen, "caf\xe9");
  EXPECT_TRUE(exists("caf\xe9.wsg"));
  EXPECT_EQ(names(screen->getColumns()), std::vector<std::string>{"caf\xe9"});
}

TEST_F(SaveGameScreensTest, AnExistingNameIsConfirmedThenOverwritten) {
  saveAs("second");
  const auto before = bytesOf("second.wsg");
  // Changes the state between the two saves. Otherwise an overwritten file could hold the same
  // bytes as before, and the comparison at the end would prove nothing.
  CMcp::setFlagValue(crcString("Visits"), 77);
  auto* screen = new (MM_HERE) SaveGameMenu;
  // The file system matches names in any case.
  type(screen, "SECOND");
  // The request has only raised the panel; the old file must stay untouched until kSave confirms.
  EXPECT_EQ(verify(screen), 1);
  EXPECT_EQ(bytesOf("second.wsg"), before);
  // Scrolling while the panel shows moves nothing.
  screen->getColumns().bar->setPosition(0.5f);
  // The bar was pushed to 0.5 by hand; the screen must put it back to where the names column
  // really stands.
  screen->sendEvent(SaveGameColumns::kScrollBarMoved, screen->getColumns().bar);
  EXPECT_EQ(screen->getColumns().bar->getPosition(), screen->getColumns().names->getScrollPosition());
  screen->sendEvent(SaveGameMenu::kSave, screen);
  EXPECT_EQ(verify(screen), 0);
  EXPECT_NE(bytesOf("second.wsg"), before);
  // One row means that 'SECOND' replaced 'second' and did not become a second game.
  EXPECT_EQ(screen->getColumns().names->getCount(), 1);
}

// Picking a game and saving: the new file first, the picked one deleted
// only when the save succeeded under another name (case folded).
struct PickCase {
  const char* typed;
  // Also tells whether the typed name gets as far as the confirmation: a refused name never raises
  // the panel.
  bool saved;
  std::vector<const char*> files;  // the saved games afterwards
};

class SaveOverPickedTest : public SaveGameScreensTest, public testing::WithParamInterface<PickCase> {};

// Traced for 'renamed': 'picked' and 'other' exist, the save writes 'renamed.wsg', then
// 'picked.wsg' goes, which leaves two files. For 'Picked' the name is the same with case folded,
// so nothing is deleted and the file keeps its old spelling.
TEST_P(SaveOverPickedTest, ThePickedGameGoesOnlyAfterASuccessfulSaveUnderAnotherName) {
  saveAs("picked");
  saveAs("other");
  auto* screen = new (MM_HERE) SaveGameMenu;
  // Clicked in the dates column, to show that the game's name is found from a column other than
  // its own.
  pick(screen, screen->getColumns().dates, "picked");
  EXPECT_STREQ(screen->getReplacedName(), "picked");
  EXPECT_STREQ(screen->getEditField()->getText(), "picked");
  EXPECT_TRUE(screen->getEditField()->isEditing());
  // The pick has put the field into editing, so the test ends that before it sets a new text.
  screen->getEditField()->endEdit();
  // The three columns are on the picked game's row.
  EXPECT_EQ(screen->getColumns().names->getSelectedIndex(), screen->getColumns().dates->getSelectedIndex());
  EXPECT_EQ(screen->getColumns().times->getSelectedIndex(), screen->getColumns().dates->getSelectedIndex());

  type(screen, GetParam().typed);
  if (GetParam().saved) {
    // A picked game always asks.
    EXPECT_EQ(verify(screen), 1);
    screen->sendEvent(SaveGameMenu::kSave, screen);
  }
  std::vector<std::string> files;
  for (const host::ListedFile& file : host::listDataFiles(directory.string().c_str(), ".wsg"))
    files.push_back(file.name);
  // Sorted because the order of the directory listing is not part of the test; the table's file
  // names are in sorted order too.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, std::vector<std::string>(GetParam().files.begin(), GetParam().files.end()));
  // A successful save forgets the picked game, while a refused one keeps it so that the player can
  // try another name.
  EXPECT_EQ(screen->getReplacedName() == nullptr, GetParam().saved);
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveOverPickedTest,
                         testing::Values(PickCase{"renamed", true, {"other.wsg", "renamed.wsg"}},
                                         PickCase{"Picked", true, {"other.wsg", "picked.wsg"}},
                                         // Refused: told on the plaque, nothing written, the pick kept.
                                         PickCase{"bad/name", false, {"other.wsg", "picked.wsg"}},
                                         PickCase{"autosave", false, {"other.wsg", "picked.wsg"}}));

TEST_F(SaveGameScreensTest, AFailedSaveKeepsThePickedGame) {
  saveAs("picked");
  auto* screen = new (MM_HERE) SaveGameMenu;
  pick(screen, screen->getColumns().names, "picked");
  screen->getEditField()->endEdit();
  // The name passes, but a directory stands where its file would go.
  std::filesystem::create_directories(directory / "elsewhere.wsg");
  // The name goes straight into the label and kSave follows, which skips the typing step. The edit
  // field still reads 'picked', so saving under its text would have succeeded and cleared the
  // pick.
  screen->getLabel()->setText("elsewhere");
  screen->sendEvent(SaveGameMenu::kSave, screen);
  EXPECT_TRUE(exists("picked.wsg"));
  EXPECT_TRUE(std::filesystem::is_directory(directory / "elsewhere.wsg"));
  // The new file is written before the picked one is deleted, so a failed write costs the player
  // nothing.
  EXPECT_STREQ(screen->getReplacedName(), "picked");
}

TEST_F(SaveGameScreensTest, ALeadingBlankIsClearedAtTheNextFrame) {
  auto* screen = new (MM_HERE) SaveGameMenu;
  // A leading blank empties the whole text, so ' x' becomes '' and not 'x', and the label follows.
  // A trailing blank as in 'x ' stays, since the player may be about to type another word.
  screen->getEditField()->setText(" x");
  screen->update();
  EXPECT_STREQ(screen->getEditField()->getText(), "");
  EXPECT_STREQ(screen->getLabel()->getText(), "");
  screen->getEditField()->setText("x ");
  screen->update();
  EXPECT_STREQ(screen->getEditField()->getText(), "x ");
}

TEST_F(SaveGameScreensTest, TheGamesOwnSavesAreNotOfferedForSavingButLoadAndCannotBeDeleted) {
  saveAs("autosave");
  saveAs("replay");
  saveAs("mine");
  auto* save = new (MM_HERE) SaveGameMenu;
  EXPECT_EQ(names(save->getColumns()), std::vector<std::string>{"mine"});
  // The close event and one frame take the save screen down before the load screen is built.
  save->sendEvent(SaveGameMenu::kClose, save);
  frames(1);

  auto* load = new (MM_HERE) LoadGameMenu;
  // The same three files give one row on the save screen and three here, where the first row is
  // selected from the start.
  EXPECT_EQ(load->getColumns().names->getCount(), 3);
  EXPECT_EQ(load->getColumns().names->getSelectedIndex(), 0);
  pick(load, load->getColumns().names, "autosave");
  load->sendEvent(LoadGameMenu::kDelete, load);
  EXPECT_TRUE(exists("autosave.wsg"));
  // The file's survival alone could also mean that the event was never handled; the logged refusal
  // shows that it was.
  EXPECT_NE(host::debugCapture().find("cannot delete 'autosave'"), std::string::npos);
  pick(load, load->getColumns().times, "replay");
  load->sendEvent(LoadGameMenu::kDelete, load);
  EXPECT_TRUE(exists("replay.wsg"));
  // Loading it is allowed.
  load->sendEvent(LoadGameMenu::kLoad, load);
  EXPECT_TRUE(load->isClosing());
  EXPECT_NE(host::debugCapture().find("enters state"), std::string::npos);
  // The load runs in the series controller over the next frames, so the mission is looked at only
  // after these.
  frames(10);
  EXPECT_NE(mission(), nullptr);
}

TEST_F(SaveGameScreensTest, DeletingOnTheLoadScreenSelectsTheNewestLeftOnHistoryNothing) {
  // The order matters: the newest game is listed first, so after 'two' is deleted row 0 is
  // 'three'.
  for (const char* name : {"one", "two", "three"}) saveAs(name);
  auto* load = new (MM_HERE) LoadGameMenu;
  pick(load, load->getColumns().names, "two");
  // The menu's ask event only raises the panel; kDelete is what removes the file and lowers the
  // panel again.
  load->sendEvent(databuild::kDemoAskDeleteEvent, load);
  EXPECT_EQ(verify(load), 1);
  load->sendEvent(LoadGameMenu::kDelete, load);
  EXPECT_EQ(verify(load), 0);
  EXPECT_FALSE(exists("two.wsg"));
  EXPECT_EQ(load->getColumns().names->getCount(), 2);
  EXPECT_EQ(load->getColumns().names->getSelectedIndex(), 0);
  EXPECT_EQ(load->getColumns().times->getSelectedIndex(), 0);
  EXPECT_EQ(load->getColumns().names->getScrollPosition(), 0.0f);
  load->sendEvent(LoadGameMenu::kClose, load);
  frames(1);

  auto* history = new (MM_HERE) HistoryScreen;
  EXPECT_STREQ(history->getName(), "history");
  // 'one' and 'three' are left at this point. Deleting 'one' leaves a single row, and unlike the
  // load screen the history screen ends with no selection, index -1.
  pick(history, history->getColumns().names, "one");
  history->sendEvent(LoadGameMenu::kDelete, history);
  EXPECT_FALSE(exists("one.wsg"));
  EXPECT_EQ(names(history->getColumns()), std::vector<std::string>{"three"});
  EXPECT_EQ(history->getColumns().names->getSelectedIndex(), -1);
}

// A click past a column's last row clears it: it takes its neighbour's row
// (name from date, date from time, time from name).
TEST_F(SaveGameScreensTest, AClearedColumnTakesItsNeighboursRow) {
  for (const char* name : {"a", "b", "c"}) saveAs(name);
  auto* load = new (MM_HERE) LoadGameMenu;
  const SaveGameColumns& columns = load->getColumns();
  // 'b' is the middle row whether the list runs forwards or backwards, so it cannot be mistaken
  // for the default selection of row 0.
  pick(load, columns.times, "b");
  const int32_t row = columns.names->findIndex("b");
  // One column is cleared per pass while the other two still hold the row. The checks at the end
  // of a pass also make sure that the next one starts with the three columns in step.
  for (MenuListBox* column : {columns.names, columns.dates, columns.times}) {
    column->clearSelection();
    load->sendEvent(SaveGameColumns::kSelectionChanged, column);
    EXPECT_EQ(columns.names->getSelectedIndex(), row);
    EXPECT_EQ(columns.dates->getSelectedIndex(), row);
    EXPECT_EQ(columns.times->getSelectedIndex(), row);
  }
}

TEST_F(SaveGameScreensTest, WithNoGameTheLoadScreenDisablesDeleteAndLoadOnlyCloses) {
  auto* load = new (MM_HERE) LoadGameMenu;
  EXPECT_EQ(load->getColumns().names->getCount(), 0);
  EXPECT_EQ(load->findSharedInt("deleteButtonDisabled")->getValue(), 1);
  // With no row to load the event just closes the screen. The missing 'refused' in the log shows
  // that no load was tried with an empty choice.
  load->sendEvent(LoadGameMenu::kLoad, load);
  EXPECT_TRUE(load->isClosing());
  frames(2);
  EXPECT_EQ(host::debugCapture().find("refused"), std::string::npos);
  EXPECT_EQ(findWindow("load"), nullptr);
}

TEST_F(SaveGameScreensTest, EscapeClosesTheScreensAlsoWhileVerifying) {
  saveAs("kept");
  for (int i = 0; i < 3; ++i) {
    MenuElement* screen = i == 0   ? static_cast<MenuElement*>(new (MM_HERE) SaveGameMenu)
                          : i == 1 ? static_cast<MenuElement*>(new (MM_HERE) LoadGameMenu)
                                   : static_cast<MenuElement*>(new (MM_HERE) HistoryScreen);
    // Copied, because the window that owns the name may be gone once the frame has run.
    const std::string name = screen->getName();
    // Set by hand, so that the three screens show their panel without a game being picked first.
    screen->findSharedInt("verifyMenu")->setValue(1);
    IoWinManager::postEvent(IWE_KEY_DOWN)->code = kEscapeKey;
    frames(1);
    EXPECT_EQ(findWindow(name.c_str()), nullptr) << name;
  }
}

// Two installs serve three screens: the history hook is opened here without an install of its own.
// A window is deleted after its check, so it does not stay on the stack under the next one.
TEST_F(SaveGameScreensTest, TheHooksOpenTheScreens) {
  SaveGameMenu::install();
  LoadGameMenu::install();
  for (auto [screen, name] : {std::pair{CampaignHooks::kSaveGame, "save"}, std::pair{CampaignHooks::kLoadGame, "load"},
                              std::pair{CampaignHooks::kHistory, "history"}}) {
    EXPECT_TRUE(CampaignHooks::open(screen, 0));
    ASSERT_NE(findWindow(name), nullptr) << name;
    delete findWindow(name);
  }
}

// The names the scripts give the commands without names of their own.
TEST_F(SaveGameScreensTest, TheBarsTerminalsOpenTheScreens) {
  EXPECT_EQ(databuild::scriptCommandWord("GF_SaveGame", 0), CGFProgram::kSaveGame);
  EXPECT_EQ(databuild::scriptCommandWord("GF_LoadGame", 0), CGFProgram::kLoadGame);
  EXPECT_EQ(databuild::scriptCommandWord("GF_History", 0), CGFProgram::kHistory);
  SaveGameMenu::install();
  LoadGameMenu::install();
  // The terminals stand behind the bar door, so this click has to come before the clicks on their
  // hotspots.
  clickHotspot(databuild::kDemoBarDoorHotspot);
  for (auto [hotspot, name] :
       {std::pair{databuild::kDemoSaveHotspot, "save"}, std::pair{databuild::kDemoLoadHotspot, "load"},
        std::pair{databuild::kDemoHistoryHotspot, "history"}}) {
    clickHotspot(hotspot, 1);
    IoWin* screen = findWindow(name);
    ASSERT_NE(screen, nullptr) << name;
    delete screen;
  }
}

using SaveGameScreensDeathTest = SaveGameScreensTest;

// Googletest runs suites whose names end in DeathTest before the others. EXPECT_DEATH runs its
// statement in a child process, so the fatal exit does not end this test and a second menu can be
// tried.
TEST_F(SaveGameScreensDeathTest, AMenuFileWithoutANamedWidgetIsFatal) {
  std::string text = databuild::demoLoadMenuDescription();
  const std::string column = "LBOX dateListbox";
  text.replace(text.find(column), column.size(), "LBOX otherListbox");
  write("menu/load.iff", databuild::buildMenuFromDescription(text, "load", pictures()));
  EXPECT_DEATH(new (MM_HERE) LoadGameMenu, "no widget 'dateListbox'");
  // The integer renamed wherever the file names it.
  std::string save = databuild::demoSaveMenuDescription();
  const std::string integer = "deleteButtonDisabled";
  // The search starts from the beginning again after a replacement and still ends, because the new
  // word does not contain the old one.
  for (size_t at = save.find(integer); at != std::string::npos; at = save.find(integer))
    save.replace(at, integer.size(), "otherInteger");
  write("menu/save.iff", databuild::buildMenuFromDescription(save, "save", pictures()));
  EXPECT_DEATH(new (MM_HERE) SaveGameMenu, "save' has no shared integer 'deleteButtonDisabled'");
}

// --- the main terminal ---

// The popup debug menu's item opens it; a start mission is always named
// by default, so it closes at its first update.
TEST_F(SaveGameScreensTest, TheTerminalIsDoneUnderTheDefaultStartOptions) {
  // The terminal counts as done from its creation here, yet its window stays until the next frame,
  // which is why it can still be found.
  DeveloperScreens::open(DeveloperScreens::kMainTerminal);
  auto* terminal = dynamic_cast<MainTerminal*>(findWindow(MainTerminal::kWindowName));
  ASSERT_NE(terminal, nullptr);
  EXPECT_TRUE(terminal->isDone());
  frames(1);
  EXPECT_EQ(findWindow(MainTerminal::kWindowName), nullptr);
}

TEST_F(SaveGameScreensTest, TheTerminalSavesToSlotThreeAndLoadsItBack) {
  // The default start mission would finish the terminal at once, as the test above shows, so the
  // option is changed before it is built.
  gameOptions.mission = "";
  auto* terminal = new (MM_HERE) MainTerminal;
  ASSERT_FALSE(terminal->isDone());
  // rfind with position 0 can match only at the very start, so this is a test for a prefix.
  EXPECT_EQ(terminal->text().rfind("LOAD/SAVE MENU\n\n\n[L] - Load", 0), 0u);
  struct Step {
    int32_t key;
    int32_t mode;
  };
  // S, Escape back, an unknown key, S again, 3.
  for (Step step : {Step{MainTerminal::kSaveKey, MainTerminal::kChooseSave}, Step{kEscapeKey, MainTerminal::kMenu},
                    Step{44, MainTerminal::kMenu}, Step{MainTerminal::kSaveKey, MainTerminal::kChooseSave}}) {
    // The steps end in kChooseSave, which the digit below depends on. Escape takes the terminal
    // back to its menu, and key 44 leaves it there.
    pressAndRun(step.key, 1);
    EXPECT_EQ(terminal->getMode(), step.mode) << step.key;
  }
  EXPECT_NE(terminal->text().find("3  free\n"), std::string::npos);
  // The digit keys count up from the key for 1, so adding 2 gives digit 3 and with it slot 3, the
  // file '00000003.wsg'.
  pressAndRun(MainTerminal::kFirstDigitKey + 2, 1);
  EXPECT_EQ(terminal->getMode(), MainTerminal::kMenu);
  EXPECT_TRUE(exists("00000003.wsg"));
  EXPECT_TRUE(terminal->isInUse(3));
  EXPECT_FALSE(terminal->isInUse(2));
  pressAndRun(MainTerminal::kLoadKey, 1);
  EXPECT_NE(terminal->text().find("Press the number of the savegame slot to load\n"), std::string::npos);
  // The same slot read '3  free' before the save, so the list is made anew from the files.
  EXPECT_NE(terminal->text().find("3  in use\n"), std::string::npos);
  pressAndRun(MainTerminal::kFirstDigitKey + 2, 1);
  // Choosing a filled slot closes the terminal; the load itself needs the frames that follow.
  EXPECT_EQ(findWindow(MainTerminal::kWindowName), nullptr);
  frames(10);
  EXPECT_NE(mission(), nullptr);
  EXPECT_EQ(MainTerminal::slotName(9), "00000009");
}

}  // namespace
