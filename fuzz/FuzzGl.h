// The rasterizer of the fuzz targets that draw: it counts the draw calls
// that reach it and draws nothing; every palette, bitmap and texture it
// makes is a dummy handle. The menus and screens under the fuzzer then run
// their whole drawing code without a window.
#pragma once

#include <cstdint>

#include "engine/graphics/GL.h"

// Lets drawing code run to its end with no real output: query, frame lock and popup checks answer
// true, as do the point and line calls that return a result. Pointers passed in are neither read
// nor kept, apart from the info record, whose name is set, and the handles to destroy. A create
// call hands out a fresh Handle from the heap, which lives until a destroy call deletes it. The
// only state is the public counter, which grows with points, pixels, lines, rectangles and
// bitmaps.
class FuzzGl : public GL {
 public:
  // Deriving from all four handle classes lets one new Handle convert to whichever pointer a
  // create method returns. The destroy methods cast back to Handle before the delete, which undoes
  // the base offset and needs no virtual destructor in the bases. They accept only handles made
  // here, or null.
  struct Handle : GLPalette, GLTexturePalette, GLBitmap, GLTexture {};
  // Nothing in the class resets it, so the count for one stretch of drawing is a difference of two
  // readings. drawFaces and drawPolygons leave it unchanged.
  int64_t calls = 0;
  void getInfo(GLInfo* info) override { info->name = "fuzz"; }
  bool query() override { return true; }
  void activate(bool) override {}
  GLPalette* createPalette(PaletteSource*) override { return new Handle; }
  void destroyPalette(GLPalette* handle) override { delete static_cast<Handle*>(handle); }
  GLTexturePalette* createTexturePalette(PaletteSource*) override { return new Handle; }
  void destroyTexturePalette(GLTexturePalette* handle) override { delete static_cast<Handle*>(handle); }
  bool lockFrame() override { return true; }
  void unlockFrame(bool) override {}
  bool canShowPopup() override { return true; }
  bool drawPointIndexed(int32_t, uint16_t) override { return ++calls, true; }
  bool drawPoint3d(const Vector*, uint16_t) override { return ++calls, true; }
  void putPixel(int32_t, int32_t, uint16_t) override { ++calls; }
  bool drawLineIndexed(int32_t, int32_t, uint16_t) override { return ++calls, true; }
  bool drawLine3d(const Vector*, const Vector*, uint16_t) override { return ++calls, true; }
  void drawLine(int32_t, int32_t, int32_t, int32_t, uint16_t) override { ++calls; }
  void drawRect(int32_t, int32_t, int32_t, int32_t, uint16_t, bool) override { ++calls; }
  void drawBitmap(GLBitmap*, int32_t, int32_t) override { ++calls; }
  GLBitmap* createBitmapWide(int32_t, int32_t, const uint16_t*, const int32_t*, PaletteSource*) override {
    return new Handle;
  }
  GLBitmap* createBitmap(int32_t, int32_t, const uint8_t*, const int32_t*, PaletteSource*) override {
    return new Handle;
  }
  void destroyBitmap(GLBitmap* handle) override { delete static_cast<Handle*>(handle); }
  GLTexture* createAlphaTexture(TextureOwner*, int32_t, int32_t, int32_t, int32_t, int32_t, const uint8_t*) override {
    return new Handle;
  }
  GLTexture* createTexture(TextureOwner*, const uint8_t*, int32_t, int32_t, PaletteSource*, bool,
                           const uint8_t*) override {
    return new Handle;
  }
  GLTexture* createColorMaterial(TextureOwner*, int32_t, int32_t, int32_t, int32_t) override { return new Handle; }
  void destroyTexture(GLTexture* handle) override { delete static_cast<Handle*>(handle); }
  void setCamera(const Camera*) override {}
  void setTransform(const Xform*) override {}
  void setLights(Light**, int32_t) override {}
  // The answer is 1 whatever the counts, and no stack is kept, so popVertices has nothing to undo.
  int32_t pushVertices(Vector*, int32_t, Vector*, int32_t) override { return 1; }
  void popVertices() override {}
  void begin3d(bool, int32_t, int32_t, int32_t, int32_t) override {}
  void end3d() override {}
  void drawFaces(const GLFace*, int32_t) override {}
  void drawPolygons(const GLPolygon*, int32_t) override {}
};
