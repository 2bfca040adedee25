/*
 * Shows one bitmap centred on the screen and steps through its frames from the keyboard. The
 * constructor reads the file through Iff, keeps the Bitmap for the destructor to delete, and then
 * pushes the window itself onto the window manager. Key events change the view state (clear
 * colour, outline, frame number), which later draws use. hasFrames guards both the frame keys and
 * the bitmap drawing, because both need at least one frame.
 */
#include "game/frontend/BitmapViewer.h"

#include <cstdio>

#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/GL.h"
#include "engine/ui/Font.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/LanguageManager.h"

namespace {

constexpr int32_t kKeyEscape = 1;
constexpr int32_t kKey1 = 2;
constexpr int32_t kKey5 = 6;
constexpr int32_t kKeySpace = 57;
constexpr int32_t kKeyPageUp = 201;
constexpr int32_t kKeyPageDown = 209;

void putCentred(Font* font, const char* text, int32_t y) {
  font->putStrAt(text, (GL::getScreenWidth() - font->pixelWidth(text)) / 2, y);
}

}  // namespace

BitmapViewer::BitmapViewer() : IoWin(kWindowName) {
  const char* name = gameOptions.viewBitmap;
  if (name == nullptr || name[0] == '\0') {
    Fatal("BitmapViewer: no bitmap to view; start with viewBitmap=file_name\n");
  } else {
    Iff iff(name, 0);
    bitmap = new (MM_HERE) Bitmap(iff, nullptr);
    hasFrames = bitmap->getFrameCount() != 0;
    if (!hasFrames) Fatal("BitmapViewer: bitmap file '%s' holds no frames\n", name);
  }
  IoWinManager::push(this);
}

BitmapViewer::~BitmapViewer() { delete bitmap; }

IoWinResult BitmapViewer::processEvent(IoWinEvent* event) {
  if (event == nullptr) return IWR_HANDLED;
  if (event->type == IWE_SHUTDOWN) return IWR_DELETE_PASS;
  if (event->type != IWE_KEY_DOWN) return IWR_HANDLED;
  if (event->code == kKeyEscape) return IWR_DELETE_PASS;
  // The codes of keys 1 to 5 run from 2 to 6, so the difference is the table index: key 3 has code
  // 4 and picks entry 2, red.
  if (event->code >= kKey1 && event->code <= kKey5) {
    const uint16_t colours[5] = {GL::packRGB(0, 0, 0), GL::packRGB(255, 255, 255), GL::packRGB(255, 0, 0),
                                 GL::packRGB(0, 255, 0), GL::packRGB(0, 0, 255)};
    GL::clearColor = colours[event->code - kKey1];
  }
  if (event->code == kKeySpace) outline = !outline;
  if (hasFrames) {
    if (event->code == kKeyPageDown) ++frame;
    if (event->code == kKeyPageUp) --frame;
    // Clamping after the step keeps the index valid for getFrame in draw. With 4 frames, Page Down
    // on frame 3 gives 4 and falls back to 3.
    const int32_t last = bitmap->getFrameCount() - 1;
    if (frame > last) frame = last;
    if (frame < 0) frame = 0;
  }
  return IWR_HANDLED;
}

IoWinResult BitmapViewer::update() { return IWR_HANDLED; }

void BitmapViewer::draw() {
  const int32_t width = GL::getScreenWidth();
  const int32_t height = GL::getScreenHeight();
  if (hasFrames) {
    const Bitmap::Frame& shown = bitmap->getFrame(frame);
    const int32_t x = (width - shown.width) / 2;
    const int32_t y = (height - shown.height) / 2;
    bitmap->draw(x, y, frame);
    GL* gl = GL::current();
    if (outline && gl != nullptr) {
      const uint16_t white = GL::packRGB(255, 255, 255);
      // The outline runs just outside the frame and covers none of it. A 100-wide frame on a
      // 640-wide screen has x 270 and x1 370, so the vertical lines stand at 269 and 370.
      const int32_t x1 = x + shown.width;
      const int32_t y1 = y + shown.height;
      gl->drawLine(x - 1, y - 1, x1, y - 1, white);
      gl->drawLine(x1, y - 1, x1, y1, white);
      gl->drawLine(x1, y1, x - 1, y1, white);
      gl->drawLine(x - 1, y1, x - 1, y - 1, white);
    }
  }
  Font* font = LanguageManager::getFont(kFont, 255, 255, 255);
  if (font == nullptr) return;
  putCentred(font, "Bitmap Viewer", height / 16);
  char line[64];
  std::snprintf(line, sizeof line, "Frame %i of %i", frame, bitmap != nullptr ? bitmap->getFrameCount() : 0);
  putCentred(font, line, height / 8);
}
