/*
 * Puts shaded pixels into the frame buffer and the depth buffer. selectWriter turns the run-time
 * flags into template arguments one level at a time and returns a pointer to the matching
 * writeSpan, which drops keyed pixels first, then tests and stores depth, then packs or blends the
 * colour. blendRgb565 offers the same blend for a single pixel, so both round alike.
 */
#include "host/accel/SpanWriter.h"

namespace host::accel {

namespace {

constexpr uint64_t kRgbLaneMask = 0x000000FF00FF00FFull;

inline uint64_t expandRgb565(uint16_t pixel) {
  const uint64_t r = pixel >> 11, g = (pixel >> 5) & 63, b = pixel & 31;
  return (((r << 3) | (r >> 2)) << 32) | (((g << 2) | (g >> 4)) << 16) | ((b << 3) | (b >> 2));
}

// Alpha 255 becomes a weight of 256 and so gives the source's channels exactly. For white at alpha
// 128 over black the weight is 129, 255 * 129 >> 8 is 128, and red packs to 16. At alpha 0 the
// pixel comes back unchanged, because widening only adds low bits that packing cuts off.
inline uint16_t blendLanes(uint16_t pixel, uint64_t source, uint32_t alpha) {
  const uint64_t weight = alpha + (alpha >> 7);  // 0..256
  const uint64_t mixed = ((source * weight + expandRgb565(pixel) * (256 - weight)) >> 8) & kRgbLaneMask;
  return packRgb565(static_cast<uint32_t>(mixed >> 32), static_cast<uint32_t>(mixed >> 16) & 0xFF,
                    static_cast<uint32_t>(mixed) & 0xFF);
}

inline uint64_t argbToLanes(uint32_t argb) {
  return (static_cast<uint64_t>((argb >> 16) & 0xFF) << 32) | (static_cast<uint64_t>((argb >> 8) & 0xFF) << 16) |
         (argb & 0xFF);
}

template <bool DepthTest, bool DepthWrites, bool ColourWrites, bool Blending, bool Keyed>
void writeSpan(const WriteRun& run, int32_t count) {
  uint16_t* pixels = run.pixels;
  float* depth = run.depth;
  float step = 0.0f;
  for (int32_t i = 0; i < count; ++i, step += 1.0f) {
    if constexpr (Keyed) {
      // Must come before the depth step, or a dropped pixel would still leave its depth behind and
      // could hide what is drawn later.
      if (!run.alive[i]) continue;
    }
    if constexpr (DepthTest || DepthWrites) {
      const float oow = run.oow + step * run.oowStep;
      // Less or equal in w is greater or equal in 1/w; NaN never passes.
      if constexpr (DepthTest) {
        if (!(oow >= depth[i])) continue;
      }
      // Without DepthTest the value is stored whatever was there before, so a farther pixel can
      // replace a nearer one.
      if constexpr (DepthWrites) depth[i] = oow;
    }
    if constexpr (ColourWrites) {
      const uint32_t argb = run.colours[i];
      if constexpr (Blending) {
        pixels[i] = blendLanes(pixels[i], argbToLanes(argb), argb >> 24);
      } else {
        pixels[i] = packRgb565((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
      }
    }
  }
}

template <bool DepthTest, bool DepthWrites, bool ColourWrites>
WriteFunction withBlending(bool blending, bool keyed) {
  if (blending) {
    return keyed ? &writeSpan<DepthTest, DepthWrites, ColourWrites, true, true>
                 : &writeSpan<DepthTest, DepthWrites, ColourWrites, true, false>;
  }
  return keyed ? &writeSpan<DepthTest, DepthWrites, ColourWrites, false, true>
               : &writeSpan<DepthTest, DepthWrites, ColourWrites, false, false>;
}

template <bool DepthTest, bool DepthWrites>
WriteFunction withColourWrites(bool colourWrites, bool blending, bool keyed) {
  // Blending has no effect without colour writes, so it is forced off and both settings share one
  // instance.
  return colourWrites ? withBlending<DepthTest, DepthWrites, true>(blending, keyed)
                      : withBlending<DepthTest, DepthWrites, false>(false, keyed);
}

template <bool DepthTest>
WriteFunction withDepthWrites(bool depthWrites, bool colourWrites, bool blending, bool keyed) {
  return depthWrites ? withColourWrites<DepthTest, true>(colourWrites, blending, keyed)
                     : withColourWrites<DepthTest, false>(colourWrites, blending, keyed);
}

}  // namespace

uint16_t blendRgb565(uint16_t pixel, uint32_t r, uint32_t g, uint32_t b, uint32_t alpha) {
  return blendLanes(pixel, (static_cast<uint64_t>(r) << 32) | (static_cast<uint64_t>(g) << 16) | b, alpha);
}

WriteFunction selectWriter(DepthFunction function, bool depthWrites, bool colourWrites, bool blending, bool keyed) {
  return function == DepthFunction::LessOrEqual
             ? withDepthWrites<true>(depthWrites, colourWrites, blending, keyed)
             : withDepthWrites<false>(depthWrites, colourWrites, blending, keyed);
}

}  // namespace host::accel
