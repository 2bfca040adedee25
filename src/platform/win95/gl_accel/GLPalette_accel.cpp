/*
 * Converts a program palette's three-byte colours into the packed table its handle owns; an empty
 * palette gives a handle without a table.
 */
#include "platform/win95/gl_accel/GLPalette_accel.h"

GLPalette_accel* GLPalette_accel::create(PaletteSource* palette) {
  auto* handle = new (GL_HERE) GLPalette_accel;
  if (!handle) return nullptr;
  const int32_t count = palette->getCount() > 0 ? palette->getCount() : 0;
  const uint8_t* rgb = palette->getColors();
  if (count > 0) {
    handle->colors = static_cast<uint16_t*>(glAlloc(sizeof(uint16_t) * size_t(count), GL_HERE));
    if (!handle->colors) {
      delete handle;
      return nullptr;
    }
    // For example, 255, 128, 0 packs to 31 << 11 | 32 << 5 | 0, which is 0xFC00.
    for (int32_t i = 0; i < count; ++i) handle->colors[i] = pack(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    handle->count = count;
  }
  return handle;
}

GLPalette_accel::~GLPalette_accel() {
  glFree(colors);
}
