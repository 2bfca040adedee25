/*
 * Converts palette indices and alpha bytes into square textures of 8 or 16 bits a texel. Each
 * converter follows the same path: sourceTexels says how many texels the picture can supply, those
 * are converted one for one in order, and the rest of the square is zeroed. Nothing is scaled or
 * rearranged, and no state is kept between calls.
 */
#include "platform/win95/gl_accel/TextureTexels.h"

#include <algorithm>
#include <cstring>

namespace TextureTexels {

namespace {

struct Rgb {
  uint32_t r = 0;
  uint32_t g = 0;
  uint32_t b = 0;
};

Rgb colorOf(uint8_t index, const uint8_t* rgb, int32_t colorCount) {
  // Black covers a missing palette too, so no index reads outside rgb.
  if (rgb == nullptr || index >= colorCount) return {};
  return {rgb[3 * index], rgb[3 * index + 1], rgb[3 * index + 2]};
}

int32_t outputTexels(int32_t size) {
  const int32_t side = lodSide(size);
  return side * side;
}

}  // namespace

int32_t lodSide(int32_t size) {
  // Only exact powers of two match: 128 stays 128, while 100, 0 or a negative size falls through
  // to 1.
  for (int32_t side = kMaxSide; side >= 2; side /= 2)
    if (size == side) return side;
  return 1;
}

int32_t sourceTexels(int32_t size, int32_t height) {
  if (size <= 0 || height <= 0) return 0;
  // The product is taken in 64 bits so that large sizes cannot overflow before the clamp. A 256 by
  // 64 picture gives 16384 texels, leaving 49152 of the square to be zeroed.
  const int64_t source = int64_t(size) * int64_t(height);
  return int32_t(std::min<int64_t>(source, outputTexels(size)));
}

uint16_t argb1555(uint8_t index, const uint8_t* rgb, int32_t colorCount, bool color0Transparent) {
  if (index == 0 && color0Transparent) return 0;
  const Rgb c = colorOf(index, rgb, colorCount);
  // Each channel keeps its top five bits: (255, 128, 8) becomes 31, 16 and 1, packed as 0xFE01.
  return uint16_t(0x8000u | (c.r >> 3) << 10 | (c.g >> 3) << 5 | c.b >> 3);
}

uint16_t argb4444(uint8_t index, uint8_t alpha, const uint8_t* rgb, int32_t colorCount, bool color0Transparent) {
  if (index == 0 && color0Transparent) return 0;
  const Rgb c = colorOf(index, rgb, colorCount);
  // Alpha is inverted after its low four bits are dropped: alpha 128 gives 15 - 8 = 7, so (255,
  // 128, 16) packs as 0x7F81.
  return uint16_t((15u - (alpha >> 4)) << 12 | (c.r >> 4) << 8 | (c.g >> 4) << 4 | c.b >> 4);
}

void convertPalette8(const uint8_t* indices, int32_t size, int32_t height, uint8_t* out) {
  const int32_t count = indices != nullptr ? sourceTexels(size, height) : 0;
  if (count > 0) std::memcpy(out, indices, size_t(count));
  std::memset(out + count, 0, size_t(outputTexels(size) - count));
}

void convertArgb1555(const uint8_t* indices, int32_t size, int32_t height, const uint8_t* rgb, int32_t colorCount,
                     bool color0Transparent, uint16_t* out) {
  const int32_t count = indices != nullptr ? sourceTexels(size, height) : 0;
  for (int32_t i = 0; i < count; ++i) out[i] = argb1555(indices[i], rgb, colorCount, color0Transparent);
  std::fill(out + count, out + outputTexels(size), uint16_t(0));
}

void convertArgb4444(const uint8_t* indices, const uint8_t* alpha, int32_t size, int32_t height, const uint8_t* rgb,
                     int32_t colorCount, bool color0Transparent, uint16_t* out) {
  const int32_t count = indices != nullptr ? sourceTexels(size, height) : 0;
  for (int32_t i = 0; i < count; ++i)
    out[i] = argb4444(indices[i], alpha != nullptr ? alpha[i] : 0, rgb, colorCount, color0Transparent);
  std::fill(out + count, out + outputTexels(size), uint16_t(0));
}

void convertAlpha8(const uint8_t* alpha, int32_t size, int32_t height, uint8_t* out) {
  const int32_t count = sourceTexels(size, height);
  for (int32_t i = 0; i < count; ++i) out[i] = uint8_t(255 - (alpha != nullptr ? alpha[i] : 0));
  std::fill(out + count, out + outputTexels(size), uint8_t(0));
}

}  // namespace TextureTexels
