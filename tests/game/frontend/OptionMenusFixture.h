// The game menu, the quit question and the option screens on the menu
// fixture (MenuFixture): the demo's five menu files written into the
// fixture directory (or a broken variant of one), a 640 x 480 screen, the
// sound layer's pool (without a device: the feedback sounds exist and stay
// silent), the
// settings back at zero, and a working directory of the test's own for
// "options.ops".
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "databuild/DemoMenus.h"
#include "databuild/DemoOptionMenus.h"
#include "databuild/FileBytes.h"
#include "game/frontend/Options.h"
#include "platform/win95/MoviePlayer.h"
#include "platform/win95/Sound.h"
#include "support/MenuFixture.h"
#include "support/TempDir.h"

class OptionMenusFixture : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    GL::setScreenSizeForTests(kWidth, kHeight, 2);
    Sound::install();
    pictures = databuild::demoMenuPictures();
    writeMenu("escape", databuild::demoEscapeMenuDescription());
    writeMenu("exit", databuild::demoExitMenuDescription());
    writeMenu("optionsa", databuild::demoOptionsAudioDescription());
    writeMenu("optionsf", databuild::demoOptionsGraphicsDescription());
    writeMenu("optionsg", databuild::demoOptionsGameDescription());
    Options::working = OptionSettings{};
    Options::applied = OptionSettings{};
    Wind::clearQuit();
  }
  void TearDown() override {
    MenuFixture::TearDown();
    Options::setMusicVolumeHook(nullptr);
    Options::setSoundVolumeHook(nullptr);
    Options::setMovieHook(nullptr);
    Sound::remove();
    GL::setScreenSizeForTests(0, 0, 0);
    Wind::clearQuit();
  }

  void writeMenu(const std::string& name, const std::string& description) {
    write("menu/" + name + ".iff", databuild::buildMenuFromDescription(description, name, pictures));
  }
  // The description with every copy of a text replaced (a widget renamed).
  static std::string replaced(std::string description, const std::string& from, const std::string& to) {
    EXPECT_NE(description.find(from), std::string::npos) << from;
    for (size_t at = description.find(from); at != std::string::npos; at = description.find(from, at + to.size()))
      description.replace(at, from.size(), to);
    return description;
  }

  // One event delivered to the top window as the window stack would: a
  // deleting answer deletes it. Answers what it answered.
  static IoWinResult deliver(int32_t type = IWE_MOUSE_MOVED, int32_t code = 0) {
    IoWin* top = IoWinManager::stackTop();
    EXPECT_NE(top, nullptr);
    if (top == nullptr) return IWR_PASS;
    IoWinEvent event;
    event.type = type;
    event.code = code;
    const IoWinResult result = top->processEvent(&event);
    if (result == IWR_DELETE_PASS || result == IWR_DELETE_STOP) delete top;
    return result;
  }
  static const char* topName() {
    IoWin* top = IoWinManager::stackTop();
    return top != nullptr && top->getName() != nullptr ? top->getName() : "";
  }
  std::vector<uint8_t> optionsFile() const {
    return databuild::readFileBytes((workDir.path() / Options::kFileName).string());
  }

  testsupport::TempDir workDir{"option-menus-work"};
  testsupport::WorkingDirectory working{workDir.path()};
};
