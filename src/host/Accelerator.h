// The 3D accelerator: a device with a back and a front buffer of RGB565
// pixels, a w-buffer, its own texture memory and a fixed pixel pipeline. The
// rasterizer plug-in drives it; the program owns the one instance (SoftCard,
// the software implementation) and hands it to the plug-in, so nothing here
// keeps state outside the object and every operation is a virtual call (the
// plug-in links none of the device's code).
//
// Rules callers live by:
// - Main thread only. Nothing is fatal: a request the device cannot honour
//   (an address outside texture memory, a size that is not a power of two,
//   drawing before open) is refused and draws or changes nothing.
// - Screen positions are pixels with the origin at the upper left and y
//   growing downwards; a pixel's centre is at +0.5. Vertices are snapped to
//   1/16 pixel. Triangles cover the pixels whose centres lie inside them, a
//   centre on an edge belonging to the triangle on its right or below it
//   (top-left rule), so triangles sharing an edge draw each pixel once.
//   Points and lines draw the pixel containing each coordinate; a line draws
//   both its end pixels.
// - Every write is clipped to the clip window, which never reaches past the
//   buffer; frame-buffer writes are clipped to the buffer itself.
// - Colours are interpolated linearly on the screen; texture coordinates
//   and depth are perspective-correct (given divided by w, as s/w, t/w, 1/w).
// - The depth buffer holds w: "nearer" is smaller w. It is cleared to the
//   farthest value.
// - Texture memory is a byte range addressed by 32-bit offsets from
//   textureMinAddress() to textureMaxAddress() (the last start address a
//   texture may have); a texture is square, 1 to 256 texels on a side, a
//   power of two, and must lie wholly inside the range.
// - Gamma is applied only when a frame is shown: the buffers, screen shots
//   and tests see exact pixels.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "host/Display.h"

namespace host {

// One corner of a point, line or triangle.
struct CardVertex {
  float x = 0.0f;  // pixels
  float y = 0.0f;
  float oow = 1.0f;  // 1/w: depth, perspective and fog
  float r = 255.0f;  // colour and alpha, 0 to 255
  float g = 255.0f;
  float b = 255.0f;
  float a = 255.0f;
  float sow = 0.0f;  // s/w and t/w; s and t run 0 to 256 across a texture whatever its size
  float tow = 0.0f;
};

enum class DepthFunction { Always, LessOrEqual };

// Which winding is not drawn. Windings are as seen on the y-down screen:
// (0, 0), (10, 0), (0, 10) runs clockwise. The program's polygons all run
// clockwise, so its back faces are the counter-clockwise ones.
enum class Culling { None, CounterClockwise };

// How a pixel's colour and alpha are made before fog and blending; "vertex"
// is the interpolated vertex colour, "constant" the constant colour.
enum class Combine {
  Flat,                // colour and alpha: vertex x constant
  TextureTimesVertex,  // colour and alpha: vertex x texel
  AlphaTexture,        // colour: vertex x constant; alpha: vertex x texel alpha
};

enum class TextureFormat {
  Palette8,  // one byte per texel, looked up in the texture palette; opaque
  Argb1555,
  Argb4444,
  Alpha8,    // one byte of alpha per texel; the colour is white
};

enum class TextureFilter { Point, Bilinear };

struct CardSettings {
  int32_t width = 640;
  int32_t height = 480;
  uint32_t textureMemoryBytes = 4u << 20;
};

constexpr int32_t kFogTableSize = 64;
using FogTable = std::array<uint8_t, kFogTableSize>;
// GammaRamp comes from host/Display.h, where frames are shown.

// The w that fog table entry `index` stands for: four entries per octave
// from w = 1 (entry 0) to w = 52428.8 (entry 63). Between entries the fog
// amount is interpolated; below entry 0 and above entry 63 it is the end
// entry's.
inline double fogTableW(int32_t index) {
  return std::ldexp(8.0 / (8 - (index & 3)), index >> 2);
}

// Exponential fog: the amount at distance w is 1 - e^(-density x w), in 255ths.
inline FogTable exponentialFogTable(float density) {
  FogTable table{};
  for (int32_t i = 0; i < kFogTableSize; ++i) {
    const double amount = 1.0 - std::exp(-static_cast<double>(density) * fogTableW(i));
    const double scaled = amount * 255.0 + 0.5;
    table[i] = static_cast<uint8_t>(scaled >= 255.0 ? 255.0 : (scaled > 0.0 ? scaled : 0.0));
  }
  return table;
}

// Bytes of texture memory a square texture of `size` texels on a side
// takes, rounded up to 8 so that textures placed one after another keep
// 8-byte aligned addresses; 0 when the size is not a power of two from 1 to
// 256.
inline uint32_t textureBytes(TextureFormat format, int32_t size) {
  if (size < 1 || size > 256 || (size & (size - 1)) != 0) return 0;
  const uint32_t texelBytes = format == TextureFormat::Palette8 || format == TextureFormat::Alpha8 ? 1 : 2;
  const uint32_t bytes = static_cast<uint32_t>(size) * static_cast<uint32_t>(size) * texelBytes;
  return (bytes + 7u) & ~7u;
}

class Accelerator {
 public:
  virtual ~Accelerator() = default;

  // Device life. open sizes the buffers (width and height 1 to 4096, texture
  // memory 8 bytes to 256 MB), clears them to black and farthest, empties
  // texture memory and puts every setting back to its default: clip window
  // the whole buffer, colour writes on, depth writes off, depth function
  // Always, no culling, no blending, Flat with a white constant colour,
  // bilinear filtering, no texture, palette all black, chroma keying and fog
  // off, fog table all 0, gamma 1. false (and closed) when a size is out of
  // range. close frees the buffers; a closed device draws nothing.
  virtual bool open(const CardSettings& settings) = 0;
  virtual void close() = 0;
  virtual bool isOpen() const = 0;
  virtual int32_t width() const = 0;
  virtual int32_t height() const = 0;

  // Frames. clear fills the clip window with the colour (when colour writes
  // are on) and the farthest depth (when depth writes are on). swapBuffers
  // exchanges back and front and shows the new front buffer with the gamma
  // applied. The buffers are width x height pixels, rows without padding.
  virtual void clear(uint16_t colour) = 0;
  virtual void swapBuffers() = 0;
  virtual const uint16_t* frontBuffer() const = 0;
  virtual const uint16_t* backBuffer() const = 0;

  // Render state.
  virtual void setClipWindow(int32_t x0, int32_t y0, int32_t x1, int32_t y1) = 0;  // [x0, x1) x [y0, y1)
  virtual void setColourWrites(bool on) = 0;
  virtual void setDepthWrites(bool on) = 0;
  virtual void setDepthFunction(DepthFunction function) = 0;
  virtual void setCulling(Culling culling) = 0;
  virtual void setCombine(Combine combine) = 0;
  virtual void setConstantColour(uint32_t argb) = 0;
  // Source alpha and one minus source alpha; off writes the colour as it is.
  virtual void setBlending(bool on) = 0;
  // Drops pixels whose texel is wholly transparent (alpha 0; with bilinear
  // filtering, the nearest texel); opaque texels are drawn whatever colour.
  virtual void setChromaKey(bool on) = 0;
  virtual void setTextureFilter(TextureFilter filter) = 0;
  virtual void setFog(bool on) = 0;
  virtual void setFogColour(uint32_t rgb) = 0;
  virtual void setFogTable(const FogTable& table) = 0;  // amounts over w, 0 none to 255 all fog
  virtual void setGamma(float gamma) = 0;  // shown = 255 x (pixel / 255)^(1 / gamma); > 0

  // Texture memory.
  virtual uint32_t textureMinAddress() const = 0;
  virtual uint32_t textureMaxAddress() const = 0;
  // Copies size x size texels (rows top down, one or two bytes each, 16-bit
  // ones in the machine's order) to the address; false and nothing written
  // when the texture would not lie inside texture memory.
  virtual bool downloadTexture(uint32_t address, TextureFormat format, int32_t size, const void* texels) = 0;
  // The texture that textured combines sample; false (and no texture: textured
  // primitives then draw nothing) when it does not lie inside texture memory.
  virtual bool setTexture(uint32_t address, TextureFormat format, int32_t size) = 0;
  // Replaces palette entries first .. first + count - 1 (0x00RRGGBB);
  // false and nothing changed when they are not within 0 .. 255.
  virtual bool setTexturePalette(const uint32_t* entries, int32_t first, int32_t count) = 0;

  // Primitives, drawn with the render state.
  virtual void drawPoint(const CardVertex& v) = 0;
  virtual void drawLine(const CardVertex& a, const CardVertex& b) = 0;
  virtual void drawTriangle(const CardVertex& a, const CardVertex& b, const CardVertex& c) = 0;
  // Triangles (0, 1, 2), (0, 2, 3), ... (0, count - 2, count - 1).
  virtual void drawTriangleFan(const CardVertex* vertices, int32_t count) = 0;

  // The linear frame buffer: direct RGB565 writes into the back buffer,
  // clipped to the buffer, blended with a constant alpha (255 writes the
  // pixels as they are). Writes outside a lock are dropped. The render state
  // does not apply; primitives may be drawn while the lock is held.
  virtual void lockFrameBuffer(uint8_t constantAlpha) = 0;
  virtual void unlockFrameBuffer() = 0;
  virtual bool frameBufferLocked() const = 0;
  virtual void writePixels(int32_t x, int32_t y, const uint16_t* pixels, int32_t count) = 0;
  virtual void fillPixels(int32_t x, int32_t y, uint16_t pixel, int32_t count) = 0;
  // Pixels given as indices into a colour table; an index past the table
  // leaves its pixel unchanged.
  virtual void writeIndexed(int32_t x, int32_t y, const uint8_t* indices, int32_t count, const uint16_t* colours,
                            int32_t colourCount) = 0;
  virtual void writeIndexed(int32_t x, int32_t y, const uint16_t* indices, int32_t count, const uint16_t* colours,
                            int32_t colourCount) = 0;
};

}  // namespace host
