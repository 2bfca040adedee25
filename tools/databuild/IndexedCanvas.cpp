/*
 * Draws simple shapes into a row-major array of palette indices and exports it as a bitmap frame.
 * The shapes all write through set(), which does the clipping, so they need no bounds checks of
 * their own. Later shapes overwrite earlier ones.
 */
#include "databuild/IndexedCanvas.h"

#include <cmath>

namespace databuild {

// Neither size may be negative. Both are widened before multiplying, so the product does not
// overflow int32_t.
IndexedCanvas::IndexedCanvas(int32_t w, int32_t h, uint16_t fill)
    : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}

void IndexedCanvas::set(int32_t x, int32_t y, uint16_t index) {
  if (x >= 0 && x < width && y >= 0 && y < height) pixels[size_t(y) * size_t(width) + size_t(x)] = index;
}

// Corners given in reverse order draw nothing.
void IndexedCanvas::fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t index) {
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x) set(x, y, index);
}

void IndexedCanvas::outline(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t index) {
  fill(x0, y0, x1, y0, index);
  fill(x0, y1, x1, y1, index);
  fill(x0, y0, x0, y1, index);
  fill(x1, y0, x1, y1, index);
}

void IndexedCanvas::disc(double cx, double cy, double radius, uint16_t index) {
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= radius) set(x, y, index);
}

// A zero radius draws nothing, as the division gives infinity or NaN and the test fails.
void IndexedCanvas::ellipse(double cx, double cy, double rx, double ry, uint16_t index) {
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const double dx = (x + 0.5 - cx) / rx;
      const double dy = (y + 0.5 - cy) / ry;
      if (dx * dx + dy * dy <= 1.0) set(x, y, index);
    }
}

BitmapFrameSource IndexedCanvas::toFrame(bool zeroTransparent, int32_t hotX, int32_t hotY) const {
  BitmapFrameSource frame;
  frame.width = width;
  frame.height = height;
  frame.pixels = pixels;
  frame.zeroTransparent = zeroTransparent;
  frame.hotSpot = hotX != 0 || hotY != 0;
  frame.hotX = hotX;
  frame.hotY = hotY;
  return frame;
}

}  // namespace databuild
