// GLPalette_accel: the 16-bit colour table of a program palette, RGB565,
// that run-length bitmaps blit through. The table is the handle's own
// (allocated through the services, freed by the destructor).
#pragma once

#include <cstdint>

#include "engine/graphics/GL.h"
#include "platform/win95/gl_accel/GlServices.h"

class GLPalette_accel final : public GLPalette, public GlAllocated {
 public:
  // Null when the table cannot be allocated.
  static GLPalette_accel* create(PaletteSource* palette);
  ~GLPalette_accel() override;

  int32_t getCount() const { return count; }
  const uint16_t* getColors() const { return colors; }

  // Entry = (red >> 3) << 11 | (green >> 2) << 5 | blue >> 3.
  static uint16_t pack(uint8_t red, uint8_t green, uint8_t blue) {
    return uint16_t((red >> 3) << 11 | (green >> 2) << 5 | blue >> 3);
  }

 private:
  GLPalette_accel() = default;

  int32_t count = 0;
  uint16_t* colors = nullptr;
};
