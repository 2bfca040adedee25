/*
 * Keeps one cursor's position, clip rectangle and picture in a single module-wide state, and turns
 * device input into window events. A non-zero button count marks the module as installed. Moves
 * are clamped into the clip rectangle before their event is posted; the drawing call uses the
 * stored position and bitmap.
 */
#include "platform/win95/Mouse.h"

#include "engine/engine/ExitChain.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/GL.h"
#include "engine/ui/IoWinManager.h"
#include "host/Input.h"

namespace {

struct MouseState {
  int32_t buttonCount = 0;  // non-zero: installed
  int32_t x = 0;
  int32_t y = 0;
  int32_t clipX0 = 0;
  int32_t clipY0 = 0;
  int32_t clipX1 = 0;
  int32_t clipY1 = 0;
  Bitmap* cursor = nullptr;
  int32_t cursorFrame = 0;
};

constinit MouseState mouse;

// Inside the clip rectangle; the low edge wins when the rectangle is empty.
int32_t clampTo(int32_t value, int32_t low, int32_t high) {
  // The order makes low win: for the range 0 to -1, a value of 5 becomes -1 and then 0.
  if (value > high) value = high;
  if (value < low) value = low;
  return value;
}

}  // namespace

void Mouse::install() {
  if (mouse.buttonCount == 0) {
    mouse.buttonCount = host::input().mouseButtonCount();
    if (mouse.buttonCount == 0) {
      Fatal("Mouse::install no mouse found");
      return;
    }
    ExitChain::add("mouse", Mouse::remove, false);
  }
  resetClip();
}

void Mouse::remove() {
  // A second call changes nothing. Position and clip rectangle survive removal; the next install
  // sets the rectangle again and pulls the position into it.
  if (mouse.buttonCount == 0) return;
  mouse.cursor = nullptr;
  mouse.cursorFrame = 0;
  mouse.buttonCount = 0;
}

bool Mouse::installed() {
  return mouse.buttonCount != 0;
}

int32_t Mouse::getButtonCount() {
  return mouse.buttonCount;
}

void Mouse::setClip(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  mouse.clipX0 = x0;
  mouse.clipY0 = y0;
  mouse.clipX1 = x1;
  mouse.clipY1 = y1;
  mouse.x = clampTo(mouse.x, x0, x1);
  mouse.y = clampTo(mouse.y, y0, y1);
}

void Mouse::getClip(int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1) {
  if (x0) *x0 = mouse.clipX0;
  if (y0) *y0 = mouse.clipY0;
  if (x1) *x1 = mouse.clipX1;
  if (y1) *y1 = mouse.clipY1;
}

void Mouse::resetClip() {
  // Before the display exists the screen is 0 x 0 and the cursor stays at
  // 0, 0 (the low edge wins).
  setClip(0, 0, GL::getScreenWidth() - 1, GL::getScreenHeight() - 1);
}

void Mouse::postMove(int32_t x, int32_t y) {
  // The position is stored before the event is posted, because the event carries it.
  mouse.x = clampTo(x, mouse.clipX0, mouse.clipX1);
  mouse.y = clampTo(y, mouse.clipY0, mouse.clipY1);
  IoWinManager::postEvent(IWE_MOUSE_MOVED);
}

void Mouse::postButtonDown(int32_t button) {
  // postEvent returns the event, and the button number is written into it afterwards.
  IoWinManager::postEvent(IWE_BUTTON_DOWN)->code = button;
}

void Mouse::postButtonUp(int32_t button) {
  IoWinManager::postEvent(IWE_BUTTON_UP)->code = button;
}

void Mouse::setCursor(Bitmap* bitmap, int32_t frame) {
  mouse.cursor = bitmap;
  mouse.cursorFrame = frame;
}

Bitmap* Mouse::getCursorBitmap() {
  return mouse.cursor;
}

int32_t Mouse::getCursorFrame() {
  return mouse.cursorFrame;
}

void Mouse::drawCursor() {
  if (mouse.cursor) mouse.cursor->draw(mouse.x, mouse.y, mouse.cursorFrame);
}

int32_t Mouse::getX() {
  return mouse.x;
}

int32_t Mouse::getY() {
  return mouse.y;
}

void Mouse::setPosition(int32_t x, int32_t y) {
  // The position may lie outside the clip rectangle until the next setClip or postMove.
  mouse.x = x;
  mouse.y = y;
}
