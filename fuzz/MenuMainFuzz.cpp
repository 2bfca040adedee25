// The main menu's file (FORM MENU "menumain": INFO, the FORM "3DT " lines,
// BITM, SAMP) on untrusted bytes, against the texts, letters and frame the
// seed writer puts beside the corpus (FUZZ_MENUMAIN_FILES). A menu that
// loads is then driven: the mouse, the arrows, the style keys and R, a
// run of frames through the fly-in, and draws into a rasterizer that does
// nothing; then it is deleted. A broken file must end in the fatal report
// (which returns under the fuzzer), never in a crash, a hang or a read
// outside the input.
#include <cstdint>

#include "FuzzGl.h"
#include "FuzzSupport.h"
#include "engine/graphics/GL.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/LanguageManager.h"
#include "game/frontend/MenuMain.h"
#include "platform/win95/Clock.h"
#include "platform/win95/Wind.h"

namespace {

IoWinResult send(MenuMain& menu, int32_t type, int32_t code, int32_t y = 0, float value = 0.0f) {
  IoWinEvent event;
  event.type = type;
  event.code = code;
  event.mouseY = y;
  event.value = value;
  return menu.processEvent(&event);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installFuzzReporters();
  Wind::createWindow(nullptr);
  installFuzzFileLayer(FUZZ_MENUMAIN_FILES);
  LanguageManager::install();
  IoWinManager::install();
  Clock::install(32.0f, 4.0f);
  Wind::setActivityState(Wind::kRunning);
  GL::setCurrent(new FuzzGl);
  // A screen to fit the menu's camera to, so that its letters are drawn.
  GL::setScreenSizeForTests(640, 480, 2);
  // Nothing here starts a game or a screen.
  MenuMain::playSound = [](int32_t) {};
  MenuMain::savedGameExists = [](const char*) { return false; };
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > size_t(INT32_MAX)) return 0;
  startFuzzInput();
  MenuMain::resetModule();
  FuzzIff input(data, size);
  auto* menu = new MenuMain(input.iff);
  // On top of the stack, where it takes input.
  IoWinManager::push(menu);
  if (fatalText()[0] == 0) {
    for (int32_t step = 0; step < 16; ++step) {
      Clock::update();
      send(*menu, IWE_MOUSE_MOVED, 0, (step * 37) % 480);
      send(*menu, IWE_KEY_UP, step & 1 ? MenuMain::kKeyDown : MenuMain::kKeyUp);
      send(*menu, IWE_JOYSTICK_AXIS, 1, 0, step & 2 ? 0.5f : -0.5f);
      if (step % 5 == 0) send(*menu, IWE_KEY_UP, MenuMain::kKeyOne + step % 7);
      if (step == 7) send(*menu, IWE_KEY_UP, MenuMain::kKeyZero);
      if (step == 9) send(*menu, IWE_KEY_UP, MenuMain::kKeyR);
      menu->update();
      menu->draw();
    }
  }
  delete menu;
  return 0;
}
