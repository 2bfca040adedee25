// The software card's pixel pipeline. A triangle is covered in blocks of
// 4 x 4 pixels; one call runs a list of a triangle's blocks through depth
// test, texturing, combine, fog, blending and the writes in one pass, so
// nothing is staged in memory between the stages.
//
// Rules the card and the loops share:
// - Every value a pixel gets is fixed by single-precision arithmetic done in
//   a set order (a block's base from the planes, plus the pixel's offset in
//   the block), and the integer steps after it are exact, so the portable,
//   eight-wide (AVX2) and sixteen-wide (AVX-512) loops give the same pixels
//   bit for bit; the tests draw every state all ways.
// - A block's mask says which of its 16 pixels (bit 4 x row + column) are
//   drawn; only those are read or written, so blocks may hang over the edge
//   of the buffer.
// - Textures arrive expanded to ARGB (see TextureCache): (side + 1) rows of
//   side + 1 texels, the last row and column repeating the first, so a
//   bilinear fetch never wraps.
#pragma once

#include <cstdint>

#include "host/Accelerator.h"

namespace host::accel {

constexpr int32_t kBlockSide = 4;
constexpr int32_t kBlockPixels = kBlockSide * kBlockSide;

// The values interpolated over a triangle, in the order of the plane arrays.
enum Attribute { kOow, kSow, kTow, kRed, kGreen, kBlue, kAlpha, kAttributeCount };
constexpr int32_t kPlaneSlots = 8;  // kAttributeCount rounded up for whole vectors

// A triangle's attributes over the screen. The value at the centre of pixel
// (x, y) of a block at (bx, by) is
//   base + delta[pixel], base = (start + dx x (bx - originX)) + dy x (by - originY),
// all in float, in that order. s and t are in 1/256 texels; colours 0 to 255.
struct Planes {
  alignas(64) float start[kPlaneSlots] = {};
  alignas(32) float dx[kPlaneSlots] = {};
  alignas(32) float dy[kPlaneSlots] = {};
  alignas(64) float delta[kPlaneSlots][kBlockPixels] = {};  // dx x column + dy x row
  int32_t originX = 0, originY = 0;

  // Fills delta from dx and dy.
  void fillDeltas();
};

struct Block {
  int32_t x = 0, y = 0;  // its upper left pixel, a multiple of kBlockSide
  uint32_t mask = 0;     // the pixels drawn
  uint32_t planes = 0;   // its triangle's planes: the index in the loop's array
};

// The buffers. Pixel (x, y) is pixels[y x stride + x]. The depth buffer
// (1/w; 0 is the farthest) is kept in blocks, each block's 16 values
// together (pixel order as in Block::mask), blocks in rows of
// blocksPerRow: the block at (bx, by) starts at depth[depthBlock(...)].
struct Target {
  uint16_t* pixels = nullptr;
  float* depth = nullptr;
  int32_t stride = 0;
  int32_t blocksPerRow = 0;
};

constexpr size_t depthBlock(int32_t bx, int32_t by, int32_t blocksPerRow) {  // bx, by >= 0
  return (static_cast<size_t>(static_cast<uint32_t>(by) / kBlockSide) * static_cast<size_t>(blocksPerRow) +
          static_cast<uint32_t>(bx) / kBlockSide) * kBlockPixels;
}

// Where the depth of pixel (x, y) is kept.
constexpr size_t depthIndex(int32_t x, int32_t y, int32_t blocksPerRow) {
  return depthBlock(x, y, blocksPerRow) + static_cast<size_t>((y % kBlockSide) * kBlockSide + x % kBlockSide);
}

// Fixed over a triangle.
struct ShadeState {
  const uint32_t* texels = nullptr;      // the expanded texture (ARGB)
  const uint32_t* alphaQuads = nullptr;  // its alpha quads (see TextureCache), where the loops read them
  int32_t sizeShift = 0;                 // log2 of the texture's side
  uint32_t constant = 0xFFFFFFFF;        // ARGB
  const uint8_t* fogTable = nullptr;     // kFogTableSize amounts
  uint32_t fogColour = 0;                // RGB
  bool keyed = false;                    // chroma keying (textured combines only)
  bool fog = false;
  bool depthWrites = false;
  bool colourWrites = true;
};

// Blocks of several triangles drawn with one state, in order; each block
// takes its triangle's planes from the array.
using BlockFunction = void (*)(const ShadeState& state, const Planes* planes, const Target& target, const Block* blocks,
                               int32_t count);

// A small triangle for the block walk, which fits every edge value over
// its blocks in 32 bits and lies wholly inside the clip window (so its
// edges alone decide its pixels: none outside its box of pixel centres
// passes all three). Each edge a -> b (the interior on its left, the
// card's Edge): its value at the centre of the first block's first pixel,
// and the change from one pixel to the next across and down. The blocks
// run from (originX, originY), columns across and rows down.
struct SmallTriangle {
  int32_t atOrigin[3] = {};
  int32_t stepX[3] = {};
  int32_t stepY[3] = {};
  int32_t originX = 0, originY = 0;
  int32_t columns = 0, rows = 0;  // of blocks, at least 1
  uint32_t planes = 0;            // for its blocks (Block::planes)
};
// The widest and tallest small triangle in pixels, from its leftmost to its
// rightmost corner: its pixel centres span at most kSmallSide + 1 columns,
// starting up to kBlockSide - 1 past its first block's, so its blocks are
// at most kSmallBlocks.
constexpr int32_t kSmallSide = 60;
constexpr int32_t kSmallBlocksAcross = (kSmallSide + 1 + 2 * (kBlockSide - 1)) / kBlockSide;
constexpr int32_t kSmallBlocks = kSmallBlocksAcross * kSmallBlocksAcross;

// Fills blocks with the blocks of a small triangle that hold a pixel, row
// by row, and answers how many: the same blocks, in the same order, as the
// card's own walk.
using WalkFunction = int32_t (*)(const SmallTriangle& triangle, Block* blocks);

// A triangle's attribute planes from its corners (as SoftCard sets them):
// each attribute's values at corners 1 and 2 less corner 0's, solved for
// its change along x and y, all in double precision, then started at the
// centre of the origin pixel and rounded once to float.
struct PlaneCorners {
  const CardVertex* vertex[3] = {};
  double textureScale = 0.0;                  // s, t to 1/256 texels
  double dx1 = 0, dy1 = 0, dx2 = 0, dy2 = 0;  // corners 1 and 2 from corner 0, 1/16 pixels
  double perPixel = 0.0;                      // 16 / |twice the area in 1/256 square pixels|
  double fromX = 0.0, fromY = 0.0;            // from corner 0 to the origin pixel's centre
};
// Fills start, dx, dy and the deltas (not the origin); the same double and
// float operations, in the same order, as the card's own.
using PlaneFunction = void (*)(const PlaneCorners& corners, Planes& planes);

// The instruction sets the loops are built for.
enum class Isa { Portable, Avx2, Avx512 };

// True when this build has the loops and this processor runs them.
bool isaAvailable(Isa isa);

// The loop for the state that changes the loop's shape; null when the build
// has no loops for the set. Flat ignores the filter.
BlockFunction selectBlockFunction(Isa isa, Combine combine, TextureFilter filter, bool depthTest, bool blending);

// The walk for small triangles with this set's instructions; null where the
// card's own walk is as fast.
WalkFunction selectWalkFunction(Isa isa);

// The plane setup with this set's instructions; null where the card's own
// is as fast.
PlaneFunction selectPlaneFunction(Isa isa);

// The fog amount (0 to 255) at distance w from a table.
uint32_t fogAmount(const uint8_t* table, float w);

// RGB565 from 8-bit channels (truncating) and back (replicating the top bits).
constexpr uint16_t packRgb565(uint32_t r, uint32_t g, uint32_t b) {
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// Source alpha over the pixel: alpha 255 gives the colour, 0 the pixel.
// The weight is alpha + alpha / 128 (0 to 256); each channel is
// (source x weight + pixel x (256 - weight)) / 256, truncated.
uint16_t blendRgb565(uint16_t pixel, uint32_t r, uint32_t g, uint32_t b, uint32_t alpha);

}  // namespace host::accel
