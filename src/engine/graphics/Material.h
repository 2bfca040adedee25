// Material: what a face, particle or sprite is painted with, identified by a
// 32-bit id, cached by id and reference counted. Four kinds:
// - ColorMaterial: a flat colour whose id is 0x7fRRGGBB; no file.
// - BitmapMaterial (FORM BITM): a square picture of palette indices, with
//   colour 0 transparent or an alpha map (one byte for all texels, or one
//   per texel; 0 opaque, 255 clear).
// - AlphaMaterial (FORM SALF): one colour through a square alpha map.
// - AnimatedMaterial (FORM ANIM): cycles through other materials on the
//   material clock.
// Files are FT_MATERIAL, named after the id as "%08d".
//
// Each material owns at most one GLTexture, made on first use (at load with
// the preload switch) and given up whenever the rasterizer asks
// (releaseHandle: the plug-in evicts the least recently used texture when
// its memory is full) or the GL is re-created (releaseAllHandles). A colour
// material keeps its texture, which holds no card memory, but its texture's
// code lives in the plug-in: the binding drops colour textures before it
// unloads a plug-in and remakes them after loading one
// (releaseColorHandles, remakeColorHandles).
//
// Ownership: find answers one reference, given back with release; an
// animated material's find and addRef answer a fresh copy with its own start
// time on the material clock (the copy is not cached). The clock starts at 0
// and only grows (advanceClock, from the flight world's step).
//
// Material files are untrusted. Before a material is kept: its first form
// must be BITM, SALF or ANIM; a picture must be square, its side a power of
// two from 1 to 256; PXLS must hold side x side indices and ALPH one byte or
// side x side; an animation needs at least one frame, a finite rate above 0,
// and frames that do not lead back to it (nor nest deeper than
// kMaxAnimationNesting). A break is a fatal report "Material::method - (DB)
// ..." naming the file; should the report return, the material is an empty
// one of its kind (no texture, an animation of no frames: drawn as nothing).
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/GL.h"

class Iff;
class Palette;

class Material : public TextureOwner {
 public:
  enum Kind : int32_t { kColor = 0, kBitmap = 1, kAnimated = 2, kAlpha = 3 };

  // Ids whose top byte is this are flat colours 0x7fRRGGBB.
  static constexpr uint32_t kColorIdMask = 0xff000000u;
  static constexpr uint32_t kColorIdTag = 0x7f000000u;
  static constexpr int32_t kMaxSide = 256;
  static constexpr float kDefaultRate = 16.0f;  // frames per second
  // Animated materials whose frames are animated materials, at most this deep.
  static constexpr int32_t kMaxAnimationNesting = 8;

  // Statistics: 11 rows of sizes, row 0 "other" (-1, -1), row 1 colour
  // materials (0, 0), then 1 to 256 square.
  static constexpr int32_t kStatisticsRows = 11;
  struct SizeRow {
    int32_t width;
    int32_t height;
    int32_t materials;
    int32_t liveTextures;
    int32_t created;
    int32_t destroyed;
  };
  struct Statistics {
    int32_t materials;
    int32_t liveTextures;
    int32_t created;    // since the last resetCounters
    int32_t destroyed;  // since the last resetCounters
    SizeRow rows[kStatisticsRows];
  };

  virtual ~Material();
  // Takes a reference and answers the material to use: itself, or for an
  // animated material a fresh copy starting now.
  virtual Material* addRef();
  // The texture to draw with, made on demand (null when none can be made).
  GLTexture* getHandle() override = 0;
  // Destroys the texture (GL::destroyTexture) and forgets it; colour and
  // animated materials keep nothing to give up.
  void releaseHandle() override = 0;

  Material(const Material&) = delete;
  Material& operator=(const Material&) = delete;

  // The material of that id with one reference: cached, a flat colour, or
  // read from its file (a missing file is fatal). Null only after a fatal
  // report that returned.
  static Material* find(uint32_t id);
  // Drops a reference; the last one destroys it. Null is ignored.
  static void release(Material* material);
  // Every cached material gives up its texture, then the default material is
  // released and forgotten (GL::resize, before the GL goes).
  static void releaseAllHandles();
  // Colour materials drop their textures before the plug-in that made them
  // is unloaded, and make them again with the next one.
  static void releaseColorHandles();
  static void remakeColorHandles();
  // The material of the engine option "debugTexture", found once and kept.
  static Material* getDefault();
  // Reads the material of that id from an open file: the kind the first
  // form names. Not cached, not counted; one reference.
  static Material* load(uint32_t id, Iff& iff);

  // Sets the sizes of the statistics rows (start-up) and clears them.
  static void resetStatistics();
  // Zeroes the created and destroyed counts.
  static void resetCounters();
  static const Statistics& getStatistics();

  // The material clock, seconds.
  static float getClock();
  static void advanceClock(float seconds);

  // The cache, newest first.
  static Material* firstCached();
  Material* nextCached() const { return next; }

  uint32_t getId() const { return id; }
  int32_t getKind() const { return kind; }
  int32_t getReferenceCount() const { return referenceCount; }
  // The side of its picture; 0 for a colour, -1 for an animation.
  virtual int32_t getSide() const = 0;

 protected:
  Material(uint32_t id, int32_t kind);

  // The statistics row of a side (row 0 when no row has it).
  static int32_t rowOf(int32_t side);
  void countMaterial(int32_t delta);
  void countTexture(bool created);

  uint32_t id;
  int32_t referenceCount = 0;
  int32_t kind;
  Material* next = nullptr;  // cache link
  bool counted = false;      // in the statistics' material counts
  int32_t statisticsRow = 0;  // where it is counted
};

class ColorMaterial final : public Material {
 public:
  explicit ColorMaterial(uint32_t id);
  ~ColorMaterial() override;
  GLTexture* getHandle() override;
  void releaseHandle() override {}
  int32_t getSide() const override { return 0; }

  int32_t getRed() const { return int32_t((id >> 16) & 0xff); }
  int32_t getGreen() const { return int32_t((id >> 8) & 0xff); }
  int32_t getBlue() const { return int32_t(id & 0xff); }

 private:
  friend class Material;
  void dropHandle();

  GLTexture* handle = nullptr;
};

class BitmapMaterial final : public Material {
 public:
  // Reads FORM BITM (the Iff at the file's top level).
  BitmapMaterial(uint32_t id, Iff& iff);
  ~BitmapMaterial() override;
  GLTexture* getHandle() override;
  void releaseHandle() override;
  int32_t getSide() const override { return width; }

  bool isColor0Transparent() const { return color0Transparent != 0; }
  const uint8_t* getPixels() const { return pixels; }
  const uint8_t* getAlpha() const { return alpha; }
  Palette* getPalette() const { return palette; }
  bool hasTexture() const { return handle != nullptr; }

  // INFO flag: colour 0 is transparent.
  static constexpr int32_t kColor0Transparent = 4;

 private:
  int32_t width = 0;
  int32_t height = 0;
  uint8_t color0Transparent = 0;
  [[maybe_unused]] int32_t spare = 0;
  GLTexture* handle = nullptr;
  uint8_t* pixels = nullptr;
  uint8_t* alpha = nullptr;
  Palette* palette = nullptr;
};

class AlphaMaterial final : public Material {
 public:
  // Reads FORM SALF.
  AlphaMaterial(uint32_t id, Iff& iff);
  ~AlphaMaterial() override;
  GLTexture* getHandle() override;
  void releaseHandle() override;
  int32_t getSide() const override { return width; }

  const uint8_t* getAlpha() const { return alpha; }
  int32_t getRed() const { return red; }
  int32_t getGreen() const { return green; }
  int32_t getBlue() const { return blue; }
  bool hasTexture() const { return handle != nullptr; }

 private:
  int32_t width = 0;
  int32_t height = 0;
  [[maybe_unused]] int32_t spare = 0;
  GLTexture* handle = nullptr;
  int32_t red = 0;
  int32_t green = 0;
  int32_t blue = 0;
  uint8_t* alpha = nullptr;
};

class AnimatedMaterial final : public Material {
 public:
  // Reads FORM ANIM, finding every frame.
  AnimatedMaterial(uint32_t id, Iff& iff);
  ~AnimatedMaterial() override;
  // A fresh copy with its own start time.
  Material* addRef() override;
  // The current frame's texture.
  GLTexture* getHandle() override;
  void releaseHandle() override {}
  int32_t getSide() const override { return -1; }

  // The frame shown now: trunc((clock - start) x rate) modulo the count.
  int32_t currentFrame() const;
  int32_t getFrameCount() const { return frameCount; }
  Material* getFrame(int32_t index) const { return frames[index]; }
  float getRate() const { return rate; }
  float getStartTime() const { return startTime; }

 private:
  // The copy of an animation, its frames taken through their own addRef.
  explicit AnimatedMaterial(const AnimatedMaterial& original, float start);

  float startTime = 0.0f;
  float rate = kDefaultRate;
  int32_t frameCount = 0;
  Material** frames = nullptr;
};
