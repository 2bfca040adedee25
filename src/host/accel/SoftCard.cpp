#include "host/accel/SoftCard.h"

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "host/Display.h"
#include "host/FloatingPoint.h"

namespace host {

namespace {

constexpr int32_t kMaxSide = 4096;
constexpr uint32_t kMinTextureMemory = 8;
constexpr uint32_t kMaxTextureMemory = 256u << 20;
// Vertices farther off the screen than this are refused: it keeps the
// edge arithmetic within 64 bits (and a block's edge offsets within 32) and
// a line's walk short.
constexpr float kGuardBand = 32768.0f;
constexpr int32_t kSubpixels = 16;
constexpr int32_t kHalfPixel = kSubpixels / 2;
// Pixels after the last one of each buffer: the AVX2 loops read and write a
// block's rows whole, even where the last row hangs over the buffer's end.
constexpr size_t kBufferSlack = accel::kBlockSide;
// Blocks wait in a queue for the loop, with the planes of up to
// kPlanesBatch triangles. A small triangle joins it whole while it holds at
// most kBlockBatch blocks (so there is room for the largest); a large one's
// blocks are drawn whenever the queue is full.
constexpr size_t kBlockBatch = 256;
constexpr size_t kBlockQueue = kBlockBatch + accel::kSmallBlocks;
constexpr uint32_t kPlanesBatch = 32;
// An edge's value at a block's first pixel, clamped to this, keeps the sign
// of every pixel of the block in 32 bits: a block adds at most 6 steps of
// under 2^25 each (< 2^28), and 2^29 - 2^28 > 0, 2^29 + 2^28 < 2^31.
constexpr int64_t kFarFromEdge = int64_t{1} << 29;

// The card's arithmetic runs in the default floating-point environment
// (round to nearest, no traps), set only when the caller's differs.
class CardFloatScope {
 public:
  CardFloatScope() {
#if defined(__SSE2__)
    // The card's arithmetic is all SSE: its control word alone says whether
    // the rounding and the traps are the default ones, in one cheap read
    // (this runs for every triangle and fan).
    constexpr uint32_t kTrapMasks = 0x3Fu << 7, kRounding = 3u << 13;
    if ((_mm_getcsr() & (kTrapMasks | kRounding)) != kTrapMasks) scope_.emplace();
#else
    if (floatingPointTraps() != 0 || std::fegetround() != FE_TONEAREST) scope_.emplace();
#endif
  }

 private:
  std::optional<DefaultFloatingPointScope> scope_;
};

int64_t floorDiv(int64_t numerator, int64_t denominator) {  // denominator > 0
  const int64_t quotient = numerator / denominator;
  return quotient - ((numerator % denominator) < 0 ? 1 : 0);
}

// The whole pixels at or below, and at or above, a position in 1/16 pixels:
// shifts (arithmetic on negatives), not divisions, on every triangle's box.
int32_t floorPixels(int32_t subpixels) { return subpixels >> 4; }
int32_t ceilPixels(int32_t subpixels) { return -(-subpixels >> 4); }
static_assert(kSubpixels == 16);

// To the nearest integer, ties to even, in the card's floating-point
// environment (CardFloatScope); |value| well within int32.
int32_t roundToInt(float value) {
#if defined(__SSE2__)
  return _mm_cvtss_si32(_mm_set_ss(value));  // one instruction, not a call into the maths library
#else
  return static_cast<int32_t>(std::nearbyint(value));
#endif
}

bool snap(const CardVertex& vertex, int32_t& x, int32_t& y) {
  if (!(std::fabs(vertex.x) <= kGuardBand) || !(std::fabs(vertex.y) <= kGuardBand)) return false;
  x = roundToInt(vertex.x * static_cast<float>(kSubpixels));
  y = roundToInt(vertex.y * static_cast<float>(kSubpixels));
  return true;
}

accel::Isa chooseLoops(SoftCard::Loops loops) {
  using accel::Isa;
  switch (loops) {
    case SoftCard::Loops::Portable: return Isa::Portable;
    case SoftCard::Loops::Avx2: return accel::isaAvailable(Isa::Avx2) ? Isa::Avx2 : Isa::Portable;
    case SoftCard::Loops::Avx512: return accel::isaAvailable(Isa::Avx512) ? Isa::Avx512 : Isa::Portable;
    case SoftCard::Loops::Fastest: break;
  }
  if (accel::isaAvailable(Isa::Avx512)) return Isa::Avx512;
  return accel::isaAvailable(Isa::Avx2) ? Isa::Avx2 : Isa::Portable;
}

// One edge of a triangle as a function over the pixel centres that is >= 0
// exactly where a centre belongs to the triangle on this edge's side:
// inside, or on the edge when it is a left or top one (top-left rule).
// Integer arithmetic on the 1/16 grid, so triangles sharing the edge agree.
struct Edge {
  int64_t stepX = 0, stepY = 0;  // the change from one pixel to the next
  int64_t atOrigin = 0;          // at the centre of the first block's first pixel
  int64_t highest = 0;  // the most a block adds to its first pixel's value
  // A pixel of a block adds its column's step and row x rowStep; the steps
  // within a block fit 32 bits (|step| < 2^25 inside the guard band).
  int32_t columnStep[accel::kBlockSide] = {};
  int32_t rowStep = 0;

  // Interior on the left of a -> b as seen on the y-down screen, i.e. the
  // triangle a, b, c runs clockwise.
  Edge(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t originX, int32_t originY) {
    const int64_t dx = bx - ax, dy = by - ay;
    stepX = -dy * kSubpixels;
    stepY = dx * kSubpixels;
    const int64_t centreX = static_cast<int64_t>(originX) * kSubpixels + kHalfPixel;
    const int64_t centreY = static_cast<int64_t>(originY) * kSubpixels + kHalfPixel;
    // Left edges run upwards; top edges are level and run rightwards.
    const bool inclusive = dy < 0 || (dy == 0 && dx > 0);
    atOrigin = dx * (centreY - ay) - dy * (centreX - ax) - (inclusive ? 0 : 1);
  }

  // What the card's own walk tests blocks with (the small triangles' walk
  // needs only the steps and the value at the origin).
  void prepareBlockTests() {
    const int64_t across = (accel::kBlockSide - 1) * stepX, down = (accel::kBlockSide - 1) * stepY;
    highest = std::max<int64_t>(0, across) + std::max<int64_t>(0, down);
    const int32_t x32 = static_cast<int32_t>(stepX);
    for (int32_t column = 0; column < accel::kBlockSide; ++column) columnStep[column] = column * x32;
    rowStep = static_cast<int32_t>(stepY);
  }

  // The pixels of a block whose first pixel has the value `value` that lie
  // on the inner side: all of them or none when the edge misses the block.
  // No branch on where the edge lies (they mispredict on small triangles),
  // and four lanes at a time where the machine has them: this runs for
  // every block visited, the rasterizer's busiest loop.
  uint32_t inside(int64_t value) const {
    const int32_t first = static_cast<int32_t>(std::clamp(value, -kFarFromEdge, kFarFromEdge));
#if defined(__SSE2__)
    static_assert(accel::kBlockSide == 4);
    const __m128i down = _mm_set1_epi32(rowStep);
    const __m128i row0 =
        _mm_add_epi32(_mm_set1_epi32(first), _mm_loadu_si128(reinterpret_cast<const __m128i*>(columnStep)));
    const __m128i row1 = _mm_add_epi32(row0, down);
    const __m128i row2 = _mm_add_epi32(row1, down);
    const __m128i row3 = _mm_add_epi32(row2, down);
    // Narrowed with saturation, which keeps the signs: byte 4 x row + column.
    const __m128i signs = _mm_packs_epi16(_mm_packs_epi32(row0, row1), _mm_packs_epi32(row2, row3));
    return ~static_cast<uint32_t>(_mm_movemask_epi8(signs)) & 0xFFFFu;
#else
    uint32_t bits = 0;
    for (int32_t r = 0; r < accel::kBlockSide; ++r) {
      for (int32_t c = 0; c < accel::kBlockSide; ++c) {
        bits |= static_cast<uint32_t>(first + columnStep[c] + r * rowStep >= 0) << (r * accel::kBlockSide + c);
      }
    }
    return bits;
#endif
  }
};

// The pixels of a block in rows [y0, y1) relative to it.
uint32_t rowBits(int32_t y0, int32_t y1) {
  static_assert(accel::kBlockSide == 4);
  return ((1u << (4 * std::clamp(y1, 0, 4))) - 1) & ~((1u << (4 * std::clamp(y0, 0, 4))) - 1);
}

// The pixels of a block in columns [x0, x1) relative to it.
uint32_t columnBits(int32_t x0, int32_t x1) {
  const uint32_t columns = ((1u << std::clamp(x1, 0, 4)) - 1) & ~((1u << std::clamp(x0, 0, 4)) - 1);
  return columns * 0x1111u;
}

}  // namespace

SoftCard::SoftCard(Display* display, Loops loops)
    : display_(display),
      isa_(chooseLoops(loops)),
      walk_(accel::selectWalkFunction(isa_)),
      setPlanes_(accel::selectPlaneFunction(isa_)),
      paletteArgb_(256, 0xFF000000),
      planes_(std::make_unique<accel::Planes[]>(kPlanesBatch)) {
  blocks_.resize(kBlockQueue);
}

bool SoftCard::open(const CardSettings& settings) {
  close();
  if (settings.width < 1 || settings.width > kMaxSide || settings.height < 1 || settings.height > kMaxSide ||
      settings.textureMemoryBytes < kMinTextureMemory || settings.textureMemoryBytes > kMaxTextureMemory) {
    return false;
  }
  width_ = settings.width;
  height_ = settings.height;
  const size_t pixels = static_cast<size_t>(width_) * static_cast<size_t>(height_) + kBufferSlack;
  front_.assign(pixels, 0);
  back_.assign(pixels, 0);
  blocksPerRow_ = (width_ + accel::kBlockSide - 1) / accel::kBlockSide;
  const int32_t blockRows = (height_ + accel::kBlockSide - 1) / accel::kBlockSide;
  depth_.assign(static_cast<size_t>(blocksPerRow_) * static_cast<size_t>(blockRows) * accel::kBlockPixels, 0.0f);
  textureMemory_.assign(settings.textureMemoryBytes, 0);
  textureBytes_ = settings.textureMemoryBytes;
  resetState();
  return true;
}

void SoftCard::close() {
  width_ = height_ = 0;
  front_ = {};
  back_ = {};
  depth_ = {};
  textureMemory_ = {};
  textureBytes_ = 0;
  resetState();
}

void SoftCard::resetState() {
  clipX0_ = clipY0_ = 0;
  clipX1_ = width_;
  clipY1_ = height_;
  colourWrites_ = true;
  depthWrites_ = false;
  depthFunction_ = DepthFunction::Always;
  culling_ = Culling::None;
  combine_ = Combine::Flat;
  blending_ = false;
  chromaKey_ = false;
  filter_ = TextureFilter::Bilinear;
  fog_ = false;
  textureSet_ = false;
  textureFormat_ = TextureFormat::Palette8;
  textureSize_ = 1;
  textureAddress_ = 0;
  textureStale_ = true;
  textures_.clear();
  std::fill(paletteArgb_.begin(), paletteArgb_.end(), 0xFF000000);
  fogTable_.fill(0);
  gamma_ = identityGammaRamp();
  gammaSent_ = false;
  shadeState_ = accel::ShadeState{};
  shadeState_.fogTable = fogTable_.data();
  pipelineDirty_ = true;
  lfbLocked_ = false;
  lfbAlpha_ = 255;
  queued_ = 0;  // the buffers they were for are gone
  planesUsed_ = 0;
}

void SoftCard::drawQueued() {
  if (queued_ == 0) return;
  draw_(shadeState_, planes_.get(), accel::Target{back_.data(), depth_.data(), width_, blocksPerRow_}, blocks_.data(),
        queued_);
  queued_ = 0;
}

void SoftCard::flush() {
  if (queued_ != 0) {
    CardFloatScope scope;
    drawQueued();
  }
  planesUsed_ = 0;
}

const uint16_t* SoftCard::backBuffer() const {
  if (!isOpen()) return nullptr;
  // What the buffer shows includes the triangles still waiting.
  const_cast<SoftCard*>(this)->flush();
  return back_.data();
}

void SoftCard::setFogTable(const FogTable& table) {
  flush();
  fogTable_ = table;
}

void SoftCard::clear(uint16_t colour) {
  if (!isOpen()) return;
  flush();
  const bool wholeWindow = clipX0_ == 0 && clipY0_ == 0 && clipX1_ == width_ && clipY1_ == height_;
  if (colourWrites_ && wholeWindow) {
    // How every frame starts: one run over the buffer, by bytes where the
    // colour's two bytes are the same (black, white).
    const size_t pixels = static_cast<size_t>(width_) * static_cast<size_t>(height_);
    if ((colour & 0xFF) == (colour >> 8)) {
      std::memset(back_.data(), colour & 0xFF, pixels * sizeof(uint16_t));
    } else {
      std::fill_n(back_.begin(), pixels, colour);
    }
  } else if (colourWrites_) {
    for (int32_t y = clipY0_; y < clipY1_; ++y) {
      const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width_);
      std::fill_n(back_.begin() + static_cast<ptrdiff_t>(row + clipX0_), clipX1_ - clipX0_, colour);
    }
  }
  if (!depthWrites_) return;
  if (wholeWindow) {
    std::fill(depth_.begin(), depth_.end(), 0.0f);
    return;
  }
  // A block row of the window at a time: each block holds up to 4 of its pixels.
  for (int32_t y = clipY0_; y < clipY1_; ++y) {
    for (int32_t x = clipX0_; x < clipX1_;) {
      const int32_t end = std::min(clipX1_, (x | (accel::kBlockSide - 1)) + 1);
      std::fill_n(depth_.begin() + static_cast<ptrdiff_t>(accel::depthIndex(x, y, blocksPerRow_)), end - x, 0.0f);
      x = end;
    }
  }
}

void SoftCard::swapBuffers() {
  if (!isOpen()) return;
  flush();
  front_.swap(back_);
  if (!display_) return;
  if (!gammaSent_) {
    display_->setGammaRamp(gamma_);
    gammaSent_ = true;
  }
  display_->present(front_.data(), width_, height_, width_);
}

void SoftCard::setClipWindow(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  clipX0_ = std::clamp(x0, 0, width_);
  clipY0_ = std::clamp(y0, 0, height_);
  clipX1_ = std::clamp(x1, clipX0_, width_);
  clipY1_ = std::clamp(y1, clipY0_, height_);
}

void SoftCard::setGamma(float gamma) {
  if (!(gamma > 0.0f) || !std::isfinite(gamma)) return;
  CardFloatScope scope;
  for (int32_t i = 0; i < 256; ++i) {
    const double shown = 255.0 * std::pow(i / 255.0, 1.0 / gamma) + 0.5;
    gamma_[i] = static_cast<uint8_t>(shown < 255.0 ? shown : 255.0);
  }
  gammaSent_ = false;
}

uint32_t SoftCard::textureMaxAddress() const {
  // The last address at which an 8-byte texture still fits.
  return textureBytes_ == 0 ? 0 : textureBytes_ - 8;
}

bool SoftCard::downloadTexture(uint32_t address, TextureFormat format, int32_t size, const void* texels) {
  const uint32_t bytes = textureBytes(format, size);
  if (bytes == 0 || !texels || address > textureBytes_ || textureBytes_ - address < bytes) {
    return false;
  }
  flush();
  const uint32_t texelBytes = format == TextureFormat::Palette8 || format == TextureFormat::Alpha8 ? 1 : 2;
  std::memcpy(textureMemory_.data() + address, texels, static_cast<size_t>(size) * size * texelBytes);
  textures_.forget(address, bytes);
  textureStale_ = true;
  return true;
}

bool SoftCard::setTexture(uint32_t address, TextureFormat format, int32_t size) {
  const uint32_t bytes = textureBytes(format, size);
  const bool fits = bytes != 0 && address <= textureBytes_ && textureBytes_ - address >= bytes;
  flush();
  changeState(textureSet_, fits);
  textureStale_ = true;
  if (!fits) return false;
  textureFormat_ = format;
  textureSize_ = size;
  textureAddress_ = address;
  shadeState_.sizeShift = std::countr_zero(static_cast<uint32_t>(size));
  return true;
}

bool SoftCard::setTexturePalette(const uint32_t* entries, int32_t first, int32_t count) {
  if (!entries || first < 0 || count < 0 || first > 256 || count > 256 - first) return false;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t entry = 0xFF000000 | entries[i];
    if (paletteArgb_[first + i] == entry) continue;
    flush();
    paletteArgb_[first + i] = entry;
    if (textureFormat_ == TextureFormat::Palette8) textureStale_ = true;
  }
  return true;
}

accel::BlockFunction SoftCard::pipeline() {
  if (pipelineDirty_) {
    textured_ = combine_ != Combine::Flat;
    draw_ = accel::selectBlockFunction(isa_, combine_, filter_, depthFunction_ == DepthFunction::LessOrEqual,
                                       blending_);
    shadeState_.keyed = textured_ && chromaKey_;
    shadeState_.fog = fog_;
    shadeState_.depthWrites = depthWrites_;
    shadeState_.colourWrites = colourWrites_;
    pipelineDirty_ = false;
  }
  if (!textured_) return draw_;
  if (!textureSet_) return nullptr;
  // The alpha-texture loops with bilinear filtering read the alpha quads.
  const bool alphaQuads = combine_ == Combine::AlphaTexture && filter_ == TextureFilter::Bilinear;
  if (textureStale_ || (alphaQuads && shadeState_.alphaQuads == nullptr)) {
    const accel::TextureCache::Found found =
        textures_.find(textureAddress_, textureFormat_, textureSize_, textureMemory_.data() + textureAddress_,
                       paletteArgb_.data(), alphaQuads);
    shadeState_.texels = found.texels;
    shadeState_.alphaQuads = found.alphaQuads;
    textureStale_ = false;
  }
  return draw_;
}

void SoftCard::drawTriangle(const CardVertex& a, const CardVertex& b, const CardVertex& c) {
  if (!isOpen() || !pipeline()) return;
  CardFloatScope scope;
  Snapped corners[3] = {{0, 0, &a}, {0, 0, &b}, {0, 0, &c}};
  for (Snapped& corner : corners) {
    if (!snap(*corner.vertex, corner.x, corner.y)) return;
  }
  drawSnapped(corners);
}

void SoftCard::drawTriangleFan(const CardVertex* vertices, int32_t count) {
  if (!vertices || !isOpen() || !pipeline()) return;
  CardFloatScope scope;
  if (count < 3) return;
  // Each vertex snapped once, though it is a corner of up to three triangles.
  Snapped corners[3] = {{0, 0, &vertices[0]}, {0, 0, &vertices[1]}, {0, 0, nullptr}};
  const bool firstInside = snap(vertices[0], corners[0].x, corners[0].y);
  bool previousInside = snap(vertices[1], corners[1].x, corners[1].y);
  for (int32_t i = 2; i < count; ++i) {
    corners[2].vertex = &vertices[i];
    const bool inside = snap(vertices[i], corners[2].x, corners[2].y);
    if (firstInside && previousInside && inside) drawSnapped(corners);
    corners[1] = corners[2];
    previousInside = inside;
  }
}

void SoftCard::setPlanes(const Snapped& p0, const Snapped& p1, const Snapped& p2, int64_t area, int32_t originX,
                         int32_t originY, accel::Planes& planes) {
  // Attribute planes from the snapped corners, in double precision, then
  // rounded once: start at the centre of the origin pixel.
  planes.originX = originX;
  planes.originY = originY;
  const double textureScale = static_cast<double>(textureSize_);  // s, t to 1/256 texels
  auto values = [textureScale](const CardVertex& v, double (&out)[accel::kPlaneSlots]) {
    out[accel::kOow] = v.oow;
    out[accel::kSow] = v.sow * textureScale;
    out[accel::kTow] = v.tow * textureScale;
    out[accel::kRed] = v.r;
    out[accel::kGreen] = v.g;
    out[accel::kBlue] = v.b;
    out[accel::kAlpha] = v.a;
    out[accel::kAttributeCount] = 0.0;  // the unused slot
  };
  const double dx1 = p1.x - p0.x, dy1 = p1.y - p0.y, dx2 = p2.x - p0.x, dy2 = p2.y - p0.y;
  const double perPixel = kSubpixels / static_cast<double>(std::abs(area));
  const double fromX = originX + 0.5 - p0.x / static_cast<double>(kSubpixels);
  const double fromY = originY + 0.5 - p0.y / static_cast<double>(kSubpixels);
  if (setPlanes_ != nullptr) {
    setPlanes_({{p0.vertex, p1.vertex, p2.vertex}, textureScale, dx1, dy1, dx2, dy2, perPixel, fromX, fromY}, planes);
    return;
  }
  double v0[accel::kPlaneSlots], v1[accel::kPlaneSlots], v2[accel::kPlaneSlots];
  values(*p0.vertex, v0);
  values(*p1.vertex, v1);
  values(*p2.vertex, v2);
#if defined(__SSE2__)
  // Two attributes at a time: the same double operations in the same order
  // as lane by lane below, so the same floats.
  static_assert(accel::kPlaneSlots % 2 == 0);
  const __m128d across1 = _mm_set1_pd(dx1), down1 = _mm_set1_pd(dy1);
  const __m128d across2 = _mm_set1_pd(dx2), down2 = _mm_set1_pd(dy2);
  const __m128d scale = _mm_set1_pd(perPixel), startX = _mm_set1_pd(fromX), startY = _mm_set1_pd(fromY);
  for (int32_t k = 0; k < accel::kPlaneSlots; k += 2) {
    const __m128d first = _mm_loadu_pd(v0 + k);
    const __m128d d1 = _mm_sub_pd(_mm_loadu_pd(v1 + k), first), d2 = _mm_sub_pd(_mm_loadu_pd(v2 + k), first);
    const __m128d dx = _mm_mul_pd(_mm_sub_pd(_mm_mul_pd(d1, down2), _mm_mul_pd(d2, down1)), scale);
    const __m128d dy = _mm_mul_pd(_mm_sub_pd(_mm_mul_pd(d2, across1), _mm_mul_pd(d1, across2)), scale);
    const __m128d start = _mm_add_pd(_mm_add_pd(first, _mm_mul_pd(dx, startX)), _mm_mul_pd(dy, startY));
    _mm_storel_pi(reinterpret_cast<__m64*>(planes.start + k), _mm_cvtpd_ps(start));
    _mm_storel_pi(reinterpret_cast<__m64*>(planes.dx + k), _mm_cvtpd_ps(dx));
    _mm_storel_pi(reinterpret_cast<__m64*>(planes.dy + k), _mm_cvtpd_ps(dy));
  }
#else
  for (int32_t k = 0; k < accel::kPlaneSlots; ++k) {
    const double d1 = v1[k] - v0[k], d2 = v2[k] - v0[k];
    const double dx = (d1 * dy2 - d2 * dy1) * perPixel;
    const double dy = (d2 * dx1 - d1 * dx2) * perPixel;
    planes.start[k] = static_cast<float>(v0[k] + dx * fromX + dy * fromY);
    planes.dx[k] = static_cast<float>(dx);
    planes.dy[k] = static_cast<float>(dy);
  }
#endif
  planes.fillDeltas();
}

void SoftCard::drawSnapped(const Snapped (&corners)[3]) {
  // Twice the signed area in 1/256 square pixels; positive runs clockwise on
  // the y-down screen.
  const Snapped& p0 = corners[0];
  const int64_t area = static_cast<int64_t>(corners[1].x - p0.x) * (corners[2].y - p0.y) -
                       static_cast<int64_t>(corners[2].x - p0.x) * (corners[1].y - p0.y);
  if (area == 0 || (culling_ == Culling::CounterClockwise && area < 0)) return;
  // Clockwise from here on.
  const Snapped& p1 = area > 0 ? corners[1] : corners[2];
  const Snapped& p2 = area > 0 ? corners[2] : corners[1];

  // The pixels whose centres the bounding box holds, within the clip window.
  const int32_t minX = std::min({p0.x, p1.x, p2.x}), maxX = std::max({p0.x, p1.x, p2.x});
  const int32_t minY = std::min({p0.y, p1.y, p2.y}), maxY = std::max({p0.y, p1.y, p2.y});
  const int32_t boxX0 = ceilPixels(minX - kHalfPixel), boxX1 = floorPixels(maxX - kHalfPixel) + 1;
  const int32_t boxY0 = ceilPixels(minY - kHalfPixel), boxY1 = floorPixels(maxY - kHalfPixel) + 1;
  const int32_t x0 = std::max(clipX0_, boxX0), x1 = std::min(clipX1_, boxX1);
  const int32_t y0 = std::max(clipY0_, boxY0), y1 = std::min(clipY1_, boxY1);
  if (x0 >= x1 || y0 >= y1) return;
  const bool clipped = x0 != boxX0 || x1 != boxX1 || y0 != boxY0 || y1 != boxY1;
  constexpr int32_t kSide = accel::kBlockSide;
  const int32_t originX = x0 & ~(kSide - 1), originY = y0 & ~(kSide - 1);

  Edge edges[3] = {Edge(p0.x, p0.y, p1.x, p1.y, originX, originY),
                   Edge(p1.x, p1.y, p2.x, p2.y, originX, originY),
                   Edge(p2.x, p2.y, p0.x, p0.y, originX, originY)};

  // The blocks, row by row; an edge that passes wholly outside a block
  // leaves it no pixel.
  accel::Block* const queue = blocks_.data();
  // Most triangles of a scene are small: their walk, where there is one for
  // these loops, has every value in 32 bits (within kSmallSide pixels of a
  // corner, edge values stay below 2^22, far from the clamp).
  constexpr int32_t kSmallExtent = accel::kSmallSide * kSubpixels;
  if (walk_ != nullptr && !clipped && maxX - minX <= kSmallExtent && maxY - minY <= kSmallExtent) {
    accel::SmallTriangle small;
    for (int32_t e = 0; e < 3; ++e) {
      small.atOrigin[e] = static_cast<int32_t>(edges[e].atOrigin);
      small.stepX[e] = static_cast<int32_t>(edges[e].stepX);
      small.stepY[e] = static_cast<int32_t>(edges[e].stepY);
    }
    small.originX = originX;
    small.originY = originY;
    small.columns = (x1 - 1 - originX) / kSide + 1;
    small.rows = (y1 - 1 - originY) / kSide + 1;
    if (queued_ > static_cast<int32_t>(kBlockBatch) || planesUsed_ == kPlanesBatch) flush();
    small.planes = planesUsed_;
    const int32_t found = walk_(small, queue + queued_);
    // A sliver between pixel centres has no block: its planes are not worth working out.
    if (found == 0) return;
    setPlanes(p0, p1, p2, area, originX, originY, planes_[planesUsed_]);
    ++planesUsed_;
    queued_ += found;
    return;
  }
  if (planesUsed_ == kPlanesBatch) flush();
  const uint32_t planes = planesUsed_++;
  setPlanes(p0, p1, p2, area, originX, originY, planes_[planes]);
  const accel::Target target{back_.data(), depth_.data(), width_, blocksPerRow_};
  // Only the first and the last column of blocks can hang over the window
  // at the sides.
  const int32_t lastX = (x1 - 1) & ~(kSide - 1);
  const uint32_t firstColumns = columnBits(x0 - originX, x1 - originX);
  const uint32_t lastColumns = columnBits(x0 - lastX, x1 - lastX);
  for (Edge& edge : edges) edge.prepareBlockTests();
  int64_t rowValues[3] = {edges[0].atOrigin, edges[1].atOrigin, edges[2].atOrigin};
  const int64_t blockDown[3] = {edges[0].stepY * kSide, edges[1].stepY * kSide, edges[2].stepY * kSide};
  const int64_t blockAcross[3] = {edges[0].stepX * kSide, edges[1].stepX * kSide, edges[2].stepX * kSide};
  for (int32_t by = originY; by < y1; by += kSide) {
    int64_t values[3] = {rowValues[0], rowValues[1], rowValues[2]};
    for (int32_t e = 0; e < 3; ++e) rowValues[e] += blockDown[e];
    const uint32_t rowWindow = rowBits(y0 - by, y1 - by);
    // The blocks that no edge rejects whole form one run in a row (each
    // edge keeps an interval of it), so the first rejected block after the
    // run ends the row.
    bool inRun = false;
    for (int32_t bx = originX; bx < x1; bx += kSide) {
      int64_t at[3];
      for (int32_t e = 0; e < 3; ++e) {
        at[e] = values[e];
        values[e] += blockAcross[e];
      }
      // A block with no pixel may still lie between the run's ends (a
      // sliver passing between pixel centres): only one that an edge
      // rejects whole ends the run (and that one has no pixel).
      const bool rejected =
          ((at[0] + edges[0].highest) | (at[1] + edges[1].highest) | (at[2] + edges[2].highest)) < 0;
      if (rejected && inRun) break;
      inRun = inRun || !rejected;
      const uint32_t columns = (bx == originX ? firstColumns : 0xFFFFu) & (bx == lastX ? lastColumns : 0xFFFFu);
      const uint32_t mask =
          edges[0].inside(at[0]) & edges[1].inside(at[1]) & edges[2].inside(at[2]) & rowWindow & columns;
      // Written always, kept only with a pixel: whether a small triangle's
      // block has one is a coin toss to the branch predictor.
      queue[queued_] = {bx, by, mask, planes};
      queued_ += mask != 0 ? 1 : 0;
      // The loop reads the block's depths first: asked for now, they arrive
      // while the walk goes on.
      __builtin_prefetch(target.depth + accel::depthBlock(bx, by, target.blocksPerRow));
      // The planes of the triangle stay: its blocks go on.
      if (queued_ == static_cast<int32_t>(kBlockQueue)) drawQueued();
    }
  }
}

void SoftCard::drawPixel(int32_t x, int32_t y, const double (&values)[accel::kAttributeCount]) {
  if (x < clipX0_ || x >= clipX1_ || y < clipY0_ || y >= clipY1_) return;
  constexpr int32_t kSide = accel::kBlockSide;
  accel::Planes& planes = planes_[0];  // nothing waits (drawPoint, drawLine)
  planes = accel::Planes{};
  planes.originX = x & ~(kSide - 1);
  planes.originY = y & ~(kSide - 1);
  for (int32_t k = 0; k < accel::kAttributeCount; ++k) planes.start[k] = static_cast<float>(values[k]);
  planes.start[accel::kSow] = static_cast<float>(values[accel::kSow] * textureSize_);
  planes.start[accel::kTow] = static_cast<float>(values[accel::kTow] * textureSize_);
  const accel::Block block{planes.originX, planes.originY, 1u << ((y % kSide) * kSide + x % kSide)};
  draw_(shadeState_, &planes, accel::Target{back_.data(), depth_.data(), width_, blocksPerRow_}, &block, 1);
}

void SoftCard::drawPoint(const CardVertex& v) {
  if (!isOpen() || !pipeline()) return;
  CardFloatScope scope;
  flush();
  int32_t x, y;
  if (!snap(v, x, y)) return;
  const double values[accel::kAttributeCount] = {v.oow, v.sow, v.tow, v.r, v.g, v.b, v.a};
  drawPixel(x >> 4, y >> 4, values);
}

void SoftCard::drawLine(const CardVertex& a, const CardVertex& b) {
  if (!isOpen() || !pipeline()) return;
  CardFloatScope scope;
  flush();
  int32_t ax, ay, bx, by;
  if (!snap(a, ax, ay) || !snap(b, bx, by)) return;
  // From the pixel holding one end to the pixel holding the other, both drawn.
  const int32_t x0 = ax >> 4, y0 = ay >> 4, x1 = bx >> 4, y1 = by >> 4;
  const int64_t dx = x1 - x0, dy = y1 - y0;
  const int64_t steps = std::max(std::abs(dx), std::abs(dy));
  const double from[accel::kAttributeCount] = {a.oow, a.sow, a.tow, a.r, a.g, a.b, a.a};
  const double to[accel::kAttributeCount] = {b.oow, b.sow, b.tow, b.r, b.g, b.b, b.a};
  for (int64_t i = 0; i <= steps; ++i) {
    const double t = steps ? static_cast<double>(i) / static_cast<double>(steps) : 0.0;
    double values[accel::kAttributeCount];
    for (int32_t k = 0; k < accel::kAttributeCount; ++k) values[k] = from[k] + (to[k] - from[k]) * t;
    const int64_t x = steps ? x0 + floorDiv(2 * i * dx + steps, 2 * steps) : x0;
    const int64_t y = steps ? y0 + floorDiv(2 * i * dy + steps, 2 * steps) : y0;
    drawPixel(static_cast<int32_t>(x), static_cast<int32_t>(y), values);
  }
}

void SoftCard::lockFrameBuffer(uint8_t constantAlpha) {
  lfbLocked_ = isOpen();
  lfbAlpha_ = constantAlpha;
}

bool SoftCard::clipWrite(int32_t x, int32_t y, int32_t& count, int32_t& skip, uint16_t*& target) {
  if (!lfbLocked_ || y < 0 || y >= height_ || count <= 0) return false;
  flush();
  skip = 0;
  int64_t first = x, end = static_cast<int64_t>(x) + count;
  if (first < 0) {
    skip = static_cast<int32_t>(-first);
    first = 0;
  }
  end = std::min<int64_t>(end, width_);
  if (first >= end) return false;
  count = static_cast<int32_t>(end - first);
  target = back_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(first);
  return true;
}

namespace {

inline uint16_t blendPixel(uint16_t below, uint16_t above, uint32_t alpha) {
  const uint32_t r = above >> 11, g = (above >> 5) & 63, b = above & 31;
  return accel::blendRgb565(below, (r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2), alpha);
}

template <typename Source>
void writeThrough(uint16_t* target, int32_t count, uint32_t alpha, Source source) {
  if (alpha == 255) {
    for (int32_t i = 0; i < count; ++i) {
      uint16_t pixel;
      if (source(i, pixel)) target[i] = pixel;
    }
  } else {
    for (int32_t i = 0; i < count; ++i) {
      uint16_t pixel;
      if (source(i, pixel)) target[i] = blendPixel(target[i], pixel, alpha);
    }
  }
}

}  // namespace

void SoftCard::writePixels(int32_t x, int32_t y, const uint16_t* pixels, int32_t count) {
  int32_t skip;
  uint16_t* target;
  if (!pixels || !clipWrite(x, y, count, skip, target)) return;
  pixels += skip;
  if (lfbAlpha_ == 255) {
    std::memcpy(target, pixels, static_cast<size_t>(count) * sizeof(uint16_t));
    return;
  }
  writeThrough(target, count, lfbAlpha_, [pixels](int32_t i, uint16_t& pixel) {
    pixel = pixels[i];
    return true;
  });
}

void SoftCard::fillPixels(int32_t x, int32_t y, uint16_t pixel, int32_t count) {
  int32_t skip;
  uint16_t* target;
  if (!clipWrite(x, y, count, skip, target)) return;
  if (lfbAlpha_ == 255) {
    std::fill_n(target, count, pixel);
    return;
  }
  writeThrough(target, count, lfbAlpha_, [pixel](int32_t, uint16_t& out) {
    out = pixel;
    return true;
  });
}

template <typename Index>
void SoftCard::writeIndexedRow(int32_t x, int32_t y, const Index* indices, int32_t count, const uint16_t* colours,
                               int32_t colourCount) {
  int32_t skip;
  uint16_t* target;
  if (!indices || !colours || !clipWrite(x, y, count, skip, target)) return;
  indices += skip;
  writeThrough(target, count, lfbAlpha_, [indices, colours, colourCount](int32_t i, uint16_t& pixel) {
    if (indices[i] >= colourCount) return false;
    pixel = colours[indices[i]];
    return true;
  });
}

void SoftCard::writeIndexed(int32_t x, int32_t y, const uint8_t* indices, int32_t count, const uint16_t* colours,
                            int32_t colourCount) {
  writeIndexedRow(x, y, indices, count, colours, colourCount);
}

void SoftCard::writeIndexed(int32_t x, int32_t y, const uint16_t* indices, int32_t count, const uint16_t* colours,
                            int32_t colourCount) {
  writeIndexedRow(x, y, indices, count, colours, colourCount);
}

}  // namespace host
