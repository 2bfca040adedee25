// The demo data set's fonts and language files, read back through its
// archive as the game reads them.
#include <gtest/gtest.h>

#include "databuild/DemoData.h"
#include "engine/graphics/Bitmap.h"
#include "support/RecordingGl.h"
#include "engine/ui/Font.h"
#include "support/LanguageFixture.h"
#include "engine/ui/LanguageSection.h"
#include "engine/ui/String.h"

namespace {

class DemoTextTest : public LanguageFixture {
 protected:
  void SetUp() override {
    LanguageFixture::SetUp();
    for (const databuild::DemoArchive& entry : databuild::demoArchives()) {
      // Only this archive is written out and registered, so the fonts and sections below have to
      // come from inside it.
      if (entry.fileName != "data.tre") continue;
      entry.archive.write(at(entry.fileName));
      TreeFile::addArchive(at(entry.fileName).c_str(), 0);
    }
  }
  RecordingGl gl;
};

TEST_F(DemoTextTest, TheThreeFontsLoad) {
  for (const char* name : {"ansi08", "eurose20", "terminal"}) {
    Font* font = LanguageManager::getFont(name, 255, 255, 255);
    ASSERT_TRUE(font->isLoaded()) << name;
    // One frame for every 8-bit character code.
    EXPECT_EQ(font->getBitmap()->getFrameCount(), 256) << name;
    EXPECT_GT(font->pixelWidth("Keldrane"), 0) << name;
  }
  EXPECT_EQ(LanguageManager::getFont("terminal", 255, 255, 255)->getSpaceAdvance(), 8);
}

TEST_F(DemoTextTest, TheEnglishSectionsLoad) {
  LanguageSection* menu = LanguageManager::loadSection("menutext", "Menu", 0, false, true);
  EXPECT_STREQ(static_cast<const char*>(menu->getStr(0)->getBuffer()), "Start the demo");
  // These three are only checked to load; the menu section above also has its first text compared.
  for (const auto& [file, section] : {std::pair{"spacefli", "Spaceflight"}, std::pair{"cockpit", "Cockpit"},
                                      std::pair{"gameflow", "Gameflow"}})
    EXPECT_NE(LanguageManager::loadSection(file, section, 0, false, true), nullptr) << section;

  // Loaded without a section name, unlike the others.
  LanguageSection* intro = LanguageManager::loadSection("intro", nullptr, 0, true, false);
  ASSERT_NE(intro, nullptr);
  EXPECT_EQ(intro->getCharacterSize(), String::kLanguageUnits);
  int32_t index = -1;
  const String* line = intro->getStrAtFrame(70, &index);
  EXPECT_EQ(index, 1);
  ASSERT_NE(line, nullptr);
  // This section's characters are 32-bit units, so the first one is compared as a whole unit
  // instead of through a char pointer as in the menu section.
  EXPECT_EQ(static_cast<const uint32_t*>(line->getBuffer())[0], uint32_t('W'));
}

}  // namespace
