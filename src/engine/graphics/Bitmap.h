// Bitmap: the engine's multi-frame 2D image (cursors, menu art, gauges, font
// pages, briefing pictures). Each frame is held run-length coded in the
// exact form the rasterizer's blitters read (RunScanner.h), with a row table
// for clipped drawing, and refers to one Palette (one reference per frame).
//
// Files are FORM "BITM": an optional FORM "PAL " shared by the frames, then
// one FORM per frame, either old (INFO, HOTS, PAL, PXLS: raw 8-bit indices,
// encoded at load) or new (COMP, HOTS, PAL, YTAB, "RLE ": the runs as
// stored). Values are little-endian.
//
// Bitmap files are untrusted. Before a frame is kept, its runs are walked
// from the start and from every row-table offset: each row's runs must lie
// inside the data and cover exactly the frame's width, every run type must
// be literal, fill or skip, and every index must be below its palette's
// count. A frame that breaks a rule, lacks a block it needs (COMP, YTAB,
// "RLE ", INFO, PXLS, a palette) or states a negative side or one above
// 65535 is a fatal
// report "Bitmap::method - (DB) ..."; nothing out of bounds is ever read or
// handed to the rasterizer. Should the report return, the frame stays empty
// and loading stops; an empty frame draws nothing.
//
// A frame makes its GLBitmap on first draw (at once when the option
// "preloadBitmaps" is set) and drops it whenever the GL is re-created
// (releaseAllHandles). Main thread only.
#pragma once

#include <cstdint>

class GLBitmap;
class Iff;
class Palette;

class Bitmap {
 public:
  struct Frame {
    int32_t width;
    int32_t height;
    int32_t hotX;
    int32_t hotY;
    uint8_t* byteRuns;   // or null
    uint16_t* wordRuns;  // or null
    int32_t* rowTable;   // height offsets, in units of the runs
    Palette* palette;    // one reference
    GLBitmap* handle;    // or null
  };

  // Program-wide counts, kept by every operation that changes them.
  struct Statistics {
    int32_t bitmaps;
    int32_t frames;
    int64_t framePixels;
    int32_t handleFrames;
    int64_t handlePixels;
  };

  // INFO flag: palette index 0 is transparent.
  static constexpr int32_t kInfoZeroTransparent = 4;
  // COMP kind of byte runs; any other kind means 16-bit runs.
  static constexpr int32_t kByteRuns = 1;

  // No frames.
  Bitmap();
  // That many empty frames.
  explicit Bitmap(int32_t frameCount);
  // Bitmap::load of an open file.
  Bitmap(Iff& iff, Palette* palette);
  // Opens the file (a missing file is fatal) and loads it.
  Bitmap(const char* fileName, Palette* palette);
  ~Bitmap();
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;

  // Replaces the frames with those of the FORM BITM found in the Iff. A
  // supplied palette (one reference taken for each frame that uses it) takes
  // the place of the file's shared one.
  void load(Iff& iff, Palette* palette);
  // The same from inside an entered FORM BITM, from the position on (a menu
  // resource's bitmap follows the resource's NAME chunk in its FORM BITM).
  void loadBlocks(Iff& iff, Palette* palette);
  // Encodes 8-bit (16-bit) indices into the frame; takeReference adds one to
  // the palette, else the frame adopts the caller's.
  void setFrame(int32_t frame, const uint8_t* pixels, int32_t width, int32_t height, Palette* palette,
                bool zeroTransparent, int32_t hotX, int32_t hotY, bool takeReference);
  void setFrame16(int32_t frame, const uint16_t* pixels, int32_t width, int32_t height, Palette* palette,
                  bool zeroTransparent, int32_t hotX, int32_t hotY, bool takeReference);

  // Draws the frame with its hot spot at x, y; a frame index out of range or
  // an empty frame draws nothing.
  void draw(int32_t x, int32_t y, int32_t frame);
  void getHotSpot(int32_t* x, int32_t* y, int32_t frame) const;

  int32_t getFrameCount() const { return frameCount; }
  // The frame record; frame must be in range.
  const Frame& getFrame(int32_t frame) const { return frames[frame]; }

  // GL handles of this bitmap, of one frame, of every bitmap.
  void releaseTextures();
  void releaseFrameHandle(int32_t frame);
  static void releaseAllHandles();
  static void createAllHandles();
  // Destroys the frame's handle, drops its palette, frees its runs.
  void releaseFrame(int32_t frame);

  static const Statistics& getStatistics() { return statistics; }
  // The bitmap other code may mark as current; cleared when it is destroyed.
  static Bitmap* getCurrent() { return current; }
  static void setCurrent(Bitmap* bitmap) { current = bitmap; }

 private:
  void link();
  void allocateFrames(int32_t count);
  void releaseFrames();
  // False (after the fatal report) when the frame cannot be kept.
  bool loadOldFrame(int32_t frame, Iff& iff, Palette* palette, bool* warned);
  bool loadFrame(int32_t frame, Iff& iff, Palette* palette);
  // The frame's own FORM "PAL " at the position, else the supplied palette
  // with an extra reference; null when neither exists.
  static Palette* framePalette(Iff& iff, Palette* palette);
  // setFrame and setFrame16: the pixels encoded into the frame's runs
  // (byteRuns or wordRuns) and row table.
  template <typename Pixel>
  void setEncodedFrame(const char* method, Pixel* Frame::*runs, int32_t frame, const Pixel* pixels, int32_t width,
                       int32_t height, Palette* palette, bool zeroTransparent, int32_t hotX, int32_t hotY,
                       bool takeReference);
  void createHandle(Frame& record);
  void countFrame(const Frame& record);

  Bitmap* next = nullptr;
  int32_t frameCount = 0;
  Frame* frames = nullptr;

  static Bitmap* first;
  static Bitmap* current;
  static Statistics statistics;
};
