// A targeting-gauge test: the flight-camera fixture (ships, world, the
// recording rasterizer, "Spaceflight" and "TargetIds") plus the sound pool
// (sound off), the language sections "Cockpit" and "Spaceflight" (up to
// string 300), the font "ansi08", the
// gauge bitmaps "trgBrckt" (four frames of 4 x 2, 2 x 4, 6 x 3 and 3 x 6)
// and "targ_mid" / "targ_mar", the arrow materials 5 and 40, and a player
// ship "fighter" with its cockpit (no cockpit file) on a 640 x 480 view.
// Gauge FORMs are written as IFF text; gauge() builds one at the FORM.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "databuild/BitmapWriter.h"
#include "databuild/IffDescription.h"
#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "game/flight/CameraFixture.h"
#include "game/frontend/Cockpit.h"
#include "game/frontend/Gauge.h"
#include "platform/win95/Sound.h"

class TargetingFixture : public CameraFixture {
 protected:
  static constexpr int32_t kCockpitStrings = 60;
  static constexpr int32_t kSpaceflightStrings = 300;

  void SetUp() override {
    // The camera data is written here, with the longer "Spaceflight" of the
    // gauges, before the star camera caches the section.
    writeData = false;
    CameraFixture::SetUp();
    writeCameraData();
    writeGaugeData();
    CStarCamera::install();
    Sound::install();
    writeHull();
    writeShip("fighter", fighterSource());
  }
  void TearDown() override {
    // Gauges hold sounds: they go before the sound pool.
    for (Gauge* gauge : gauges) delete gauge;
    gauges.clear();
    Sound::remove();
    CameraFixture::TearDown();
  }

  void writeGaugeData() {
    const std::string language = LanguageManager::getLanguage() != nullptr ? LanguageManager::getLanguage() : "English";
    const std::string code = databuild::languageCode(LanguageManager::getLanguage());
    databuild::LanguageSectionSource cockpitText;
    cockpitText.language = language;
    cockpitText.section = "Cockpit";
    for (int32_t i = 0; i <= kCockpitStrings; ++i) cockpitText.strings.push_back({"c" + std::to_string(i), 0, 0});
    writeFile("language/cockpit." + code, databuild::languageFile({cockpitText}));
    databuild::LanguageSectionSource titles;
    titles.language = language;
    titles.section = CStarCamera::kSpaceflightSection;
    for (int32_t i = 0; i <= kSpaceflightStrings; ++i) titles.strings.push_back({"title " + std::to_string(i), 0, 0});
    writeFile("language/spacefli." + code, databuild::languageFile({titles}));
    for (const databuild::FontSource& source : databuild::demoFonts())
      if (source.name == "ansi08") writeFile("font/ansi08.iff", databuild::fontFile(databuild::rasterizeFont(source)));
    writeFile("gauges/trgBrckt.iff", databuild::bitmapFile(bracketBitmap()));
    writeFile("gauges/targ_mid.iff", databuild::bitmapFile(markerBitmap()));
    writeFile("gauges/targ_mar.iff", databuild::bitmapFile(markerBitmap()));
    writePicture(5);
    writePicture(40);
  }
  static databuild::BitmapSource bracketBitmap() {
    databuild::BitmapSource bitmap;
    bitmap.palette.colors = {{0, 0, 0}, {255, 255, 0}};
    const int32_t sizes[4][2] = {{4, 2}, {2, 4}, {6, 3}, {3, 6}};
    for (const auto& size : sizes) {
      databuild::BitmapFrameSource frame;
      frame.width = size[0];
      frame.height = size[1];
      frame.pixels.assign(size_t(size[0] * size[1]), 1);
      bitmap.frames.push_back(frame);
    }
    return bitmap;
  }
  static databuild::BitmapSource markerBitmap() {
    databuild::BitmapSource bitmap;
    bitmap.palette.colors = {{0, 0, 0}, {0, 255, 0}};
    databuild::BitmapFrameSource frame;
    frame.width = 8;
    frame.height = 8;
    frame.pixels.assign(64, 1);
    bitmap.frames.push_back(frame);
    return bitmap;
  }

  // The player ship at the origin looking along +z, with its cockpit.
  Ship* player(int32_t side = 3) {
    Ship* ship = launch("fighter", "player");
    ship->setSide(side);
    cockpit = new (MM_HERE) Cockpit(ship, 2, CStarCamera::kViewListCapacity, nullptr);
    SpaceflightWorld::attachCamera(cockpit);
    SpaceflightWorld::attachCockpit(cockpit);
    view(cockpit);
    return ship;
  }
  // Another fighter at a place, on a side.
  Ship* fighter(const char* name, Vector position, int32_t side = 12) {
    Ship* ship = launch("fighter", name);
    place(ship, name, side, position);
    return ship;
  }

  // The Iff at the first block of the description's bytes.
  Iff& formOf(const std::string& text) {
    formBytes = databuild::buildIffFromDescription(text, "gauge");
    formIff.setBuffer(false, formBytes.data(), int32_t(formBytes.size()));
    return formIff;
  }
  template <typename G>
  G* gauge(const std::string& text) {
    auto* made = new (MM_HERE) G(cockpit, formOf(text));
    gauges.push_back(made);
    return made;
  }
  void drop(Gauge* gauge) {
    std::erase(gauges, gauge);
    delete gauge;
  }

  Cockpit* cockpit = nullptr;
  std::vector<Gauge*> gauges;
  std::vector<uint8_t> formBytes;
  Iff formIff;
};
