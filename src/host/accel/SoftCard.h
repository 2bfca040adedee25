// The software accelerator: the Accelerator done on the processor, in
// place of a graphics card. The program makes one and hands it to the
// rasterizer plug-in; all of its state lives in the object.
//
// The pixel pipeline is chosen once per triangle from the render state
// (SpanShader and SpanWriter hold one loop per combination), so drawing
// costs no per-pixel tests of state. With the eight-wide loops a triangle's
// rows, mostly a few pixels wide, are shaded together in one batch
// (accel::ShadeBatch) and then written row by row. Drawing calls run with the default
// floating-point environment even when the caller has unmasked traps: the
// card's arithmetic (1/w of a vertex at infinity, say) must not trap in the
// game's place.
#pragma once

#include <cstdint>
#include <vector>

#include "host/Accelerator.h"
#include "host/accel/SpanShader.h"
#include "host/accel/SpanWriter.h"

namespace host {

class Display;

class SoftCard final : public Accelerator {
 public:
  // Fastest uses the eight-wide loops when the processor has them; Portable
  // always the plain ones (tests compare the two).
  enum class Loops { Fastest, Portable };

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
  const uint16_t* backBuffer() const override { return isOpen() ? back_.data() : nullptr; }

  void setClipWindow(int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;
  void setColourWrites(bool on) override { changeState(colourWrites_, on); }
  void setDepthWrites(bool on) override { changeState(depthWrites_, on); }
  void setDepthFunction(DepthFunction function) override { changeState(depthFunction_, function); }
  void setCulling(Culling culling) override { culling_ = culling; }
  void setCombine(Combine combine) override { changeState(combine_, combine); }
  void setConstantColour(uint32_t argb) override { shadeState_.constant = argb; }
  void setBlending(bool on) override { changeState(blending_, on); }
  void setChromaKey(bool on) override { changeState(chromaKey_, on); }
  void setTextureFilter(TextureFilter filter) override { changeState(filter_, filter); }
  void setFog(bool on) override { changeState(fog_, on); }
  void setFogColour(uint32_t rgb) override { shadeState_.fogColour = rgb & 0xFFFFFF; }
  void setFogTable(const FogTable& table) override { fogTable_ = table; }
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
  // True when drawing uses the eight-wide loops.
  bool wideLoops() const { return wide_; }

 private:
  // A vertex with its position in 1/16 pixels.
  struct Snapped {
    int32_t x = 0;
    int32_t y = 0;
    const CardVertex* vertex = nullptr;
  };
  // Attributes as planes over the screen: value at pixel (x, y) is
  // start + dx * (x - originX) + dy * (y - originY). accel::addToBatch
  // reads them in this order.
  enum Attribute { kOow, kRed, kGreen, kBlue, kAlpha, kSow, kTow, kAttributeCount };
  struct Planes {
    double originX = 0.0, originY = 0.0;
    double start[kAttributeCount] = {};
    double dx[kAttributeCount] = {};
    double dy[kAttributeCount] = {};
  };
  // The pipeline for the current state; null shade when nothing can be drawn.
  struct Pipeline {
    accel::Shader shader;
    accel::WriteFunction write = nullptr;
    accel::BatchShadeFunction batch = nullptr;  // when set, triangles shade their rows in batches
  };
  // A run laid out in the batch, waiting for its write.
  struct BatchRun {
    size_t at = 0;       // its first pixel in the buffers
    int32_t offset = 0;  // its first pixel in the batch
    int32_t count = 0;
    float oow = 0.0f, oowStep = 0.0f;
  };

  template <typename T>
  void changeState(T& field, T value) {
    if (field != value) pipelineDirty_ = true;
    field = value;
  }
  const Pipeline& pipeline();
  void resetState();
  void drawSnapped(const Snapped (&corners)[3]);
  void drawSpan(const Planes& planes, int32_t y, int32_t x0, int32_t x1);
  // Shades the runs gathered in the batch and writes them.
  void flushBatch();
  // One pixel with the attributes given (points and lines).
  void drawPixel(int32_t x, int32_t y, const double (&values)[kAttributeCount]);
  // Clips a frame-buffer write of count pixels at (x, y) to the buffer:
  // false when nothing is left, else the first pixel and the source offset.
  bool clipWrite(int32_t x, int32_t y, int32_t& count, int32_t& skip, uint16_t*& target);
  // Both index widths of writeIndexed.
  template <typename Index>
  void writeIndexedRow(int32_t x, int32_t y, const Index* indices, int32_t count, const uint16_t* colours,
                       int32_t colourCount);

  Display* const display_;
  const bool wide_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<uint16_t> front_;
  std::vector<uint16_t> back_;
  std::vector<float> depth_;  // 1/w; 0 is the farthest
  std::vector<uint8_t> textureMemory_;
  uint32_t textureBytes_ = 0;  // textureMemory_ holds kSpanSlack more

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

  std::vector<accel::Lanes> palette_;
  std::vector<uint32_t> paletteArgb_;  // the same entries as ARGB
  FogTable fogTable_{};
  GammaRamp gamma_ = identityGammaRamp();
  bool gammaSent_ = false;
  accel::ShadeState shadeState_;
  bool pipelineDirty_ = true;
  Pipeline pipeline_;
  std::vector<accel::ShadeBatch> batch_;  // one; on the heap for its size
  std::vector<uint32_t> batchColours_;
  std::vector<uint8_t> batchAlive_;
  std::vector<BatchRun> batchRuns_;
  int32_t batchCount_ = 0;  // pixels in the batch

  bool lfbLocked_ = false;
  uint8_t lfbAlpha_ = 255;
};

}  // namespace host
