// The menu reader on untrusted bytes: a FORM ELEM read into a menu tree,
// then a fixed round of input events (mouse moves, clicks, drags, Tab,
// typed characters, Enter and Escape), updates and draws into a stand-in
// rasterizer that only counts what reaches it, and last the tree deleted.
// A broken file must end in the fatal report (which returns under the
// fuzzer) and never in a crash, a hang or a read outside the input.
#include <cstdint>

#include "FuzzGl.h"
#include "FuzzSupport.h"
#include "engine/engine/FileName.h"
#include "engine/engine/MemoryManager.h"
#include "engine/graphics/GL.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/LanguageManager.h"
#include "engine/ui/MenuElement.h"
#include "platform/win95/Clock.h"
#include "platform/win95/Wind.h"

namespace {

FuzzGl* gl = nullptr;

void deliver(MenuElement* root, int32_t type, int32_t code, int32_t x, int32_t y) {
  IoWinEvent event;
  event.type = type;
  event.code = code;
  event.mouseX = x;
  event.mouseY = y;
  // The capture window (a dragged slider, an edited field) sees it first.
  IoWin* capture = IoWinManager::capture();
  const IoWinResult result = capture != nullptr ? capture->processEvent(&event) : IWR_PASS;
  if (result == IWR_PASS || result == IWR_DELETE_PASS) root->processEvent(&event);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installFuzzReporters();
  Wind::createWindow(nullptr);
  MemoryManager::install();
  IoWinManager::install();
  LanguageManager::install();
  FileName::registerTypes(fileTypeTable, kFileTypeCount);
  Clock::install(32.0f, 4.0f);
  Wind::setActivityState(Wind::kRunning);
  gl = new FuzzGl;
  GL::setCurrent(gl);
  // No file layer: fonts and language files a menu names are not found
  // (the reports return), so nothing outside the input is read.
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > size_t(INT32_MAX)) return 0;
  startFuzzInput();
  FuzzIff input(data, size);
  if (!input.iff.enterForm()) return 0;
  auto* root = new (MM_HERE) MenuElement(nullptr, 640, 480, &input.iff);
  for (int32_t step = 0; step < 24; ++step) {
    const int32_t x = (step * 97) % 640;
    const int32_t y = (step * 61) % 480;
    Clock::update();
    deliver(root, IWE_MOUSE_MOVED, 0, x, y);
    deliver(root, IWE_BUTTON_DOWN, step & 1, x, y);
    deliver(root, IWE_MOUSE_MOVED, 0, x + 13, y + 7);
    deliver(root, IWE_CHARACTER, 'a' + step, x, y);
    deliver(root, IWE_CHARACTER, 8, x, y);
    deliver(root, IWE_BUTTON_UP, step & 1, x + 13, y + 7);
    deliver(root, IWE_KEY_DOWN, MenuElement::kTabKey, x, y);
    deliver(root, IWE_KEY_DOWN, step % 5 == 0 ? 28 : 211, x, y);
    deliver(root, IWE_END_OF_FRAME, 0, x, y);
    root->update();
    root->draw();
    // The mouse moves that Tab and the mouse resources posted: the frame
    // loop hands them out every frame, so the queue never grows.
    IoWinManager::dispatchEvents();
  }
  deliver(root, IWE_KEY_DOWN, 1, 0, 0);
  delete root;
  while (IoWinManager::capture() != nullptr) IoWinManager::releaseCapture(IoWinManager::capture(), nullptr);
  return 0;
}
