// The simulator screen over the demo's menu: the ship table and the
// developer offset, refused ship choices, the turning ship, the counter the
// ship loader reads, and the missions it starts (entry 1 is "s0.mis").
#include "game/frontend/SimulatorMenu.h"

#include <gtest/gtest.h>

#include <climits>

#include "engine/graphics/Object.h"
#include "engine/ui/MenuResource.h"
#include "game/flight/CSpaceflight.h"
#include "game/frontend/ViewerFixture.h"
#include "game/mission/CMission.h"

namespace {

class SimulatorMenuTest : public ViewerFixture {
 protected:
  void SetUp() override {
    ViewerFixture::SetUp();
    // Both values are statics that outlive a test, and the screen adds itself to simulatorMission
    // when built. A count left over from an earlier test would break the check for exactly 1 after
    // one construction.
    CMission::simulatorMission = 0;
    CMission::simulatorShip = 0;
  }
  void TearDown() override {
    // One test switches the debug mode on. It is global to the flight code, so it is put back here
    // for the tests that expect no offset.
    CSpaceflight::setDebugMode(false);
    ViewerFixture::TearDown();
  }
  // A menu whose integers take any value, for choices the demo's menu never
  // makes.
  void writeOpenMenu() const {
    // Must be written before the menu is constructed, because the constructor already looks for
    // its integers. The range -5 to 20 reaches past both ends of the ship table, whose indexes run
    // from 0 to 13.
    writeMenu("simulatr",
              "ELEM simulatr { shared { INT selectedMission { MINS -5 MAXS 20 CURS 1 } "
              "INT varSelectedShip { MINS -5 MAXS 20 CURS 0 } } }");
  }
};
using SimulatorMenuDeathTest = SimulatorMenuTest;

TEST_F(SimulatorMenuTest, ChoicesPickShipsOfTheTableOrKeepTheShip) {
  struct Case {
    int32_t choice;
    bool developer;
    int32_t current, result;
  };
  // The developer offset adds 7 before the range check: 6 becomes 13, the last entry, while 7
  // becomes 14 and keeps the current ship 3. The check applies to the sum, so -7 is accepted as 0
  // but -8 is not. INT_MAX guards the addition: it must not overflow into a valid index.
  const Case cases[] = {{0, false, 5, 0},  {6, false, 0, 6},  {0, true, 0, 7},   {6, true, 0, 13},
                        {7, true, 3, 3},   {13, false, 2, 13}, {14, false, 2, 2}, {-1, false, 4, 4},
                        {-7, true, 1, 0},  {-8, true, 1, 1},  {INT_MAX, true, 1, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(SimulatorMenu::shipIndexFor(c.choice, c.developer, c.current), c.result)
        << c.choice << (c.developer ? " with the offset" : "");
  // The number in the name counts from 0, one less than the menu's entry.
  EXPECT_EQ(SimulatorMenu::missionFileName(0), "s0.mis");
  EXPECT_EQ(SimulatorMenu::missionFileName(12), "s12.mis");
}

TEST_F(SimulatorMenuTest, TheScreenCountsItselfAndTurnsItsShip) {
  const int32_t cursor = Wind::cursorMode();
  auto* menu = new (MM_HERE) SimulatorMenu;
  EXPECT_EQ(IoWinManager::stackTop(), menu);
  EXPECT_EQ(Wind::cursorMode(), 3);
  EXPECT_EQ(CMission::simulatorMission, 1);
  // Construction picks no ship; -1 stands until the first update reads the menu's choice and loads
  // the object.
  EXPECT_EQ(menu->getShownShip(), -1);
  menu->update();
  EXPECT_EQ(menu->getShownShip(), 0);
  ASSERT_NE(menu->getShipObject(), nullptr);
  const float radius = menu->getShipObject()->getRadius();
  // 0.05 a frame, whatever the frames' lengths.
  passFrame(0.5f);
  menu->update();
  passFrame(0.01f);
  menu->update();
  // Three updates have run, counting the first one above, so 3 * 0.05 = 0.15.
  EXPECT_FLOAT_EQ(menu->getTurnAngle(), 0.15f);
  Vector at;
  menu->getShipObject()->getLocal().getPosition(at);
  EXPECT_FLOAT_EQ(at.z, 2.0f * radius);
  menu->draw();

  // Setting the integer does nothing by itself. The next update compares it with the shown ship
  // and passes the new index on to CMission.
  menu->findSharedInt("varSelectedShip")->setValue(2);
  menu->update();
  EXPECT_EQ(menu->getShownShip(), 2);
  EXPECT_EQ(CMission::simulatorShip, 2);
  delete menu;
  EXPECT_EQ(CMission::simulatorMission, 0);
  EXPECT_EQ(Wind::cursorMode(), cursor);
}

// With the flight's debug mode on, key 30 adds the offset of 7: entry 0
// shows entry 7, viewer object 26. Without the debug mode the key changes
// nothing.
TEST_F(SimulatorMenuTest, TheDeveloperOffsetNeedsTheDebugModeAndTheKey) {
  auto* menu = new (MM_HERE) SimulatorMenu;
  send(menu, IWE_KEY_DOWN, SimulatorMenu::kKeyDeveloper);
  // The key flips the toggle even while the debug mode is off; only its effect waits for the mode.
  // That is why switching the mode on below moves the ship from 0 to 7 without another key press.
  EXPECT_TRUE(menu->getDeveloperToggle());
  menu->update();
  EXPECT_EQ(menu->getShownShip(), 0);
  CSpaceflight::setDebugMode(true);
  menu->update();
  EXPECT_EQ(menu->getShownShip(), 7);
  EXPECT_EQ(SimulatorMenu::kShipTable[menu->getShownShip()], 26);
  send(menu, IWE_KEY_DOWN, SimulatorMenu::kKeyDeveloper);
  menu->update();
  EXPECT_EQ(menu->getShownShip(), 0);
}

TEST_F(SimulatorMenuTest, AChoiceOutsideTheTableKeepsTheShip) {
  writeOpenMenu();
  auto* menu = new (MM_HERE) SimulatorMenu;
  MenuResourceInteger* ship = menu->findSharedInt("varSelectedShip");
  struct Case {
    int32_t choice, shown;
  };
  // The order matters, since a refused choice keeps the ship of the case before it: 14 and -1
  // leave 3 standing, and 20 leaves 13.
  const Case cases[] = {{3, 3}, {14, 3}, {-1, 3}, {13, 13}, {20, 13}, {0, 0}};
  for (const Case& c : cases) {
    ship->setValue(c.choice);
    menu->update();
    EXPECT_EQ(menu->getShownShip(), c.shown) << c.choice;
    EXPECT_EQ(CMission::simulatorShip, c.shown) << c.choice;
  }
}

TEST_F(SimulatorMenuTest, AMissionBelowTheFirstStartsNothing) {
  writeOpenMenu();
  auto* menu = new (MM_HERE) SimulatorMenu;
  MenuResourceInteger* mission = menu->findSharedInt("selectedMission");
  for (int32_t value : {0, -1, -5}) {
    mission->setValue(value);
    menu->sendEvent(SimulatorMenu::kEventStart, nullptr);
    EXPECT_EQ(menu->getChosenMission(), SimulatorMenu::kNoMission) << value;
    // A pending mission would be pushed at the next event, so a harmless mouse move shows that
    // none is waiting and the menu stays open.
    EXPECT_EQ(send(menu, IWE_MOUSE_MOVED), IWR_HANDLED) << value;
  }
}

TEST_F(SimulatorMenuTest, EscapeCloseAndShutdown) {
  struct Case {
    const char* name;
    int32_t type, code;
    IoWinResult result;
  };
  const Case cases[] = {{"Escape", IWE_KEY_DOWN, SimulatorMenu::kKeyEscape, IWR_DELETE_PASS},
                        {"shutdown", IWE_SHUTDOWN, 0, IWR_DELETE_PASS},
                        {"another key", IWE_KEY_DOWN, 2, IWR_HANDLED}};
  for (const Case& c : cases) {
    auto* menu = new (MM_HERE) SimulatorMenu;
    EXPECT_EQ(send(menu, c.type, c.code), c.result) << c.name;
    EXPECT_EQ(menu->getChosenMission(), SimulatorMenu::kNoMission) << c.name;
    // The result only asks the caller to remove the menu; send does not delete it, so each case
    // does.
    delete menu;
  }
  auto* menu = new (MM_HERE) SimulatorMenu;
  // The close event only leaves a mark. The next message, whatever its type, returns the request
  // for deletion, here stopping the message instead of passing it on.
  menu->sendEvent(SimulatorMenu::kEventClose, nullptr);
  EXPECT_EQ(send(menu, IWE_MOUSE_MOVED), IWR_DELETE_STOP);
}

// The mission is pushed at the next event. Entry 1 names "s0.mis", which
// this fixture lacks: the mission, reading its file at its first update,
// reports it by name.
TEST_F(SimulatorMenuDeathTest, EntryOneStartsTheFirstMissionFile) {
  auto* menu = new (MM_HERE) SimulatorMenu;
  menu->findSharedInt("selectedMission")->setValue(1);
  menu->sendEvent(SimulatorMenu::kEventStart, nullptr);
  EXPECT_EQ(menu->getChosenMission(), 0);
  // The statement runs in a child process, so neither the push nor the exit touches this one. If
  // no mission were pushed, the block would end without exiting and the test would fail.
  EXPECT_EXIT(
      {
        send(menu, IWE_MOUSE_MOVED);
        if (IoWinManager::stackTop() != menu) IoWinManager::stackTop()->update();
      },
      testing::ExitedWithCode(1), "s0\\.mis");
}

TEST_F(SimulatorMenuDeathTest, AMenuWithoutItsIntegersIsFatal) {
  // Only selectedMission is present, so the message must name the other integer. The exit comes
  // from the constructor, before any update.
  writeMenu("simulatr", "ELEM simulatr { shared { INT selectedMission { MINS 0 MAXS 2 } } }");
  EXPECT_EXIT(new (MM_HERE) SimulatorMenu, testing::ExitedWithCode(1), "has no integer \"varSelectedShip\"");
}

}  // namespace
