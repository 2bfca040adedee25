// The one body of the block loops, written over a set of sixteen-lane
// operations (L) that each instruction set provides: BlockPortable.cpp
// lane by lane, BlockAvx2.cpp two eight-lane halves, BlockAvx512.cpp one
// register. Each operation means exactly the same on every set (see the
// comments in BlockPortable.cpp, the reference), which is what makes the
// pixels identical. Included only by those three files.
//
// L provides: F (16 floats), I (16 int32), M (a 16-lane mask), and
//   F: splat, load (16 floats), add, mul, div, min, max (x86 rules: the second
//      operand when either is NaN), truncate (to I), greaterOrEqual (ordered, to M)
//   I: splat, add, sub, bitAnd, bitOr, shiftLeft<n>, shiftRight<n> (logical),
//      shiftRightArith<n>, shiftLeftBy (count), add16, mul16, shiftRight16<n>
//      (per 16-bit half), equal and greater (signed, to M), select (M ? a : b)
//   M: fromBits, both, without (a and not b), none
//   blockBase: base[k] = (start[k] + dx[k] x fbx) + dy[k] x fby for the 8 slots
//   memory: loadDepth/storeDepth (a block of the depth buffer) and
//      loadPixels/storePixels (RGB565, zero-extended) over the masked pixels;
//      gather (32-bit texels), gatherQuad (a texel, its right neighbour and
//      the two below them, for the lanes of a mask: what the others get is
//      left open, though their indices are in bounds all the same);
//      fogAmounts (accel::fogAmount lane by lane).
#pragma once

#include "host/accel/BlockPipeline.h"

namespace host::accel::kernel {

constexpr float kCoordinateLimit = 1.0e9f;  // |s|, |t| in 1/256 texels before conversion
constexpr int32_t kHalfTexel = 128;

template <class L>
inline typename L::I toCoordinate(typename L::F value) {
  // Clamped first: a float beyond the int32 range, or NaN, has no defined
  // conversion (NaN takes the upper limit).
  value = L::min(value, L::splat(kCoordinateLimit));
  value = L::max(value, L::splat(-kCoordinateLimit));
  return L::truncate(value);
}

// Channel 0..255 from a colour plane, clamped (NaN to 0) and truncated.
template <class L>
inline typename L::I toChannel(typename L::F value) {
  return L::truncate(L::min(L::max(value, L::splat(0.0f)), L::splat(255.0f)));
}

// Pairs of 8-bit channels (00XX00YY) times the vertex's pairs plus one,
// divided by 256: x x y / 255 for x, y in 0..255, exact at both ends.
template <class L>
inline typename L::I scalePairs(typename L::I pairs, typename L::I vertexPairs) {
  return L::template shiftRight16<8>(L::mul16(pairs, L::add16(vertexPairs, L::splat(0x00010001))));
}

// A texel's channels by a weight (0..256, in both halves), added to the sums.
template <class L>
inline void weigh(typename L::I texel, typename L::I weights, typename L::I& sumRb, typename L::I& sumAg) {
  sumRb = L::add16(sumRb, L::mul16(L::bitAnd(texel, L::splat(0x00FF00FF)), weights));
  sumAg = L::add16(sumAg, L::mul16(L::template shiftRight16<8>(texel), weights));
}

// A colour as two pairs of 8-bit channels in 16-bit halves: 00RR00BB, 00AA00GG.
template <class L>
struct Pairs {
  typename L::I rb, ag;
};

template <class L>
inline Pairs<L> toPairs(typename L::I argb) {
  return {L::bitAnd(argb, L::splat(0x00FF00FF)), L::template shiftRight16<8>(argb)};
}

// An attribute over a block's pixels: the block's base plus each pixel's offset.
template <class L>
inline typename L::F attribute(const Planes& planes, const float* base, int32_t k) {
  return L::add(L::splat(base[k]), L::load(planes.delta[k]));
}

template <class L>
inline typename L::I bothHalves(typename L::I value) {
  return L::bitOr(value, L::template shiftLeft<16>(value));
}

// Where a bilinear fetch reads, and its weights. A fetch reads the texel at
// index and the three right of and below it, or one quad (see
// TextureCache): at each texel's place the bytes of the texel, its right
// neighbour, the one below and the one below right, from the low byte up.
// The weights are the same however the texels are read, and so is each
// weighted sum (weighQuad, weigh), so the filtered values are too.
template <class L>
struct QuadFetch {
  typename L::I index;               // of the quad
  typename L::I fx, fy;              // the point's fraction past the quad's first texel, 0..255
  typename L::I w00, w10, w01, w11;  // the four texels' weights in 256ths, adding up to exactly 256
};

// The index of the texel holding s, t (1/256 texels), wrapped into the
// texture: y x (side + 1) + x.
template <class L>
inline typename L::I texelIndex(const ShadeState& state, typename L::I s, typename L::I t) {
  using I = typename L::I;
  const I wrap = L::splat((1 << state.sizeShift) - 1);
  const I x = L::bitAnd(L::template shiftRightArith<8>(s), wrap);
  const I y = L::bitAnd(L::template shiftRightArith<8>(t), wrap);
  return L::add(L::add(L::shiftLeftBy(y, state.sizeShift), y), x);
}

template <class L>
inline QuadFetch<L> quadFetch(const ShadeState& state, typename L::I s, typename L::I t) {
  using I = typename L::I;
  const I low8 = L::splat(255);
  // Texel centres sit at +0.5: the four around the point share it by area.
  s = L::sub(s, L::splat(kHalfTexel));
  t = L::sub(t, L::splat(kHalfTexel));
  QuadFetch<L> fetch;
  fetch.fx = L::bitAnd(s, low8);
  fetch.fy = L::bitAnd(t, low8);
  fetch.index = texelIndex<L>(state, s, t);
  fetch.w11 = L::template shiftRight<8>(L::add(L::mul16(fetch.fx, fetch.fy), L::splat(128)));
  fetch.w10 = L::sub(fetch.fx, fetch.w11);
  fetch.w01 = L::sub(fetch.fy, fetch.w11);
  fetch.w00 = L::add(L::sub(L::sub(L::splat(256), fetch.fx), fetch.fy), fetch.w11);
  return fetch;
}

// The texel at s, t (1/256 texels) for the pixels of the mask; for keying,
// the pixels whose texel (with bilinear filtering, the nearest of the four)
// is transparent.
template <class L, TextureFilter Filter>
inline Pairs<L> sample(const ShadeState& state, typename L::I s, typename L::I t, typename L::M mask, bool keyed,
                       typename L::M& transparent) {
  using I = typename L::I;
  const I zero = L::splat(0);
  if constexpr (Filter == TextureFilter::Point) {
    const I texel = L::gather(state.texels, texelIndex<L>(state, s, t));
    if (keyed) transparent = L::equal(L::template shiftRight<24>(texel), zero);
    return toPairs<L>(texel);
  } else {
    const QuadFetch<L> fetch = quadFetch<L>(state, s, t);
    I c00, c10, c01, c11;
    L::gatherQuad(state.texels, fetch.index, (1 << state.sizeShift) + 1, mask, c00, c10, c01, c11);
    // The weights add up to exactly 256, so no 16-bit sum overflows; each
    // in both halves of its lane.
    I sumRb = zero, sumAg = zero;
    weigh<L>(c00, bothHalves<L>(fetch.w00), sumRb, sumAg);
    weigh<L>(c10, bothHalves<L>(fetch.w10), sumRb, sumAg);
    weigh<L>(c01, bothHalves<L>(fetch.w01), sumRb, sumAg);
    weigh<L>(c11, bothHalves<L>(fetch.w11), sumRb, sumAg);
    if (keyed) {
      const I half = L::splat(128);
      const typename L::M leftNearer = L::greater(half, fetch.fx), upperNearer = L::greater(half, fetch.fy);
      const I nearest = L::select(upperNearer, L::select(leftNearer, c00, c10), L::select(leftNearer, c01, c11));
      transparent = L::equal(L::template shiftRight<24>(nearest), zero);
    }
    return {L::template shiftRight16<8>(sumRb), L::template shiftRight16<8>(sumAg)};
  }
}

// The four bytes of each lane's quad by their weights, / 256 (0..255).
template <class L>
inline typename L::I weighQuad(const QuadFetch<L>& fetch, typename L::I quad) {
  using I = typename L::I;
  const I pairMask = L::splat(0x00FF00FF);
  // Left texels (00, 01) and right ones (10, 11) in 16-bit halves, each by
  // its weight; every product and sum stays within 16 bits.
  const I left = L::bitAnd(quad, pairMask), right = L::bitAnd(L::template shiftRight<8>(quad), pairMask);
  const I sums = L::add16(L::mul16(left, L::bitOr(fetch.w00, L::template shiftLeft<16>(fetch.w01))),
                          L::mul16(right, L::bitOr(fetch.w10, L::template shiftLeft<16>(fetch.w11))));
  return L::template shiftRight<8>(L::add(L::bitAnd(sums, L::splat(0xFFFF)), L::template shiftRight<16>(sums)));
}

// The alpha-texture combine reads only the texels' alpha: with bilinear
// filtering, from the alpha quads, the four alphas in one read. The alpha
// lands in the high half of ag (00AA0000), which is all that combine takes.
template <class L>
inline Pairs<L> sampleAlpha(const ShadeState& state, typename L::I s, typename L::I t, bool keyed,
                            typename L::M& transparent) {
  using I = typename L::I;
  const QuadFetch<L> fetch = quadFetch<L>(state, s, t);
  const I quad = L::gather(state.alphaQuads, fetch.index);
  if (keyed) {
    // The nearest of the four, as sample keys.
    const I half = L::splat(128);
    const typename L::M leftNearer = L::greater(half, fetch.fx), upperNearer = L::greater(half, fetch.fy);
    const I upper = L::select(leftNearer, quad, L::template shiftRight<8>(quad));
    const I lower = L::select(leftNearer, L::template shiftRight<16>(quad), L::template shiftRight<24>(quad));
    transparent = L::equal(L::bitAnd(L::select(upperNearer, upper, lower), L::splat(255)), L::splat(0));
  }
  return {L::splat(0), L::template shiftLeft<16>(weighQuad<L>(fetch, quad))};
}

// A block between the two halves of its work.
template <class L>
struct BlockWork {
  typename L::M mask;
  typename L::F w;
  Pairs<L> texel;
  alignas(32) float base[kPlaneSlots];
  uint16_t* pixels;
  bool live;  // some pixel is still to be written
};

// The first half: depth test, texturing, keying and the depth write.
template <class L, Combine C, TextureFilter Filter, bool DepthTest>
inline void frontHalf(const ShadeState& state, const Planes& planes, const Target& target, const Block& block,
                      BlockWork<L>& work) {
  using F = typename L::F;
  using I = typename L::I;
  using M = typename L::M;
  constexpr bool kTextured = C != Combine::Flat;
  work.live = false;
  M mask = L::fromBits(block.mask);
  const float fbx = static_cast<float>(block.x - planes.originX);
  const float fby = static_cast<float>(block.y - planes.originY);
  L::blockBase(planes, fbx, fby, work.base);
  float* depth = target.depth + depthBlock(block.x, block.y, target.blocksPerRow);
  work.pixels = target.pixels + static_cast<size_t>(block.y) * static_cast<size_t>(target.stride) + block.x;

  const F oow = attribute<L>(planes, work.base, kOow);
  if constexpr (DepthTest) {
    // Less or equal in w is greater or equal in 1/w; NaN never passes.
    mask = L::both(mask, L::greaterOrEqual(oow, L::loadDepth(depth, mask)));
    if (L::none(mask)) return;
  }
  const F one = L::splat(1.0f);
  work.w = one;
  if (kTextured || state.fog) work.w = L::div(one, oow);
  if constexpr (kTextured) {
    const I s = toCoordinate<L>(L::mul(attribute<L>(planes, work.base, kSow), work.w));
    const I t = toCoordinate<L>(L::mul(attribute<L>(planes, work.base, kTow), work.w));
    M transparent = mask;
    if constexpr (C == Combine::AlphaTexture && Filter == TextureFilter::Bilinear) {
      work.texel = sampleAlpha<L>(state, s, t, state.keyed, transparent);
    } else {
      work.texel = sample<L, Filter>(state, s, t, mask, state.keyed, transparent);
    }
    if (state.keyed) {
      mask = L::without(mask, transparent);
      if (L::none(mask)) return;
    }
  }
  if (state.depthWrites) L::storeDepth(depth, mask, oow);
  work.mask = mask;
  work.live = state.colourWrites;
}

// The second half: colour, combine, fog, blending and the pixel write.
template <class L, Combine C, bool Blending>
inline void backHalf(const ShadeState& state, const Planes& planes, const Target& target, BlockWork<L>& work) {
  using I = typename L::I;
  const I low8 = L::splat(0xFF), pairMask = L::splat(0x00FF00FF);
  const I constant = L::splat(static_cast<int32_t>(state.constant));
  const I vertexRb = L::bitOr(L::template shiftLeft<16>(toChannel<L>(attribute<L>(planes, work.base, kRed))),
                              toChannel<L>(attribute<L>(planes, work.base, kBlue)));
  // Alpha matters only to blending; without it the pixel takes the colour alone.
  I vertexAg = toChannel<L>(attribute<L>(planes, work.base, kGreen));
  if constexpr (Blending) {
    vertexAg = L::bitOr(L::template shiftLeft<16>(toChannel<L>(attribute<L>(planes, work.base, kAlpha))), vertexAg);
  }
  I outRb, outAg;
  if constexpr (C == Combine::TextureTimesVertex) {
    outRb = scalePairs<L>(work.texel.rb, vertexRb);
    outAg = scalePairs<L>(work.texel.ag, vertexAg);
  } else if constexpr (C == Combine::AlphaTexture) {
    // Colour from the constant, alpha from the texel.
    outRb = scalePairs<L>(L::bitAnd(constant, pairMask), vertexRb);
    const I alphaGreen = L::bitOr(L::bitAnd(work.texel.ag, L::splat(0x00FF0000)),
                                  L::bitAnd(L::template shiftRight<8>(constant), low8));
    outAg = scalePairs<L>(alphaGreen, vertexAg);
  } else {
    outRb = scalePairs<L>(L::bitAnd(constant, pairMask), vertexRb);
    outAg = scalePairs<L>(L::template shiftRight16<8>(constant), vertexAg);
  }
  if (state.fog) {
    // Colour x (256 - f) + fog x f, f = amount + amount / 128; alpha stays.
    const I fogRb = L::splat(static_cast<int32_t>(state.fogColour & 0x00FF00FF));
    const I fogG = L::splat(static_cast<int32_t>((state.fogColour >> 8) & 0xFF));
    const I amount = L::fogAmounts(state.fogTable, work.w);
    const I f = L::add(amount, L::template shiftRight<7>(amount));
    const I fs = bothHalves<L>(f), rest = bothHalves<L>(L::sub(L::splat(256), f));
    outRb = L::template shiftRight16<8>(L::add16(L::mul16(outRb, rest), L::mul16(fogRb, fs)));
    const I green =
        L::template shiftRight16<8>(L::add16(L::mul16(L::bitAnd(outAg, low8), rest), L::mul16(fogG, fs)));
    outAg = L::bitOr(L::bitAnd(outAg, L::splat(0x00FF0000)), L::bitAnd(green, low8));
  }
  I red = L::template shiftRight<16>(outRb), green = L::bitAnd(outAg, low8), blue = L::bitAnd(outRb, low8);
  if constexpr (Blending) {
    // The pixel's channels widened to 8 bits by repeating their top bits:
    // x x 33 / 4 for 5 bits, x x 65 / 16 for 6.
    const I below = L::loadPixels(work.pixels, target.stride, work.mask);
    const I rb5 = L::bitOr(L::template shiftLeft<16>(L::template shiftRight<11>(below)), L::bitAnd(below, L::splat(31)));
    const I belowRb = L::template shiftRight16<2>(L::mul16(rb5, L::splat(0x00210021)));
    const I g6 = L::bitAnd(L::template shiftRight<5>(below), L::splat(63));
    const I belowG = L::template shiftRight16<4>(L::mul16(g6, L::splat(65)));
    const I alpha = L::template shiftRight<16>(outAg);
    const I weight = L::add(alpha, L::template shiftRight<7>(alpha));  // 0..256
    const I weights = bothHalves<L>(weight), inverse = L::sub(L::splat(0x01000100), weights);
    const I mixedRb = L::template shiftRight16<8>(L::add16(L::mul16(outRb, weights), L::mul16(belowRb, inverse)));
    green = L::template shiftRight16<8>(L::add16(L::mul16(green, weights), L::mul16(belowG, inverse)));
    red = L::template shiftRight<16>(mixedRb);
    blue = L::bitAnd(mixedRb, low8);
  }
  const I packed = L::bitOr(L::bitOr(L::template shiftLeft<11>(L::template shiftRight<3>(red)),
                                     L::template shiftLeft<5>(L::template shiftRight<2>(green))),
                            L::template shiftRight<3>(blue));
  L::storePixels(work.pixels, target.stride, work.mask, packed);
}

template <class L, Combine C, TextureFilter Filter, bool DepthTest, bool Blending>
void drawBlocks(const ShadeState& state, const Planes* planes, const Target& target, const Block* blocks,
                int32_t count) {
  BlockWork<L> work;
  for (int32_t n = 0; n < count; ++n) {
    const Planes& triangle = planes[blocks[n].planes];
    frontHalf<L, C, Filter, DepthTest>(state, triangle, target, blocks[n], work);
    if (work.live) backHalf<L, C, Blending>(state, triangle, target, work);
  }
}

// The loops of one instruction set, by the state that shapes them.
template <class L>
BlockFunction select(Combine combine, TextureFilter filter, bool depthTest, bool blending) {
  auto pick = [&]<Combine C, TextureFilter Filter>() -> BlockFunction {
    if (depthTest) {
      return blending ? &drawBlocks<L, C, Filter, true, true> : &drawBlocks<L, C, Filter, true, false>;
    }
    return blending ? &drawBlocks<L, C, Filter, false, true> : &drawBlocks<L, C, Filter, false, false>;
  };
  const bool point = filter == TextureFilter::Point;
  switch (combine) {
    case Combine::Flat: break;
    case Combine::TextureTimesVertex:
      return point ? pick.template operator()<Combine::TextureTimesVertex, TextureFilter::Point>()
                   : pick.template operator()<Combine::TextureTimesVertex, TextureFilter::Bilinear>();
    case Combine::AlphaTexture:
      return point ? pick.template operator()<Combine::AlphaTexture, TextureFilter::Point>()
                   : pick.template operator()<Combine::AlphaTexture, TextureFilter::Bilinear>();
  }
  return pick.template operator()<Combine::Flat, TextureFilter::Point>();
}

}  // namespace host::accel::kernel
