// The game menu, the quit question and the three option screens on
// untrusted menu files: the first byte picks the screen, the rest is its
// menu file ("escape", "exit", "optionsa", "optionsf", "optionsg"), written
// where the screen reads it. A screen that comes up is sent every event
// number it acts on in turn (each followed by an update, a draw and an
// event, so that a closing screen commits, reverts or opens the next tab),
// and every window is deleted at the end. A file without a widget or an integer the screen
// names must end in the fatal report (which returns under the fuzzer),
// never in a crash, a hang or a read outside the input.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "FuzzGl.h"
#include "FuzzSupport.h"
#include "engine/engine/MemoryManager.h"
#include "engine/graphics/GL.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/LanguageManager.h"
#include "game/frontend/EscapeMenu.h"
#include "game/frontend/ExitMenu.h"
#include "game/frontend/OptionsAudioScreen.h"
#include "game/frontend/OptionsGameScreen.h"
#include "game/frontend/OptionsGraphicsScreen.h"
#include "platform/win95/Clock.h"
#include "platform/win95/Sound.h"
#include "platform/win95/Wind.h"

namespace {

constexpr const char* kMenus[] = {"escape", "exit", "optionsa", "optionsf", "optionsg"};
constexpr int32_t kMenuCount = 5;
// Every number the screens act on but quitting; a few that they ignore.
constexpr int32_t kEvents[] = {3, 4, 5, 6, 7000, 0, 12345, 1002, 1003, 1001, 1004, 10000, 15000, 9999};

std::filesystem::path directory;

void makeScreen(int32_t menu) {
  switch (menu) {
    case 0:
      new (MM_HERE) EscapeMenu(false);
      break;
    case 1:
      new (MM_HERE) ExitMenu();
      break;
    case 2:
      new (MM_HERE) OptionsAudioScreen();
      break;
    case 3:
      new (MM_HERE) OptionsGraphicsScreen();
      break;
    default:
      new (MM_HERE) OptionsGameScreen();
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installFuzzReporters();
  Wind::createWindow(nullptr);
  // A directory of this process's own, where each input's menu is written
  // and where a committed "options.ops" would go.
  directory = std::filesystem::temp_directory_path() / ("option-menus-fuzz-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(directory / "menu");
  std::filesystem::current_path(directory);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::current_path(directory.parent_path(), ignored);
    std::filesystem::remove_all(directory, ignored);
  });
  installFuzzFileLayer(directory.c_str());
  LanguageManager::install();
  IoWinManager::install();
  Clock::install(32.0f, 4.0f);
  Wind::setActivityState(Wind::kRunning);
  Sound::install();
  GL::setScreenSizeForTests(640, 480, 2);
  GL::setCurrent(new FuzzGl);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > size_t(INT32_MAX)) return 0;
  startFuzzInput();
  const int32_t menu = data[0] % kMenuCount;
  // Every screen's file is there, empty, but the one of this input.
  for (int32_t i = 0; i < kMenuCount; ++i) {
    std::ofstream file(directory / "menu" / (std::string(kMenus[i]) + ".iff"), std::ios::binary | std::ios::trunc);
    if (i == menu) file.write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
  }
  makeScreen(menu);
  if (fatalText()[0] == 0) {
    for (int32_t event : kEvents) {
      auto* top = dynamic_cast<MenuElement*>(IoWinManager::stackTop());
      if (top == nullptr) break;
      top->sendEvent(event, nullptr);
      top->update();
      top->draw();
      // A closing screen goes (committing, reverting or opening a tab) with
      // the next event it is given.
      IoWinEvent next;
      next.type = IWE_MOUSE_MOVED;
      IoWin* window = IoWinManager::stackTop();
      const IoWinResult result = window->processEvent(&next);
      if (result == IWR_DELETE_PASS || result == IWR_DELETE_STOP) delete window;
    }
  }
  // Whatever the events opened goes, the top first.
  while (IoWin* top = IoWinManager::stackTop()) delete top;
  Wind::clearQuit();
  return 0;
}
