// GL: the rasterizer interface. The program draws only through the one GL
// object that the rasterizer plug-in creates; this header is the whole
// contract between the two binaries: the abstract class with its 43
// operations, the handle classes, the records that pass through the
// operations and the small interfaces the plug-in calls back on program
// objects (palettes, materials).
//
// Two halves live behind it. The base class's own bodies (GLBase.cpp) are
// compiled into the program and into every plug-in; their state is the
// object's, so a plug-in keeps everything in the one object CreateGl makes.
// The binding (GL.cpp, the program's alone) chooses, loads and re-creates
// the plug-in (setup, loadDLL, resize), locks and shows frames, and keeps
// the clip stack whose top the plug-in reads in place.
//
// Rules every caller lives by:
// - There is at most one GL at a time, reached with GL::current(); it is null
//   while none exists. Only the binding (GL::resize) and tests set it.
// - The clip stack holds four records: at most three pushes outstanding; a
//   fourth is a fatal report.
// - Handles (GLPalette, GLTexturePalette, GLBitmap, GLTexture) are made by
//   the plug-in and belong to the program object that asked for them; each is
//   freed only through the matching destroy operation, and all of them before
//   the GL that made them is destroyed.
// - The plug-in never frees program data and refers to run data, row tables
//   and colour tables in place: they must outlive the handles made from them.
// - 2D and 3D drawing never mix: 3D operations only between begin3d and
//   end3d, with GL::in3d set; a call in the wrong mode is GL::failMode.
// - Pixels are 16-bit values built with GL::packRGB from the plug-in's
//   pixel format.
// - Main thread only.
//
// The program is 64-bit: every record that holds a pointer is a typed struct
// (no pointer squeezed into a 32-bit word); nothing indexes the table of
// virtual operations by number.
#pragma once

#include <cstddef>
#include <cstdint>

class GL;
class Camera;
class Light;
class Vector;
class Xform;
struct EngineOptions;
struct PlatformOptions;
namespace host {
class Accelerator;
class Platform;
}

// Handles made by the plug-in; opaque to the program.
class GLPalette {
 public:
  virtual ~GLPalette() = default;
};
class GLTexturePalette {
 public:
  virtual ~GLTexturePalette() = default;
};
class GLBitmap {
 public:
  virtual ~GLBitmap() = default;
};
class GLTexture {
 public:
  virtual ~GLTexture() = default;
};

// What the plug-in reads of a program palette (Palette implements it): the
// colours as count RGB byte triples, and the palette's own two handles, made
// on first use.
class PaletteSource {
 public:
  virtual GLPalette* getHandle() = 0;
  virtual GLTexturePalette* getTextureHandle() = 0;
  virtual int32_t getCount() const = 0;
  // count x 3 bytes: red, green, blue, 0-255 each.
  virtual const uint8_t* getColors() const = 0;

 protected:
  ~PaletteSource() = default;
};

// The role a material plays towards the plug-in: the owner of one GLTexture.
// The plug-in calls releaseHandle to evict the least recently used texture
// when card memory is full; it must destroy the texture through
// GL::destroyTexture.
class TextureOwner {
 public:
  virtual GLTexture* getHandle() = 0;
  virtual void releaseHandle() = 0;

 protected:
  ~TextureOwner() = default;
};

// A clip rectangle of the program's clip stack, read in place by the plug-in
// at every 2D blit. Bounds are inclusive; with enabled 0 nothing is clipped.
struct ClipRect {
  int32_t x0 = 0;
  int32_t y0 = 0;
  int32_t x1 = 0;
  int32_t y1 = 0;
  uint8_t enabled = 0;

  bool contains(int32_t x, int32_t y) const {
    return enabled == 0 || (x0 <= x && x <= x1 && y0 <= y && y <= y1);
  }
};

// A screen-space vertex (40 bytes: the translucency pass copies count x 40).
struct GLVertex {
  float x = 0.0f;  // screen pixels
  float y = 0.0f;
  float z = 0.0f;    // camera-space depth; orders translucent polygons
  float oow = 0.0f;  // 1 / depth, for the depth buffer
  float u = 0.0f;    // texture coordinates 0..1
  float v = 0.0f;
  float r = 0.0f;  // colour 0..1
  float g = 0.0f;
  float b = 0.0f;
  float unused = 0.0f;
};
static_assert(sizeof(GLVertex) == 40);

// Polygon and face flags.
constexpr uint32_t kGLFaceFullBright = 0x02;
constexpr uint32_t kGLFaceOneNormal = 0x08;
constexpr uint32_t kGLTranslucent = 0x20;
constexpr uint32_t kGLFaceConstantIntensity = 0x80;

struct GLPolygon {
  TextureOwner* material = nullptr;
  GLVertex* vertices = nullptr;
  int32_t count = 0;
  uint32_t flags = 0;         // kGLTranslucent: translucent by the word below
  int32_t translucency = 0;   // 0 opaque .. 255; alpha = 255 - translucency
};

// One corner of a face: indices into the current vertex batch.
struct GLCorner {
  int32_t vertex = 0;
  int32_t normal = 0;
  float u = 0.0f;
  float v = 0.0f;
  int32_t unused = 0;
};

struct GLFace {
  TextureOwner* material = nullptr;
  const GLCorner* corners = nullptr;
  int32_t count = 0;
  int32_t normal = 0;  // with kGLFaceOneNormal: the one normal of the face
  uint32_t flags = 0;
  int32_t translucency = 0;
  float intensity = 0.0f;  // with kGLFaceConstantIntensity
};

// GLImage flags.
constexpr uint32_t kGLImageUseX = 0x01;
constexpr uint32_t kGLImageUseY = 0x02;
constexpr uint32_t kGLImageCenterX = 0x04;
constexpr uint32_t kGLImageCenterY = 0x08;
constexpr uint32_t kGLImageDoubleRows = 0x10;
constexpr uint32_t kGLImageSkipLines = 0x20;
constexpr uint32_t kGLImagePixelPairs = 0x40;
constexpr uint32_t kGLImageDoubleWidth = 0x80;

// A raw 16-bit image for GL::drawImage (only these fields are read).
struct GLImage {
  int32_t height = 0;  // rows
  int32_t width = 0;   // 16-bit pixels, or 32-bit pairs with kGLImagePixelPairs
  const void* pixels = nullptr;
  uint32_t flags = 0;
  int32_t x = 0;
  int32_t y = 0;
};

// The creation block handed to GL::install.
struct GLCreate {
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 0;  // bytes per pixel
  int32_t aux = 0;
  ClipRect** clipTop = nullptr;  // the program's clip-stack top pointer
  int32_t rasterMajor = 0;       // the plug-in number
  int32_t rasterMinor = 0;       // the plug-in's option word
  const char* title = nullptr;   // window class name and title
  host::Platform* host = nullptr;  // the one host instance the program runs on
  // The accelerator the program owns and the plug-in drives (it stands
  // where the card stood; null for a plug-in that needs none).
  host::Accelerator* card = nullptr;
  // The card's texture memory in bytes (the host option
  // "textureMemoryKb"); 0 leaves the card its own size.
  uint32_t textureMemoryBytes = 0;
};

// Filled by GL::install: six capability bytes, then loss and shift of each
// colour component (RGB565: 3, 11, 2, 5, 3, 0).
struct GLPixelFormat {
  uint8_t capabilities[6] = {};
  uint8_t redLoss = 0;
  uint8_t redShift = 0;
  uint8_t greenLoss = 0;
  uint8_t greenShift = 0;
  uint8_t blueLoss = 0;
  uint8_t blueShift = 0;
};
static_assert(sizeof(GLPixelFormat) == 12);

// Filled by GL::getInfo.
struct GLInfo {
  const char* name = nullptr;
  int32_t kind = 0;
  int32_t word0 = 0;
  int32_t word1 = 0;
};

// The service block handed to the plug-in's InitGl: the only ways the
// plug-in allocates, frees and reports.
struct GLServices {
  void* (*allocate)(size_t size, const char* file, int line, uint32_t flags) = nullptr;
  void (*free)(void* memory, uint32_t flags) = nullptr;
  void (*fatal)(const char* format, ...) __attribute__((format(printf, 1, 2))) = nullptr;
  void (*warning)(const char* format, ...) __attribute__((format(printf, 1, 2))) = nullptr;
  void (*debugMessage)(const char* format, ...) __attribute__((format(printf, 1, 2))) = nullptr;
  const EngineOptions* engineOptions = nullptr;
  const PlatformOptions* platformOptions = nullptr;
};

// Codes of GL::control; each has its own data record.
enum GLControlCode : int32_t {
  GL_CONTROL_SPRITE = 1,
  GL_CONTROL_FOG = 2,
  GL_CONTROL_GAMMA = 3,
  GL_CONTROL_WASH = 4,
  GL_CONTROL_WRITE_ALPHA = 5,
  GL_CONTROL_RECT_WASH = 6,
  GL_CONTROL_PROBE = 7,
};

// The data of GL_CONTROL_FOG.
struct GLFogControl {
  uint8_t on = 0;
  float density = 0.0f;
  int32_t r = 0;
  int32_t g = 0;
  int32_t b = 0;
};

// The data of GL_CONTROL_SPRITE: a textured square of side 2 half centred
// at (x, y) from the chosen one of four materials (none for a choice
// outside 0-3 or a null material).
struct GLSpriteControl {
  int32_t x = 0;
  int32_t y = 0;
  int32_t half = 0;
  uint32_t color = 0;  // the program passes white; not read
  int32_t choice = 0;
  TextureOwner* materials[4] = {};
};

// The data of GL_CONTROL_WASH: a colour over the whole screen.
struct GLWashControl {
  int32_t r = 0;
  int32_t g = 0;
  int32_t b = 0;
  int32_t translucency = 0;  // 0 opaque .. 255
};

// The data of GL_CONTROL_RECT_WASH: a colour over [x0, x1] x [y0, y1].
struct GLRectWashControl {
  int32_t x0 = 0;
  int32_t y0 = 0;
  int32_t x1 = 0;
  int32_t y1 = 0;
  int32_t r = 0;
  int32_t g = 0;
  int32_t b = 0;
  int32_t translucency = 0;
};

// The data of GL_CONTROL_WRITE_ALPHA.
struct GLWriteAlphaControl {
  uint8_t on = 0;
  uint8_t alpha = 0;
};

// The plug-in's exports.
using InitGlFunction = void (*)(const GLServices* services);
using CreateGlFunction = GL* (*)();
using DestroyGlFunction = void (*)(GL* gl);

// Where the base class's bodies take memory from (the pending screen-shot
// name): each binary that compiles them in defines these, the program over
// its memory manager, a plug-in over its service block.
void* glBaseAllocate(size_t size, const char* file, int line);
void glBaseFree(void* memory);

class GL {
 public:
  // Slot order of the contract.
  virtual ~GL();
  virtual void getInfo(GLInfo* info) = 0;
  // The device is usable.
  virtual bool query() = 0;
  // Once per main-loop frame, before drawing.
  virtual void update();
  // Opens the device and fills the pixel format. The base stores the mode,
  // the aux word and the clip-stack pointer and zeroes the capabilities.
  virtual bool install(const GLCreate* create, GLPixelFormat* format);
  // False closes the device.
  virtual void activate(bool active) = 0;
  // The colour the next lockFrame clears to.
  virtual void setClearColor(uint16_t pixel);
  virtual void setAux(int32_t word);
  virtual GLPalette* createPalette(PaletteSource* palette) = 0;
  virtual void destroyPalette(GLPalette* handle) = 0;
  virtual GLTexturePalette* createTexturePalette(PaletteSource* palette) = 0;
  virtual void destroyTexturePalette(GLTexturePalette* handle) = 0;
  // Starts a frame; false when the device is not installed.
  virtual bool lockFrame() = 0;
  virtual void unlockFrame(bool flip) = 0;
  // Requests a screen shot at the next flip (the base keeps a copy of the name).
  virtual void screenShot(const char* fileName);
  virtual bool canShowPopup() = 0;
  virtual bool drawPointIndexed(int32_t vertex, uint16_t pixel) = 0;
  virtual bool drawPoint3d(const Vector* point, uint16_t pixel) = 0;
  virtual void putPixel(int32_t x, int32_t y, uint16_t pixel) = 0;
  virtual bool drawLineIndexed(int32_t vertex0, int32_t vertex1, uint16_t pixel) = 0;
  virtual bool drawLine3d(const Vector* from, const Vector* to, uint16_t pixel) = 0;
  virtual void drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t pixel);
  virtual void drawRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t pixel, bool filled);
  virtual void drawCircle(int32_t x, int32_t y, int32_t radius, uint16_t pixel, int32_t unused);
  // Run-length blit with the bitmap's top-left corner at x, y.
  virtual void drawBitmap(GLBitmap* bitmap, int32_t x, int32_t y) = 0;
  // Bitmaps over 16-bit and 8-bit runs; the row table holds height offsets
  // (in 16-bit units and bytes). The runs and table stay the caller's.
  virtual GLBitmap* createBitmapWide(int32_t width, int32_t height, const uint16_t* runs,
                                     const int32_t* rowTable, PaletteSource* palette) = 0;
  virtual GLBitmap* createBitmap(int32_t width, int32_t height, const uint8_t* runs,
                                 const int32_t* rowTable, PaletteSource* palette) = 0;
  virtual void destroyBitmap(GLBitmap* handle) = 0;
  virtual void drawImage(const GLImage* image);
  virtual GLTexture* createAlphaTexture(TextureOwner* owner, int32_t size, int32_t height, int32_t r,
                                        int32_t g, int32_t b, const uint8_t* alpha) = 0;
  virtual GLTexture* createTexture(TextureOwner* owner, const uint8_t* indices, int32_t size,
                                   int32_t height, PaletteSource* palette, bool color0Transparent,
                                   const uint8_t* alpha) = 0;
  virtual GLTexture* createColorMaterial(TextureOwner* owner, int32_t r, int32_t g, int32_t b,
                                         int32_t translucency) = 0;
  virtual void destroyTexture(GLTexture* handle) = 0;
  // The plug-in reads the camera and the lights in place (Camera.h,
  // Light.h) and counts into the camera's statistics until the next
  // setCamera; a camera that goes away hands over null.
  virtual void setCamera(const Camera* camera) = 0;
  virtual void setTransform(const Xform* transform) = 0;
  virtual void setLights(Light** lights, int32_t count) = 0;
  // Transforms a batch; low byte 1 when any point is in view, and only then
  // is the batch pushed.
  virtual int32_t pushVertices(Vector* points, int32_t count, Vector* normals, int32_t word) = 0;
  virtual void popVertices() = 0;
  virtual void begin3d(bool depth, int32_t x0, int32_t y0, int32_t x1, int32_t y1) = 0;
  virtual void end3d() = 0;
  virtual void drawFaces(const GLFace* faces, int32_t count) = 0;
  virtual void drawPolygons(const GLPolygon* polygons, int32_t count) = 0;
  // Special effects; the base answers false.
  virtual bool control(GLControlCode code, void* data);

  // --- The binding (program side) ---

  // Start-up: the clip stack, the plug-in number ("rasterMajor", from the
  // registry when it is 0), the first GL::resize and the exit record "gl".
  static void setup();
  // Loads "gl_%05d" of the number from the program's own directory, binds
  // the three exports and hands InitGl the service block; any failure is
  // fatal.
  static void loadDLL(int32_t number);
  // Re-creates the GL for the mode (nothing when unchanged and not forced);
  // a size of 0 destroys it and unloads the plug-in.
  static void resize(int32_t width, int32_t height, int32_t depth, bool force);
  // The exit-chain function of "gl".
  static void shutdown();
  // Starts the frame, re-creating the GL once when that fails.
  static bool lock();
  // Hands over a changed clear colour, then ends and shows the frame.
  static void unlock();
  // Re-creates the GL when the card number changes.
  static void selectCard(int32_t major, int32_t minor);
  // What resize tells the game of a display change, before the window stack
  // hears of it (old mode, then new); the program's entry installs it. Null:
  // nobody above the engine listens.
  using ResizeHook = void (*)(int32_t oldWidth, int32_t oldHeight, int32_t oldDepth, int32_t newWidth,
                              int32_t newHeight, int32_t newDepth);
  static void setResizeHook(ResizeHook hook);

  // The clip stack: the plug-in reads the top record through the pointer it
  // was given, so a push or pop applies to the very next drawing call.
  static void pushClip(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  static ClipRect* pushFullScreenClip();
  static void popClip();
  // The top record.
  static const ClipRect* clipRect();

  // The one instance, or null.
  static GL* current() { return instance; }
  // The current mode.
  static int32_t getScreenWidth() { return screenWidth; }
  static int32_t getScreenHeight() { return screenHeight; }
  static int32_t getScreenDepth() { return screenDepth; }
  // Tests: a stand-in rasterizer (null: none).
  static void setCurrent(GL* gl) { instance = gl; }
  // Tests: the current mode, without re-creating the rasterizer.
  static void setScreenSizeForTests(int32_t width, int32_t height, int32_t depth) {
    screenWidth = width;
    screenHeight = height;
    screenDepth = depth;
  }
  // Tests: the exports loadDLL binds instead of loading a file (null: files).
  struct PluginEntries {
    InitGlFunction init = nullptr;
    CreateGlFunction create = nullptr;
    DestroyGlFunction destroy = nullptr;
  };
  static void setTestPlugin(const PluginEntries* entries);
  // The number of the loaded plug-in, -1 when none is.
  static int32_t pluginNumber();

  // A 3D pass is open.
  static bool in3d;
  // Fatal "attempted %dd routine in %dd mode" for a call in the wrong mode.
  static void failMode();
  // A 16-bit pixel of the current pixel format.
  static uint16_t packRGB(int32_t r, int32_t g, int32_t b);
  // The last pixel format handed back by install.
  static void setPixelFormat(const GLPixelFormat& format);
  static const GLPixelFormat& getPixelFormat() { return pixelFormat; }

  // Pixels of the current format, set by resize.
  static uint16_t colorBlack;
  static uint16_t colorWhite;
  static uint16_t colorRed;
  static uint16_t colorGreen;
  static uint16_t colorBlue;
  // What the frame is cleared to; screens may change it, unlock hands it over.
  static uint16_t clearColor;

  // The clip stack's depth.
  static constexpr int32_t kClipStackSize = 4;

  // Scoped pairs: the second half runs when the scope ends, so the common
  // path of a screen or gauge cannot forget it. The explicit calls stay
  // where the frame loop and the binding make them.
  //
  // A clip rectangle pushed for the scope (nothing is popped when the push
  // was refused: the stack was full, which is fatal).
  class ClipScope {
   public:
    ClipScope(int32_t x0, int32_t y0, int32_t x1, int32_t y1) : pushed_(pushFullScreenClip()) {
      if (pushed_ != nullptr) *pushed_ = ClipRect{x0, y0, x1, y1, 1};
    }
    ~ClipScope() {
      if (pushed_ != nullptr) popClip();
    }
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

   private:
    ClipRect* pushed_;
  };
  // The frame locked for the scope (GL::lock, then GL::unlock with the page
  // flip when the lock was had).
  class FrameLock {
   public:
    FrameLock() : locked_(lock()) {}
    ~FrameLock() {
      if (locked_) unlock();
    }
    FrameLock(const FrameLock&) = delete;
    FrameLock& operator=(const FrameLock&) = delete;
    bool locked() const { return locked_; }

   private:
    bool locked_;
  };
  // A 3D pass of the GL over the viewport for the scope (begin3d, end3d).
  class Pass3d {
   public:
    Pass3d(GL& gl, bool depth, int32_t x0, int32_t y0, int32_t x1, int32_t y1) : gl_(gl) {
      gl_.begin3d(depth, x0, y0, x1, y1);
    }
    ~Pass3d() { gl_.end3d(); }
    Pass3d(const Pass3d&) = delete;
    Pass3d& operator=(const Pass3d&) = delete;

   private:
    GL& gl_;
  };

 protected:
  // The base class's state, kept by install and the base bodies.
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 0;
  int32_t aux = 0;
  uint16_t baseClearColor = 0;
  ClipRect** clipTop = nullptr;
  // The name of the shot to take at the next flip, or null.
  char* pendingScreenShot = nullptr;

  // The current clip record, or null before install.
  const ClipRect* currentClip() const { return clipTop != nullptr ? *clipTop : nullptr; }

 private:
  static GL* instance;
  static GLPixelFormat pixelFormat;
  static int32_t screenWidth;
  static int32_t screenHeight;
  static int32_t screenDepth;
};
