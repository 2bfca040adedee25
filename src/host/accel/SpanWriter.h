// The second half of the software card's pixel pipeline: the depth test
// against the w-buffer, alpha blending and the RGB565 write of a run of
// shaded pixels. One function per combination of the fixed state, chosen
// once per triangle (see SpanShader).
#pragma once

#include <cstdint>

#include "host/Accelerator.h"

namespace host::accel {

struct WriteRun {
  uint16_t* pixels = nullptr;  // the run's first pixel
  float* depth = nullptr;      // its depth entry (1/w; 0 is farthest)
  float oow = 0.0f, oowStep = 0.0f;
  const uint32_t* colours = nullptr;  // ARGB from the shader
  const uint8_t* alive = nullptr;     // from a keying shader: 0 drops the pixel
};

using WriteFunction = void (*)(const WriteRun& run, int32_t count);

// keyed: the run carries the alive bytes.
WriteFunction selectWriter(DepthFunction function, bool depthWrites, bool colourWrites, bool blending, bool keyed);

// RGB565 from 8-bit channels (truncating) and back (replicating the top bits).
constexpr uint16_t packRgb565(uint32_t r, uint32_t g, uint32_t b) {
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// Source alpha over the pixel: alpha 255 gives the colour, 0 the pixel.
uint16_t blendRgb565(uint16_t pixel, uint32_t r, uint32_t g, uint32_t b, uint32_t alpha);

}  // namespace host::accel
