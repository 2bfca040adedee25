// Text widgets: texts and tooltips, the editable field, texts that follow
// an integer, and rectangles.
#include "engine/ui/MenuText.h"

#include <gtest/gtest.h>

#include "databuild/IffWriter.h"
#include "engine/ui/LanguageSection.h"
#include "engine/ui/MenuRect.h"
#include "engine/ui/MenuResource.h"
#include "engine/ui/MenuTextEdit.h"
#include "engine/ui/String.h"
#include "support/MenuFixture.h"
#include "support/TestWindow.h"

namespace {

// A piece of description that the tests splice into their widgets to give them a font.
constexpr const char* kFont = "FONT 255 255 255 \"ansi08\"";

class MenuTextTest : public MenuFixture {
 protected:
  // The cast is unchecked, so Widget must be the class that the given kind creates. Every menu
  // made here also declares the shared integer level, 0 to 5, for the widgets that follow one.
  template <typename Widget>
  Widget* widget(const std::string& kind, const std::string& blocks) {
    root = load("ELEM { shared { INT level { MAXS 5 } } children { " + kind + " w { " + blocks + " } } }");
    return static_cast<Widget*>(root->findByName("w"));
  }
  MenuTextEdit* field(const std::string& blocks) {
    return widget<MenuTextEdit>("TXED", std::string("rect 0 0 199 19 ") + kFont + " " + blocks);
  }
  static void type(MenuTextEdit* edit, const std::string& text) {
    // The unsigned type matters: where char is signed, a byte such as 0xe9 would otherwise arrive
    // as a negative number instead of 233. The events go straight to the field, not through the
    // root.
    for (unsigned char c : text) send(edit, IWE_CHARACTER, c);
  }
  EventRoot* root = nullptr;
};

TEST_F(MenuTextTest, ShowsALanguageStringALiteralOrAStringAgain) {
  auto* text = widget<MenuText>("TEXT", std::string("rect 0 0 199 19 ") + kFont + " LANG menutext Menu TXID 5");
  ASSERT_NE(text->getSection(), nullptr);
  EXPECT_EQ(text->getTextId(), 5);
  // While a language string is shown there is no literal text, and getText returns null.
  EXPECT_EQ(text->getText(), nullptr);
  gl.clear();
  root->draw();
  // One bitmap is drawn per letter, so the count tells which text is showing: four letters here,
  // seven for the literal, three for the last string.
  EXPECT_EQ(gl.count("drawBitmap"), 4);  // "five"
  text->setText("literal");
  gl.clear();
  root->draw();
  EXPECT_EQ(gl.count("drawBitmap"), 7);
  // The latest setter wins: an id set after a literal replaces it, and setInt below replaces the
  // id in turn.
  text->setTextId(6);
  gl.clear();
  root->draw();
  EXPECT_EQ(gl.count("drawBitmap"), 3);  // "six"
  text->setInt(-42);
  EXPECT_STREQ(text->getText(), "-42");
}

TEST_F(MenuTextTest, BoxesFromTheElementsCorner) {
  root = load(std::string("ELEM { children { TEXT a { rect 50 40 300 100 ") + kFont +
              " TEXT \"x\" TBOX 10 5 100 20 } TEXT b { rect 50 40 149 89 " + kFont +
              " TEXT \"x\" TREL -20 5 -30 10 } } }");
  const Rect a = static_cast<MenuText*>(root->findByName("a"))->getBox();
  // TBOX holds two corners relative to the element: 50 + 10, 40 + 5 and 50 + 100, 40 + 20.
  EXPECT_EQ(std::vector<int>({a.x0, a.y0, a.x1, a.y1}), std::vector<int>({60, 45, 150, 60}));
  const Rect b = static_cast<MenuText*>(root->findByName("b"))->getBox();
  // TREL holds an offset and a size, and negative numbers count back from the element's width of
  // 100. x is 50 + 100 - 20 = 130 and the width is 100 - 30 = 70, so the right edge is 200. The
  // positive 5 and 10 give y 45 to 55.
  EXPECT_EQ(std::vector<int>({b.x0, b.y0, b.x1, b.y1}), std::vector<int>({130, 45, 200, 55}));
}

TEST_F(MenuTextTest, ATooltipDrawsNothingAndAsksForItsTooltip) {
  widget<MenuText>("TEXT", std::string("rect 10 10 40 40 TIP ") + kFont + " TEXT \"help\"");
  gl.clear();
  root->draw();
  EXPECT_TRUE(gl.calls.empty());
  // The end of a frame with the mouse over the area is reported as handled; at x 60, outside 10 to
  // 40, it passes on.
  EXPECT_EQ(send(root, IWE_END_OF_FRAME, 0, 20, 20), IWR_HANDLED);
  EXPECT_EQ(send(root, IWE_END_OF_FRAME, 0, 60, 20), IWR_PASS);
}

TEST_F(MenuTextTest, AFieldTakesAllowedCharactersUpToItsMaximum) {
  MenuTextEdit* edit = field("TEXT \"\" TXMX 8 ALLW \"\\xe9\" DALW \"x\"");
  click(root, 5, 5);
  ASSERT_TRUE(edit->isEditing());
  EXPECT_EQ(IoWinManager::capture(), edit);
  // Four bytes are judged specially: the control character 1 is refused, 'x' is on the forbidden
  // list, 0xe9 is on the allowed list, and 0xe8 is on neither and is refused. Six characters
  // remain.
  type(edit, "ab\x01x\xe9\xe8 c~");
  EXPECT_STREQ(edit->getText(), "ab\xe9 c~");
  type(edit, "defghij");
  // Six characters plus "de" reach the maximum of 8, and the rest of the input is dropped.
  EXPECT_STREQ(edit->getText(), "ab\xe9 c~de");
  send(edit, IWE_CHARACTER, 8);
  EXPECT_STREQ(edit->getText(), "ab\xe9 c~d");
  // Backspace comes as character 8 and removes one character, whereas the delete key comes as a
  // key event and empties the whole field.
  send(edit, IWE_KEY_DOWN, MenuTextEdit::kDeleteKey);
  EXPECT_STREQ(edit->getText(), "");
  // Backspace on an empty field stayed at the start of its buffer.
  send(edit, IWE_CHARACTER, 8);
  send(edit, IWE_CHARACTER, 8);
  EXPECT_EQ(edit->getLength(), 0);
  type(edit, "z");
  EXPECT_STREQ(edit->getText(), "z");
}

TEST_F(MenuTextTest, EnterNeedsTheMinimumLengthAndSendsTheId) {
  MenuTextEdit* edit = field("TEXT \"\" TXMX 8 TXEV 360 TXEM 3");
  edit->beginEdit();
  type(edit, "ab");
  // Two characters are below the minimum of 3, so Enter is ignored: the edit goes on and no id is
  // sent.
  send(edit, IWE_KEY_DOWN, MenuTextEdit::kEnterKey);
  EXPECT_TRUE(edit->isEditing());
  type(edit, "c");
  send(edit, IWE_KEY_DOWN, MenuTextEdit::kKeypadEnterKey);
  EXPECT_FALSE(edit->isEditing());
  EXPECT_EQ(root->ids, std::vector<int32_t>({360}));
  // Nobody held the capture before the edit, so none is put back.
  EXPECT_EQ(IoWinManager::capture(), nullptr);
}

struct EscapeCase {
  const char* name;
  const char* blocks;
  const char* after;
};

class MenuTextEscapeTest : public MenuTextTest, public testing::WithParamInterface<EscapeCase> {};

TEST_P(MenuTextEscapeTest, EndsTheEdit) {
  MenuTextEdit* edit = field(GetParam().blocks);
  edit->beginEdit();
  type(edit, "xy");
  send(edit, IWE_KEY_DOWN, MenuTextEdit::kEscapeKey);
  EXPECT_FALSE(edit->isEditing());
  EXPECT_STREQ(edit->getText(), GetParam().after);
}

// The minimum length decides what Escape does. Without one, an empty field is acceptable and the
// text is cleared; with one, the text from before the edit returns.
INSTANTIATE_TEST_SUITE_P(Escapes, MenuTextEscapeTest,
                         testing::Values(EscapeCase{"withoutMinimumEmpties", "TEXT \"old\" TXMX 8", ""},
                                         EscapeCase{"withMinimumRestores", "TEXT \"old\" TXMX 8 TXEM 1", "old"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuTextTest, WhileEditingClicksElsewhereReachNoOtherWidget) {
  root = load(std::string("ELEM { children { TXED f { rect 0 0 99 19 ") + kFont +
              " TEXT \"a\" } BUTT b { rect 200 0 250 20 BTEV 0 0 5 } } }");
  // This test needs the real window stack, because the capture takes effect only when events are
  // dispatched, not when they are sent to a window directly. The root then leaves the fixture's
  // list, as the stack holds it.
  IoWinManager::push(root);
  roots.clear();
  auto* edit = static_cast<MenuTextEdit*>(root->findByName("f"));
  Mouse::setPosition(5, 5);
  Mouse::postButtonDown(0);
  IoWinManager::dispatchEvents();
  ASSERT_TRUE(edit->isEditing());
  Mouse::setPosition(220, 10);
  Mouse::postButtonDown(0);
  IoWinManager::dispatchEvents();
  // 220,10 is inside the second widget, which would send 5 on a press. The capture keeps the press
  // from reaching it.
  EXPECT_TRUE(static_cast<EventRoot*>(root)->ids.empty());
  // The mouse cursor hides and the text cursor blinks every 0.25 s.
  Mouse::setCursor(nullptr, 1);
  passFrame(0.25f);
  IoWinManager::dispatchEvents();
  EXPECT_FALSE(edit->isCursorVisible());
}

// A maximum below the initial text's length wrote the text past the buffer.
TEST_F(MenuTextTest, AMaximumBelowTheInitialTextTruncatesIt) {
  MenuTextEdit* edit = field("TEXT \"longname\" TXMX 4");
  EXPECT_STREQ(edit->getText(), "long");
  // The limit holds for later texts as well as for the initial one, since both end up in the same
  // buffer.
  edit->setText("overlong");
  EXPECT_STREQ(edit->getText(), "over");
}

TEST_F(MenuTextTest, ANegativeMaximumIsRefused) {
  databuild::IffForm menu("ELEM");
  databuild::IffForm& txed = menu.form("SUBS").form("TXED");
  txed.chunk("FONT").i32(1).i32(1).i32(1).str("ansi08");
  txed.chunk("TEXT").str("abc");
  // The font and the text are valid, so the maximum is the only thing the reader can refuse. The
  // accepted range is 0 to 2047.
  txed.chunk("TXMX").i32(-1);
  const std::vector<uint8_t> bytes = menu.bytes();
  EXPECT_EXIT(loadBytes(bytes), testing::ExitedWithCode(1), "maximum length -1 outside 0 to 2047");
}

// A second beginEdit took the capture from itself and pushed a second
// cursor mode that the end of the edit never popped.
TEST_F(MenuTextTest, BeginEditWhileEditingDoesNothing) {
  std::vector<std::string> log;
  IoWin* holder = TestWindow::make("holder", log);
  IoWinManager::setCapture(holder);
  MenuTextEdit* edit = field("TEXT \"a\"");
  edit->beginEdit();
  edit->beginEdit();
  // One endEdit must undo both beginEdit calls. Had the second call taken effect, the field would
  // have remembered itself as the previous holder and the capture would not return to the window.
  edit->endEdit();
  EXPECT_EQ(IoWinManager::capture(), holder);
  EXPECT_EQ(Wind::cursorMode(), 0);
  delete holder;
}

// A field deleted mid-edit left the capture on freed memory and its cursor
// mode on the stack.
TEST_F(MenuTextTest, DeletedMidEditItGivesTheCaptureAndTheCursorModeBack) {
  std::vector<std::string> log;
  IoWin* holder = TestWindow::make("holder", log);
  IoWinManager::setCapture(holder);
  // A mode other than 0 is pushed first, so the test can tell the edit's own mode, which is 0,
  // from the one that must come back.
  Wind::pushCursorMode(Wind::kCursorKeyboard);
  MenuTextEdit* edit = field("TEXT \"a\"");
  edit->beginEdit();
  EXPECT_EQ(Wind::cursorMode(), 0);
  delete roots.back();
  roots.pop_back();
  EXPECT_EQ(IoWinManager::capture(), holder);
  EXPECT_EQ(Wind::cursorMode(), Wind::kCursorKeyboard);
  delete holder;
}

TEST_F(MenuTextTest, TheFieldDrawsItsCursorAfterTheText) {
  MenuTextEdit* edit = field("TEXT \"abc\"");
  edit->beginEdit();
  gl.clear();
  root->draw();
  // The cursor is two vertical lines side by side, at x 18 and 19, just past the three letters.
  // Each runs from y -1 to 8, so it starts one pixel above the field's top.
  EXPECT_EQ(gl.named("drawLine"), (std::vector<std::string>{"drawLine 18 -1 18 8 65535", "drawLine 19 -1 19 8 65535"}));
}

TEST_F(MenuTextTest, AVariantTextFollowsItsInteger) {
  root = load(std::string("ELEM { shared { INT level { MAXS 5 } FONT big { FONT 9 9 9 \"eurose20\" } } children {"
                          " TXVR w { ") +
              kFont +
              " LANG menutext Menu TXID 0 TXSI level FORM TXVE { TXVA menutext Menu 1 }"
              " FORM TXVE { TXVS big TXVA menutext Menu 2 } FORM TXVE { TXVA menutext Gameflow 3 } } } }");
  // The order of the TXVE forms is the value they stand for, starting from 0. Each names a
  // language file, a section and a string id, and may add a font with TXVS.
  auto* text = static_cast<MenuTextVar*>(root->findByName("w"));
  MenuResourceInteger* level = root->findSharedInt("level");
  ASSERT_EQ(text->getVariantCount(), 3);
  std::vector<int32_t> ids;
  for (int32_t value : {0, 1, 2, 4}) {
    level->setValue(value);
    ids.push_back(text->getTextId());
  }
  // Value 4 has no variant, so the widget falls back to its own TXID 0. The integer starts at 0
  // and setting 0 changes nothing, yet id 1 is shown, so the first variant is already chosen at
  // load. No update call is needed between the changes.
  EXPECT_EQ(ids, std::vector<int32_t>({1, 2, 3, 0}));
  level->setValue(1);
  EXPECT_EQ(text->getFont(), root->findSharedFont("big"));
  level->setValue(2);
  // A variant brings its section along with its id, so the text can move from one section to
  // another.
  EXPECT_STREQ(text->getSection()->getSectionName(), "Gameflow");
}

TEST_F(MenuTextTest, AVariantTextNeedsTwoVariants) {
  databuild::IffForm menu("ELEM");
  menu.form("SHRD").form("INT ").chunk("NAME").str("level");
  databuild::IffForm& txvr = menu.form("SUBS").form("TXVR");
  txvr.chunk("FONT").i32(1).i32(1).i32(1).str("ansi08");
  txvr.chunk("TEXT").str("x");
  txvr.chunk("TXSI").str("level");
  // This is the only variant, while everything else the widget needs is present, so the report
  // must be about the number of variants.
  txvr.form("TXVE").chunk("TXVA").str("menutext").str("Menu").i32(1);
  const std::vector<uint8_t> bytes = menu.bytes();
  EXPECT_EXIT(loadBytes(bytes), testing::ExitedWithCode(1), "at least 2 entries");
}

TEST_F(MenuTextTest, AnIntegerTextShowsTheValue) {
  // The "-" is only the text given in the file; a change of the integer replaces it with the
  // number.
  auto* text = widget<MenuTextInt>("TINT", std::string(kFont) + " TEXT \"-\" TXSI level");
  root->findSharedInt("level")->setValue(4);
  EXPECT_STREQ(text->getText(), "4");
}

TEST_F(MenuTextTest, ARectangleTakesItsColourInTheDisplaysFormat) {
  auto* rect = widget<MenuRect>("RECT", "COLR 255 0 0 FILL");
  // The display format has 5 bits of red, 6 of green and 5 of blue. Full red is 31 in the top five
  // bits, 31 * 2048 = 0xF800.
  EXPECT_EQ(rect->getColor(), 0xF800);
  EXPECT_TRUE(rect->isFilled());
  // Without COLR the rectangle is white, all 16 bits set. This call loads a second menu, so root
  // now refers to that one.
  EXPECT_EQ(widget<MenuRect>("RECT", "")->getColor(), 0xFFFF);
}

}  // namespace
