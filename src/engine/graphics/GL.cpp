#include "engine/graphics/GL.h"

#include <cstdlib>
#include <utility>

#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/engine/StrDup.h"

bool GL::in3d = false;
int32_t GL::width = 0;
int32_t GL::height = 0;
int32_t GL::depth = 0;
int32_t GL::aux = 0;
uint16_t GL::baseClearColor = 0;
ClipRect** GL::clipTop = nullptr;
char* GL::pendingScreenShot = nullptr;
GL* GL::instance = nullptr;
GLPixelFormat GL::pixelFormat;

GL::~GL() = default;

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
  MemoryManager::free(pendingScreenShot);
  pendingScreenShot = strDup(fileName);
}

void GL::drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t pixel) {
  const ClipRect* clip = currentClip();
  bool clipping = clip != nullptr && clip->enabled != 0;
  // A line wholly inside needs no per-pixel test.
  if (clipping && clip->contains(x0, y0) && clip->contains(x1, y1)) clipping = false;

  if (x0 == x1) {
    if (y0 > y1) std::swap(y0, y1);
    if (clipping) {
      if (x0 < clip->x0 || x0 > clip->x1) return;
      if (y0 < clip->y0) y0 = clip->y0;
      if (y1 > clip->y1) y1 = clip->y1;
    }
    for (int32_t y = y0; y <= y1; ++y) putPixel(x0, y, pixel);
    return;
  }
  if (y0 == y1) {
    if (x0 > x1) std::swap(x0, x1);
    if (clipping) {
      if (y0 < clip->y0 || y0 > clip->y1) return;
      if (x0 < clip->x0) x0 = clip->x0;
      if (x1 > clip->x1) x1 = clip->x1;
    }
    for (int32_t x = x0; x <= x1; ++x) putPixel(x, y0, pixel);
    return;
  }

  auto plot = [&](int32_t x, int32_t y) {
    if (!clipping || clip->contains(x, y)) putPixel(x, y, pixel);
  };
  if (std::abs(x1 - x0) >= std::abs(y1 - y0)) {
    if (x0 > x1) {
      std::swap(x0, x1);
      std::swap(y0, y1);
    }
    const int32_t longer = x1 - x0;
    const int32_t shorter = std::abs(y1 - y0);
    const int32_t step = y1 < y0 ? -1 : 1;
    int32_t error = -longer / 2;
    int32_t y = y0;
    plot(x0, y0);
    for (int32_t x = x0 + 1; x <= x1; ++x) {
      error += shorter;
      if (error > 0) {
        error -= longer;
        y += step;
      }
      plot(x, y);
    }
  } else {
    if (y0 > y1) {
      std::swap(x0, x1);
      std::swap(y0, y1);
    }
    const int32_t longer = y1 - y0;
    const int32_t shorter = std::abs(x1 - x0);
    const int32_t step = x1 < x0 ? -1 : 1;
    int32_t error = -longer / 2;
    int32_t x = x0;
    plot(x0, y0);
    for (int32_t y = y0 + 1; y <= y1; ++y) {
      error += shorter;
      if (error > 0) {
        error -= longer;
        x += step;
      }
      plot(x, y);
    }
  }
}

void GL::drawRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t pixel, bool filled) {
  if (x0 == x1 && y0 == y1) {
    const ClipRect* clip = currentClip();
    if (clip == nullptr || clip->contains(x0, y0)) putPixel(x0, y0, pixel);
    return;
  }
  if (x0 == x1 || y0 == y1) {
    drawLine(x0, y0, x1, y1, pixel);
    return;
  }
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  if (filled) {
    for (int32_t y = y0; y <= y1; ++y) drawLine(x0, y, x1, y, pixel);
    return;
  }
  drawLine(x0, y0, x1, y0, pixel);
  drawLine(x1, y0, x1, y1, pixel);
  drawLine(x1, y1, x0, y1, pixel);
  drawLine(x0, y1, x0, y0, pixel);
}

void GL::drawCircle(int32_t x, int32_t y, int32_t radius, uint16_t pixel, int32_t) {
  const ClipRect* clip = currentClip();
  bool testEach = clip != nullptr && clip->enabled != 0;
  if (testEach && x - radius >= clip->x0 && x + radius <= clip->x1 && y - radius >= clip->y0 &&
      y + radius <= clip->y1)
    testEach = false;
  auto plot = [&](int32_t px, int32_t py) {
    if (!testEach || clip->contains(px, py)) putPixel(px, py, pixel);
  };
  if (radius == 0) {
    plot(x, y);
    return;
  }
  plot(x + radius, y);
  plot(x - radius, y);
  plot(x, y + radius);
  plot(x, y - radius);
  if (radius == 1) return;

  // Midpoint circle in 16.16 fixed point: the decision starts at 0.75 - r.
  constexpr int64_t kOne = 65536;
  int64_t decision = kOne * 3 / 4 - int64_t(radius) * kOne;
  int32_t a = 0;
  int32_t b = radius;
  while (b > a) {
    if (decision < 0) {
      decision += (2 * int64_t(a) + 3) * kOne;
    } else {
      decision += (2 * (int64_t(a) - b) + 5) * kOne;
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

void GL::failMode() {
  if (in3d)
    Fatal("GL::failMode attempted %dd routine in %dd mode", 2, 3);
  else
    Fatal("GL::failMode attempted %dd routine in %dd mode", 3, 2);
}

uint16_t GL::packRGB(int32_t r, int32_t g, int32_t b) {
  const GLPixelFormat& f = pixelFormat;
  return uint16_t(((r >> f.redLoss) << f.redShift) | ((g >> f.greenLoss) << f.greenShift) |
                  ((b >> f.blueLoss) << f.blueShift));
}

void GL::setPixelFormat(const GLPixelFormat& format) { pixelFormat = format; }
