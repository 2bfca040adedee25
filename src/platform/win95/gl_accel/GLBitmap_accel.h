// GLBitmap_accel: a run-length bitmap as the program holds it (byte or
// 16-bit runs with a row table) and the colour table of its palette. It
// refers to the runs, the row table and the colour table in place: they stay
// the program's and outlive the handle.
//
// Run codes, per row until the runs cover the width: literal {0, count,
// count indices}, fill {1, count, index}, anything else skips count pixels.
#pragma once

#include <cstdint>

#include "engine/graphics/GL.h"
#include "platform/win95/gl_accel/GlServices.h"

namespace host {
class Accelerator;
}

class GLBitmap_accel final : public GLBitmap, public GlAllocated {
 public:
  // What clipBlitRect answers.
  enum Visibility { kHidden = 0, kPartly = 1, kWhole = 2 };
  struct Cuts {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
  };

  GLBitmap_accel(int32_t width, int32_t height, const uint8_t* byteRuns, const uint16_t* wordRuns,
                 const int32_t* rowTable, const uint16_t* colors, int32_t colorCount);
  ~GLBitmap_accel() override = default;

  // The visible part of a w x h blit at x, y: within the clip record when it
  // is on and always within the frame buffer.
  static Visibility clipBlitRect(int32_t x, int32_t y, int32_t w, int32_t h, const ClipRect* clip,
                                 int32_t bufferWidth, int32_t bufferHeight, Cuts* cuts);

  // Writes the bitmap's top-left corner at x, y into the card's locked frame
  // buffer; skip runs leave the buffer as it was.
  void draw(int32_t x, int32_t y, host::Accelerator* card, const ClipRect* clip) const;

  int32_t getWidth() const { return width; }
  int32_t getHeight() const { return height; }

 private:
  template <typename Unit>
  void blit(const Unit* runs, int32_t x, int32_t y, const Cuts& cuts, host::Accelerator* card) const;

  int32_t width;
  int32_t height;
  const int32_t* rowTable;
  const uint8_t* byteRuns;
  const uint16_t* wordRuns;
  const uint16_t* colors;
  int32_t colorCount;
};
