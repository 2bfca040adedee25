// The game menu and the quit question on the demo's menus: the situation
// the game menu shows, its keys and events (ending and aborting only over a
// running flight), and the quit question's keys and buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine/MemoryManager.h"
#include "engine/ui/MenuResource.h"
#include "engine/ui/SpaceflightMenu.h"
#include "game/flight/CSpaceflight.h"
#include "game/frontend/EscapeMenu.h"
#include "game/frontend/ExitMenu.h"
#include "game/frontend/OptionMenusFixture.h"
#include "game/frontend/OptionsScreen.h"
#include "game/mission/CampaignHooks.h"
#include "platform/win95/Wind.h"

namespace {

// Filled by the load opener that SetUp installs. That lambda captures nothing, so what it records
// has to live at namespace scope, and it outlasts a single test unless it is cleared.
std::vector<std::string> opened;

// A window standing for another screen on the stack.
class NamedWindow : public IoWin {
 public:
  // Adds nothing but a name, which is enough here: the simulator case gives it kSimulatorWindow
  // and expects the menu's situation to change.
  explicit NamedWindow(const char* name) : IoWin(name) {}
};

// Leaves load as the one opener set here, so a test that goes through other openers must install
// them itself.
class EscapeExitMenuTest : public OptionMenusFixture {
 protected:
  void SetUp() override {
    OptionMenusFixture::SetUp();
    opened.clear();
    // Reset comes before setOpener; the other way round it would wipe the load opener again.
    CampaignHooks::reset();
    CampaignHooks::setOpener(CampaignHooks::kLoadGame, [](int32_t) { opened.push_back("load"); });
  }
  void TearDown() override {
    CampaignHooks::reset();
    OptionMenusFixture::TearDown();
  }
  // Null both when the stack is empty and when another kind of window is on top, so callers assert
  // on it before using the result.
  static EscapeMenu* escapeOnTop() { return dynamic_cast<EscapeMenu*>(IoWinManager::stackTop()); }
};

TEST_F(EscapeExitMenuTest, TheGameMenuShowsItsSituation) {
  struct Case {
    bool inFlight;
    bool simulator;
    int32_t situation;
  };
  // The simulator window counts only in flight: without a flight the situation is 0 with or
  // without it, while in flight it turns 1 into 2.
  for (const Case& c : {Case{false, false, 0}, Case{true, false, 1}, Case{true, true, 2}, Case{false, true, 0}}) {
    SCOPED_TRACE(std::to_string(c.inFlight) + " " + std::to_string(c.simulator));
    NamedWindow* simulator = nullptr;
    if (c.simulator) {
      simulator = new (MM_HERE) NamedWindow(EscapeMenu::kSimulatorWindow);
      // A plain window has to be pushed by hand, while EscapeMenu puts itself on the stack when
      // constructed. Pushing this one first leaves the menu on top and the simulator window
      // already there when the menu is made.
      IoWinManager::push(simulator);
    }
    auto* menu = new (MM_HERE) EscapeMenu(c.inFlight);
    EXPECT_STREQ(topName(), "escape");
    ASSERT_NE(menu->getSituation(), nullptr);
    EXPECT_EQ(menu->getSituation()->getValue(), c.situation);
    EXPECT_EQ(EscapeMenu::situationFor(c.inFlight), c.situation);
    // An in-flight screen either way: the plaque holds its lines.
    EXPECT_EQ(SpaceflightMenu::getOpenMenuCount(), 1);
    delete menu;
    // Still null in the cases without a simulator, where delete does nothing.
    delete simulator;
  }
}

TEST_F(EscapeExitMenuTest, EscapeClosesTheGameMenuAndTheRoomsRunOnBelowIt) {
  struct Case {
    int32_t type;
    int32_t code;
    IoWinResult answer;
  };
  const Case cases[] = {
      {IWE_KEY_DOWN, EscapeMenu::kEscapeKey, IWR_DELETE_STOP},
      {IWE_KEY_UP, EscapeMenu::kEscapeKey, IWR_HANDLED},
      {IWE_KEY_DOWN, 30, IWR_HANDLED},
      {IWE_SHUTDOWN, 0, IWR_DELETE_PASS},
      {IWE_MOUSE_MOVED, 0, IWR_HANDLED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.code));
    auto* menu = new (MM_HERE) EscapeMenu(false);
    EXPECT_EQ(deliver(c.type, c.code), c.answer);
    // A delete answer means the window has already gone with the event, so only a menu that
    // answered IWR_HANDLED is still the test's to delete.
    if (c.answer == IWR_HANDLED) delete menu;
    EXPECT_EQ(IoWinManager::stackTop(), nullptr);
  }
  // Over the rooms the screen below keeps running; over a flight it stands.
  auto* rooms = new (MM_HERE) EscapeMenu(false);
  EXPECT_EQ(rooms->update(), IWR_PASS);
  delete rooms;
  auto* flight = new (MM_HERE) EscapeMenu(true);
  EXPECT_EQ(flight->update(), IWR_HANDLED);
  delete flight;
}

TEST_F(EscapeExitMenuTest, TheGameMenuActsOnItsEvents) {
  struct Case {
    int32_t event;
    bool closes;
    std::vector<std::string> opens;
    bool optionsOnTop;
    bool quits;
  };
  // The last row is an event number the menu does not know; it must leave everything as it was.
  const Case cases[] = {
      {EscapeMenu::kNothingEvent, false, {}, false, false},
      {EscapeMenu::kLoadEvent, true, {"load"}, false, false},
      {EscapeMenu::kOptionsEvent, false, {}, true, false},
      {EscapeMenu::kResumeEvent, true, {}, false, false},
      {EscapeMenu::kQuitEvent, false, {}, false, true},
      {12345, false, {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    // Both records outlive a row. The load row leaves "load" in the vector and the quit row raises
    // the quit flag, yet the rows after them expect neither.
    opened.clear();
    Wind::clearQuit();
    auto* menu = new (MM_HERE) EscapeMenu(false);
    menu->sendEvent(c.event, nullptr);
    EXPECT_EQ(menu->isClosing(), c.closes);
    EXPECT_EQ(opened, c.opens);
    EXPECT_EQ(Wind::quitFlag(), c.quits);
    if (c.optionsOnTop) {
      // The options open over the menu, which stays under them.
      EXPECT_STREQ(topName(), "optionsa");
      EXPECT_EQ(IoWinManager::stackTop()->getNext(), menu);
      // The options must go first, or the event delivered below would reach them instead of the
      // menu.
      delete IoWinManager::stackTop();
    }
    // A closing menu goes with the next event it is given.
    EXPECT_EQ(deliver(), c.closes ? IWR_DELETE_STOP : IWR_HANDLED);
    if (!c.closes) delete menu;
  }
}

// Ending the mission and aborting the flight act only while a flight runs:
// over the rooms, or once the flight has gone, they do nothing.
TEST_F(EscapeExitMenuTest, EndingAndAbortingNeedARunningFlight) {
  // With no flight at all, the inFlight = true pass stands for a flight that has gone since the
  // menu opened: the constructor's flag alone must not let the events act.
  ASSERT_EQ(CSpaceflight::getInstance(), nullptr);
  for (bool inFlight : {false, true}) {
    for (int32_t event : {EscapeMenu::kEndMissionEvent, EscapeMenu::kAbortEvent}) {
      SCOPED_TRACE(std::to_string(inFlight) + " " + std::to_string(event));
      auto* menu = new (MM_HERE) EscapeMenu(inFlight);
      EXPECT_FALSE(menu->flightRuns());
      menu->sendEvent(event, nullptr);
      EXPECT_FALSE(menu->isClosing());
      EXPECT_EQ(IoWinManager::stackTop(), menu);
      EXPECT_EQ(SpaceflightMenu::getOpenMenuCount(), 1);
      delete menu;
    }
  }
}

TEST_F(EscapeExitMenuTest, TheOpenersMakeTheMenus) {
  // SetUp's reset left these two openers out, so they are installed here. The number given to open
  // becomes the menu's in-flight flag.
  EscapeMenu::install();
  ExitMenu::install();
  EXPECT_TRUE(CampaignHooks::open(CampaignHooks::kEscapeMenu, 1));
  ASSERT_NE(escapeOnTop(), nullptr);
  EXPECT_TRUE(escapeOnTop()->isInFlight());
  delete IoWinManager::stackTop();
  EXPECT_TRUE(CampaignHooks::open(CampaignHooks::kEscapeMenu, 0));
  ASSERT_NE(escapeOnTop(), nullptr);
  EXPECT_FALSE(escapeOnTop()->isInFlight());
  delete IoWinManager::stackTop();
  EXPECT_TRUE(CampaignHooks::open(CampaignHooks::kExitMenu, 0));
  EXPECT_STREQ(topName(), ExitMenu::kWindowName);
}

TEST_F(EscapeExitMenuTest, TheQuitQuestionStaysOrQuits) {
  struct Case {
    int32_t event;
    bool closes;
    bool quits;
  };
  // Both answers close the question and only quitting raises the flag; event 1 is neither answer
  // and leaves it open.
  for (const Case& c : {Case{ExitMenu::kStayEvent, true, false}, Case{ExitMenu::kQuitEvent, true, true},
                        Case{1, false, false}}) {
    SCOPED_TRACE(c.event);
    Wind::clearQuit();
    auto* menu = new (MM_HERE) ExitMenu();
    EXPECT_STREQ(topName(), "exit menu");
    EXPECT_EQ(menu->update(), IWR_HANDLED);
    menu->sendEvent(c.event, nullptr);
    EXPECT_EQ(menu->isClosing(), c.closes);
    EXPECT_EQ(Wind::quitFlag(), c.quits);
    // The quit question goes with IWR_DELETE_PASS, where the game menu answers IWR_DELETE_STOP.
    EXPECT_EQ(deliver(), c.closes ? IWR_DELETE_PASS : IWR_HANDLED);
    if (!c.closes) delete menu;
    EXPECT_EQ(IoWinManager::stackTop(), nullptr);
  }
}

TEST_F(EscapeExitMenuTest, EscapeReleasedClosesTheQuitQuestion) {
  struct Case {
    int32_t type;
    int32_t code;
    IoWinResult answer;
  };
  // The reverse of the game menu: here the release closes, and the press is merely swallowed.
  const Case cases[] = {
      {IWE_KEY_UP, ExitMenu::kEscapeKey, IWR_DELETE_PASS},
      {IWE_KEY_DOWN, ExitMenu::kEscapeKey, IWR_HANDLED},
      {IWE_SHUTDOWN, 0, IWR_DELETE_PASS},
      {IWE_KEY_UP, 30, IWR_HANDLED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.code));
    auto* menu = new (MM_HERE) ExitMenu();
    EXPECT_EQ(deliver(c.type, c.code), c.answer);
    if (c.answer == IWR_HANDLED) delete menu;
    EXPECT_EQ(IoWinManager::stackTop(), nullptr);
    // Closing by key or by shutdown counts as staying, so the flag remains down in every row.
    EXPECT_FALSE(Wind::quitFlag());
  }
}

// The buttons' keys of the demo's menus reach the events.
TEST_F(EscapeExitMenuTest, TheDemoMenusKeysSendTheEvents) {
  // The quit question goes with the key that closes it.
  new (MM_HERE) ExitMenu();
  // One delivery both sends the stay event and deletes the window, which is why no pointer to it
  // is kept.
  EXPECT_EQ(deliver(IWE_CHARACTER, 's'), IWR_DELETE_PASS);
  EXPECT_FALSE(Wind::quitFlag());
  new (MM_HERE) ExitMenu();
  EXPECT_EQ(deliver(IWE_CHARACTER, 'q'), IWR_DELETE_PASS);
  EXPECT_TRUE(Wind::quitFlag());
  Wind::clearQuit();
  auto* menu = new (MM_HERE) EscapeMenu(false);
  // Over the rooms there is no abort key.
  deliver(IWE_CHARACTER, 'a');
  EXPECT_FALSE(menu->isClosing());
  deliver(IWE_CHARACTER, 'r');
  EXPECT_TRUE(menu->isClosing());
  // Unlike the quit question, the game menu is only marked as closing by its key; this further
  // event is what removes it.
  EXPECT_EQ(deliver(), IWR_DELETE_STOP);
}

TEST_F(EscapeExitMenuTest, AMenuWithoutItsSituationOrFileIsFatal) {
  // Only the variable's name changes, so the menu can still be found and it is the lookup of the
  // shared integer that fails.
  writeMenu("escape", replaced(databuild::demoEscapeMenuDescription(), "varGameSituation", "situation"));
  // EXPECT_EXIT runs the constructor in a child process, so the exit with code 1 does not end the
  // test run and no menu is left on this process's stack.
  EXPECT_EXIT(new (MM_HERE) EscapeMenu(false), testing::ExitedWithCode(1),
              "EscapeMenu::EscapeMenu - \\(DB\\) menu \"escape\" has no shared integer \"varGameSituation\"");
  std::filesystem::remove(at("menu/exit.iff"));
  EXPECT_EXIT(new (MM_HERE) ExitMenu(), testing::ExitedWithCode(1), "exit");
}

}  // namespace
