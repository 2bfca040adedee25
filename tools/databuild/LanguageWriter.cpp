/*
 * Encodes language sections as IFF data, checking that each string survives the encoding.
 * languageFile passes its sections in turn to addLanguageSection, which writes the header, the
 * text and, for timed sections, the frames. The section's character size picks windows1252Text or
 * utf16Units for the text, and whatever these cannot carry throws.
 */
#include "databuild/LanguageWriter.h"

#include "databuild/DataBuildError.h"
#include "engine/engine/AsciiCase.h"
#include "host/Windows1252.h"

namespace databuild {

namespace {

constexpr size_t kCodeLength = 3;
constexpr uint32_t kSurrogateFirst = 0xd800;
constexpr uint32_t kSurrogateLast = 0xdfff;
constexpr uint32_t kLastUnit = 0xffff;

// The code points of the UTF-8 text; malformed text throws.
std::vector<uint32_t> codePoints(std::string_view utf8) {
  std::vector<uint32_t> points;
  size_t i = 0;
  while (i < utf8.size()) {
    const uint8_t lead = uint8_t(utf8[i]);
    int32_t extra = 0;
    uint32_t point = lead;
    if (lead >= 0xf0 && lead < 0xf8) {
      extra = 3;
      point = lead & 0x07;
    } else if (lead >= 0xe0) {
      extra = 2;
      point = lead & 0x0f;
    } else if (lead >= 0xc2 && lead < 0xe0) {
      // Two-byte example: C3 A9 keeps 3 from the lead byte, then (3 << 6) | 0x29 gives 0xE9.
      extra = 1;
      point = lead & 0x1f;
    } else if (lead >= 0x80) {
      // Reached by stray continuation bytes (0x80 to 0xBF) and by C0 and C1, which could only
      // start overlong forms.
      throw DataBuildError("malformed UTF-8 in '" + std::string(utf8) + "'");
    }
    // Checked before the loop below, which reads up to i + extra.
    if (i + size_t(extra) >= utf8.size() && extra > 0)
      throw DataBuildError("truncated UTF-8 in '" + std::string(utf8) + "'");
    for (int32_t k = 1; k <= extra; ++k) {
      const uint8_t next = uint8_t(utf8[i + size_t(k)]);
      if ((next & 0xc0) != 0x80) throw DataBuildError("malformed UTF-8 in '" + std::string(utf8) + "'");
      point = (point << 6) | (next & 0x3f);
    }
    points.push_back(point);
    i += size_t(extra) + 1;
  }
  return points;
}

// A zero character would end the string early for a reader and shift the numbers of those after
// it.
void checkText(const LanguageSectionSource& section, const LanguageString& string) {
  if (string.text.find('\0') != std::string::npos)
    throw DataBuildError("section '" + section.section + "': a string holds a zero character");
  if (section.characterSize == kLanguageUnits && string.text.empty())
    throw DataBuildError("section '" + section.section + "': empty 16-bit strings cannot be read back");
}

}  // namespace

std::string windows1252Text(std::string_view utf8) {
  const std::string bytes = host::utf8ToWindows1252(utf8);
  // Converting back and comparing reveals a character without a byte, since it does not return as
  // it was.
  if (host::windows1252ToUtf8(bytes) != utf8)
    throw DataBuildError("'" + std::string(utf8) + "' has characters that Windows-1252 cannot hold");
  return bytes;
}

std::vector<uint16_t> utf16Units(std::string_view utf8) {
  std::vector<uint16_t> units;
  for (const uint32_t point : codePoints(utf8)) {
    // Points above 0xFFFF would need a surrogate pair, and surrogates are not characters by
    // themselves; what remains fits one unit, so the cast loses nothing.
    if (point > kLastUnit || (point >= kSurrogateFirst && point <= kSurrogateLast))
      throw DataBuildError("'" + std::string(utf8) + "' has characters beyond 16-bit units");
    units.push_back(uint16_t(point));
  }
  return units;
}

std::string languageCode(std::string_view language) {
  // The lengths are compared first, so a longer name that merely begins with "japanese" takes the
  // general rule.
  if (language.size() == std::string_view("japanese").size() &&
      compareNoCaseN(std::string(language).c_str(), "japanese", language.size()) == 0)
    return "jpn";
  // A name shorter than three characters is used whole.
  std::string code(language.substr(0, kCodeLength));
  for (char& c : code) c = asciiToLower(c);
  return code;
}

void addLanguageSection(IffForm& data, const LanguageSectionSource& section) {
  // Tested before the form is created, so a bad size leaves data unchanged. A string that throws
  // later leaves an unfinished LANG form in it.
  if (section.characterSize != kLanguageBytes && section.characterSize != kLanguageUnits)
    throw DataBuildError("section '" + section.section + "': character size " +
                         std::to_string(section.characterSize) + " is neither 1 nor 2");
  IffForm& lang = data.form("LANG");
  lang.chunk("INFO")
      .str(section.language)
      .i32(section.characterSize)
      .i32(0)
      .str(section.section)
      .i32(0)
      .i32(int32_t(section.strings.size()));
  IffChunk& text = lang.chunk("TEXT");
  for (const LanguageString& string : section.strings) {
    checkText(section, string);
    if (section.characterSize == kLanguageBytes) {
      text.str(windows1252Text(string.text));
    } else {
      for (const uint16_t unit : utf16Units(string.text)) text.u16(unit);
      text.u16(0);
    }
  }
  if (section.timed) {
    IffChunk& time = lang.chunk("TIME");
    // Written in the order of TEXT, one pair per string, so entries match by position; filled gaps
    // get 0 and 0.
    for (const LanguageString& string : section.strings) time.i32(string.startFrame).i32(string.endFrame);
  }
}

std::vector<uint8_t> languageFile(const std::vector<LanguageSectionSource>& sections) {
  IffForm data("DATA");
  for (const LanguageSectionSource& section : sections) addLanguageSection(data, section);
  return data.bytes();
}

}  // namespace databuild
