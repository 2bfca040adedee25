// Buttons, toggles, hover areas, keys, slider bars, list boxes and
// selectors.
#include <gtest/gtest.h>

#include "engine/ui/MenuButton.h"
#include "engine/ui/MenuListBox.h"
#include "engine/ui/MenuResource.h"
#include "engine/ui/MenuSelect.h"
#include "engine/ui/MenuSliderBar.h"
#include "engine/ui/MenuText.h"
#include "support/MenuFixture.h"
#include "support/TestWindow.h"

namespace {

// Menus are loaded from a text description, events go in at the root, and the ids the widgets send
// collect in root->ids, so most tests compare that list. Coordinates in the events are those of
// the root.
class MenuInputWidgetTest : public MenuFixture {
 protected:
  EventRoot* button(const std::string& blocks) {
    // The button covers x 10 to 50 and y 10 to 30. The tests rely on this: 20,20 is inside it,
    // while 5,5 and 80,20 are outside.
    return load("ELEM { children { BUTT b { rect 10 10 50 30 " + blocks + " } } }");
  }
  // The clock is moved on before the event goes out, so the press timing sees the new time. The
  // mouse stays at 20,20, inside the button, so time is the only thing that can end a press here.
  static void endFrame(MenuElement* root, float seconds) {
    passFrame(seconds);
    send(root, IWE_END_OF_FRAME, 0, 20, 20);
  }
};

// One press sequence: the events are replayed in order against a fresh button, and ids is the
// complete list the root must have received, in order.
struct PressCase {
  const char* name;
  std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> events;  // type, button, x, y
  std::vector<int32_t> ids;
};

class MenuButtonPressTest : public MenuInputWidgetTest, public testing::WithParamInterface<PressCase> {};

TEST_P(MenuButtonPressTest, SendsItsIds) {
  // A BTEV block is mouse button, moment and id, where moment 0 is the press, 1 the release and 2
  // the full click. The middle button has no record and must send nothing.
  EventRoot* root = button("BTEV 0 0 10 BTEV 0 1 11 BTEV 0 2 500 BTEV 1 1 21 BTEV 1 2 22");
  for (const auto& [type, code, x, y] : GetParam().events) send(root, type, code, x, y);
  EXPECT_EQ(root->ids, GetParam().ids);
}

// A release sends its own id before the click id, hence 10, 11, 500. Leaving the button in between
// forfeits the click even if the mouse returns, but the release still sends 11. A release inside
// also sends 11 when the press was outside. Pressing left and releasing right gives 10 and 21 with
// no click, since both halves must use one button. The last case presses at 50,30, the far corner,
// which belongs to the button.
INSTANTIATE_TEST_SUITE_P(
    Presses, MenuButtonPressTest,
    testing::Values(
        PressCase{"click", {{IWE_BUTTON_DOWN, 0, 20, 20}, {IWE_BUTTON_UP, 0, 20, 20}}, {10, 11, 500}},
        PressCase{"leftTheButtonBetween",
                  {{IWE_BUTTON_DOWN, 0, 20, 20}, {IWE_MOUSE_MOVED, 0, 80, 20}, {IWE_MOUSE_MOVED, 0, 20, 20},
                   {IWE_BUTTON_UP, 0, 20, 20}},
                  {10, 11}},
        PressCase{"releasedWithTheOtherButton", {{IWE_BUTTON_DOWN, 0, 20, 20}, {IWE_BUTTON_UP, 1, 20, 20}}, {10, 21}},
        PressCase{"pressedOutside", {{IWE_BUTTON_DOWN, 0, 5, 5}, {IWE_BUTTON_UP, 0, 20, 20}}, {11}},
        PressCase{"middleButtonIgnored", {{IWE_BUTTON_DOWN, 2, 20, 20}, {IWE_BUTTON_UP, 2, 20, 20}}, {}},
        PressCase{"cornersCount", {{IWE_BUTTON_DOWN, 0, 50, 30}, {IWE_BUTTON_UP, 0, 50, 30}}, {10, 11, 500}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuInputWidgetTest, AClickMustComeWithinHalfASecond) {
  EventRoot* root = button("BTEV 0 2 500");
  send(root, IWE_BUTTON_DOWN, 0, 20, 20);
  // 0.25 + 0.125 = 0.375 seconds, still under the half second, so the release below counts as a
  // click. These fractions are exact in binary, so the sums carry no rounding error.
  endFrame(root, 0.25f);
  endFrame(root, 0.125f);
  send(root, IWE_BUTTON_UP, 0, 20, 20);
  EXPECT_EQ(root->ids, std::vector<int32_t>({500}));
  send(root, IWE_BUTTON_DOWN, 0, 20, 20);
  endFrame(root, 0.25f);
  endFrame(root, 0.25f);
  // 0.25 + 0.25 reaches exactly 0.5, and the press is already dropped at the limit itself. The
  // release that follows adds no second 500.
  EXPECT_EQ(MenuButton::pressedButton(), nullptr);
  send(root, IWE_BUTTON_UP, 0, 20, 20);
  EXPECT_EQ(root->ids, std::vector<int32_t>({500}));
}

// A deleted button stayed the pressed one: the next frame's timing read it.
TEST_F(MenuInputWidgetTest, ADeletedButtonLeavesThePressState) {
  // The button has no parent, so deleting it directly is enough and no root takes part. The
  // pressed button is a static of the class and outlives any one button, so the destructor has to
  // reset it.
  auto* lone = new (MM_HERE) MenuButton(nullptr, 40, 20, nullptr);
  send(lone, IWE_BUTTON_DOWN, 0, 5, 5);
  ASSERT_EQ(MenuButton::pressedButton(), lone);
  delete lone;
  EXPECT_EQ(MenuButton::pressedButton(), nullptr);
}

TEST_F(MenuInputWidgetTest, ButtonsAndTogglesAreTabStopsUnlessTheFileSays) {
  EventRoot* root = load("ELEM { children { BUTT a { } TOGG b { } BUTT c { gatd } ELEM d { } } }");
  EXPECT_EQ(root->findByName("a")->getGateMode(), MenuElement::kGateStop);
  EXPECT_EQ(root->findByName("b")->getGateMode(), MenuElement::kGateStop);
  // The gatd block in the file overrides the default of a button, and the mode it leaves differs
  // from that of a plain element, which is kGateNone without being told.
  EXPECT_EQ(root->findByName("c")->getGateMode(), MenuElement::kGateFileNone);
  EXPECT_EQ(root->findByName("d")->getGateMode(), MenuElement::kGateNone);
}

// The click id 500 is also the id the toggle's integer listens for: CNGS 500 1 0 adds 1 to it.
// With a maximum of 1 the value wraps, so three clicks give 1, 0, 1.
TEST_F(MenuInputWidgetTest, AToggleFlipsItsOwnIntegerOnEachClick) {
  EventRoot* root = load(
      "ELEM { children { TOGG t { rect 0 0 9 9 BTEV 0 2 500 FORM INT { MAXS 1 CHNG 600 CNGS 500 1 0 } } } }");
  auto* toggle = static_cast<MenuToggle*>(root->findByName("t"));
  std::vector<int32_t> values;
  for (int i = 0; i < 3; ++i) {
    click(root, 5, 5);
    values.push_back(toggle->getInteger()->getValue());
  }
  EXPECT_EQ(values, std::vector<int32_t>({1, 0, 1}));
  // Each click is heard first as 500 and then as 600, the id announcing that the integer changed.
  EXPECT_EQ(root->ids, std::vector<int32_t>({500, 600, 500, 600, 500, 600}));
  // Its integer is its own, not a shared one.
  EXPECT_EQ(toggle->findShared(MenuResource::kInteger, nullptr), nullptr);
}

TEST_F(MenuInputWidgetTest, AHoverAreaSendsEnterOnceAndLeaveWhileElsewhere) {
  // Each HVEV record holds an enter id and a leave id. With two records, both send: 1 and 3 on
  // entering, 2 and 4 while the mouse is elsewhere.
  EventRoot* root = load("ELEM { children { HOVR h { rect 100 100 200 200 HVEV 1 2 HVEV 3 4 } } }");
  Mouse::setPosition(10, 10);
  root->update();
  EXPECT_EQ(root->ids, std::vector<int32_t>({2, 4}));
  root->ids.clear();
  Mouse::setPosition(150, 150);
  // The position is given twice, to the Mouse and in the event, and the two must agree. Two such
  // frames inside the area produce a single pair of enter ids.
  send(root, IWE_END_OF_FRAME, 0, 150, 150);
  root->update();
  send(root, IWE_END_OF_FRAME, 0, 150, 150);
  root->update();
  EXPECT_EQ(root->ids, std::vector<int32_t>({1, 3}));
  root->ids.clear();
  Mouse::setPosition(300, 150);
  root->update();
  root->update();
  // Unlike entering, being outside is reported again at every update, so two updates give the
  // leave ids twice. A receiver has to cope with the repetition.
  EXPECT_EQ(root->ids, std::vector<int32_t>({2, 4, 2, 4}));
}

TEST_F(MenuInputWidgetTest, AKeySendsItsIdForItsCharacterWithTheMouseOverIt) {
  // INFO takes the character either quoted or as its number. The first key covers 0 to 99, so the
  // same character at x 150 misses it, and 'n' at 50,50 is over the key but is not its character.
  EventRoot* root = load("ELEM { children { KEY k { rect 0 0 99 99 INFO \"y\" 700 } KEY e { INFO 233 701 } } }");
  send(root, IWE_CHARACTER, 'y', 50, 50);
  send(root, IWE_CHARACTER, 'y', 150, 50);
  send(root, IWE_CHARACTER, 'n', 50, 50);
  EXPECT_EQ(root->ids, std::vector<int32_t>({700}));
}

class MenuSliderTest : public MenuInputWidgetTest {
 protected:
  void SetUp() override {
    // The base set-up has to run first. The picture must then be registered before load, because
    // the description refers to it by name.
    MenuInputWidgetTest::SetUp();
    databuild::BitmapSource bar = databuild::solidFrames(2, 20, 10);
    // Frame 0 becomes the 200 by 10 bar, while frame 1 stays 20 by 10 and serves as the knob. The
    // pixel array must grow together with the width, to 200 * 10 = 2000 entries.
    bar.frames[0].width = 200;
    bar.frames[0].pixels.assign(size_t(200 * 10), 1);
    pictures["bar"] = bar;
    root = load(
        "ELEM { shared { BITM bar { picture bar } BITM one { frames 1 20 10 } } children {"
        "  HSB s { rect 0 0 199 9 BITS bar HSBE 300 }"
        "  VSB v { rect 300 0 309 99 BITS bar VSBE 301 }"
        "  HSB flat { rect 0 50 19 59 BITS bar HSBE 302 }"
        "} }");
    slider = static_cast<MenuSliderBar*>(root->findByName("s"));
  }
  EventRoot* root = nullptr;
  MenuSliderBar* slider = nullptr;
};

TEST_F(MenuSliderTest, DraggingMovesTheKnobAndSendsTheId) {
  // Travel is the slider's extent less the knob: 199 - 0 - 20 = 179. Positions run from 0 to 1
  // over that distance, so a knob offset of 90 is 90 / 179.
  ASSERT_EQ(slider->getTravel(), 179);
  send(root, IWE_BUTTON_DOWN, 0, 50, 5);
  EXPECT_TRUE(slider->isDragging());
  EXPECT_EQ(IoWinManager::capture(), slider);
  // Captured: the window stack hands it screen coordinates.
  send(slider, IWE_MOUSE_MOVED, 0, 90, 5);
  EXPECT_FLOAT_EQ(slider->getPosition(), 90.0f / 179.0f);
  EXPECT_EQ(slider->getKnobOffset(), 90);
  // 195 lies beyond the travel of 179, so the position stops at 1.
  send(slider, IWE_MOUSE_MOVED, 0, 195, 5);
  EXPECT_FLOAT_EQ(slider->getPosition(), 1.0f);
  // One press and two moves have sent the id twice, so not every mouse event of a drag sends it.
  EXPECT_EQ(root->ids, std::vector<int32_t>({300, 300}));
  // The release is far outside the slider. It must end the drag all the same, or the capture would
  // never be given up.
  send(slider, IWE_BUTTON_UP, 0, 500, 5);
  EXPECT_FALSE(slider->isDragging());
  EXPECT_EQ(IoWinManager::capture(), nullptr);
}

// Code may set a slider without setting off the action tied to its id; only the user's dragging
// sends it.
TEST_F(MenuSliderTest, SetPositionClampsAndSendsNothing) {
  slider->setPosition(1.5f);
  EXPECT_FLOAT_EQ(slider->getPosition(), 1.0f);
  slider->setPosition(-0.2f);
  EXPECT_FLOAT_EQ(slider->getPosition(), 0.0f);
  EXPECT_TRUE(root->ids.empty());
}

TEST_F(MenuSliderTest, DrawsTheBarThenTheKnob) {
  auto* vertical = static_cast<MenuSliderBar*>(root->findByName("v"));
  vertical->setPosition(0.5f);
  gl.clear();
  vertical->drawAt(0, 0);
  const std::vector<std::string> draws = gl.named("drawBitmap");
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_NE(draws[0].find(" 300 0"), std::string::npos);
  // The vertical travel is 99 - 0 - 10 = 89, and half of it, 44.5, is cut to 44. The bar is drawn
  // first, at the slider's corner, so that the knob lies on top of it.
  EXPECT_NE(draws[1].find(" 300 44"), std::string::npos);
}

// A slider no longer than its knob divided by its travel of 0.
TEST_F(MenuSliderTest, ASliderWithoutTravelStaysAtZero) {
  auto* flat = static_cast<MenuSliderBar*>(root->findByName("flat"));
  // The extent is 19 and the knob is 20 wide, which gives a travel of -1. Both the drag and
  // setPosition must avoid dividing by it.
  ASSERT_LE(flat->getTravel(), 0);
  send(root, IWE_BUTTON_DOWN, 0, 10, 55);
  send(flat, IWE_MOUSE_MOVED, 0, 15, 55);
  // The comparison is exact on purpose: a result that is not a number would fail it as well.
  EXPECT_EQ(flat->getPosition(), 0.0f);
  flat->setPosition(0.7f);
  EXPECT_EQ(flat->getPosition(), 0.0f);
  send(flat, IWE_BUTTON_UP, 0, 15, 55);
}

// A slider deleted mid-drag left the capture pointing at freed memory.
TEST_F(MenuSliderTest, DeletedMidDragItGivesTheCaptureBack) {
  std::vector<std::string> log;
  IoWin* holder = TestWindow::make("holder", log);
  // The capture must be taken before the press, because the slider remembers whoever holds it at
  // that moment.
  IoWinManager::setCapture(holder);
  send(root, IWE_BUTTON_DOWN, 0, 50, 5);
  ASSERT_EQ(IoWinManager::capture(), slider);
  delete roots.back();
  // The entry has to leave the list after the delete, or the fixture would still hold a pointer to
  // the freed root. The slider goes together with its root.
  roots.pop_back();
  EXPECT_EQ(IoWinManager::capture(), holder);
  delete holder;
}

// The window the capture came from was deleted during the drag: it is not
// put back.
TEST_F(MenuSliderTest, ARememberedHolderDeletedMeanwhileIsNotRestored) {
  std::vector<std::string> log;
  IoWin* holder = TestWindow::make("holder", log);
  IoWinManager::setCapture(holder);
  send(root, IWE_BUTTON_DOWN, 0, 50, 5);
  // The holder goes while the slider has the capture and still remembers it. Giving the capture
  // back at the release must therefore check that the holder still exists.
  delete holder;
  send(slider, IWE_BUTTON_UP, 0, 50, 5);
  EXPECT_EQ(IoWinManager::capture(), nullptr);
}

class MenuListBoxTest : public MenuInputWidgetTest {
 protected:
  MenuListBox* list(const std::string& blocks) {
    root = load("ELEM { children { LBOX l { " + blocks + " } } }");
    return static_cast<MenuListBox*>(root->findByName("l"));
  }
  static std::vector<std::string> texts(const MenuListBox* box) {
    std::vector<std::string> all;
    // getText returns null for the first index past the end, which is what stops this loop.
    for (int32_t i = 0; box->getText(i) != nullptr; ++i) all.push_back(box->getText(i));
    return all;
  }
  EventRoot* root = nullptr;
};

TEST_F(MenuListBoxTest, ALimitedListKeepsItsNewestLines) {
  MenuListBox* box = list("rect 0 0 99 99 NEXT 3");
  for (const char* line : {"a", "b", "c", "d", "e"}) box->addString(line, nullptr);
  // The limit is 3 and five lines are added, so the two oldest, "a" and "b", drop out and the rest
  // move down to index 0.
  EXPECT_EQ(texts(box), (std::vector<std::string>{"c", "d", "e"}));
  EXPECT_EQ(box->getCount(), 3);
}

TEST_F(MenuListBoxTest, ShowsHeightOverRowHeightRowsAndFollowsNewLines) {
  MenuListBox* box = list("rect 0 0 99 99 NEXT 0 LBTH 12 LBSE 410 LBSE 411");
  // The list is 100 pixels high with rows of 12, and the part row left over does not count: 100 /
  // 12 gives 8.
  EXPECT_EQ(box->getVisibleRows(), 8);
  for (int i = 0; i < 8; ++i) box->addInt(i, nullptr);
  EXPECT_EQ(box->getFirstVisibleIndex(), 0);
  box->addInt(8, nullptr);
  // The ninth line does not fit into 8 rows, so the list scrolls by one to keep the newest line in
  // view.
  EXPECT_EQ(box->getFirstVisibleIndex(), 1);
  // A click 1 pixel below the top picks the first visible row.
  send(root, IWE_BUTTON_DOWN, 0, 10, 1);
  EXPECT_STREQ(box->getSelectedText(), "1");
  // y 38 is in the fourth row, number 3 from the top. With the first visible index at 1, the
  // selection is 1 + 3 = 4.
  send(root, IWE_BUTTON_DOWN, 0, 10, 2 + 3 * 12);
  EXPECT_EQ(box->getSelectedIndex(), 4);
  // Both LBSE ids are sent in file order for each of the two selections.
  EXPECT_EQ(root->ids, std::vector<int32_t>({410, 411, 410, 411}));
  gl.clear();
  root->draw();
  EXPECT_EQ(gl.count("drawBitmap"), 8);  // one glyph a row: each line is one digit
}

TEST_F(MenuListBoxTest, ScrollPositionsTable) {
  // y 0 to 95 is 96 pixels, exactly 8 rows of 12. Of 20 lines the view can therefore start no
  // later than 20 - 8 = 12, which is scroll position 1.
  MenuListBox* box = list("rect 0 0 99 95 NEXT 0 LBTH 12");
  for (int i = 0; i < 20; ++i) box->addInt(i, nullptr);
  box->setScrollPosition(1.0f);
  EXPECT_EQ(box->getFirstVisibleIndex(), 12);
  EXPECT_FLOAT_EQ(box->getScrollPosition(), 1.0f);
  box->setScrollPosition(-3.0f);
  EXPECT_EQ(box->getFirstVisibleIndex(), 0);
  box->scrollUp();
  EXPECT_EQ(box->getFirstVisibleIndex(), 0);
  for (int i = 0; i < 20; ++i) box->scrollDown();
  EXPECT_EQ(box->getFirstVisibleIndex(), 12);
  box->selectByText("7");
  EXPECT_EQ(box->getSelectedIndex(), 7);
  // The two ends are treated differently: an index past the last line selects nothing (-1), while
  // a negative one selects the first line.
  box->select(30);
  EXPECT_EQ(box->getSelectedIndex(), -1);
  box->select(-2);
  EXPECT_EQ(box->getSelectedIndex(), 0);
  EXPECT_EQ(box->findIndex("19"), 19);
  EXPECT_EQ(box->findIndex(nullptr), -1);
  box->clear();
  EXPECT_EQ(box->getCount(), 0);
  // Clearing also drops the selection, so no index into the removed lines remains.
  EXPECT_EQ(box->getSelectedText(), nullptr);
}

// A list lower than one row shows nothing, and scrolling it reached past its
// items.
TEST_F(MenuListBoxTest, AListLowerThanOneRowStaysInsideItsItems) {
  MenuListBox* box = list("rect 0 0 99 5 NEXT 0 LBTH 12 LBSE 1");
  ASSERT_EQ(box->getVisibleRows(), 0);
  for (int i = 0; i < 5; ++i) box->addInt(i, nullptr);
  // With no visible rows the scroll range is all 5 items, and 0.999 * 5 = 4.995 must be cut to 4,
  // the last valid index.
  box->setScrollPosition(0.999f);
  EXPECT_LT(box->getFirstVisibleIndex(), 5);
  EXPECT_FLOAT_EQ(box->getScrollPosition(), float(box->getFirstVisibleIndex()) / 5.0f);
  // Ten steps are more than the five items, so scrolling has to stop by itself.
  for (int i = 0; i < 10; ++i) box->scrollDown();
  EXPECT_LT(box->getFirstVisibleIndex(), 5);
  send(root, IWE_BUTTON_DOWN, 0, 10, 0);
  gl.clear();
  root->draw();
  EXPECT_EQ(gl.count("drawBitmap"), 0);
}

TEST_F(MenuListBoxTest, RefusesANegativeLimitAndAZeroRowHeight) {
  // EXPECT_EXIT runs the load in a child process, so the fatal exit does not end the test program.
  // The child must leave with code 1 and print text matching the pattern.
  EXPECT_EXIT(list("NEXT -1"), testing::ExitedWithCode(1), "list limit -1 outside");
  EXPECT_EXIT(list("NEXT 0 LBTH 0"), testing::ExitedWithCode(1), "textHeight MUST be > 0 \\(0 was specified\\)");
  EXPECT_EXIT(list("NEXT 0 JSTY 16"), testing::ExitedWithCode(1), "bad justify type \\(16\\)");
}

TEST_F(MenuInputWidgetTest, AnIntSelectShowsUpdatesAndFeedsOnlyTheChildOfItsValue) {
  EventRoot* root = load(
      "ELEM { shared { INT page { MAXS 5 CURS 2 } } children { ISLT s { rect 10 10 110 110 INT page children {"
      "  BUTT { BTEV 0 0 1 } BUTT { BTEV 0 0 2 } BUTT { rect 0 0 9 9 BTEV 0 0 3 children { RECT { } } } } } } }");
  // The integer is 2, so the third child is in use. Its rectangle 0 to 9 is relative to the
  // selector's corner at 10,10 and covers 10 to 19 on screen, where 15,15 falls.
  send(root, IWE_BUTTON_DOWN, 0, 15, 15);
  EXPECT_EQ(root->ids, std::vector<int32_t>({3}));
  gl.clear();
  root->draw();
  EXPECT_EQ(gl.calls, std::vector<std::string>({"drawRect 10 10 19 19 65535 0"}));
  root->update();
  // All three children are buttons, and buttons are tab stops by default, yet only the chosen one
  // may count.
  EXPECT_EQ(root->getTabStopCount(), 1);
}

// A selector without children (or with its index past them) picked a child
// that was not there.
TEST_F(MenuInputWidgetTest, ASelectorWithoutChildrenChoosesNone) {
  EventRoot* root = load("ELEM { shared { INT page { MAXS 9 CURS 4 } } children { SLCT a { } ISLT b { INT page } } }");
  auto* plain = static_cast<MenuSelect*>(root->findByName("a"));
  // Selection 3 is stored although there are no children, and the integer of the other selector is
  // 4. Input, update and drawing must each accept that no child is chosen.
  plain->setSelection(3);
  EXPECT_EQ(plain->getSelectedChild(), nullptr);
  EXPECT_EQ(send(root, IWE_BUTTON_DOWN, 0, 5, 5), IWR_PASS);
  EXPECT_EQ(root->update(), IWR_PASS);
  gl.clear();
  root->draw();
  EXPECT_TRUE(gl.calls.empty());
}

}  // namespace
