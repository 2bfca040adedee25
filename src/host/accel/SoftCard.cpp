#include "host/accel/SoftCard.h"

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <optional>

#include "host/Display.h"
#include "host/FloatingPoint.h"
#include "host/accel/SpanAvx2.h"

namespace host {

namespace {

constexpr int32_t kMaxSide = 4096;
constexpr uint32_t kMinTextureMemory = 8;
constexpr uint32_t kMaxTextureMemory = 256u << 20;
// Vertices farther off the screen than this are refused: it keeps the
// edge arithmetic within 64 bits and a line's walk short.
constexpr float kGuardBand = 32768.0f;
constexpr int32_t kSubpixels = 16;
constexpr int32_t kHalfPixel = kSubpixels / 2;
constexpr double kColourLimit = 255.0;
constexpr double kFixedOne = 65536.0;

// The card's arithmetic runs in the default floating-point environment
// (round to nearest, no traps), set only when the caller's differs.
class CardFloatScope {
 public:
  CardFloatScope() {
    if (floatingPointTraps() != 0 || std::fegetround() != FE_TONEAREST) scope_.emplace();
  }

 private:
  std::optional<DefaultFloatingPointScope> scope_;
};

int64_t floorDiv(int64_t numerator, int64_t denominator) {  // denominator > 0
  const int64_t quotient = numerator / denominator;
  return quotient - ((numerator % denominator) < 0 ? 1 : 0);
}

int64_t ceilDiv(int64_t numerator, int64_t denominator) { return -floorDiv(-numerator, denominator); }

// The first pixel whose centre lies at or right of an edge on each row:
// ceil((x of the edge at the row's centre - 1/2 pixel) / 1 pixel), walked
// exactly in integers so that two triangles sharing the edge agree on it.
class EdgeWalker {
 public:
  EdgeWalker(int32_t xa, int32_t ya, int32_t xb, int32_t yb, int32_t row) {
    const int64_t dy = yb - ya;
    denominator_ = kSubpixels * dy;
    const int64_t centre = static_cast<int64_t>(kSubpixels) * row + kHalfPixel;
    const int64_t numerator =
        static_cast<int64_t>(xa - kHalfPixel) * dy + (centre - ya) * static_cast<int64_t>(xb - xa);
    const int64_t shifted = numerator + denominator_ - 1;
    x_ = floorDiv(shifted, denominator_);
    remainder_ = shifted - x_ * denominator_;
    const int64_t step = static_cast<int64_t>(kSubpixels) * (xb - xa);
    stepX_ = floorDiv(step, denominator_);
    stepRemainder_ = step - stepX_ * denominator_;
  }

  int64_t x() const { return x_; }

  void nextRow() {
    x_ += stepX_;
    remainder_ += stepRemainder_;
    if (remainder_ >= denominator_) {
      remainder_ -= denominator_;
      ++x_;
    }
  }

 private:
  int64_t denominator_ = 1;
  int64_t x_ = 0;
  int64_t remainder_ = 0;
  int64_t stepX_ = 0;
  int64_t stepRemainder_ = 0;
};

bool snap(const CardVertex& vertex, int32_t& x, int32_t& y) {
  if (!(std::fabs(vertex.x) <= kGuardBand) || !(std::fabs(vertex.y) <= kGuardBand)) return false;
  x = static_cast<int32_t>(std::nearbyint(vertex.x * static_cast<float>(kSubpixels)));
  y = static_cast<int32_t>(std::nearbyint(vertex.y * static_cast<float>(kSubpixels)));
  return true;
}

double clampColour(double value) { return value > 0.0 ? (value < kColourLimit ? value : kColourLimit) : 0.0; }

int32_t toFixedColour(double value) { return static_cast<int32_t>(clampColour(value) * kFixedOne); }

}  // namespace

SoftCard::SoftCard(Display* display, Loops loops)
    : display_(display),
      wide_(loops == Loops::Fastest && accel::avx2Available()),
      palette_(256, accel::toLanes(0xFF000000)),
      paletteArgb_(256, 0xFF000000),
      batch_(wide_ ? 1 : 0),
      batchColours_(wide_ ? accel::ShadeBatch::kRoom : 0),
      batchAlive_(wide_ ? accel::ShadeBatch::kRoom : 0) {
  if (wide_) batchRuns_.reserve(accel::ShadeBatch::kCapacity);  // a run holds at least one pixel
}

bool SoftCard::open(const CardSettings& settings) {
  close();
  if (settings.width < 1 || settings.width > kMaxSide || settings.height < 1 || settings.height > kMaxSide ||
      settings.textureMemoryBytes < kMinTextureMemory || settings.textureMemoryBytes > kMaxTextureMemory) {
    return false;
  }
  width_ = settings.width;
  height_ = settings.height;
  // Room after the last pixel and texel for the loops that work in groups.
  const size_t pixels = static_cast<size_t>(width_) * static_cast<size_t>(height_) + accel::kSpanSlack;
  front_.assign(pixels, 0);
  back_.assign(pixels, 0);
  depth_.assign(pixels, 0.0f);
  textureMemory_.assign(settings.textureMemoryBytes + accel::kSpanSlack, 0);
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
  std::fill(palette_.begin(), palette_.end(), accel::toLanes(0xFF000000));
  std::fill(paletteArgb_.begin(), paletteArgb_.end(), 0xFF000000);
  fogTable_.fill(0);
  gamma_ = identityGammaRamp();
  gammaSent_ = false;
  shadeState_ = accel::ShadeState{};
  shadeState_.palette = palette_.data();
  shadeState_.paletteArgb = paletteArgb_.data();
  shadeState_.fogTable = fogTable_.data();
  pipelineDirty_ = true;
  lfbLocked_ = false;
  lfbAlpha_ = 255;
}

void SoftCard::clear(uint16_t colour) {
  for (int32_t y = clipY0_; y < clipY1_; ++y) {
    const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width_);
    if (colourWrites_) std::fill_n(back_.begin() + static_cast<ptrdiff_t>(row + clipX0_), clipX1_ - clipX0_, colour);
    if (depthWrites_) std::fill_n(depth_.begin() + static_cast<ptrdiff_t>(row + clipX0_), clipX1_ - clipX0_, 0.0f);
  }
}

void SoftCard::swapBuffers() {
  if (!isOpen()) return;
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
  const uint32_t texelBytes = format == TextureFormat::Palette8 || format == TextureFormat::Alpha8 ? 1 : 2;
  std::memcpy(textureMemory_.data() + address, texels, static_cast<size_t>(size) * size * texelBytes);
  return true;
}

bool SoftCard::setTexture(uint32_t address, TextureFormat format, int32_t size) {
  const uint32_t bytes = textureBytes(format, size);
  const bool fits = bytes != 0 && address <= textureBytes_ && textureBytes_ - address >= bytes;
  changeState(textureSet_, fits);
  if (!fits) return false;
  changeState(textureFormat_, format);
  textureSize_ = size;
  shadeState_.texels = textureMemory_.data() + address;
  shadeState_.sizeShift = std::countr_zero(static_cast<uint32_t>(size));
  return true;
}

bool SoftCard::setTexturePalette(const uint32_t* entries, int32_t first, int32_t count) {
  if (!entries || first < 0 || count < 0 || first > 256 || count > 256 - first) return false;
  for (int32_t i = 0; i < count; ++i) {
    paletteArgb_[first + i] = 0xFF000000 | entries[i];
    palette_[first + i] = accel::toLanes(paletteArgb_[first + i]);
  }
  return true;
}

const SoftCard::Pipeline& SoftCard::pipeline() {
  if (pipelineDirty_) {
    pipeline_.shader = accel::selectShader(combine_, textureFormat_, filter_, chromaKey_, fog_);
    pipeline_.write =
        accel::selectWriter(depthFunction_, depthWrites_, colourWrites_, blending_, pipeline_.shader.keyed);
    pipeline_.batch = nullptr;
    if (wide_) {
      if (accel::ShadeFunction shade = accel::selectShaderAvx2(combine_, textureFormat_, filter_, chromaKey_, fog_)) {
        pipeline_.shader.shade = shade;
        pipeline_.batch = accel::selectBatchShaderAvx2(combine_, textureFormat_, filter_, chromaKey_, fog_);
      }
      pipeline_.write =
          accel::selectWriterAvx2(depthFunction_, depthWrites_, colourWrites_, blending_, pipeline_.shader.keyed);
    }
    if (pipeline_.shader.textured && !textureSet_) pipeline_.shader.shade = nullptr;
    pipelineDirty_ = false;
  }
  return pipeline_;
}

void SoftCard::drawTriangle(const CardVertex& a, const CardVertex& b, const CardVertex& c) {
  if (!isOpen() || !pipeline().shader.shade) return;
  CardFloatScope scope;
  Snapped corners[3] = {{0, 0, &a}, {0, 0, &b}, {0, 0, &c}};
  for (Snapped& corner : corners) {
    if (!snap(*corner.vertex, corner.x, corner.y)) return;
  }
  drawSnapped(corners);
}

void SoftCard::drawTriangleFan(const CardVertex* vertices, int32_t count) {
  if (!vertices || !isOpen() || !pipeline().shader.shade) return;
  CardFloatScope scope;
  for (int32_t i = 2; i < count; ++i) {
    Snapped corners[3] = {{0, 0, &vertices[0]}, {0, 0, &vertices[i - 1]}, {0, 0, &vertices[i]}};
    bool inside = true;
    for (Snapped& corner : corners) inside = inside && snap(*corner.vertex, corner.x, corner.y);
    if (inside) drawSnapped(corners);
  }
}

void SoftCard::drawSnapped(const Snapped (&corners)[3]) {
  const Snapped& p0 = corners[0];
  const Snapped& p1 = corners[1];
  const Snapped& p2 = corners[2];
  // Twice the signed area in 1/256 square pixels; positive runs clockwise on
  // the y-down screen.
  const int64_t area = static_cast<int64_t>(p1.x - p0.x) * (p2.y - p0.y) - static_cast<int64_t>(p2.x - p0.x) * (p1.y - p0.y);
  if (area == 0 || (culling_ == Culling::CounterClockwise && area < 0)) return;

  // Attribute planes from the snapped corners.
  Planes planes;
  planes.originX = p0.x / static_cast<double>(kSubpixels);
  planes.originY = p0.y / static_cast<double>(kSubpixels);
  const double textureScale = static_cast<double>(textureSize_);  // s, t to 1/256 texels
  auto values = [textureScale](const CardVertex& v, double (&out)[kAttributeCount]) {
    out[kOow] = v.oow;
    out[kRed] = v.r;
    out[kGreen] = v.g;
    out[kBlue] = v.b;
    out[kAlpha] = v.a;
    out[kSow] = v.sow * textureScale;
    out[kTow] = v.tow * textureScale;
  };
  double v0[kAttributeCount], v1[kAttributeCount], v2[kAttributeCount];
  values(*p0.vertex, v0);
  values(*p1.vertex, v1);
  values(*p2.vertex, v2);
  const double dx1 = p1.x - p0.x, dy1 = p1.y - p0.y, dx2 = p2.x - p0.x, dy2 = p2.y - p0.y;
  const double perPixel = kSubpixels / static_cast<double>(area);
  for (int32_t k = 0; k < kAttributeCount; ++k) {
    const double d1 = v1[k] - v0[k], d2 = v2[k] - v0[k];
    planes.start[k] = v0[k];
    planes.dx[k] = (d1 * dy2 - d2 * dy1) * perPixel;
    planes.dy[k] = (d2 * dx1 - d1 * dx2) * perPixel;
  }

  // Corners by rising y; the long edge runs from the top to the bottom one.
  const Snapped* sorted[3] = {&p0, &p1, &p2};
  std::sort(sorted, sorted + 3, [](const Snapped* l, const Snapped* r) { return l->y < r->y; });
  const Snapped& top = *sorted[0];
  const Snapped& middle = *sorted[1];
  const Snapped& bottom = *sorted[2];
  const int64_t side = static_cast<int64_t>(middle.x - top.x) * (bottom.y - top.y) -
                       static_cast<int64_t>(bottom.x - top.x) * (middle.y - top.y);
  const bool longEdgeLeft = side > 0;

  // Rows whose centres lie in [top, middle) and [middle, bottom).
  const int32_t rowTop = static_cast<int32_t>(ceilDiv(top.y - kHalfPixel, kSubpixels));
  const int32_t rowMiddle = static_cast<int32_t>(ceilDiv(middle.y - kHalfPixel, kSubpixels));
  const int32_t rowBottom = static_cast<int32_t>(ceilDiv(bottom.y - kHalfPixel, kSubpixels));
  auto walk = [&](const Snapped& from, const Snapped& to, int32_t firstRow, int32_t endRow) {
    firstRow = std::max(firstRow, clipY0_);
    endRow = std::min(endRow, clipY1_);
    if (firstRow >= endRow) return;
    EdgeWalker longEdge(top.x, top.y, bottom.x, bottom.y, firstRow);
    EdgeWalker shortEdge(from.x, from.y, to.x, to.y, firstRow);
    EdgeWalker& left = longEdgeLeft ? longEdge : shortEdge;
    EdgeWalker& right = longEdgeLeft ? shortEdge : longEdge;
    for (int32_t row = firstRow; row < endRow; ++row) {
      const int64_t x0 = std::max<int64_t>(left.x(), clipX0_);
      const int64_t x1 = std::min<int64_t>(right.x(), clipX1_);
      if (x0 < x1) drawSpan(planes, row, static_cast<int32_t>(x0), static_cast<int32_t>(x1));
      left.nextRow();
      right.nextRow();
    }
  };
  walk(top, middle, rowTop, rowMiddle);
  walk(middle, bottom, rowMiddle, rowBottom);
  flushBatch();
}

void SoftCard::flushBatch() {
  if (batchCount_ == 0) return;
  const Pipeline& stages = pipeline_;
  uint32_t* colours = batchColours_.data();
  uint8_t* alive = batchAlive_.data();
  stages.batch(shadeState_, batch_.front(), batchCount_, colours, alive);
  std::fill_n(colours + batchCount_, accel::kSpanSlack, 0u);
  std::fill_n(alive + batchCount_, accel::kSpanSlack, uint8_t{0});
  accel::WriteRun write;
  for (const BatchRun& run : batchRuns_) {
    write.pixels = back_.data() + run.at;
    write.depth = depth_.data() + run.at;
    write.oow = run.oow;
    write.oowStep = run.oowStep;
    write.colours = colours + run.offset;
    write.alive = alive + run.offset;
    stages.write(write, run.count);
  }
  batchRuns_.clear();
  batchCount_ = 0;
}

void SoftCard::drawSpan(const Planes& planes, int32_t y, int32_t x0, int32_t x1) {
  const Pipeline& stages = pipeline_;
  uint32_t colours[accel::kSpanChunk + accel::kSpanSlack];
  uint8_t alive[accel::kSpanChunk + accel::kSpanSlack];
  const double centreY = y + 0.5 - planes.originY;
  const size_t rowStart = static_cast<size_t>(y) * static_cast<size_t>(width_);
  for (int32_t x = x0; x < x1; x += accel::kSpanChunk) {
    const int32_t count = std::min(accel::kSpanChunk, x1 - x);
    const double centreX = x + 0.5 - planes.originX;
    if (stages.batch) {
      static_assert(kOow == 0 && kRed == 1 && kGreen == 2 && kBlue == 3 && kAlpha == 4 && kSow == 5 && kTow == 6,
                    "accel::addToBatch reads the planes in this order");
      // Rows a few pixels wide wait in the batch; a triangle's rows never
      // overlap, so their writes may follow all of the shading.
      if (batchCount_ + count > accel::ShadeBatch::kCapacity) flushBatch();
      const float oow = accel::addToBatch(batch_.front(), batchCount_, planes.start, planes.dx, planes.dy, centreX,
                                          centreY, count);
      batchRuns_.push_back(
          {rowStart + static_cast<size_t>(x), batchCount_, count, oow, static_cast<float>(planes.dx[kOow])});
      batchCount_ += count;
      continue;
    }
    double at[kAttributeCount];
    for (int32_t k = 0; k < kAttributeCount; ++k) at[k] = planes.start[k] + planes.dx[k] * centreX + planes.dy[k] * centreY;
    accel::ShadeRun run;
    run.oow = static_cast<float>(at[kOow]);
    run.oowStep = static_cast<float>(planes.dx[kOow]);
    run.sow = static_cast<float>(at[kSow]);
    run.sowStep = static_cast<float>(planes.dx[kSow]);
    run.tow = static_cast<float>(at[kTow]);
    run.towStep = static_cast<float>(planes.dx[kTow]);
    // Colours are clamped at both ends of the run; between them they stay in
    // range because they change linearly (start and step are truncated
    // toward zero, so the fixed-point walk never passes the clamped end).
    const double perStep = count > 1 ? kFixedOne / (count - 1) : 0.0;
    for (int32_t c = 0; c < 4; ++c) {
      const double first = clampColour(at[kRed + c]);
      const double last = clampColour(at[kRed + c] + planes.dx[kRed + c] * (count - 1));
      run.colour[c] = static_cast<int32_t>(first * kFixedOne);
      run.colourStep[c] = static_cast<int32_t>((last - first) * perStep);
    }
    stages.shader.shade(shadeState_, run, count, colours, alive);
    // The slack past the run is read (and its results dropped) by the wide loops.
    std::fill_n(colours + count, accel::kSpanSlack, 0u);
    std::fill_n(alive + count, accel::kSpanSlack, uint8_t{0});
    accel::WriteRun write;
    write.pixels = back_.data() + rowStart + x;
    write.depth = depth_.data() + rowStart + x;
    write.oow = run.oow;
    write.oowStep = run.oowStep;
    write.colours = colours;
    write.alive = alive;
    stages.write(write, count);
  }
}

void SoftCard::drawPixel(int32_t x, int32_t y, const double (&values)[kAttributeCount]) {
  if (x < clipX0_ || x >= clipX1_ || y < clipY0_ || y >= clipY1_) return;
  const Pipeline& stages = pipeline_;
  accel::ShadeRun run;
  run.oow = static_cast<float>(values[kOow]);
  run.sow = static_cast<float>(values[kSow] * textureSize_);
  run.tow = static_cast<float>(values[kTow] * textureSize_);
  for (int32_t c = 0; c < 4; ++c) run.colour[c] = toFixedColour(values[kRed + c]);
  uint32_t colour[1 + accel::kSpanSlack] = {};
  uint8_t alive[1 + accel::kSpanSlack] = {};
  stages.shader.shade(shadeState_, run, 1, colour, alive);
  const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
  accel::WriteRun write;
  write.pixels = back_.data() + at;
  write.depth = depth_.data() + at;
  write.oow = run.oow;
  write.colours = colour;
  write.alive = alive;
  stages.write(write, 1);
}

void SoftCard::drawPoint(const CardVertex& v) {
  if (!isOpen() || !pipeline().shader.shade) return;
  CardFloatScope scope;
  int32_t x, y;
  if (!snap(v, x, y)) return;
  const double values[kAttributeCount] = {v.oow, v.r, v.g, v.b, v.a, v.sow, v.tow};
  drawPixel(x >> 4, y >> 4, values);
}

void SoftCard::drawLine(const CardVertex& a, const CardVertex& b) {
  if (!isOpen() || !pipeline().shader.shade) return;
  CardFloatScope scope;
  int32_t ax, ay, bx, by;
  if (!snap(a, ax, ay) || !snap(b, bx, by)) return;
  // From the pixel holding one end to the pixel holding the other, both drawn.
  const int32_t x0 = ax >> 4, y0 = ay >> 4, x1 = bx >> 4, y1 = by >> 4;
  const int64_t dx = x1 - x0, dy = y1 - y0;
  const int64_t steps = std::max(std::abs(dx), std::abs(dy));
  const double from[kAttributeCount] = {a.oow, a.r, a.g, a.b, a.a, a.sow, a.tow};
  const double to[kAttributeCount] = {b.oow, b.r, b.g, b.b, b.a, b.sow, b.tow};
  for (int64_t i = 0; i <= steps; ++i) {
    const double t = steps ? static_cast<double>(i) / static_cast<double>(steps) : 0.0;
    double values[kAttributeCount];
    for (int32_t k = 0; k < kAttributeCount; ++k) values[k] = from[k] + (to[k] - from[k]) * t;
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
