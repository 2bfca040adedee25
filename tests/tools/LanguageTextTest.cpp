/*
 * Checks the two steps that make language data: parseLanguageText, which turns text into files,
 * sections and strings, and languageFile, which turns sections into IFF bytes. They are tested
 * apart, with the writer's sections filled in by hand. Parser tests look at the resulting fields
 * or at the error message. Writer tests compare with an IffForm built by hand or expect a
 * DataBuildError.
 */
#include "databuild/LanguageText.h"

#include <gtest/gtest.h>

#include "databuild/DataBuildError.h"
#include "databuild/LanguageWriter.h"

namespace {

using databuild::DataBuildError;
using databuild::parseLanguageText;

TEST(LanguageText, FilesSectionsAndNumberedStrings) {
  // Doubled backslashes reach the parser as single ones, so "\\n" tests its own escape. String 1
  // is left out of the first section on purpose, and one line ends in \r\n.
  const auto files = parseLanguageText(
      "# comment\n"
      "@language English\n"
      "\n"
      "@file language\\menutext\n"
      "@section Mission Names\n"
      "0 Start\n"
      "2 Two\\nlines \\\\ here\n"
      "@file language\\intro\n"
      "@section Intro\n"
      "@units\n"
      "@timed\n"
      "0 8 60  Hello\r\n"
      "1 64 120 \xe2\x82\xac\n",
      "english.txt");
  ASSERT_EQ(files.size(), 2u);
  // The extension is not in the text; it comes from the language, English giving eng.
  EXPECT_EQ(files[0].path, "language\\menutext.eng");
  ASSERT_EQ(files[0].sections.size(), 1u);
  const auto& names = files[0].sections[0];
  EXPECT_EQ(names.language, "English");
  EXPECT_EQ(names.section, "Mission Names");
  EXPECT_EQ(names.characterSize, databuild::kLanguageBytes);
  EXPECT_FALSE(names.timed);
  // Numbers 0 and 2 were given, and the gap between them is filled with an empty string, so a
  // string's index stays equal to its number.
  ASSERT_EQ(names.strings.size(), 3u);
  EXPECT_EQ(names.strings[0].text, "Start");
  EXPECT_EQ(names.strings[1].text, "");
  EXPECT_EQ(names.strings[2].text, "Two\nlines \\ here");

  const auto& intro = files[1].sections.at(0);
  EXPECT_EQ(intro.characterSize, databuild::kLanguageUnits);
  EXPECT_TRUE(intro.timed);
  ASSERT_EQ(intro.strings.size(), 2u);
  // One space ends the frame numbers and any further space belongs to the text, so " Hello" keeps
  // one. The \r before the line end is dropped.
  EXPECT_EQ(intro.strings[0].text, " Hello");
  EXPECT_EQ(intro.strings[0].startFrame, 8);
  EXPECT_EQ(intro.strings[0].endFrame, 60);
  EXPECT_EQ(intro.strings[1].text, "\xe2\x82\xac");
}

struct MistakeCase {
  const char* source;
  const char* message;
};

class LanguageTextMistake : public testing::TestWithParam<MistakeCase> {};

TEST_P(LanguageTextMistake, ThrowsNamingTheLine) {
  try {
    parseLanguageText(GetParam().source, "t.txt");
    FAIL() << "no error";
  } catch (const DataBuildError& error) {
    // Searches anywhere in the message, so a case may give just a fragment and leave out the
    // source and line.
    EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos) << error.what();
  }
}

// The cases have no names and are numbered by position, so inserting one renames those after it. A
// gap in the numbers is allowed in a plain section but refused after @units, which fits the
// writer: it refuses an empty string of 16-bit units.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageTextMistake,
    testing::Values(MistakeCase{"@file x\n", "t.txt:1: @file before any @language"},
                    MistakeCase{"@language E\n@section S\n", "t.txt:2: @section before any @file"},
                    MistakeCase{"@language E\n@file f\n0 x\n", "t.txt:3: a string outside a section"},
                    MistakeCase{"@language E\n@file f\n@section S\n1 a\n0 b\n", "t.txt:5: string 0 out of order"},
                    MistakeCase{"@language E\n@file f\n@section S\n@units\n0 a\n2 b\n", "cannot skip"},
                    MistakeCase{"@language E\n@file f\n@section S\n@timed\n0 5\n", "start and end frame"},
                    MistakeCase{"@language E\n@file f\n@section S\nx\n", "must start with its number"},
                    MistakeCase{"@language E\n@file f\n@section S\n0 a\\t\n", "unknown escape"},
                    MistakeCase{"@language E\n@file f\n@section S\n0 a\n@units\n", "after the section's first"},
                    MistakeCase{"@colour red\n", "unknown directive @colour"}),
    [](const testing::TestParamInfo<MistakeCase>& info) { return "Case" + std::to_string(info.index); });

TEST(LanguageWriter, WritesInfoTextAndTime) {
  databuild::LanguageSectionSource section;
  section.language = "English";
  section.section = "Intro";
  section.characterSize = databuild::kLanguageUnits;
  section.timed = true;
  section.strings = {{"a\xe2\x82\xac", 1, 2}};
  const std::vector<uint8_t> file = databuild::languageFile({section});
  databuild::IffForm expected("DATA");
  databuild::IffForm& lang = expected.form("LANG");
  // The 2 after the language name goes with kLanguageUnits; the eight-bit test below has 1 in that
  // place.
  lang.chunk("INFO").str("English").i32(2).i32(0).str("Intro").i32(0).i32(1);
  // The euro sign is three bytes of UTF-8 but a single 16-bit unit, 0x20ac. A zero unit ends the
  // string.
  lang.chunk("TEXT").u16('a').u16(0x20ac).u16(0);
  lang.chunk("TIME").i32(1).i32(2);
  EXPECT_EQ(file, expected.bytes());
}

TEST(LanguageWriter, EightBitTextIsWindows1252) {
  databuild::LanguageSectionSource section;
  section.language = "English";
  section.section = "Menu";
  // The character size and timed keep their defaults, which give eight-bit text and no TIME chunk.
  // In Windows-1252 the euro sign is 80 and the accented e is e9; the last 00 ends the string.
  section.strings = {{"\xe2\x82\xac\xc3\xa9", 0, 0}};
  databuild::IffForm expected("DATA");
  databuild::IffForm& lang = expected.form("LANG");
  lang.chunk("INFO").str("English").i32(1).i32(0).str("Menu").i32(0).i32(1);
  lang.chunk("TEXT").hex("80e900");
  EXPECT_EQ(databuild::languageFile({section}), expected.bytes());
}

TEST(LanguageWriter, RefusesTextTheReaderCannotGiveBack) {
  databuild::LanguageSectionSource section;
  section.language = "English";
  section.section = "S";
  section.strings = {{"\xe4\xb8\x80", 0, 0}};  // no Windows-1252 byte
  EXPECT_THROW(databuild::languageFile({section}), DataBuildError);
  // From here on the same section is written as 16-bit units, so the next two refusals test that
  // path and not the Windows-1252 table.
  section.characterSize = databuild::kLanguageUnits;
  section.strings = {{"", 0, 0}};
  EXPECT_THROW(databuild::languageFile({section}), DataBuildError);
  // This character would need a surrogate pair in UTF-16, and the writer refuses it instead of
  // splitting it.
  section.strings = {{"\xf0\x9f\x98\x80", 0, 0}};  // beyond 16 bits
  EXPECT_THROW(databuild::languageFile({section}), DataBuildError);
}

// Upper or lower case in the name does not matter, and jpn shows that a code is not simply the
// first three letters. The two-letter name comes back whole, in lower case.
TEST(LanguageWriter, LanguageCodes) {
  EXPECT_EQ(databuild::languageCode("English"), "eng");
  EXPECT_EQ(databuild::languageCode("JAPANESE"), "jpn");
  EXPECT_EQ(databuild::languageCode("De"), "de");
}

}  // namespace
