// The first half of the software card's pixel pipeline: for a run of
// pixels on one row it makes each pixel's colour and alpha (perspective,
// texel fetch and filtering, combine, fog) and marks the pixels that chroma
// keying drops. One function per combination of the state that stays fixed
// over a triangle, chosen once per triangle, so the inner loops test no
// state. SpanWriter does the second half (depth, blending, the write).
#pragma once

#include <cstdint>

#include "host/Accelerator.h"

namespace host::accel {

// The longest run handed to a shader at once; longer rows go in pieces.
constexpr int32_t kSpanChunk = 128;
// Entries past a run's end that the eight-wide loops (SpanAvx2) may touch:
// every array and buffer a run lies in has this much room after it.
constexpr int32_t kSpanSlack = 8;

// A colour spread over 16-bit lanes, 0x00AA00RR00GG00BB, so that one 64-bit
// multiply scales all four channels.
using Lanes = uint64_t;

constexpr Lanes toLanes(uint32_t argb) {
  return (static_cast<Lanes>(argb >> 24) << 48) | (static_cast<Lanes>((argb >> 16) & 0xFF) << 32) |
         (static_cast<Lanes>((argb >> 8) & 0xFF) << 16) | (argb & 0xFF);
}

// Fixed over a triangle.
struct ShadeState {
  const uint8_t* texels = nullptr;  // the texture's first texel
  int32_t sizeShift = 0;            // log2 of the texture's side
  const Lanes* palette = nullptr;   // 256 entries, alpha 255
  const uint32_t* paletteArgb = nullptr;  // the same as ARGB
  uint32_t constant = 0xFFFFFFFF;   // ARGB
  const uint8_t* fogTable = nullptr;  // kFogTableSize amounts
  uint32_t fogColour = 0;             // RGB
};

// Where a run starts and how its values change from one pixel to the next.
struct ShadeRun {
  float oow = 0.0f, oowStep = 0.0f;
  float sow = 0.0f, sowStep = 0.0f;  // s/w and t/w in 1/256 texel units
  float tow = 0.0f, towStep = 0.0f;
  int32_t colour[4] = {};  // red, green, blue, alpha: 0 to 255 in 16.16 fixed point
  int32_t colourStep[4] = {};
};

// Several short runs of one triangle shaded in one call, so that rows a few
// pixels wide do not each pay for a call and a part-filled group of eight:
// pixel by pixel, the values that a run's start and steps give the pixel.
struct ShadeBatch {
  static constexpr int32_t kCapacity = 512;
  static constexpr int32_t kRoom = kCapacity + kSpanSlack;
  alignas(32) float oow[kRoom];
  alignas(32) float sow[kRoom];
  alignas(32) float tow[kRoom];
  alignas(32) uint32_t vertexRb[kRoom];  // the vertex colour's integer parts, 00RR00BB
  alignas(32) uint32_t vertexAg[kRoom];  // and 00AA00GG
};

// Writes count colours (ARGB) and, for a chroma-keying shader, count bytes
// of 1 (drawn) or 0 (dropped) into alive; count is at most kSpanChunk.
using ShadeFunction = void (*)(const ShadeState& state, const ShadeRun& run, int32_t count, uint32_t* colours,
                               uint8_t* alive);

// As ShadeFunction, over the first count pixels of a batch (eight-wide loops only).
using BatchShadeFunction = void (*)(const ShadeState& state, const ShadeBatch& batch, int32_t count,
                                    uint32_t* colours, uint8_t* alive);

struct Shader {
  ShadeFunction shade = nullptr;
  bool textured = false;  // samples the texture
  bool keyed = false;     // fills alive
};

// Flat ignores the texture, filter and chroma keying.
Shader selectShader(Combine combine, TextureFormat format, TextureFilter filter, bool chromaKey, bool fog);

// The fog amount (0 to 255) at distance w from a table.
uint32_t fogAmount(const uint8_t* table, float w);

}  // namespace host::accel
