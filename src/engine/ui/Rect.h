// A screen rectangle in pixels. Both corners are inclusive, so a rectangle
// of one pixel has x0 == x1 and y0 == y1; text layout, widget rectangles and
// text boxes all use it.
#pragma once

#include <cstdint>

struct Rect {
  int32_t x0 = 0;
  int32_t y0 = 0;
  int32_t x1 = 0;
  int32_t y1 = 0;
};
