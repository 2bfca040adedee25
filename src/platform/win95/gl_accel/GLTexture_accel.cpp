/*
 * Fills a texture palette from program colours and returns a texture's card memory when its handle
 * dies.
 */
#include "platform/win95/gl_accel/GLTexture_accel.h"

#include <algorithm>

#include "platform/win95/gl_accel/TextureMemory.h"

GLTexturePalette_accel* GLTexturePalette_accel::create(PaletteSource* palette) {
  auto* handle = new (GL_HERE) GLTexturePalette_accel;
  if (handle == nullptr) return nullptr;
  const uint8_t* rgb = palette != nullptr ? palette->getColors() : nullptr;
  // A palette of more colours than the card's table fills the table.
  handle->count = rgb != nullptr ? std::clamp(palette->getCount(), 0, kEntries) : 0;
  // Bytes 0x12, 0x34, 0x56 become 0x00123456; with a null palette the count is 0 and the entries
  // stay zero.
  for (int32_t i = 0; i < handle->count; ++i)
    handle->entries[i] = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
  return handle;
}

GLTexture_accel::~GLTexture_accel() {
  if (id != 0 && memory != nullptr) memory->tmmFree(cardAddress);
  memory = nullptr;
  palette = nullptr;
}
