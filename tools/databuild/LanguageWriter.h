// Building language files: FORM DATA holding one FORM LANG per language and
// section, each with
//   CHUNK INFO  language name, int32 character size (1 or 2), int32 0,
//               section name, int32 0, int32 string count;
//   CHUNK TEXT  the strings: zero-terminated 8-bit text (size 1) or 16-bit
//               little-endian units each ended by a zero unit (size 2);
//   CHUNK TIME  (timed sections only) int32 start frame, int32 end frame
//               for each string.
//
// Strings are given as UTF-8. Size-1 text is written as Windows-1252 bytes
// (a character that has no byte throws DataBuildError); size-2 text as
// UTF-16 units of the Basic Multilingual Plane (others throw). The game's
// reader skips zero units between 16-bit strings, so an empty 16-bit string
// would swallow its place: it throws, as does a zero inside any string.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "databuild/IffWriter.h"

namespace databuild {

constexpr int32_t kLanguageBytes = 1;
constexpr int32_t kLanguageUnits = 2;

struct LanguageString {
  std::string text;  // UTF-8
  int32_t startFrame = 0;
  int32_t endFrame = 0;
};

struct LanguageSectionSource {
  std::string language;  // full name, e.g. "English"
  std::string section;   // e.g. "Menu"
  int32_t characterSize = kLanguageBytes;
  bool timed = false;  // writes CHUNK TIME
  std::vector<LanguageString> strings;
};

// Appends the section's FORM LANG to a FORM DATA.
void addLanguageSection(IffForm& data, const LanguageSectionSource& section);
// A whole language file holding the sections in order.
std::vector<uint8_t> languageFile(const std::vector<LanguageSectionSource>& sections);

// The three-letter code the game uses as extension: the first three
// characters of the language name, lower-cased ("English" gives "eng";
// "japanese" in any case gives "jpn").
std::string languageCode(std::string_view language);

// UTF-8 to Windows-1252 bytes, and to UTF-16 units; both throw on text they
// cannot carry.
std::string windows1252Text(std::string_view utf8);
std::vector<uint16_t> utf16Units(std::string_view utf8);

}  // namespace databuild
