// MovieDecoder: the decoders of the movie streams (".wve", or ".xa" audio with
// ".uv2" video) and of the music streams' audio.
//
// Audio is 4-bit ADPCM with the CD-ROM XA filters, in groups of 28 frames:
// 15 bytes a group for mono, 30 for stereo; the output is always 16-bit
// stereo (a mono sample goes to both channels).
//
// Video frames are intra-coded 16 x 16 macroblocks (four 8 x 8 luma blocks,
// one Cb and one Cr block) with the entropy coding of MPEG-1 intra blocks, a
// quality-driven quantiser, a scaled inverse DCT, and a conversion to the
// rasterizer's 16-bit pixels by table lookups; a macroblock may instead be a
// copy from the previous picture, displaced by -7 to +8 pixels each way.
// Frame data (after the 8-byte block header):
//   i16 width, i16 height (multiples of 16), u8 quality, 2 bytes not read,
//   u8 flags (bit 0: no copies in this frame; bit 1: the alternative colour
//   conversion), then the bitstream as 32-bit little-endian words read from
//   their most significant bit down.
//
// Frame data is untrusted: a size that is not a multiple of 16 or larger
// than the movie's first frame, a copy from outside the picture, a code that
// is not in the tables, a scan past position 63 or a bitstream that ends
// before its last macroblock makes decodeFrame answer false with the reason;
// the caller reports it. Nothing is read or written outside the frame data,
// the work areas and the two frame buffers.
//
// The work areas (coefficients, samples, bit reader) are module storage:
// main thread only, one frame at a time. The colour tables belong to each
// decoder, so two players with different settings do not disturb each
// other. The ADPCM functions keep no state and may run on any thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/graphics/GL.h"

class MovieDecoder {
 public:
  static constexpr int32_t kFramesPerGroup = 28;
  static constexpr int32_t kMonoGroupBytes = 15;
  static constexpr int32_t kStereoGroupBytes = 30;
  static constexpr int32_t kGroupOutputBytes = kFramesPerGroup * 4;  // 16-bit stereo
  static constexpr int32_t kFilterCount = 4;
  static constexpr int32_t kFrameHeaderBytes = 8;
  static constexpr uint8_t kFlagNoCopies = 0x01;
  static constexpr uint8_t kFlagAlternative = 0x02;
  // The largest picture side we accept (the movies are far smaller).
  static constexpr int32_t kMaxSide = 2048;
  static constexpr int32_t kDefaultColour = 100;
  static constexpr int32_t kReasonBytes = 160;

  // The quantiser's fixed tables (exposed for the encoder and the tests).
  // prescale P[i] = 8192 / (a_u x a_v), i = 8u + v.
  static const int32_t* prescale();
  // The default intra quantiser matrix, in raster order.
  static const uint8_t kIntraMatrix[64];
  // Scan position k -> block position (the zigzag scan, transposed).
  static const uint8_t kScan[64];
  // The 64 quantiser values of a frame of this quality (16.16 fixed point).
  static void quantiserTable(int32_t quality, int32_t* q);

  // One run/level code of the AC table (the sign bit follows it).
  struct AcCode {
    uint16_t bits;   // the code, right-aligned
    uint8_t length;  // 2 to 16 bits, sign not counted
    uint8_t run;
    uint16_t level;
  };
  static constexpr int32_t kAcCodeCount = 111;
  static const AcCode kAcCodes[kAcCodeCount];
  // DC size codes: index = size (0 to 8).
  struct DcCode {
    uint8_t bits;
    uint8_t length;
  };
  static const DcCode kDcLuma[9];
  static const DcCode kDcChroma[9];

  MovieDecoder() = default;
  ~MovieDecoder();
  MovieDecoder(const MovieDecoder&) = delete;
  MovieDecoder& operator=(const MovieDecoder&) = delete;

  // Builds the colour tables for the pixel format and the colour setting
  // (100 is neutral); the image flags must be set first (pixel pairs).
  void setup(const GLPixelFormat& format, int32_t colourSetting);
  // Decodes one video block's data into the target buffer and swaps the
  // buffers, so the image shows the new picture. False (reason filled)
  // for broken data; the picture is then unchanged.
  bool decodeFrame(const uint8_t* data, size_t length, char* reason, size_t room);
  // Frees the frame buffers (a new movie may then start at another size).
  void release();

  // 28 samples a 15-byte group; count is rounded up to whole groups and
  // each sample is written to both channels of a 16-bit stereo frame
  // (out must hold groups x 112 bytes, coded groups x 15). False with the
  // filter in *badFilter for a filter index past the table.
  static bool decodeAdpcmMono(int32_t count, int32_t* s1, int32_t* s2, const uint8_t* coded, int16_t* out,
                              int32_t* badFilter);
  static bool decodeAdpcmStereo(int32_t count, int32_t* leftS1, int32_t* leftS2, int32_t* rightS1,
                                int32_t* rightS2, const uint8_t* coded, int16_t* out, int32_t* badFilter);

  // The image that GL::drawImage reads (pixels is the displayed buffer).
  GLImage image;
  int32_t colour = kDefaultColour;
  int32_t quality = 0;
  uint8_t alternative = 0;
  uint8_t noCopies = 0;
  int32_t fieldWidth[3] = {};  // red, green, blue
  int32_t fieldShift[3] = {};
  uint32_t channelMask = 0;
  int32_t totalWidth = 0;
  int32_t dcPredictor[3] = {};  // Y, Cb, Cr
  int32_t framesDecoded = 0;

  // Tests: the picture size the buffers were made for (0 before).
  int32_t bufferWidth() const { return frameWidth; }
  int32_t bufferHeight() const { return frameHeight; }
  int32_t bytesPerPixel() const { return (image.flags & kGLImagePixelPairs) ? 4 : 2; }

 private:
  bool decodeMacroblock(int32_t x, int32_t y, int32_t width, char* reason, size_t room);
  bool decodeBlock(int32_t component, int32_t* samples, int32_t stride, char* reason, size_t room);
  void convertNormal(int32_t x, int32_t y);
  void convertAlternative(int32_t x, int32_t y);

  uint8_t* target = nullptr;
  uint8_t* displayedBuffer = nullptr;
  uint8_t* buffers[2] = {};
  int32_t frameWidth = 0;
  int32_t frameHeight = 0;
  int32_t rowBytes = 0;
  int32_t quantiserQuality = -1;
  int32_t q[64] = {};
  // Normal conversion: 7-bit samples.
  uint32_t yTable[128] = {};
  uint32_t cbTable[128] = {};
  uint32_t crTable[128] = {};
  // Alternative conversion: levels, and the chroma offsets by signed byte.
  uint32_t redTable[512] = {};
  uint32_t greenTable[512] = {};
  uint32_t blueTable[512] = {};
  int16_t crRed[256] = {};
  int16_t crGreen[256] = {};
  int16_t cbGreen[256] = {};
  int16_t cbBlue[256] = {};
};
