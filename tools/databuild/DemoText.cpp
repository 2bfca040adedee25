/*
 * Fills the archive with the demo's fonts first and its language files second. Each font is
 * rasterised at build time from its entry in demoFonts(), and each .txt source is read whole,
 * parsed and turned into one or more language files, whose archive paths come from the text
 * itself.
 */
#include "databuild/DemoText.h"

#include <algorithm>
#include <filesystem>

#include "databuild/DataBuildError.h"
#include "databuild/FileBytes.h"
#include "databuild/LanguageText.h"
#include "databuild/LanguageWriter.h"
#include "databuild/Typefaces.h"

#ifndef DATABUILD_TEXT_DIRECTORY
#error "the data builder needs DATABUILD_TEXT_DIRECTORY (tools/text)"
#endif

namespace databuild {

namespace {

constexpr int32_t kSmallEm = 9;
constexpr int32_t kTitleEm = 17;
constexpr int32_t kTerminalEm = 13;

}  // namespace

std::vector<FontSource> demoFonts() {
  return {
      {"ansi08", kDejaVuSans, kSmallEm, false},
      {"eurose20", kDejaVuSans, kTitleEm, false},
      {"terminal", kDejaVuSansMono, kTerminalEm, true},
  };
}

void addDemoText(TreWriter& archive) {
  for (const FontSource& source : demoFonts())
    archive.add("font\\" + source.name + ".iff", fontFile(rasterizeFont(source)));

  // Every source in name order, so the archive is the same on every machine.
  std::vector<std::filesystem::path> sources;
  // Checked first so that a missing directory is reported as a DataBuildError; directory_iterator
  // would throw its own filesystem_error.
  if (!std::filesystem::is_directory(DATABUILD_TEXT_DIRECTORY))
    throw DataBuildError(std::string("no text sources in '") + DATABUILD_TEXT_DIRECTORY + "'");
  for (const auto& entry : std::filesystem::directory_iterator(DATABUILD_TEXT_DIRECTORY))
    if (entry.path().extension() == ".txt") sources.push_back(entry.path());
  // directory_iterator gives entries in no specified order.
  std::sort(sources.begin(), sources.end());
  for (const std::filesystem::path& path : sources) {
    const std::vector<uint8_t> bytes = readFileBytes(path.string());
    const std::string text(bytes.begin(), bytes.end());
    // One source can describe several language files.
    for (const LanguageFileSource& file : parseLanguageText(text, path.string()))
      archive.add(file.path, languageFile(file.sections));
  }
}

}  // namespace databuild
