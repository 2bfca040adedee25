// The block loops with AVX-512 (F, BW, VL, DQ): a block's sixteen pixels in
// one register. Only this file is built for those instructions, and the card
// calls into it only when the processor reports them (isaAvailable).
#include <cstdint>

#include "host/accel/BlockPipeline.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define HOST_ACCEL_AVX512 1
// GCC 12's AVX-512 headers start some results from an undefined register
// and then warn about it wherever they are inlined.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#endif

#if HOST_ACCEL_AVX512
// Everything from here on is built for AVX-512; what this file includes
// before this point is not, so no inline function shared with other files
// is built with instructions the processor may lack.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw,avx512vl,avx512dq"))), apply_to = function)
#pragma clang fp contract(off)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vl,avx512dq")
// No multiply-add fusing (the portable loops could not do the same); the
// hot loops are worth -O3 in every build.
#pragma GCC optimize("O3", "fp-contract=off")
#endif

#include "host/accel/BlockKernel.h"

namespace host::accel {

namespace {

struct Avx512Lanes {
  using F = __m512;
  using I = __m512i;
  using M = __mmask16;

  static F splat(float value) { return _mm512_set1_ps(value); }
  static I splat(int32_t value) { return _mm512_set1_epi32(value); }
  static F load(const float* values) { return _mm512_load_ps(values); }
  static F add(F a, F b) { return _mm512_add_ps(a, b); }
  static F mul(F a, F b) { return _mm512_mul_ps(a, b); }
  static F div(F a, F b) { return _mm512_div_ps(a, b); }
  static F min(F a, F b) { return _mm512_min_ps(a, b); }
  static F max(F a, F b) { return _mm512_max_ps(a, b); }
  static I truncate(F a) { return _mm512_cvttps_epi32(a); }
  static M greaterOrEqual(F a, F b) { return _mm512_cmp_ps_mask(a, b, _CMP_GE_OQ); }

  static I add(I a, I b) { return _mm512_add_epi32(a, b); }
  static I sub(I a, I b) { return _mm512_sub_epi32(a, b); }
  static I bitAnd(I a, I b) { return _mm512_and_si512(a, b); }
  static I bitOr(I a, I b) { return _mm512_or_si512(a, b); }
  template <int N>
  static I shiftLeft(I a) {
    return _mm512_slli_epi32(a, N);
  }
  template <int N>
  static I shiftRight(I a) {
    return _mm512_srli_epi32(a, N);
  }
  template <int N>
  static I shiftRightArith(I a) {
    return _mm512_srai_epi32(a, N);
  }
  static I shiftLeftBy(I a, int32_t count) { return _mm512_sll_epi32(a, _mm_cvtsi32_si128(count)); }
  static I add16(I a, I b) { return _mm512_add_epi16(a, b); }
  static I mul16(I a, I b) { return _mm512_mullo_epi16(a, b); }
  template <int N>
  static I shiftRight16(I a) {
    return _mm512_srli_epi16(a, N);
  }
  static M equal(I a, I b) { return _mm512_cmpeq_epi32_mask(a, b); }
  static M greater(I a, I b) { return _mm512_cmpgt_epi32_mask(a, b); }
  static I select(M m, I a, I b) { return _mm512_mask_blend_epi32(m, b, a); }

  static M fromBits(uint32_t bits) { return static_cast<M>(bits); }
  static M both(M a, M b) { return static_cast<M>(a & b); }
  static M without(M a, M b) { return static_cast<M>(a & ~b); }
  static bool none(M m) { return m == 0; }

  static __mmask8 row(M m, int32_t r) { return static_cast<__mmask8>((m >> (4 * r)) & 0xF); }

  static void blockBase(const Planes& planes, float fbx, float fby, float* base) {
    const __m256 alongX = _mm256_mul_ps(_mm256_load_ps(planes.dx), _mm256_set1_ps(fbx));
    const __m256 alongY = _mm256_mul_ps(_mm256_load_ps(planes.dy), _mm256_set1_ps(fby));
    _mm256_store_ps(base, _mm256_add_ps(_mm256_add_ps(_mm256_load_ps(planes.start), alongX), alongY));
  }
  // Masked loads and stores: pixels outside the mask are not touched, not
  // even read, so a block may hang over the buffer's end.
  static F loadDepth(const float* depth, M m) { return _mm512_maskz_loadu_ps(m, depth); }
  static void storeDepth(float* depth, M m, F values) { _mm512_mask_storeu_ps(depth, m, values); }
  static I loadPixels(const uint16_t* pixels, int32_t stride, M m) {
    const size_t step = static_cast<size_t>(stride);
    const __m128i r0 = _mm_maskz_loadu_epi16(row(m, 0), pixels);
    const __m128i r1 = _mm_maskz_loadu_epi16(row(m, 1), pixels + step);
    const __m128i r2 = _mm_maskz_loadu_epi16(row(m, 2), pixels + 2 * step);
    const __m128i r3 = _mm_maskz_loadu_epi16(row(m, 3), pixels + 3 * step);
    const __m256i all = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi64(r0, r1)),
                                                _mm_unpacklo_epi64(r2, r3), 1);
    return _mm512_cvtepu16_epi32(all);
  }
  static void storePixels(uint16_t* pixels, int32_t stride, M m, I values) {
    const size_t step = static_cast<size_t>(stride);
    const __m256i narrow = _mm512_cvtepi32_epi16(values);
    const __m128i low = _mm256_castsi256_si128(narrow), high = _mm256_extracti128_si256(narrow, 1);
    _mm_mask_storeu_epi16(pixels, row(m, 0), low);
    _mm_mask_storeu_epi16(pixels + step, row(m, 1), _mm_unpackhi_epi64(low, low));
    _mm_mask_storeu_epi16(pixels + 2 * step, row(m, 2), high);
    _mm_mask_storeu_epi16(pixels + 3 * step, row(m, 3), _mm_unpackhi_epi64(high, high));
  }
  static I gather(const uint32_t* texels, I index) { return _mm512_i32gather_epi32(index, texels, 4); }
  // A texel and its right neighbour are one 64-bit read; so are the two
  // below. A gather reads as many pairs as it has lanes, wanted or not:
  // where at most half the pixels are drawn (most blocks of small
  // triangles), their indices packed into eight lanes take half the reads,
  // and each pixel's pair is at twice its place among the packed ones.
  static void gatherQuad(const uint32_t* texels, I index, int32_t stride, M mask, I& c00, I& c10, I& c01, I& c11) {
    const uint32_t* below = texels + stride;
    const __m512i even = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    if (__builtin_popcount(mask) <= 8) {
      const __m256i packed = _mm512_castsi512_si256(_mm512_maskz_compress_epi32(mask, index));
      const __m512i upper = _mm512_i32gather_epi64(packed, texels, 4);
      const __m512i lower = _mm512_i32gather_epi64(packed, below, 4);
      const __m512i place = _mm512_maskz_expand_epi32(mask, even);
      const __m512i next = _mm512_add_epi32(place, _mm512_set1_epi32(1));
      c00 = _mm512_permutexvar_epi32(place, upper);
      c10 = _mm512_permutexvar_epi32(next, upper);
      c01 = _mm512_permutexvar_epi32(place, lower);
      c11 = _mm512_permutexvar_epi32(next, lower);
      return;
    }
    const __m256i first = _mm512_castsi512_si256(index), second = _mm512_extracti64x4_epi64(index, 1);
    const __m512i upper0 = _mm512_i32gather_epi64(first, texels, 4);
    const __m512i upper1 = _mm512_i32gather_epi64(second, texels, 4);
    const __m512i lower0 = _mm512_i32gather_epi64(first, below, 4);
    const __m512i lower1 = _mm512_i32gather_epi64(second, below, 4);
    const __m512i odd = _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
    c00 = _mm512_permutex2var_epi32(upper0, even, upper1);
    c10 = _mm512_permutex2var_epi32(upper0, odd, upper1);
    c01 = _mm512_permutex2var_epi32(lower0, even, lower1);
    c11 = _mm512_permutex2var_epi32(lower0, odd, lower1);
  }
  static I fogAmounts(const uint8_t* table, F w) {
    alignas(64) float ws[kBlockPixels];
    alignas(64) int32_t amounts[kBlockPixels];
    _mm512_store_ps(ws, w);
    for (int32_t i = 0; i < kBlockPixels; ++i) amounts[i] = static_cast<int32_t>(fogAmount(table, ws[i]));
    return _mm512_load_si512(amounts);
  }
};

// Each block's pixels in one register: per edge one add moves its values
// from block to block, and one three-way or gathers the edges' signs (a
// pixel is inside when no edge is negative there) for a single compare
// into the mask; no broadcast from scalar registers, no branch on where the
// edges lie. Every block of the box is visited (a small triangle's box has
// few), so no test ends a row early, and none looks at the clip window (the
// triangle lies inside it).
int32_t walkSmall(const SmallTriangle& triangle, Block* blocks) {
  static_assert(kBlockSide == 4);
  const __m512i order = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m512i column = _mm512_and_si512(order, _mm512_set1_epi32(3)), row = _mm512_srli_epi32(order, 2);
  const __m512i zero = _mm512_setzero_si512();
  __m512i values[3], across[3], down[3];
  for (int32_t e = 0; e < 3; ++e) {
    // A pixel's value: the block's first pixel's plus column x stepX + row x stepY.
    const __m512i offsets = _mm512_add_epi32(_mm512_mullo_epi32(column, _mm512_set1_epi32(triangle.stepX[e])),
                                             _mm512_mullo_epi32(row, _mm512_set1_epi32(triangle.stepY[e])));
    values[e] = _mm512_add_epi32(_mm512_set1_epi32(triangle.atOrigin[e]), offsets);
    across[e] = _mm512_set1_epi32(triangle.stepX[e] * kBlockSide);
    down[e] = _mm512_set1_epi32(triangle.stepY[e] * kBlockSide);
  }
  int32_t count = 0;
  const int32_t x1 = triangle.originX + triangle.columns * kBlockSide;
  const int32_t y1 = triangle.originY + triangle.rows * kBlockSide;
  for (int32_t by = triangle.originY; by < y1; by += kBlockSide) {
    __m512i v0 = values[0], v1 = values[1], v2 = values[2];
    for (int32_t bx = triangle.originX; bx < x1; bx += kBlockSide) {
      const __m512i signs = _mm512_ternarylogic_epi32(v0, v1, v2, 0xFE);  // v0 | v1 | v2
      const __mmask16 mask = _mm512_cmpge_epi32_mask(signs, zero);
      blocks[count] = {bx, by, mask, triangle.planes};
      count += mask != 0 ? 1 : 0;
      v0 = _mm512_add_epi32(v0, across[0]);
      v1 = _mm512_add_epi32(v1, across[1]);
      v2 = _mm512_add_epi32(v2, across[2]);
    }
    for (int32_t e = 0; e < 3; ++e) values[e] = _mm512_add_epi32(values[e], down[e]);
  }
  return count;
}

// All eight attributes in one register of doubles: the operations of the
// card's two-at-a-time setup, lane by lane.
void setPlanesWide(const PlaneCorners& corners, Planes& planes) {
  static_assert(kPlaneSlots == 8 && kAttributeCount == 7 && kBlockSide == 4);
  // The values in plane order, the last slot 0; read field by field, as
  // the vertices were just written (a wide read of narrow writes still on
  // their way to the cache would wait for them).
  const __m512d scale = _mm512_set1_pd(corners.textureScale);
  __m512d values[3];
  for (int32_t i = 0; i < 3; ++i) {
    const CardVertex& v = *corners.vertex[i];
    const __m512d wide = _mm512_cvtps_pd(_mm256_setr_ps(v.oow, v.sow, v.tow, v.r, v.g, v.b, v.a, 0.0f));
    values[i] = _mm512_mask_mul_pd(wide, 0x06, wide, scale);  // s and t to 1/256 texels
  }
  const __m512d first = values[0];
  const __m512d d1 = _mm512_sub_pd(values[1], first), d2 = _mm512_sub_pd(values[2], first);
  const __m512d perPixel = _mm512_set1_pd(corners.perPixel);
  const __m512d dx = _mm512_mul_pd(_mm512_sub_pd(_mm512_mul_pd(d1, _mm512_set1_pd(corners.dy2)),
                                                 _mm512_mul_pd(d2, _mm512_set1_pd(corners.dy1))),
                                   perPixel);
  const __m512d dy = _mm512_mul_pd(_mm512_sub_pd(_mm512_mul_pd(d2, _mm512_set1_pd(corners.dx1)),
                                                 _mm512_mul_pd(d1, _mm512_set1_pd(corners.dx2))),
                                   perPixel);
  const __m512d start = _mm512_add_pd(_mm512_add_pd(first, _mm512_mul_pd(dx, _mm512_set1_pd(corners.fromX))),
                                      _mm512_mul_pd(dy, _mm512_set1_pd(corners.fromY)));
  const __m256 dxs = _mm512_cvtpd_ps(dx), dys = _mm512_cvtpd_ps(dy);
  _mm256_store_ps(planes.start, _mm512_cvtpd_ps(start));
  _mm256_store_ps(planes.dx, dxs);
  _mm256_store_ps(planes.dy, dys);
  // The deltas: dx x column + dy x row, in float, as Planes::fillDeltas.
  const __m512i order16 = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m512 columns = _mm512_cvtepi32_ps(_mm512_and_si512(order16, _mm512_set1_epi32(3)));
  const __m512 rows = _mm512_cvtepi32_ps(_mm512_srli_epi32(order16, 2));
  // Each attribute's steps spread from their lanes (read back from memory
  // they would wait for the store); the unused slot's deltas are never read.
  const __m512 xs = _mm512_castps256_ps512(dxs), ys = _mm512_castps256_ps512(dys);
  for (int32_t k = 0; k < kAttributeCount; ++k) {
    const __m512i lane = _mm512_set1_epi32(k);
    _mm512_store_ps(planes.delta[k], _mm512_add_ps(_mm512_mul_ps(_mm512_permutexvar_ps(lane, xs), columns),
                                                   _mm512_mul_ps(_mm512_permutexvar_ps(lane, ys), rows)));
  }
}

}  // namespace

BlockFunction selectAvx512(Combine combine, TextureFilter filter, bool depthTest, bool blending) {
  return kernel::select<Avx512Lanes>(combine, filter, depthTest, blending);
}

WalkFunction walkAvx512() { return &walkSmall; }

PlaneFunction planesAvx512() { return &setPlanesWide; }

}  // namespace host::accel

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace host::accel {

bool avx512Built() { return true; }

}  // namespace host::accel

#else

namespace host::accel {

bool avx512Built() { return false; }

BlockFunction selectAvx512(Combine, TextureFilter, bool, bool) { return nullptr; }

WalkFunction walkAvx512() { return nullptr; }

PlaneFunction planesAvx512() { return nullptr; }

}  // namespace host::accel

#endif
