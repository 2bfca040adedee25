#include "platform/win95/gl_accel/GL_accel.h"

#include <algorithm>

#include "engine/engine/Options.h"
#include "host/Accelerator.h"
#include "host/Platform.h"
#include "platform/win95/gl_accel/GLBitmap_accel.h"
#include "platform/win95/gl_accel/GLPalette_accel.h"
#include "platform/win95/gl_share/WriteBmp.h"

namespace {

constexpr const char* kCardVersion = "software accelerator 1.0";
// The pixel format: capabilities, then loss and shift of red, green, blue.
constexpr uint8_t kCapabilities[6] = {1, 1, 1, 0, 0, 0};
constexpr uint8_t kRgb565[6] = {3, 11, 2, 5, 3, 0};
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr int32_t kBytesPerShotPixel = 3;

// Card coordinates of the pixel at x, y: its centre.
host::CardVertex pixelVertex(int32_t x, int32_t y) {
  host::CardVertex vertex;
  vertex.x = float(x) + 0.5f;
  vertex.y = float(y) + 0.5f;
  return vertex;
}

}  // namespace

GL_accel::GL_accel()
    : translucentPool(kTranslucentPoolName, kTranslucentBlockSize, kTranslucentBlocksPerChunk, 1, 0, 0) {
  // The software card is always there; install learns whether the program
  // handed one over.
  boardCount = 1;
  glDebugMessage("Gl_accel:: queryBoards %d=result %d=num_sst\n", 1, boardCount);
}

GL_accel::~GL_accel() {
  activate(false);
  window.destroy();
}

void GL_accel::getInfo(GLInfo* info) {
  info->name = kInfoName;
  info->word0 = 0;
  info->word1 = 100;
}

bool GL_accel::query() {
  glDebugMessage("GL_accel::query %d\n", boardCount);
  return boardCount > 0;
}

void GL_accel::update() {
  paletteDownloads = 0;
}

int32_t GL_accel::refreshRateOf(int32_t rasterMinor) {
  return rasterMinor == 70 || rasterMinor == 72 || rasterMinor == 75 ? rasterMinor : 60;
}

bool GL_accel::install(const GLCreate* create, GLPixelFormat* format) {
  GL::install(create, format);
  host = create->host;
  window.create(host, create->title, width, height);
  window.place(true, width, height);

  glDebugMessage("Gl_accel::init glideGetVersion: %s\n", kCardVersion);
  card = create->card;
  if (!card) {
    glFatal("GL_accel::GL_accel queryHW failed");
    return false;
  }
  installed = true;
  refreshRate = refreshRateOf(create->rasterMinor);
  host::CardSettings settings;
  settings.width = width;
  settings.height = height;
  if (!card->open(settings)) {
    installed = false;
    glFatal("GL_accel::install card open failed %dx%d", width, height);
    return false;
  }

  for (int i = 0; i < 6; ++i) format->capabilities[i] = kCapabilities[i];
  format->redLoss = kRgb565[0];
  format->redShift = kRgb565[1];
  format->greenLoss = kRgb565[2];
  format->greenShift = kRgb565[3];
  format->blueLoss = kRgb565[4];
  format->blueShift = kRgb565[5];

  // Render defaults.
  card->setClipWindow(0, 0, width, height);
  card->setTextureFilter(host::TextureFilter::Bilinear);
  card->setGamma(kGamma);
  card->setChromaKey(false);
  chromaKey = false;
  // The program's polygons run clockwise on the screen: the others are
  // back faces.
  card->setCulling(host::Culling::CounterClockwise);
  setFlatColor(kOpaqueWhite, true);
  card->setDepthWrites(false);
  card->setDepthFunction(host::DepthFunction::Always);
  depthPass = false;
  glDebugMessage("3dfx: texture mem %d=base %d=top\n", int(card->textureMinAddress()),
                 int(card->textureMaxAddress()));

  // One cleared frame is shown.
  lockFrame();
  unlockFrame(true);
  return true;
}

void GL_accel::activate(bool active) {
  if (active) return;
  unlockLfb();
  if (installed && card) card->close();
  installed = false;
  mode = Mode::None;
}

void GL_accel::setClearColor(uint16_t pixel) {
  GL::setClearColor(pixel);
  clearColorArgb = expandPixel(pixel);
}

void GL_accel::setAux(int32_t) {}

GLPalette* GL_accel::createPalette(PaletteSource* palette) {
  return palette ? GLPalette_accel::create(palette) : nullptr;
}

void GL_accel::destroyPalette(GLPalette* handle) {
  delete handle;
}

GLTexturePalette* GL_accel::createTexturePalette(PaletteSource*) {
  return nullptr;
}

void GL_accel::destroyTexturePalette(GLTexturePalette* handle) {
  delete handle;
}

bool GL_accel::lockFrame() {
  if (!installed) return false;
  unlockLfb();
  card->setDepthWrites(true);
  card->clear(baseClearColor);
  card->setDepthWrites(false);
  // The whole depth buffer has just been cleared.
  dirtyDepthX0 = -1;
  drewWithDepth = false;
  return true;
}

void GL_accel::unlockFrame(bool flip) {
  if (!flip) return;
  unlockLfb();
  takeScreenShot();
  if (installed) card->swapBuffers();
}

bool GL_accel::canShowPopup() {
  return true;
}

bool GL_accel::drawPointIndexed(int32_t, uint16_t) {
  return false;
}

bool GL_accel::drawPoint3d(const Vector*, uint16_t) {
  return false;
}

void GL_accel::putPixel(int32_t x, int32_t y, uint16_t pixel) {
  if (!installed) return;
  // Never outside the frame buffer, locked or not.
  if (x < 0 || y < 0 || x >= card->width() || y >= card->height()) return;
  if (lfbLock) {
    card->writePixels(x, y, &pixel, 1);
    return;
  }
  fogOff();
  setFlatColor(expandPixel(pixel), false);
  card->drawPoint(pixelVertex(x, y));
}

bool GL_accel::drawLineIndexed(int32_t, int32_t, uint16_t) {
  return false;
}

bool GL_accel::drawLine3d(const Vector*, const Vector*, uint16_t) {
  return false;
}

void GL_accel::drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t pixel) {
  if (!installed) return;
  unlockLfb();
  fogOff();
  setFlatColor(expandPixel(pixel), false);
  // The card's clip window (the whole screen) keeps the line inside.
  card->drawLine(pixelVertex(x0, y0), pixelVertex(x1, y1));
}

void GL_accel::drawRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t pixel, bool filled) {
  if (!installed) return;
  unlockLfb();
  setFlatColor(expandPixel(pixel), false);
  fogOff();
  if (filled) {
    // Rows off the screen would draw nothing.
    const int32_t top = std::max(std::min(y0, y1), 0);
    const int32_t bottom = std::min(std::max(y0, y1), card->height() - 1);
    for (int32_t y = top; y <= bottom; ++y) card->drawLine(pixelVertex(x0, y), pixelVertex(x1, y));
    return;
  }
  card->drawLine(pixelVertex(x0, y0), pixelVertex(x1, y0));
  card->drawLine(pixelVertex(x1, y0), pixelVertex(x1, y1));
  card->drawLine(pixelVertex(x1, y1), pixelVertex(x0, y1));
  card->drawLine(pixelVertex(x0, y1), pixelVertex(x0, y0));
  // The corner pixel the outline adds diagonally off its first corner,
  // only where the frame buffer has one.
  const int32_t cornerX = x0 - 1;
  const int32_t cornerY = y0 - 1;
  if (cornerX >= 0 && cornerY >= 0 && cornerX < card->width() && cornerY < card->height())
    card->drawPoint(pixelVertex(cornerX, cornerY));
}

void GL_accel::drawBitmap(GLBitmap* bitmap, int32_t x, int32_t y) {
  if (!installed || !bitmap) return;
  lockLfb();
  static_cast<GLBitmap_accel*>(bitmap)->draw(x, y, card, currentClip());
}

GLBitmap* GL_accel::createBitmapWide(int32_t w, int32_t h, const uint16_t* runs, const int32_t* rowTable,
                                     PaletteSource* palette) {
  auto* colors = palette ? static_cast<GLPalette_accel*>(palette->getHandle()) : nullptr;
  return new (GL_HERE) GLBitmap_accel(w, h, nullptr, runs, rowTable, colors ? colors->getColors() : nullptr,
                                      colors ? colors->getCount() : 0);
}

GLBitmap* GL_accel::createBitmap(int32_t w, int32_t h, const uint8_t* runs, const int32_t* rowTable,
                                 PaletteSource* palette) {
  auto* colors = palette ? static_cast<GLPalette_accel*>(palette->getHandle()) : nullptr;
  return new (GL_HERE) GLBitmap_accel(w, h, runs, nullptr, rowTable, colors ? colors->getColors() : nullptr,
                                      colors ? colors->getCount() : 0);
}

void GL_accel::destroyBitmap(GLBitmap* handle) {
  delete handle;
}

void GL_accel::drawImage(const GLImage* image) {
  if (!installed || !image || !image->pixels || image->width <= 0 || image->height <= 0) return;
  lockLfb();
  const uint32_t flags = image->flags;
  const bool pairs = (flags & kGLImagePixelPairs) != 0;
  // 64-bit: a width near the int32 limit doubles past it.
  const int64_t wideWidth = (flags & (kGLImagePixelPairs | kGLImageDoubleWidth)) ? 2 * int64_t(image->width)
                                                                                  : image->width;
  const int64_t tallHeight = (flags & (kGLImageDoubleRows | kGLImageSkipLines)) ? 2 * int64_t(image->height)
                                                                                 : image->height;
  int64_t x = 0;
  if (flags & kGLImageCenterX)
    x = (int64_t(width) - wideWidth) / 2;
  else if (flags & kGLImageUseX)
    x = image->x;
  int64_t y = 0;
  if (flags & kGLImageCenterY)
    y = (int64_t(height) - tallHeight) / 2;
  else if (flags & kGLImageUseY)
    y = image->y;

  // Pixels per row: the width, or two per pair. The row goes to its exact
  // column, odd or even, and only where the frame buffer has room.
  const int64_t rowPixels = pairs ? 2 * int64_t(image->width) : image->width;
  const int64_t lineStep = (flags & kGLImageSkipLines) ? 2 : 1;
  const int64_t left = std::max<int64_t>(x, 0);
  const int64_t right = std::min<int64_t>(x + rowPixels, card->width());
  if (left >= right) return;
  const auto* source = static_cast<const uint16_t*>(image->pixels);
  int64_t line = y;
  auto writeRow = [&](const uint16_t* row) {
    if (line >= 0 && line < card->height())
      card->writePixels(int32_t(left), int32_t(line), row + (left - x), int32_t(right - left));
    line += lineStep;
  };
  for (int32_t row = 0; row < image->height && line < card->height(); ++row) {
    const uint16_t* rowPixelsAt = source + row * rowPixels;
    writeRow(rowPixelsAt);
    if (flags & kGLImageDoubleRows) writeRow(rowPixelsAt);
  }
}

GLTexture* GL_accel::createAlphaTexture(TextureOwner*, int32_t, int32_t, int32_t, int32_t, int32_t,
                                        const uint8_t*) {
  return nullptr;
}

GLTexture* GL_accel::createTexture(TextureOwner*, const uint8_t*, int32_t, int32_t, PaletteSource*, bool,
                                   const uint8_t*) {
  return nullptr;
}

GLTexture* GL_accel::createColorMaterial(TextureOwner*, int32_t, int32_t, int32_t, int32_t) {
  return nullptr;
}

void GL_accel::destroyTexture(GLTexture* handle) {
  delete handle;
}

void GL_accel::setCamera(const Camera*) {}

void GL_accel::setTransform(const Xform*) {}

void GL_accel::setLights(Light**, int32_t) {}

int32_t GL_accel::pushVertices(Vector*, int32_t, Vector*, int32_t) {
  return 0;
}

void GL_accel::popVertices() {}

void GL_accel::begin3d(bool depth, int32_t, int32_t, int32_t, int32_t) {
  unlockLfb();
  depthPass = depth;
}

void GL_accel::end3d() {
  depthPass = false;
}

void GL_accel::drawFaces(const GLFace*, int32_t) {}

void GL_accel::drawPolygons(const GLPolygon* polygons, int32_t count) {
  for (int32_t i = 0; i < count; ++i) drawPolygon(&polygons[i]);
}

void GL_accel::drawPolygon(const GLPolygon*) {}

bool GL_accel::control(GLControlCode code, void* data) {
  switch (code) {
    case GL_CONTROL_FOG: {
      const auto* fog = static_cast<const GLFogControl*>(data);
      if (!installed || !fog) return true;
      if (fog->on) {
        card->setFogTable(host::exponentialFogTable(fog->density));
        card->setFogColour(uint32_t(fog->r & 0xFF) << 16 | uint32_t(fog->g & 0xFF) << 8 | uint32_t(fog->b & 0xFF));
        card->setFog(true);
        fogEnabled = fogApplied = true;
      } else {
        card->setFog(false);
        fogEnabled = fogApplied = false;
      }
      return true;
    }
    case GL_CONTROL_GAMMA:
      // A gamma of 0 or below has no meaning for the card.
      if (installed && data && *static_cast<const float*>(data) > 0.0f)
        card->setGamma(*static_cast<const float*>(data));
      return true;
    case GL_CONTROL_WRITE_ALPHA: {
      const auto* write = static_cast<const GLWriteAlphaControl*>(data);
      if (!write) return true;
      const bool on = write->on != 0;
      if (on != lfbAlphaOn) unlockLfb();
      lfbAlphaOn = on;
      if (on) lfbAlpha = uint8_t(255 - write->alpha);
      return true;
    }
    case GL_CONTROL_PROBE:
      return true;
    default:
      // Sprites and washes come with the translucency pass.
      return GL::control(code, data);
  }
}

void GL_accel::lockLfb() {
  if (lfbLock || !installed) return;
  if (lfbAlphaOn) {
    // The card blends frame-buffer writes itself; the cache must send its
    // state afresh for the next primitive.
    mode = Mode::None;
  }
  card->lockFrameBuffer(lfbAlphaOn ? lfbAlpha : 255);
  lfbLock = true;
}

void GL_accel::unlockLfb() {
  if (!lfbLock) return;
  if (card) card->unlockFrameBuffer();
  lfbLock = false;
}

void GL_accel::setBlending(bool on, bool force) {
  if (on == blending && !force) return;
  blending = on;
  card->setBlending(on);
}

void GL_accel::setFlatColor(uint32_t argb, bool force) {
  if (mode != Mode::Flat || force) {
    card->setCombine(host::Combine::Flat);
    mode = Mode::Flat;
  }
  if (chromaKey || force) {
    card->setChromaKey(false);
    chromaKey = false;
  }
  if (argb != constantColor || force) {
    card->setConstantColour(argb);
    constantColor = argb;
  }
  setBlending((argb >> 24) < 255, force);
}

void GL_accel::fogOff() {
  if (!fogApplied) return;
  card->setFog(false);
  fogApplied = false;
}

void GL_accel::takeScreenShot() {
  if (!pendingScreenShot) return;
  char* name = pendingScreenShot;
  pendingScreenShot = nullptr;
  const uint16_t* front = installed ? card->frontBuffer() : nullptr;
  if (front) {
    const int32_t w = card->width();
    const int32_t h = card->height();
    auto* rgb = static_cast<uint8_t*>(glAlloc(size_t(w) * size_t(h) * kBytesPerShotPixel, GL_HERE));
    if (rgb) {
      uint8_t* out = rgb;
      for (int64_t i = 0; i < int64_t(w) * h; ++i) {
        const uint16_t c = front[i];
        *out++ = uint8_t((c >> 11) << 3);
        *out++ = uint8_t(((c >> 5) << 2) & 0xFF);
        *out++ = uint8_t((c << 3) & 0xFF);
      }
      writeBmp(name, rgb, w, h);
      glFree(rgb);
    }
  }
  glFree(name);
}
