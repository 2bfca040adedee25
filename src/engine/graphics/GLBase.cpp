// The bodies of the GL base class that a plug-in may keep. This file is
// compiled into the program and into every rasterizer plug-in, so it uses
// nothing but the object's own state and glBaseAllocate / glBaseFree.
//
// Drawing here never leaves the screen: the bounds are the current clip
// record when it is on, else the whole screen, and always within the screen
// (a record that is off means "no clip rectangle", never "no bounds").
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/graphics/GL.h"

namespace {

struct Bounds {
  int32_t x0;
  int32_t y0;
  int32_t x1;
  int32_t y1;

  bool contains(int32_t x, int32_t y) const { return x0 <= x && x <= x1 && y0 <= y && y <= y1; }
};

Bounds boundsOf(const ClipRect* clip, int32_t width, int32_t height) {
  Bounds bounds = {0, 0, width - 1, height - 1};
  if (clip != nullptr && clip->enabled != 0) {
    bounds.x0 = std::max(bounds.x0, clip->x0);
    bounds.y0 = std::max(bounds.y0, clip->y0);
    bounds.x1 = std::min(bounds.x1, clip->x1);
    bounds.y1 = std::min(bounds.y1, clip->y1);
  }
  return bounds;
}

}  // namespace

GL::~GL() {
  glBaseFree(pendingScreenShot);
  pendingScreenShot = nullptr;
}

void GL::update() {}

bool GL::install(const GLCreate* create, GLPixelFormat* format) {
  width = create->width;
  height = create->height;
  depth = create->depth;
  aux = create->aux;
  clipTop = create->clipTop;
  for (uint8_t& capability : format->capabilities) capability = 0;
  return true;
}

void GL::setClearColor(uint16_t pixel) { baseClearColor = pixel; }

void GL::setAux(int32_t word) { aux = word; }

void GL::screenShot(const char* fileName) {
  if (fileName == nullptr) return;
  // A new request before the flip replaces the pending one.
  const size_t length = std::strlen(fileName);
  auto* copy = static_cast<char*>(glBaseAllocate(length + 1, __FILE__, __LINE__));
  if (copy == nullptr) return;
  std::memcpy(copy, fileName, length + 1);
  glBaseFree(pendingScreenShot);
  pendingScreenShot = copy;
}

void GL::drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t pixel) {
  const Bounds bounds = boundsOf(currentClip(), width, height);
  if (bounds.x1 < bounds.x0 || bounds.y1 < bounds.y0) return;
  // A line wholly inside needs no per-pixel test.
  const bool clipping = !bounds.contains(x0, y0) || !bounds.contains(x1, y1);

  if (x0 == x1) {
    if (y0 > y1) std::swap(y0, y1);
    if (clipping) {
      if (x0 < bounds.x0 || x0 > bounds.x1) return;
      y0 = std::max(y0, bounds.y0);
      y1 = std::min(y1, bounds.y1);
    }
    for (int32_t y = y0; y <= y1; ++y) putPixel(x0, y, pixel);
    return;
  }
  if (y0 == y1) {
    if (x0 > x1) std::swap(x0, x1);
    if (clipping) {
      if (y0 < bounds.y0 || y0 > bounds.y1) return;
      x0 = std::max(x0, bounds.x0);
      x1 = std::min(x1, bounds.x1);
    }
    for (int32_t x = x0; x <= x1; ++x) putPixel(x, y0, pixel);
    return;
  }

  auto plot = [&](int64_t x, int64_t y) {
    if (x < bounds.x0 || x > bounds.x1 || y < bounds.y0 || y > bounds.y1) return;
    putPixel(int32_t(x), int32_t(y), pixel);
  };
  // Bresenham along the longer axis, which runs upwards; 64-bit so that
  // far-apart end points cannot overflow the deltas.
  const int64_t dx = int64_t(x1) - x0;
  const int64_t dy = int64_t(y1) - y0;
  const bool alongX = std::llabs(dx) >= std::llabs(dy);
  int64_t a0 = alongX ? x0 : y0, b0 = alongX ? y0 : x0;
  int64_t a1 = alongX ? x1 : y1, b1 = alongX ? y1 : x1;
  if (a0 > a1) {
    std::swap(a0, a1);
    std::swap(b0, b1);
  }
  const int64_t longer = a1 - a0;
  const int64_t shorter = std::llabs(b1 - b0);
  const int64_t step = b1 < b0 ? -1 : 1;
  int64_t error = -longer / 2;
  int64_t b = b0;
  auto put = [&](int64_t a, int64_t other) {
    if (alongX)
      plot(a, other);
    else
      plot(other, a);
  };
  put(a0, b0);
  for (int64_t a = a0 + 1; a <= a1; ++a) {
    error += shorter;
    if (error > 0) {
      error -= longer;
      b += step;
    }
    put(a, b);
  }
}

void GL::drawRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t pixel, bool filled) {
  if (x0 == x1 && y0 == y1) {
    if (boundsOf(currentClip(), width, height).contains(x0, y0)) putPixel(x0, y0, pixel);
    return;
  }
  if (x0 == x1 || y0 == y1) {
    drawLine(x0, y0, x1, y1, pixel);
    return;
  }
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  if (filled) {
    // Rows outside the bounds would draw nothing.
    const Bounds bounds = boundsOf(currentClip(), width, height);
    for (int32_t y = std::max(y0, bounds.y0); y <= std::min(y1, bounds.y1); ++y) drawLine(x0, y, x1, y, pixel);
    return;
  }
  drawLine(x0, y0, x1, y0, pixel);
  drawLine(x1, y0, x1, y1, pixel);
  drawLine(x1, y1, x0, y1, pixel);
  drawLine(x0, y1, x0, y0, pixel);
}

void GL::drawCircle(int32_t x, int32_t y, int32_t radius, uint16_t pixel, int32_t) {
  const Bounds bounds = boundsOf(currentClip(), width, height);
  const bool testEach = !(int64_t(x) - radius >= bounds.x0 && int64_t(x) + radius <= bounds.x1 &&
                          int64_t(y) - radius >= bounds.y0 && int64_t(y) + radius <= bounds.y1);
  auto plot = [&](int64_t px, int64_t py) {
    if (testEach && (px < bounds.x0 || px > bounds.x1 || py < bounds.y0 || py > bounds.y1)) return;
    putPixel(int32_t(px), int32_t(py), pixel);
  };
  if (radius == 0) {
    plot(x, y);
    return;
  }
  plot(int64_t(x) + radius, y);
  plot(int64_t(x) - radius, y);
  plot(x, int64_t(y) + radius);
  plot(x, int64_t(y) - radius);
  if (radius == 1) return;

  // Midpoint circle in 16.16 fixed point: the decision starts at 0.75 - r.
  constexpr int64_t kOne = 65536;
  int64_t decision = kOne * 3 / 4 - int64_t(radius) * kOne;
  int64_t a = 0;
  int64_t b = radius;
  while (b > a) {
    if (decision < 0) {
      decision += (2 * a + 3) * kOne;
    } else {
      decision += (2 * (a - b) + 5) * kOne;
      b -= 1;
    }
    a += 1;
    plot(x + a, y + b);
    plot(x - a, y + b);
    plot(x + a, y - b);
    plot(x - a, y - b);
    plot(x + b, y + a);
    plot(x - b, y + a);
    plot(x + b, y - a);
    plot(x - b, y - a);
  }
}

void GL::drawImage(const GLImage*) {}

bool GL::control(GLControlCode, void*) { return false; }
