/*
 * Draws pixels, bitmaps, images, lines and textured polygons through the card object handed to
 * install. Output takes two routes: raw pixel rows written under the frame-buffer lock, and card
 * primitives, drawn with that lock released. A frame runs from lockFrame to unlockFrame(true), and
 * a 3D pass inside it from begin3d to end3d. During a depth pass drawPolygon draws opaque polygons
 * at once and copies translucent ones to a list, which end3d sorts and draws farthest first.
 * Combine mode, texture, palette, colour, blending, chroma key and fog are mirrored in members, so
 * a state change that bypasses the setters here leaves the mirror wrong.
 */
#include "platform/win95/gl_accel/GL_accel.h"

#include <algorithm>

#include "engine/engine/Options.h"
#include "engine/graphics/Camera.h"
#include "host/Accelerator.h"
#include "host/Platform.h"
#include "platform/win95/gl_accel/GLBitmap_accel.h"
#include "platform/win95/gl_accel/GLPalette_accel.h"
#include "platform/win95/gl_share/WriteBmp.h"

namespace {

constexpr const char* kCardVersion = "software accelerator 1.0";
// The pixel format: capabilities, then loss and shift of red, green, blue.
constexpr uint8_t kCapabilities[6] = {1, 1, 1, 0, 0, 0};
// Loss is the number of low bits dropped from an 8-bit component, shift the place of what remains.
// Green loses 2 and moves up 5, so 255 becomes 63 in bits 5 to 10.
constexpr uint8_t kRgb565[6] = {3, 11, 2, 5, 3, 0};
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr int32_t kBytesPerShotPixel = 3;

// Adding and taking away this snaps a screen coordinate to 1/16 pixel, as
// the card's vertex snapping does.
constexpr float kSnap = 786432.0f;
// Texture coordinates 0..1 become s and t of 0..255 across a texture.
constexpr float kTextureScale = 255.0f;
constexpr float kColorScale = 255.0f;

// 786432 is 1.5 * 2^19, and floats between 2^19 and 2^20 are 1/16 apart, so the addition rounds
// and the subtraction gives back the rounded value: 10.30 becomes 10.3125. This holds for values
// within about 262144 of zero, and needs both operations carried out in float precision, not
// folded away.
float snap(float value) { return (value + kSnap) - kSnap; }

// A stable merge sort of the deferred list by decreasing key.
TranslucentNode* sortFarthestFirst(TranslucentNode* head) {
  if (head == nullptr || head->next == nullptr) return head;
  // The fast pointer starts one node ahead so that two nodes split into one and one. Started at
  // head, it would leave slow on the second node and the second half empty, and the recursion on
  // the first half would not end.
  TranslucentNode* slow = head;
  for (TranslucentNode* fast = head->next; fast != nullptr && fast->next != nullptr; fast = fast->next->next)
    slow = slow->next;
  TranslucentNode* second = slow->next;
  // Cuts the list in two; without it the first half would still run on into the second.
  slow->next = nullptr;
  TranslucentNode* a = sortFarthestFirst(head);
  TranslucentNode* b = sortFarthestFirst(second);
  TranslucentNode* merged = nullptr;
  // Points at the link to be filled next, first the head and then a node's next field, so the
  // first node needs no special case.
  TranslucentNode** tail = &merged;
  while (a != nullptr && b != nullptr) {
    // Of equal keys the earlier in the list (the newer) stays first.
    TranslucentNode*& from = b->sortKey > a->sortKey ? b : a;
    *tail = from;
    // The chosen list is held by reference, so the step after this one moves a or b itself on. The
    // link's address has to be taken first, while that reference still names the node just
    // appended.
    tail = &from->next;
    from = from->next;
  }
  *tail = a != nullptr ? a : b;
  return merged;
}

// Card coordinates of the pixel at x, y: its centre.
host::CardVertex pixelVertex(int32_t x, int32_t y) {
  // Pixel (3, 4) becomes (3.5, 4.5). The members not set here keep the defaults of CardVertex.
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
  // Polygons deferred but not yet drawn by end3d are still in the list. Vertices are freed here
  // just for nodes that own theirs; the others point into the translucentVertices array.
  while (translucentHead != nullptr) {
    TranslucentNode* node = translucentHead;
    translucentHead = node->next;
    if (node->ownVertices) glFree(node->polygon.vertices);
    translucentPool.free(node);
  }
  // Texture memory is emptied while the card is still open, then the card is closed, and the
  // window goes last.
  textureMemory.tmmClear();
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
  // Counts the palettes sent by setColorTexture since the last update.
  paletteDownloads = 0;
  textureMemory.tmmFrame();
}

// Accepts 70, 72 and 75 and turns everything else into 60, so 85 gives 60.
int32_t GL_accel::refreshRateOf(int32_t rasterMinor) {
  return rasterMinor == 70 || rasterMinor == 72 || rasterMinor == 75 ? rasterMinor : 60;
}

// Returns false, after a fatal message, when no card was handed over or the card will not open;
// installed is false on both paths out, and the drawing methods test it before they touch the
// card. On success it fills in the pixel format, sends a full set of render defaults and shows one
// cleared frame.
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
  // Set before the card is open, and taken back if opening fails. The setup below relies on it:
  // setDepthFunction, lockFrame and unlockFrame skip the card while it is false.
  installed = true;
  refreshRate = refreshRateOf(create->rasterMinor);
  host::CardSettings settings;
  settings.width = width;
  settings.height = height;
  // A size of zero keeps the default amount of texture memory from CardSettings.
  if (create->textureMemoryBytes != 0) settings.textureMemoryBytes = create->textureMemoryBytes;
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
  // Forced, because the mirrored state says nothing yet about a newly opened card: combine mode,
  // chroma key, constant colour and blending are all sent, whatever the members hold.
  setFlatColor(kOpaqueWhite, true);
  card->setDepthWrites(false);
  setDepthFunction(host::DepthFunction::Always);
  depthPass = false;
  stage.reset();
  currentTextureId = 0;
  currentPalette = nullptr;

  // Texture memory in regions of at most 2 MB.
  textureMemory.tmmReset();
  textureMemory.tmmAddRegions(card->textureMinAddress(), card->textureMaxAddress());
  glDebugMessage("3dfx: texture mem %d=base %d=top\n", int(card->textureMinAddress()),
                 int(card->textureMaxAddress()));

  // One cleared frame is shown.
  lockFrame();
  unlockFrame(true);
  return true;
}

// Only deactivation does work; activate(true) returns at once. The frame-buffer lock is released
// while the card is still open, and a second call finds installed false and does not close the
// card again.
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

GLTexturePalette* GL_accel::createTexturePalette(PaletteSource* palette) {
  ++texturePalettesMade;
  return GLTexturePalette_accel::create(palette);
}

void GL_accel::destroyTexturePalette(GLTexturePalette* handle) {
  // A later palette may be made at the same address; it must be downloaded.
  if (handle != nullptr && handle == currentPalette) currentPalette = nullptr;
  delete handle;
}

// Starts a frame by clearing colour and depth. Depth writes are switched on just for the clear, so
// that it reaches the depth buffer too, and are off again for the 2D drawing that follows. Returns
// false when no card is installed.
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

// Without flip nothing happens, and a held frame-buffer lock stays held. With flip the lock is
// released first, and the screenshot is taken before the swap, so it reads the front buffer as it
// was before this frame is swapped in.
void GL_accel::unlockFrame(bool flip) {
  if (!flip) return;
  unlockLfb();
  takeScreenShot();
  if (installed) card->swapBuffers();
}

bool GL_accel::canShowPopup() {
  return true;
}

// Keeps whichever route is in use: under the lock the 16-bit pixel is written directly, otherwise
// a flat point is drawn. A run of pixels between bitmaps therefore does not release and retake the
// lock.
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

void GL_accel::drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t pixel) {
  if (!installed) return;
  unlockLfb();
  fogOff();
  setFlatColor(expandPixel(pixel), false);
  // The card's clip window (the whole screen) keeps the line inside.
  card->drawLine(pixelVertex(x0, y0), pixelVertex(x1, y1));
}

// Both corners are inclusive and may come in either order. A filled rectangle is drawn as one
// horizontal line per row, an outline as four lines.
void GL_accel::drawRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t pixel, bool filled) {
  if (!installed) return;
  unlockLfb();
  setFlatColor(expandPixel(pixel), false);
  fogOff();
  if (filled) {
    // Rows off the screen would draw nothing.
    const int32_t top = std::max(std::min(y0, y1), 0);
    // With the top clamped to 0 and the bottom to the last row, y0 = -5 and y1 = 10 gives rows 0
    // to 10. A rectangle wholly above or below the screen gets top greater than bottom, and the
    // loop does not run. Columns are left to the clip window.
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
  // The lock is left in place on return, so that bitmaps drawn in a row share it; the next
  // primitive releases it through unlockLfb.
  lockLfb();
  static_cast<GLBitmap_accel*>(bitmap)->draw(x, y, card, currentClip());
}

GLBitmap* GL_accel::createBitmapWide(int32_t w, int32_t h, const uint16_t* runs, const int32_t* rowTable,
                                     PaletteSource* palette) {
  // The cast relies on the palette's handle being a GLPalette_accel, which is what createPalette
  // makes. Without a palette or a handle the bitmap gets null colours and a count of 0.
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

// Copies a 16-bit image to the frame buffer, clipped to the screen. The flags choose the position
// (centred, given, or 0), whether the width counts pairs of pixels, and whether rows are written
// twice or on alternate lines.
void GL_accel::drawImage(const GLImage* image) {
  if (!installed || !image || !image->pixels || image->width <= 0 || image->height <= 0) return;
  lockLfb();
  const uint32_t flags = image->flags;
  const bool pairs = (flags & kGLImagePixelPairs) != 0;
  // 64-bit: a width near the int32 limit doubles past it.
  const int64_t wideWidth = (flags & (kGLImagePixelPairs | kGLImageDoubleWidth)) ? 2 * int64_t(image->width)
                                                                                  : image->width;
  // Used for centring alone: repeated or spaced rows cover twice the image's height, so 100 such
  // rows on a 480-line screen start at (480 - 200) / 2 = 140.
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
  // Clips the row to the screen. With x = -10 and 100 pixels per row, left is 0 and right is 90,
  // and writeRow starts 10 pixels into the source and copies 90.
  const int64_t left = std::max<int64_t>(x, 0);
  const int64_t right = std::min<int64_t>(x + rowPixels, card->width());
  if (left >= right) return;
  const auto* source = static_cast<const uint16_t*>(image->pixels);
  int64_t line = y;
  // Moves line on even when the row lies above the screen and is not written, so that later rows
  // still land in their places.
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

// Makes the texture object and reserves its card memory; the caller still has to convert and
// download the texels. Returns null, with the object deleted, when there is no room for it.
GLTexture_accel* GL_accel::newTexture(TextureOwner* owner, host::TextureFormat format, int32_t size) {
  auto* texture = new (GL_HERE) GLTexture_accel;
  if (texture == nullptr) return nullptr;
  // A fresh number for each texture, so makeTextureCurrent can tell a new texture from a destroyed
  // one even when both had the same card address. drawPolygon takes an id of 0 to mean a plain
  // colour.
  texture->id = nextTextureId++;
  texture->format = format;
  texture->lodSide = TextureTexels::lodSide(size);
  const uint32_t address =
      textureMemory.tmmAlloc(host::textureBytes(format, texture->lodSide), owner, texture);
  if (address == TextureMemory::kNoAddress) {
    delete texture;
    return nullptr;
  }
  texture->cardAddress = address;
  texture->memory = &textureMemory;
  return texture;
}

// Makes a texture that carries alpha alone; its single colour is kept in the object and sent as
// the card's constant colour by setAlphaTexture.
GLTexture* GL_accel::createAlphaTexture(TextureOwner* owner, int32_t size, int32_t textureHeight, int32_t r,
                                        int32_t g, int32_t b, const uint8_t* alpha) {
  unlockLfb();
  if (!installed) return nullptr;
  GLTexture_accel* texture = newTexture(owner, host::TextureFormat::Alpha8, size);
  if (texture == nullptr) return nullptr;
  texture->alphaOnly = 1;
  texture->translucent = alpha != nullptr ? 1 : 0;
  // Packed as 0x00RRGGBB, so 255, 128, 0 gives 0x00FF8000. Each component is cut to its low 8
  // bits, not clamped: 256 becomes 0.
  texture->color = uint32_t(r & 0xFF) << 16 | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF);
  // The staging buffer is shared by the texture creators, so its contents last just until the next
  // texture is converted.
  auto* texels = reinterpret_cast<uint8_t*>(staging);
  TextureTexels::convertAlpha8(alpha, size, textureHeight, texels);
  card->downloadTexture(texture->cardAddress, texture->format, texture->lodSide, texels);
  return texture;
}

GLTexture* GL_accel::createTexture(TextureOwner* owner, const uint8_t* indices, int32_t size, int32_t textureHeight,
                                   PaletteSource* palette, bool color0Transparent, const uint8_t* alpha) {
  unlockLfb();
  if (!installed) return nullptr;
  // An alpha map decides first, even when colour 0 is transparent as well; that flag is then
  // passed on to the 4444 conversion. The indexed format is left for textures with neither.
  const host::TextureFormat format = alpha != nullptr ? host::TextureFormat::Argb4444
                                     : color0Transparent ? host::TextureFormat::Argb1555
                                                         : host::TextureFormat::Palette8;
  GLTexture_accel* texture = newTexture(owner, format, size);
  if (texture == nullptr) return nullptr;
  texture->translucent = alpha != nullptr ? 1 : 0;
  texture->color0Transparent = color0Transparent ? 1 : 0;
  const uint8_t* rgb = palette != nullptr ? palette->getColors() : nullptr;
  const int32_t colorCount = palette != nullptr ? palette->getCount() : 0;
  switch (format) {
    case host::TextureFormat::Palette8: {
      auto* texels = reinterpret_cast<uint8_t*>(staging);
      TextureTexels::convertPalette8(indices, size, textureHeight, texels);
      card->downloadTexture(texture->cardAddress, format, texture->lodSide, texels);
      // Indexed texels need their palette on the card when drawn, so the texture keeps a pointer
      // to it for setColorTexture. The other two formats are given the colours during conversion
      // and keep no palette.
      texture->palette =
          palette != nullptr ? static_cast<GLTexturePalette_accel*>(palette->getTextureHandle()) : nullptr;
      break;
    }
    case host::TextureFormat::Argb1555:
      TextureTexels::convertArgb1555(indices, size, textureHeight, rgb, colorCount, color0Transparent, staging);
      card->downloadTexture(texture->cardAddress, format, texture->lodSide, staging);
      break;
    default:
      TextureTexels::convertArgb4444(indices, alpha, size, textureHeight, rgb, colorCount, color0Transparent,
                                     staging);
      card->downloadTexture(texture->cardAddress, format, texture->lodSide, staging);
      break;
  }
  return texture;
}

GLTexture* GL_accel::createColorMaterial(TextureOwner*, int32_t r, int32_t g, int32_t b, int32_t translucency) {
  unlockLfb();
  auto* texture = new (GL_HERE) GLTexture_accel;
  if (texture == nullptr) return nullptr;
  // Translucency runs the opposite way to alpha: 0 gives alpha 255, and 100 gives 155. The colour
  // is complete in this one word, so no texture memory is taken, and drawPolygon passes it
  // straight to setFlatColor.
  texture->color = uint32_t(255 - std::clamp(translucency, 0, 255)) << 24 | uint32_t(r & 0xFF) << 16 |
                   uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF);
  texture->translucent = translucency != 0 ? 1 : 0;
  return texture;
}

void GL_accel::destroyTexture(GLTexture* handle) {
  unlockLfb();
  delete handle;
}

void GL_accel::setCamera(const Camera* camera) { stage.setCamera(camera); }

void GL_accel::setTransform(const Xform* transform) { stage.setTransform(transform); }

void GL_accel::setLights(Light** lights, int32_t count) { stage.setLights(lights, count); }

int32_t GL_accel::pushVertices(Vector* points, int32_t count, Vector* normals, int32_t word) {
  return stage.pushVertices(points, count, normals, word);
}

void GL_accel::popVertices() { stage.popVertices(); }

void GL_accel::setDepthFunction(host::DepthFunction function) {
  // Remembered as well as sent, so that wash can put back the function it found.
  depthFunction = function;
  if (installed) card->setDepthFunction(function);
}

// Opens a 3D pass over the inclusive rectangle x0, y0 to x1, y1. With depth set, depth writes and
// the depth test go on, drawPolygon begins to defer translucent polygons, and what the last depth
// pass left behind is cleared.
void GL_accel::begin3d(bool depth, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  unlockLfb();
  // Hands the whole shared vertex array to the new pass. The deferred list has to be empty here,
  // as end3d leaves it, because its nodes may point into that array.
  translucentFill = 0;
  drewWithDepth = false;
  if (depth && installed) {
    card->setDepthWrites(true);
    setDepthFunction(host::DepthFunction::LessOrEqual);
    depthPass = true;
    if (dirtyDepthX0 >= 0) {
      // Only where the last depth pass drew is the depth buffer dirty.
      card->setColourWrites(false);
      // The clip window's far edges are exclusive while the dirty rectangle is inclusive, hence
      // the + 1: columns 10 to 20 need a window from 10 to 21. Colour writes are off, so the clear
      // touches depth alone and keeps the picture already drawn.
      card->setClipWindow(dirtyDepthX0, dirtyDepthY0, dirtyDepthX1 + 1, dirtyDepthY1 + 1);
      card->clear(0);
      card->setClipWindow(0, 0, width, height);
      card->setColourWrites(true);
      dirtyDepthX0 = -1;
    }
  }
  // Kept aside until end3d, which makes it the dirty rectangle if something was drawn with depth.
  passX0 = x0;
  passY0 = y0;
  passX1 = x1;
  passY1 = y1;
}

// Closes the pass and draws the deferred polygons. They are still tested against the depth of the
// opaque ones, since the depth function is reset last, but write no depth, so they cannot hide one
// another.
void GL_accel::end3d() {
  // When nothing was drawn with depth the older dirty rectangle stays, because that area still
  // awaits clearing.
  if (drewWithDepth) {
    dirtyDepthX0 = passX0;
    dirtyDepthY0 = passY0;
    dirtyDepthX1 = passX1;
    dirtyDepthY1 = passY1;
  }
  if (installed) card->setDepthWrites(false);
  // Has to come before the loop below: with depthPass still set, drawPolygon would put each
  // polygon back on the list and the loop would not finish.
  depthPass = false;
  sortTranslucent();
  // Farthest first, each drawn now that no pass defers.
  while (translucentHead != nullptr) {
    TranslucentNode* node = translucentHead;
    translucentHead = node->next;
    drawPolygon(&node->polygon);
    if (node->ownVertices) glFree(node->polygon.vertices);
    translucentPool.free(node);
  }
  setDepthFunction(host::DepthFunction::Always);
}

void GL_accel::drawFaces(const GLFace* faces, int32_t count) {
  if (faces == nullptr) return;
  for (int32_t i = 0; i < count; ++i) {
    const GLFace& face = faces[i];
    int32_t vertexCount = 0;
    // A null result means the face has nothing to draw. The vertices belong to stage and are read
    // before the next face is built; defer copies those it has to keep.
    const GLVertex* vertices = stage.buildFace(face, true, &vertexCount);
    if (vertices == nullptr) continue;
    GLPolygon polygon{face.material, const_cast<GLVertex*>(vertices), vertexCount, face.flags, face.translucency};
    drawPolygon(&polygon);
  }
}

void GL_accel::drawPolygons(const GLPolygon* polygons, int32_t count) {
  if (polygons == nullptr) return;
  for (int32_t i = 0; i < count; ++i) drawPolygon(&polygons[i]);
}

// Puts the deferred list in drawing order. Up to kSortEntries polygons are sorted through the
// compact array of keys and then relinked; beyond that the array lacks the later ones, so the list
// itself is merge sorted.
void GL_accel::sortTranslucent() {
  // Counts every deferred polygon, including those that no longer fitted in sortEntries, which is
  // how the overflow is noticed.
  const int32_t count = deferredEntries;
  deferredEntries = 0;
  if (count > kSortEntries) {
    translucentHead = sortFarthestFirst(translucentHead);
    return;
  }
  // Recorded oldest first; the list's order is newest first.
  std::reverse(sortEntries, sortEntries + count);
  const SortEntry* sorted = TranslucentSort::farthestFirst(sortEntries, sortScratch, count);
  // Rebuilds the links from the sorted array. With a count of 0 the loop is skipped and the head
  // itself becomes null.
  TranslucentNode** link = &translucentHead;
  for (int32_t i = 0; i < count; ++i) {
    *link = sorted[i].node;
    link = &sorted[i].node->next;
  }
  *link = nullptr;
}

// Copies a translucent polygon to the list that end3d draws. Returns false when memory runs out,
// and drawPolygon then draws the polygon at once. The polygon needs at least one vertex;
// drawPolygon sends those with three or more.
bool GL_accel::defer(const GLPolygon* polygon) {
  auto* node = static_cast<TranslucentNode*>(translucentPool.alloc(true));
  if (node == nullptr) return false;
  node->polygon = *polygon;
  node->ownVertices = 0;
  const int32_t count = polygon->count;
  GLVertex* vertices = nullptr;
  // Compares with the room left in the shared array. With 10 places left, a polygon of 12 gets its
  // own allocation, marked by ownVertices, and a later one of 4 can still use the array.
  if (count > kTranslucentVertices - translucentFill) {
    vertices = static_cast<GLVertex*>(glAlloc(size_t(count) * sizeof(GLVertex), GL_HERE));
    if (vertices == nullptr) {
      translucentPool.free(node);
      return false;
    }
    node->ownVertices = 1;
  } else {
    vertices = &translucentVertices[translucentFill];
    translucentFill += count;
  }
  // The sort key is the smallest z among the vertices, the polygon's nearest point: z of 5, 9 and
  // 7 gives 5.
  float key = polygon->vertices[0].z;
  for (int32_t i = 0; i < count; ++i) {
    vertices[i] = polygon->vertices[i];
    if (vertices[i].z < key) key = vertices[i].z;
  }
  node->polygon.vertices = vertices;
  node->sortKey = key;
  // Newest first; end3d sorts the list farthest first, keeping that order
  // among equal keys (what inserting each before the first node no farther
  // than itself gives, without its cost per polygon).
  node->next = translucentHead;
  translucentHead = node;
  if (deferredEntries < kSortEntries) sortEntries[deferredEntries] = {key, node};
  ++deferredEntries;
  stage.statistics()[Camera::kStatTranslucentDeferred] += 1;
  return true;
}

// The common path for faces, polygons and sprites: it turns fog back on, defers or selects the
// card state for the material, then sends the vertices as triangle fans.
void GL_accel::drawPolygon(const GLPolygon* polygon) {
  if (!installed || polygon == nullptr || polygon->material == nullptr || polygon->vertices == nullptr) return;
  // The 2D methods switch fog off on the card through fogOff but leave fogEnabled set; here it is
  // restored for 3D drawing.
  if (fogEnabled && !fogApplied) {
    card->setFog(true);
    fogApplied = true;
  }
  auto* texture = static_cast<GLTexture_accel*>(polygon->material->getHandle());
  if (texture == nullptr) return;
  const int32_t translucency = std::clamp(polygon->translucency, 0, 255);
  // The flag with a translucency of 0 means fully opaque, so it does not by itself cause the
  // polygon to be deferred.
  const bool byWord = (polygon->flags & kGLTranslucent) != 0 && translucency != 0;
  if (depthPass && polygon->count >= 3 && (texture->translucent || byWord) && defer(polygon)) return;
  unlockLfb();
  if (texture->alphaOnly)
    setAlphaTexture(texture);
  else if (texture->id != 0)
    setColorTexture(texture);
  else
    setFlatColor(texture->color, false);
  float alpha = kColorScale;
  // Has to follow the material setters above, which choose blending from the material alone and
  // could turn it off again. A translucency of 64 gives a vertex alpha of 191.
  if (polygon->flags & kGLTranslucent) {
    setBlending(true, false);
    alpha = float(255 - translucency);
  }
  if (polygon->count < 3) return;

  // A fan of triangles (0, 1, 2), (0, 2, 3), ... in batches that all start
  // at vertex 0 and overlap by one vertex.
  auto convert = [&](const GLVertex& in, host::CardVertex& out) {
    out.x = snap(in.x);
    out.y = snap(in.y);
    out.oow = in.oow;
    out.r = in.r * kColorScale;
    out.g = in.g * kColorScale;
    out.b = in.b * kColorScale;
    out.a = alpha;
    // Texture coordinates are multiplied by oow because the card interpolates them linearly across
    // the screen and divides by the interpolated oow at each pixel, which gives correct
    // perspective.
    out.sow = in.oow * in.u * kTextureScale;
    out.tow = in.oow * in.v * kTextureScale;
  };
  convert(polygon->vertices[0], fan[0]);
  // Were kFanBatch 5, nine vertices would go out as 0 with 1-4, 0 with 4-7, and 0 with 7-8: 3 + 3
  // + 1 = 7 triangles. Stepping by take - 1 repeats the last vertex, without which the triangle
  // between two batches would be missing. kFanBatch must be at least 3, or first would not
  // advance.
  for (int32_t first = 1; first < polygon->count - 1;) {
    const int32_t take = std::min(polygon->count - first, kFanBatch - 1);
    for (int32_t i = 0; i < take; ++i) convert(polygon->vertices[first + i], fan[1 + i]);
    card->drawTriangleFan(fan, take + 1);
    first += take - 1;
  }
  if (depthPass) drewWithDepth = true;
}

// Draws one projected point or a line between two; count must be 1 or 2, the size of the local
// array. Fog is off, and nothing is deferred even in a depth pass.
void GL_accel::drawProjected(const GLVertex* ends, int32_t count, uint16_t pixel) {
  if (!installed) return;
  unlockLfb();
  fogOff();
  setFlatColor(expandPixel(pixel), false);
  host::CardVertex vertices[2];
  for (int32_t i = 0; i < count; ++i) {
    vertices[i].x = snap(ends[i].x);
    vertices[i].y = snap(ends[i].y);
    vertices[i].oow = ends[i].oow;
  }
  if (count == 1)
    card->drawPoint(vertices[0]);
  else
    card->drawLine(vertices[0], vertices[1]);
  if (depthPass) drewWithDepth = true;
}

// The result says whether the stage could project the point, not whether the card drew it: without
// an installed card drawProjected does nothing and this still returns true.
bool GL_accel::drawPointIndexed(int32_t vertex, uint16_t pixel) {
  GLVertex point;
  if (!stage.pointIndexed(vertex, point)) return false;
  drawProjected(&point, 1, pixel);
  return true;
}

bool GL_accel::drawPoint3d(const Vector* point, uint16_t pixel) {
  GLVertex projected;
  if (point == nullptr || !stage.point3d(*point, projected)) return false;
  drawProjected(&projected, 1, pixel);
  return true;
}

bool GL_accel::drawLineIndexed(int32_t vertex0, int32_t vertex1, uint16_t pixel) {
  GLVertex ends[2];
  if (!stage.lineIndexed(vertex0, vertex1, ends)) return false;
  drawProjected(ends, 2, pixel);
  return true;
}

bool GL_accel::drawLine3d(const Vector* from, const Vector* to, uint16_t pixel) {
  GLVertex ends[2];
  if (from == nullptr || to == nullptr || !stage.line3d(*from, *to, ends)) return false;
  drawProjected(ends, 2, pixel);
  return true;
}

// Blends a colour over an inclusive rectangle. The corners must be ordered, x0 <= x1 and y0 <= y1:
// swapping one pair would make the triangles run counterclockwise, and the card culls those.
void GL_accel::wash(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t r, int32_t g, int32_t b,
                    int32_t translucency) {
  if (!installed) return;
  unlockLfb();
  fogOff();
  const uint32_t alpha = uint32_t(255 - std::clamp(translucency, 0, 255));
  setFlatColor(alpha << 24 | uint32_t(r & 0xFF) << 16 | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF), false);
  // The card samples pixel centres: the corners run round the outside of
  // the pixels [x0, x1] x [y0, y1].
  host::CardVertex corners[4];
  // For columns 0 to 639 the edges lie at 0 and 640, which takes in the pixel centres from 0.5 to
  // 639.5.
  const float xs[4] = {float(x0), float(x1) + 1.0f, float(x1) + 1.0f, float(x0)};
  const float ys[4] = {float(y0), float(y0), float(y1) + 1.0f, float(y1) + 1.0f};
  for (int32_t i = 0; i < 4; ++i) {
    corners[i].x = xs[i];
    corners[i].y = ys[i];
    // As far as the depth buffer goes, should it be written.
    corners[i].oow = 1.0f / 65535.0f;
  }
  // A wash is drawn over everything, and leaves the depth test as it was.
  const host::DepthFunction before = depthFunction;
  setDepthFunction(host::DepthFunction::Always);
  card->drawTriangle(corners[0], corners[1], corners[2]);
  card->drawTriangle(corners[2], corners[3], corners[0]);
  setDepthFunction(before);
}

// Draws a square centred on x, y from four mirrored copies of one texture. With x = 100, y = 80
// and half = 16 it covers 84 to 116 across and 64 to 96 down. A choice outside 0 to 3, or one with
// no material, draws nothing.
void GL_accel::sprite(const GLSpriteControl& data) {
  if (data.choice < 0 || data.choice > 3 || data.materials[data.choice] == nullptr) return;
  const float x = float(data.x), y = float(data.y), h = float(data.half);
  // Each quarter mirrors the texture so that its corner (1, 1) lies at the
  // centre.
  struct Corner {
    float x, y, u, v;
  };
  const Corner quarters[4][4] = {
      {{x - h, y - h, 0, 0}, {x, y - h, 1, 0}, {x, y, 1, 1}, {x - h, y, 0, 1}},
      {{x, y - h, 1, 0}, {x + h, y - h, 0, 0}, {x + h, y, 0, 1}, {x, y, 1, 1}},
      {{x - h, y, 0, 1}, {x, y, 1, 1}, {x, y + h, 1, 0}, {x - h, y + h, 0, 0}},
      {{x, y, 1, 1}, {x + h, y, 0, 1}, {x + h, y + h, 0, 0}, {x, y + h, 1, 0}},
  };
  // The corners of each quarter run clockwise, as culling requires. An oow of 1 at every vertex
  // makes the texture mapping flat, without perspective. The vertices are local, which is fine
  // even when drawPolygon defers the quarter, since defer copies them.
  for (const auto& quarter : quarters) {
    GLVertex vertices[4];
    for (int32_t i = 0; i < 4; ++i) {
      vertices[i].x = quarter[i].x;
      vertices[i].y = quarter[i].y;
      vertices[i].z = 1.0f;
      vertices[i].oow = 1.0f;
      vertices[i].u = quarter[i].u;
      vertices[i].v = quarter[i].v;
      vertices[i].r = vertices[i].g = vertices[i].b = 1.0f;
    }
    GLPolygon polygon{data.materials[data.choice], vertices, 4, 0, 0};
    drawPolygon(&polygon);
  }
}

// The code decides what type data points to. Codes handled here return true even when data is null
// or no card is installed; the rest go to the base class.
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
      // Turning the alpha on or off releases the lock, so that the next lockLfb takes it with the
      // new setting.
      if (on != lfbAlphaOn) unlockLfb();
      lfbAlphaOn = on;
      // Stored inverted: a given alpha of 55 becomes 200.
      if (on) lfbAlpha = uint8_t(255 - write->alpha);
      return true;
    }
    case GL_CONTROL_SPRITE:
      if (data != nullptr) sprite(*static_cast<const GLSpriteControl*>(data));
      return true;
    case GL_CONTROL_WASH: {
      const auto* washData = static_cast<const GLWashControl*>(data);
      if (washData != nullptr)
        wash(0, 0, width - 1, height - 1, washData->r, washData->g, washData->b, washData->translucency);
      return true;
    }
    case GL_CONTROL_RECT_WASH: {
      const auto* rect = static_cast<const GLRectWashControl*>(data);
      if (rect != nullptr)
        wash(std::min(rect->x0, rect->x1), std::min(rect->y0, rect->y1), std::max(rect->x0, rect->x1),
             std::max(rect->y0, rect->y1), rect->r, rect->g, rect->b, rect->translucency);
      return true;
    }
    case GL_CONTROL_PROBE:
      return true;
    default:
      return GL::control(code, data);
  }
}

// Does nothing when the lock is already held, so callers may ask for it before each write.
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

// Called before primitives, texture downloads, clears and swaps; it costs nothing when no lock is
// held.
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

void GL_accel::setChromaKey(bool on) {
  if (on == chromaKey) return;
  card->setChromaKey(on);
  chromaKey = on;
}

void GL_accel::makeTextureCurrent(GLTexture_accel* texture, bool modeChanged) {
  // A changed mode sends the texture again even if its id is the current one. When nothing is sent
  // the stamp stays too, which keeps the order right: the current texture already has the newest
  // stamp.
  if (!modeChanged && currentTextureId == texture->id) return;
  card->setTexture(texture->cardAddress, texture->format, texture->lodSide);
  currentTextureId = texture->id;
  // The stamp says when the texture was last made current: the least
  // recently used one goes first when texture memory is full.
  texture->useStamp = ++useCounter;
}

void GL_accel::setColorTexture(GLTexture_accel* texture) {
  const bool modeChanged = mode != Mode::ColorTexture;
  if (modeChanged) {
    card->setCombine(host::Combine::TextureTimesVertex);
    mode = Mode::ColorTexture;
  }
  setChromaKey(texture->color0Transparent != 0);
  makeTextureCurrent(texture, modeChanged);
  // Palettes are compared by address, so textures sharing one cause a single download until
  // another palette is needed.
  if (texture->palette != nullptr && texture->palette != currentPalette) {
    card->setTexturePalette(texture->palette->entries, 0, texture->palette->count);
    currentPalette = texture->palette;
    ++paletteDownloads;
  }
  setBlending(texture->translucent != 0, false);
}

// Blending is turned on whatever the texture's translucent member says, since its texels carry
// nothing but alpha.
void GL_accel::setAlphaTexture(GLTexture_accel* texture) {
  const bool modeChanged = mode != Mode::AlphaTexture;
  if (modeChanged) {
    card->setCombine(host::Combine::AlphaTexture);
    mode = Mode::AlphaTexture;
  }
  // The same cached colour serves setFlatColor, so alternating between flat and alpha drawing
  // still sends each change.
  if (texture->color != constantColor) {
    card->setConstantColour(texture->color);
    constantColor = texture->color;
  }
  setChromaKey(false);
  makeTextureCurrent(texture, modeChanged);
  setBlending(true, false);
}

// Selects plain colour drawing, with blending for an alpha below 255. With force each setting is
// sent even if the members say the card already has it. The current texture id is left alone: the
// mode change makes the next textured polygon send its texture again.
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

// Writes the front buffer to the requested file as 24-bit colour. The request is dropped and its
// name freed even when no picture can be made, so a failure is not tried again on the next frame.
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
        // Each component moves to the top of its byte with the low bits zero, so white, 0xFFFF,
        // becomes 248, 252, 248. The masks remove the bits of the neighbouring components that the
        // shifts leave above bit 7.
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
