// GL_accel: the rasterizer plug-in's GL, driving one accelerator card (the
// program's software accelerator, handed over in GLCreate). It covers the
// device's life (query, install, activate, frames), the lazily taken lock of
// the card's linear frame buffer that 2D writers use, the render-state
// cache, 2D drawing (pixels, lines, rectangles, run-length bitmaps, raw
// images) and screen shots taken at the flip from the front buffer.
//
// All of the plug-in's device state lives in this one object, which
// CreateGl makes; the card always opens at the size GLCreate gives, with the
// texture memory GLCreate asks for (the card's own size when it asks for
// none). Textures live in the card's texture memory (TextureMemory), made
// from materials through one 256 x 256 staging buffer; screen-space polygons
// are drawn at once with their texture. The 3D stage (Stage3d) transforms,
// lights, clips and projects faces, points and lines. A 3D pass with depth
// (begin3d .. end3d) writes and tests the card's depth buffer and defers
// its translucent polygons into a list drawn farthest first at end3d; the
// depth buffer is cleared between passes only where the previous pass drew.
// GL::control draws sprites and washes and sets fog, gamma and the alpha of
// frame-buffer writes.
//
// Main thread only. Device failures are fatal through the program's
// reporter.
#pragma once

#include <cstdint>

#include "engine/engine/MemoryBlockManager.h"
#include "engine/graphics/GL.h"
#include "host/Accelerator.h"
#include "platform/win95/gl_accel/GLTexture_accel.h"
#include "platform/win95/gl_accel/GlServices.h"
#include "platform/win95/gl_accel/PluginWindow.h"
#include "platform/win95/gl_accel/Stage3d.h"
#include "platform/win95/gl_accel/TextureMemory.h"
#include "platform/win95/gl_accel/TextureTexels.h"
#include "platform/win95/gl_accel/TranslucentSort.h"

namespace host {
class Accelerator;
class Platform;
}  // namespace host

// A translucent polygon deferred to the end of a depth pass.
struct TranslucentNode {
  GLPolygon polygon;
  float sortKey;        // the smallest z of its vertices
  uint8_t ownVertices;  // the vertices are a private allocation
  TranslucentNode* next;
};

class GL_accel : public GL, public GlAllocated {
 public:
  static constexpr const char* kTranslucentPoolName = "Gl_accel::TP MBM";
  static constexpr int32_t kTranslucentBlockSize = int32_t((sizeof(TranslucentNode) + 7) / 8 * 8);
  static_assert(kTranslucentBlockSize % 8 == 0 && kTranslucentBlockSize >= int32_t(sizeof(TranslucentNode)));
  static constexpr int32_t kTranslucentBlocksPerChunk = 32;
  // The vertices deferred polygons share in one pass; beyond them each
  // deferred polygon has its own.
  static constexpr int32_t kTranslucentVertices = 767;
  // Deferred polygons up to this many are also recorded in an array as
  // they come and sorted there (walking the list cost more than sorting),
  // more are sorted as the list.
  static constexpr int32_t kSortEntries = 4096;
  using SortEntry = TranslucentSort::Entry;
  static constexpr const char* kInfoName = "3dfx Glide(2.43)";
  static constexpr float kGamma = 1.1f;

  // What the render-state cache has set the card to.
  enum class Mode { None, Flat, ColorTexture, AlphaTexture };

  GL_accel();
  ~GL_accel() override;

  void getInfo(GLInfo* info) override;
  bool query() override;
  void update() override;
  bool install(const GLCreate* create, GLPixelFormat* format) override;
  void activate(bool active) override;
  void setClearColor(uint16_t pixel) override;
  void setAux(int32_t word) override;
  GLPalette* createPalette(PaletteSource* palette) override;
  void destroyPalette(GLPalette* handle) override;
  GLTexturePalette* createTexturePalette(PaletteSource* palette) override;
  void destroyTexturePalette(GLTexturePalette* handle) override;
  bool lockFrame() override;
  void unlockFrame(bool flip) override;
  bool canShowPopup() override;
  bool drawPointIndexed(int32_t vertex, uint16_t pixel) override;
  bool drawPoint3d(const Vector* point, uint16_t pixel) override;
  void putPixel(int32_t x, int32_t y, uint16_t pixel) override;
  bool drawLineIndexed(int32_t vertex0, int32_t vertex1, uint16_t pixel) override;
  bool drawLine3d(const Vector* from, const Vector* to, uint16_t pixel) override;
  void drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t pixel) override;
  void drawRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t pixel, bool filled) override;
  void drawBitmap(GLBitmap* bitmap, int32_t x, int32_t y) override;
  GLBitmap* createBitmapWide(int32_t width, int32_t height, const uint16_t* runs, const int32_t* rowTable,
                             PaletteSource* palette) override;
  GLBitmap* createBitmap(int32_t width, int32_t height, const uint8_t* runs, const int32_t* rowTable,
                         PaletteSource* palette) override;
  void destroyBitmap(GLBitmap* handle) override;
  void drawImage(const GLImage* image) override;
  GLTexture* createAlphaTexture(TextureOwner* owner, int32_t size, int32_t height, int32_t r, int32_t g, int32_t b,
                                const uint8_t* alpha) override;
  GLTexture* createTexture(TextureOwner* owner, const uint8_t* indices, int32_t size, int32_t height,
                           PaletteSource* palette, bool color0Transparent, const uint8_t* alpha) override;
  GLTexture* createColorMaterial(TextureOwner* owner, int32_t r, int32_t g, int32_t b,
                                 int32_t translucency) override;
  void destroyTexture(GLTexture* handle) override;
  void setCamera(const Camera* camera) override;
  void setTransform(const Xform* transform) override;
  void setLights(Light** lights, int32_t count) override;
  int32_t pushVertices(Vector* points, int32_t count, Vector* normals, int32_t word) override;
  void popVertices() override;
  void begin3d(bool depth, int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;
  void end3d() override;
  void drawFaces(const GLFace* faces, int32_t count) override;
  void drawPolygons(const GLPolygon* polygons, int32_t count) override;
  bool control(GLControlCode code, void* data) override;
  // Draws one screen-space polygon (used by the plug-in's own slots).
  virtual void drawPolygon(const GLPolygon* polygon);

  // The clear colour as the card takes it: alpha 255, the low bits of each
  // 8-bit component zero.
  static uint32_t expandPixel(uint16_t pixel) {
    return 0xFF000000u | uint32_t(pixel >> 11) << 19 | uint32_t((pixel >> 5) & 0x3F) << 10 |
           uint32_t(pixel & 0x1F) << 3;
  }
  // The display rate the raster minor asks for: 70, 72 or 75 Hz, else 60.
  static int32_t refreshRateOf(int32_t rasterMinor);

  // Inspection (tests).
  bool isInstalled() const { return installed; }
  bool lfbLocked() const { return lfbLock; }
  int32_t getRefreshRate() const { return refreshRate; }
  Mode getMode() const { return mode; }
  host::Accelerator* getCard() const { return card; }
  const TextureMemory& getTextureMemory() const { return textureMemory; }
  int32_t getPaletteDownloads() const { return paletteDownloads; }
  int32_t getTexturePalettesMade() const { return texturePalettesMade; }
  const Stage3d& getStage() const { return stage; }
  // The deferred polygons waiting for end3d, and the shared vertices they use.
  int32_t deferredCount() const {
    int32_t count = 0;
    for (const TranslucentNode* node = translucentHead; node != nullptr; node = node->next) ++count;
    return count;
  }
  // The deferred polygons' sort keys, farthest first (tests).
  float deferredKey(int32_t index) const {
    const TranslucentNode* node = translucentHead;
    for (int32_t i = 0; node != nullptr && i < index; ++i) node = node->next;
    return node != nullptr ? node->sortKey : -1.0f;
  }
  int32_t sharedTranslucentVertices() const { return translucentFill; }
  bool inDepthPass() const { return depthPass; }
  bool hasDirtyDepthRect() const { return dirtyDepthX0 >= 0; }
  host::DepthFunction getDepthFunction() const { return depthFunction; }

 private:
  void lockLfb();
  void unlockLfb();
  // The render-state cache's flat-colour state; force re-sends everything.
  void setFlatColor(uint32_t argb, bool force);
  void setBlending(bool on, bool force);
  // The render-state cache's texture states (the texture is made current
  // and stamped when it changes).
  void setColorTexture(GLTexture_accel* texture);
  void setAlphaTexture(GLTexture_accel* texture);
  void makeTextureCurrent(GLTexture_accel* texture, bool modeChanged);
  void setChromaKey(bool on);
  // A new texture with an id and its block of texture memory (null when
  // there is none to be had).
  GLTexture_accel* newTexture(TextureOwner* owner, host::TextureFormat format, int32_t size);
  void fogOff();
  void setDepthFunction(host::DepthFunction function);
  // Takes a translucent polygon into the deferred list; false when it must
  // be drawn now (no node to be had).
  bool defer(const GLPolygon* polygon);
  // Orders the deferred list farthest first (of equal keys the newer first).
  void sortTranslucent();
  // A flat-coloured rectangle over [x0, x1] x [y0, y1] (washes).
  void wash(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t r, int32_t g, int32_t b, int32_t translucency);
  void sprite(const GLSpriteControl& data);
  // A 3D point or line the stage projected, in the flat colour of the pixel.
  void drawProjected(const GLVertex* ends, int32_t count, uint16_t pixel);
  // Writes the pending screen shot from the front buffer.
  void takeScreenShot();

  host::Platform* host = nullptr;
  host::Accelerator* card = nullptr;
  PluginWindow window;
  int32_t boardCount = 0;
  bool installed = false;
  int32_t refreshRate = 0;
  uint32_t clearColorArgb = 0xFF000000u;

  bool lfbLock = false;
  bool lfbAlphaOn = false;
  uint8_t lfbAlpha = 255;  // the constant alpha of frame-buffer writes

  Mode mode = Mode::None;
  bool blending = false;
  bool chromaKey = false;
  uint32_t constantColor = 0;
  bool fogEnabled = false;
  bool fogApplied = false;

  int32_t paletteDownloads = 0;
  int32_t texturePalettesMade = 0;
  TextureMemory textureMemory;
  uint32_t nextTextureId = 1;
  uint32_t useCounter = 0;
  uint32_t currentTextureId = 0;
  const GLTexturePalette_accel* currentPalette = nullptr;
  // Converted texels wait here for their download; nothing converts past it.
  uint16_t staging[TextureTexels::kMaxTexels] = {};
  MemoryBlockManager translucentPool;
  Stage3d stage;
  TranslucentNode* translucentHead = nullptr;
  GLVertex translucentVertices[kTranslucentVertices] = {};
  int32_t translucentFill = 0;
  // The deferred list's nodes as they were deferred, oldest first (the
  // first kSortEntries of deferredEntries); the list is emptied only by
  // end3d, which starts the count again.
  SortEntry sortEntries[kSortEntries];
  SortEntry sortScratch[kSortEntries];
  int32_t deferredEntries = 0;
  // A polygon's vertices as the card takes them (a member: filling a fresh
  // array of them for every polygon cost more than converting them).
  static constexpr int32_t kFanBatch = 64;  // longer fans go in pieces
  host::CardVertex fan[kFanBatch];
  host::DepthFunction depthFunction = host::DepthFunction::Always;
  int32_t passX0 = 0;
  int32_t passY0 = 0;
  int32_t passX1 = 0;
  int32_t passY1 = 0;
  bool depthPass = false;
  bool drewWithDepth = false;
  int32_t dirtyDepthX0 = -1;
  int32_t dirtyDepthY0 = 0;
  int32_t dirtyDepthX1 = 0;
  int32_t dirtyDepthY1 = 0;
};
