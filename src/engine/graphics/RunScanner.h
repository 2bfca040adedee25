// RunScanner: the run-length encoder of bitmap frames. It cuts each row of
// 8-bit or 16-bit palette indices into runs that cover the row exactly:
// skip runs over transparent pixels (value 0, only when index 0 is marked
// transparent), fill runs of one repeated value, and literal runs of mixed
// values. A stretch of 10 equal pixels always starts a fill run; no run is
// longer than 255 pixels.
//
// The encoded form is what the rasterizer's blitters read, in units of the
// pixel size (bytes for 8-bit pixels, 16-bit values for 16-bit ones):
//   literal {0, count, count indices}, fill {1, count, index}, skip {2, count}
// and a row table with the offset (in units) of each row's first run.
// The game encodes frames with it when it builds them, and the data builder
// encodes bitmap files with it, so both write the same bytes.
//
// Nothing here allocates or reports; the caller sizes the buffers with
// encodedSize first.
#pragma once

#include <cstdint>

class RunScanner {
 public:
  static constexpr int32_t kMinFill = 10;
  static constexpr int32_t kMaxRun = 255;

  enum RunType : int32_t { kLiteral = 0, kFill = 1, kSkip = 2 };

  struct Run {
    RunType type = kLiteral;
    int32_t count = 0;
    int32_t row = 0;
    int32_t column = 0;  // first pixel of the run
  };

  RunScanner(const uint8_t* pixels, int32_t width, int32_t height, bool zeroTransparent);
  RunScanner(const uint16_t* pixels, int32_t width, int32_t height, bool zeroTransparent);

  // The next run, from where the last one ended; false after the last row.
  bool next(Run& run);

  // Units the encoded runs take.
  static int32_t encodedSize(const uint8_t* pixels, int32_t width, int32_t height, bool zeroTransparent);
  static int32_t encodedSize(const uint16_t* pixels, int32_t width, int32_t height, bool zeroTransparent);
  // Writes the runs (encodedSize units) and the row table (height entries).
  static void encode(const uint8_t* pixels, int32_t width, int32_t height, bool zeroTransparent, uint8_t* runs,
                     int32_t* rowTable);
  static void encode(const uint16_t* pixels, int32_t width, int32_t height, bool zeroTransparent,
                     uint16_t* runs, int32_t* rowTable);

 private:
  uint32_t at(int32_t column) const;
  bool isTransparent(int32_t column) const { return zeroTransparent && at(column) == 0; }
  template <typename Pixel>
  static int32_t measure(const Pixel* pixels, int32_t width, int32_t height, bool zeroTransparent);
  template <typename Pixel>
  static void write(const Pixel* pixels, int32_t width, int32_t height, bool zeroTransparent, Pixel* runs,
                    int32_t* rowTable);

  const uint8_t* bytes = nullptr;
  const uint16_t* words = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  bool zeroTransparent = false;
  int32_t row = 0;
  int32_t column = 0;
};
