// Display-element and damage-gauge tests: the camera fixture (flight world,
// ship data, recording rasterizer, language manager) plus what the element
// lists read, all written with the data builder: the language section
// "Cockpit" of "cockpit" (strings "text 0" to "text 9"), the fonts "ansi08"
// and "terminal", and gauge bitmaps of four frames. The player ship
// "fighter" (engines only) flies in a cockpit made without a cockpit file.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "databuild/BitmapWriter.h"
#include "databuild/IffDescription.h"
#include "engine/engine/Iff.h"
#include "game/flight/CSpaceflight.h"
#include "game/frontend/Cockpit.h"
#include "game/frontend/PrimElemList.h"
#include "game/flight/CameraFixture.h"

class PrimElemFixture : public CameraFixture {
 protected:
  static constexpr int32_t kStrings = 10;
  static constexpr int32_t kBitmapFrames = 4;

  void SetUp() override {
    CameraFixture::SetUp();
    writeHull();
    writeShip("fighter", fighterSource());
    writeElementData();
  }
  void TearDown() override {
    lists.clear();
    CSpaceflight::setPlayerShip(nullptr);
    CameraFixture::TearDown();
  }

  void writeElementData() {
    const std::string language = LanguageManager::getLanguage() != nullptr ? LanguageManager::getLanguage() : "English";
    const std::string code = databuild::languageCode(LanguageManager::getLanguage());
    databuild::LanguageSectionSource texts;
    texts.language = language;
    texts.section = "Cockpit";
    for (int32_t i = 0; i < kStrings; ++i) texts.strings.push_back({"text " + std::to_string(i), 0, 0});
    writeFile("language/cockpit." + code, databuild::languageFile({texts}));
    for (const databuild::FontSource& source : databuild::demoFonts())
      if (source.name == "ansi08" || source.name == "terminal")
        writeFile("font/" + source.name + ".iff", databuild::fontFile(databuild::rasterizeFont(source)));
    writeGaugeBitmap("dial");
    writeGaugeBitmap("needle");
  }
  // Four frames of 2 x 2 pixels, frame n in palette index n + 1.
  void writeGaugeBitmap(const std::string& name) {
    databuild::BitmapSource bitmap;
    bitmap.palette.colors.resize(256);
    for (int32_t i = 0; i < 256; ++i) bitmap.palette.colors[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i)};
    for (int32_t n = 0; n < kBitmapFrames; ++n) {
      databuild::BitmapFrameSource frame;
      frame.width = 2;
      frame.height = 2;
      frame.pixels.assign(4, uint16_t(n + 1));
      bitmap.frames.push_back(frame);
    }
    writeFile("gauges/" + name + ".iff", databuild::bitmapFile(bitmap));
  }

  // The player ship in a cockpit made without a file.
  Cockpit* playerCockpit() {
    if (cockpit != nullptr) return cockpit;
    player = launch("fighter", "player");
    CSpaceflight::setPlayerShip(player);
    cockpit = view(new (MM_HERE) Cockpit(player, 2, CStarCamera::kViewListCapacity, nullptr));
    return cockpit;
  }

  // Reads the element chunks (IFF description text) of one FORM into a new
  // list of the player's cockpit; with prepare, places it at the rectangle
  // and prepares it.
  PrimElemList* elementList(const std::string& chunks, bool prepare = true, int32_t x1 = 0, int32_t y1 = 0,
                            int32_t x2 = 199, int32_t y2 = 99) {
    auto* list = new (MM_HERE) PrimElemList(playerCockpit());
    lists.emplace_back(list);
    readElements(*list, chunks);
    if (prepare) {
      list->setRect(x1, y1, x2, y2);
      list->preProcess();
    }
    return list;
  }
  void readElements(PrimElemList& list, const std::string& chunks) {
    formBytes = databuild::buildIffFromDescription("FORM ELEM {\n" + chunks + "\n}\n", "elements");
    elementIff.setBuffer(false, formBytes.data(), int32_t(formBytes.size()));
    ASSERT_TRUE(elementIff.enterForm());
    EXPECT_EQ(list.load(elementIff), 1);
  }

  // The n-th element (0 first).
  static PrimElem* elementAt(const PrimElemList& list, int32_t n) {
    PrimElem* element = list.getFirst();
    while (element != nullptr && n-- > 0) element = element->next;
    return element;
  }
  static std::vector<int32_t> words(const PrimElem* element, int32_t count) {
    return std::vector<int32_t>(element->record, element->record + count);
  }
  std::vector<std::string> drawn(const std::string& prefix) const { return gl.named(prefix); }

  struct ListDeleter {
    void operator()(PrimElemList* list) const { delete list; }
  };
  Ship* player = nullptr;
  Cockpit* cockpit = nullptr;
  std::vector<uint8_t> formBytes;
  Iff elementIff;
  std::vector<std::unique_ptr<PrimElemList, ListDeleter>> lists;
};
