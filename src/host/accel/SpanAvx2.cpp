/*
 * Shades and writes spans of pixels eight at a time, with one compiled loop for each combination
 * of settings so that no mode is tested per pixel. The selectors turn run-time settings into
 * template arguments and return a plain function pointer. A shading loop recovers texture
 * coordinates from 1/w, samples, combines with the vertex colour and stores ARGB colours, plus an
 * alive byte per pixel when keying. A writing loop then takes those colours and alive bytes
 * through the depth test, blending and packing to 5-6-5. Short runs can instead be gathered by
 * addToBatch and shaded together by a batch loop. Shading works in whole groups of eight, so its
 * buffers need room for the count rounded up.
 */
#include "host/accel/SpanAvx2.h"

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Where this stays undefined, the #if below reads it as 0 and the stubs at the end are compiled
// instead.
#define HOST_ACCEL_AVX2 1
#include <immintrin.h>
#endif

namespace host::accel {

#if HOST_ACCEL_AVX2

namespace {

// The target attribute lets these functions use AVX2 intrinsics while the rest of the program is
// built for a plainer CPU. Being always inlined, they can only be called from functions that carry
// the same target.
#define AVX2_FUNCTION __attribute__((target("avx2"), always_inline)) inline
// Not forced inline, because these loops are reached through function pointers.
#define AVX2_LOOP __attribute__((target("avx2")))

// Below the int32_t maximum of 2147483647, so the conversion cannot overflow and half a texel can
// still be subtracted afterwards.
constexpr float kCoordinateLimit = 1.0e9f;  // as in the portable loops
// Texture coordinates carry 8 fraction bits, so one texel is 256 and half of one is 128.
constexpr int32_t kHalfTexel = 128;
// The number of 32-bit lanes in a 256-bit vector. The shift by 3 in walkChannel depends on it too.
constexpr int32_t kGroup = 8;

AVX2_FUNCTION __m256i splat(int32_t value) { return _mm256_set1_epi32(value); }
AVX2_FUNCTION __m256i laneNumbers() { return _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7); }

// value at pixel i of the run: start + i x step, computed as the portable
// loops do (multiply, then add; no fused multiply-add).
AVX2_FUNCTION __m256 along(float start, float step, __m256 index) {
  // Each group is computed afresh from the start, so rounding errors do not pile up along the run
  // as they would if a float were stepped.
  return _mm256_add_ps(_mm256_set1_ps(start), _mm256_mul_ps(index, _mm256_set1_ps(step)));
}

// Texture coordinates as integers, truncated toward zero. The clamp comes first because an
// out-of-range float would convert to the most negative integer.
AVX2_FUNCTION __m256i toCoordinate(__m256 value) {
  // The operand order matters: min_ps returns its second operand when either one is NaN.
  value = _mm256_min_ps(value, _mm256_set1_ps(kCoordinateLimit));  // NaN takes the limit
  value = _mm256_max_ps(value, _mm256_set1_ps(-kCoordinateLimit));
  return _mm256_cvttps_epi32(value);
}

// 0..255 from 5 and 6 bits, replicating the top bits as the portable loops do.
AVX2_FUNCTION __m256i widen5(__m256i v) { return _mm256_or_si256(_mm256_slli_epi32(v, 3), _mm256_srli_epi32(v, 2)); }
// 63 gives 252 | 3 = 255 and 0 stays 0. The input must have no bits above its six, as nothing is
// masked here.
AVX2_FUNCTION __m256i widen6(__m256i v) { return _mm256_or_si256(_mm256_slli_epi32(v, 2), _mm256_srli_epi32(v, 4)); }
// The same as multiplying by 17: 15 gives 240 | 15 = 255.
AVX2_FUNCTION __m256i widen4(__m256i v) { return _mm256_or_si256(_mm256_slli_epi32(v, 4), v); }

// The channels are not masked, so each must already lie in 0..255 or it would spill into its
// neighbour.
AVX2_FUNCTION __m256i argb(__m256i a, __m256i r, __m256i g, __m256i b) {
  return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(a, 24), _mm256_slli_epi32(r, 16)),
                         _mm256_or_si256(_mm256_slli_epi32(g, 8), b));
}

// Eight texels as ARGB, given their indices counted in texels. The gather's scale argument turns
// an index into a byte offset: 1 for the 8-bit formats and 2 for the 16-bit ones.
template <TextureFormat F>
AVX2_FUNCTION __m256i fetch(const ShadeState& state, __m256i index) {
  const __m256i low8 = splat(0xFF), low5 = splat(31);
  if constexpr (F == TextureFormat::Palette8 || F == TextureFormat::Alpha8) {
    // Four bytes are read from each texel on: the card pads texture memory.
    const __m256i texel =
        _mm256_and_si256(_mm256_i32gather_epi32(reinterpret_cast<const int*>(state.texels), index, 1), low8);
    if constexpr (F == TextureFormat::Palette8) {
      // The texel is masked to 0..255, so the palette must hold 256 entries of 32 bits.
      return _mm256_i32gather_epi32(reinterpret_cast<const int*>(state.paletteArgb), texel, 4);
    } else {
      // White carrying the texel as its alpha: 0x80 becomes 0x80FFFFFF.
      return _mm256_or_si256(_mm256_slli_epi32(texel, 24), splat(0x00FFFFFF));
    }
  } else {
    // Each gather reads 32 bits from a 16-bit texel, so the upper half belongs to the next texel
    // and is masked off. For the last texel this reads two bytes past it.
    const __m256i texel =
        _mm256_and_si256(_mm256_i32gather_epi32(reinterpret_cast<const int*>(state.texels), index, 2), splat(0xFFFF));
    if constexpr (F == TextureFormat::Argb1555) {
      // Moves bit 15 into the sign bit and smears it over the lane, so the single alpha bit
      // becomes 0 or 255.
      const __m256i alpha = _mm256_and_si256(_mm256_srai_epi32(_mm256_slli_epi32(texel, 16), 31), splat(0xFF));
      const __m256i r = widen5(_mm256_and_si256(_mm256_srli_epi32(texel, 10), low5));
      const __m256i g = widen5(_mm256_and_si256(_mm256_srli_epi32(texel, 5), low5));
      const __m256i b = widen5(_mm256_and_si256(texel, low5));
      return argb(alpha, r, g, b);
    } else {
      const __m256i low4 = splat(15);
      // The top four bits need no mask, since the texel has already been cut to 16 bits.
      return argb(widen4(_mm256_srli_epi32(texel, 12)), widen4(_mm256_and_si256(_mm256_srli_epi32(texel, 8), low4)),
                  widen4(_mm256_and_si256(_mm256_srli_epi32(texel, 4), low4)), widen4(_mm256_and_si256(texel, low4)));
    }
  }
}

// Aligned accesses here and in the next two functions: an address that is not a multiple of 32
// bytes faults. Batch arrays must be aligned so, and be walked from 0 in steps of eight.
AVX2_FUNCTION void put(uint32_t* group, __m256i v) { _mm256_store_si256(reinterpret_cast<__m256i*>(group), v); }
AVX2_FUNCTION __m256 floats(const float* group) { return _mm256_load_ps(group); }
AVX2_FUNCTION __m256i ints(const uint32_t* group) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(group)); }

// Eight palettised texels through the palette, one load at a time.
AVX2_FUNCTION __m256i lookUp(const ShadeState& state, __m256i index) {
  // The indices go through memory because the scalar loads below need them one by one. Unlike
  // fetch, this reads just the one byte of each texel.
  alignas(32) int32_t at[kGroup];
  _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
  const uint8_t* texels = state.texels;
  const uint32_t* palette = state.paletteArgb;
  return _mm256_setr_epi32(
      static_cast<int32_t>(palette[texels[at[0]]]), static_cast<int32_t>(palette[texels[at[1]]]),
      static_cast<int32_t>(palette[texels[at[2]]]), static_cast<int32_t>(palette[texels[at[3]]]),
      static_cast<int32_t>(palette[texels[at[4]]]), static_cast<int32_t>(palette[texels[at[5]]]),
      static_cast<int32_t>(palette[texels[at[6]]]), static_cast<int32_t>(palette[texels[at[7]]]));
}

// A texel times a weight of up to 256, two channels per 32-bit lane
// (00RR00BB and 00AA00GG), added into the sums.
AVX2_FUNCTION void weigh(__m256i texel, __m256i weight, __m256i& sumRb, __m256i& sumAg) {
  // The sums cannot carry between channels: the four weights add up to 256, so a 16-bit half
  // reaches at most 255 x 256 = 65280.
  const __m256i mask = splat(0x00FF00FF);
  // The weight is copied into both halves, so that one 16-bit multiply scales two channels.
  const __m256i both = _mm256_or_si256(weight, _mm256_slli_epi32(weight, 16));
  sumRb = _mm256_add_epi16(sumRb, _mm256_mullo_epi16(_mm256_and_si256(texel, mask), both));
  sumAg = _mm256_add_epi16(sumAg, _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(texel, 8), mask), both));
}

// The four texels around each point shared by area, in weights of 256ths
// that add up to exactly 256 (fx x fy fits 16 bits); for chroma keying also
// whether the nearest of them is wholly transparent.
AVX2_FUNCTION __m256i filter(__m256i c00, __m256i c10, __m256i c01, __m256i c11, __m256i fx, __m256i fy,
                             __m256i& transparent) {
  // With fx = fy = 128 the product is 16384, and (16384 + 128) >> 8 gives 64; the other three
  // weights then come out as 64 each. Only w11 is rounded and the rest are derived from it, which
  // is what makes the sum exactly 256.
  const __m256i w11 = _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi16(fx, fy), splat(128)), 8);
  const __m256i w10 = _mm256_sub_epi32(fx, w11), w01 = _mm256_sub_epi32(fy, w11);
  const __m256i w00 = _mm256_add_epi32(_mm256_sub_epi32(_mm256_sub_epi32(splat(256), fx), fy), w11);
  __m256i sumRb = _mm256_setzero_si256(), sumAg = _mm256_setzero_si256();
  weigh(c00, w00, sumRb, sumAg);
  weigh(c10, w10, sumRb, sumAg);
  weigh(c01, w01, sumRb, sumAg);
  weigh(c11, w11, sumRb, sumAg);
  // Takes the high byte of each 16-bit sum, which divides by 256, and puts alpha and green back in
  // the odd bytes. Four equal texels come back unchanged.
  const __m256i texel = _mm256_or_si256(_mm256_srli_epi16(sumRb, 8), _mm256_slli_epi16(_mm256_srli_epi16(sumAg, 8), 8));
  const __m256i half = splat(128);
  // A fraction below 128 is nearer the left or upper texel; exactly 128 goes to the right or lower
  // one.
  const __m256i leftNearer = _mm256_cmpgt_epi32(half, fx);
  const __m256i upperNearer = _mm256_cmpgt_epi32(half, fy);
  // blendv takes its second operand where the mask is set, so the nearer texel is passed second.
  const __m256i upperNearest = _mm256_blendv_epi8(c10, c00, leftNearer);
  const __m256i lowerNearest = _mm256_blendv_epi8(c11, c01, leftNearer);
  const __m256i nearest = _mm256_blendv_epi8(lowerNearest, upperNearest, upperNearer);
  // Keying looks at the nearest texel and not at the filtered one. A pixel whose nearest texel is
  // opaque survives even when transparent neighbours have lowered its filtered alpha.
  transparent = _mm256_cmpeq_epi32(_mm256_srli_epi32(nearest, 24), _mm256_setzero_si256());
  return texel;
}

// Samples at s and t, which have 8 fraction bits, and sets transparent to all ones in the lanes
// whose deciding texel has zero alpha. The same mask and shift serve both axes, so the texture is
// square with a side of 1 << sizeShift, and coordinates repeat across it.
template <TextureFormat F, TextureFilter Filter>
AVX2_FUNCTION __m256i sample(const ShadeState& state, __m256i s, __m256i t, __m256i& transparent) {
  const __m256i mask = splat((1 << state.sizeShift) - 1);
  const __m128i shift = _mm_cvtsi32_si128(state.sizeShift);
  if constexpr (Filter == TextureFilter::Point) {
    // The arithmetic shift rounds down and the mask then wraps: s = -1 gives texel -1, which on a
    // side of 256 becomes 255.
    const __m256i x = _mm256_and_si256(_mm256_srai_epi32(s, 8), mask);
    const __m256i y = _mm256_and_si256(_mm256_srai_epi32(t, 8), mask);
    // Or can stand for addition because x is below 1 << sizeShift and so shares no bits with the
    // shifted row.
    const __m256i texel = fetch<F>(state, _mm256_or_si256(_mm256_sll_epi32(y, shift), x));
    transparent = _mm256_cmpeq_epi32(_mm256_srli_epi32(texel, 24), _mm256_setzero_si256());
    return texel;
  } else {
    // Moves the origin to texel centres, so that the fraction measures the distance between two
    // centres. s = 128, the middle of texel 0, becomes 0 and takes that texel alone. s = 0 becomes
    // -128, which gives the last texel of the row, texel 0 and a fraction of 128, an even mix
    // across the wrapped edge.
    s = _mm256_sub_epi32(s, splat(kHalfTexel));
    t = _mm256_sub_epi32(t, splat(kHalfTexel));
    const __m256i one = splat(1), low8 = splat(255);
    const __m256i x0 = _mm256_and_si256(_mm256_srai_epi32(s, 8), mask);
    // Masked again, so that the neighbour of the last column or row is the first.
    const __m256i x1 = _mm256_and_si256(_mm256_add_epi32(x0, one), mask);
    const __m256i y0 = _mm256_and_si256(_mm256_srai_epi32(t, 8), mask);
    const __m256i y1 = _mm256_and_si256(_mm256_add_epi32(y0, one), mask);
    const __m256i fx = _mm256_and_si256(s, low8), fy = _mm256_and_si256(t, low8);
    const __m256i row0 = _mm256_sll_epi32(y0, shift), row1 = _mm256_sll_epi32(y1, shift);
    __m256i c00, c10, c01, c11;
    if constexpr (F == TextureFormat::Palette8) {
      // x1 is zero only where x0 was the last column. One such lane sends the whole group down the
      // other path, because its two texels are not side by side in memory.
      const __m256i wraps = _mm256_cmpeq_epi32(x1, _mm256_setzero_si256());
      if (_mm256_testz_si256(wraps, wraps)) {
        // No pair of texels wraps: one two-byte read gives both of a row.
        alignas(32) int32_t upper[kGroup], lower[kGroup];
        alignas(32) uint32_t found[4][kGroup];
        _mm256_store_si256(reinterpret_cast<__m256i*>(upper), _mm256_or_si256(row0, x0));
        _mm256_store_si256(reinterpret_cast<__m256i*>(lower), _mm256_or_si256(row1, x0));
        const uint32_t* palette = state.paletteArgb;
        for (int32_t j = 0; j < kGroup; ++j) {
          // x86 is little-endian, so the low byte is the texel at x0 and the high byte the one at
          // x0 + 1.
          uint16_t top, bottom;
          // memcpy, because the two bytes may start at an odd address.
          std::memcpy(&top, state.texels + upper[j], sizeof top);
          std::memcpy(&bottom, state.texels + lower[j], sizeof bottom);
          found[0][j] = palette[top & 0xFF];
          found[1][j] = palette[top >> 8];
          found[2][j] = palette[bottom & 0xFF];
          found[3][j] = palette[bottom >> 8];
        }
        c00 = ints(found[0]);
        c10 = ints(found[1]);
        c01 = ints(found[2]);
        c11 = ints(found[3]);
      } else {
        // Thirty-two dependent look-ups: plain loads outrun gathers here.
        c00 = lookUp(state, _mm256_or_si256(row0, x0));
        c10 = lookUp(state, _mm256_or_si256(row0, x1));
        c01 = lookUp(state, _mm256_or_si256(row1, x0));
        c11 = lookUp(state, _mm256_or_si256(row1, x1));
      }
    } else {
      c00 = fetch<F>(state, _mm256_or_si256(row0, x0));
      c10 = fetch<F>(state, _mm256_or_si256(row0, x1));
      c01 = fetch<F>(state, _mm256_or_si256(row1, x0));
      c11 = fetch<F>(state, _mm256_or_si256(row1, x1));
    }
    return filter(c00, c10, c01, c11, fx, fy, transparent);
  }
}

// Two 8-bit channels per lane times the vertex's (plus one), each product
// divided by 256: x x y / 255 for x, y in 0..255, exact at both ends.
AVX2_FUNCTION __m256i scalePairs(__m256i pairs, __m256i vertexPairs) {
  // Adding one to the vertex value lets 255 act as a full 256: 255 x 256 >> 8 = 255, and 128 x 129
  // >> 8 = 64. Both inputs must be at most 255 in each half, so that the product fits 16 bits.
  return _mm256_srli_epi16(_mm256_mullo_epi16(pairs, _mm256_add_epi16(vertexPairs, splat(0x00010001))), 8);
}


// Eight pixels' values before shading: 1/w, s/w, t/w and the vertex
// colour's integer parts as pairs, 00RR00BB and 00AA00GG.
struct GroupInput {
  __m256 oow, sow, tow;
  __m256i vertexRb, vertexAg;
};

// Puts the integer parts of two 16.16 values into one lane: 0x00FF8000 and 0x00408000 give
// 0x00FF0040. There is no masking to 8 bits, so the channels must already lie in 0..255.
AVX2_FUNCTION __m256i pairs(__m256i high, __m256i low) {
  return _mm256_or_si256(_mm256_and_si256(high, splat(static_cast<int32_t>(0xFFFF0000u))), _mm256_srli_epi32(low, 16));
}

// A textured group's colours from its texels: keying, then the combine.
template <Combine C, bool Keyed>
AVX2_FUNCTION void finishGroup(const ShadeState& state, __m256i texel, __m256i transparent, __m256i vertexRb,
                               __m256i vertexAg, uint32_t* colours, uint8_t* alive) {
  const __m256i pairMask = splat(0x00FF00FF), highHalf = splat(static_cast<int32_t>(0xFFFF0000u));
  if constexpr (Keyed) {
    // transparent holds all ones or all zeros per lane, so the sign bits alone give one bit per
    // pixel.
    const int dropped = _mm256_movemask_ps(_mm256_castsi256_ps(transparent));
    // 1 keeps the pixel and 0 drops it. Without Keyed the alive bytes are left untouched, so they
    // may only be read by a writer when the shader was keyed.
    for (int32_t j = 0; j < kGroup; ++j) alive[j] = ((dropped >> j) & 1) ? 0 : 1;
  }
  const __m256i texelAg = _mm256_and_si256(_mm256_srli_epi32(texel, 8), pairMask);
  __m256i outRb, outAg;
  if constexpr (C == Combine::TextureTimesVertex) {
    outRb = scalePairs(_mm256_and_si256(texel, pairMask), vertexRb);
    outAg = scalePairs(texelAg, vertexAg);
  } else {
    // Colour from the constant, alpha from the texel.
    const __m256i constant = splat(static_cast<int32_t>(state.constant));
    outRb = scalePairs(_mm256_and_si256(constant, pairMask), vertexRb);
    // Each lane holds alpha in its upper half and green in its lower, so alpha comes from the
    // texel and green from the constant.
    outAg = scalePairs(_mm256_or_si256(_mm256_and_si256(texelAg, highHalf),
                                       _mm256_andnot_si256(highHalf, _mm256_and_si256(_mm256_srli_epi32(constant, 8), pairMask))),
                       vertexAg);
  }
  // Eight colours are stored, however few of them belong to the run. The store is unaligned, as
  // nothing here requires the caller's buffer to be aligned.
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(colours), _mm256_or_si256(outRb, _mm256_slli_epi32(outAg, 8)));
}

template <Combine C, TextureFormat F, TextureFilter Filter, bool Keyed>
AVX2_FUNCTION void shadeGroup(const ShadeState& state, const GroupInput& in, uint32_t* colours, uint8_t* alive) {
  if constexpr (C != Combine::Flat) {
    // 1/w, s/w and t/w are linear across the screen while s and t are not, so w is recovered per
    // pixel and multiplied back. With 1/w = 0.5 and s/w = 640, w is 2 and s is 1280, which is
    // texel 5. If 1/w is 0 the products become infinite or NaN, which toCoordinate brings into
    // range.
    const __m256 w = _mm256_div_ps(_mm256_set1_ps(1.0f), in.oow);
    const __m256i s = toCoordinate(_mm256_mul_ps(in.sow, w));
    const __m256i t = toCoordinate(_mm256_mul_ps(in.tow, w));
    __m256i transparent;
    const __m256i texel = sample<F, Filter>(state, s, t, transparent);
    finishGroup<C, Keyed>(state, texel, transparent, in.vertexRb, in.vertexAg, colours, alive);
  } else {
    // The constant times the vertex colour. Neither the coordinates nor the alive bytes are
    // touched.
    const __m256i pairMask = splat(0x00FF00FF);
    const __m256i constant = splat(static_cast<int32_t>(state.constant));
    const __m256i outRb = scalePairs(_mm256_and_si256(constant, pairMask), in.vertexRb);
    const __m256i outAg = scalePairs(_mm256_and_si256(_mm256_srli_epi32(constant, 8), pairMask), in.vertexAg);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(colours), _mm256_or_si256(outRb, _mm256_slli_epi32(outAg, 8)));
  }
}

// Shades one run from its start values and per-pixel steps. It stores whole groups: a count of 13
// writes 16 entries of colours, and of alive when keyed. A count of 0 writes nothing.
template <Combine C, TextureFormat F, TextureFilter Filter, bool Keyed>
AVX2_LOOP void shadeGroups(const ShadeState& state, const ShadeRun& run, int32_t count, uint32_t* colours,
                           uint8_t* alive) {
  const __m256i lanes = laneNumbers();
  // Lane j starts at start + j x step. The additions at the foot of the loop then move all eight
  // lanes on by eight steps; being integers, they lose nothing to rounding.
  __m256i r = _mm256_add_epi32(splat(run.colour[0]), _mm256_mullo_epi32(lanes, splat(run.colourStep[0])));
  __m256i g = _mm256_add_epi32(splat(run.colour[1]), _mm256_mullo_epi32(lanes, splat(run.colourStep[1])));
  __m256i b = _mm256_add_epi32(splat(run.colour[2]), _mm256_mullo_epi32(lanes, splat(run.colourStep[2])));
  __m256i a = _mm256_add_epi32(splat(run.colour[3]), _mm256_mullo_epi32(lanes, splat(run.colourStep[3])));
  const __m256i rAdvance = splat(kGroup * run.colourStep[0]), gAdvance = splat(kGroup * run.colourStep[1]);
  const __m256i bAdvance = splat(kGroup * run.colourStep[2]), aAdvance = splat(kGroup * run.colourStep[3]);
  // Held as a float but always a whole number, so adding 8 is exact for as long as it stays below
  // 2 to the 24th.
  __m256 index = _mm256_cvtepi32_ps(lanes);
  const __m256 indexAdvance = _mm256_set1_ps(static_cast<float>(kGroup));
  for (int32_t i = 0; i < count; i += kGroup) {
    const GroupInput in = {along(run.oow, run.oowStep, index), along(run.sow, run.sowStep, index),
                           along(run.tow, run.towStep, index), pairs(r, b), pairs(a, g)};
    shadeGroup<C, F, Filter, Keyed>(state, in, colours + i, alive + i);
    r = _mm256_add_epi32(r, rAdvance);
    g = _mm256_add_epi32(g, gAdvance);
    b = _mm256_add_epi32(b, bAdvance);
    a = _mm256_add_epi32(a, aAdvance);
    index = _mm256_add_ps(index, indexAdvance);
  }
}

// The same over a batch, whose pixels carry their values with them.
template <Combine C, TextureFormat F, TextureFilter Filter, bool Keyed>
AVX2_LOOP void shadeBatchGroups(const ShadeState& state, const ShadeBatch& batch, int32_t count, uint32_t* colours,
                                uint8_t* alive) {
  if constexpr (C != Combine::Flat && F == TextureFormat::Palette8 && Filter == TextureFilter::Bilinear) {
    // Staged: corner indices for the whole batch, then the look-ups by a
    // plain loop, then the filter, so no vector waits on scalar stores.
    alignas(32) uint32_t corner[4][ShadeBatch::kRoom];
    // The distances fx and fy for each pixel, kept from the first pass for the filter in the last.
    // Both arrays need room for the count rounded up to a group.
    alignas(32) uint32_t fraction[2][ShadeBatch::kRoom];
    const __m256i mask = splat((1 << state.sizeShift) - 1);
    const __m128i shift = _mm_cvtsi32_si128(state.sizeShift);
    const __m256i one = splat(1), low8 = splat(255);
    for (int32_t i = 0; i < count; i += kGroup) {
      const __m256 w = _mm256_div_ps(_mm256_set1_ps(1.0f), floats(batch.oow + i));
      // The same arithmetic as in shadeGroup and sample. The two must stay in step, or a pixel
      // would differ depending on whether it came by a run or by a batch.
      const __m256i s = _mm256_sub_epi32(toCoordinate(_mm256_mul_ps(floats(batch.sow + i), w)), splat(kHalfTexel));
      const __m256i t = _mm256_sub_epi32(toCoordinate(_mm256_mul_ps(floats(batch.tow + i), w)), splat(kHalfTexel));
      const __m256i x0 = _mm256_and_si256(_mm256_srai_epi32(s, 8), mask);
      const __m256i x1 = _mm256_and_si256(_mm256_add_epi32(x0, one), mask);
      const __m256i y0 = _mm256_and_si256(_mm256_srai_epi32(t, 8), mask);
      const __m256i y1 = _mm256_and_si256(_mm256_add_epi32(y0, one), mask);
      const __m256i row0 = _mm256_sll_epi32(y0, shift), row1 = _mm256_sll_epi32(y1, shift);
      // Corners are stored in the order filter takes them: upper left, upper right, lower left,
      // lower right.
      put(corner[0] + i, _mm256_or_si256(row0, x0));
      put(corner[1] + i, _mm256_or_si256(row0, x1));
      put(corner[2] + i, _mm256_or_si256(row1, x0));
      put(corner[3] + i, _mm256_or_si256(row1, x1));
      put(fraction[0] + i, _mm256_and_si256(s, low8));
      put(fraction[1] + i, _mm256_and_si256(t, low8));
    }
    // Rounds up to a whole group: 13 gives 20 & ~7 = 16. The filter below reads whole groups, so
    // the entries past the count are looked up too; their indices have been masked and lie within
    // the texture.
    const int32_t end = (count + kGroup - 1) & ~(kGroup - 1);
    const uint8_t* texels = state.texels;
    const uint32_t* palette = state.paletteArgb;
    for (int32_t i = 0; i < end; ++i) {
      // Each index is replaced in place by its colour, so this pass may run only once over the
      // arrays.
      for (int32_t k = 0; k < 4; ++k) corner[k][i] = palette[texels[corner[k][i]]];
    }
    for (int32_t i = 0; i < count; i += kGroup) {
      __m256i transparent;
      const __m256i texel = filter(ints(corner[0] + i), ints(corner[1] + i), ints(corner[2] + i), ints(corner[3] + i),
                                   ints(fraction[0] + i), ints(fraction[1] + i), transparent);
      finishGroup<C, Keyed>(state, texel, transparent, ints(batch.vertexRb + i), ints(batch.vertexAg + i), colours + i,
                            alive + i);
    }
  } else {
    // The remaining combinations go through the same shadeGroup as runs do, only with the inputs
    // loaded from the batch instead of being stepped.
    for (int32_t i = 0; i < count; i += kGroup) {
      const GroupInput in = {floats(batch.oow + i), floats(batch.sow + i), floats(batch.tow + i),
                             ints(batch.vertexRb + i), ints(batch.vertexAg + i)};
      shadeGroup<C, F, Filter, Keyed>(state, in, colours + i, alive + i);
    }
  }
}

// Both loops of one combination.
struct ShaderPair {
  // Both stay null when there is no AVX2 loop for the settings.
  ShadeFunction rows = nullptr;
  BatchShadeFunction batch = nullptr;
};

// Taking the two addresses with the same arguments keeps the run loop and the batch loop of a pair
// in agreement.
template <Combine C, TextureFormat F, TextureFilter Filter, bool Keyed>
ShaderPair pair() {
  return {&shadeGroups<C, F, Filter, Keyed>, &shadeBatchGroups<C, F, Filter, Keyed>};
}

// This and withFormat each turn run-time values into template arguments, so the loops are compiled
// for every combination named here. A filter other than Point gets the bilinear loops.
template <Combine C, TextureFormat F>
ShaderPair withFilter(TextureFilter filter, bool keyed) {
  if (filter == TextureFilter::Point) {
    return keyed ? pair<C, F, TextureFilter::Point, true>() : pair<C, F, TextureFilter::Point, false>();
  }
  return keyed ? pair<C, F, TextureFilter::Bilinear, true>() : pair<C, F, TextureFilter::Bilinear, false>();
}

template <Combine C>
ShaderPair withFormat(TextureFormat format, TextureFilter filter, bool keyed) {
  switch (format) {
    case TextureFormat::Palette8: return withFilter<C, TextureFormat::Palette8>(filter, keyed);
    case TextureFormat::Argb1555: return withFilter<C, TextureFormat::Argb1555>(filter, keyed);
    case TextureFormat::Argb4444: return withFilter<C, TextureFormat::Argb4444>(filter, keyed);
    // Leaves the switch for the return below it, which therefore also serves a value outside the
    // listed ones.
    case TextureFormat::Alpha8: break;
  }
  return withFilter<C, TextureFormat::Alpha8>(filter, keyed);
}

// Fog has no loop here, so it yields an empty pair and both shader selectors return null for it.
ShaderPair selectPair(Combine combine, TextureFormat format, TextureFilter filter, bool chromaKey, bool fog) {
  if (fog) return {};
  switch (combine) {
    case Combine::Flat: break;
    case Combine::TextureTimesVertex:
      return withFormat<Combine::TextureTimesVertex>(format, filter, chromaKey);
    case Combine::AlphaTexture: return withFormat<Combine::AlphaTexture>(format, filter, chromaKey);
  }
  // Flat reads no texture, so a single instantiation serves whatever format, filter and keying
  // were asked for. It never fills the alive bytes.
  return pair<Combine::Flat, TextureFormat::Palette8, TextureFilter::Point, false>();
}

// 32-bit lanes (values below 65536) to eight 16-bit ones, in order.
AVX2_FUNCTION __m128i narrow(__m256i v) {
  // packus works within each 128-bit half and leaves the lanes as 0123 0123 4567 4567. The permute
  // picks quarters 0 and 2, giving 01234567.
  return _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi32(v, v), 0x08));
}

AVX2_FUNCTION __m256i widen(__m128i v) { return _mm256_cvtepu16_epi32(v); }

// Drops the low bits of channels in 0..255: 255, 128, 0 gives 31 << 11 | 32 << 5 = 0xFC00.
AVX2_FUNCTION __m256i pack565(__m256i r, __m256i g, __m256i b) {
  return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(_mm256_srli_epi32(r, 3), 11),
                                         _mm256_slli_epi32(_mm256_srli_epi32(g, 2), 5)),
                         _mm256_srli_epi32(b, 3));
}

// Writes one run to the depth and colour buffers. keep is all ones in the lanes still to be
// written. Buffers are read and written in whole groups, with the old values put back in the other
// lanes. So up to seven pixels past the run must be accessible, and no other thread may be writing
// them meanwhile.
template <bool DepthTest, bool DepthWrites, bool ColourWrites, bool Blending, bool Keyed>
AVX2_LOOP void writeGroups(const WriteRun& run, int32_t count) {
  const __m256i lanes = laneNumbers();
  const __m256i low8 = splat(0xFF);
  __m256 index = _mm256_cvtepi32_ps(lanes);
  const __m256 indexAdvance = _mm256_set1_ps(static_cast<float>(kGroup));
  for (int32_t i = 0; i < count; i += kGroup, index = _mm256_add_ps(index, indexAdvance)) {
    // Cuts off the tail of the last group: with a count of 13 and i = 8, 5 > lane holds for lanes
    // 0 to 4 only.
    __m256i keep = _mm256_cmpgt_epi32(splat(count - i), lanes);
    if constexpr (Keyed) {
      const __m256i alive = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(run.alive + i)));
      // Keying narrows keep before any depth is stored, so a keyed-out pixel changes neither
      // colour nor depth.
      keep = _mm256_andnot_si256(_mm256_cmpeq_epi32(alive, _mm256_setzero_si256()), keep);
    }
    if constexpr (DepthTest || DepthWrites) {
      // The same formula the shader uses for 1/w, so the depth compared and stored is the one the
      // pixel was textured with.
      const __m256 oow = along(run.oow, run.oowStep, index);
      const __m256 stored = _mm256_loadu_ps(run.depth + i);
      if constexpr (DepthTest) {
        // Less or equal in w is greater or equal in 1/w; NaN never passes.
        keep = _mm256_and_si256(keep, _mm256_castps_si256(_mm256_cmp_ps(oow, stored, _CMP_GE_OQ)));
      }
      if constexpr (DepthWrites) {
        // Lanes that failed get back the value just loaded.
        _mm256_storeu_ps(run.depth + i, _mm256_blendv_ps(stored, oow, _mm256_castsi256_ps(keep)));
      }
    }
    if constexpr (ColourWrites) {
      const __m256i colour = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(run.colours + i));
      const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(run.pixels + i));
      __m256i result;
      if constexpr (Blending) {
        const __m256i below = widen(old);
        // Red needs no mask, since widening left the upper 16 bits zero.
        const __m256i belowR = widen5(_mm256_srli_epi32(below, 11));
        const __m256i belowG = widen6(_mm256_and_si256(_mm256_srli_epi32(below, 5), splat(63)));
        const __m256i belowB = widen5(_mm256_and_si256(below, splat(31)));
        const __m256i belowRb = _mm256_or_si256(_mm256_slli_epi32(belowR, 16), belowB);
        const __m256i alpha = _mm256_srli_epi32(colour, 24);
        // Adds one from alpha 128 upward: 127 stays 127, 128 becomes 129 and 255 becomes 256.
        // Alpha 255 thus replaces the pixel completely, and alpha 0 leaves it unchanged, as
        // expanding and repacking returns the same 5 and 6 bits.
        const __m256i weight = _mm256_add_epi32(alpha, _mm256_srli_epi32(alpha, 7));  // 0..256
        const __m256i weights = _mm256_or_si256(weight, _mm256_slli_epi32(weight, 16));
        const __m256i inverse = _mm256_sub_epi16(splat(0x01000100), weights);
        // The two weights add up to 256, so each 16-bit sum is at most 65280 and cannot overflow.
        const __m256i mixedRb =
            _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(colour, splat(0x00FF00FF)), weights),
                                               _mm256_mullo_epi16(belowRb, inverse)),
                              8);
        // Green is mixed alone, since the destination has no alpha. The upper halves are zero on
        // both sides and stay zero.
        const __m256i mixedG = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(colour, 8), low8), weights),
                             _mm256_mullo_epi16(belowG, inverse)),
            8);
        result = pack565(_mm256_srli_epi32(mixedRb, 16), _mm256_and_si256(mixedG, low8),
                         _mm256_and_si256(mixedRb, low8));
      } else {
        result = pack565(_mm256_and_si256(_mm256_srli_epi32(colour, 16), low8),
                         _mm256_and_si256(_mm256_srli_epi32(colour, 8), low8), _mm256_and_si256(colour, low8));
      }
      // The mask needs the signed pack: -1 stays 0xFFFF, whereas the unsigned pack in narrow would
      // turn it into 0 and drop every pixel. The permute then restores the lane order as narrow
      // does.
      const __m128i written = _mm_blendv_epi8(old, narrow(result), _mm256_castsi256_si128(_mm256_permute4x64_epi64(
                                                                       _mm256_packs_epi32(keep, keep), 0x08)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(run.pixels + i), written);
    }
  }
}

template <bool DepthTest, bool DepthWrites, bool ColourWrites>
WriteFunction withBlending(bool blending, bool keyed) {
  if (blending) {
    return keyed ? &writeGroups<DepthTest, DepthWrites, ColourWrites, true, true>
                 : &writeGroups<DepthTest, DepthWrites, ColourWrites, true, false>;
  }
  return keyed ? &writeGroups<DepthTest, DepthWrites, ColourWrites, false, true>
               : &writeGroups<DepthTest, DepthWrites, ColourWrites, false, false>;
}

// Without colour writes the blending flag has no effect in writeGroups, so false is passed and no
// duplicate loops are compiled.
template <bool DepthTest>
WriteFunction withDepthWrites(bool depthWrites, bool colourWrites, bool blending, bool keyed) {
  if (depthWrites) {
    return colourWrites ? withBlending<DepthTest, true, true>(blending, keyed)
                        : withBlending<DepthTest, true, false>(false, keyed);
  }
  return colourWrites ? withBlending<DepthTest, false, true>(blending, keyed)
                      : withBlending<DepthTest, false, false>(false, keyed);
}

// 0..255, NaN to 0 (max_pd gives its second operand when one is NaN), as
// the portable path clamps vertex colours.
AVX2_FUNCTION __m256d clampColours(__m256d v) {
  return _mm256_min_pd(_mm256_max_pd(v, _mm256_setzero_pd()), _mm256_set1_pd(255.0));
}

// Channel c of a run's colour starts and steps (16.16, in the low four
// lanes) over the first group, and its advance from one group to the next.
AVX2_FUNCTION void walkChannel(__m256i starts, __m256i steps, int32_t c, __m256i& value, __m256i& advance) {
  // Copies lane c to all eight lanes. c must be 0 to 3, because the upper lanes of starts and
  // steps are undefined.
  const __m256i start = _mm256_permutevar8x32_epi32(starts, splat(c));
  const __m256i step = _mm256_permutevar8x32_epi32(steps, splat(c));
  value = _mm256_add_epi32(start, _mm256_mullo_epi32(laneNumbers(), step));
  // A shift by 3 is the step times eight, the size of a group.
  advance = _mm256_slli_epi32(step, 3);
}

}  // namespace

// Tells whether this CPU has AVX2. The selectors and addToBatch do not check it themselves, so the
// caller must ask before running any of these loops.
bool avx2Available() {
  // Needed if this can run during static initialisation, before the compiler's own CPU detection;
  // calling it again does no harm.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

ShadeFunction selectShaderAvx2(Combine combine, TextureFormat format, TextureFilter filter, bool chromaKey, bool fog) {
  return selectPair(combine, format, filter, chromaKey, fog).rows;
}

BatchShadeFunction selectBatchShaderAvx2(Combine combine, TextureFormat format, TextureFilter filter, bool chromaKey,
                                         bool fog) {
  return selectPair(combine, format, filter, chromaKey, fog).batch;
}

// Appends one run's pixels to a batch at offset and returns 1/w at its first pixel. start, dx and
// dy describe seven quantities as planes: 1/w, red, green, blue, alpha, s/w and t/w, in that
// order. The arrays need room from offset for the count rounded up to eight. Runs must be added in
// rising order, since each may spill over the entries after it.
__attribute__((target("avx2"))) float addToBatch(ShadeBatch& batch, int32_t offset, const double* start,
                                                 const double* dx, const double* dy, double centreX, double centreY,
                                                 int32_t count) {
  constexpr int32_t kOow = 0, kRed = 1, kSow = 5, kTow = 6;
  constexpr double kFixedOne = 65536.0;
  // Evaluated in double and narrowed to float only at the end, so that large plane terms can
  // cancel without losing the result.
  auto at = [&](int32_t k) { return start[k] + dx[k] * centreX + dy[k] * centreY; };
  const float oow = static_cast<float>(at(kOow)), sow = static_cast<float>(at(kSow));
  const float tow = static_cast<float>(at(kTow));
  // Red, green, blue and alpha side by side, each computed as alone:
  // clamped to 0..255 at both ends of the run (NaN to 0), the start and the
  // per-pixel step in 16.16 fixed point truncated toward zero.
  const __m256d colourDx = _mm256_loadu_pd(dx + kRed);
  // Loads four doubles from index 1, so red, green, blue and alpha must stay next to each other.
  const __m256d colourAt = _mm256_add_pd(
      _mm256_add_pd(_mm256_loadu_pd(start + kRed), _mm256_mul_pd(colourDx, _mm256_set1_pd(centreX))),
      _mm256_mul_pd(_mm256_loadu_pd(dy + kRed), _mm256_set1_pd(centreY)));
  const __m256d first = clampColours(colourAt);
  // The colour at the last pixel. A line between two clamped ends stays between them, so pixels
  // need no clamp of their own. A channel going from 200 to 300 is walked evenly from 200 to 255.
  const __m256d last =
      clampColours(_mm256_add_pd(colourAt, _mm256_mul_pd(colourDx, _mm256_set1_pd(static_cast<double>(count - 1)))));
  // A run of one pixel has no step, and this avoids dividing by zero. For five pixels going from 0
  // to 64, 65536 / 4 x 64 = 1048576, which is 16.0 per pixel.
  const double perStep = count > 1 ? kFixedOne / (count - 1) : 0.0;
  // At most 255 x 65536 = 16711680, which fits 32 bits. The cast leaves the upper four lanes
  // undefined.
  const __m256i colour = _mm256_castsi128_si256(_mm256_cvttpd_epi32(_mm256_mul_pd(first, _mm256_set1_pd(kFixedOne))));
  const __m256i step =
      _mm256_castsi128_si256(_mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_sub_pd(last, first), _mm256_set1_pd(perStep))));
  // Each pixel's values as shadeGroups makes them: start plus place times step.
  const __m256 oowStart = _mm256_set1_ps(oow), sowStart = _mm256_set1_ps(sow), towStart = _mm256_set1_ps(tow);
  const __m256 oowStep = _mm256_set1_ps(static_cast<float>(dx[kOow]));
  const __m256 sowStep = _mm256_set1_ps(static_cast<float>(dx[kSow]));
  const __m256 towStep = _mm256_set1_ps(static_cast<float>(dx[kTow]));
  // Channels advance by whole groups; in 32-bit wrapping arithmetic that is
  // the same as start plus place times step.
  __m256i r, g, b, a, rAdvance, gAdvance, bAdvance, aAdvance;
  walkChannel(colour, step, 0, r, rAdvance);
  walkChannel(colour, step, 1, g, gAdvance);
  walkChannel(colour, step, 2, b, bAdvance);
  walkChannel(colour, step, 3, a, aAdvance);
  __m256 index = _mm256_cvtepi32_ps(laneNumbers());
  const __m256 indexAdvance = _mm256_set1_ps(static_cast<float>(kGroup));
  // Whole groups: what spills past the run is overwritten by the next one.
  for (int32_t i = offset; i < offset + count; i += kGroup) {
    // Unaligned stores, because a run may begin at any offset and not just at a multiple of eight.
    _mm256_storeu_ps(batch.oow + i, _mm256_add_ps(oowStart, _mm256_mul_ps(index, oowStep)));
    _mm256_storeu_ps(batch.sow + i, _mm256_add_ps(sowStart, _mm256_mul_ps(index, sowStep)));
    _mm256_storeu_ps(batch.tow + i, _mm256_add_ps(towStart, _mm256_mul_ps(index, towStep)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(batch.vertexRb + i), pairs(r, b));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(batch.vertexAg + i), pairs(a, g));
    index = _mm256_add_ps(index, indexAdvance);
    r = _mm256_add_epi32(r, rAdvance);
    g = _mm256_add_epi32(g, gAdvance);
    b = _mm256_add_epi32(b, bAdvance);
    a = _mm256_add_epi32(a, aAdvance);
  }
  return oow;
}

// Functions other than LessOrEqual get a loop that makes no comparison. keyed may only be true
// when alive has been filled for the run, as the loop then drops each pixel whose byte is 0.
WriteFunction selectWriterAvx2(DepthFunction function, bool depthWrites, bool colourWrites, bool blending,
                               bool keyed) {
  return function == DepthFunction::LessOrEqual
             ? withDepthWrites<true>(depthWrites, colourWrites, blending, keyed)
             : withDepthWrites<false>(depthWrites, colourWrites, blending, keyed);
}

#else

// Builds without AVX2 support keep the same interface: this reports false and the selectors return
// null, so there is no loop here to call.
bool avx2Available() { return false; }

ShadeFunction selectShaderAvx2(Combine, TextureFormat, TextureFilter, bool, bool) { return nullptr; }

BatchShadeFunction selectBatchShaderAvx2(Combine, TextureFormat, TextureFilter, bool, bool) { return nullptr; }

// Leaves the batch untouched, so the 0 returned is not the 1/w of any pixel.
float addToBatch(ShadeBatch&, int32_t, const double*, const double*, const double*, double, double, int32_t) {
  return 0.0f;
}

WriteFunction selectWriterAvx2(DepthFunction, bool, bool, bool, bool) { return nullptr; }

#endif

}  // namespace host::accel
