// The menu reader on untrusted bytes: a FORM ELEM read into a menu tree,
// then a fixed round of input events (mouse moves, clicks, drags, Tab,
// typed characters, Enter and Escape), updates and draws into a stand-in
// rasterizer that only counts what reaches it, and last the tree deleted.
// A broken file must end in the fatal report (which returns under the
// fuzzer) and never in a crash, a hang or a read outside the input.
#include <cstdint>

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

// Counts the calls that reach it; every handle is a dummy.
class CountingGl : public GL {
 public:
  struct Handle : GLPalette, GLTexturePalette, GLBitmap, GLTexture {};
  int64_t calls = 0;
  void getInfo(GLInfo* info) override { info->name = "counting"; }
  bool query() override { return true; }
  void activate(bool) override {}
  GLPalette* createPalette(PaletteSource*) override { return new Handle; }
  void destroyPalette(GLPalette* handle) override { delete static_cast<Handle*>(handle); }
  GLTexturePalette* createTexturePalette(PaletteSource*) override { return new Handle; }
  void destroyTexturePalette(GLTexturePalette* handle) override { delete static_cast<Handle*>(handle); }
  bool lockFrame() override { return true; }
  void unlockFrame(bool) override {}
  bool canShowPopup() override { return true; }
  bool drawPointIndexed(int32_t, uint16_t) override { return ++calls, true; }
  bool drawPoint3d(const Vector*, uint16_t) override { return ++calls, true; }
  void putPixel(int32_t, int32_t, uint16_t) override { ++calls; }
  bool drawLineIndexed(int32_t, int32_t, uint16_t) override { return ++calls, true; }
  bool drawLine3d(const Vector*, const Vector*, uint16_t) override { return ++calls, true; }
  void drawLine(int32_t, int32_t, int32_t, int32_t, uint16_t) override { ++calls; }
  void drawRect(int32_t, int32_t, int32_t, int32_t, uint16_t, bool) override { ++calls; }
  void drawBitmap(GLBitmap*, int32_t, int32_t) override { ++calls; }
  GLBitmap* createBitmapWide(int32_t, int32_t, const uint16_t*, const int32_t*, PaletteSource*) override {
    return new Handle;
  }
  GLBitmap* createBitmap(int32_t, int32_t, const uint8_t*, const int32_t*, PaletteSource*) override {
    return new Handle;
  }
  void destroyBitmap(GLBitmap* handle) override { delete static_cast<Handle*>(handle); }
  GLTexture* createAlphaTexture(TextureOwner*, int32_t, int32_t, int32_t, int32_t, int32_t, const uint8_t*) override {
    return new Handle;
  }
  GLTexture* createTexture(TextureOwner*, const uint8_t*, int32_t, int32_t, PaletteSource*, bool,
                           const uint8_t*) override {
    return new Handle;
  }
  GLTexture* createColorMaterial(TextureOwner*, int32_t, int32_t, int32_t, int32_t) override { return new Handle; }
  void destroyTexture(GLTexture* handle) override { delete static_cast<Handle*>(handle); }
  void setCamera(const Camera*) override {}
  void setTransform(const Xform*) override {}
  void setLights(Light**, int32_t) override {}
  int32_t pushVertices(Vector*, int32_t, Vector*, int32_t) override { return 1; }
  void popVertices() override {}
  void begin3d(bool, int32_t, int32_t, int32_t, int32_t) override {}
  void end3d() override {}
  void drawFaces(const GLFace*, int32_t) override {}
  void drawPolygons(const GLPolygon*, int32_t) override {}
};

CountingGl* gl = nullptr;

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
  gl = new CountingGl;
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
