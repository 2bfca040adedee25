// Palette: a reference-counted table of at most 256 RGB colours, shared by
// bitmaps, fonts and materials.
//
// Named palettes live in their own files (FT_PALETTE, the name as file name:
// FORM "PAL " holding CHUNK "CMAP", count x 3 bytes) and are shared by name
// (exact, case-sensitive comparison); unnamed ones come from a CMAP chunk
// inside another asset or from an RGB array. Two program-wide lists hold
// them, newest first. Whoever gets a palette from loadShared, findByName or
// create owns one reference and gives it back with Palette::release.
//
// Each palette makes its two GL handles on first use (getHandle,
// getTextureHandle) through GL::current(); releaseAllHandles drops them all
// before the GL that made them goes away.
//
// Palette data is untrusted: a CMAP of more than 256 colours is a fatal
// report (no GL palette can hold it, and bitmaps check their indices against
// the count). Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/GL.h"

class Iff;

class Palette final : public PaletteSource {
 public:
  static constexpr int32_t kMaxColors = 256;

  // At the current position of an open form: a chunk "NAME" names a shared
  // palette (found or loaded from its file); otherwise the chunk "CMAP"
  // there gives a new unnamed palette. One reference for the caller; null
  // when neither is there.
  static Palette* loadShared(Iff& iff);
  // The named palette, found in the list or loaded from its file (a missing
  // file is fatal). One reference for the caller.
  static Palette* findByName(const char* name);
  // An unnamed palette holding a copy of count x 3 bytes; one reference.
  static Palette* create(int32_t count, const uint8_t* rgb);
  // Drops one reference; the last one destroys the palette and its handles.
  // Null is ignored.
  static void release(Palette* palette);
  // Adds a reference (for holders that share one they did not load).
  static Palette* addRef(Palette* palette);
  // Destroys and forgets the GL handles of every palette; they are made
  // again on next use.
  static void releaseAllHandles();

  GLPalette* getHandle() override;
  GLTexturePalette* getTextureHandle() override;
  int32_t getCount() const override { return count; }
  const uint8_t* getColors() const override { return colors; }

  const char* getName() const { return name; }
  int32_t getReferenceCount() const { return referenceCount; }

  // The heads of the two lists (for the handle sweep and for tests).
  static Palette* firstNamed() { return namedList; }
  static Palette* firstUnnamed() { return unnamedList; }
  Palette* getNext() const { return next; }

 private:
  Palette(const char* name, int32_t count, const uint8_t* rgb);
  ~Palette();
  Palette(const Palette&) = delete;
  Palette& operator=(const Palette&) = delete;

  // Reads the CMAP chunk at the current position into a new palette; null
  // when there is none.
  static Palette* readColorMap(Iff& iff, const char* name);
  void releaseHandles();

  char* name = nullptr;
  Palette* next = nullptr;
  int32_t referenceCount = 0;
  [[maybe_unused]] int32_t spare = 0;
  int32_t count = 0;
  uint8_t* colors = nullptr;
  GLPalette* handle = nullptr;
  GLTexturePalette* textureHandle = nullptr;

  static Palette* namedList;
  static Palette* unnamedList;
};
