// A cockpit test: the camera fixture (flight world, recording rasterizer)
// with a 640 x 480 screen, the "cockpit" language file, and stand-in gauges
// under tags of their own, made through the gauge factory's test rows, that
// log what the cockpit asks of them:
//   OWNA own kind, no list      OWNU own, always updated   OWNH own, HUD
//   OWNB own, both lists        COMM common kind           COMH common, HUD
//   SKIP a row without create (skipped like an unknown tag)
// An own stand-in reads an optional VIEW (unscaled) and an optional FORM QUAD
// (Gauge::load) from its FORM. Cockpit files come from the data builder's
// cockpit writer.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "databuild/CockpitWriter.h"
#include "databuild/LanguageWriter.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/graphics/GL.h"
#include "engine/ui/LanguageManager.h"
#include "game/flight/CameraFixture.h"
#include "game/frontend/Cockpit.h"
#include "game/frontend/Gauge.h"
#include "game/frontend/GaugeFactory.h"
#include "game/frontend/PrimElemList.h"

// What the stand-in gauges did, in order ("update OWNA#1 0.25", "draw ...").
inline std::vector<std::string>& standInLog() {
  static std::vector<std::string> log;
  return log;
}

class StandInGauge : public Gauge {
 public:
  StandInGauge(Cockpit* cockpit, uint32_t tag) : Gauge(cockpit) {
    static int32_t made = 0;
    made += 1;
    for (int32_t i = 0; i < 4; ++i) name += char((tag >> (24 - 8 * i)) & 0xff);
    name += "#" + std::to_string(made);
  }
  ~StandInGauge() override { standInLog().push_back("destroy " + name); }
  void setRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override {
    Gauge::setRect(left, top, right, bottom);
    if (getElements() != nullptr) getElements()->setRect(left, top, right, bottom);
  }
  void update(float dt) override {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(dt));
    standInLog().push_back("update " + name + " " + text);
  }
  void draw() override { standInLog().push_back("draw " + name); }
  void pause() override { standInLog().push_back("pause " + name); }
  void resume() override { standInLog().push_back("resume " + name); }

  static Gauge* createOwn(Cockpit* cockpit, Iff& iff) {
    auto* gauge = new (MM_HERE) StandInGauge(cockpit, iff.getCurrentTag());
    EXPECT_TRUE(iff.enterForm());
    if (iff.getCurrentTag() == iffTag("VIEW") && iff.enterChunk()) {
      const int32_t x1 = iff.readInt32();
      const int32_t y1 = iff.readInt32();
      const int32_t x2 = iff.readInt32();
      const int32_t y2 = iff.readInt32();
      iff.exitChunk();
      gauge->setRect(x1, y1, x2, y2);
    }
    if (iff.getCurrentTag() == iffTag("QUAD") && iff.enterForm()) {
      gauge->load(iff);
      iff.exitForm();
    }
    iff.exitForm();
    return gauge;
  }
  static Gauge* createCommon(Cockpit* cockpit, Iff& iff) {
    return new (MM_HERE) StandInGauge(cockpit, iff.getCurrentTag());
  }

  std::string name;
};

class CockpitFixture : public CameraFixture {
 protected:
  static constexpr int32_t kWidth = 640;
  static constexpr int32_t kHeight = 480;
  static constexpr int32_t kStrings = 8;

  void SetUp() override {
    CameraFixture::SetUp();
    GL::setScreenSizeForTests(kWidth, kHeight, 2);
    static const GaugeFactoryEntry kStandIns[] = {
        {iffTag("OWNA"), true, false, false, StandInGauge::createOwn},
        {iffTag("OWNU"), true, true, false, StandInGauge::createOwn},
        {iffTag("OWNH"), true, false, true, StandInGauge::createOwn},
        {iffTag("OWNB"), true, true, true, StandInGauge::createOwn},
        {iffTag("COMM"), false, false, false, StandInGauge::createCommon},
        {iffTag("COMH"), false, false, true, StandInGauge::createCommon},
        {iffTag("SKIP"), true, false, false, nullptr},
    };
    setGaugeFactoryOverrideForTests(kStandIns, int32_t(sizeof kStandIns / sizeof kStandIns[0]));
    standInLog().clear();
    writeCockpitText();
  }
  void TearDown() override {
    CameraFixture::TearDown();
    setGaugeFactoryOverrideForTests(nullptr, 0);
    GL::setScreenSizeForTests(0, 0, 0);
    standInLog().clear();
  }

  void writeCockpitText() {
    const std::string language = LanguageManager::getLanguage() != nullptr ? LanguageManager::getLanguage() : "English";
    databuild::LanguageSectionSource texts;
    texts.language = language;
    texts.section = "Cockpit";
    for (int32_t i = 0; i < kStrings; ++i) texts.strings.push_back({"text " + std::to_string(i), 0, 0});
    writeFile("language/cockpit." + databuild::languageCode(LanguageManager::getLanguage()),
              databuild::languageFile({texts}));
  }
  void writeCockpit(const std::string& name, const databuild::CockpitSource& source) {
    writeFile(databuild::cockpitPath(name), databuild::cockpitFile(source));
  }
  // A cockpit file of the gauges' description text (no struts, 640 x 480
  // design scale).
  void writeCockpit(const std::string& name, const std::string& gauges) {
    databuild::CockpitSource source;
    source.gauges = gauges;
    writeCockpit(name, source);
  }
  Cockpit* makeCockpit(Ship* ship, const char* name) {
    auto* cockpit = new (MM_HERE) Cockpit(ship, 2, CStarCamera::kViewListCapacity, name);
    SpaceflightWorld::attachCamera(cockpit);
    SpaceflightWorld::attachCockpit(cockpit);
    return view(cockpit);
  }
  static std::vector<std::string> chainNames(const Cockpit* cockpit) {
    std::vector<std::string> names;
    for (Gauge* gauge = cockpit->getFirstGauge(); gauge != nullptr; gauge = gauge->getNext())
      names.push_back(static_cast<StandInGauge*>(gauge)->name);
    return names;
  }
  static std::string nameOf(Gauge* gauge) {
    return gauge != nullptr ? static_cast<StandInGauge*>(gauge)->name : std::string("none");
  }
  static std::vector<std::string> logged(const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : standInLog())
      if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
    return found;
  }
};
