/*
 * Turns the text source of language files into section lists for the language writer.
 * parseLanguageText cuts the text into lines and feeds them in order to one Parser, which keeps
 * the current language and the files built so far. A directive opens a file or section or changes
 * the newest section, and a string line appends to that section, so the order of lines decides
 * where everything lands. The first mistake throws, so no partial result comes back.
 */
#include "databuild/LanguageText.h"

#include <charconv>

#include "databuild/DataBuildError.h"

namespace databuild {

namespace {

class Parser {
 public:
  // Keeps a reference to the origin, so the caller's string must outlive the parser.
  explicit Parser(const std::string& origin) : origin_(origin) {}

  void line(std::string_view text, int lineNumber) {
    lineNumber_ = lineNumber;
    // Text with CRLF line ends is split at the line feed only, which leaves the carriage return
    // here.
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (text.empty() || text.front() == '#') return;
    if (text.front() == '@')
      directive(text.substr(1));
    else
      string(text);
  }

  // Moves the result out, so it must be the last call on a parser.
  std::vector<LanguageFileSource> finish() { return std::move(files_); }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw DataBuildError(origin_ + ":" + std::to_string(lineNumber_) + ": " + what);
  }

  void directive(std::string_view text) {
    const size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    const std::string_view argument = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
    if (word == "language") {
      if (argument.empty()) fail("@language needs a name");
      language_ = argument;
    } else if (word == "file") {
      if (argument.empty()) fail("@file needs a path");
      if (language_.empty()) fail("@file before any @language");
      // The extension is fixed here: a later @language changes the sections that follow it, not
      // the path of the file already open.
      files_.push_back({std::string(argument) + "." + languageCode(language_), {}});
    } else if (word == "section") {
      if (argument.empty()) fail("@section needs a name");
      if (files_.empty()) fail("@section before any @file");
      LanguageSectionSource section;
      section.language = language_;
      section.section = argument;
      files_.back().sections.push_back(section);
    } else if (word == "units") {
      currentSection("@units").characterSize = kLanguageUnits;
    } else if (word == "timed") {
      currentSection("@timed").timed = true;
    } else {
      fail("unknown directive @" + std::string(word));
    }
  }

  // Gives @units and @timed the newest section while it is still empty. Both settings decide how
  // string lines are parsed and checked, so changing them after the first string would leave
  // earlier strings read under other rules.
  LanguageSectionSource& currentSection(const char* what) {
    if (files_.empty() || files_.back().sections.empty()) fail(std::string(what) + " outside a section");
    LanguageSectionSource& section = files_.back().sections.back();
    if (!section.strings.empty()) fail(std::string(what) + " after the section's first string");
    return section;
  }

  // A decimal number and the single space after it; the text is consumed.
  int32_t number(std::string_view& text, bool last) {
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // This also catches a missing frame after a trailing space: "0 10 " in a timed section arrives
    // here with no text left.
    if (error != std::errc() || end == text.data()) fail("a string line must start with its number");
    text.remove_prefix(size_t(end - text.data()));
    // Just one space is removed, so further spaces belong to the string. With last set, the line
    // may end after the number, which gives an empty string.
    if (!text.empty()) {
      if (text.front() != ' ') fail("a number must be followed by a space");
      text.remove_prefix(1);
    } else if (!last) {
      fail("a timed string needs its start and end frame");
    }
    return value;
  }

  void string(std::string_view text) {
    if (files_.empty() || files_.back().sections.empty()) fail("a string outside a section");
    LanguageSectionSource& section = files_.back().sections.back();
    const int32_t index = number(text, !section.timed);
    // The next free number is the count of strings so far, so a lower one is a duplicate, a step
    // back or negative.
    if (index < int32_t(section.strings.size())) fail("string " + std::to_string(index) + " out of order");
    LanguageString string;
    if (section.timed) {
      string.startFrame = number(text, false);
      string.endFrame = number(text, true);
    }
    string.text = unescape(text);
    if (index > int32_t(section.strings.size()) && section.characterSize == kLanguageUnits)
      fail("16-bit sections cannot skip string numbers");
    // Fills a gap with empty strings whose frames are 0: with one string stored and index 2, the
    // resize adds string 1 and the push stores string 2.
    section.strings.resize(size_t(index));
    section.strings.push_back(string);
  }

  std::string unescape(std::string_view text) const {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '\\') {
        out += text[i];
        continue;
      }
      if (i + 1 == text.size()) fail("a backslash at the end of a line");
      const char next = text[++i];
      if (next == 'n')
        out += '\n';
      else if (next == '\\')
        out += '\\';
      else
        fail(std::string("unknown escape \\") + next);
    }
    return out;
  }

  const std::string& origin_;
  int lineNumber_ = 0;
  std::string language_;
  std::vector<LanguageFileSource> files_;
};

}  // namespace

std::vector<LanguageFileSource> parseLanguageText(std::string_view text, const std::string& origin) {
  Parser parser(origin);
  int lineNumber = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    parser.line(text.substr(0, end), ++lineNumber);
    // Without this break, end + 1 would wrap to 0 on a last line with no line feed and the loop
    // would never finish.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return parser.finish();
}

}  // namespace databuild
