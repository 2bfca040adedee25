// Tests of the screens that show viewer objects (the object viewer and the
// simulator): the menu fixture with the appearances' hardpoint lists, the
// demo's hulls and parts (DemoShips.h), its VIEWOBJ and VIEWER lists, their
// texts and menus, all written with the data builder and VIEWOBJ loaded.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "databuild/DemoMenus.h"
#include "databuild/DemoShips.h"
#include "databuild/DemoViewers.h"
#include "databuild/LanguageWriter.h"
#include "databuild/ViewerWriter.h"
#include "game/flight/HardpointList.h"
#include "game/frontend/CViewerObjectManager.h"
#include "support/MenuFixture.h"

class ViewerFixture : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    HardpointList::installHooks();
    for (const databuild::DemoShipFile& file : databuild::demoShipFiles())
      if (file.path.rfind("mesh\\", 0) == 0) write(slashes(file.path), file.bytes);
    writeTexts("oviewer", "ViewerStats", 16);
    writeTexts("simulatr", "Simulator", 20);
    writeObjects(databuild::demoViewerObjects());
    write("gameflow/viewer.iff", databuild::viewerFile(databuild::demoViewerEntries()));
    writeMenu("objviewr", databuild::demoObjectViewerMenuDescription());
    writeMenu("simulatr", databuild::demoSimulatorMenuDescription());
    CViewerObjectManager::load();
  }
  void TearDown() override {
    MenuFixture::TearDown();
    CViewerObjectManager::free();
  }

  static std::string slashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
  }
  void writeObjects(const std::vector<databuild::ViewerObjectSource>& objects) const {
    write("game/viewobj.iff", databuild::viewObjectsFile(objects));
  }
  void writeMenu(const std::string& name, const std::string& description) const {
    write("menu/" + name + ".iff",
          databuild::buildMenuFromDescription(description, name, databuild::demoMenuPictures()));
  }
  // Texts "<section> i" numbered 0 to count - 1.
  void writeTexts(const std::string& file, const std::string& section, int32_t count) const {
    databuild::LanguageSectionSource texts;
    texts.language = "English";
    texts.section = section;
    for (int32_t i = 0; i < count; ++i) texts.strings.push_back({section + " " + std::to_string(i), 0, 0});
    write("language/" + file + ".eng", databuild::languageFile({texts}));
  }
};
