// MenuRect (RECT): a rectangle drawn over the element's area, outlined or
// filled (CHUNK FILL), in a colour of CHUNK COLR {uint8 r, g, b} packed for
// the display (GL::packRGB), white by default. RECT names both this widget
// (a FORM) and an element's rectangle (a chunk). Main thread only.
#pragma once

#include <cstdint>

#include "engine/ui/MenuElement.h"

class MenuRect : public MenuElement {
 public:
  MenuRect(MenuElement* parent, int32_t width, int32_t height, Iff* iff);

  // GL::drawRect of the rectangle (fatal in a 3D pass), then the children.
  void drawAt(int32_t x, int32_t y) override;

  uint16_t getColor() const { return color; }
  bool isFilled() const { return filled != 0; }

 private:
  uint16_t color = 0;
  uint8_t filled = 0;
};
