// RecordingGl: a stand-in rasterizer for tests. It logs every GL operation
// that reaches it as one line of text, hands out numbered dummy handles and
// keeps what each create operation was given, so a test can check what the
// program sent to the rasterizer.
//
//     RecordingGl gl;                  // becomes GL::current(), RGB565
//     bitmap.draw(10, 20, 0);
//     EXPECT_EQ(gl.calls, (std::vector<std::string>{
//         "createPalette 4 colours -> palette#1",
//         "createBitmap 3x2 palette#1 -> bitmap#1",
//         "drawBitmap bitmap#1 10 20"}));
//
// Line formats (handles are "<kind>#<n>", numbered from 1 per kind in order
// of creation; "null" for a null handle):
//   createPalette N colours -> palette#k     destroyPalette palette#k
//   createTexturePalette N colours -> texturePalette#k
//   destroyTexturePalette texturePalette#k
//   createBitmap WxH palette#k -> bitmap#j    (createBitmapWide likewise)
//   destroyBitmap bitmap#j                    drawBitmap bitmap#j X Y
//   createTexture SIZE HEIGHT palette#k T0 ALPHA -> texture#t
//   createAlphaTexture SIZE HEIGHT R G B -> texture#t
//   createColorMaterial R G B TRANSLUCENCY -> texture#t
//   destroyTexture texture#t
//   putPixel X Y PIXEL   drawLine X0 Y0 X1 Y1 PIXEL   drawRect X0 Y0 X1 Y1 PIXEL FILLED
//   drawCircle X Y R PIXEL   drawImage W H X Y FLAGS   setClearColor PIXEL
//   begin3d DEPTH X0 Y0 X1 Y1   end3d   lockFrame   unlockFrame FLIP   update
//   setCamera   setTransform   setLights COUNT   pushVertices COUNT   popVertices
//   drawFaces COUNT   drawPolygons COUNT   control NAME (fog, gamma, ...)   screenShot NAME   ...
// drawLine, drawRect, drawCircle and drawImage are recorded, not drawn; a
// test of the base bodies calls them qualified (gl.GL::drawLine(...)) and
// reads the putPixel lines.
//
// Destroying a handle this stand-in did not make, or one already destroyed,
// fails the test. Handles still alive at the end are freed by the destructor;
// liveHandles() tells whether the program released everything.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/GL.h"

class RecordingGl : public GL {
 public:
  // What every dummy handle carries besides its GL handle class.
  struct Holder {
    virtual ~Holder() = default;
    int id = 0;
  };
  struct Palette : GLPalette, Holder {
    PaletteSource* source = nullptr;
  };
  struct TexturePalette : GLTexturePalette, Holder {
    PaletteSource* source = nullptr;
  };
  struct Bitmap : GLBitmap, Holder {
    int32_t width = 0;
    int32_t height = 0;
    const uint8_t* byteRuns = nullptr;
    const uint16_t* wordRuns = nullptr;
    const int32_t* rowTable = nullptr;
    PaletteSource* palette = nullptr;
  };
  struct Texture : GLTexture, Holder {
    TextureOwner* owner = nullptr;
    // What the create operation was given (the arrays stay the caller's).
    int32_t size = 0;
    const uint8_t* indices = nullptr;
    const uint8_t* alpha = nullptr;
    PaletteSource* palette = nullptr;
  };

  // Every call, in order.
  std::vector<std::string> calls;
  // What drawFaces and drawPolygons were handed, one entry per face or
  // polygon, with copies of their corners and vertices.
  struct Face {
    GLFace face;
    std::vector<GLCorner> corners;
  };
  struct Polygon {
    GLPolygon polygon;
    std::vector<GLVertex> vertices;
  };
  std::vector<Face> faces;
  std::vector<Polygon> polygons;
  // The cameras handed to setCamera, in order.
  std::vector<const Camera*> cameras;
  // Answers of the operations that answer something.
  bool lockResult = true;
  bool queryResult = true;
  // What control answers for the probe (code 7): an accelerator or not.
  bool probeResult = false;
  // The data of each wash (control code 4).
  std::vector<GLWashControl> washes;
  int32_t pushResult = 1;

  RecordingGl() {
    GL::setPixelFormat(rgb565());
    GL::setCurrent(this);
  }
  static GLPixelFormat rgb565() {
    GLPixelFormat format;
    format.redLoss = 3;
    format.redShift = 11;
    format.greenLoss = 2;
    format.greenShift = 5;
    format.blueLoss = 3;
    format.blueShift = 0;
    return format;
  }
  ~RecordingGl() override {
    if (GL::current() == this) GL::setCurrent(nullptr);
  }
  RecordingGl(const RecordingGl&) = delete;
  RecordingGl& operator=(const RecordingGl&) = delete;

  // Lines that start with the prefix.
  std::vector<std::string> named(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& line : calls)
      if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
    return found;
  }
  int count(const std::string& prefix) const { return int(named(prefix).size()); }
  void clear() {
    calls.clear();
    faces.clear();
    polygons.clear();
    washes.clear();
    cameras.clear();
  }
  // Handles made and not yet destroyed.
  int liveHandles() const { return int(live.size()); }

  // The recorded texture of a handle (null for one not made here).
  const Texture* texture(const GLTexture* handle) const {
    auto it = live.find(key(handle));
    return it != live.end() ? dynamic_cast<const Texture*>(it->second.get()) : nullptr;
  }
  // The recorded bitmap of a handle (null for one not made here).
  const Bitmap* bitmap(const GLBitmap* handle) const {
    auto it = live.find(key(handle));
    return it != live.end() ? dynamic_cast<const Bitmap*>(it->second.get()) : nullptr;
  }
  // The palette indices of a recorded bitmap row by row, read through its
  // row table as the clipped blitter does; -1 where a skip run leaves the
  // screen alone.
  static std::vector<int> decode(const Bitmap& b) {
    std::vector<int> pixels;
    for (int32_t row = 0; row < b.height; ++row) {
      int64_t at = b.rowTable[row];
      auto unit = [&](int64_t i) -> int { return b.byteRuns != nullptr ? b.byteRuns[i] : b.wordRuns[i]; };
      int32_t covered = 0;
      while (covered < b.width) {
        const int type = unit(at);
        const int n = unit(at + 1);
        for (int i = 0; i < n; ++i)
          pixels.push_back(type == 0 ? unit(at + 2 + i) : type == 1 ? unit(at + 2) : -1);
        at += type == 0 ? 2 + n : type == 1 ? 3 : 2;
        covered += n;
      }
    }
    return pixels;
  }

  void getInfo(GLInfo* info) override {
    record("getInfo");
    info->name = "recording";
  }
  bool query() override {
    record("query");
    return queryResult;
  }
  void update() override { record("update"); }
  // Answers RGB565, as the accelerator plug-in does.
  bool install(const GLCreate* create, GLPixelFormat* format) override {
    record("install " + std::to_string(create->width) + "x" + std::to_string(create->height));
    const bool installed = GL::install(create, format);
    *format = rgb565();
    return installed;
  }
  void activate(bool active) override { record("activate " + std::to_string(active)); }
  void setClearColor(uint16_t pixel) override {
    record("setClearColor " + std::to_string(pixel));
    GL::setClearColor(pixel);
  }
  void setAux(int32_t word) override { record("setAux " + std::to_string(word)); }

  GLPalette* createPalette(PaletteSource* source) override {
    auto* handle = make<Palette>(palettes);
    handle->source = source;
    record("createPalette " + std::to_string(source->getCount()) + " colours -> palette#" +
           std::to_string(handle->id));
    return handle;
  }
  void destroyPalette(GLPalette* handle) override { destroy("destroyPalette", "palette", handle); }
  GLTexturePalette* createTexturePalette(PaletteSource* source) override {
    auto* handle = make<TexturePalette>(texturePalettes);
    handle->source = source;
    record("createTexturePalette " + std::to_string(source->getCount()) + " colours -> texturePalette#" +
           std::to_string(handle->id));
    return handle;
  }
  void destroyTexturePalette(GLTexturePalette* handle) override {
    destroy("destroyTexturePalette", "texturePalette", handle);
  }

  bool lockFrame() override {
    record("lockFrame");
    return lockResult;
  }
  void unlockFrame(bool flip) override { record("unlockFrame " + std::to_string(flip)); }
  void screenShot(const char* fileName) override {
    record(std::string("screenShot ") + fileName);
    GL::screenShot(fileName);
  }
  bool canShowPopup() override {
    record("canShowPopup");
    return true;
  }
  bool drawPointIndexed(int32_t vertex, uint16_t pixel) override {
    record("drawPointIndexed " + std::to_string(vertex) + " " + std::to_string(pixel));
    return true;
  }
  bool drawPoint3d(const Vector*, uint16_t pixel) override {
    record("drawPoint3d " + std::to_string(pixel));
    return true;
  }
  void putPixel(int32_t x, int32_t y, uint16_t pixel) override {
    record("putPixel " + numbers({x, y, pixel}));
  }
  bool drawLineIndexed(int32_t vertex0, int32_t vertex1, uint16_t pixel) override {
    record("drawLineIndexed " + numbers({vertex0, vertex1, pixel}));
    return true;
  }
  bool drawLine3d(const Vector*, const Vector*, uint16_t pixel) override {
    record("drawLine3d " + std::to_string(pixel));
    return true;
  }
  void drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t pixel) override {
    record("drawLine " + numbers({x0, y0, x1, y1, pixel}));
  }
  void drawRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t pixel, bool filled) override {
    record("drawRect " + numbers({x0, y0, x1, y1, pixel, filled}));
  }
  void drawCircle(int32_t x, int32_t y, int32_t radius, uint16_t pixel, int32_t) override {
    record("drawCircle " + numbers({x, y, radius, pixel}));
  }
  void drawBitmap(GLBitmap* handle, int32_t x, int32_t y) override {
    record("drawBitmap " + name("bitmap", handle) + " " + numbers({x, y}));
  }
  GLBitmap* createBitmapWide(int32_t width, int32_t height, const uint16_t* runs, const int32_t* rowTable,
                             PaletteSource* palette) override {
    Bitmap* handle = makeBitmap(width, height, rowTable, palette);
    handle->wordRuns = runs;
    record("createBitmapWide " + size(width, height) + " " + paletteName(palette) + " -> bitmap#" +
           std::to_string(handle->id));
    return handle;
  }
  GLBitmap* createBitmap(int32_t width, int32_t height, const uint8_t* runs, const int32_t* rowTable,
                         PaletteSource* palette) override {
    Bitmap* handle = makeBitmap(width, height, rowTable, palette);
    handle->byteRuns = runs;
    record("createBitmap " + size(width, height) + " " + paletteName(palette) + " -> bitmap#" +
           std::to_string(handle->id));
    return handle;
  }
  void destroyBitmap(GLBitmap* handle) override { destroy("destroyBitmap", "bitmap", handle); }
  void drawImage(const GLImage* image) override {
    record("drawImage " + numbers({image->width, image->height, image->x, image->y, int64_t(image->flags)}));
  }
  GLTexture* createAlphaTexture(TextureOwner* owner, int32_t textureSize, int32_t height, int32_t r, int32_t g,
                                int32_t b, const uint8_t* alpha) override {
    Texture* handle = makeTexture(owner);
    handle->size = textureSize;
    handle->alpha = alpha;
    record("createAlphaTexture " + numbers({textureSize, height, r, g, b}) + " -> texture#" +
           std::to_string(handle->id));
    return handle;
  }
  GLTexture* createTexture(TextureOwner* owner, const uint8_t* indices, int32_t textureSize, int32_t height,
                           PaletteSource* palette, bool color0Transparent, const uint8_t* alpha) override {
    Texture* handle = makeTexture(owner);
    handle->size = textureSize;
    handle->indices = indices;
    handle->alpha = alpha;
    handle->palette = palette;
    record("createTexture " + numbers({textureSize, height}) + " " + paletteName(palette) + " " +
           numbers({color0Transparent, alpha != nullptr}) + " -> texture#" + std::to_string(handle->id));
    return handle;
  }
  GLTexture* createColorMaterial(TextureOwner* owner, int32_t r, int32_t g, int32_t b,
                                 int32_t translucency) override {
    Texture* handle = makeTexture(owner);
    record("createColorMaterial " + numbers({r, g, b, translucency}) + " -> texture#" +
           std::to_string(handle->id));
    return handle;
  }
  void destroyTexture(GLTexture* handle) override { destroy("destroyTexture", "texture", handle); }
  void setCamera(const Camera* camera) override {
    record(camera != nullptr ? "setCamera" : "setCamera null");
    cameras.push_back(camera);
  }
  void setTransform(const Xform*) override { record("setTransform"); }
  void setLights(Light**, int32_t lightCount) override { record("setLights " + std::to_string(lightCount)); }
  int32_t pushVertices(Vector*, int32_t pointCount, Vector*, int32_t) override {
    record("pushVertices " + std::to_string(pointCount));
    return pushResult;
  }
  void popVertices() override { record("popVertices"); }
  void begin3d(bool depth, int32_t x0, int32_t y0, int32_t x1, int32_t y1) override {
    record("begin3d " + numbers({depth, x0, y0, x1, y1}));
  }
  void end3d() override { record("end3d"); }
  void drawFaces(const GLFace* drawn, int32_t faceCount) override {
    record("drawFaces " + std::to_string(faceCount));
    for (int32_t i = 0; i < faceCount; ++i)
      faces.push_back({drawn[i], std::vector<GLCorner>(drawn[i].corners, drawn[i].corners + drawn[i].count)});
  }
  void drawPolygons(const GLPolygon* drawn, int32_t polygonCount) override {
    record("drawPolygons " + std::to_string(polygonCount));
    for (int32_t i = 0; i < polygonCount; ++i)
      polygons.push_back(
          {drawn[i], std::vector<GLVertex>(drawn[i].vertices, drawn[i].vertices + drawn[i].count)});
  }
  bool control(GLControlCode code, void* data) override {
    static const char* const kNames[] = {"?", "sprite", "fog", "gamma", "wash", "writeAlpha", "rectWash", "probe"};
    const int index = int(code);
    record(std::string("control ") +
           (index > 0 && index < int(sizeof(kNames) / sizeof(kNames[0])) ? kNames[index] : std::to_string(index).c_str()));
    if (code == GL_CONTROL_WASH && data != nullptr) washes.push_back(*static_cast<const GLWashControl*>(data));
    return code == GL_CONTROL_PROBE && probeResult;
  }

 private:
  void record(std::string line) { calls.push_back(std::move(line)); }
  static std::string numbers(std::initializer_list<int64_t> values) {
    std::string text;
    for (int64_t value : values) text += (text.empty() ? "" : " ") + std::to_string(value);
    return text;
  }
  static std::string size(int32_t width, int32_t height) {
    return std::to_string(width) + "x" + std::to_string(height);
  }

  // Live handles are keyed by the address of their GL handle part, the
  // pointer the program holds.
  static const void* key(const GLPalette* handle) { return handle; }
  static const void* key(const GLTexturePalette* handle) { return handle; }
  static const void* key(const GLBitmap* handle) { return handle; }
  static const void* key(const GLTexture* handle) { return handle; }

  template <typename Handle>
  Handle* make(int& counter) {
    auto handle = std::make_unique<Handle>();
    handle->id = ++counter;
    Handle* raw = handle.get();
    live[key(raw)] = std::move(handle);
    return raw;
  }
  Bitmap* makeBitmap(int32_t width, int32_t height, const int32_t* rowTable, PaletteSource* palette) {
    Bitmap* handle = make<Bitmap>(bitmaps);
    handle->width = width;
    handle->height = height;
    handle->rowTable = rowTable;
    handle->palette = palette;
    return handle;
  }
  Texture* makeTexture(TextureOwner* owner) {
    Texture* handle = make<Texture>(textures);
    handle->owner = owner;
    return handle;
  }

  template <typename Handle>
  std::string name(const char* kind, const Handle* handle) const {
    if (handle == nullptr) return "null";
    auto it = live.find(key(handle));
    if (it == live.end()) return std::string(kind) + "#?";
    return std::string(kind) + "#" + std::to_string(it->second->id);
  }
  // The GLPalette made for the palette, if any: how lines name a palette.
  std::string paletteName(PaletteSource* source) const {
    int id = 0;
    for (const auto& [pointer, holder] : live) {
      const auto* handle = dynamic_cast<const Palette*>(holder.get());
      if (handle != nullptr && handle->source == source && handle->id > id) id = handle->id;
    }
    return id > 0 ? "palette#" + std::to_string(id) : "palette#?";
  }
  template <typename Handle>
  void destroy(const char* operation, const char* kind, Handle* handle) {
    if (handle == nullptr) {
      record(std::string(operation) + " null");
      return;
    }
    auto it = live.find(key(handle));
    if (it == live.end()) {
      ADD_FAILURE() << operation << " of a handle that is not alive";
      record(std::string(operation) + " " + kind + "#?");
      return;
    }
    record(std::string(operation) + " " + kind + "#" + std::to_string(it->second->id));
    live.erase(it);
  }

  int palettes = 0;
  int texturePalettes = 0;
  int bitmaps = 0;
  int textures = 0;
  std::map<const void*, std::unique_ptr<Holder>> live;
};
