// The bitmap widgets: shared bitmaps and cursor areas, the seven animation
// styles, and the frames of animated and plain integers.
#include "engine/ui/MenuSharedBitmap.h"

#include <gtest/gtest.h>

#include "databuild/IffWriter.h"
#include "engine/graphics/Bitmap.h"
#include "engine/ui/MenuResource.h"
#include "support/MenuFixture.h"

namespace {

// Loads small menu descriptions and checks which frame a bitmap widget shows, what it draws and
// which descriptions stop the program. A test calls widget() or load() first, which leaves the
// tree in root; run() then advances the clock, updates the tree and notes the frame. At HZ 10 a
// pass of 0.1 s is one step, so an expected list reads as one frame per step. A failed load ends
// the process, so those cases sit in EXPECT_EXIT, which runs the load in a child process. Derived
// fixtures feed in the tables of styles, refused frames and missing names.
class MenuBitmapTest : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    // Ten frames, numbered 0 to 9; the frame limits in the tests below all follow from this count.
    pictures["ten"] = databuild::solidFrames(10, 4, 4);
  }
  // A root with the shared bitmap "ten" and the widget.
  template <typename Widget>
  Widget* widget(const std::string& kind, const std::string& blocks) {
    // MAXS 3 lets "number" reach 3, a value for which the integer animation test deliberately has
    // no list.
    root = load("ELEM { shared { BITM ten { picture ten } INT number { MAXS 3 } } children { " + kind + " w { " +
                blocks + " } } }");
    // The cast is unchecked, so Widget must be the class that the kind in the description creates.
    return static_cast<Widget*>(root->findByName("w"));
  }
  // The frames an animation shows over that many frames of 0.1 s.
  static std::vector<int32_t> run(MenuElement* root, MenuSharedBitmap* bitmap, int frames) {
    std::vector<int32_t> shown;
    for (int i = 0; i < frames; ++i) {
      passFrame(0.1f);
      // The clock has to move before the update, since the update turns the passed time into
      // steps. The frame shown before the first step is therefore not in the result; tests check
      // it separately.
      root->update();
      shown.push_back(bitmap->getFrame());
    }
    return shown;
  }
  // Set by widget(), or by a test that calls load() itself; null until then.
  EventRoot* root = nullptr;
};

TEST_F(MenuBitmapTest, ASharedBitmapDrawsItsFrameAtItsCorner) {
  // A negative FRAM counts back from the end: -1 with ten frames gives 10 - 1 = 9.
  auto* sbit = widget<MenuSharedBitmap>("SBIT", "pt 30 40 SBIT ten FRAM -1");
  EXPECT_EQ(sbit->getFrame(), 9);
  // Forget the calls recorded so far, so that the counts below cover this one draw only.
  gl.clear();
  root->draw();
  EXPECT_EQ(gl.named("drawBitmap").size(), 1u);
  EXPECT_EQ(gl.named("drawBitmap")[0], "drawBitmap bitmap#1 30 40");
}

TEST_F(MenuBitmapTest, ACursorAreaDrawsNothingAndBecomesTheCursor) {
  auto* area = widget<MenuSharedBitmap>("SBIT", "rect 10 10 50 50 MOUS SBIT ten FRAM 3");
  gl.clear();
  root->draw();
  EXPECT_EQ(gl.count("drawBitmap"), 0);
  // The end-of-frame event at 20, 20 lies inside the area 10 to 50; it is then that the area sets
  // the cursor, not during the draw.
  EXPECT_EQ(send(root, IWE_END_OF_FRAME, 0, 20, 20), IWR_HANDLED);
  EXPECT_EQ(Mouse::getCursorBitmap(), area->getBitmap());
  EXPECT_EQ(Mouse::getCursorFrame(), 3);
  // Clear the cursor first. At 60, 20 the mouse is outside the area, and a cursor that is still
  // null shows that the event did not set it.
  Mouse::setCursor(nullptr, 0);
  EXPECT_EQ(send(root, IWE_END_OF_FRAME, 0, 60, 20), IWR_PASS);
  EXPECT_EQ(Mouse::getCursorBitmap(), nullptr);
}

// One animation style: "first" is the frame before any time passes, "frames" the one after each
// step of 0.1 s, and "mode" the style left at the end, which is 0 once an animation has finished.
struct StyleCase {
  const char* name;
  const char* blocks;
  int32_t first;
  std::vector<int32_t> frames;
  int32_t mode;
};

class MenuAnimationStyleTest : public MenuBitmapTest, public testing::WithParamInterface<StyleCase> {};

TEST_P(MenuAnimationStyleTest, RunsThroughItsRange) {
  auto* abit = widget<MenuAnimatingBitmap>("ABIT", std::string("SBIT ten HZ 10 ") + GetParam().blocks);
  EXPECT_EQ(abit->getFrame(), GetParam().first);
  // The length of the expected list also sets how many steps are run, so a longer list tests a
  // longer time.
  EXPECT_EQ(run(root, abit, int(GetParam().frames.size())), GetParam().frames);
  EXPECT_EQ(abit->getMode(), GetParam().mode);
}

// Forward styles stop short of the range's last frame: with RNGE 2 5 the frames are 2, 3, 4.
// Backward styles do start on the last one, as 9 in RNGE 7 9. A bounce spends a step on turning,
// so its end frames show twice: 4, 5, 5, 4, 3, 3. Without STYL the widget loops, which is mode 3.
INSTANTIATE_TEST_SUITE_P(
    Styles, MenuAnimationStyleTest,
    testing::Values(StyleCase{"still", "STYL 0", 0, {0, 0}, 0},
                    StyleCase{"onceRestsBeforeLast", "STYL 1 RNGE 2 5 BEGF 2", 2, {3, 4, 4, 4}, 0},
                    StyleCase{"backwardOnceFromTheLastFrame", "STYL 2 RNGE 6 9", 9, {8, 7, 6, 6, 6}, 0},
                    StyleCase{"loopSkipsTheLast", "", 0, {1, 2, 3, 4, 5, 6, 7, 8, 0, 1}, 3},
                    StyleCase{"backwardLoop", "STYL 4 RNGE 7 9", 9, {8, 7, 9, 8}, 4},
                    StyleCase{"bounce", "STYL 5 RNGE 3 6 BEGF 3", 3, {4, 5, 5, 4, 3, 3, 4}, 5},
                    StyleCase{"bounceOnce", "STYL 6 RNGE 3 6 BEGF 3", 3, {4, 5, 5, 4, 3, 3, 3}, 0},
                    StyleCase{"beginFrame", "RNGE 2 6 BEGF 4", 4, {5, 2, 3}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuBitmapTest, AQuarterSecondAtTenHertzIsTwoStepsAndTheRestStays) {
  auto* abit = widget<MenuAnimatingBitmap>("ABIT", "SBIT ten HZ 10");
  // 0.25 s holds two whole steps of 0.1 s; the remaining 0.05 s must stay in the timer, or the
  // animation would run slow at uneven frame rates.
  passFrame(0.25f);
  root->update();
  EXPECT_EQ(abit->getFrame(), 2);
  EXPECT_NEAR(abit->getTimer().elapsed, 0.05f, 1e-5f);
}

TEST_F(MenuBitmapTest, BeginAndEndIdsOfItsOwnChildrenStartAndStopIt) {
  // The first number of BTEV is matched by the mouse button sent below: button 0 on "go" sends 40,
  // the begin id, and button 1 sends 41, the end id. "outside" sends 40 too, but is not a child of
  // the animation.
  root = load(
      "ELEM { shared { BITM ten { picture ten } } children {"
      "  ABIT w { SBIT ten FRAM 5 HZ 10 BEGE 40 ENDE 41 children { BUTT go { rect 0 0 9 9 BTEV 0 0 40 BTEV 1 0 41 } } }"
      "  BUTT outside { rect 100 100 110 110 BTEV 0 0 40 }"
      "} }");
  auto* abit = static_cast<MenuAnimatingBitmap*>(root->findByName("w"));
  // With a begin id the animation waits, resting on its FRAM frame 5.
  EXPECT_EQ(run(root, abit, 2), std::vector<int32_t>({5, 5}));
  // A sibling's id does not reach it.
  send(root, IWE_BUTTON_DOWN, 0, 105, 105);
  EXPECT_EQ(run(root, abit, 1), std::vector<int32_t>({5}));
  send(root, IWE_BUTTON_DOWN, 0, 5, 5);
  // Starting goes to the range's first frame, 0, and not on from the resting frame 5, so the first
  // step shows 1.
  EXPECT_EQ(run(root, abit, 3), std::vector<int32_t>({1, 2, 3}));
  send(root, IWE_BUTTON_DOWN, 1, 5, 5);
  // The end id brings back the resting frame at once, before another update.
  EXPECT_EQ(abit->getFrame(), 5);
  EXPECT_EQ(run(root, abit, 2), std::vector<int32_t>({5, 5}));
}

// The first four letters of the name are the widget kind to load, and the message is a regular
// expression, hence the escaped brackets.
struct RefusedCase {
  const char* name;
  const char* blocks;
  const char* message;
};

class MenuRefusedFrameTest : public MenuBitmapTest, public testing::WithParamInterface<RefusedCase> {};

// Frames outside the bitmap (and styles outside 0 to 6) were shown from
// memory past the bitmap's frames; they are refused at load.
TEST_P(MenuRefusedFrameTest, IsAFatalReport) {
  // The widget type does not matter for the other kinds, because the load exits before the cast is
  // reached.
  EXPECT_EXIT(widget<MenuSharedBitmap>(std::string(GetParam().name).substr(0, 4), GetParam().blocks),
              testing::ExitedWithCode(1), GetParam().message);
}

// FRAM -11 is reported as frame -1 because the ten frames are added first. A begin frame must lie
// below the range's last, so 6 is refused in 2 to 6. The ABT3 case has a valid first list, which
// leaves frame 10 in the second as its only fault.
INSTANTIATE_TEST_SUITE_P(
    Frames, MenuRefusedFrameTest,
    testing::Values(
        RefusedCase{"SBITframePastTheEnd", "SBIT ten FRAM 10", "frame 10 outside the bitmap's frames 0 to 9"},
        RefusedCase{"SBITframeBeforeTheStart", "SBIT ten FRAM -11", "frame -1 outside"},
        RefusedCase{"ABITrangePastTheEnd", "SBIT ten HZ 10 RNGE 0 10",
                    "invalid range: \\(0 to 10\\), bitmap only contains \\(0 to 9\\)"},
        RefusedCase{"ABITrangeBackward", "SBIT ten HZ 10 RNGE 5 2", "invalid range"},
        RefusedCase{"ABITbeginAtTheRangesLast", "SBIT ten HZ 10 RNGE 2 6 BEGF 6",
                    "invalid start frame: '6' valid range:\\(2 to 6\\)"},
        RefusedCase{"ABITstyleSeven", "SBIT ten HZ 10 STYL 7", "style 7 is not one of 0 to 6"},
        RefusedCase{"ABITstyleNegative", "SBIT ten HZ 10 STYL -1", "style -1"},
        RefusedCase{"ABT3listPastTheEnd", "SBIT ten HZ 10 B3IS number AB3E 1 -1 AB3E 10 -1",
                    "frame 10 of the list outside"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuBitmapTest, ARangeToTheLastFrameIsAccepted) {
  auto* abit = widget<MenuAnimatingBitmap>("ABIT", "SBIT ten HZ 10 RNGE 0 9");
  // The last number of RNGE may be the bitmap's last frame, 9; one more, 10, is refused in the
  // table above.
  EXPECT_EQ(abit->getRangeLast(), 9);
}

// Animations without a bitmap (BITN) stepped frames of nothing; they draw
// nothing and keep their state.
TEST_F(MenuBitmapTest, AnimationsWithoutABitmapDrawNothing) {
  // The three kinds step in different ways: by style, by a shared animated integer and by lists of
  // their own.
  root = load(
      "ELEM { shared { INT number { MAXS 3 } IANS blink { HZ 10 SIAE 3 4 -2 } } children {"
      "  ABIT a { BITN HZ 10 STYL 2 } ABT2 b { BITN ABIA blink } ABT3 c { BITN HZ 10 B3IS number AB3E 1 -1 AB3E 7 8 -2 }"
      "} }");
  gl.clear();
  // Five steps at 10 Hz are enough for the two-frame lists to wrap, and the count after the loop
  // covers all five draws.
  for (int i = 0; i < 5; ++i) {
    passFrame(0.1f);
    root->update();
    root->draw();
  }
  EXPECT_EQ(gl.count("drawBitmap"), 0);
}

TEST_F(MenuBitmapTest, ASelectorShowsTheAnimatedIntegersFrame) {
  // Lists are numbered by value: 0 plays 3 4 and 1 plays 8. An ending of -2 repeats the list,
  // while -1 holds its last frame.
  root = load(
      "ELEM { shared { BITM ten { picture ten } IANS blink { MAXS 1 HZ 10 SIAE 3 4 -2 SIAE 8 -1 } }"
      " children { ABT2 w { SBIT ten ABIA blink } } }");
  auto* abt2 = static_cast<MenuAnimatingBitmapSelector*>(root->findByName("w"));
  // The list starts on 3, so the first step already shows 4.
  EXPECT_EQ(run(root, abt2, 3), std::vector<int32_t>({4, 3, 4}));
  abt2->getAnimation()->setValue(1);
  EXPECT_EQ(run(root, abt2, 2), std::vector<int32_t>({8, 8}));
}

TEST_F(MenuBitmapTest, AnIntegerAnimationPlaysTheListOfItsValue) {
  auto* abt3 = widget<MenuAnimatingBitmapInt>("ABT3", "SBIT ten HZ 10 B3IS number AB3E 1 2 -2 AB3E 5 6 7 -1");
  EXPECT_EQ(abt3->getFrame(), 1);
  EXPECT_EQ(run(root, abt3, 3), std::vector<int32_t>({2, 1, 2}));
  root->findSharedInt("number")->setValue(1);
  // A new value starts its list at the first entry: the next update shows 5 instead of stepping
  // past it, and the -1 then holds 7.
  EXPECT_EQ(run(root, abt3, 4), std::vector<int32_t>({5, 6, 7, 7}));
  // A value without a list keeps the list in use.
  root->findSharedInt("number")->setValue(3);
  EXPECT_EQ(run(root, abt3, 1), std::vector<int32_t>({7}));
}

TEST_F(MenuBitmapTest, AnIntegerAnimationNeedsTwoLists) {
  // Built chunk by chunk. Ids have four characters, so short ones are padded with spaces, as in
  // "HZ  ".
  databuild::IffForm menu("ELEM");
  menu.form("SHRD").form("INT ").chunk("NAME").str("number");
  databuild::IffForm& abt3 = menu.form("SUBS").form("ABT3");
  // Without a bitmap there are no frame limits to break, and "number" exists, so the single list
  // is the only fault.
  abt3.chunk("BITN");
  abt3.chunk("HZ  ").f32(10.0f);
  abt3.chunk("B3IS").str("number");
  abt3.chunk("AB3E").i32(1).i32(-1);
  const std::vector<uint8_t> bytes = menu.bytes();
  EXPECT_EXIT(loadBytes(bytes), testing::ExitedWithCode(1), "at least 2 entries");
}

// "widget" is a complete child description that names a resource nobody shares; "message" is what
// the report must contain.
struct MissingNameCase {
  const char* name;
  const char* widget;
  const char* message;
};

class MenuMissingResourceTest : public MenuBitmapTest, public testing::WithParamInterface<MissingNameCase> {};

TEST_P(MenuMissingResourceTest, IsAFatalReportNamingItAndTheElement) {
  // The root shares nothing, so the upward search for the name ends there without a result.
  EXPECT_EXIT(load(std::string("ELEM { children { ") + GetParam().widget + " } }"), testing::ExitedWithCode(1),
              GetParam().message);
}

// Each entry is complete apart from the missing name, so that no other check can fire first; the
// ABT3 entry, for one, carries the two lists it needs.
INSTANTIATE_TEST_SUITE_P(
    Names, MenuMissingResourceTest,
    testing::Values(
        MissingNameCase{"bitmap", "SBIT pic { SBIT nope }", "pic: no shared bitmap 'nope'"},
        MissingNameCase{"animation", "ABT2 pic { BITN ABIA nope }", "cannot find menuintanimatingselector 'nope'"},
        MissingNameCase{"integerOfAbt3", "ABT3 pic { BITN HZ 2 B3IS nope AB3E 1 -1 AB3E 2 -1 }",
                        "pic: no shared integer 'nope'"},
        MissingNameCase{"integerOfIslt", "ISLT sel { INT nope }", "sel: no shared integer 'nope'"},
        MissingNameCase{"integerOfTint", "TINT t { FONT 1 1 1 \"ansi08\" TEXT \"0\" TXSI nope }",
                        "t: no shared integer 'nope'"},
        MissingNameCase{"integerOfTxvr",
                        "TXVR t { FONT 1 1 1 \"ansi08\" TEXT \"0\" TXSI nope FORM TXVE { TXVA menutext Menu 1 }"
                        " FORM TXVE { TXVA menutext Menu 2 } }",
                        "t: no shared integer 'nope'"},
        MissingNameCase{"font", "TEXT t { FNTS nope TEXT \"x\" }", "t: no shared font 'nope'"},
        MissingNameCase{"sliderBitmap", "HSB s { BITS nope HSBE 1 }", "findSharedBitmap 'nope'"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
