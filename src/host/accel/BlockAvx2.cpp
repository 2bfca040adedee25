// The block loops with AVX2: a block's sixteen pixels as two registers of
// eight (rows 0 and 1, rows 2 and 3). Only this file is built for AVX2, and
// the card calls into it only when the processor reports it (isaAvailable).
//
// AVX2 has no masked 16-bit load or store: a row of the frame buffer is read
// whole (four pixels) when any of its pixels is drawn, and written back with
// the undrawn ones unchanged, so the card keeps kBlockSide pixels of room
// after its buffers for blocks that hang over the last row's end.
#include <cstdint>

#include "host/accel/BlockPipeline.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Supplies the AVX2 form of the lane operations that the shared kernel is written over, and hands
// out block loops built from them. selectAvx2 picks one loop by draw state; inside it a block's
// coverage bits become a lane mask, which the depth test and keying narrow before masked depth and
// pixel writes. The operations hold no state: everything passes through registers and the caller's
// buffers. On other compilers or processors the same entry points remain, but avx2Built is false
// and selectAvx2 gives nullptr, so a caller has to check before drawing.
#define HOST_ACCEL_AVX2 1
#include <immintrin.h>
#endif

#if HOST_ACCEL_AVX2
// Everything from here on is built for AVX2 (see BlockAvx512.cpp).
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#pragma clang fp contract(off)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
// No multiply-add fusing (the portable loops could not do the same); the
// hot loops are worth -O3 in every build.
#pragma GCC optimize("O3", "fp-contract=off")
#endif

#include "host/accel/BlockKernel.h"

namespace host::accel {

namespace {

struct Avx2Lanes {
  struct F {
    __m256 h[2];
  };
  struct I {
    __m256i h[2];
  };
  struct M {
    __m256i h[2];  // all ones in a drawn lane
  };

  static F splat(float value) { return {{_mm256_set1_ps(value), _mm256_set1_ps(value)}}; }
  static I splat(int32_t value) { return {{_mm256_set1_epi32(value), _mm256_set1_epi32(value)}}; }
  // An aligned load: values must sit on a 32-byte boundary, or the processor faults.
  static F load(const float* values) { return {{_mm256_load_ps(values), _mm256_load_ps(values + 8)}}; }
  static F add(F a, F b) { return {{_mm256_add_ps(a.h[0], b.h[0]), _mm256_add_ps(a.h[1], b.h[1])}}; }
  static F mul(F a, F b) { return {{_mm256_mul_ps(a.h[0], b.h[0]), _mm256_mul_ps(a.h[1], b.h[1])}}; }
  static F div(F a, F b) { return {{_mm256_div_ps(a.h[0], b.h[0]), _mm256_div_ps(a.h[1], b.h[1])}}; }
  static F min(F a, F b) { return {{_mm256_min_ps(a.h[0], b.h[0]), _mm256_min_ps(a.h[1], b.h[1])}}; }
  static F max(F a, F b) { return {{_mm256_max_ps(a.h[0], b.h[0]), _mm256_max_ps(a.h[1], b.h[1])}}; }
  static I truncate(F a) { return {{_mm256_cvttps_epi32(a.h[0]), _mm256_cvttps_epi32(a.h[1])}}; }
  // The ordered compare is false when either side is NaN, so such a pixel fails the depth test.
  // The casts only relabel the bits.
  static M greaterOrEqual(F a, F b) {
    return {{_mm256_castps_si256(_mm256_cmp_ps(a.h[0], b.h[0], _CMP_GE_OQ)),
             _mm256_castps_si256(_mm256_cmp_ps(a.h[1], b.h[1], _CMP_GE_OQ))}};
  }

  static I add(I a, I b) { return {{_mm256_add_epi32(a.h[0], b.h[0]), _mm256_add_epi32(a.h[1], b.h[1])}}; }
  static I sub(I a, I b) { return {{_mm256_sub_epi32(a.h[0], b.h[0]), _mm256_sub_epi32(a.h[1], b.h[1])}}; }
  static I bitAnd(I a, I b) { return {{_mm256_and_si256(a.h[0], b.h[0]), _mm256_and_si256(a.h[1], b.h[1])}}; }
  static I bitOr(I a, I b) { return {{_mm256_or_si256(a.h[0], b.h[0]), _mm256_or_si256(a.h[1], b.h[1])}}; }
  template <int N>
  static I shiftLeft(I a) {
    return {{_mm256_slli_epi32(a.h[0], N), _mm256_slli_epi32(a.h[1], N)}};
  }
  template <int N>
  static I shiftRight(I a) {
    return {{_mm256_srli_epi32(a.h[0], N), _mm256_srli_epi32(a.h[1], N)}};
  }
  // Copies of the sign bit come in from the left, which texture wrapping relies on: s = -100
  // shifts by 8 to -1, and -1 & 7 is 7, the last column of an eight-texel texture. A logical shift
  // gives the same column only while the wrap mask stays clear of the top bits.
  template <int N>
  static I shiftRightArith(I a) {
    return {{_mm256_srai_epi32(a.h[0], N), _mm256_srai_epi32(a.h[1], N)}};
  }
  static I shiftLeftBy(I a, int32_t count) {
    const __m128i by = _mm_cvtsi32_si128(count);
    return {{_mm256_sll_epi32(a.h[0], by), _mm256_sll_epi32(a.h[1], by)}};
  }
  // No carry crosses from the low half of a lane into the high one, so two channels can share a
  // lane.
  static I add16(I a, I b) { return {{_mm256_add_epi16(a.h[0], b.h[0]), _mm256_add_epi16(a.h[1], b.h[1])}}; }
  // Keeps the low 16 bits of each product, enough for a channel times a weight: 255 x 256 = 65280
  // still fits.
  static I mul16(I a, I b) { return {{_mm256_mullo_epi16(a.h[0], b.h[0]), _mm256_mullo_epi16(a.h[1], b.h[1])}}; }
  template <int N>
  static I shiftRight16(I a) {
    return {{_mm256_srli_epi16(a.h[0], N), _mm256_srli_epi16(a.h[1], N)}};
  }
  static M equal(I a, I b) { return {{_mm256_cmpeq_epi32(a.h[0], b.h[0]), _mm256_cmpeq_epi32(a.h[1], b.h[1])}}; }
  static M greater(I a, I b) { return {{_mm256_cmpgt_epi32(a.h[0], b.h[0]), _mm256_cmpgt_epi32(a.h[1], b.h[1])}}; }
  static I select(M m, I a, I b) {
    // The blend takes its second operand where the mask is set, hence b before a. Choosing by byte
    // equals choosing by lane, since a mask lane is all ones or all zeros.
    return {{_mm256_blendv_epi8(b.h[0], a.h[0], m.h[0]), _mm256_blendv_epi8(b.h[1], a.h[1], m.h[1])}};
  }

  // Each lane tests its own bit: for bits = 0x0021, lanes 0 and 5 match, the first pixel of row 0
  // and the second of row 1. Bits 8 to 15 are moved down so that the second half can use the same
  // bit values.
  static M fromBits(uint32_t bits) {
    const __m256i lanes = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    const __m256i low = _mm256_set1_epi32(static_cast<int32_t>(bits & 0xFF));
    const __m256i high = _mm256_set1_epi32(static_cast<int32_t>((bits >> 8) & 0xFF));
    return {{_mm256_cmpeq_epi32(_mm256_and_si256(low, lanes), lanes),
             _mm256_cmpeq_epi32(_mm256_and_si256(high, lanes), lanes)}};
  }
  static M both(M a, M b) { return {{_mm256_and_si256(a.h[0], b.h[0]), _mm256_and_si256(a.h[1], b.h[1])}}; }
  // The instruction inverts its first operand, so b goes first to give a & ~b.
  static M without(M a, M b) { return {{_mm256_andnot_si256(b.h[0], a.h[0]), _mm256_andnot_si256(b.h[1], a.h[1])}}; }
  static bool none(M m) {
    return _mm256_testz_si256(m.h[0], m.h[0]) && _mm256_testz_si256(m.h[1], m.h[1]);
  }

  // The mask of row r (0..3) as four 32-bit lanes.
  static __m128i rowMask(M m, int32_t r) {
    // Row 3, for example, is the upper 128 bits of h[1].
    const __m256i half = m.h[r >> 1];
    return (r & 1) ? _mm256_extracti128_si256(half, 1) : _mm256_castsi256_si128(half);
  }

  static void blockBase(const Planes& planes, float fbx, float fby, float* base) {
    const __m256 alongX = _mm256_mul_ps(_mm256_load_ps(planes.dx), _mm256_set1_ps(fbx));
    const __m256 alongY = _mm256_mul_ps(_mm256_load_ps(planes.dy), _mm256_set1_ps(fby));
    // The x term is added before the y term, as the kernel's contract states; another order could
    // round differently and change pixels.
    _mm256_store_ps(base, _mm256_add_ps(_mm256_add_ps(_mm256_load_ps(planes.start), alongX), alongY));
  }
  static F loadDepth(const float* depth, M m) {
    // Lanes outside the mask come back as 0 and their memory is not accessed, unlike the pixel
    // rows below. The block's sixteen depths lie side by side, so no stride is needed.
    return {{_mm256_maskload_ps(depth, m.h[0]), _mm256_maskload_ps(depth + 8, m.h[1])}};
  }
  static void storeDepth(float* depth, M m, F values) {
    _mm256_maskstore_ps(depth, m.h[0], values.h[0]);
    _mm256_maskstore_ps(depth + 8, m.h[1], values.h[1]);
  }
  static I loadPixels(const uint16_t* pixels, int32_t stride, M m) {
    const size_t step = static_cast<size_t>(stride);
    __m256i halves[2];
    for (int32_t h = 0; h < 2; ++h) {
      __m128i rows[2];
      for (int32_t r = 0; r < 2; ++r) {
        const int32_t row = 2 * h + r;
        rows[r] = _mm_testz_si128(rowMask(m, row), rowMask(m, row))
                      ? _mm_setzero_si128()
                      : _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels + row * step));
      }
      // Joins two rows of four pixels, then zero-extends them, so a pixel of 0xFFFF becomes 65535
      // and not -1.
      halves[h] = _mm256_cvtepu16_epi32(_mm_unpacklo_epi64(rows[0], rows[1]));
    }
    return {{halves[0], halves[1]}};
  }
  static void storePixels(uint16_t* pixels, int32_t stride, M m, I values) {
    const size_t step = static_cast<size_t>(stride);
    for (int32_t h = 0; h < 2; ++h) {
      // Eight 32-bit lanes to eight 16-bit ones (all below 65536), and the mask alike.
      const __m128i narrow =
          _mm_packus_epi32(_mm256_castsi256_si128(values.h[h]), _mm256_extracti128_si256(values.h[h], 1));
      // Signed saturation keeps -1 as -1 and 0 as 0, so the narrowed mask is still all ones or all
      // zeros per pixel.
      const __m128i keep = _mm_packs_epi32(_mm256_castsi256_si128(m.h[h]), _mm256_extracti128_si256(m.h[h], 1));
      for (int32_t r = 0; r < 2; ++r) {
        const int32_t row = 2 * h + r;
        // A row without drawn pixels is neither read nor written.
        if (_mm_testz_si128(rowMask(m, row), rowMask(m, row))) continue;
        __m128i* at = reinterpret_cast<__m128i*>(pixels + row * step);
        const __m128i rowValues = r ? _mm_unpackhi_epi64(narrow, narrow) : narrow;
        const __m128i rowKeep = r ? _mm_unpackhi_epi64(keep, keep) : keep;
        // Undrawn pixels get back the value just read, so nothing else may write these four pixels
        // between the load and the store.
        _mm_storel_epi64(at, _mm_blendv_epi8(_mm_loadl_epi64(at), rowValues, rowKeep));
      }
    }
  }
  // Indices count texels, scaled by 4 to bytes. All lanes are read, drawn or not, so every index
  // has to be in bounds.
  static I gather(const uint32_t* texels, I index) {
    const int* base = reinterpret_cast<const int*>(texels);
    return {{_mm256_i32gather_epi32(base, index.h[0], 4), _mm256_i32gather_epi32(base, index.h[1], 4)}};
  }
  // The mask is ignored and four full gathers are made. The stride is one more than the texture's
  // side, so the last texel still has neighbours: with side 8 and stride 9, index 7 x 9 + 7 = 70
  // also reads 71, 79 and 80, within 9 x 9 = 81 texels.
  static void gatherQuad(const uint32_t* texels, I index, int32_t stride, M, I& c00, I& c10, I& c01, I& c11) {
    c00 = gather(texels, index);
    c10 = gather(texels + 1, index);
    c01 = gather(texels + stride, index);
    c11 = gather(texels + stride + 1, index);
  }
  static I fogAmounts(const uint8_t* table, F w) {
    alignas(32) float ws[kBlockPixels];
    alignas(32) int32_t amounts[kBlockPixels];
    _mm256_store_ps(ws, w.h[0]);
    _mm256_store_ps(ws + 8, w.h[1]);
    // The lookup runs one lane at a time through memory, for undrawn lanes too, so fogAmount is
    // also handed their w.
    for (int32_t i = 0; i < kBlockPixels; ++i) amounts[i] = static_cast<int32_t>(fogAmount(table, ws[i]));
    return {{_mm256_load_si256(reinterpret_cast<const __m256i*>(amounts)),
             _mm256_load_si256(reinterpret_cast<const __m256i*>(amounts + 8))}};
  }
};

}  // namespace

BlockFunction selectAvx2(Combine combine, TextureFilter filter, bool depthTest, bool blending) {
  return kernel::select<Avx2Lanes>(combine, filter, depthTest, blending);
}

}  // namespace host::accel

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace host::accel {

// Defined after the AVX2 target is popped, so it can be called on a processor without AVX2; it
// reports only how this was built.
bool avx2Built() { return true; }

}  // namespace host::accel

#else

namespace host::accel {

bool avx2Built() { return false; }

BlockFunction selectAvx2(Combine, TextureFilter, bool, bool) { return nullptr; }

}  // namespace host::accel

#endif
