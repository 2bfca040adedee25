// The block loops in plain C++, sixteen lanes as arrays: the reference for
// what each lane operation means (the vector sets do exactly this), and the
// loops used where the processor has no vector set of ours.
#include <array>
#include <cstring>

#include "host/accel/BlockPipeline.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The lane loops below are written to be vectorised: worth -O3 in every
// build. No multiply-add fusing, on any processor: the pixels must not
// depend on it.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("O3", "fp-contract=off")
#endif

#include "host/accel/BlockKernel.h"

namespace host::accel {

namespace {

struct PortableLanes {
  struct F {
    float v[kBlockPixels];
  };
  struct I {
    int32_t v[kBlockPixels];
  };
  // Bit i belongs to lane i, the order of Block::mask, so a block's mask becomes an M without
  // rearranging.
  struct M {
    uint32_t bits;
  };

  template <typename T, typename Op>
  static T each(Op op) {
    T out;
    for (int32_t i = 0; i < kBlockPixels; ++i) out.v[i] = op(i);
    return out;
  }
  // Integer arithmetic goes through unsigned and back, so that overflow wraps as in a vector
  // register; in signed arithmetic it would be undefined.
  static uint32_t u(int32_t value) { return static_cast<uint32_t>(value); }
  static int32_t s(uint32_t value) { return static_cast<int32_t>(value); }

  static F splat(float value) {
    return each<F>([&](int32_t) { return value; });
  }
  static I splat(int32_t value) {
    return each<I>([&](int32_t) { return value; });
  }
  static F load(const float* values) {
    return each<F>([&](int32_t i) { return values[i]; });
  }
  static F add(F a, F b) {
    return each<F>([&](int32_t i) { return a.v[i] + b.v[i]; });
  }
  static F mul(F a, F b) {
    return each<F>([&](int32_t i) { return a.v[i] * b.v[i]; });
  }
  static F div(F a, F b) {
    return each<F>([&](int32_t i) { return a.v[i] / b.v[i]; });
  }
  // As the processor's min and max: the second operand when either is NaN.
  static F min(F a, F b) {
    return each<F>([&](int32_t i) { return a.v[i] < b.v[i] ? a.v[i] : b.v[i]; });
  }
  static F max(F a, F b) {
    return each<F>([&](int32_t i) { return a.v[i] > b.v[i] ? a.v[i] : b.v[i]; });
  }
  // Only on values already within the int32 range.
  static I truncate(F a) {
    return each<I>([&](int32_t i) { return static_cast<int32_t>(a.v[i]); });
  }
  // A comparison with NaN is false, so a NaN in either operand leaves the lane's bit clear.
  static M greaterOrEqual(F a, F b) {
    uint32_t bits = 0;
    for (int32_t i = 0; i < kBlockPixels; ++i) bits |= (a.v[i] >= b.v[i] ? 1u : 0u) << i;
    return {bits};
  }

  static I add(I a, I b) {
    return each<I>([&](int32_t i) { return s(u(a.v[i]) + u(b.v[i])); });
  }
  static I sub(I a, I b) {
    return each<I>([&](int32_t i) { return s(u(a.v[i]) - u(b.v[i])); });
  }
  static I bitAnd(I a, I b) {
    return each<I>([&](int32_t i) { return a.v[i] & b.v[i]; });
  }
  static I bitOr(I a, I b) {
    return each<I>([&](int32_t i) { return a.v[i] | b.v[i]; });
  }
  template <int N>
  static I shiftLeft(I a) {
    return each<I>([&](int32_t i) { return s(u(a.v[i]) << N); });
  }
  // Zeros come in at the top: -1 shifted by 24 gives 255, where shiftRightArith keeps the sign and
  // gives -1.
  template <int N>
  static I shiftRight(I a) {
    return each<I>([&](int32_t i) { return s(u(a.v[i]) >> N); });
  }
  template <int N>
  static I shiftRightArith(I a) {
    return each<I>([&](int32_t i) { return a.v[i] >> N; });
  }
  // One run-time count serves all the lanes; it must lie in 0 to 31, or the shift is undefined.
  static I shiftLeftBy(I a, int32_t count) {
    return each<I>([&](int32_t i) { return s(u(a.v[i]) << count); });
  }
  // Per 16-bit half, wrapping.
  template <typename Op>
  static I halves(I a, I b, Op op) {
    return each<I>([&](int32_t i) {
      const uint32_t x = u(a.v[i]), y = u(b.v[i]);
      // Each result is cut to 16 bits before the halves are joined, or a carry out of the low half
      // would spill into the high one: 0xFFFF + 1 gives 0 and leaves the upper half alone.
      const uint32_t low = op(x & 0xFFFF, y & 0xFFFF) & 0xFFFF, high = op(x >> 16, y >> 16) & 0xFFFF;
      return s((high << 16) | low);
    });
  }
  static I add16(I a, I b) {
    return halves(a, b, [](uint32_t x, uint32_t y) { return x + y; });
  }
  static I mul16(I a, I b) {
    return halves(a, b, [](uint32_t x, uint32_t y) { return x * y; });
  }
  template <int N>
  static I shiftRight16(I a) {
    return halves(a, a, [](uint32_t x, uint32_t) { return x >> N; });
  }
  static M equal(I a, I b) {
    uint32_t bits = 0;
    for (int32_t i = 0; i < kBlockPixels; ++i) bits |= (a.v[i] == b.v[i] ? 1u : 0u) << i;
    return {bits};
  }
  static M greater(I a, I b) {
    uint32_t bits = 0;
    for (int32_t i = 0; i < kBlockPixels; ++i) bits |= (a.v[i] > b.v[i] ? 1u : 0u) << i;
    return {bits};
  }
  static I select(M m, I a, I b) {
    return each<I>([&](int32_t i) { return (m.bits >> i) & 1 ? a.v[i] : b.v[i]; });
  }

  static M fromBits(uint32_t bits) { return {bits}; }
  static M both(M a, M b) { return {a.bits & b.bits}; }
  static M without(M a, M b) { return {a.bits & ~b.bits}; }
  static bool none(M m) { return m.bits == 0; }

  // Offset of a lane's pixel from the block's first one in a row-ordered buffer: lane 6 with a
  // stride of 640 is row 1, column 2, so 642. Depth needs no such step, as a block's 16 values lie
  // together.
  static size_t place(int32_t lane, int32_t stride) {
    return static_cast<size_t>(lane / kBlockSide) * static_cast<size_t>(stride) + static_cast<size_t>(lane % kBlockSide);
  }
  static void blockBase(const Planes& planes, float fbx, float fby, float* base) {
    for (int32_t k = 0; k < kPlaneSlots; ++k) {
      // One operation a statement: no multiply-add.
      const float alongX = planes.dx[k] * fbx;
      const float alongY = planes.dy[k] * fby;
      // The x term must be added before the y term: float addition is not associative, and another
      // order could change the last bit of a pixel's value.
      const float row = planes.start[k] + alongX;
      base[k] = row + alongY;
    }
  }
  // Masked pixels read 0 and are never touched.
  static F loadDepth(const float* depth, M m) {
    return each<F>([&](int32_t i) { return (m.bits >> i) & 1 ? depth[i] : 0.0f; });
  }
  static void storeDepth(float* depth, M m, F values) {
    for (int32_t i = 0; i < kBlockPixels; ++i) {
      if ((m.bits >> i) & 1) depth[i] = values.v[i];
    }
  }
  static I loadPixels(const uint16_t* pixels, int32_t stride, M m) {
    return each<I>([&](int32_t i) { return (m.bits >> i) & 1 ? static_cast<int32_t>(pixels[place(i, stride)]) : 0; });
  }
  static void storePixels(uint16_t* pixels, int32_t stride, M m, I values) {
    for (int32_t i = 0; i < kBlockPixels; ++i) {
      if ((m.bits >> i) & 1) pixels[place(i, stride)] = static_cast<uint16_t>(values.v[i]);
    }
  }
  // There is no mask here, so the index must be within the texture in every lane, even those whose
  // pixels are not drawn.
  static I gather(const uint32_t* texels, I index) {
    return each<I>([&](int32_t i) { return s(texels[index.v[i]]); });
  }
  // Fetches the four texels of a bilinear sample: the indexed one, its right neighbour, and the
  // two a row below. The mask is ignored, so index + stride + 1 must be readable in all lanes; the
  // repeated last row and column provide that at the texture's far edges.
  static void gatherQuad(const uint32_t* texels, I index, int32_t stride, M, I& c00, I& c10, I& c01, I& c11) {
    for (int32_t i = 0; i < kBlockPixels; ++i) {
      const uint32_t* upper = texels + index.v[i];
      c00.v[i] = s(upper[0]);
      c10.v[i] = s(upper[1]);
      c01.v[i] = s(upper[stride]);
      c11.v[i] = s(upper[stride + 1]);
    }
  }
  static I fogAmounts(const uint8_t* table, F w) {
    return each<I>([&](int32_t i) { return s(fogAmount(table, w.v[i])); });
  }
};

constexpr uint64_t kLaneMask = 0x00FF00FF00FF00FFull;

// The distances of the fog table's entries, four to each doubling: 1, 8/7, 8/6, 8/5, then 2, 16/7
// and so on. Only the division rounds, so each entry is exactly a power of two times one of the
// first four, which lets fogAmount compare mantissas with those alone.
constexpr std::array<float, kFogTableSize> kFogW = [] {
  std::array<float, kFogTableSize> w{};
  for (int32_t i = 0; i < kFogTableSize; ++i) {
    w[i] = static_cast<float>(1 << (i >> 2)) * 8.0f / static_cast<float>(8 - (i & 3));
  }
  return w;
}();

}  // namespace

BlockFunction selectAvx2(Combine combine, TextureFilter filter, bool depthTest, bool blending);
BlockFunction selectAvx512(Combine combine, TextureFilter filter, bool depthTest, bool blending);
WalkFunction walkAvx512();
PlaneFunction planesAvx512();
bool avx2Built();
bool avx512Built();

// Needs dx and dy in their final form, and leaves start and the origin alone. With dx 2 and dy 10,
// pixel 6 (column 2, row 1) gets 4 + 10 = 14.
void Planes::fillDeltas() {
  // Once per triangle: a row's four columns as one vector where there is one
  // (the same single-precision products and sum as lane by lane).
#if defined(__SSE2__)
  static_assert(kBlockSide == 4);
  const __m128 columns = _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f);
  for (int32_t k = 0; k < kPlaneSlots; ++k) {
    const __m128 alongX = _mm_mul_ps(_mm_set1_ps(dx[k]), columns);
    for (int32_t row = 0; row < kBlockSide; ++row) {
      const __m128 alongY = _mm_set1_ps(dy[k] * static_cast<float>(row));
      // The aligned store relies on delta's alignas and on a row being four floats, exactly 16
      // bytes.
      _mm_store_ps(delta[k] + row * kBlockSide, _mm_add_ps(alongX, alongY));
    }
  }
#else
  for (int32_t k = 0; k < kPlaneSlots; ++k) {
    for (int32_t i = 0; i < kBlockPixels; ++i) {
      const float alongX = dx[k] * static_cast<float>(i % kBlockSide);
      const float alongY = dy[k] * static_cast<float>(i / kBlockSide);
      delta[k][i] = alongX + alongY;
    }
  }
#endif
}

bool isaAvailable(Isa isa) {
  switch (isa) {
    case Isa::Portable: return true;
    case Isa::Avx2:
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx2") && avx2Built();
#else
      return false;
#endif
    case Isa::Avx512:
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
      __builtin_cpu_init();
      // All four subsets are required together; a processor with only some of them is refused, and
      // chooseLoops then tries AVX2.
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
             __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq") && avx512Built();
#else
      return false;
#endif
  }
  return false;
}

BlockFunction selectBlockFunction(Isa isa, Combine combine, TextureFilter filter, bool depthTest, bool blending) {
  switch (isa) {
    case Isa::Portable: break;
    case Isa::Avx2: return selectAvx2(combine, filter, depthTest, blending);
    case Isa::Avx512: return selectAvx512(combine, filter, depthTest, blending);
  }
  return kernel::select<PortableLanes>(combine, filter, depthTest, blending);
}

// On null, drawSnapped walks the triangle's blocks itself.
WalkFunction selectWalkFunction(Isa isa) { return isa == Isa::Avx512 ? walkAvx512() : nullptr; }

// On null, SoftCard::setPlanes does the arithmetic itself.
PlaneFunction selectPlaneFunction(Isa isa) { return isa == Isa::Avx512 ? planesAvx512() : nullptr; }

// Finds the two table entries around w from the float's own bits, without a search or a logarithm,
// and interpolates linearly between them.
uint32_t fogAmount(const uint8_t* table, float w) {
  if (!(w > kFogW[0])) return table[0];  // NaN and negative w too
  // Infinity ends here too. Below this bound index + 1 is still a valid entry.
  if (w >= kFogW[kFogTableSize - 1]) return table[kFogTableSize - 1];
  uint32_t bits;
  std::memcpy(&bits, &w, sizeof bits);
  // w is above 1 here, so the sign bit is clear and the shift leaves the biased exponent alone: w
  // = 3 has 128, octave 1.
  const int32_t octave = static_cast<int32_t>(bits >> 23) - 127;
  // Swapping in the exponent of 1 scales w into [1, 2): 3 becomes 1.5.
  const uint32_t mantissaBits = (bits & 0x7FFFFF) | 0x3F800000;
  float mantissa;
  std::memcpy(&mantissa, &mantissaBits, sizeof mantissa);
  // Each comparison passed moves one entry on within the octave. For w = 3, 1.5 passes 8/7 and 8/6
  // but not 8/5, so the index is 4 + 2 = 6, between 2.667 and 3.2.
  const int32_t index = 4 * octave + (mantissa >= kFogW[1]) + (mantissa >= kFogW[2]) + (mantissa >= kFogW[3]);
  const float low = kFogW[index], high = kFogW[index + 1];
  const float part = (w - low) / (high - low);
  // The difference is taken in float because a table may fall as well as rise. For w = 3 the part
  // is 0.625, so entries of 40 and 80 give 65.
  const float amount = static_cast<float>(table[index]) +
                       part * (static_cast<float>(table[index + 1]) - static_cast<float>(table[index]));
  return static_cast<uint32_t>(amount + 0.5f);
}

// Blends the three channels at once, each in its own 16-bit lane of a 64-bit word. The channels
// and alpha must not exceed 255, or the lanes would run into each other or the weight pass 256.
uint16_t blendRgb565(uint16_t pixel, uint32_t r, uint32_t g, uint32_t b, uint32_t alpha) {
  const uint64_t below = pixel;
  const uint64_t r5 = below >> 11, g6 = (below >> 5) & 63, b5 = below & 31;
  // Repeating the top bits stretches each channel to the full 8-bit range: a 5-bit 31 becomes 255,
  // and 16 becomes 132.
  const uint64_t wide = (((r5 << 3) | (r5 >> 2)) << 32) | (((g6 << 2) | (g6 >> 4)) << 16) | ((b5 << 3) | (b5 >> 2));
  const uint64_t source = (static_cast<uint64_t>(r) << 32) | (static_cast<uint64_t>(g) << 16) | b;
  const uint64_t weight = alpha + (alpha >> 7);  // 0..256
  // The two weights add up to 256, so a lane reaches at most 255 x 256 = 65280 and never carries
  // into the next. The shift drops each neighbour's low byte into the lane's upper half, which the
  // mask clears. Alpha 128 has weight 129: 255 over 0 gives 32895 >> 8 = 128.
  const uint64_t mixed = ((source * weight + wide * (256 - weight)) >> 8) & kLaneMask;
  // Packing drops the bits that the widening repeated, so alpha 0 returns the pixel unchanged.
  return packRgb565(static_cast<uint32_t>(mixed >> 32), static_cast<uint32_t>(mixed >> 16) & 0xFF,
                    static_cast<uint32_t>(mixed) & 0xFF);
}

}  // namespace host::accel
