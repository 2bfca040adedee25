// A test of menus and rooms: the data-file layer, the file types and the
// fixture directory as a search directory (GraphicsFixture, with the
// recording rasterizer at 640 x 480 RGB565), the headless platform with its
// virtual clock, the window stack, the mouse clipped to the screen, the
// language manager with small fonts of 6 x 10 pixels a character under the
// demo's names and the language file "menutext" (sections "Menu" and
// "Gameflow"), and a RecordingSound behind MenuSound.
//
// Menus are written from their readable description with the data builder
// and read back as the game reads them (load); pictures for "picture NAME"
// come from pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "databuild/FontWriter.h"
#include "databuild/LanguageWriter.h"
#include "databuild/MenuDescription.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/graphics/GL.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/LanguageManager.h"
#include "engine/ui/MenuElement.h"
#include "host/Platform.h"
#include "host/Time.h"
#include "platform/win95/Clock.h"
#include "platform/win95/Mouse.h"
#include "platform/win95/Wind.h"
#include "support/GraphicsFixture.h"
#include "support/RecordingSound.h"

// A root that keeps the ids sent to it.
class EventRoot : public MenuElement {
 public:
  EventRoot(int32_t width, int32_t height, Iff* iff) : MenuElement(nullptr, width, height, iff) {}
  void sendEvent(int32_t eventId, MenuElement* source) override {
    MenuElement::sendEvent(eventId, source);
    ids.push_back(eventId);
  }
  std::vector<int32_t> ids;
};

class MenuFixture : public GraphicsFixture {
 protected:
  static constexpr int32_t kWidth = 640;
  static constexpr int32_t kHeight = 480;
  static constexpr int32_t kGlyphWidth = 6;
  static constexpr int32_t kGlyphHeight = 10;

  void SetUp() override {
    host::selectPlatform({"headless", 0, ""});
    Wind::createWindow(nullptr);
    GraphicsFixture::SetUp();
    // What a display change sets for the recording rasterizer's format.
    GL::colorWhite = GL::packRGB(255, 255, 255);
    for (const char* name : {"eurose20", "ansi08", "terminal"}) writeFont(name);
    writeMenuText();
    LanguageManager::install();
    IoWinManager::install();
    Clock::install(32.0f, 4.0f);
    Wind::setActivityState(Wind::kRunning);
    Clock::update();
    Mouse::install();
    Mouse::setClip(0, 0, kWidth - 1, kHeight - 1);
    Mouse::setPosition(0, 0);
  }
  void TearDown() override {
    for (MenuElement* root : roots) delete root;
    roots.clear();
    while (IoWin* top = IoWinManager::stackTop()) delete top;
    GraphicsFixture::TearDown();
  }

  void writeFont(const std::string& name) const {
    databuild::RasterFont raster;
    for (int32_t code = 0; code < databuild::kFontFrames; ++code) {
      databuild::GlyphFrame frame;
      frame.width = kGlyphWidth;
      frame.height = kGlyphHeight;
      frame.pixels.assign(size_t(kGlyphWidth * kGlyphHeight), 0);
      frame.pixels[0] = 1;
      raster.frames.push_back(frame);
    }
    write("font/" + name + ".iff", databuild::fontFile(raster));
  }
  void writeMenuText() const {
    databuild::LanguageSectionSource menu;
    menu.language = "English";
    menu.section = "Menu";
    for (const char* text : {"zero", "one", "two", "three", "four", "five", "six"}) menu.strings.push_back({text, 0, 0});
    databuild::LanguageSectionSource gameflow = menu;
    gameflow.section = "Gameflow";
    write("language/menutext.eng", databuild::languageFile({menu, gameflow}));
  }

  // The menu of the description, read as the game reads a menu file.
  EventRoot* load(const std::string& description) {
    const std::vector<uint8_t> bytes = databuild::buildMenuFromDescription(description, "test", pictures);
    return loadBytes(bytes);
  }
  EventRoot* loadBytes(const std::vector<uint8_t>& bytes) {
    images.push_back(bytes);
    Iff reader;
    reader.setBuffer(false, images.back().data(), int32_t(images.back().size()));
    EXPECT_TRUE(reader.enterForm());
    auto* root = new (MM_HERE) EventRoot(kWidth, kHeight, &reader);
    roots.push_back(root);
    return root;
  }

  // One frame of that many seconds on the virtual clock.
  static void passFrame(float seconds) {
    host::sleepMs(uint32_t(std::lround(seconds * 1000.0f)));
    Clock::update();
  }

  // An event straight to the window, the mouse at x, y.
  static IoWinResult send(IoWin* window, int32_t type, int32_t code = 0, int32_t x = 0, int32_t y = 0) {
    IoWinEvent event;
    event.type = type;
    event.code = code;
    event.mouseX = x;
    event.mouseY = y;
    return window->processEvent(&event);
  }
  // A press and a release of the left button at x, y.
  static void click(IoWin* window, int32_t x, int32_t y, int32_t button = 0) {
    send(window, IWE_BUTTON_DOWN, button, x, y);
    send(window, IWE_BUTTON_UP, button, x, y);
  }

  RecordingSound sound;
  databuild::MenuPictures pictures;
  std::vector<MenuElement*> roots;
  std::vector<std::vector<uint8_t>> images;
};

