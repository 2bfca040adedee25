// IndexedCanvas: a picture drawn in palette indices at build time, for the
// demo data's generated bitmaps (menus, rooms). Drawing clips to the canvas:
// a shape that reaches past an edge loses what lies outside.
#pragma once

#include <cstdint>
#include <vector>

#include "databuild/BitmapWriter.h"

namespace databuild {

class IndexedCanvas {
 public:
  IndexedCanvas(int32_t width, int32_t height, uint16_t fill);

  void set(int32_t x, int32_t y, uint16_t index);
  // The rectangle with both corners included.
  void fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t index);
  // The rectangle's one-pixel border.
  void outline(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t index);
  // Every pixel whose centre lies within radius of (cx, cy).
  void disc(double cx, double cy, double radius, uint16_t index);
  // Every pixel whose centre lies within the ellipse of radii rx, ry.
  void ellipse(double cx, double cy, double rx, double ry, uint16_t index);
  // One frame of a bitmap; a hot spot other than (0, 0) is written with it.
  BitmapFrameSource toFrame(bool zeroTransparent, int32_t hotX = 0, int32_t hotY = 0) const;

  int32_t width;
  int32_t height;
  std::vector<uint16_t> pixels;
};

}  // namespace databuild
