// A test with the data-file layer and the language manager running: the
// fixture directory is a search directory, the file types are registered,
// and language files are written into it with the data builder.
#pragma once

#include <string>
#include <vector>

#include "databuild/IffWriter.h"
#include "databuild/LanguageWriter.h"
#include "engine/ui/LanguageManager.h"
#include "support/DataFileFixture.h"
#include "engine/engine/FileName.h"

class LanguageFixture : public DataFileFixture {
 protected:
  void SetUp() override {
    DataFileFixture::SetUp();
    FileName::registerTypes(fileTypeTable, kFileTypeCount);
    TreeFile::addSearchDirectory(directory.string().c_str(), 0);
    LanguageManager::install();
  }

  // Writes language\<name>.<code> (the code of the current language).
  void writeLanguageFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
    write("language/" + name + "." + databuild::languageCode(LanguageManager::getLanguage()), bytes);
  }
  void writeSections(const std::string& name, const std::vector<databuild::LanguageSectionSource>& sections) const {
    writeLanguageFile(name, databuild::languageFile(sections));
  }

  static databuild::LanguageSectionSource section(const std::string& language, const std::string& name,
                                                  std::vector<std::string> texts) {
    databuild::LanguageSectionSource source;
    source.language = language;
    source.section = name;
    for (std::string& text : texts) source.strings.push_back({std::move(text), 0, 0});
    return source;
  }
};
