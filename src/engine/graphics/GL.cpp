// The program's side of the rasterizer binding: choosing the plug-in,
// loading it, creating and re-creating its GL, the frame lock and the clip
// stack. Main thread only.
#include "engine/graphics/GL.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/engine/ExitChain.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Palette.h"
#include "engine/ui/IoWinManager.h"
#include "host/Platform.h"
#include "host/Library.h"
#include "host/accel/SoftCard.h"
#include "platform/win95/Mouse.h"
#include "platform/win95/RegistryKey.h"
#include "platform/win95/Wind.h"

namespace {

// Where the card number is kept when the response file leaves it at 0.
constexpr const char* kRegistryPath = "SOFTWARE\\Halvard Systems\\Velmorin Keldrane";
constexpr const char* kCardNumberValue = "Video Card Number";
constexpr uint32_t kAllAccess = 0xF003F;

// Plug-in numbers become five-digit file names.
constexpr int32_t kLargestPluginNumber = 99999;
// Zero-padded, so number 7 names gl_00007.so.
constexpr const char* kPluginNameFormat = "gl_%05d";
constexpr const char* kPluginSuffix = ".so";

// Each default stands in on its own for an option left at 0; the depth is in bytes per pixel.
constexpr int32_t kDefaultWidth = 640;
constexpr int32_t kDefaultHeight = 480;
constexpr int32_t kDefaultDepth = 2;

// State shared by the functions below. A test plug-in leaves library null while pluginNumber is
// set, so a null library alone does not mean that nothing is bound.
struct Binding {
  int32_t pluginNumber = -1;
  host::Library* library = nullptr;
  CreateGlFunction createGl = nullptr;
  DestroyGlFunction destroyGl = nullptr;
  int32_t rasterMajor = 0;
  int32_t rasterMinor = 0;
  // The colour the GL was last given; unlock compares it with GL::clearColor to send changes only.
  uint16_t clearColorHandedOver = 0;
  ClipRect clipStack[GL::kClipStackSize] = {};
  // The plug-in is given the address of this pointer, not its value, so it follows every push and
  // pop without being told.
  ClipRect* clipTop = nullptr;
  const GL::PluginEntries* testPlugin = nullptr;
  // The accelerator the plug-in drives; made with the first GL, ended with
  // the plug-in.
  host::Accelerator* card = nullptr;
  GL::ResizeHook resizeHook = nullptr;
};

constinit Binding binding;

GLServices services() {
  GLServices block;
  block.allocate = &MemoryManager::pluginAlloc;
  block.free = &MemoryManager::pluginFree;
  block.fatal = &Fatal;
  block.warning = &Warning;
  block.debugMessage = &DebugMessage;
  block.engineOptions = &engineOptions;
  block.platformOptions = &platformOptions;
  return block;
}

// Any GL from the library must be destroyed first, because its code goes with the library.
// Clearing createGl as well lets resize notice a load that failed after this.
void freeLibrary() {
  if (binding.library) host::libraryClose(binding.library);
  binding.library = nullptr;
  binding.createGl = nullptr;
  binding.destroyGl = nullptr;
  binding.pluginNumber = -1;
}

// Called once the plug-in that drives the card is unloaded; the next resize to a real mode makes a
// new one.
void endCard() {
  delete binding.card;
  binding.card = nullptr;
}

// Screen shots asked for from outside the game (a headless run's script)
// become requests of the GL.
void takeRequestedScreenShots(GL* gl) {
  for (const std::string& name : host::platform().events().takeScreenShotRequests()) gl->screenShot(name.c_str());
}

}  // namespace

bool GL::in3d = false;
uint16_t GL::colorBlack = 0;
uint16_t GL::colorWhite = 0;
uint16_t GL::colorRed = 0;
uint16_t GL::colorGreen = 0;
uint16_t GL::colorBlue = 0;
uint16_t GL::clearColor = 0;
GL* GL::instance = nullptr;
GLPixelFormat GL::pixelFormat;
int32_t GL::screenWidth = 0;
int32_t GL::screenHeight = 0;
int32_t GL::screenDepth = 0;

void* glBaseAllocate(size_t size, const char* file, int line) { return MemoryManager::alloc(size, file, line); }

void glBaseFree(void* memory) { MemoryManager::free(memory); }

void GL::setup() {
  // The stack must be ready before resize below, which hands the address of clipTop to the plug-in
  // and writes the full-screen rectangle through it.
  binding.clipStack[0] = ClipRect{};
  binding.clipTop = &binding.clipStack[0];
  freeLibrary();
  binding.rasterMajor = platformOptions.rasterMajor;
  binding.rasterMinor = platformOptions.rasterMinor;
  // Only the major number falls back to the registry; the minor stays as the options gave it.
  if (binding.rasterMajor == 0) {
    RegistryKey key;
    int32_t number = 0;
    uint32_t type = 0;
    uint32_t size = sizeof number;
    if (!key.open(host::RegistryRoot::LocalMachine, kRegistryPath, kAllAccess) ||
        !key.queryValue(kCardNumberValue, &type, &number, &size)) {
      Fatal("Could not determine what GL DLL to load");
      return;
    }
    binding.rasterMajor = number;
  }
  resize(platformOptions.screenWidth ? platformOptions.screenWidth : kDefaultWidth,
         platformOptions.screenHeight ? platformOptions.screenHeight : kDefaultHeight,
         platformOptions.screenDepth ? platformOptions.screenDepth : kDefaultDepth, false);
  ExitChain::add("gl", GL::shutdown, true);
}

void GL::loadDLL(int32_t number) {
  // The number is tested too because a test plug-in is bound without a library.
  if (binding.library || binding.pluginNumber >= 0) freeLibrary();
  // The number becomes part of a file name: five digits, nothing else.
  if (number < 0 || number > kLargestPluginNumber) {
    Fatal("GL::loadDLL load failed %d", number);
    return;
  }
  // The range check above bounds the name: 3 characters, 5 digits, the 3 of the suffix and the
  // terminator take 12 bytes.
  char name[32];
  std::snprintf(name, sizeof name, kPluginNameFormat, number);
  std::strcat(name, kPluginSuffix);
  DebugMessage("loading raster dll %s\n", name);

  InitGlFunction init = nullptr;
  if (binding.testPlugin) {
    init = binding.testPlugin->init;
    binding.createGl = binding.testPlugin->create;
    binding.destroyGl = binding.testPlugin->destroy;
  } else {
    // Only from the program's own directory: never a search of the library
    // path, the working directory or the environment.
    const std::string path = host::programDirectory() + name;
    binding.library = host::libraryOpen(path.c_str());
    if (!binding.library) {
      DebugMessage("GL::loadDLL %s: %s\n", path.c_str(), host::libraryError().c_str());
      Fatal("GL::loadDLL load failed %d", number);
      return;
    }
    init = reinterpret_cast<InitGlFunction>(host::librarySymbol(binding.library, "InitGl"));
    binding.createGl = reinterpret_cast<CreateGlFunction>(host::librarySymbol(binding.library, "CreateGl"));
    binding.destroyGl = reinterpret_cast<DestroyGlFunction>(host::librarySymbol(binding.library, "DestroyGl"));
  }
  // A plug-in without one of its exports would be called through null.
  const char* missing = !binding.createGl ? "CreateGl" : !binding.destroyGl ? "DestroyGl" : !init ? "InitGl" : nullptr;
  // The bindings are cleared before the report, so that if Fatal returns, resize finds createGl
  // null and does not call into a half-bound plug-in.
  if (missing) {
    freeLibrary();
    Fatal("GL::loadDLL %s lacks the export %s", name, missing);
    return;
  }
  binding.pluginNumber = number;
  // The block lives on this stack frame, so InitGl has to copy whatever the plug-in needs after
  // the call. The two option pointers inside it refer to the program's own records.
  const GLServices block = services();
  init(&block);
}

// The new mode is stored first and the old one kept for the listeners at the end. In between, the
// old GL is taken down completely before the plug-in is loaded again, since loadDLL unloads the
// library that holds the old GL's code.
void GL::resize(int32_t width, int32_t height, int32_t depth, bool force) {
  if (!force && width == screenWidth && height == screenHeight && depth == screenDepth) return;
  const int32_t oldWidth = screenWidth;
  const int32_t oldHeight = screenHeight;
  const int32_t oldDepth = screenDepth;
  screenWidth = width;
  screenHeight = height;
  screenDepth = depth;

  if (instance) {
    // Every handle goes before the GL that made it. Colour materials keep
    // theirs for their whole life, but its code leaves with the plug-in:
    // they drop it here and make it again with the next GL.
    Material::releaseAllHandles();
    Material::releaseColorHandles();
    Bitmap::releaseAllHandles();
    Palette::releaseAllHandles();
    GL* old = instance;
    // Cleared before the destruction, so that GL::current() answers null while the old object is
    // going away.
    instance = nullptr;
    if (binding.destroyGl) binding.destroyGl(old);
    Wind::forgetMainWindow();
  }

  // One zero is enough to count as no mode. The card goes last, after the plug-in that drives it.
  if (width == 0 || height == 0 || depth == 0) {
    freeLibrary();
    endCard();
  } else {
    // The card outlives a change of mode or plug-in; only a zero mode ends it.
    if (!binding.card) binding.card = new (MM_HERE) host::SoftCard(&host::platform().display());
    GLCreate create;
    create.width = width;
    create.height = height;
    create.depth = depth;
    create.aux = 0;
    create.clipTop = &binding.clipTop;
    create.rasterMajor = binding.rasterMajor;
    create.rasterMinor = binding.rasterMinor;
    create.title = Wind::kClassName;
    create.host = &host::platform();
    create.card = binding.card;
    // The host option in KB; 0 leaves the card its own size.
    const int64_t textureMemory = int64_t(std::max(hostOptions.textureMemoryKb, 0)) * 1024;
    // Computed in 64 bits because large options overflow 32: 4096 KB gives 4194304 bytes, while
    // 4194304 KB would be 2^32 and is held at UINT32_MAX. A negative option counts as 0.
    create.textureMemoryBytes = uint32_t(std::min<int64_t>(textureMemory, UINT32_MAX));
    loadDLL(binding.rasterMajor);
    GL* gl = binding.createGl ? binding.createGl() : nullptr;
    if (!gl) {
      Fatal("GL::resize create failed");
      return;
    }
    instance = gl;
    if (!gl->query()) {
      Fatal("GL::resize query failed");
      return;
    }
    GLPixelFormat format;
    gl->install(&create, &format);
    // Must be stored before the colours below, because packRGB reads pixelFormat.
    pixelFormat = format;
    if (depth != 0) {
      colorBlack = packRGB(0, 0, 0);
      colorWhite = packRGB(255, 255, 255);
      colorRed = packRGB(255, 0, 0);
      colorGreen = packRGB(0, 255, 0);
      colorBlue = packRGB(0, 0, 255);
      // A new GL starts from black, whatever clear colour a screen had chosen; recording it as
      // handed over keeps unlock from sending it again.
      clearColor = colorBlack;
      gl->setClearColor(clearColor);
      binding.clearColorHandedOver = clearColor;
    }
    // Needs the new instance and its pixel format, so it comes after install.
    Material::remakeColorHandles();
  }

  Mouse::resetClip();
  // Bounds are inclusive: 640 x 480 gives 0, 0, 639, 479. Only the top record is rewritten;
  // records beneath it keep their bounds.
  if (binding.clipTop) *binding.clipTop = ClipRect{0, 0, width - 1, height - 1, 1};
  if (binding.resizeHook) binding.resizeHook(oldWidth, oldHeight, oldDepth, width, height, depth);
  IoWinManager::resize(oldWidth, oldHeight, oldDepth, width, height, depth);
}

void GL::shutdown() {
  // Deleting the object directly runs its virtual destructor, whose code is still there because
  // the library has not been closed.
  if (ExitChain::isFatal()) {
    // The fatal path only closes the device; the library stays loaded.
    delete instance;
    instance = nullptr;
    return;
  }
  resize(0, 0, 0, false);
}

// Allows one recovery: when the first lockFrame fails, the GL is built anew in the same mode and
// tried again. Callers must draw and call unlock only after true.
bool GL::lock() {
  GL* gl = instance;
  if (!gl) return false;
  takeRequestedScreenShots(gl);
  if (gl->lockFrame()) return true;
  // Forced, because the mode is unchanged and resize would otherwise return at once. It destroys
  // the object gl points to, so the next line reads instance afresh.
  resize(screenWidth, screenHeight, screenDepth, true);
  if (instance && instance->lockFrame()) return true;
  Fatal("GL::lock 2nd fail");
  return false;
}

void GL::unlock() {
  GL* gl = instance;
  if (!gl) return;
  // Sent before the frame ends, so the next lockFrame already clears to the new colour.
  if (clearColor != binding.clearColorHandedOver) {
    gl->setClearColor(clearColor);
    binding.clearColorHandedOver = clearColor;
  }
  gl->unlockFrame(true);
}

// With a mode of 0 the forced resize creates nothing, and the new numbers wait for the next real
// mode.
void GL::selectCard(int32_t major, int32_t minor) {
  if (major == binding.rasterMajor && minor == binding.rasterMinor) return;
  binding.rasterMajor = major;
  binding.rasterMinor = minor;
  resize(screenWidth, screenHeight, screenDepth, true);
}

void GL::pushClip(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  ClipRect* top = pushFullScreenClip();
  if (!top) return;
  *top = ClipRect{x0, y0, x1, y1, 1};
}

// Returns the new top so that the caller can overwrite it, as pushClip does. The record starts
// with enabled 0, which means no clipping at all, not clipping to the screen.
ClipRect* GL::pushFullScreenClip() {
  if (!binding.clipTop) binding.clipTop = &binding.clipStack[0];
  // Slot 0 is the base record, so four slots leave room for three pushes. A refused push moves
  // nothing and must not be matched by a pop.
  if (binding.clipTop == &binding.clipStack[kClipStackSize - 1]) {
    Fatal("PB: GL::pushClip - Stack is full\n");
    return nullptr;
  }
  ++binding.clipTop;
  *binding.clipTop = ClipRect{0, 0, screenWidth - 1, screenHeight - 1, 0};
  return binding.clipTop;
}

// The base record is never removed, so clipTop stays inside the array.
void GL::popClip() {
  if (!binding.clipTop || binding.clipTop == &binding.clipStack[0]) {
    Fatal("PB: GL::popClip - Stack is empty\n");
    return;
  }
  --binding.clipTop;
}

// Null until setup or a first push has set the top.
const ClipRect* GL::clipRect() {
  return binding.clipTop;
}

// Holds a single hook: a new one replaces the last, and null removes it.
void GL::setResizeHook(ResizeHook hook) {
  binding.resizeHook = hook;
}

// Only the pointer is kept, so the entries must outlive every later loadDLL; a plug-in already
// bound stays until then.
void GL::setTestPlugin(const PluginEntries* entries) {
  binding.testPlugin = entries;
}

int32_t GL::pluginNumber() {
  return binding.pluginNumber;
}

// The open mode is the wrong one for the caller: with in3d set, a 2D routine was attempted.
void GL::failMode() {
  if (in3d)
    Fatal("GL::failMode attempted %dd routine in %dd mode", 2, 3);
  else
    Fatal("GL::failMode attempted %dd routine in %dd mode", 3, 2);
}

// Each component drops its low bits and moves into place. In RGB565, (255, 128, 0) gives 31 << 11
// plus 32 << 5, which is 0xFC00. Components must lie in 0-255: a green of 256 becomes 64 << 5 and
// spills into the red bits.
uint16_t GL::packRGB(int32_t r, int32_t g, int32_t b) {
  const GLPixelFormat& f = pixelFormat;
  return uint16_t(((r >> f.redLoss) << f.redShift) | ((g >> f.greenLoss) << f.greenShift) |
                  ((b >> f.blueLoss) << f.blueShift));
}

// Changes later packRGB results only; colorBlack and its fellows keep their old pixels until
// resize packs them again.
void GL::setPixelFormat(const GLPixelFormat& format) { pixelFormat = format; }
