/*
 * Manages reference-counted colour tables of three bytes per colour and shares the named ones. On
 * construction a palette links itself into one of two program-wide lists, named or unnamed; name
 * lookup walks the first, and dropping the renderer handles walks both. Palettes obtained by
 * loading, by name or by create carry one reference for the caller, who returns it through
 * release, and the last release deletes the palette. Renderer handles are made on first request
 * and made anew after they have been dropped.
 */
#include "engine/graphics/Palette.h"

#include <cstring>
#include <initializer_list>

#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/engine/StrDup.h"
#include "engine/engine/FileName.h"

Palette* Palette::namedList = nullptr;
Palette* Palette::unnamedList = nullptr;

namespace {

constexpr uint32_t kPaletteForm = iffTag("PAL ");
constexpr uint32_t kNameChunk = iffTag("NAME");
constexpr uint32_t kColorMapChunk = iffTag("CMAP");
constexpr int32_t kLocationRoom = 256;

// The rest of the entered chunk as a NUL-terminated heap text (the chunk
// need not hold the NUL itself).
char* readRestAsText(Iff& iff) {
  const int32_t length = iff.getChunkBytesLeft();
  char* text = static_cast<char*>(MemoryManager::alloc(size_t(length) + 1, MM_HERE));
  if (text == nullptr) {
    Fatal("Palette::loadShared - no memory for a name of %d bytes", length);
    return nullptr;
  }
  iff.readBytes(length, text);
  text[length] = 0;
  return text;
}

}  // namespace

Palette::Palette(const char* paletteName, int32_t colorCount, const uint8_t* rgb)
    : name(strDup(paletteName)), count(colorCount) {
  if (count > 0) {
    colors = static_cast<uint8_t*>(MemoryManager::alloc(size_t(count) * 3, MM_HERE));
    if (colors == nullptr) {
      Fatal("Palette::Palette - no memory for %d colours", count);
      count = 0;
    } else if (rgb != nullptr) {
      // The colours are copied, so the caller keeps its own array.
      std::memcpy(colors, rgb, size_t(count) * 3);
    } else {
      std::memset(colors, 0, size_t(count) * 3);
    }
  }
  // The destructor picks the list by the same test on the name, so a palette must not gain or lose
  // its name while it lives.
  Palette*& list = name != nullptr ? namedList : unnamedList;
  next = list;
  list = this;
}

Palette::~Palette() {
  Palette** link = name != nullptr ? &namedList : &unnamedList;
  while (*link != nullptr && *link != this) link = &(*link)->next;
  if (*link == this) *link = next;
  releaseHandles();
  MemoryManager::free(colors);
  MemoryManager::free(name);
}

Palette* Palette::readColorMap(Iff& iff, const char* paletteName) {
  if (!iff.seek(kColorMapChunk, Iff::kChunkOnly | Iff::kEnter)) {
    if (paletteName == nullptr) return nullptr;
    // A named palette whose file lacks its colours is still the palette of
    // that name, with no colours; bitmaps that use it fail their index check.
    Palette* empty = new (MM_HERE) Palette(paletteName, 0, nullptr);
    empty->referenceCount = 1;
    return empty;
  }
  // Whole colours only: a chunk of 10 bytes gives 3 colours, and 9 bytes are read.
  const int32_t colorCount = iff.getChunkLength() / 3;
  // The limit is checked before anything is constructed, so the failing path has only the chunk to
  // leave.
  if (colorCount > kMaxColors) {
    char location[kLocationRoom];
    Fatal("Palette::loadShared - (DB) %d colours, more than %d (%s)", colorCount, kMaxColors,
          iff.describeLocation(location, kLocationRoom));
    iff.exitChunk();
    return nullptr;
  }
  Palette* palette = new (MM_HERE) Palette(paletteName, colorCount, nullptr);
  if (colorCount > 0) iff.readBytes(colorCount * 3, palette->colors);
  iff.exitChunk();
  palette->referenceCount = 1;
  return palette;
}

// A name chunk takes precedence: the shared palette of that name is returned and colours in this
// form are not read. Without a name, the colours become an unnamed palette that findByName cannot
// reach, and without colours too the result is null.
Palette* Palette::loadShared(Iff& iff) {
  if (iff.seek(kNameChunk, Iff::kQuiet | Iff::kChunkOnly | Iff::kEnter)) {
    char* paletteName = readRestAsText(iff);
    iff.exitChunk();
    if (paletteName == nullptr) return nullptr;
    Palette* palette = findByName(paletteName);
    MemoryManager::free(paletteName);
    return palette;
  }
  return readColorMap(iff, nullptr);
}

// Names must match exactly, including case. The first request reads the file, and the constructor
// lists the palette, so a second request made while the first reference is held returns the same
// object with a count of 2.
Palette* Palette::findByName(const char* paletteName) {
  if (paletteName == nullptr) return nullptr;
  for (Palette* palette = namedList; palette != nullptr; palette = palette->next) {
    if (std::strcmp(palette->name, paletteName) == 0) {
      palette->referenceCount += 1;
      return palette;
    }
  }
  Iff iff(FileName(FT_PALETTE, paletteName).get(), 0);
  if (!iff.seek(kPaletteForm, Iff::kFormOnly | Iff::kEnter)) {
    // A file without the palette form still yields a listed palette with no colours, so further
    // requests for the name find it without opening the file again while it is referenced.
    Palette* empty = new (MM_HERE) Palette(paletteName, 0, nullptr);
    empty->referenceCount = 1;
    return empty;
  }
  Palette* palette = readColorMap(iff, paletteName);
  iff.exitForm();
  return palette;
}

// Zero colours are accepted. Nothing is shared here: two calls with the same colours make two
// separate palettes.
Palette* Palette::create(int32_t colorCount, const uint8_t* rgb) {
  if (colorCount < 0 || colorCount > kMaxColors) {
    Fatal("Palette::create - %d colours, more than %d", colorCount, kMaxColors);
    return nullptr;
  }
  Palette* palette = new (MM_HERE) Palette(nullptr, colorCount, rgb);
  palette->referenceCount = 1;
  return palette;
}

void Palette::release(Palette* palette) {
  if (palette == nullptr) return;
  palette->referenceCount -= 1;
  // Deletion also unlinks the palette, so the next request for its name reads the file again.
  if (palette->referenceCount <= 0) delete palette;
}

Palette* Palette::addRef(Palette* palette) {
  if (palette != nullptr) palette->referenceCount += 1;
  return palette;
}

void Palette::releaseHandles() {
  GL* gl = GL::current();
  if (gl != nullptr) {
    gl->destroyPalette(handle);
    gl->destroyTexturePalette(textureHandle);
  }
  // Both pointers are cleared even when no GL is current, so a later request makes a new handle
  // and does not hand out an old one.
  handle = nullptr;
  textureHandle = nullptr;
}

// Colours, names and reference counts are untouched, so every palette stays usable and its handles
// are rebuilt on the next request.
void Palette::releaseAllHandles() {
  for (Palette* list : {namedList, unnamedList})
    for (Palette* palette = list; palette != nullptr; palette = palette->next) palette->releaseHandles();
}

// The first call, and the first after a release of the handles, needs a current GL. The palette
// keeps the handle and releases it itself, so callers must not destroy it.
GLPalette* Palette::getHandle() {
  if (handle == nullptr) handle = GL::current()->createPalette(this);
  return handle;
}

// This handle is independent of the one from getHandle, and each is made only when its own kind is
// asked for. It needs a current GL in the same way.
GLTexturePalette* Palette::getTextureHandle() {
  if (textureHandle == nullptr) textureHandle = GL::current()->createTexturePalette(this);
  return textureHandle;
}
