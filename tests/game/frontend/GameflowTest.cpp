// The gameflow screen: the fixed room step, the room's input and the stand-in
// keys of a screen without a room.
#include "game/frontend/Gameflow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "databuild/BitmapWriter.h"
#include "engine/engine/FileName.h"
#include "engine/graphics/Bitmap.h"
#include "engine/ui/CHotspot.h"
#include "engine/ui/CRoom.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "game/mission/CampaignHooks.h"
#include "game/mission/MissionClock.h"
#include "platform/win95/Wind.h"
#include "support/MenuFixture.h"

namespace {

// The lambdas set in SetUp() capture nothing, so the counts live at namespace scope. They outlive
// a test, which is why SetUp() zeroes them each time.
int evaluations = 0;
int clicks = 0;
int exitMenus = 0;

// A hotspot program that counts its runs (or nothing).
class CountingProgram : public HotspotProgram {
 public:
  explicit CountingProgram(int* counter) : counter(counter) {}
  bool holdsCode() const override { return true; }
  void reset() override {}
  bool run() override {
    // A null counter makes a program that still answers true but leaves no trace, so hotspots a
    // test doesn't watch need no class of their own.
    if (counter != nullptr) ++*counter;
    return true;
  }

 private:
  int* counter;
};

// Supplies what the screen needs before it gets a room: the two cursor files, a program factory
// whose programs only count, and an opener for the quit question. Tests then build a Gameflow,
// call threeHotspots(), feed events straight to the screen and let passFrame() and update() run
// room steps. The counters show which steps and clicks reached the hotspots.
class GameflowTest : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    evaluations = 0;
    clicks = 0;
    exitMenus = 0;
    writeCursor(Gameflow::kNormalCursor, 1);
    writeCursor(Gameflow::kHoverCursor, 2);
    // The factory must be in place before a test builds its room, since the programs it returns
    // are the only source of the evaluation and click counts.
    CHotspot::setProgramFactory([](CHotspot* hotspot, CHotspot::Program which) -> HotspotProgram* {
      // Only the first hotspot's evaluation counts, so one room step is one
      // count; every click counts.
      if (which == CHotspot::kEvaluate && hotspot->getId() == 0) return new CountingProgram(&evaluations);
      // Every hotspot's click program shares one counter, so a click on the wrong hotspot is
      // counted too. The evaluations of hotspots 1 and 2 land here as well and get the null
      // counter.
      return new CountingProgram(which == CHotspot::kClick ? &clicks : nullptr);
    });
    CampaignHooks::setOpener(CampaignHooks::kExitMenu, [](int32_t) { ++exitMenus; });
  }
  void TearDown() override {
    // The openers write to variables of this file, so they are dropped here rather than left for
    // the next test.
    CampaignHooks::reset();
    MenuFixture::TearDown();
    CHotspot::setProgramFactory(nullptr);
  }

  // Writes a single-frame bitmap of one colour. With the palette below, colour 1 (the normal
  // cursor) is white and colour 2 (the hover cursor) is red.
  void writeCursor(const char* name, uint16_t colour) const {
    databuild::BitmapSource source;
    databuild::BitmapFrameSource frame;
    frame.width = 2;
    frame.height = 2;
    // One palette index per pixel: 2 x 2 = 4, so this count has to follow the width and height
    // above.
    frame.pixels.assign(4, colour);
    frame.palette.colors = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}};
    source.frames.push_back(frame);
    write(std::string("gameflow/") + name + ".iff", databuild::bitmapFile(source));
  }
  // The corners go in around the outline, not in Z order, and their number matches the 4 given to
  // the constructor. update() comes after the last one, once the shape is complete.
  static CHotspot* square(int32_t id, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    auto* hotspot = new CHotspot(id, 4);
    hotspot->addVertex(x0, y0);
    hotspot->addVertex(x1, y0);
    hotspot->addVertex(x1, y1);
    hotspot->addVertex(x0, y1);
    hotspot->update();
    return hotspot;
  }
  // A room of three hotspots side by side, given to the screen.
  static CRoom* threeHotspots() {
    // The squares leave gaps between them, and the tests rely on the coordinates: (150, 160) lies
    // in hotspot 0, (350, 160) in hotspot 1, and (250, 300) in none.
    auto* room = new CRoom;
    room->addHotspot(square(0, 100, 100, 200, 200));
    room->addHotspot(square(1, 300, 100, 400, 200));
    room->addHotspot(square(2, 500, 100, 600, 200));
    Gameflow::setCurrentRoom(room);
    return room;
  }
  // Each call is also a check: the screen must pass the event on, even one it acts upon.
  static void key(Gameflow& gameflow, int32_t type, int32_t code) { EXPECT_EQ(send(&gameflow, type, code), IWR_PASS); }
  static void press(Gameflow& gameflow, int32_t code) {
    key(gameflow, IWE_KEY_DOWN, code);
    key(gameflow, IWE_KEY_UP, code);
  }
};

TEST_F(GameflowTest, BuildingClearsTheExitFlagAndTheMissionClockDestroyingSetsIt) {
  // Both values start away from what the constructor should leave, so the zeros below can't be
  // left over from an earlier state.
  Gameflow::exitRequested = 1;
  MissionClock::set(12.0f);
  // Read before the screen exists, because the destructor is expected to bring back this mode and
  // not a fixed one.
  const int32_t mode = Wind::cursorMode();
  // Built on the heap so that the test chooses the moment of destruction and can look at the
  // static state afterwards.
  auto* gameflow = new (MM_HERE) Gameflow;
  EXPECT_STREQ(gameflow->getName(), "gameflow");
  EXPECT_EQ(Gameflow::exitRequested, 0);
  EXPECT_EQ(MissionClock::now(), 0.0f);
  EXPECT_EQ(Wind::cursorMode(), Gameflow::kCursorMode);
  threeHotspots();
  delete gameflow;
  EXPECT_EQ(Gameflow::exitRequested, 1);
  EXPECT_EQ(Gameflow::getCurrentRoom(), nullptr);
  EXPECT_EQ(Gameflow::getCursor(), nullptr);
  EXPECT_EQ(Wind::cursorMode(), mode);
}

TEST_F(GameflowTest, AFrameOfATenthOfASecondRunsThreeRoomSteps) {
  Gameflow gameflow;
  threeHotspots();
  // stepCount is static and the test doesn't assume it starts at zero, so only the difference is
  // compared.
  const int32_t before = Gameflow::stepCount;
  passFrame(0.1f);
  EXPECT_EQ(gameflow.update(), IWR_PASS);
  EXPECT_EQ(evaluations, 3);
  EXPECT_EQ(Gameflow::stepCount - before, 3);
  // The mission clock moves in whole room steps of 0.03125 s: three make 0.09375, not the 0.1 s of
  // the frame. The rest, 0.1 - 0.09375 = 0.00625, waits in the accumulator.
  EXPECT_FLOAT_EQ(MissionClock::now(), 0.09375f);
  EXPECT_NEAR(Gameflow::getAccumulator(), 0.00625f, 1e-5f);
  // A fast frame runs none; the 0.00625 s left over and 0.025 s make one.
  passFrame(0.02f);
  gameflow.update();
  EXPECT_EQ(evaluations, 3);
  passFrame(0.005f);
  gameflow.update();
  EXPECT_EQ(evaluations, 4);
}

TEST_F(GameflowTest, TabAndTheRightButtonSelectTheNextHotspotShiftTabThePrevious) {
  Gameflow gameflow;
  CRoom* room = threeHotspots();
  struct Step {
    const char* what;
    std::vector<std::pair<int32_t, int32_t>> events;  // type, code
    int32_t selected;
  };
  // The steps build on each other: each starts from the selection and Shift state the one before
  // it left. Tab counts on release, so the first step's down and up move the selection once, and a
  // lone key up is enough later on.
  const Step steps[] = {
      {"Tab", {{IWE_KEY_DOWN, Gameflow::kTabKey}, {IWE_KEY_UP, Gameflow::kTabKey}}, 1},
      {"right button", {{IWE_BUTTON_DOWN, 1}, {IWE_BUTTON_UP, 1}}, 2},
      {"Tab wraps", {{IWE_KEY_UP, Gameflow::kTabKey}}, 0},
      {"left Shift+Tab",
       {{IWE_KEY_DOWN, Gameflow::kLeftShiftKey},
        {IWE_KEY_UP, Gameflow::kTabKey},
        {IWE_KEY_UP, Gameflow::kLeftShiftKey}},
       2},
      {"right Shift+Tab",
       {{IWE_KEY_DOWN, Gameflow::kRightShiftKey},
        {IWE_KEY_UP, Gameflow::kTabKey},
        {IWE_KEY_UP, Gameflow::kRightShiftKey}},
       1},
      {"Shift released: Tab", {{IWE_KEY_UP, Gameflow::kTabKey}}, 2},
  };
  for (const Step& step : steps) {
    for (auto [type, code] : step.events) key(gameflow, type, code);
    EXPECT_EQ(room->getSelectedIndex(), step.selected) << step.what;
    const CHotspot* hotspot = room->getHotspot(step.selected);
    // Selecting by key also moves the cursor, to the centre of the chosen hotspot.
    EXPECT_EQ(Gameflow::getCursorX(), hotspot->getCenterX()) << step.what;
    EXPECT_EQ(Gameflow::getCursorY(), hotspot->getCenterY()) << step.what;
  }
}

TEST_F(GameflowTest, TheMouseMovesThePointerAndTheLeftButtonClicks) {
  Gameflow gameflow;
  threeHotspots();
  EXPECT_FALSE(Gameflow::cursorIsHover());
  // The move reaches the screen's cursor and the room's pointer at once, without an update. The
  // hover cursor has to wait for the next room step.
  EXPECT_EQ(send(&gameflow, IWE_MOUSE_MOVED, 0, 150, 160), IWR_PASS);
  EXPECT_EQ(Gameflow::getCursorX(), 150);
  EXPECT_EQ(Gameflow::getCursorY(), 160);
  EXPECT_EQ(CRoom::getPointerX(), 150);
  EXPECT_EQ(CRoom::getPointerY(), 160);
  // 0.04 s is a little over one step of 0.03125 s. Starting with nothing left over, the three such
  // frames here run one step each, as the remainders 0.00875, 0.0175 and 0.02625 never add up to a
  // second one.
  passFrame(0.04f);
  gameflow.update();
  EXPECT_TRUE(Gameflow::cursorIsHover());
  // A click held over a step runs the hotspot's click program once.
  send(&gameflow, IWE_BUTTON_DOWN, 0, 150, 160);
  EXPECT_TRUE(CRoom::isClickPending());
  passFrame(0.04f);
  gameflow.update();
  EXPECT_EQ(clicks, 1);
  // A step has already seen this click, so the release ends it at once. The next test covers a
  // release that comes before the step.
  send(&gameflow, IWE_BUTTON_UP, 0, 150, 160);
  EXPECT_FALSE(CRoom::isClickPending());
  // Off the hotspots the normal cursor is back at the next step.
  send(&gameflow, IWE_MOUSE_MOVED, 0, 250, 300);
  passFrame(0.04f);
  gameflow.update();
  EXPECT_FALSE(Gameflow::cursorIsHover());
  EXPECT_NE(Gameflow::getCursor(), nullptr);
}

// A frame may run no room step (a fast one, or a short click): a click that
// went down and up between two steps is seen by the next step, then ends.
TEST_F(GameflowTest, AClickBetweenTwoStepsIsSeenByTheNextStepOnly) {
  Gameflow gameflow;
  threeHotspots();
  send(&gameflow, IWE_MOUSE_MOVED, 0, 150, 160);
  send(&gameflow, IWE_BUTTON_DOWN, 0, 150, 160);
  send(&gameflow, IWE_BUTTON_UP, 0, 150, 160);
  // The release alone must not clear the click, or a quick one between two steps would be lost.
  EXPECT_TRUE(CRoom::isClickPending());
  passFrame(0.04f);
  gameflow.update();
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(CRoom::isClickPending());
  // Off the hotspots the late release still ends the click: moving onto a
  // hotspot later runs nothing.
  send(&gameflow, IWE_MOUSE_MOVED, 0, 250, 300);
  send(&gameflow, IWE_BUTTON_DOWN, 0, 250, 300);
  send(&gameflow, IWE_BUTTON_UP, 0, 250, 300);
  passFrame(0.04f);
  gameflow.update();
  EXPECT_FALSE(CRoom::isClickPending());
  // This point is inside hotspot 1. A click still pending from the empty area would run that
  // hotspot's program and raise the count to 2.
  send(&gameflow, IWE_MOUSE_MOVED, 0, 350, 160);
  passFrame(0.04f);
  gameflow.update();
  EXPECT_EQ(clicks, 1);
}

TEST_F(GameflowTest, AltXOpensTheQuitQuestionOncePerPress) {
  Gameflow gameflow;
  threeHotspots();
  key(gameflow, IWE_KEY_DOWN, Gameflow::kLeftAltKey);
  key(gameflow, IWE_KEY_DOWN, Gameflow::kXKey);
  // The menu count is read only after update(), once both keys are down.
  gameflow.update();
  EXPECT_EQ(exitMenus, 1);
  // Held: nothing more, even when X alone is pressed again.
  gameflow.update();
  press(gameflow, Gameflow::kXKey);
  key(gameflow, IWE_KEY_DOWN, Gameflow::kXKey);
  gameflow.update();
  EXPECT_EQ(exitMenus, 1);
  // Both pressed again (the right Alt this time).
  key(gameflow, IWE_KEY_UP, Gameflow::kLeftAltKey);
  // Both keys are released before the second chord, which is what allows the question to open
  // again.
  key(gameflow, IWE_KEY_UP, Gameflow::kXKey);
  key(gameflow, IWE_KEY_DOWN, Gameflow::kRightAltKey);
  key(gameflow, IWE_KEY_DOWN, Gameflow::kXKey);
  gameflow.update();
  EXPECT_EQ(exitMenus, 2);
  // X without Alt does nothing.
  key(gameflow, IWE_KEY_UP, Gameflow::kRightAltKey);
  press(gameflow, Gameflow::kXKey);
  key(gameflow, IWE_KEY_DOWN, Gameflow::kXKey);
  gameflow.update();
  EXPECT_EQ(exitMenus, 2);
}

// Esc (down) opens the game menu over the rooms, but not over the main menu.
TEST_F(GameflowTest, EscOpensTheGameMenuButNotOverTheMainMenu) {
  // Static because the opener's lambda captures nothing, and cleared because it would keep its
  // entries if the test ran again in the same process.
  static std::vector<int32_t> escapeMenus;
  escapeMenus.clear();
  CampaignHooks::setOpener(CampaignHooks::kEscapeMenu, [](int32_t inFlight) { escapeMenus.push_back(inFlight); });
  auto* gameflow = new (MM_HERE) Gameflow;
  IoWinManager::push(gameflow);
  threeHotspots();
  key(*gameflow, IWE_KEY_DOWN, Gameflow::kEscapeKey);
  // Comparing the whole list checks three things: the menu opened on the key down, once, and with
  // the argument 0.
  EXPECT_EQ(escapeMenus, std::vector<int32_t>{0});
  key(*gameflow, IWE_KEY_UP, Gameflow::kEscapeKey);
  EXPECT_EQ(escapeMenus.size(), 1u);
  // A plain window under the main menu's name is enough for this check; no real main menu is
  // built.
  auto* mainMenu = new (MM_HERE) IoWin(Gameflow::kMainMenuWindow);
  IoWinManager::push(mainMenu);
  // The event goes straight to the gameflow and not through the window stack, so the gameflow
  // itself has to hold back.
  press(*gameflow, Gameflow::kEscapeKey);
  EXPECT_EQ(escapeMenus.size(), 1u);
  delete mainMenu;
}

TEST_F(GameflowTest, EventsWithoutARoomDoNotReachTheRoomCode) {
  Gameflow gameflow;
  // The cursor position is static and may be anything here. Moving to x + 7 guarantees a different
  // place, so a move that got through would show.
  const int32_t x = Gameflow::getCursorX();
  send(&gameflow, IWE_MOUSE_MOVED, 0, x + 7, 9);
  send(&gameflow, IWE_BUTTON_DOWN, 0, x + 7, 9);
  EXPECT_EQ(Gameflow::getCursorX(), x);
  EXPECT_FALSE(CRoom::isClickPending());
  EXPECT_EQ(Gameflow::getCursor(), nullptr);
}

TEST_F(GameflowTest, WithoutARoomEnterLeavesTheRooms) {
  Gameflow gameflow;
  IoWinEvent event;
  event.type = IWE_KEY_UP;
  event.code = Gameflow::kLeaveKey;
  EXPECT_EQ(gameflow.processEvent(&event), IWR_PASS);
  // The constructor cleared the flag, so the 1 comes from this key release.
  EXPECT_EQ(Gameflow::exitRequested, 1);
}

TEST_F(GameflowTest, WithARoomEnterIsNoStandIn) {
  Gameflow gameflow;
  threeHotspots();
  IoWinEvent event;
  event.type = IWE_KEY_UP;
  event.code = Gameflow::kLeaveKey;
  EXPECT_EQ(gameflow.processEvent(&event), IWR_PASS);
  EXPECT_EQ(Gameflow::exitRequested, 0);
}

TEST_F(GameflowTest, ANewRoomReplacesTheOldOne) {
  Gameflow gameflow;
  threeHotspots();
  Gameflow::freeRoom();
  EXPECT_EQ(Gameflow::getCurrentRoom(), nullptr);
  CRoom* second = threeHotspots();
  EXPECT_EQ(Gameflow::getCurrentRoom(), second);
  // The hover state must not carry over from the room that was freed.
  EXPECT_FALSE(Gameflow::cursorIsHover());
}

// The background, the hotspots and last the cursor at the pointer; under
// another window (a menu with a cursor of its own) no room cursor.
TEST_F(GameflowTest, TheCursorIsDrawnLastAtThePointerWhileTheRoomsAreOnTop) {
  auto* owned = new (MM_HERE) Gameflow;
  // The screen draws its cursor only while it is on top of the window stack, so here it has to be
  // pushed and not just built.
  IoWinManager::push(owned);
  Gameflow& gameflow = *owned;
  CRoom* room = threeHotspots();
  databuild::BitmapSource background;
  databuild::BitmapFrameSource frame;
  frame.width = 4;
  frame.height = 4;
  frame.pixels.assign(16, 1);
  frame.palette.colors = {{0, 0, 0}, {0, 0, 255}};
  background.frames.push_back(frame);
  write("gameflow/back.iff", databuild::bitmapFile(background));
  room->setBackground(new (MM_HERE) Bitmap(FileName(FT_GAMEFLOW, "back").get(), nullptr));
  send(&gameflow, IWE_MOUSE_MOVED, 0, 33, 44);
  // Clears the log after the setup, so that only the calls of draw() are examined.
  gl.calls.clear();
  gameflow.draw();
  const std::vector<std::string> drawn = gl.named("drawBitmap");
  // The hotspots have no pictures, which leaves two bitmaps: the background at (0, 0), then the
  // cursor at the pointer (33, 44).
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_NE(drawn[0].find(" 0 0"), std::string::npos) << drawn[0];
  EXPECT_NE(drawn[1].find(" 33 44"), std::string::npos) << drawn[1];
  auto* menu = new (MM_HERE) IoWin("menu");
  IoWinManager::push(menu);
  gl.calls.clear();
  gameflow.draw();
  // The one bitmap left is the background; the cursor is gone while the menu is above.
  EXPECT_EQ(gl.named("drawBitmap").size(), 1u);
  delete menu;
  delete owned;
}

using GameflowDeathTest = GameflowTest;

TEST_F(GameflowDeathTest, AMissingCursorIsFatal) {
  // Takes away one of the two cursor files that SetUp() wrote.
  std::filesystem::remove(directory / "gameflow" / "mouse_h.iff");
  Gameflow gameflow;
  // Only threeHotspots() runs in the death test's child process. The constructor before it gets by
  // without the file; the exit comes when the room is set up.
  EXPECT_EXIT(threeHotspots(), testing::ExitedWithCode(1), "mouse_h");
}

}  // namespace
