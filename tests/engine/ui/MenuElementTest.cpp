// Menu elements read from FORM ELEM files: layout, tab stops, the tree's
// event and draw walks, shared resources and the checks of broken files.
#include "engine/ui/MenuElement.h"

#include <gtest/gtest.h>

#include "databuild/DataBuildError.h"
#include "databuild/IffWriter.h"
#include "engine/ui/MenuButton.h"
#include "engine/ui/MenuResource.h"
#include "engine/ui/MenuSelect.h"
#include "host/Input.h"
#include "support/MenuFixture.h"

namespace {

// Loads menu trees from descriptions or from hand-built IFF bytes and checks where elements land,
// how Tab, mouse and draw calls pass through the tree, and which files end the program. Tests that
// use tab stops call update() first, since that builds the table which the Tab key then walks. The
// recording GL and the shared mouse and keyboard state show the results. Descriptions serve for
// valid menus, while IffForm writes files with unknown or damaged chunks. Input, hook and GL state
// is global, so tests that change it put it back.
class MenuElementTest : public MenuFixture {};

// "block" is the child's layout text and "expected" its corners; the parent is the 640 by 480
// root, so its far edges are 639 and 479.
struct LayoutCase {
  const char* name;
  const char* block;
  Rect expected;
};

class MenuLayoutTest : public MenuElementTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(MenuLayoutTest, PlacesTheChildInItsParent) {
  EventRoot* root = load(std::string("ELEM { children { ELEM child { ") + GetParam().block + " } } }");
  const MenuElement* child = root->findByName("child");
  // Stop here on a null child, since the checks below read through it.
  ASSERT_NE(child, nullptr);
  const Rect& want = GetParam().expected;
  EXPECT_EQ(child->getX0(), want.x0);
  EXPECT_EQ(child->getY0(), want.y0);
  EXPECT_EQ(child->getX1(), want.x1);
  EXPECT_EQ(child->getY1(), want.y1);
}

// A negative position counts from the far edge: ptwh -50 -20 40 10 starts at 639 - 50 = 589 and
// 479 - 20 = 459, then adds 40 and 10 to reach 629 and 469. A width of -1 runs to the parent's far
// edge. With pt both corners are the same point.
INSTANTIATE_TEST_SUITE_P(
    Rectangles, MenuLayoutTest,
    testing::Values(LayoutCase{"defaultIsTheParentsSize", "", {0, 0, 639, 479}},
                    LayoutCase{"rectAsItIs", "rect 10 20 30 40", {10, 20, 30, 40}},
                    LayoutCase{"ptwhFromTheFarEdges", "ptwh -50 -20 40 10", {589, 459, 629, 469}},
                    LayoutCase{"ptwhFullWidth", "ptwh 0 5 -1 10", {0, 5, 639, 15}},
                    LayoutCase{"ptIsOnePoint", "pt -1 7", {638, 7, 638, 7}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuElementTest, TabStopsAreSortedByRowThenColumnAndWalkedByTab) {
  // Six elements give four stops: gatd takes a button out, gate puts a plain element in, and two
  // buttons with the same centre count once.
  EventRoot* root = load(
      "ELEM { children {"
      "  BUTT { rect 90 40 110 60 }"   // centre 100, 50
      "  BUTT { rect 10 70 30 90 }"    // centre 20, 80
      "  BUTT { rect 50 40 70 60 }"    // centre 60, 50
      "  BUTT { rect 50 40 70 60 }"    // the same centre again
      "  BUTT { rect 0 0 10 10 gatd }"  // not a stop
      "  ELEM { rect 0 0 10 10 gate }"  // a stop: centre 5, 5
      "} }");
  root->update();
  // The reads below index four entries, so a smaller table must end the test here.
  ASSERT_EQ(root->getTabStopCount(), 4);
  const MenuElement::TabStop* stops = root->getTabStops();
  // Flattened x, y pairs: row 5 first, then row 50 from left to right, then row 80, although 20 is
  // a smaller column than 60.
  EXPECT_EQ(std::vector<int>({stops[0].x, stops[0].y, stops[1].x, stops[1].y, stops[2].x, stops[2].y, stops[3].x,
                              stops[3].y}),
            std::vector<int>({5, 5, 60, 50, 100, 50, 20, 80}));
  // The first Tab goes from stop 0 to stop 1; Shift+Tab back, and past the
  // first to the last.
  send(root, IWE_KEY_DOWN, MenuElement::kTabKey);
  EXPECT_EQ(root->getCurrentTabStop(), 1);
  // Moving to a stop also puts the mouse on its centre, here 60, 50.
  EXPECT_EQ(Mouse::getX(), 60);
  EXPECT_EQ(Mouse::getY(), 50);
  // Shift is looked up in the host's key state and is not part of the Tab event, so it has to be
  // held there.
  host::input().keyChanged(MenuElement::kLeftShiftKey, true);
  send(root, IWE_KEY_DOWN, MenuElement::kTabKey);
  send(root, IWE_KEY_DOWN, MenuElement::kTabKey);
  // Two steps back from stop 1: first to 0, then around to the last, 3.
  EXPECT_EQ(root->getCurrentTabStop(), 3);
  EXPECT_EQ(Mouse::getX(), 20);
  // Release Shift, or the next Tab would go backward as well.
  host::input().keyChanged(MenuElement::kLeftShiftKey, false);
  // Tab wraps at the end.
  send(root, IWE_KEY_DOWN, MenuElement::kTabKey);
  EXPECT_EQ(root->getCurrentTabStop(), 0);
}

TEST_F(MenuElementTest, ATabIndexPastAShrunkenTableStaysInside) {
  // Only the selected page supplies tab stops: three on the first page, one on the second.
  EventRoot* root = load(
      "ELEM { children { SLCT pages { children {"
      "  ELEM { children { BUTT { rect 0 0 10 10 } BUTT { rect 20 0 30 10 } BUTT { rect 40 0 50 10 } } }"
      "  ELEM { children { BUTT { rect 100 100 110 110 } } }"
      "} } } }");
  auto* pages = static_cast<MenuSelect*>(root->findByName("pages"));
  root->update();
  send(root, IWE_KEY_DOWN, MenuElement::kTabKey);
  send(root, IWE_KEY_DOWN, MenuElement::kTabKey);
  // Index 2 is valid for three stops but lies past the end of the next page's table; without it
  // the case would not be tested.
  ASSERT_EQ(root->getCurrentTabStop(), 2);
  // The other page has one stop: Shift+Tab lands on it, not on a stale entry.
  pages->setSelection(1);
  // The table still holds the first page's stops until this update rebuilds it.
  root->update();
  ASSERT_EQ(root->getTabStopCount(), 1);
  host::input().keyChanged(MenuElement::kLeftShiftKey, true);
  send(root, IWE_KEY_DOWN, MenuElement::kTabKey);
  host::input().keyChanged(MenuElement::kLeftShiftKey, false);
  EXPECT_EQ(root->getCurrentTabStop(), 0);
  // 105, 105 is the centre of the second page's only button, so the mouse moved to a current
  // entry.
  EXPECT_EQ(Mouse::getX(), 105);
  EXPECT_EQ(Mouse::getY(), 105);
}

TEST_F(MenuElementTest, AnEmptyTabTableIgnoresTab) {
  EventRoot* root = load("ELEM { }");
  root->update();
  // A known position, so that a jump to some stop would show.
  Mouse::setPosition(7, 9);
  send(root, IWE_KEY_DOWN, MenuElement::kTabKey);
  EXPECT_EQ(Mouse::getX(), 7);
  EXPECT_EQ(root->getCurrentTabStop(), 0);
}

TEST_F(MenuElementTest, ChildrenSeeTheMouseInTheirParentsCoordinates) {
  EventRoot* root = load(
      "ELEM { children { ELEM { rect 100 50 400 300 children { BUTT { rect 190 140 210 160 BTEV 0 0 7 } } } } }");
  // The parent starts at 100, 50, so the button sees 300 - 100 = 200 and 200 - 50 = 150, inside
  // its rectangle. Taken unchanged, 300, 200 would miss it and no id 7 would arrive.
  send(root, IWE_BUTTON_DOWN, 0, 300, 200);
  EXPECT_EQ(root->ids, std::vector<int32_t>({7}));
}

TEST_F(MenuElementTest, UnknownKindsAndLooseChunksAreSkipped) {
  databuild::IffForm menu("ELEM");
  databuild::IffForm& children = menu.form("SUBS");
  children.form("ELEM").chunk("NAME").str("first");
  // A chunk directly among the child forms, and after it a form of an unknown kind: the reader has
  // to step over both and still find "last".
  children.chunk("JUNK").i32(1);
  children.form("ZZZZ").chunk("NAME").str("unknown");
  children.form("ELEM").chunk("NAME").str("last");
  EventRoot* root = loadBytes(menu.bytes());
  ASSERT_EQ(root->getChildCount(), 2);
  EXPECT_STREQ(root->getChild(0)->getElementName(), "first");
  EXPECT_STREQ(root->getChild(1)->getElementName(), "last");
}

TEST_F(MenuElementTest, SharedResourcesAreFoundUpwardTheOwnFirst) {
  // "level" exists twice, as 1 at the root and 2 in "deep", while "other" exists at the root only.
  EventRoot* root = load(
      "ELEM { shared { INT level { CURS 1 } INT other { CURS 3 } }"
      "  children { ELEM middle { children { ELEM deep { shared { INT level { CURS 2 } } } } } } }");
  MenuElement* deep = root->findByName("deep");
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(deep->findSharedInt("level")->getValue(), 2);
  EXPECT_EQ(deep->findSharedInt("other")->getValue(), 3);
  // The search goes upward only: "middle" gets the root's 1 and never sees the 2 of its own child.
  EXPECT_EQ(root->findByName("middle")->findSharedInt("level")->getValue(), 1);
  EXPECT_EQ(deep->findSharedInt(nullptr), nullptr);
  EXPECT_EQ(deep->findSharedInt("nonesuch"), nullptr);
  // "level" is an integer, so a search for a font of that name finds nothing; names are matched
  // within one kind of resource.
  EXPECT_EQ(deep->findSharedFont("level"), nullptr);
  EXPECT_EQ(root->findByName(nullptr), nullptr);
}

TEST_F(MenuElementTest, DrawsChildrenInTreeOrderAtTheirScreenPositions) {
  EventRoot* root = load(
      "ELEM { children {"
      "  RECT { rect 0 0 9 9 COLR 255 0 0 }"
      "  ELEM { rect 100 50 200 150 children { RECT { rect 1 2 3 4 FILL } RECT { rect 5 5 6 6 } } }"
      "  RECT { rect 20 20 30 30 COLR 0 0 255 FILL }"
      "} }");
  gl.clear();
  root->draw();
  // Nested rectangles are moved by their parent's corner: 1 2 3 4 inside 100, 50 becomes 101 52
  // 103 54. The colour is a 16-bit 5-6-5 value, so full red is 31 * 2048 = 63488, blue is 31 and
  // the default white 65535. The final number is 1 with FILL.
  EXPECT_EQ(gl.calls, (std::vector<std::string>{"drawRect 0 0 9 9 63488 0", "drawRect 101 52 103 54 65535 1",
                                                "drawRect 105 55 106 56 65535 0", "drawRect 20 20 30 30 31 1"}));
}

TEST_F(MenuElementTest, ARectInA3dPassIsFatal) {
  EventRoot* root = load("ELEM { children { RECT { } } }");
  GL::in3d = true;
  EXPECT_EXIT(root->draw(), testing::ExitedWithCode(1), "attempted");
  // The flag is global; left set, it would make rectangles fatal in later tests too.
  GL::in3d = false;
}

TEST_F(MenuElementTest, TheCreateHookBuildsEveryChild) {
  // Static, so that the lambda can count without capturing anything.
  static int built = 0;
  MenuElement::setCreateHook([](MenuElement* parent, int32_t width, int32_t height, Iff* iff) {
    ++built;
    // The hook replaces the creation step, so it has to build the element itself; calling create()
    // keeps the usual result.
    return MenuElement::create(parent, width, height, iff);
  });
  load("ELEM { children { ELEM { children { BUTT { } } } TEXT { FONT 1 2 3 \"ansi08\" TEXT \"x\" } } }");
  // Back to the default, since the hook outlives this test.
  MenuElement::setCreateHook(nullptr);
  // The inner ELEM, its BUTT and the TEXT make three; the root does not go through the hook.
  EXPECT_EQ(built, 3);
}

TEST_F(MenuElementTest, NestingIsBounded) {
  std::string description = "ELEM { children { ";
  // The outer element, 32 more and the innermost one put the deepest element 33 levels below the
  // root, one past the limit.
  for (int i = 0; i < MenuElement::kMaxNesting; ++i) description += "ELEM { children { ";
  description += "ELEM { } ";
  for (int i = 0; i < MenuElement::kMaxNesting; ++i) description += "} } ";
  description += "} }";
  // The builder refuses it too; the reader gets it raw.
  databuild::IffForm menu("ELEM");
  databuild::IffForm* level = &menu;
  // The <= gives 33 rounds, the same depth as the description above.
  for (int i = 0; i <= MenuElement::kMaxNesting; ++i) level = &level->form("SUBS").form("ELEM");
  const std::vector<uint8_t> bytes = menu.bytes();
  EXPECT_EXIT(loadBytes(bytes), testing::ExitedWithCode(1), "nested deeper than 32");
  // The builder reports by exception, so unlike the reader it can be checked without a child
  // process.
  EXPECT_THROW(load(description), databuild::DataBuildError);
}

// "file" is a function, so the bytes are built only when the case runs.
struct BrokenCase {
  const char* name;
  std::vector<uint8_t> (*file)();
  const char* message;
};

std::vector<uint8_t> shortRect() {
  databuild::IffForm menu("ELEM");
  // Two numbers make 8 bytes where a rectangle needs four, 16 bytes.
  menu.form("SUBS").form("ELEM").chunk("RECT").i32(1).i32(2);
  return menu.bytes();
}
std::vector<uint8_t> farRect() {
  databuild::IffForm menu("ELEM");
  // The record has its full 16 bytes, so the size check passes and the coordinate itself is what
  // gets refused.
  menu.form("SUBS").form("ELEM").chunk("PTWH").i32(40000).i32(0).i32(1).i32(1);
  return menu.bytes();
}
std::vector<uint8_t> nameWithoutNul() {
  databuild::IffForm menu("ELEM");
  // raw() writes just the three letters, leaving the text without an end.
  menu.form("SUBS").form("ELEM").chunk("NAME").raw("abc", 3);
  return menu.bytes();
}

class MenuBrokenFileTest : public MenuElementTest, public testing::WithParamInterface<BrokenCase> {};

TEST_P(MenuBrokenFileTest, IsAFatalReport) {
  const std::vector<uint8_t> bytes = GetParam().file();
  EXPECT_EXIT(loadBytes(bytes), testing::ExitedWithCode(1), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Files, MenuBrokenFileTest,
                         testing::Values(BrokenCase{"shortRecord", shortRect, "chunk of 8 bytes, its record has 16"},
                                         BrokenCase{"farCoordinate", farRect, "coordinate 40000 outside"},
                                         BrokenCase{"textWithoutNul", nameWithoutNul, "without its NUL"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuElementTest, AMenuFileElementIsAFullScreenWindowOfItsFile) {
  // The constructor is given only "small" and looks for it as menu/small.iff, so the file has to
  // be written first.
  write("menu/small.iff", databuild::buildMenuFromDescription("ELEM { children { BUTT b { BTEV 0 0 5 } } }", "small", {}));
  auto* screen = new (MM_HERE) MenuFileElement("small");
  // The constructor itself puts the window on top of the window stack.
  EXPECT_EQ(IoWinManager::stackTop(), screen);
  EXPECT_STREQ(screen->getName(), "small");
  ASSERT_NE(screen->findByName("b"), nullptr);
  EXPECT_EQ(screen->update(), IWR_HANDLED);
  // No element here uses key 57, yet the event counts as handled: a full-screen window lets
  // nothing through to those below.
  EXPECT_EQ(send(screen, IWE_KEY_DOWN, 57), IWR_HANDLED);
  // On shutdown the window asks to be deleted and also lets the event travel on to the others.
  EXPECT_EQ(send(screen, IWE_SHUTDOWN), IWR_DELETE_PASS);
}

TEST_F(MenuElementTest, AMissingMenuFileIsFatal) {
  // The load happens in the constructor, so creating the element is enough to end the process,
  // with the file's name in the report.
  EXPECT_EXIT(new (MM_HERE) MenuFileElement("nonesuch"), testing::ExitedWithCode(1), "nonesuch");
}

}  // namespace
