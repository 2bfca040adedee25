// The credit screens: reading credits files (and refusing broken ones),
// the scroll with its restart past y = -40, the keys, and where each screen
// draws its picture, its bars or its third and its lines.
#include "game/frontend/Credits.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "databuild/BitmapWriter.h"
#include "databuild/DemoCredits.h"
#include "databuild/IndexedCanvas.h"
#include "game/flight/CSpaceflight.h"
#include "host/DebugOutput.h"
#include "support/MenuFixture.h"

namespace {

using databuild::CreditLineSource;

// Fixture for the tests of both end screens. SetUp writes what they share: a font, a "Credits"
// section of four texts and the picture. Each test then writes its own credits file, and must do
// so before it constructs a screen, because the constructor does the loading and a broken file
// ends the process there.
class CreditsTest : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    GL::setScreenSizeForTests(kWidth, kHeight, 16);
    writeFont(Credits::kFontName);
    databuild::LanguageSectionSource credits;
    credits.language = "English";
    credits.section = "Credits";
    // Text n is n + 1 letters long, so that its width tells it.
    for (int32_t i = 0; i < 4; ++i) credits.strings.push_back({std::string(size_t(i + 1), 'a'), 0, 0});
    write("language/credits.eng", databuild::languageFile({credits}));
    databuild::BitmapSource picture;
    picture.palette.colors = {{0, 0, 0}, {40, 30, 90}};
    // The size matters to the centring test: 200 x 100 on a 640 x 480 screen puts the picture's
    // corner at 220, 190.
    picture.frames.push_back(databuild::IndexedCanvas(200, 100, 1).toFrame(false));
    write("menu/credbitm.iff", databuild::bitmapFile(picture));
  }

  void writeCredits(const char* name, const std::vector<CreditLineSource>& lines) {
    write(std::string("menu/") + name + ".iff", databuild::creditsFile(lines));
  }
  // Each line gets x = 10, yet the centring tests expect other places (about 308 for four letters
  // on a 640 wide screen), so a glyph drawn at 10 would show up as an error there.
  static CreditLineSource line(const char* kind, int32_t y, int32_t dy, int32_t text) {
    CreditLineSource source;
    source.kind = kind;
    source.x = 10;
    source.y = y;
    source.dy = dy;
    source.text = text;
    return source;
  }
  // The tops of the glyph rows drawn (a line's text stands 20 above its y);
  // the losing screen's picture, drawn first, is not one of them.
  std::set<int32_t> drawnRows() const {
    // A set, because the glyphs of one line share their top: a line counts once however long its
    // text is. Two lines at the same y would also count as one, so tests that count rows keep
    // their lines apart.
    std::set<int32_t> rows;
    const std::vector<std::string> bitmaps = gl.named("drawBitmap");
    for (size_t i = 1; i < bitmaps.size(); ++i) {
      const std::string& entry = bitmaps[i];
      int32_t x = 0, y = 0;
      // The suppressed %*s does not add to the result, so 2 means that both coordinates were read.
      if (std::sscanf(entry.c_str(), "drawBitmap %*s %d %d", &x, &y) == 2) rows.insert(y);
    }
    return rows;
  }
  // The x of the first glyph drawn at that row.
  int32_t firstGlyphX(int32_t row) const {
    // The picture's entry is searched too. It cannot be mistaken for text at row 180, which the
    // tests ask for, since its own top is 190 at 640 x 480 and 250 at 800 x 600.
    for (const std::string& entry : gl.named("drawBitmap")) {
      int32_t x = 0, y = 0;
      if (std::sscanf(entry.c_str(), "drawBitmap %*s %d %d", &x, &y) == 2 && y == row) return x;
    }
    // No glyph stands at that row; the callers' range checks then fail.
    return -1;
  }
  // One step of the scroll. The recorded calls are cleared between update and draw, so that
  // afterwards gl holds this draw alone. The draw also moves the lines, so a y read after frame()
  // is already that of the next frame.
  void frame(IoWin* window) {
    passFrame(1.0f / 32.0f);
    window->update();
    gl.calls.clear();
    window->draw();
  }
};

TEST_F(CreditsTest, TheLinesAreReadIntoAListInReverseFileOrder) {
  // The two lines differ in kind, y, dy and text, so a mixed-up field or order shows. NAME is
  // written last and is expected at the head of the list.
  writeCredits("credit_l", {line("TITL", 100, -1, 0), line("NAME", 140, -2, 3)});
  auto* credits = new (MM_HERE) LosingEndgameCredits();
  EXPECT_EQ(IoWinManager::stackTop(), credits);
  EXPECT_STREQ(credits->getName(), "LosingEndgameCredits");
  ASSERT_EQ(credits->getLineCount(), 2);
  const Credits::Line* first = credits->getLines();
  EXPECT_EQ(first->kind, Credits::kNameForm);
  EXPECT_EQ(first->text, 3);
  EXPECT_EQ(first->startY, 140);
  EXPECT_EQ(first->dy, -2);
  EXPECT_EQ(first->y, 140);
  ASSERT_NE(first->next, nullptr);
  EXPECT_EQ(first->next->kind, Credits::kTitleForm);
  EXPECT_EQ(first->next->next, nullptr);
  // A screen that has not been updated yet counts as finished, and so its first update starts the
  // scroll through the same path as a restart.
  EXPECT_TRUE(credits->isFinished());
}

TEST_F(CreditsTest, OtherBlocksAreSkippedWithADebugMessage) {
  databuild::IffForm root("CRED");
  root.chunk("NOTE").str("beside the lines");
  // This form holds a well-formed MVMT but is of an unknown kind, so it must not become a line:
  // the count below stays 1.
  root.form("OTHR").chunk("MVMT").i32(0).i32(0).i32(0).i32(0);
  databuild::IffForm& title = root.form("TITL");
  title.chunk("XTRA").i32(1);
  // The second value is the start y, checked as 50 below.
  title.chunk("MVMT").i32(0).i32(50).i32(0).i32(-1);
  title.form("SUBF").chunk("DATA").i32(2);
  // TEXT comes after the unknown blocks, so text 1 is found only if the reader steps over XTRA and
  // the nested SUBF by their full length.
  title.chunk("TEXT").i32(1);
  write("menu/credit_w.iff", root.bytes());
  // Capture has to begin before the constructor runs, as the messages appear while the file is
  // read.
  host::startDebugCapture();
  auto* credits = new (MM_HERE) WinningEndgameCredits();
  const std::string debug = host::debugCapture();
  EXPECT_STREQ(credits->getName(), "WinningEndgameCredits");
  ASSERT_EQ(credits->getLineCount(), 1);
  EXPECT_EQ(credits->getLines()->startY, 50);
  EXPECT_EQ(credits->getLines()->text, 1);
  for (const char* skipped : {"CHUNK NOTE skipped", "FORM OTHR skipped", "CHUNK XTRA in a line skipped",
                              "FORM SUBF in a line skipped"})
    EXPECT_NE(debug.find(skipped), std::string::npos) << skipped;
}

using CreditsDeathTest = CreditsTest;

// EXPECT_DEATH runs the constructor in a child process, so no screen is left on this process's
// window stack and the next case can simply overwrite the file.
TEST_F(CreditsDeathTest, BrokenCreditsFilesAreFatal) {
  struct Case {
    const char* name;
    std::function<std::vector<uint8_t>()> bytes;
    const char* message;
  };
  // Turns a single change to a valid NAME line into a builder of file bytes. The inner lambda
  // copies breakIt because the parameter is gone by the time c.bytes() is called.
  const auto withLine = [](std::function<void(CreditLineSource&)> breakIt) {
    return [breakIt] {
      CreditLineSource source = line("NAME", 10, -1, 0);
      breakIt(source);
      return databuild::creditsFile({source});
    };
  };
  // Each message is a pattern looked for in the child's error output, so a death for another
  // reason fails the case. The section holds texts 0 to 3, which makes 4 the first number past its
  // end.
  const Case cases[] = {
      {"no MVMT", withLine([](CreditLineSource& s) { s.movement = false; }), "a line without MVMT"},
      {"no TEXT", withLine([](CreditLineSource& s) { s.textChunk = false; }), "a line without TEXT"},
      {"text past the section", withLine([](CreditLineSource& s) { s.text = 4; }), "text number not in"},
      {"negative text", withLine([](CreditLineSource& s) { s.text = -1; }), "text number not in"},
      {"short MVMT",
       [] {
         databuild::IffForm root("CRED");
         // Three values make 12 bytes where 16 are expected.
         root.form("NAME").chunk("MVMT").i32(0).i32(0).i32(0);
         return root.bytes();
       },
       "MVMT must hold four int32"},
      {"long TEXT",
       [] {
         databuild::IffForm root("CRED");
         databuild::IffForm& name = root.form("NAME");
         // A valid MVMT goes first, so that the size of TEXT is the only thing wrong.
         name.chunk("MVMT").i32(0).i32(0).i32(0).i32(0);
         name.chunk("TEXT").i32(0).i32(0);
         return root.bytes();
       },
       "TEXT must hold one int32"},
      {"another FORM",
       [] {
         databuild::IffForm root("MENU");
         return root.bytes();
       },
       "FORM CRED expected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write("menu/credit_l.iff", c.bytes());
    EXPECT_DEATH(new (MM_HERE) LosingEndgameCredits(), c.message);
  }
}

TEST_F(CreditsDeathTest, AMissingSectionOrPictureIsFatal) {
  writeCredits("credit_l", {line("NAME", 10, -1, 0)});
  // Only the picture goes at first; the section is still there, so the death must name the
  // picture. The section is removed afterwards for the second check.
  std::filesystem::remove(directory / "menu/credbitm.iff");
  EXPECT_DEATH(new (MM_HERE) LosingEndgameCredits(), "credbitm");
  std::filesystem::remove(directory / "language/credits.eng");
  EXPECT_DEATH(new (MM_HERE) WinningEndgameCredits(), "cannot load language section for Credits");
}

// The scroll: a line at or below the screen's bottom is neither drawn nor
// gone; a line at y = -39 is drawn, at -40 gone; the update after the last
// line went starts the scroll again.
TEST_F(CreditsTest, TheScrollRestartsOnTheUpdateAfterTheLastLinePassesMinus40) {
  // With dy = -1 the title is drawn at -37, -38 and -39 and is gone on the fourth frame. The name
  // starts exactly at the bottom edge, 480, and first shows on the second frame at 479.
  writeCredits("credit_l", {line("TITL", -37, -1, 0), line("NAME", 480, -1, 1)});
  auto* credits = new (MM_HERE) LosingEndgameCredits();
  struct Step {
    int32_t titleRow;  // the title's text row, -1 when not drawn
    bool nameDrawn;
    bool finished;
  };
  // Each step: an update, then a draw (which moves the lines after it).
  const Step steps[] = {
      {-37 - 20, false, false},  // drawn at -37, the name below the screen
      {-38 - 20, true, false},   // the name reached 479
      {-39 - 20, true, false},   // -39 is still drawn
      {-1, true, false},         // -40: gone, the name not yet
  };
  for (const Step& step : steps) {
    frame(credits);
    const std::set<int32_t> rows = drawnRows();
    if (step.titleRow != -1) {
      EXPECT_EQ(rows.count(step.titleRow), 1u);
    }
    // The total catches rows nobody expected, such as a title still drawn at -40. The two lines
    // are hundreds of rows apart and cannot merge in the set.
    EXPECT_EQ(rows.size(), size_t((step.titleRow != -1 ? 1 : 0) + (step.nameDrawn ? 1 : 0)));
    EXPECT_EQ(credits->isFinished(), step.finished);
  }
}

TEST_F(CreditsTest, EveryLineGoneFinishesTheScrollAndTheNextUpdateStartsIt) {
  writeCredits("credit_l", {line("TITL", -39, -1, 0), line("NAME", -38, -1, 1)});
  auto* credits = new (MM_HERE) LosingEndgameCredits();
  frame(credits);  // both drawn, then at -40 and -39
  EXPECT_FALSE(credits->isFinished());
  frame(credits);  // the title gone, the name drawn; then -41 and -40
  EXPECT_FALSE(credits->isFinished());
  frame(credits);  // both gone
  EXPECT_TRUE(credits->isFinished());
  EXPECT_EQ(drawnRows().size(), 0u);
  // Update alone, without frame(): a draw would move the lines off their start values, which are
  // checked next. The timer must read 0 although 1/32 s has just passed.
  passFrame(1.0f / 32.0f);
  credits->update();
  EXPECT_FALSE(credits->isFinished());
  EXPECT_EQ(credits->getLines()->y, -38);
  EXPECT_EQ(credits->getLines()->next->y, -39);
  EXPECT_FLOAT_EQ(credits->getTimer()->elapsed, 0.0f);
}

TEST_F(CreditsTest, TheKeysOfBothScreens) {
  writeCredits("credit_l", {line("TITL", 100, -1, 0)});
  writeCredits("credit_w", {line("TITL", 100, -1, 0)});
  struct Case {
    const char* name;
    bool winning;
    int32_t type;
    int32_t code;
    IoWinResult answer;
    bool restarted;
    bool flightStopped;
  };
  const Case cases[] = {
      {"R released", false, IWE_KEY_UP, Credits::kRestartKey, IWR_HANDLED, true, false},
      {"R pressed", false, IWE_KEY_DOWN, Credits::kRestartKey, IWR_HANDLED, false, false},
      {"Escape released", false, IWE_KEY_UP, Credits::kEscapeKey, IWR_DELETE_STOP, false, false},
      {"Escape pressed", false, IWE_KEY_DOWN, Credits::kEscapeKey, IWR_HANDLED, false, false},
      {"a click", false, IWE_BUTTON_DOWN, 0, IWR_HANDLED, false, false},
      {"shutdown", false, IWE_SHUTDOWN, 0, IWR_DELETE_PASS, false, false},
      {"R released, winning", true, IWE_KEY_UP, Credits::kRestartKey, IWR_HANDLED, true, false},
      {"shutdown, winning", true, IWE_SHUTDOWN, 0, IWR_DELETE_PASS, false, false},
      {"Escape released, winning", true, IWE_KEY_UP, Credits::kEscapeKey, IWR_DELETE_STOP, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both branches are cast because the conditional operator needs one common type, and the two
    // screens are different classes.
    Credits* credits = c.winning ? static_cast<Credits*>(new (MM_HERE) WinningEndgameCredits())
                                 : static_cast<Credits*>(new (MM_HERE) LosingEndgameCredits());
    // Under way: the scroll started, a few frames moved.
    for (int i = 0; i < 3; ++i) frame(credits);
    // Three draws at 100, 99 and 98, each followed by a move, leave the line at 97. Away from its
    // start and with time on the timer, a restart can be told from no restart.
    ASSERT_EQ(credits->getLines()->y, 97);
    ASSERT_GT(credits->getTimer()->elapsed, 0.0f);
    EXPECT_EQ(send(credits, c.type, c.code), c.answer);
    // A restart means both the start y and a zero timer; comparing with the flag also tests that
    // the other inputs do not restart.
    EXPECT_EQ(credits->getLines()->y == 100 && credits->getTimer()->elapsed == 0.0f, c.restarted);
    if (c.flightStopped) {
      EXPECT_TRUE(CSpaceflight::isFlightStopped());
    }
    // The constructor put the screen on the window stack, so it must be unlinked before the
    // delete, or the stack would keep a dangling pointer.
    IoWinManager::unlink(credits);
    delete credits;
  }
}

TEST_F(CreditsTest, TheLosingScreenCentresItsPictureAndKeepsItsBarsAt640By480) {
  writeCredits("credit_l", {line("NAME", 200, -1, 3)});
  for (const std::pair<int32_t, int32_t>& size : {std::pair{640, 480}, std::pair{800, 600}}) {
    SCOPED_TRACE(size.first);
    GL::setScreenSizeForTests(size.first, size.second, 16);
    auto* credits = new (MM_HERE) LosingEndgameCredits();
    // The first update starts the scroll without moving it, so the draw finds the line at y 200
    // and its text at row 180.
    EXPECT_EQ(credits->update(), IWR_HANDLED);
    gl.calls.clear();
    credits->draw();
    const std::vector<std::string> bitmaps = gl.named("drawBitmap");
    ASSERT_FALSE(bitmaps.empty());
    // The 200 x 100 picture first, centred.
    EXPECT_NE(bitmaps.front().find(" " + std::to_string((size.first - 200) / 2) + " " +
                                   std::to_string((size.second - 100) / 2)),
              std::string::npos)
        << bitmaps.front();
    // The same two bars are expected at both sizes: they do not grow with the 800 x 600 screen,
    // while the picture and the text are centred on the real size.
    EXPECT_EQ(gl.named("drawRect"),
              (std::vector<std::string>{"drawRect 0 0 639 63 0 1", "drawRect 0 417 639 479 0 1"}));
    // Text 3 (four letters of 6 pixels) centred across the screen.
    EXPECT_NEAR(firstGlyphX(200 - 20), (size.first - 24) / 2, 1);
    IoWinManager::unlink(credits);
    delete credits;
  }
  // The screen size is global state of GL and would otherwise stay at 800 x 600 after the loop.
  GL::setScreenSizeForTests(640, 480, 16);
}

TEST_F(CreditsTest, TheWinningScreenDrawsTheSceneThenItsThirdAndPassesUpdatesOn) {
  writeCredits("credit_w", {line("TITL", 200, -1, 0)});
  // Pushed first, this window lies below the credits. The winning screen answers IWR_PASS, where
  // the losing one answers IWR_HANDLED, so that the window below gets its updates too.
  IoWinManager::push(new (MM_HERE) IoWin("scene"));
  auto* credits = new (MM_HERE) WinningEndgameCredits();
  EXPECT_EQ(credits->update(), IWR_PASS);
  gl.calls.clear();
  credits->draw();
  // A third of 640 in whole numbers is 213; the rectangle spans the full height of 480.
  EXPECT_EQ(gl.named("drawRect"), (std::vector<std::string>{"drawRect 0 0 213 480 0 1"}));
  // One letter centred in the third.
  const int32_t x = firstGlyphX(200 - 20);
  // A letter 6 pixels wide centred in 213 starts near (213 - 6) / 2 = 103; the range leaves some
  // room for rounding.
  EXPECT_GE(x, 100);
  EXPECT_LE(x, 110);
}

TEST_F(CreditsTest, TheDemoCreditsLoadAgainstTheDemoTexts) {
  for (const auto& [name, lines] : {std::pair{"credit_l", databuild::demoLosingCredits()},
                                    std::pair{"credit_w", databuild::demoWinningCredits()}}) {
    SCOPED_TRACE(name);
    databuild::LanguageSectionSource credits;
    credits.language = "English";
    credits.section = "Credits";
    // The words do not matter here, only how many there are: a line whose text number lies outside
    // the section would be fatal on loading.
    for (int32_t i = 0; i < databuild::kDemoCreditsTexts; ++i) credits.strings.push_back({"x", 0, 0});
    write("language/credits.eng", databuild::languageFile({credits}));
    // Loads the section again from the file just written, which replaces the four texts of SetUp.
    LanguageManager::loadSection("Credits", "Credits", 0, true, true);
    writeCredits(name, lines);
    Credits* screen = std::string(name) == "credit_l" ? static_cast<Credits*>(new (MM_HERE) LosingEndgameCredits())
                                                      : static_cast<Credits*>(new (MM_HERE) WinningEndgameCredits());
    // Both demo files are expected to hold as many lines as there are demo texts.
    EXPECT_EQ(screen->getLineCount(), databuild::kDemoCreditsTexts);
  }
}

}  // namespace
