/*
 * Builds the debug menu from its row table and checks the resulting tree: titles, order, nesting
 * and command ids. The fixture rebuilds the menu for each test and keeps the row at which the
 * builder stopped. One test sends the screen items' ids through Wind::windowProc to see them reach
 * the screen opener, and the last one builds from a small table of its own.
 */
#include "platform/win95/DebugMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/Menu.h"
#include "platform/win95/Wind.h"

namespace {

class DebugMenuTest : public testing::Test {
 protected:
  void SetUp() override { end = Wind::buildDebugMenu(&menu, DebugMenu::table); }

  // The submenu reached through the titles, from the top.
  const host::Menu* submenu(const std::vector<std::string>& path) const {
    // Walks down one level per title and gives null at the first one missing; an empty path gives
    // the top menu itself. Titles are compared with their ampersands.
    const host::Menu* current = &menu;
    for (const std::string& title : path) {
      const host::Menu* next = nullptr;
      for (const host::Menu::Item& item : current->items()) {
        if (item.submenu && item.text == title) next = item.submenu.get();
      }
      if (!next) return nullptr;
      current = next;
    }
    return current;
  }

  host::Menu menu;
  // Points into the row table, which the fixture does not own.
  const DebugMenuRow* end = nullptr;
};

TEST_F(DebugMenuTest, TopLevelHoldsTheThreeDebugMenusAndTheActingItems) {
  const auto& items = menu.items();
  // An assertion rather than an expectation, because the lines below index the items and must not
  // run past a shorter list.
  ASSERT_EQ(9u, items.size());
  EXPECT_EQ("Debug &Print", items[0].text);
  EXPECT_EQ("Debug &Flags", items[1].text);
  EXPECT_EQ("Debug &Keyboard", items[2].text);
  EXPECT_EQ("Developer &Screens", items[3].text);
  EXPECT_TRUE(items[4].separator);
  EXPECT_EQ("Play M&usic", items[5].text);
  EXPECT_EQ(44003, items[5].id);
  EXPECT_EQ("Clear &Mono", items[6].text);
  EXPECT_EQ(44001, items[6].id);
  EXPECT_EQ("Mono &New Line", items[7].text);
  EXPECT_EQ(44002, items[7].id);
  EXPECT_EQ("E&xit", items[8].text);
  EXPECT_EQ(44000, items[8].id);
}

// The six developer screens act: each item hands its number to the opener.
TEST_F(DebugMenuTest, ScreenItemsOpenTheirScreens) {
  const host::Menu* screens = submenu({"Developer &Screens"});
  ASSERT_NE(nullptr, screens);
  ASSERT_EQ(6u, screens->items().size());
  // Static so that the lambda can reach it without a capture. It therefore keeps its contents
  // between runs in one process, hence the clear.
  static std::vector<int32_t> opened;
  opened.clear();
  Wind::setScreenOpener([](int32_t screen) { opened.push_back(screen); });
  for (const host::Menu::Item& item : screens->items()) {
    Wind::windowProc({host::MessageType::Command, item.id, 0, 0});
  }
  // An id past the screens opens nothing.
  Wind::windowProc({host::MessageType::Command, DebugMenu::kScreenBase + DebugMenu::kScreenCount, 0, 0});
  // The opener is static state of Wind and would otherwise stay in place for later tests.
  Wind::setScreenOpener(nullptr);
  EXPECT_EQ(opened, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
}

TEST_F(DebugMenuTest, BuildStopsAtTheOutermostEndRow) {
  EXPECT_EQ(DebugMenu::kEnd, end->kind);
  // Had the builder stopped at the end row of a nested menu, a different row would come before it.
  EXPECT_EQ(DebugMenu::kExit, (end - 1)->kind);
}

TEST_F(DebugMenuTest, ItemsCarryTheirKindsIds) {
  struct Case {
    int32_t id;
    const char* text;
  };
  const Case cases[] = {
      {41000, "&Memory"},          {41012, "Serial"},           {41010, "&Tree file"},
      {41029, "&Menu system"},     {41044, "Missing &Comms"},   {42000, "No &mono clear"},
      {42026, "&1"},               {42032, "&7"},               {42036, "&Light axis"},
      {42037, "Solid fill"},       {42038, "Menu &boxes"},      {42055, "No &Briefings&ds"},
      {43000, "&Nothing"},         {43008, "Dorvane &2"},       {43015, "Test &Comms"},
  };
  for (const Case& c : cases) {
    // These items lie in submenus, so find has to search below the top level. An id is the base of
    // its kind plus the row's number, as 41000 + 12 for the serial item.
    const host::Menu::Item* item = menu.find(c.id);
    ASSERT_NE(nullptr, item) << c.id;
    EXPECT_EQ(c.text, item->text) << c.id;
  }
}

TEST_F(DebugMenuTest, SubmenusNestAsTheTableSays) {
  const host::Menu* wire = submenu({"Debug &Flags", "&Engine", "&Render", "&Wire"});
  ASSERT_NE(nullptr, wire);
  ASSERT_EQ(10u, wire->items().size());
  EXPECT_EQ("F&ill", wire->items()[0].text);
  EXPECT_EQ(42008, wire->items()[0].id);

  const host::Menu* render = submenu({"Debug &Flags", "&Engine", "&Render"});
  ASSERT_NE(nullptr, render);
  // A separator takes up an index like any other item, so the entry after it is number 2.
  EXPECT_TRUE(render->items()[1].separator);
  EXPECT_EQ("Hide &polys", render->items()[2].text);
  EXPECT_EQ("Solid fill", render->items().back().text);

  const host::Menu* engine = submenu({"Debug &Flags", "&Engine"});
  ASSERT_NE(nullptr, engine);
  EXPECT_EQ("Menu &boxes", engine->items().back().text);

  const host::Menu* keyboard = submenu({"Debug &Keyboard"});
  ASSERT_NE(nullptr, keyboard);
  EXPECT_EQ("&Nothing", keyboard->items()[0].text);
  EXPECT_TRUE(keyboard->items()[1].separator);
  EXPECT_EQ("&Platform", keyboard->items()[2].text);

  const host::Menu* printPlatform = submenu({"Debug &Print", "&Platform"});
  ASSERT_NE(nullptr, printPlatform);
  EXPECT_EQ(13u, printPlatform->items().size());
}

TEST(DebugMenuBuildTest, UnknownKindsAreSkipped) {
  // The row of kind 42 must neither add an item nor end the build, so b still follows a.
  const DebugMenuRow rows[] = {{DebugMenu::kPrint, "a", 1}, {42, "ignored", 0}, {DebugMenu::kKey, "b", 2},
                               {DebugMenu::kEnd, nullptr, 0}};
  host::Menu menu;
  // The end row itself is returned, not the one after it.
  EXPECT_EQ(&rows[3], Wind::buildDebugMenu(&menu, rows));
  ASSERT_EQ(2u, menu.items().size());
  EXPECT_EQ(41001, menu.items()[0].id);
  EXPECT_EQ(43002, menu.items()[1].id);
}

}  // namespace
