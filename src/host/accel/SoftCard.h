// The software accelerator: the Accelerator done on the processor, in
// place of a graphics card. The program makes one and hands it to the
// rasterizer plug-in; all of its state lives in the object.
//
// A triangle is set up once (edge functions in integers on the 1/16-pixel
// grid, attribute planes in single precision) and covered in 4 x 4 blocks;
// the loop for the render state (accel::selectBlockFunction, chosen when
// the state changes, with the widest instructions the processor has) runs
// every stage of a block's pixels in one pass. Drawing calls run with the
// default floating-point environment even when the caller has unmasked
// traps: the card's arithmetic (1/w of a vertex at infinity, say) must not
// trap in the game's place.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "host/Accelerator.h"
#include "host/accel/BlockPipeline.h"
#include "host/accel/TextureCache.h"

namespace host {

class Display;

class SoftCard final : public Accelerator {
 public:
  // Fastest uses the widest loops the processor has; Portable always the
  // plain ones; Avx2 and Avx512 those loops where the processor has them,
  // else the plain ones (tests compare them all).
  enum class Loops { Fastest, Portable, Avx2, Avx512 };

  // display: where swapBuffers shows frames (and sends the gamma ramp);
  // null shows nothing. It must outlive the card.
  explicit SoftCard(Display* display, Loops loops = Loops::Fastest);
  ~SoftCard() override = default;
  SoftCard(const SoftCard&) = delete;
  SoftCard& operator=(const SoftCard&) = delete;

  bool open(const CardSettings& settings) override;
  void close() override;
  bool isOpen() const override { return width_ > 0; }
  int32_t width() const override { return width_; }
  int32_t height() const override { return height_; }

  void clear(uint16_t colour) override;
  void swapBuffers() override;
  const uint16_t* frontBuffer() const override { return isOpen() ? front_.data() : nullptr; }
  const uint16_t* backBuffer() const override;

  void setClipWindow(int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;
  void setColourWrites(bool on) override { changeState(colourWrites_, on); }
  void setDepthWrites(bool on) override { changeState(depthWrites_, on); }
  void setDepthFunction(DepthFunction function) override { changeState(depthFunction_, function); }
  void setCulling(Culling culling) override { culling_ = culling; }
  void setCombine(Combine combine) override { changeState(combine_, combine); }
  void setConstantColour(uint32_t argb) override { changeShade(shadeState_.constant, argb); }
  void setBlending(bool on) override { changeState(blending_, on); }
  void setChromaKey(bool on) override { changeState(chromaKey_, on); }
  void setTextureFilter(TextureFilter filter) override { changeState(filter_, filter); }
  void setFog(bool on) override { changeState(fog_, on); }
  void setFogColour(uint32_t rgb) override { changeShade(shadeState_.fogColour, rgb & 0xFFFFFF); }
  void setFogTable(const FogTable& table) override;
  void setGamma(float gamma) override;

  uint32_t textureMinAddress() const override { return 0; }
  uint32_t textureMaxAddress() const override;
  bool downloadTexture(uint32_t address, TextureFormat format, int32_t size, const void* texels) override;
  bool setTexture(uint32_t address, TextureFormat format, int32_t size) override;
  bool setTexturePalette(const uint32_t* entries, int32_t first, int32_t count) override;

  void drawPoint(const CardVertex& v) override;
  void drawLine(const CardVertex& a, const CardVertex& b) override;
  void drawTriangle(const CardVertex& a, const CardVertex& b, const CardVertex& c) override;
  void drawTriangleFan(const CardVertex* vertices, int32_t count) override;

  void lockFrameBuffer(uint8_t constantAlpha) override;
  void unlockFrameBuffer() override { lfbLocked_ = false; }
  bool frameBufferLocked() const override { return lfbLocked_; }
  void writePixels(int32_t x, int32_t y, const uint16_t* pixels, int32_t count) override;
  void fillPixels(int32_t x, int32_t y, uint16_t pixel, int32_t count) override;
  void writeIndexed(int32_t x, int32_t y, const uint8_t* indices, int32_t count, const uint16_t* colours,
                    int32_t colourCount) override;
  void writeIndexed(int32_t x, int32_t y, const uint16_t* indices, int32_t count, const uint16_t* colours,
                    int32_t colourCount) override;

  // The gamma ramp last set (what the display applies).
  const GammaRamp& gammaRamp() const { return gamma_; }
  // The loops drawing uses; wideLoops: any but the plain ones.
  accel::Isa loops() const { return isa_; }
  bool wideLoops() const { return isa_ != accel::Isa::Portable; }

 private:
  // Storage aligned to the cache line.
  template <typename T>
  struct CacheLineAllocator {
    static constexpr std::align_val_t kAlignment{64};
    using value_type = T;
    CacheLineAllocator() = default;
    template <typename U>
    CacheLineAllocator(const CacheLineAllocator<U>&) {}
    T* allocate(size_t count) { return static_cast<T*>(::operator new(count * sizeof(T), kAlignment)); }
    void deallocate(T* pointer, size_t) { ::operator delete(pointer, kAlignment); }
    template <typename U>
    bool operator==(const CacheLineAllocator<U>&) const { return true; }
  };
  // A vertex with its position in 1/16 pixels.
  struct Snapped {
    int32_t x = 0;
    int32_t y = 0;
    const CardVertex* vertex = nullptr;
  };
  // A change of state draws the blocks waiting for the loop first: they
  // were set up with the state as it was.
  template <typename T>
  void changeState(T& field, T value) {
    if (field == value) return;
    flush();
    pipelineDirty_ = true;
    field = value;
  }
  template <typename T>
  void changeShade(T& field, T value) {
    if (field == value) return;
    flush();
    field = value;
  }
  // Draws the blocks waiting for the loop; flush also frees the planes.
  // drawQueued runs in the card's floating-point environment (a drawing
  // call's, while a triangle's planes must stay), flush sets it up itself.
  void drawQueued();
  void flush();
  // The loop for the current state, or null when nothing can be drawn (a
  // textured combine without a texture); brings the texture's expansion up
  // to date.
  accel::BlockFunction pipeline();
  void resetState();
  void drawSnapped(const Snapped (&corners)[3]);
  // The attribute planes of the clockwise triangle p0, p1, p2 from the
  // block at (originX, originY); area: twice its signed area, as found.
  void setPlanes(const Snapped& p0, const Snapped& p1, const Snapped& p2, int64_t area, int32_t originX,
                 int32_t originY, accel::Planes& planes);
  // One pixel with the attributes given (points and lines), in the planes' order.
  void drawPixel(int32_t x, int32_t y, const double (&values)[accel::kAttributeCount]);
  // Clips a frame-buffer write of count pixels at (x, y) to the buffer:
  // false when nothing is left, else the first pixel and the source offset.
  bool clipWrite(int32_t x, int32_t y, int32_t& count, int32_t& skip, uint16_t*& target);
  // Both index widths of writeIndexed.
  template <typename Index>
  void writeIndexedRow(int32_t x, int32_t y, const Index* indices, int32_t count, const uint16_t* colours,
                       int32_t colourCount);

  Display* const display_;
  const accel::Isa isa_;
  const accel::WalkFunction walk_;  // small triangles' walk, or null
  const accel::PlaneFunction setPlanes_;  // the plane setup, or null for the card's own
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<uint16_t> front_;
  std::vector<uint16_t> back_;
  // Aligned to whole blocks: a block's 16 depths are one cache line, not
  // two (what the heap's usual alignment gives).
  std::vector<float, CacheLineAllocator<float>> depth_;  // 1/w, 0 the farthest, in blocks (accel::Target)
  int32_t blocksPerRow_ = 0;
  std::vector<uint8_t> textureMemory_;
  uint32_t textureBytes_ = 0;

  int32_t clipX0_ = 0, clipY0_ = 0, clipX1_ = 0, clipY1_ = 0;
  bool colourWrites_ = true;
  bool depthWrites_ = false;
  DepthFunction depthFunction_ = DepthFunction::Always;
  Culling culling_ = Culling::None;
  Combine combine_ = Combine::Flat;
  bool blending_ = false;
  bool chromaKey_ = false;
  TextureFilter filter_ = TextureFilter::Bilinear;
  bool fog_ = false;
  bool textureSet_ = false;
  TextureFormat textureFormat_ = TextureFormat::Palette8;
  int32_t textureSize_ = 1;
  uint32_t textureAddress_ = 0;
  bool textureStale_ = true;  // the expansion must be looked up again
  accel::TextureCache textures_;

  std::vector<uint32_t> paletteArgb_;  // 256 entries, alpha 255
  FogTable fogTable_{};
  GammaRamp gamma_ = identityGammaRamp();
  bool gammaSent_ = false;
  accel::ShadeState shadeState_;
  bool pipelineDirty_ = true;
  accel::BlockFunction draw_ = nullptr;
  bool textured_ = false;
  // Triangles' blocks wait here for the loop, in the order drawn, so that
  // one call draws many small triangles; whatever reads or changes what
  // they draw with draws them first.
  std::unique_ptr<accel::Planes[]> planes_;  // of the triangles waiting
  uint32_t planesUsed_ = 0;
  std::vector<accel::Block> blocks_;
  int32_t queued_ = 0;

  bool lfbLocked_ = false;
  uint8_t lfbAlpha_ = 255;
};

}  // namespace host
