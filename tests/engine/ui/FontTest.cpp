/*
 * Checks how fonts are loaded, shared, measured and drawn, and how text is laid out in a
 * rectangle. Font files are built into the fixture's directory, either from the demo fonts or
 * block by block, and then loaded by name through Fontman or LanguageManager. Drawing goes to a
 * recording GL whose call log is parsed back into glyph positions. Expected widths come from the
 * rasterized source or from synthetic glyphs of known width, so they do not depend on the font's
 * own measuring. Fatal errors are checked in death tests, whose child processes leave the test's
 * own font unchanged.
 */
#include "engine/ui/Font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "databuild/BitmapWriter.h"
#include "databuild/DemoText.h"
#include "databuild/FontWriter.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Palette.h"
#include "support/RecordingGl.h"
#include "engine/ui/Fontman.h"
#include "support/LanguageFixture.h"
#include "engine/ui/LanguageSection.h"
#include "engine/ui/String.h"

namespace {

using databuild::IffForm;
using databuild::RasterFont;

// The GL stand-in, also keeping the data of every write-alpha control.
class AlphaRecordingGl : public RecordingGl {
 public:
  std::vector<std::pair<int, int>> alphas;  // {on, alpha}
  bool control(GLControlCode code, void* data) override {
    // The first byte switches alpha writing on or off and the second is the alpha value. The call
    // still goes to the base class, so it also appears in the ordinary log, where its order
    // against the draws can be checked.
    if (code == GL_CONTROL_WRITE_ALPHA) {
      const auto* bytes = static_cast<const uint8_t*>(data);
      alphas.push_back({bytes[0], bytes[1]});
    }
    return RecordingGl::control(code, data);
  }
};

databuild::FontSource demoFont(const std::string& name) {
  for (const databuild::FontSource& source : databuild::demoFonts())
    if (source.name == name) return source;
  // An unknown name marks the test as failed and returns an empty source; it does not stop the
  // test by itself.
  ADD_FAILURE() << "no demo font " << name;
  return {};
}

// A glyph bitmap of count frames, frame n being n + 1 pixels wide and 3 high.
databuild::BitmapSource glyphs(int32_t count) {
  // The differing widths identify a frame by its advance: a width of 7 can only be frame 6. The
  // widest frame is as wide as the frame count. All pixels have index 1, the entry that takes the
  // font's colour.
  databuild::BitmapSource bitmap;
  for (int32_t n = 0; n < count; ++n) {
    databuild::BitmapFrameSource frame;
    frame.width = n + 1;
    frame.height = 3;
    frame.pixels.assign(size_t(frame.width * frame.height), 1);
    frame.zeroTransparent = true;
    bitmap.frames.push_back(frame);
  }
  return bitmap;
}

class FontTest : public LanguageFixture {
 protected:
  // Builds the demo font into the fixture directory; answers its frames.
  RasterFont installDemoFont(const std::string& name) {
    // The raster is written to disk and also returned, so tests can compare the loaded font with
    // what went into the file.
    RasterFont raster = databuild::rasterizeFont(demoFont(name));
    write("font/" + name + ".iff", databuild::fontFile(raster));
    return raster;
  }
  // A font file of the given blocks.
  void writeFont(const std::string& name, const std::function<void(IffForm&)>& build) {
    // The callback adds the chunks, which lets a test leave some out or write malformed ones.
    IffForm root("FONT");
    build(root);
    write("font/" + name + ".iff", root.bytes());
  }
  // The (x, y) of every glyph drawn, in order.
  std::vector<std::pair<int, int>> drawn() const {
    std::vector<std::pair<int, int>> places;
    for (const std::string& line : gl.named("drawBitmap ")) {
      int x = 0;
      int y = 0;
      // The bitmap handle is skipped and only the position is kept. Spaces and missing glyphs make
      // no drawBitmap call, so they have no entry here.
      std::sscanf(line.c_str(), "drawBitmap %*s %d %d", &x, &y);
      places.push_back({x, y});
    }
    return places;
  }

  AlphaRecordingGl gl;
};

// The advance of 8-bit text as the font file says: frame widths, and the
// average letter width for a space.
int32_t rasterWidth(const RasterFont& raster, const char* text) {
  int32_t letters = 0;
  // The cast keeps bytes above 127 as indexes 128 to 255; a signed char would index before the
  // start of the frames.
  for (const char* c = Font::kAverageLetters; *c; ++c) letters += raster.frames[uint8_t(*c)].width;
  int32_t width = 0;
  // A space has no width of its own here: it takes the summed letter widths divided by 52, rounded
  // down. Line feeds get no special treatment, so callers pass single lines only.
  for (; *text; ++text) width += *text == ' ' ? letters / 52 : raster.frames[uint8_t(*text)].width;
  return width;
}

class DemoFontTest : public FontTest, public testing::WithParamInterface<const char*> {};

TEST_P(DemoFontTest, MeasuresAsItsFileSays) {
  const RasterFont raster = installDemoFont(GetParam());
  Font* font = Fontman::getFont(GetParam(), 255, 255, 255);
  ASSERT_TRUE(font->isLoaded());
  // The line height is the height of the letter A, while the fixed advance below is the width of
  // the widest frame of all.
  EXPECT_EQ(font->getLineHeight(), raster.frames['A'].height);
  int32_t widest = 0;
  for (const auto& frame : raster.frames) widest = std::max(widest, frame.width);
  EXPECT_EQ(font->getFixedAdvance(), widest);
  // A hex escape runs on through every hex digit that follows it. Here a t and a closing bracket
  // end the two escapes.
  const char* known = "Keldrane station, bay 3 (\xe9t\xe9)";
  EXPECT_EQ(font->pixelWidth(known), rasterWidth(raster, known));
  // For a String the lines are not added up: the result is the width of "bay three" alone, the
  // second and longer line.
  EXPECT_EQ(font->pixelWidth(String("Dock at\nbay three")), rasterWidth(raster, "bay three"));
  EXPECT_EQ(font->charHeight('g'), raster.frames['g'].height);
}

INSTANTIATE_TEST_SUITE_P(Fonts, DemoFontTest, testing::Values("ansi08", "eurose20", "terminal"));

TEST_F(FontTest, DemoFontsHaveTheirShapes) {
  const RasterFont small = installDemoFont("ansi08");
  const RasterFont title = installDemoFont("eurose20");
  const RasterFont terminal = installDemoFont("terminal");
  EXPECT_LT(small.frames['A'].height, title.frames['A'].height);
  // The size is only checked to within two pixels, whereas the terminal font's width of 8 must be
  // exact, because the layout cases below count on it.
  EXPECT_NEAR(title.frames['A'].height, 20, 2);
  EXPECT_NE(title.frames['i'].width, title.frames['W'].width);
  for (const auto& frame : terminal.frames) EXPECT_EQ(frame.width, 8);
}

TEST_F(FontTest, FontsAreSharedByNameAndClampedColour) {
  installDemoFont("eurose20");
  // Components are clamped to 0 to 255 before the lookup: 300 becomes 255 and -5 becomes 0, so the
  // next line finds this same font. One step of blue or another letter case in the name gives a
  // different font.
  Font* font = Fontman::getFont("eurose20", 300, -5, 128);
  EXPECT_EQ(Fontman::getFont("eurose20", 255, 0, 128), font);
  EXPECT_NE(Fontman::getFont("eurose20", 255, 0, 127), font);
  EXPECT_NE(LanguageManager::getFont("EUROSE20", 255, 0, 128), font);
  const uint8_t* colors = font->getPalette()->getColors();
  ASSERT_EQ(font->getPalette()->getCount(), 2);
  // Entry 0 is black and entry 1 is the clamped font colour.
  EXPECT_EQ(std::vector<int>(colors, colors + 6), (std::vector<int>{0, 0, 0, 255, 0, 128}));
}

TEST_F(FontTest, AColourWordGivesFiveBitComponents) {
  installDemoFont("ansi08");
  // Five bits each for red, green and blue, from the top down. Each is multiplied by 8, so 31, 16
  // and 1 become 248, 128 and 8.
  const uint16_t colour = (31 << 10) | (16 << 5) | 1;
  Font* font = LanguageManager::getFont("ansi08", &colour);
  EXPECT_EQ(Fontman::getFont("ansi08", 248, 128, 8), font);
}

TEST_F(FontTest, AFontPaletteKeepsItsColoursAndGetsTheTwoOfTheFont) {
  writeFont("five", [](IffForm& root) {
    databuild::BitmapSource bitmap = glyphs(4);
    bitmap.palette.colors = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {13, 14, 15}};
    databuild::addBitmap(root, bitmap);
  });
  Font* font = Fontman::getFont("five", 9, 8, 7);
  ASSERT_EQ(font->getPalette()->getCount(), 5);
  const uint8_t* colors = font->getPalette()->getColors();
  // Entries 0 and 1 are replaced by black and the font's colour; the three after them come through
  // from the file unchanged.
  EXPECT_EQ(std::vector<int>(colors, colors + 15),
            (std::vector<int>{0, 0, 0, 9, 8, 7, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
}

TEST_F(FontTest, APaletteOfOneColourStillHoldsTheInk) {
  writeFont("one", [](IffForm& root) {
    databuild::BitmapSource bitmap = glyphs(4);
    bitmap.palette.colors = {{200, 200, 200}};
    databuild::addBitmap(root, bitmap);
  });
  Font* font = Fontman::getFont("one", 1, 2, 3);
  ASSERT_TRUE(font->isLoaded());
  // The palette grows from one entry to two, because glyph pixels use index 1 for the ink.
  ASSERT_EQ(font->getPalette()->getCount(), 2);
  const uint8_t* colors = font->getPalette()->getColors();
  EXPECT_EQ(std::vector<int>(colors, colors + 6), (std::vector<int>{0, 0, 0, 1, 2, 3}));
}

TEST_F(FontTest, AFontWithFewerFramesThanTheLettersMeasuresTheMissingOnesAsZero) {
  writeFont("short", [](IffForm& root) {
    // Frames 0 to 39 stop short of the letters, which begin at code 65, so the average that gives
    // the space advance comes out as 0.
    databuild::addBitmap(root, glyphs(40));
    root.chunk("XTRA").i32(1);  // ignored with a warning
  });
  Font* font = Fontman::getFont("short", 255, 255, 255);
  ASSERT_TRUE(font->isLoaded());
  EXPECT_EQ(font->getSpaceAdvance(), 0);
  EXPECT_EQ(font->getLineHeight(), 3);
  EXPECT_EQ(font->getFixedAdvance(), 40);
  EXPECT_EQ(font->pixelWidth('A'), 0);
  EXPECT_EQ(font->pixelWidth(39), 40);
  EXPECT_EQ(font->charHeight(200), 0);
  font->putStrAt("A'A", 0, 0);
  // The apostrophe is code 39, the last frame present. Both letters A are missing and advance by
  // nothing, so the only glyph drawn sits at x 0.
  EXPECT_EQ(drawn(), (std::vector<std::pair<int, int>>{{0, 0}}));
}

TEST_F(FontTest, GlyphMapsDrawEveryFrameAtOnePlace) {
  writeFont("mapped", [](IffForm& root) {
    databuild::addBitmap(root, glyphs(8));
    // The chunk holds a character code, a count and that many frame numbers: character 0x2603 is
    // drawn as frames 3 and 6.
    root.chunk("GLST").i32(0x2603).i32(2).i32(3).i32(6);
  });
  Font* font = Fontman::getFont("mapped", 255, 255, 255);
  // Frames 3 and 6 are 4 and 7 pixels wide. The character advances by 7, not by their sum of 11,
  // since both are drawn at the same place.
  EXPECT_EQ(font->pixelWidth(0x2603), 7);
  const uint32_t units[] = {2, 0x2603, 0};
  font->setPosition(10, 20);
  font->PutStr(String(units));
  // Unit 2 has no map and uses frame 2, which is 3 pixels wide, so the pen stands at 13 when both
  // frames of the mapped character are drawn.
  EXPECT_EQ(drawn(), (std::vector<std::pair<int, int>>{{10, 20}, {13, 20}, {13, 20}}));
  EXPECT_EQ(font->getPenX(), 10 + 3 + 7);
}

TEST_F(FontTest, SixteenBitTextUsesTheGlyphMapsOfTheDemoFonts) {
  const RasterFont raster = installDemoFont("eurose20");
  Font* font = Fontman::getFont("eurose20", 255, 255, 255);
  const uint32_t units[] = {0x20ac, 'A', 0};
  font->setPosition(0, 0);
  font->PutStr(String(units));
  EXPECT_EQ(font->getPenX(), raster.frames[0x80].width + raster.frames['A'].width);
  // Only the two glyphs drawn so far have a GL bitmap, out of all the frames in the font.
  ASSERT_EQ(gl.count("createBitmap "), 2);
  // The euro sign is frame 128, drawn with the font's ink.
  const auto* bitmap = gl.bitmap(font->getBitmap()->getFrame(0x80).handle);
  ASSERT_NE(bitmap, nullptr);
  std::vector<int> expected;
  // Decoded pixels read -1 where transparent, so every blank source pixel becomes -1 and every set
  // one becomes index 1.
  for (const uint8_t pixel : raster.frames[0x80].pixels) expected.push_back(pixel ? 1 : -1);
  EXPECT_EQ(RecordingGl::decode(*bitmap), expected);
}

TEST_F(FontTest, EightBitCodesAboveAHundredAndTwentySevenUseTheirFrames) {
  const RasterFont raster = installDemoFont("ansi08");
  Font* font = Fontman::getFont("ansi08", 255, 255, 255);
  // Both characters are negative where char is signed. Their widths must still come from frames
  // 233 and 255.
  EXPECT_EQ(font->pixelWidth("\xe9\xff"), raster.frames[0xe9].width + raster.frames[0xff].width);
  font->putStrAt("\xe9", 0, 0);
  const auto* bitmap = gl.bitmap(font->getBitmap()->getFrame(0xe9).handle);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->width, raster.frames[0xe9].width);
}

TEST_F(FontTest, NegativeUnitsDrawNothingAndMeasureZero) {
  installDemoFont("ansi08");
  Font* font = Fontman::getFont("ansi08", 255, 255, 255);
  // As a signed number this is -223, but its low byte is 0x21, the exclamation mark. Cutting the
  // unit down to a byte would draw a glyph.
  const uint32_t units[] = {0xffffff21u, 0};
  font->setPosition(5, 5);
  font->PutStr(String(units));
  EXPECT_EQ(font->getPenX(), 5);
  EXPECT_EQ(gl.count("drawBitmap"), 0);
  EXPECT_EQ(font->pixelWidth(int32_t(0xffffff21u)), 0);
}

TEST_F(FontTest, UnmappedCodesAreFatal) {
  installDemoFont("ansi08");
  Font* font = Fontman::getFont("ansi08", 255, 255, 255);
  // Measuring and drawing both refuse an unmapped code above the byte range, and the message gives
  // it in decimal: 0x2603 is 9731. Missing frames below that range only measure zero, as the short
  // font shows.
  EXPECT_EXIT(font->pixelWidth(0x2603), testing::ExitedWithCode(1),
              "Font::pixelWidth: font <ansi08> has no mapping for character 9731");
  EXPECT_EXIT(font->PutChar(0x2603, 0, 0), testing::ExitedWithCode(1),
              "Font::PutChar: font <ansi08> has no mapping for character 9731");
}

TEST_F(FontTest, PenAdvancesSpacesDrawNothingAndLineFeedsReturnToTheMargin) {
  const RasterFont raster = installDemoFont("terminal");
  Font* font = Fontman::getFont("terminal", 255, 255, 255);
  // The left margin of 4 is where a line feed puts the pen, whatever x the text started at.
  font->setMargins(4, 600);
  font->setPosition(100, 50);
  font->PutStr("ab c\nd");
  // Each character advances by 8, so the undrawn space leaves a gap from 116 to 124. The line feed
  // then moves down by the line height: 50 + 17 = 67.
  EXPECT_EQ(drawn(), (std::vector<std::pair<int, int>>{{100, 50}, {108, 50}, {124, 50}, {4, 67}}));
  EXPECT_EQ(font->getPenX(), 12);
  EXPECT_EQ(font->getPenY(), 67);
  font->newLine();
  EXPECT_EQ(font->getPenX(), 4);
  EXPECT_EQ(font->getPenY(), 84);

  // putStrAt leaves the pen alone but also returns to the font's margin.
  gl.clear();
  font->putStrAt("a\nb", 300, 10);
  // The first glyph is drawn at the given place, but after the line feed the second starts at the
  // margin, x 4, not at x 300.
  EXPECT_EQ(drawn(), (std::vector<std::pair<int, int>>{{300, 10}, {4, 27}}));
  EXPECT_EQ(font->getPenX(), 4);
  (void)raster;
}

TEST_F(FontTest, CentringPutsTheTextBetweenTheMargins) {
  installDemoFont("terminal");
  Font* font = Fontman::getFont("terminal", 255, 255, 255);
  font->setMargins(0, 639);
  font->setCentre(true);
  font->PutStr("abc");
  // Half of the right margin is 319 and half of the text's 24 pixels is 12, so the text starts at
  // 307.
  EXPECT_EQ(drawn().front(), (std::pair<int, int>{639 / 2 - 24 / 2, 0}));
  // The margins are accepted crossed; the fatal check comes when centred text is drawn.
  font->setMargins(10, 5);
  EXPECT_EXIT(font->PutStr("abc"), testing::ExitedWithCode(1),
              "Font::PutStr: cannot allow left margin > right margin");
}

TEST_F(FontTest, FixedWidthUsesTheWidestFrameButKeepsTheSpaceAdvance) {
  writeFont("narrow", [](IffForm& root) { databuild::addBitmap(root, glyphs(128)); });
  Font* font = Fontman::getFont("narrow", 255, 255, 255);
  font->setProportional(false);
  // Set explicitly, because with fixed width every character but the space takes the widest frame,
  // here 128.
  font->setSpaceAdvance(8);
  // The line feed adds nothing, so the sum is 264.
  EXPECT_EQ(font->pixelWidth("a b\n"), 128 + 8 + 128);
}

TEST_F(FontTest, DrawAlphaWrapsEveryCharacter) {
  installDemoFont("ansi08");
  Font* font = Fontman::getFont("ansi08", 255, 255, 255);
  font->setDrawAlpha(1);
  font->putStrAt("ab", 0, 0);
  // Alpha writing is switched on with the set value before each glyph and off again after it, not
  // once around the whole string.
  EXPECT_EQ(gl.alphas, (std::vector<std::pair<int, int>>{{1, 1}, {0, 0}, {1, 1}, {0, 0}}));
  const auto calls = gl.calls;
  std::vector<std::string> order;
  // Other GL calls, such as creating bitmaps, are left out. Each kept line is cut to seven
  // characters, which is why the expected list says "drawBit".
  for (const std::string& line : calls)
    if (line.rfind("control", 0) == 0 || line.rfind("drawBitmap", 0) == 0) order.push_back(line.substr(0, 7));
  EXPECT_EQ(order, (std::vector<std::string>{"control", "drawBit", "control", "control", "drawBit", "control"}));
}

TEST_F(FontTest, StringsOfOtherSizes) {
  installDemoFont("ansi08");
  Font* font = Fontman::getFont("ansi08", 255, 255, 255);
  const uint32_t units[] = {'a', 0};
  const String wide(units);
  // PutStr draws text of 4-byte units, but measuring such a String or laying it out in a rectangle
  // is fatal.
  EXPECT_EXIT(font->pixelWidth(wide), testing::ExitedWithCode(1),
              "Font::pixelWidth: characterSize <4> currently unsupported");
  EXPECT_EXIT(font->putStr(wide, Rect{0, 0, 100, 100}, 0, nullptr), testing::ExitedWithCode(1),
              "Font::putStr \\(const String& s, const Rect& r, int jr\\): unsupported characterSize \\(4\\)\\.");

  // Text of a 16-bit language file is not drawn.
  databuild::LanguageSectionSource subtitles = section("English", "Intro", {"Hello"});
  subtitles.characterSize = databuild::kLanguageUnits;
  writeSections("intro", {subtitles});
  LanguageSection* intro = LanguageManager::loadSection("intro", "Intro", 0, false, true);
  font->setPosition(0, 0);
  // Neither call reports an error: nothing is drawn and the pen stays at 0.
  intro->putStr(0, font);
  font->putStrAt(*intro->getStr(0), 0, 0);
  EXPECT_EQ(gl.count("drawBitmap"), 0);
  EXPECT_EQ(font->getPenX(), 0);
}

TEST_F(FontTest, SectionsAndNumbersDrawAtThePen) {
  const RasterFont raster = installDemoFont("terminal");
  Font* font = Fontman::getFont("terminal", 255, 255, 255);
  writeSections("menutext", {section("English", "Menu", {"Quit", "Back"})});
  LanguageSection* menu = LanguageManager::loadSection("menutext", "Menu", 0, false, true);
  font->setPosition(0, 0);
  menu->putStr(1, font);
  // "Back" is four characters of 8 pixels. The text drawn by putStrAt below leaves the pen at this
  // 32.
  EXPECT_EQ(font->getPenX(), 32);
  menu->putStrAt(0, 100, 100, font);
  EXPECT_EQ(font->getPenX(), 32);
  // A negative number keeps its sign in base 16: -255 is drawn as three characters, the minus and
  // two digits, which gives the 24 pixels below.
  LanguageManager::putNumber(-255, font, 16);
  EXPECT_EQ(font->getPenX(), 32 + 24);
  LanguageManager::putNumberAt(7, 200, 300, font, 10);
  EXPECT_EQ(drawn().back(), (std::pair<int, int>{200, 300}));
  // Unlike putStrAt, putNumberAt moves the pen: it ends at 200 + 8.
  EXPECT_EQ(font->getPenX(), 208);
  (void)raster;
}

// Layout into a rectangle, with the fixed-width demo font: 8 pixels a
// character (a space too) and lines of 17.
struct LayoutCase {
  const char* name;
  const char* text;
  Rect rect;
  // In the cases below 0 is left and top, 2 is right, 3 is centred horizontally, 10 is right and
  // bottom, and 15 is centred both ways.
  int32_t jr;
  std::vector<std::pair<int, int>> places;  // of every glyph drawn
  Rect out;
};

class FontLayoutTest : public FontTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(FontLayoutTest, WrapsAndJustifies) {
  installDemoFont("terminal");
  Font* font = Fontman::getFont("terminal", 255, 255, 255);
  // Every position in the cases is worked out from a line of 17 and a space of 8, so a changed
  // demo font fails here first.
  ASSERT_EQ(font->getLineHeight(), 17);
  ASSERT_EQ(font->getSpaceAdvance(), 8);
  const LayoutCase& c = GetParam();
  // Filled with -1 so that a call which leaves it unwritten is noticed.
  Rect out{-1, -1, -1, -1};
  font->putStr(c.text, c.rect, c.jr, &out);
  EXPECT_EQ(drawn(), c.places);
  EXPECT_EQ(std::vector<int>({out.x0, out.y0, out.x1, out.y1}),
            std::vector<int>({c.out.x0, c.out.y0, c.out.x1, c.out.y1}));
}

// Right and bottom alignment subtract the text size from x1 and y1: 49 - 16 = 33 and 109 - 34 =
// 75. Centring uses the inclusive size: a line of 8 in a width of 40 starts at (40 - 8) / 2 = 16,
// and two lines in a height of 100 start at (100 - 34) / 2 = 33. An embedded line feed moves the
// drawing down, but the returned rectangle still counts one line, so it ends at 17.
INSTANTIATE_TEST_SUITE_P(
    Cases, FontLayoutTest,
    testing::Values(
        // Advance equal to the width: broken before the last word.
        LayoutCase{"FullLineBreaks", "aa bb", Rect{0, 0, 39, 99}, 0, {{0, 0}, {8, 0}, {0, 17}, {8, 17}},
                   Rect{0, 0, 39, 34}},
        LayoutCase{"OnePixelMoreFits", "aa bb", Rect{0, 0, 40, 99}, 0, {{0, 0}, {8, 0}, {24, 0}, {32, 0}},
                   Rect{0, 0, 40, 17}},
        // The break falls on a space, which goes; the next one stays.
        LayoutCase{"BreakOnASpace", "aaaa  bb", Rect{0, 0, 39, 99}, 0,
                   {{0, 0}, {8, 0}, {16, 0}, {24, 0}, {8, 17}, {16, 17}}, Rect{0, 0, 39, 34}},
        LayoutCase{"RightBottom", "aa bb", Rect{10, 10, 49, 109}, 10, {{33, 75}, {41, 75}, {33, 92}, {41, 92}},
                   Rect{33, 75, 49, 109}},
        // A word as wide as the rectangle stays inside it however it is justified.
        LayoutCase{"RightFullWord", "aaaaa", Rect{10, 10, 49, 109}, 2,
                   {{10, 10}, {18, 10}, {26, 10}, {34, 10}, {42, 10}}, Rect{10, 10, 49, 27}},
        LayoutCase{"CentredFullWord", "aaaaa", Rect{10, 10, 49, 109}, 3,
                   {{10, 10}, {18, 10}, {26, 10}, {34, 10}, {42, 10}}, Rect{10, 10, 49, 27}},
        LayoutCase{"CentredBothWays", "a bbb", Rect{0, 0, 39, 99}, 15, {{16, 33}, {8, 50}, {16, 50}, {24, 50}},
                   Rect{16, 33, 39, 67}},
        LayoutCase{"CentredHorizontally", "ab", Rect{0, 0, 40, 20}, 3, {{12, 0}, {20, 0}}, Rect{12, 0, 40, 17}},
        LayoutCase{"LineFeedsDoNotBreak", "a\nb", Rect{0, 0, 99, 99}, 0, {{0, 0}, {0, 17}}, Rect{0, 0, 99, 17}},
        LayoutCase{"EmptyDrawsNothing", "", Rect{5, 6, 99, 99}, 15, {}, Rect{5, 6, 99, 6}}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// Where a line ends against the width x1 - x0 + 1 (here 40, five
// characters of the fixed-width font): a line reaching it breaks before its
// last word; a word exactly as wide has no earlier space and fits alone; a
// wider word is fatal.
struct FitCase {
  const char* name;
  const char* text;
  int32_t x1;
  std::vector<std::string> lines;  // the characters drawn on each line; none: fatal
};

class FontFitTest : public FontTest, public testing::WithParamInterface<FitCase> {
 protected:
  // The characters drawn, a string per line (spaces draw nothing).
  std::vector<std::string> drawnLines(const Font& font) const {
    // Only drawn frames have a GL bitmap, so the map has to be built after the text was put out.
    // It turns each recorded bitmap number back into its character.
    std::map<int, char> characters;  // bitmap handle number -> character
    const Bitmap* glyphs = font.getBitmap();
    for (int32_t c = 0; c < glyphs->getFrameCount(); ++c) {
      if (const auto* handle = gl.bitmap(glyphs->getFrame(c).handle)) characters[handle->id] = char(c);
    }
    std::vector<std::string> lines;
    int lastY = -1;
    for (const std::string& call : gl.named("drawBitmap ")) {
      int id = 0;
      int x = 0;
      int y = 0;
      std::sscanf(call.c_str(), "drawBitmap bitmap#%d %d %d", &id, &x, &y);
      // A change of y starts a new string, so the result follows the lines in drawing order.
      if (lines.empty() || y != lastY) lines.emplace_back();
      lastY = y;
      lines.back() += characters[id];
    }
    return lines;
  }
};

TEST_P(FontFitTest, FitsTheWidthExactly) {
  installDemoFont("terminal");
  Font* font = Fontman::getFont("terminal", 255, 255, 255);
  const FitCase& c = GetParam();
  const Rect rect{0, 0, c.x1, 99};
  if (c.lines.empty()) {
    char expected[200];
    // The expected text is a regular expression, hence the escaped brackets and full stop. The
    // case texts can go in unescaped because they hold only letters and spaces.
    std::snprintf(expected, sizeof(expected),
                  "Font::putStr: DB\\. cannot justify String\\(%s\\) in Rect \\(0,0,%d,99\\)\\.", c.text, c.x1);
    EXPECT_EXIT(font->putStr(c.text, rect, 0, nullptr), testing::ExitedWithCode(1), expected);
    return;
  }
  font->putStr(c.text, rect, 0, nullptr);
  EXPECT_EQ(drawnLines(*font), c.lines);
}

// Width 39 + 1 = 40 is exactly five characters: "ab cd" reaches it and breaks, while one pixel
// more keeps it on one line, read back as "abcd" because spaces draw nothing. With x1 at 38 a
// five-letter word is too wide, and that is fatal even when a shorter word before it would fit.
INSTANTIATE_TEST_SUITE_P(
    Cases, FontFitTest,
    testing::Values(FitCase{"ExactFill", "ab cd", 39, {"ab", "cd"}},
                    FitCase{"OnePixelWider", "ab cd", 40, {"abcd"}},
                    FitCase{"ExactFillBeforeMore", "ab cd ef", 39, {"ab", "cd", "ef"}},
                    FitCase{"ExactFillOfTheLastLine", "abc defgh", 39, {"abc", "defgh"}},
                    FitCase{"OneWordExactlyAsWide", "abcde", 39, {"abcde"}},
                    FitCase{"OneWordExactlyAsWideBeforeMore", "abcde fg", 39, {"abcde", "fg"}},
                    // A line feed measures nothing.
                    FitCase{"ExactFillThenLineFeed", "abcde\n", 39, {"abcde"}},
                    FitCase{"OneWordOnePixelWider", "abcde", 38, {}},
                    FitCase{"OneWordOnePixelWiderAfterOthers", "ab abcde", 38, {}}),
    [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

TEST_F(FontTest, LayoutLimits) {
  installDemoFont("terminal");
  Font* font = Fontman::getFont("terminal", 255, 255, 255);
  const Rect wide{0, 0, 100000, 100};
  // With its terminator the text takes 2048 characters, the most that is accepted. The rectangle
  // is far wider than the 16376 pixels drawn, so the width plays no part.
  font->putStr(std::string(2047, 'a').c_str(), wide, 0, nullptr);
  EXPECT_EQ(gl.count("drawBitmap"), 2047);
  EXPECT_EXIT(font->putStr(std::string(2048, 'a').c_str(), wide, 0, nullptr), testing::ExitedWithCode(1),
              "Font::putStr: strlen\\(s\\) \\+ 1 > FONT__MAX_STEMP_LENGTH\\.");

  // One word a line: 127 lines fit, the 128th is fatal.
  std::string lines;
  for (int i = 0; i < 126; ++i) lines += "a ";
  lines += "a";
  // Nine pixels wide: one character fits, but a character with its space is 16 and breaks, so
  // every word gets its own line. The height leaves room for all of them.
  const Rect column{0, 0, 8, 100000};
  gl.clear();
  font->putStr(lines.c_str(), column, 0, nullptr);
  EXPECT_EQ(gl.count("drawBitmap"), 127);
  // Adds the 128th word and with it the line that goes over the limit.
  lines += " a";
  EXPECT_EXIT(font->putStr(lines.c_str(), column, 0, nullptr), testing::ExitedWithCode(1),
              "FONT__MAX_SPLIT_STRINGS exceeded");
}

TEST_F(FontTest, TextThatCannotBeJustifiedIsFatal) {
  installDemoFont("terminal");
  Font* font = Fontman::getFont("terminal", 255, 255, 255);
  const char* message = "Font::putStr: DB\\. cannot justify String\\(%s\\) in Rect \\(0,0,%d,%d\\)\\.";
  char expected[200];
  // Three different reasons end in the same message. Six characters need 48 pixels where 40 are
  // available.
  std::snprintf(expected, sizeof(expected), message, "abcdef", 39, 99);
  EXPECT_EXIT(font->putStr("abcdef", Rect{0, 0, 39, 99}, 0, nullptr), testing::ExitedWithCode(1), expected);
  // A height of 0 to 15 is 16 pixels, one less than a single line needs.
  std::snprintf(expected, sizeof(expected), message, "ab", 99, 15);
  EXPECT_EXIT(font->putStr("ab", Rect{0, 0, 99, 15}, 0, nullptr), testing::ExitedWithCode(1), expected);
  // With x1 at -1 the inclusive width is 0, so not even one character fits.
  std::snprintf(expected, sizeof(expected), message, "a", -1, 99);
  EXPECT_EXIT(font->putStr("a", Rect{0, 0, -1, 99}, 0, nullptr), testing::ExitedWithCode(1), expected);
}

struct BrokenFontCase {
  const char* name;
  std::function<void(IffForm&)> build;
  // A regular expression that only has to match part of the output, so a case may give just the
  // telling words.
  const char* message;
};

class BrokenFontTest : public FontTest, public testing::WithParamInterface<BrokenFontCase> {};

TEST_P(BrokenFontTest, EndsInTheFatalReport) {
  // The file is written by the test itself; only the load runs in the child process that is
  // expected to end.
  writeFont("broken", GetParam().build);
  EXPECT_EXIT(Fontman::getFont("broken", 255, 255, 255), testing::ExitedWithCode(1), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenFontTest,
    testing::Values(BrokenFontCase{"NoFrames", [](IffForm& root) { databuild::addBitmap(root, glyphs(0)); },
                                   "Font::loadIFF: <= 0 frames in bitmap"},
                    BrokenFontCase{"NoBitmap", [](IffForm& root) { root.chunk("GLST").i32(300).i32(0); },
                                   "Font::loadIFF: <= 0 frames in bitmap"},
                    BrokenFontCase{"GlyphMapPastItsChunk",
                                   [](IffForm& root) {
                                     databuild::addBitmap(root, glyphs(2));
                                     // Announces three frames but supplies two, so the list would
                                     // run past the end of its chunk.
                                     root.chunk("GLST").i32(300).i32(3).i32(1).i32(1);
                                   },
                                   "Font::loadIFF: \\(DB\\) glyph map of character 300 lists 3 frames"},
                    BrokenFontCase{"NegativeGlyphCount",
                                   [](IffForm& root) {
                                     databuild::addBitmap(root, glyphs(2));
                                     // A negative count is refused with the number as it was read.
                                     root.chunk("GLST").i32(300).i32(-1);
                                   },
                                   "lists -1 frames"}),
    [](const testing::TestParamInfo<BrokenFontCase>& info) { return std::string(info.param.name); });

TEST_F(FontTest, AMissingFontFileIsFatal) {
  // The path is reported with a backslash. It takes four in the source, because the string literal
  // and the regular expression each halve them.
  EXPECT_EXIT(LanguageManager::getFont("nofont", 1, 2, 3), testing::ExitedWithCode(1),
              "Iff::Iff open file 'font\\\\nofont\\.iff' not found and not optional");
}

TEST_F(FontTest, AnUnnamedFontStaysUnloaded) {
  // Without a name there is no file to open, so load answers false instead of ending the process.
  // Measuring then gives 0 and drawing does nothing.
  Font font(nullptr);
  EXPECT_FALSE(font.load(1, 2, 3));
  EXPECT_EQ(font.pixelWidth("abc"), 0);
  font.PutStr("abc");
  EXPECT_EQ(gl.count("drawBitmap"), 0);
}

}  // namespace
