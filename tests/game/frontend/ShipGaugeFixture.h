// A cockpit gauge on a player ship: the camera fixture (flight world, ship
// files, recording rasterizer, language manager with the "Spaceflight"
// section) plus the section "Cockpit" of "cockpit" (strings "cockpit 0" to
// "cockpit 99"), the font "ansi08", the sound pool (no device: sounds are
// silent), and a fighter with engines, shields and, added in code, guns of
// bullet types 0 and 3. The cockpit reads no file: each test builds the one
// gauge FORM it needs from description text and hands the gauge an Iff
// standing at it, as the cockpit's factory does; gauges of the common kind
// come from a cockpit file (flyWith) whose SCAL maps 640 x 480 to the
// screen, which is 640 x 480 here.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "databuild/CockpitWriter.h"
#include "databuild/IffDescription.h"
#include "databuild/MissileWriter.h"
#include "databuild/MaterialWriter.h"
#include "engine/engine/ControlMessageQueue.h"
#include "engine/engine/Iff.h"
#include "game/flight/CSpaceflight.h"
#include "game/flight/CameraFixture.h"
#include "game/flight/Decoy.h"
#include "game/flight/Missile.h"
#include "game/flight/GunSystem.h"
#include "game/flight/PowerPlant.h"
#include "game/frontend/Cockpit.h"
#include "game/frontend/Gauge.h"
#include "platform/win95/Sound.h"

class ShipGaugeFixture : public CameraFixture {
 protected:
  static constexpr uint32_t kBlue = databuild::colorMaterialId(0, 0, 255);
  static constexpr uint32_t kGreen = databuild::colorMaterialId(0, 255, 0);
  static constexpr int32_t kCockpitStrings = 100;

  void SetUp() override {
    CameraFixture::SetUp();
    savedWidth = GL::getScreenWidth();
    savedHeight = GL::getScreenHeight();
    GL::setScreenSizeForTests(640, 480, 16);
    Sound::install();
    writeHull();
    databuild::ShipSource source = fighterSource();
    source.systems.push_back(shieldSystem(30.0f, 20.0f));
    writeShip("fighter", source);
    writeCockpitTexts();
    for (const databuild::FontSource& font : databuild::demoFonts())
      if (font.name == "ansi08") writeFile("font/ansi08.iff", databuild::fontFile(databuild::rasterizeFont(font)));
  }
  void TearDown() override {
    for (Gauge* gauge : gauges) delete gauge;
    gauges.clear();
    CSpaceflight::setPlayerShip(nullptr);
    CameraFixture::TearDown();
    Sound::remove();
    GL::setScreenSizeForTests(savedWidth, savedHeight, 16);
  }

  void writeCockpitTexts() {
    const std::string language = LanguageManager::getLanguage() != nullptr ? LanguageManager::getLanguage() : "English";
    databuild::LanguageSectionSource texts;
    texts.language = language;
    texts.section = "Cockpit";
    for (int32_t i = 0; i < kCockpitStrings; ++i) texts.strings.push_back({"cockpit " + std::to_string(i), 0, 0});
    writeFile("language/cockpit." + databuild::languageCode(LanguageManager::getLanguage()),
              databuild::languageFile({texts}));
  }

  // The player ship with its guns (types 0 and 3, 50 rounds each, capacity
  // 100) and the cockpit over it.
  Ship* fly(const char* cockpitName = nullptr) {
    player = launch("fighter", "player");
    guns = new (MM_HERE) GunSystem(player);
    guns->setCurve(SYSTEM_GUNS, 100.0f, 0.0f, 0.0f, 0.0f);
    guns->addGun(0, 50, 0.0f, 0.0f, 0.0f);
    guns->addGun(3, 50, 1.0f, 0.0f, 0.0f);
    player->addPoweredSystem(guns);
    CSpaceflight::setPlayerShip(player);
    cockpit = view(new (MM_HERE) Cockpit(player, 2, CStarCamera::kViewListCapacity, cockpitName));
    return player;
  }
  // The same with a cockpit file of the gauge blocks (no struts); the first
  // gauge of its chain.
  Gauge* flyWith(const std::string& gaugeBlocks) {
    databuild::CockpitSource source;
    source.structure = "";
    source.gauges = gaugeBlocks;
    writeFile(databuild::cockpitPath("gauge_t"), databuild::cockpitFile(source));
    fly("gauge_t");
    return cockpit->getFirstGauge();
  }
  // The missile table of 28 default types with the appearances it names
  // (removed by the test before the fixture's teardown).
  void installMissiles() {
    const auto box = [](const char* name, float size) {
      return databuild::AppearanceSource::meshOf(databuild::boxMesh(name, {size, size, size}, kGrey));
    };
    writeAppearance("missile", box("missile", 0.2f));
    writeAppearance("adecoy", box("adecoy", 0.5f));
    writeAppearance("cdecoy", box("cdecoy", 0.4f));
    writePicture(Decoy::kMaterial);
    writeFile(databuild::missilePath(), databuild::missileFile(databuild::MissileTableSource{}));
    Missile::install();
  }
  // A gauge bitmap of the frames, each 10 pixels square.
  void writeGaugeBitmap(const std::string& name, int32_t frames) {
    writeFile(databuild::gaugeBitmapPath(name),
              databuild::bitmapFile(databuild::gaugeBitmap(10, 10, frames, {200, 0, 0}, {255, 255, 255})));
  }
  // A BFIL element of the name (16 bytes, zero-padded).
  static std::string bitmapElement(const std::string& name) {
    std::string text = "CHUNK BFIL { str \"" + name + "\"";
    if (name.size() + 1 < 16) text += " hex " + std::string(2 * (15 - name.size()), '0');
    return text + " }";
  }

  // The gauge of the class made on the FORM described, owned by the fixture.
  template <typename G, typename... Args>
  G* make(const std::string& form, Args... args) {
    forms.push_back(databuild::buildIffFromDescription(form, "gauge"));
    Iff file;
    file.setBuffer(false, forms.back().data(), int32_t(forms.back().size()));
    G* gauge = new (MM_HERE) G(cockpit, args..., file);
    gauges.push_back(gauge);
    return gauge;
  }

  // One frame of the gauge as the cockpit runs it, recorded afresh.
  void runFrame(Gauge* gauge) {
    gauge->update(0.1f);
    gl.clear();
    gauge->draw();
  }

  // A bar gauge's fill bar (the third of its three quads) at each level:
  // setLevel(level, maximum) puts the level in place, a frame runs, and the
  // bar's top edge and texture must stand at the case's, its bottom at bottom.
  struct FillCase {
    float level;
    float maximum;
    float top;
    float v;
  };
  template <typename SetLevel>
  void expectFillBar(Gauge* gauge, SetLevel setLevel, float bottom, const std::vector<FillCase>& cases) {
    for (const FillCase& c : cases) {
      setLevel(c.level, c.maximum);
      runFrame(gauge);
      ASSERT_EQ(gl.polygons.size(), 3u);
      const std::vector<GLVertex>& bar = gl.polygons[2].vertices;
      for (size_t corner : {0u, 3u}) {
        EXPECT_FLOAT_EQ(bar[corner].y, c.top) << c.level << " of " << c.maximum << ", corner " << corner;
        EXPECT_FLOAT_EQ(bar[corner].v, c.v) << c.level << " of " << c.maximum << ", corner " << corner;
      }
      EXPECT_FLOAT_EQ(bar[1].y, bottom) << c.level << " of " << c.maximum;
    }
  }

  // One message in the cockpit queue, as a frame would see it.
  void post(int32_t id, float value) {
    ControlMessageQueue* queue = cockpit->getMessageQueue();
    queue->event(id, value, intptr_t(0));
  }
  void clearMessages() {
    ControlMessageQueue* queue = cockpit->getMessageQueue();
    queue->mark();
    queue->consume();
  }

  static databuild::QuadEntry quad(float x, float y, float w, float h, uint32_t texture = kBlue) {
    databuild::QuadEntry entry;
    entry.texture = texture;
    entry.x = x;
    entry.y = y;
    entry.w = w;
    entry.h = h;
    return entry;
  }
  // VIEW and a shared QUAD form of the quads, then the rest.
  static std::string ownForm(const std::string& tag, std::array<int32_t, 4> view,
                             const std::vector<databuild::QuadEntry>& quads, const std::string& rest = "") {
    return databuild::gaugeForm(tag, databuild::viewChunk(view[0], view[1], view[2], view[3]) +
                                         databuild::sharedQuadForm(quads) + rest);
  }

  int32_t savedWidth = 0;
  int32_t savedHeight = 0;
  Ship* player = nullptr;
  GunSystem* guns = nullptr;
  Cockpit* cockpit = nullptr;
  std::vector<std::vector<uint8_t>> forms;
  std::vector<Gauge*> gauges;
};
