// The demo's menu files as the player gets them, read from the demo's
// archive: each shows the rooms' arrow wherever the mouse is on the screen,
// drawn last with its tip at the mouse, and its cursor area keeps no click
// from the buttons.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "databuild/DemoData.h"
#include "databuild/DemoGraphics.h"
#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/graphics/Bitmap.h"
#include "platform/win95/TreeFile.h"
#include "support/MenuFixture.h"

namespace {

struct DemoMenuCase {
  const char* menu;
  const char* button;  // a button the menu shows when it opens
  int32_t id;          // what its click sends
};

const DemoMenuCase kMenus[] = {
    {"killbord", "close", 9999},  {"simulatr", "close", 9999}, {"objviewr", "close", 9999},
    {"escape", "resume", 9999},   {"exit", "stay", 9999},      {"optionsa", "cancel", 9999},
    {"optionsf", "ok", 10000},    {"optionsg", "defaults", 7000},
    {"save", "close", 9999},      {"load", "close", 9999},     {"history", "close", 9999},
    {"debrief", "close", 9999},   {"rcq_menu", "quit", 3},     {"briefing", "done", 9999},
};

class DemoMenuCursorTest : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    databuild::writeDemoData(directory.string());
    TreeFile::addArchive((directory / "data.tre").c_str(), 0);
    TreeFile::addArchive((directory / "speech.tre").c_str(), 0);
  }

  // The menu file read as the game reads it, on top of the window stack.
  EventRoot* open(const char* menu) {
    Iff file(FileName(FT_MENU, menu).get(), 0);
    EXPECT_TRUE(file.enterForm());
    auto* root = new (MM_HERE) EventRoot(kWidth, kHeight, &file);
    roots.push_back(root);
    IoWinManager::push(root);
    return root;
  }
};

TEST_F(DemoMenuCursorTest, EveryMenuShowsTheArrowAtTheMouseAndLetsItsButtonsBeClicked) {
  const databuild::BitmapFrameSource arrow = databuild::demoArrowCursor().frames.at(0);
  for (const DemoMenuCase& menu : kMenus) {
    SCOPED_TRACE(menu.menu);
    EventRoot* root = open(menu.menu);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{kWidth - 1, kHeight - 1}, std::pair{kWidth / 2, 7}}) {
      SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
      Mouse::setPosition(x, y);
      IoWinManager::dispatchEvents();
      const Bitmap* cursor = Mouse::getCursorBitmap();
      ASSERT_NE(cursor, nullptr);
      EXPECT_EQ(cursor->getFrame(Mouse::getCursorFrame()).width, arrow.width);
      EXPECT_EQ(cursor->getFrame(Mouse::getCursorFrame()).height, arrow.height);
      gl.clear();
      IoWinManager::draw();
      const std::vector<std::string> drawn = gl.named("drawBitmap");
      ASSERT_FALSE(drawn.empty());
      const std::string at = " " + std::to_string(x) + " " + std::to_string(y);
      EXPECT_TRUE(drawn.back().ends_with(at)) << drawn.back();
    }

    Rect button;
    MenuElement* element = root->findByName(menu.button);
    ASSERT_NE(element, nullptr);
    element->getScreenRect(&button);
    click(root, (button.x0 + button.x1) / 2, (button.y0 + button.y1) / 2);
    EXPECT_EQ(root->ids, std::vector<int32_t>{menu.id});
    IoWinManager::unlink(root);
  }
}

}  // namespace
