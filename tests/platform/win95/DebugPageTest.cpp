/*
 * Checks the text pages of DebugPage: what printing leaves in the character grid, where the cursor
 * ends up, and how the list of pages and the current page change as pages come and go. The list
 * and the current page are static, while each page has its own grid and cursor. Most checks
 * compare one row of the grid with an expected text.
 */
#include "platform/win95/DebugPage.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/engine/ExitChain.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/PerThreadData.h"

namespace {

class DebugPageTest : public testing::Test {
 protected:
  // Several tests leave their pages behind, yet each counts on starting with an empty list and no
  // current page.
  void SetUp() override {
    MemoryManager::install();
    PerThreadData::create();
    DebugPage::install();
  }

  static std::string row(const DebugPage* page, int32_t y) {
    // Rows lie one after another with no terminator between them: row 1 of a page 20 wide starts
    // at character 20.
    return std::string(page->characters() + y * page->width(), static_cast<size_t>(page->width()));
  }
  static std::string padded(const std::string& text, int32_t width) {
    // The text must not be longer than the width, or the unsigned subtraction wraps round to a
    // huge count.
    return text + std::string(static_cast<size_t>(width) - text.size(), ' ');
  }
};

TEST_F(DebugPageTest, NewPageShowsItsIdAndSize) {
  DebugPage* page = DebugPage::create(3, 20, 4);
  EXPECT_EQ(padded("page 3 20 4", 20), row(page, 0));
  EXPECT_EQ(padded("second test", 20), row(page, 1));
  EXPECT_EQ(0, page->cursorX());
  // Creating a page already prints two lines, so the cursor starts on row 2. Tests that need a
  // blank page clear it first.
  EXPECT_EQ(2, page->cursorY());
  EXPECT_EQ(page, DebugPage::current());
}

TEST_F(DebugPageTest, ClearBlanksThePage) {
  DebugPage* page = DebugPage::create(0, 10, 3);
  DebugPage::clear(page);
  // Reading the grid as a C string also shows that a terminator follows the 10 x 3 cells.
  EXPECT_EQ(std::string(30, ' '), std::string(page->characters()));
  EXPECT_EQ(0, page->cursorX());
  EXPECT_EQ(0, page->cursorY());
}

TEST_F(DebugPageTest, TextWrapsAtTheRightEdge) {
  DebugPage* page = DebugPage::create(0, 80, 25);
  DebugPage::clear(page);
  DebugPage::printf(page, "%s", std::string(80, 'a').append(5, 'b').c_str());
  EXPECT_EQ(std::string(80, 'a'), row(page, 0));
  EXPECT_EQ(padded("bbbbb", 80), row(page, 1));
  EXPECT_EQ(5, page->cursorX());
  EXPECT_EQ(1, page->cursorY());
}

TEST_F(DebugPageTest, FullLastRowIsOverwritten) {
  DebugPage* page = DebugPage::create(0, 4, 2);
  DebugPage::clear(page);
  DebugPage::printf(page, "1111\n2222");
  EXPECT_EQ(1, page->cursorY());
  // Filling the last row does not scroll: the cursor goes back to the start of that same row.
  EXPECT_EQ(0, page->cursorX());
  DebugPage::printf(page, "33");
  EXPECT_EQ("1111", row(page, 0));
  EXPECT_EQ("3322", row(page, 1));
  // On the last row a newline only returns to column 0, so the 4 replaces the first 3.
  DebugPage::printf(page, "\n\n4");
  EXPECT_EQ("4322", row(page, 1));
}

TEST_F(DebugPageTest, OneTextWritesAtMost255Characters) {
  DebugPage* page = DebugPage::create(0, 100, 4);
  DebugPage::clear(page);
  DebugPage::printf(page, "%s", std::string(300, 'x').c_str());
  // 255 characters fill two rows of 100 and leave 55 on the third.
  EXPECT_EQ(55, page->cursorX());
  EXPECT_EQ(2, page->cursorY());
  EXPECT_EQ(std::string(100, ' '), row(page, 3));
}

TEST_F(DebugPageTest, FirstPageStaysCurrentAndNewPagesGoFirst) {
  DebugPage* a = DebugPage::create(0, 8, 2);
  DebugPage* b = DebugPage::create(1, 8, 2);
  EXPECT_EQ(a, DebugPage::current());
  EXPECT_EQ(b, DebugPage::first());
  EXPECT_EQ(a, b->next());
}

TEST_F(DebugPageTest, DestroyingTheCurrentPageMakesTheLastPageCurrent) {
  DebugPage* a = DebugPage::create(0, 8, 2);
  DebugPage* b = DebugPage::create(1, 8, 2);
  DebugPage* c = DebugPage::create(2, 8, 2);
  // List: c, b, a; a is current.
  DebugPage::destroy(a);
  // With a gone the list is c, b, and its last page takes over.
  EXPECT_EQ(b, DebugPage::current());
  DebugPage::destroy(c);
  EXPECT_EQ(b, DebugPage::current());
  DebugPage::destroy(b);
  EXPECT_EQ(nullptr, DebugPage::current());
  EXPECT_EQ(nullptr, DebugPage::first());
  DebugPage::destroy(nullptr);
}

TEST_F(DebugPageTest, FreeIdIsTheLowestUnusedId) {
  EXPECT_EQ(0, DebugPage::freeId());
  DebugPage::create(0, 8, 2);
  DebugPage::create(1, 8, 2);
  DebugPage::create(3, 8, 2);
  EXPECT_EQ(2, DebugPage::freeId());
}

TEST_F(DebugPageTest, ExitChainFreesEveryPage) {
  DebugPage::create(0, 8, 2);
  DebugPage::create(1, 8, 2);
  // No page is destroyed by hand here; the exit chain alone has to do it.
  ExitChain::exit();
  EXPECT_EQ(nullptr, DebugPage::first());
  EXPECT_EQ(nullptr, DebugPage::current());
}

}  // namespace
