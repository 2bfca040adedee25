// TextureTexels: how the plug-in turns a material's picture into the texels
// it downloads. Pure functions over caller buffers, so the conversions can be
// checked against values worked out by hand.
//
// Rules: a texture is square; its side picks the card's level of detail
// (256, 128, ... 2 keep their size, anything else becomes 1 texel). At most
// side x side texels are converted, and never more than the source holds
// (size x height of the caller's picture): the output is exactly
// lodSide(size)^2 texels, zero past what the source gave, so a conversion
// stays inside the 256 x 256 staging buffer whatever the caller passes.
// Indices past the palette's colours convert as black (index 0 with colour
// 0 transparent as 0 whatever the palette holds).
#pragma once

#include <cstdint>

namespace TextureTexels {

constexpr int32_t kMaxSide = 256;
constexpr int32_t kMaxTexels = kMaxSide * kMaxSide;

// The side of the level of detail that a texture of that size gets.
int32_t lodSide(int32_t size);
// How many source texels to convert: side^2 of the level, bounded by the
// source's size x height (0 when either is not positive).
int32_t sourceTexels(int32_t size, int32_t height);

// 0x8000 | r5 << 10 | g5 << 5 | b5 of the palette colour; 0 for index 0 when
// colour 0 is transparent.
uint16_t argb1555(uint8_t index, const uint8_t* rgb, int32_t colorCount, bool color0Transparent);
// (15 - alpha >> 4) << 12 | r4 << 8 | g4 << 4 | b4 (alpha 0 opaque, 255
// clear); 0 for index 0 when colour 0 is transparent.
uint16_t argb4444(uint8_t index, uint8_t alpha, const uint8_t* rgb, int32_t colorCount, bool color0Transparent);

// Fills out (lodSide(size)^2 entries) from the picture.
void convertPalette8(const uint8_t* indices, int32_t size, int32_t height, uint8_t* out);
void convertArgb1555(const uint8_t* indices, int32_t size, int32_t height, const uint8_t* rgb, int32_t colorCount,
                     bool color0Transparent, uint16_t* out);
void convertArgb4444(const uint8_t* indices, const uint8_t* alpha, int32_t size, int32_t height, const uint8_t* rgb,
                     int32_t colorCount, bool color0Transparent, uint16_t* out);
// 255 - alpha (the program's 0 is opaque); 255 for every texel without an
// alpha map.
void convertAlpha8(const uint8_t* alpha, int32_t size, int32_t height, uint8_t* out);

}  // namespace TextureTexels
