/*
 * Reads a rectangle's optional colour and fill from the menu file, then draws it at the element's
 * corners shifted by the offset the caller passes, before the children so that they lie on top.
 */
#include "engine/ui/MenuRect.h"

#include "engine/engine/Iff.h"
#include "engine/graphics/GL.h"
#include "engine/ui/MenuLoad.h"

namespace {

constexpr uint32_t kColorChunk = iffTag("COLR");
constexpr uint32_t kFillChunk = iffTag("FILL");

}  // namespace

MenuRect::MenuRect(MenuElement* parent, int32_t width, int32_t height, Iff* iff)
    : MenuElement(parent, width, height, iff), color(GL::colorWhite) {
  static constexpr const char* kMethod = "MenuRect::load";
  if (iff == nullptr) return;
  if (menuload::record(*iff, kColorChunk, 3, kMethod, reportName())) {
    const uint8_t r = iff->readUint8();
    const uint8_t g = iff->readUint8();
    const uint8_t b = iff->readUint8();
    iff->exitChunk();
    color = GL::packRGB(r, g, b);
  }
  // The presence of the chunk is the whole setting: nothing is read from it before it is left
  // again.
  if (menuload::enter(*iff, kFillChunk)) {
    filled = 1;
    iff->exitChunk();
  }
}

void MenuRect::drawAt(int32_t x, int32_t y) {
  if (GL::in3d) {
    GL::failMode();
  } else if (GL* gl = GL::current()) {
    gl->drawRect(getX0() + x, getY0() + y, getX1() + x, getY1() + y, color, filled != 0);
  }
  MenuElement::drawAt(x, y);
}
