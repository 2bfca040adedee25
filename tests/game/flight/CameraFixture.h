// A flight-camera test: the ship fixture (flight world, data files in a
// directory of the test's own) plus a recording rasterizer, the language
// manager with the two sections the star camera loads ("Spaceflight" with
// the view titles, "TargetIds"), the title font "eurose20", the sky
// background "bgtest_r" with its picture and one sky material (4002 +
// 1000), all written with the data builder; the star camera installed.
// Views made with view() are in the world's extra list, so world steps
// move them after the objects, and are deleted before the star camera is
// removed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShipFixture.h"
#include "databuild/DemoSky.h"
#include "databuild/DemoText.h"
#include "databuild/FontWriter.h"
#include "databuild/LanguageWriter.h"
#include "engine/ui/LanguageManager.h"
#include "game/flight/CStarCamera.h"
#include "game/flight/DustCamera.h"
#include "game/flight/TransitionCamera.h"
#include "support/RecordingGl.h"

class CameraFixture : public ShipFixture {
 protected:
  static constexpr int32_t kSkyMaterialNumber = 4002;
  static constexpr int32_t kFirstTitle = 186;
  static constexpr int32_t kLastString = 290;

  void SetUp() override {
    ShipFixture::SetUp();
    LanguageManager::install();
    if (writeData) writeCameraData();
    CStarCamera::setStarSwitch(0);
    CStarCamera::setCameraNameSwitch(0);
    savedHide = gameOptions.hideCameraNames;
    if (writeData) CStarCamera::install();
  }
  void TearDown() override {
    for (Object* view : views) {
      SpaceflightWorld::removeExtraObject(view);
      delete view;
    }
    views.clear();
    CStarCamera::remove();
    gameOptions.hideCameraNames = savedHide;
    ShipFixture::TearDown();
    LanguageManager::remove();
  }

  void writeCameraData() {
    const std::string language = LanguageManager::getLanguage() != nullptr ? LanguageManager::getLanguage() : "English";
    const std::string code = databuild::languageCode(LanguageManager::getLanguage());
    databuild::LanguageSectionSource titles;
    titles.language = language;
    titles.section = CStarCamera::kSpaceflightSection;
    for (int32_t i = 0; i <= kLastString; ++i) titles.strings.push_back({"title " + std::to_string(i), 0, 0});
    writeFile("language/spacefli." + code, databuild::languageFile({titles}));
    databuild::LanguageSectionSource ids;
    ids.language = language;
    ids.section = CStarCamera::kTargetIdSection;
    for (int32_t i = 0; i <= 12; ++i) ids.strings.push_back({"id " + std::to_string(i), 0, 0});
    writeFile("language/targetid." + code, databuild::languageFile({ids}));
    for (const databuild::FontSource& source : databuild::demoFonts())
      if (source.name == CStarCamera::kTitleFont)
        writeFile("font/eurose20.iff", databuild::fontFile(databuild::rasterizeFont(source)));
    writeAppearance(databuild::kSkyBackgroundName, databuild::skyBackgroundAppearance());
    writeFile(databuild::materialPath(databuild::kSkyBackgroundMaterialId),
              databuild::bitmapMaterialFile(databuild::skyCloudPicture({10, 10, 40}, {200, 200, 255})));
    writePicture(kSkyMaterialNumber + CStarCamera::kSkyMaterialOffset);
  }

  // A view in the world's extra list, switched off as the flight screen
  // leaves every view until it selects one.
  template <typename Camera>
  Camera* view(Camera* camera) {
    views.push_back(camera);
    EXPECT_TRUE(SpaceflightWorld::addExtraObject(camera));
    camera->deactivate();
    return camera;
  }
  // A ship in list 0 with a sphere of the radius.
  SpaceObject* target(Vector position, float radius = 5.0f, const char* name = "target") {
    SpaceObject* object = makeObject(name, OBJECT_SHIP, 12, position);
    giveSphere(object, radius);
    EXPECT_TRUE(SpaceflightWorld::addObject(object, SpaceflightWorld::kShips));
    return object;
  }

  static Vector positionOf(const Object* object) { return worldPosition(object); }
  static Vector forwardOf(const Object* object) {
    Vector forward;
    object->getWorld().getForward(forward);
    return forward;
  }

  // Declared first: the cameras go before it does.
  RecordingGl gl;
  bool writeData = true;
  int32_t savedHide = 0;
  std::vector<Object*> views;
};

#define EXPECT_VECTOR_NEAR(actual, expected, tolerance)  \
  do {                                                   \
    const Vector a_ = (actual);                          \
    const Vector e_ = (expected);                        \
    EXPECT_NEAR(a_.x, e_.x, tolerance);                  \
    EXPECT_NEAR(a_.y, e_.y, tolerance);                  \
    EXPECT_NEAR(a_.z, e_.z, tolerance);                  \
  } while (false)
