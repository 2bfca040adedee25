// GLTexture_accel and GLTexturePalette_accel: the plug-in's texture handles.
// A texture is a flat colour (id 0, no card memory), a paletted texture
// (Palette8, or Argb1555 with colour 0 transparent, or Argb4444 with an alpha
// map) or an alpha map (Alpha8 with a tint), each held in one block of
// texture memory from creation to destruction. Ids count up from 1 and are
// never reused, so the render-state cache can tell textures apart by id
// alone. A texture palette holds 256 entries 0x00RRGGBB, those past the
// program palette's colours 0.
//
// Both are made and destroyed only by GL_accel; main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/GL.h"
#include "host/Accelerator.h"
#include "platform/win95/gl_accel/GlServices.h"

class TextureMemory;

class GLTexturePalette_accel final : public GLTexturePalette, public GlAllocated {
 public:
  static constexpr int32_t kEntries = 256;

  // Entries from the palette's colours, at most 256 of them; null when out
  // of memory.
  static GLTexturePalette_accel* create(PaletteSource* palette);
  ~GLTexturePalette_accel() override = default;

  int32_t count = 0;  // entries filled from the palette
  uint32_t entries[kEntries] = {};

 private:
  GLTexturePalette_accel() = default;
};

class GLTexture_accel final : public GLTexture, public GlAllocated {
 public:
  GLTexture_accel() = default;
  // Gives its block back to texture memory when it has one.
  ~GLTexture_accel() override;

  uint32_t color = 0;     // ARGB: a colour material's colour, an alpha map's tint
  uint32_t id = 0;        // 0 for a colour material
  uint32_t useStamp = 0;  // when it last became the card's texture
  uint8_t color0Transparent = 0;
  uint8_t translucent = 0;
  uint8_t alphaOnly = 0;
  uint32_t cardAddress = 0;
  int32_t lodSide = 1;  // the level of detail: side in texels
  host::TextureFormat format = host::TextureFormat::Palette8;
  GLTexturePalette_accel* palette = nullptr;
  // Where its block lives; null while it holds none.
  TextureMemory* memory = nullptr;
};
