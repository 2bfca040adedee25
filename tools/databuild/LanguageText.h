// The plain-text source of language files (tools/text/*.txt), UTF-8:
//
//     # a comment; blank lines are ignored
//     @language English          language of the files and sections below
//     @file language\menutext    starts a file; its archive name is this
//                                path, a dot and the language code
//                                ("language\menutext.eng")
//     @section Menu              starts a section of 8-bit text
//     @units                     the section holds 16-bit text
//     @timed                     its strings carry frames (subtitles)
//     0 Start the demo           string 0
//     2 Quit\nthe demo           string 2 (string 1 is left empty); "\n"
//                                is a line feed, "\\" a backslash
//     0 10 40 Hello              in a timed section: number, start frame,
//                                end frame, text
//
// Numbers rise within a section; an 8-bit section fills gaps with empty
// strings (a 16-bit one cannot hold them, so a gap there is an error). The
// text after the single space that follows the numbers is kept as it is.
// Mistakes throw DataBuildError naming the source and line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "databuild/LanguageWriter.h"

namespace databuild {

struct LanguageFileSource {
  std::string path;  // archive name with the language extension
  std::vector<LanguageSectionSource> sections;
};

std::vector<LanguageFileSource> parseLanguageText(std::string_view text, const std::string& origin);

}  // namespace databuild
