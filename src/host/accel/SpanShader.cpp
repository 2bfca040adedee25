/*
 * Turns the fixed state of a triangle into one specialised pixel loop. selectShader goes through
 * the nested templates withFormat, withFilter and textured, each fixing more template arguments,
 * and hands back a pointer to one instance of shadeSpan. That loop recovers w where texture or fog
 * needs it, samples through sample and fetch, combines the texel with the vertex colour and the
 * constant, and mixes in fog last. Nothing is kept between calls: state and run are only read, and
 * results go to the caller's arrays.
 */
#include "host/accel/SpanShader.h"

#include <array>
#include <cstring>

namespace host::accel {

namespace {

constexpr Lanes kLaneMask = 0x00FF00FF00FF00FFull;
// Texture coordinates are clamped to this many 1/256 texels before they
// become integers (a float beyond the int32 range, or NaN, has no defined
// conversion); it still allows thousands of repeats of the largest texture.
constexpr float kCoordinateLimit = 1.0e9f;
constexpr int32_t kHalfTexel = 128;

// The distances that the fog table's entries belong to, four per doubling of w: entries 0 to 4 are
// 1, 8/7, 8/6, 8/5 and 2. They rise strictly, which fogAmount needs for its search and for a
// non-zero divisor.
constexpr std::array<float, kFogTableSize> kFogW = [] {
  std::array<float, kFogTableSize> w{};
  for (int32_t i = 0; i < kFogTableSize; ++i) {
    w[i] = static_cast<float>(1 << (i >> 2)) * 8.0f / static_cast<float>(8 - (i & 3));
  }
  return w;
}();

inline int32_t toCoordinate(float value) {
  value = value < kCoordinateLimit ? value : kCoordinateLimit;  // NaN lands here too
  value = value > -kCoordinateLimit ? value : -kCoordinateLimit;
  return static_cast<int32_t>(value);
}

inline Lanes makeLanes(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return (static_cast<Lanes>(a) << 48) | (static_cast<Lanes>(r) << 32) | (static_cast<Lanes>(g) << 16) | b;
}

inline uint32_t load16(const uint8_t* texels, uint32_t index) {
  uint16_t texel;
  std::memcpy(&texel, texels + 2 * index, sizeof texel);
  return texel;
}

// Widens each format so that full scale stays full scale: 5-bit values repeat their top bits (16
// becomes 132, 31 becomes 255) and 4-bit values are multiplied by 17 (15 becomes 255). The caller
// must have wrapped index into the texture already.
template <TextureFormat F>
inline Lanes fetch(const ShadeState& state, uint32_t index) {
  if constexpr (F == TextureFormat::Palette8) {
    return state.palette[state.texels[index]];
  } else if constexpr (F == TextureFormat::Argb1555) {
    const uint32_t t = load16(state.texels, index);
    const uint32_t r = (t >> 10) & 31, g = (t >> 5) & 31, b = t & 31;
    return makeLanes((t & 0x8000) ? 255 : 0, (r << 3) | (r >> 2), (g << 3) | (g >> 2), (b << 3) | (b >> 2));
  } else if constexpr (F == TextureFormat::Argb4444) {
    const uint32_t t = load16(state.texels, index);
    return makeLanes((t >> 12) * 17, ((t >> 8) & 15) * 17, ((t >> 4) & 15) * 17, (t & 15) * 17);
  } else {
    return makeLanes(state.texels[index], 255, 255, 255);
  }
}

// The texel at a point given in 1/256 texels; for chroma keying also
// whether the nearest texel is wholly transparent.
template <TextureFormat F, TextureFilter Filter>
inline Lanes sample(const ShadeState& state, int32_t s, int32_t t, bool& transparent) {
  // The side is a power of two, so masking wraps coordinates, negative ones too: s of -1 shifts
  // down to -1 and, with a side of 256, becomes texel 255.
  const uint32_t mask = (1u << state.sizeShift) - 1;
  if constexpr (Filter == TextureFilter::Point) {
    const uint32_t x = static_cast<uint32_t>(s >> 8) & mask;
    const uint32_t y = static_cast<uint32_t>(t >> 8) & mask;
    const Lanes texel = fetch<F>(state, (y << state.sizeShift) | x);
    transparent = (texel >> 48) == 0;
    return texel;
  } else {
    // Texel centres sit at +0.5: the four around the point share it by area.
    s -= kHalfTexel;
    t -= kHalfTexel;
    const uint32_t x0 = static_cast<uint32_t>(s >> 8) & mask, x1 = (x0 + 1) & mask;
    const uint32_t y0 = static_cast<uint32_t>(t >> 8) & mask, y1 = (y0 + 1) & mask;
    // How far the point lies past the centre of texel x0, y0. An s of 300 is 172 after the
    // half-texel shift, so x0 is 0, fx is 172 and the right-hand texel weighs more.
    const uint32_t fx = static_cast<uint32_t>(s) & 255, fy = static_cast<uint32_t>(t) & 255;
    const uint32_t row0 = y0 << state.sizeShift, row1 = y1 << state.sizeShift;
    const Lanes c00 = fetch<F>(state, row0 | x0), c10 = fetch<F>(state, row0 | x1);
    const Lanes c01 = fetch<F>(state, row1 | x0), c11 = fetch<F>(state, row1 | x1);
    // Weights in 256ths that add up to exactly 256, so no lane overflows.
    const uint32_t w11 = (fx * fy + 128) >> 8;
    // These are derived from the rounded w11 rather than rounded themselves, which keeps the sum
    // at 256. With fx and fy both 128 each weight is 64; with both 255, w11 is 254, w10 and w01
    // are 1 and w00 is 0, so none goes negative.
    const uint32_t w10 = fx - w11, w01 = fy - w11, w00 = 256 - fx - fy + w11;
    const Lanes texel = ((c00 * w00 + c10 * w10 + c01 * w01 + c11 * w11) >> 8) & kLaneMask;
    // Picks the texel that point sampling would: s of 300 lies in texel 1, and here fx of 172
    // selects x1. Keying thus judges one unblended texel, not the filtered alpha.
    const Lanes nearest = fy < 128 ? (fx < 128 ? c00 : c10) : (fx < 128 ? c01 : c11);
    transparent = (nearest >> 48) == 0;
    return texel;
  }
}

// x times y / 255 for x, y in 0..255, exact at both ends.
inline uint32_t scale(uint32_t x, uint32_t y) { return (x * (y + 1)) >> 8; }

inline uint32_t fog(uint32_t argb, uint32_t fogColour, uint32_t amount) {
  const Lanes colour = toLanes(argb) & 0x000000FF00FF00FFull;
  const Lanes fogLanes = toLanes(fogColour) & 0x000000FF00FF00FFull;
  // Stretches 255 to 256 so that full fog replaces the colour entirely; 0 to 127 stay as they are.
  const uint32_t f = amount + (amount >> 7);  // 0..256
  const Lanes mixed = ((colour * (256 - f) + fogLanes * f) >> 8) & kLaneMask;
  return (argb & 0xFF000000u) | static_cast<uint32_t>(mixed >> 16 & 0xFF0000) |
         static_cast<uint32_t>((mixed >> 8) & 0xFF00) | static_cast<uint32_t>(mixed & 0xFF);
}

template <Combine C, TextureFormat F, TextureFilter Filter, bool Keyed, bool Fog>
void shadeSpan(const ShadeState& state, const ShadeRun& run, int32_t count, uint32_t* colours, uint8_t* alive) {
  constexpr bool kTextured = C != Combine::Flat;
  const uint32_t cr = (state.constant >> 16) & 0xFF, cg = (state.constant >> 8) & 0xFF, cb = state.constant & 0xFF;
  const uint32_t ca = state.constant >> 24;
  int32_t r = run.colour[0], g = run.colour[1], b = run.colour[2], a = run.colour[3];
  float step = 0.0f;
  for (int32_t i = 0; i < count; ++i, step += 1.0f) {
    // Nothing clamps the colours here, so the run's start and steps must keep every pixel within 0
    // to 255; a larger value would spill into the neighbouring channel of argb.
    const uint32_t vr = static_cast<uint32_t>(r) >> 16, vg = static_cast<uint32_t>(g) >> 16;
    const uint32_t vb = static_cast<uint32_t>(b) >> 16, va = static_cast<uint32_t>(a) >> 16;
    r += run.colourStep[0], g += run.colourStep[1], b += run.colourStep[2], a += run.colourStep[3];
    float w = 0.0f;
    // 1/w, s/w and t/w change linearly along a row while s and t do not, hence a division per
    // pixel. Multiplying the step number by the slope, instead of adding up the slope, keeps
    // rounding errors from piling up. With 1/w at 0.5 and s/w at 64, w is 2 and s is 128, half a
    // texel.
    if constexpr (kTextured || Fog) w = 1.0f / (run.oow + step * run.oowStep);
    uint32_t outR, outG, outB, outA;
    if constexpr (kTextured) {
      const int32_t s = toCoordinate((run.sow + step * run.sowStep) * w);
      const int32_t t = toCoordinate((run.tow + step * run.towStep) * w);
      bool transparent;
      const Lanes texel = sample<F, Filter>(state, s, t, transparent);
      if constexpr (Keyed) alive[i] = transparent ? 0 : 1;
      const uint32_t ta = static_cast<uint32_t>(texel >> 48);
      outA = scale(ta, va);
      if constexpr (C == Combine::TextureTimesVertex) {
        outR = scale(static_cast<uint32_t>(texel >> 32) & 0xFF, vr);
        outG = scale(static_cast<uint32_t>(texel >> 16) & 0xFF, vg);
        outB = scale(static_cast<uint32_t>(texel) & 0xFF, vb);
      } else {
        outR = scale(cr, vr), outG = scale(cg, vg), outB = scale(cb, vb);
      }
    } else {
      outR = scale(cr, vr), outG = scale(cg, vg), outB = scale(cb, vb), outA = scale(ca, va);
    }
    uint32_t argb = (outA << 24) | (outR << 16) | (outG << 8) | outB;
    if constexpr (Fog) argb = fog(argb, state.fogColour, fogAmount(state.fogTable, w));
    colours[i] = argb;
  }
}

template <Combine C, TextureFormat F, TextureFilter Filter>
Shader textured(bool chromaKey, bool fogOn) {
  if (chromaKey) {
    // The keyed flag must match the template argument, because it tells the caller whether alive
    // was filled.
    return {fogOn ? &shadeSpan<C, F, Filter, true, true> : &shadeSpan<C, F, Filter, true, false>, true, true};
  }
  return {fogOn ? &shadeSpan<C, F, Filter, false, true> : &shadeSpan<C, F, Filter, false, false>, true, false};
}

template <Combine C, TextureFormat F>
Shader withFilter(TextureFilter filter, bool chromaKey, bool fogOn) {
  return filter == TextureFilter::Point ? textured<C, F, TextureFilter::Point>(chromaKey, fogOn)
                                        : textured<C, F, TextureFilter::Bilinear>(chromaKey, fogOn);
}

template <Combine C>
Shader withFormat(TextureFormat format, TextureFilter filter, bool chromaKey, bool fogOn) {
  switch (format) {
    case TextureFormat::Palette8: return withFilter<C, TextureFormat::Palette8>(filter, chromaKey, fogOn);
    case TextureFormat::Argb1555: return withFilter<C, TextureFormat::Argb1555>(filter, chromaKey, fogOn);
    case TextureFormat::Argb4444: return withFilter<C, TextureFormat::Argb4444>(filter, chromaKey, fogOn);
    case TextureFormat::Alpha8: break;
  }
  return withFilter<C, TextureFormat::Alpha8>(filter, chromaKey, fogOn);
}

}  // namespace

// Interpolates between the two table entries around w. For w of 3 the octave is 1 and the mantissa
// 1.5, which passes 8/7 and 8/6 but not 8/5, giving index 6. That entry sits at 2.667 and the next
// at 3.2, so part is 0.625; amounts of 100 and 108 give 105.
uint32_t fogAmount(const uint8_t* table, float w) {
  if (!(w > kFogW[0])) return table[0];  // NaN and negative w too
  // Also catches the infinity that a 1/w of zero gives, and keeps index + 1 below inside the
  // table.
  if (w >= kFogW[kFogTableSize - 1]) return table[kFogTableSize - 1];
  uint32_t bits;
  std::memcpy(&bits, &w, sizeof bits);
  const int32_t octave = static_cast<int32_t>(bits >> 23) - 127;
  const uint32_t mantissaBits = (bits & 0x7FFFFF) | 0x3F800000;
  float mantissa;
  std::memcpy(&mantissa, &mantissaBits, sizeof mantissa);
  const int32_t index = 4 * octave + (mantissa >= kFogW[1]) + (mantissa >= kFogW[2]) + (mantissa >= kFogW[3]);
  const float low = kFogW[index], high = kFogW[index + 1];
  const float part = (w - low) / (high - low);
  const float amount = static_cast<float>(table[index]) +
                       part * (static_cast<float>(table[index + 1]) - static_cast<float>(table[index]));
  return static_cast<uint32_t>(amount + 0.5f);
}

Shader selectShader(Combine combine, TextureFormat format, TextureFilter filter, bool chromaKey, bool fogOn) {
  switch (combine) {
    case Combine::Flat: break;
    case Combine::TextureTimesVertex:
      return withFormat<Combine::TextureTimesVertex>(format, filter, chromaKey, fogOn);
    case Combine::AlphaTexture: return withFormat<Combine::AlphaTexture>(format, filter, chromaKey, fogOn);
  }
  // Flat never samples, so one format and filter can stand for all of them without further
  // instances of the same loop.
  constexpr auto flatFormat = TextureFormat::Palette8;
  constexpr auto flatFilter = TextureFilter::Point;
  return {fogOn ? &shadeSpan<Combine::Flat, flatFormat, flatFilter, false, true>
                : &shadeSpan<Combine::Flat, flatFormat, flatFilter, false, false>,
          false, false};
}

}  // namespace host::accel
