/*
 * Writes small language files, loads sections from them and checks the strings, the timing and the
 * errors. Well-formed files come from section descriptions, while odd or broken ones are put
 * together chunk by chunk, so that their counts and terminators can disagree. Loading picks a
 * section by the current language and the name, and keeps it for later requests unless a reload is
 * asked for. Timing is optional for a section, and asking for it where there is none is fatal, as
 * is a string number out of range.
 */
#include "engine/ui/LanguageSection.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>

#include "engine/ui/String.h"
#include "support/LanguageFixture.h"

namespace {

using databuild::IffChunk;
using databuild::IffForm;
using databuild::LanguageSectionSource;

// An English FORM LANG in the FORM DATA with the given INFO fields; the
// caller fills TEXT (and TIME).
IffForm& lang(IffForm& data, const char* name, int32_t characterSize, int32_t count) {
  IffForm& form = data.form("LANG");
  // The order of the fields is fixed: language, character size, a zero, section name, another
  // zero, string count. The count is written as given and need not match the text, which the tests
  // of broken files rely on.
  form.chunk("INFO").str("English").i32(characterSize).i32(0).str(name).i32(0).i32(count);
  return form;
}

class LanguageSectionTest : public LanguageFixture {
 protected:
  // Loads without forcing a reload and treats a missing section as fatal. Tests that need a
  // reload, or a null for a missing section, call loadSection directly.
  LanguageSection* load(const char* file, const char* name, int32_t expectedCount = 0) {
    return LanguageManager::loadSection(file, name, expectedCount, false, true);
  }
};

// The first helper reads strings of 8-bit characters, the second those of language units, which
// take 32 bits each in memory although the file stores 16.
const char* text(const String* s) { return static_cast<const char*>(s->getBuffer()); }
const uint32_t* units(const String* s) { return static_cast<const uint32_t*>(s->getBuffer()); }

// Language and section name are both matched without regard to case: the file says "english" and
// "MENU", the request "English" and "Menu". The section name is then reported as the file spells
// it, the language name as the current language does.
TEST_F(LanguageSectionTest, LoadsTheBlockOfTheCurrentLanguageOnly) {
  writeSections("menutext", {section("German", "Menu", {"Spiel starten", "Ende"}),
                             section("english", "MENU", {"Start the demo", "Quit", "Back"})});
  LanguageSection* menu = load("menutext", "Menu");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->getCount(), 3);
  EXPECT_EQ(menu->getCharacterSize(), String::kBytes);
  EXPECT_STREQ(menu->getSectionName(), "MENU");
  EXPECT_STREQ(menu->getLanguageName(), "English");
  EXPECT_FALSE(menu->hasTiming());
  EXPECT_STREQ(text(menu->getStr(0)), "Start the demo");
  EXPECT_STREQ(text(menu->getStr(2)), "Back");
  EXPECT_EQ(menu->getStr(1)->getCharacterSize(), String::kBytes);
}

// The German section comes first in the file and is passed over; of the two English ones the
// earlier is taken.
TEST_F(LanguageSectionTest, ANullSectionTakesTheFirstOfTheLanguage) {
  writeSections("intro", {section("German", "Vorspann", {"Hallo"}), section("English", "Intro", {"Hello"}),
                          section("English", "Other", {"Other"})});
  LanguageSection* first = LanguageManager::loadSection("intro", nullptr, 0, true, false);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->getSectionName(), "Intro");
  EXPECT_STREQ(text(first->getStr(0)), "Hello");
}

TEST_F(LanguageSectionTest, SixteenBitTextIsSignExtendedAndTimed) {
  LanguageSectionSource subtitles = section("English", "Intro", {"Bay 3 \u2014 \u20ac5", "\uff21\u00e9"});
  subtitles.characterSize = databuild::kLanguageUnits;
  subtitles.timed = true;
  subtitles.strings[0].startFrame = 8;
  subtitles.strings[0].endFrame = 60;
  subtitles.strings[1].startFrame = 64;
  subtitles.strings[1].endFrame = 120;
  writeSections("intro", {subtitles});

  LanguageSection* intro = load("intro", "intro");
  ASSERT_NE(intro, nullptr);
  EXPECT_EQ(intro->getCharacterSize(), String::kLanguageUnits);
  const String* first = intro->getStr(0);
  EXPECT_EQ(first->getCharacterSize(), String::kLanguageUnits);
  // Counts units and not bytes: the dash is unit 6 and the euro sign unit 8 of ten.
  EXPECT_EQ(first->length(), 10);
  EXPECT_EQ(units(first)[6], 0x2014u);
  EXPECT_EQ(units(first)[8], 0x20acu);
  const String* second = intro->getStr(1);
  ASSERT_EQ(second->length(), 2);
  // 0xff21 is read as a negative 16-bit unit.
  EXPECT_EQ(int32_t(units(second)[0]), int32_t(int16_t(0xff21)));
  EXPECT_EQ(units(second)[1], 0xe9u);
  EXPECT_EQ(intro->getStartFrame(0), 8);
  EXPECT_EQ(intro->getEndFrame(0), 60);
  EXPECT_EQ(intro->getStartFrame(1), 64);
  EXPECT_EQ(intro->getEndFrame(1), 120);
}

TEST_F(LanguageSectionTest, StrayZeroUnitsBetweenStringsAreSkipped) {
  IffForm data("DATA");
  IffChunk& textChunk = lang(data, "Intro", 2, 3).chunk("TEXT");
  // The first zero after a string ends it and any further zeros are skipped, so this reads as "a",
  // "bc" and "d". If each zero ended a string, the second would be empty.
  textChunk.u16('a').u16(0).u16(0).u16(0).u16('b').u16('c').u16(0).u16(0).u16('d').u16(0).u16(0).u16(0);
  writeLanguageFile("intro", data.bytes());
  LanguageSection* intro = load("intro", "Intro");
  ASSERT_NE(intro, nullptr);
  EXPECT_EQ(units(intro->getStr(0))[0], uint32_t('a'));
  EXPECT_EQ(intro->getStr(1)->length(), 2);
  EXPECT_EQ(units(intro->getStr(1))[1], uint32_t('c'));
  EXPECT_EQ(units(intro->getStr(2))[0], uint32_t('d'));
}

// A section never comes out without strings: getStr(0) is valid even when the file declares none.
TEST_F(LanguageSectionTest, ACountOfZeroGivesOneEmptyString) {
  writeSections("empty", {section("English", "Nothing", {})});
  LanguageSection* nothing = load("empty", "Nothing");
  ASSERT_NE(nothing, nullptr);
  EXPECT_EQ(nothing->getCount(), 1);
  EXPECT_EQ(nothing->getStr(0)->getCharacterSize(), String::kBytes);
  EXPECT_EQ(nothing->getStr(0)->length(), 0);
}

TEST_F(LanguageSectionTest, ExpectedCountZeroAcceptsAnyCount) {
  writeSections("menutext", {section("English", "Menu", {"a", "b", "c", "d", "e", "f"})});
  EXPECT_NE(load("menutext", "Menu", 0), nullptr);
  // Forces a reload, so that the count of 6 is checked against the file instead of the section
  // already loaded being handed back.
  EXPECT_NE(LanguageManager::loadSection("menutext", "Menu", 6, true, true), nullptr);
}

TEST_F(LanguageSectionTest, AnExpectedCountThatDiffersIsFatal) {
  writeSections("menutext", {section("English", "Menu", {"a", "b", "c", "d", "e", "f"})});
  EXPECT_EXIT(load("menutext", "Menu", 5), testing::ExitedWithCode(1),
              "LanguageSection::load: language\\(English\\), section\\(Menu\\), string count in data file\\(6\\) "
              "!= string count given\\(5\\)");
}

// Both ends of a range belong to it: 20 still finds "first" and 50 "third". Frame 10 lies in 10-20
// and in 5-30, and the lower index wins; 21 is left to "second" alone. Frame 35 falls into the gap
// between 30 and 40.
TEST_F(LanguageSectionTest, FramesFindTheLowestStringThatHoldsThem) {
  LanguageSectionSource timed = section("English", "Talk", {"first", "second", "third"});
  timed.timed = true;
  timed.strings[0] = {"first", 10, 20};
  timed.strings[1] = {"second", 5, 30};
  timed.strings[2] = {"third", 40, 50};
  writeSections("talk", {timed});
  LanguageSection* talk = load("talk", "Talk");
  ASSERT_NE(talk, nullptr);

  struct FrameCase {
    int32_t frame;
    int32_t index;
  };
  for (const FrameCase& c : {FrameCase{5, 1}, FrameCase{10, 0}, FrameCase{20, 0}, FrameCase{21, 1},
                             FrameCase{35, -1}, FrameCase{50, 2}, FrameCase{-1, -1}}) {
    // A value no lookup gives, so the test notices when the index is not set to -1 for a frame
    // without a string.
    int32_t index = 99;
    const String* found = talk->getStrAtFrame(c.frame, &index);
    EXPECT_EQ(index, c.index) << "frame " << c.frame;
    // getStr is not called for -1, which would be fatal.
    EXPECT_EQ(found, c.index < 0 ? nullptr : talk->getStr(c.index)) << "frame " << c.frame;
  }

  // Moves "third" to 31-35, so that frame 35, which found nothing before, now finds it. The lookup
  // works on the current values, not on those of the file.
  talk->setStartFrame(2, 31);
  talk->setEndFrame(2, 35);
  int32_t index = 0;
  EXPECT_EQ(talk->getStrAtFrame(35, &index), talk->getStr(2));
  EXPECT_EQ(talk->getStartFrame(2), 31);
  EXPECT_EQ(talk->getEndFrame(2), 35);
}

TEST_F(LanguageSectionTest, TheSameSectionIsLoadedOnceUnlessReloaded) {
  LanguageSectionSource timed = section("English", "Talk", {"first"});
  timed.timed = true;
  timed.strings[0] = {"first", 10, 20};
  writeSections("talk", {timed});
  LanguageSection* talk = load("talk", "Talk");
  ASSERT_NE(talk, nullptr);
  EXPECT_EQ(load("talk", "TALK"), talk);
  EXPECT_EQ(LanguageManager::getSection("talk"), talk);
  // Marks the loaded section: a reload must read 10 from the file again, while a section merely
  // handed back would still say 15.
  talk->setStartFrame(0, 15);

  LanguageSection* reloaded = LanguageManager::loadSection("talk", "Talk", 0, true, true);
  ASSERT_NE(reloaded, nullptr);
  EXPECT_EQ(reloaded->getStartFrame(0), 10);
  EXPECT_EQ(LanguageManager::getSection("Talk"), reloaded);
}

// A section loaded for English is not handed out while the language is German, even though its
// name matches. Setting the language back in other case finds it again.
TEST_F(LanguageSectionTest, SectionsOfAnotherLanguageAreNotFound) {
  writeSections("menutext", {section("English", "Menu", {"Quit"})});
  ASSERT_NE(load("menutext", "Menu"), nullptr);
  LanguageManager::setLanguage("German");
  EXPECT_EQ(LanguageManager::loadSection("menutext", "Menu", 0, false, false), nullptr);
  LanguageManager::setLanguage("ENGLISH");
  EXPECT_NE(LanguageManager::loadSection("menutext", "Menu", 0, false, false), nullptr);
}

// The last argument decides between a null and a fatal report. getSection looks only among loaded
// sections and has no such choice: an unknown name is always fatal.
TEST_F(LanguageSectionTest, AMissingFileOrSectionIsNullOrFatal) {
  writeSections("menutext", {section("English", "Menu", {"Quit"})});
  EXPECT_EQ(LanguageManager::loadSection("nofile", "Menu", 0, false, false), nullptr);
  EXPECT_EQ(LanguageManager::loadSection("menutext", "Other", 0, false, false), nullptr);
  EXPECT_EXIT(LanguageManager::loadSection("menutext", "Other", 0, false, true), testing::ExitedWithCode(1),
              "LanguageManager::loadSection: no section <Other> found for language <English> in file <menutext>");
  EXPECT_EXIT(LanguageManager::getSection("Other"), testing::ExitedWithCode(1),
              "LanguageManager::getSection: no section named <Other> loaded");
}

struct IndexCase {
  // The method named in the message, which need not be the one called: putStrAt reports as getStr.
  const char* operation;
  int32_t index;
  std::function<void(LanguageSection*, int32_t)> use;
};

class LanguageSectionIndexTest : public LanguageSectionTest, public testing::WithParamInterface<IndexCase> {};

TEST_P(LanguageSectionIndexTest, NumbersOutOfRangeAreFatal) {
  const IndexCase& c = GetParam();
  LanguageSectionSource timed = section("English", "Talk", {"a", "b", "c"});
  // Gives the section timing, so that the frame methods fail for the number and not for missing
  // timing.
  timed.timed = true;
  writeSections("talk", {timed});
  LanguageSection* talk = load("talk", "Talk");
  ASSERT_NE(talk, nullptr);
  // The parentheses are escaped because the message is matched as a regular expression. Three
  // strings make the valid range 0-2.
  const std::string message = std::string("LanguageSection\\(Talk\\)::") + c.operation +
                              ": given string number \\(" + std::to_string(c.index) + "\\) out of range \\(0-2\\)";
  EXPECT_EXIT(c.use(talk, c.index), testing::ExitedWithCode(1), message);
}

// Covers the first number past the end, negative ones and INT_MIN. putStrAt gets a null font, so
// the number has to be refused before the font is used.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageSectionIndexTest,
    testing::Values(IndexCase{"getStr", 3, [](LanguageSection* s, int32_t i) { s->getStr(i); }},
                    IndexCase{"getStr", -1, [](LanguageSection* s, int32_t i) { s->getStr(i); }},
                    IndexCase{"getStr", INT_MIN, [](LanguageSection* s, int32_t i) { s->getStr(i); }},
                    IndexCase{"getStr", 3, [](LanguageSection* s, int32_t i) { s->putStrAt(i, 0, 0, nullptr); }},
                    IndexCase{"getStartFrame", 3, [](LanguageSection* s, int32_t i) { s->getStartFrame(i); }},
                    IndexCase{"getEndFrame", -2, [](LanguageSection* s, int32_t i) { s->getEndFrame(i); }},
                    IndexCase{"setStartFrame", 7, [](LanguageSection* s, int32_t i) { s->setStartFrame(i, 0); }},
                    IndexCase{"setEndFrame", 3, [](LanguageSection* s, int32_t i) { s->setEndFrame(i, 0); }}),
    [](const testing::TestParamInfo<IndexCase>& info) {
      // Several cases share an operation, and test names have to be unique, so the index is added.
      return std::string(info.param.operation) + "_" + std::to_string(info.index);
    });

TEST_F(LanguageSectionTest, TimingOfASectionWithoutItIsFatal) {
  writeSections("menutext", {section("English", "Menu", {"Quit"})});
  LanguageSection* menu = load("menutext", "Menu");
  ASSERT_NE(menu, nullptr);
  EXPECT_EXIT(menu->getEndFrame(0), testing::ExitedWithCode(1),
              "LanguageSection\\(Menu\\)::getEndFrame: no frame timing information\\.");
  int32_t index = 0;
  // The lookup by frame asks for the start frames first, so its report names getStartFrame.
  EXPECT_EXIT(menu->getStrAtFrame(0, &index), testing::ExitedWithCode(1),
              "LanguageSection\\(Menu\\)::getStartFrame: no frame timing information\\.");
}

// Broken files: each ends in a fatal report before anything is read out of
// bounds.
struct BrokenCase {
  const char* name;
  // Fills the empty FORM DATA with the damaged section.
  std::function<void(IffForm&)> build;
  // A regular expression to be found in the error output; it may be just a part of the message.
  const char* message;
};

class LanguageBrokenTest : public LanguageSectionTest, public testing::WithParamInterface<BrokenCase> {};

TEST_P(LanguageBrokenTest, EndsInTheFatalReport) {
  IffForm data("DATA");
  GetParam().build(data);
  writeLanguageFile("broken", data.bytes());
  EXPECT_EXIT(load("broken", "Broken"), testing::ExitedWithCode(1), GetParam().message);
}

// A string counts only once its terminator is found: "a" followed by a bare "bc" makes one string
// of the two declared. The huge count is refused by comparing it with the size of the text, since
// each string takes at least its terminator and "a" has only two characters in all. This has to
// come before the count is used for anything else.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageBrokenTest,
    testing::Values(
        BrokenCase{"ExtraTiming",
                   [](IffForm& data) {
                     // Timing is one start and one end per string, so one string takes two numbers
                     // and the other two are too many.
                     IffForm& form = lang(data, "Broken", 1, 1);
                     form.chunk("TEXT").str("a");
                     form.chunk("TIME").i32(1).i32(2).i32(3).i32(4);
                   },
                   "LanguageSection::loadTime: extra timing data\\."},
        BrokenCase{"MissingTiming",
                   [](IffForm& data) {
                     // The opposite: two strings need four numbers, and the two present cover only
                     // the first.
                     IffForm& form = lang(data, "Broken", 1, 2);
                     form.chunk("TEXT").str("a").str("b");
                     form.chunk("TIME").i32(1).i32(2);
                   },
                   "LanguageSection::loadTime: \\(DB\\) timing for 1 of 2 strings"},
        BrokenCase{"UnknownCharacterSize",
                   [](IffForm& data) { lang(data, "Broken", 4, 1).chunk("TEXT").u32('a').u32(0); },
                   "DB\\. LanguageSection::loadText: character size <4> not supported"},
        BrokenCase{"FewerEightBitStrings",
                   [](IffForm& data) { lang(data, "Broken", 1, 3).chunk("TEXT").str("a").str("b"); },
                   "LanguageSection::loadText: \\(DB\\) section <Broken> holds 3 strings, its text only 2"},
        BrokenCase{"UnterminatedEightBitString",
                   [](IffForm& data) { lang(data, "Broken", 1, 2).chunk("TEXT").str("a").raw("bc", 2); },
                   "section <Broken> holds 2 strings, its text only 1"},
        BrokenCase{"FewerSixteenBitStringsAfterStrayZeros",
                   [](IffForm& data) {
                     // The two extra zeros after 'a' are skipped and do not count as empty
                     // strings, which leaves "a" and "b" for a count of three.
                     lang(data, "Broken", 2, 3).chunk("TEXT").u16('a').u16(0).u16(0).u16(0).u16('b').u16(0);
                   },
                   "section <Broken> holds 3 strings, its text only 2"},
        BrokenCase{"UnterminatedSixteenBitString",
                   [](IffForm& data) { lang(data, "Broken", 2, 1).chunk("TEXT").u16('a').u16('b'); },
                   "section <Broken> holds 1 strings, its text only 0"},
        BrokenCase{"CountBeyondTheText",
                   [](IffForm& data) { lang(data, "Broken", 1, 0x7fffffff).chunk("TEXT").str("a"); },
                   "section <Broken> holds 2147483647 strings but its text only 2 characters"},
        BrokenCase{"NegativeCount", [](IffForm& data) { lang(data, "Broken", 1, -3).chunk("TEXT").str("a"); },
                   "LanguageSection::load: \\(DB\\) section <Broken> has a string count of -3"},
        BrokenCase{"NoText", [](IffForm& data) { lang(data, "Broken", 1, 1); },
                   "LanguageSection::loadText: \\(DB\\) no CHUNK TEXT for section <Broken>"}),
    [](const testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

}  // namespace
