/*
 * Builds one small nested menu and checks lookup by id, check marks and entry order on it. Each
 * test gets a fresh copy from sample, so a mark set in one test does not reach another.
 */
#include "host/Menu.h"

#include <gtest/gtest.h>

namespace {

host::Menu sample() {
  host::Menu menu;
  // The tree is built from the inside out, because each std::move gives the submenu to its parent
  // and leaves the local pointer empty. Items must be added before that.
  auto platform = std::make_unique<host::Menu>();
  platform->appendItem("&Memory", 41000);
  platform->appendItem("Memory &Allocations", 41001);
  auto print = std::make_unique<host::Menu>();
  print->appendSubmenu("&Platform", std::move(platform));
  menu.appendSubmenu("Debug &Print", std::move(print));
  menu.appendSeparator();
  menu.appendItem("E&xit", 44000);
  return menu;
}

TEST(MenuTest, FindLooksThroughSubmenus) {
  const host::Menu menu = sample();
  ASSERT_NE(menu.find(41001), nullptr);
  EXPECT_EQ(menu.find(41001)->text, "Memory &Allocations");
  ASSERT_NE(menu.find(44000), nullptr);
  EXPECT_EQ(menu.find(44000)->text, "E&xit");
  EXPECT_EQ(menu.find(12345), nullptr);
  // Separators and submenu entries carry id 0 but are no items to find.
  EXPECT_EQ(menu.find(0), nullptr);
}

TEST(MenuTest, SetCheckedReachesNestedItems) {
  host::Menu menu = sample();
  menu.setChecked(41000, true);
  EXPECT_TRUE(menu.find(41000)->checked);
  EXPECT_FALSE(menu.find(41001)->checked);
  menu.setChecked(41000, false);
  EXPECT_FALSE(menu.find(41000)->checked);
}

TEST(MenuTest, ItemsKeepTheirOrderAndKinds) {
  const host::Menu menu = sample();
  // Only top-level entries count here: the submenu, the separator and the exit item. The two
  // memory items sit two levels further down.
  ASSERT_EQ(menu.items().size(), 3u);
  EXPECT_NE(menu.items()[0].submenu, nullptr);
  EXPECT_TRUE(menu.items()[1].separator);
  EXPECT_EQ(menu.items()[2].id, 44000);
}

}  // namespace
