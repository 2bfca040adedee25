/*
 * Writes an RGB picture as an uncompressed 24-bit BMP file. The header is built in memory and
 * written first, then the rows follow one at a time through a single buffer. A failed write stops
 * the rows, but the file is still closed, and the result is true only if every step succeeded.
 */
#include "platform/win95/gl_share/WriteBmp.h"

#include <cstdio>

namespace {

constexpr int32_t kFileHeaderSize = 14;
constexpr int32_t kInfoHeaderSize = 40;
constexpr int32_t kHeadersSize = kFileHeaderSize + kInfoHeaderSize;
constexpr int32_t kBitsPerPixel = 24;
constexpr int32_t kPixelsPerMetre = 1;
// The longest row: 3 bytes a pixel for the widest picture a card opens.
constexpr int32_t kMaxWidth = 4096;

// BMP rows end on a multiple of 4 bytes: width 1 needs 3 bytes and takes 4, width 2 takes 8, width
// 4 exactly 12.
int64_t paddedRowSize(int32_t width) {
  return (int64_t(width) * 3 + 3) / 4 * 4;
}

// Low byte first, as the format requires, whatever the byte order of the host.
void put16(uint8_t* at, uint32_t value) {
  at[0] = uint8_t(value);
  at[1] = uint8_t(value >> 8);
}

void put32(uint8_t* at, uint32_t value) {
  put16(at, value & 0xFFFF);
  put16(at + 2, value >> 16);
}

}  // namespace

int64_t bmpFileSize(int32_t width, int32_t height) {
  return kHeadersSize + paddedRowSize(width) * height;
}

bool writeBmp(const char* fileName, const uint8_t* rgb, int32_t width, int32_t height) {
  if (!fileName || !rgb || width <= 0 || height <= 0 || width > kMaxWidth) return false;
  std::FILE* file = std::fopen(fileName, "wb");
  if (!file) return false;

  uint8_t header[kHeadersSize] = {};
  header[0] = 'B';
  header[1] = 'M';
  put32(header + 2, uint32_t(bmpFileSize(width, height)));
  put32(header + 6, 0);
  put32(header + 10, kHeadersSize);
  put32(header + 14, kInfoHeaderSize);
  put32(header + 18, uint32_t(width));
  // A positive height tells readers that the bottom row comes first, which the row loop below must
  // match.
  put32(header + 22, uint32_t(height));
  put16(header + 26, 1);
  put16(header + 28, kBitsPerPixel);
  put32(header + 30, 0);
  put32(header + 34, 0);
  put32(header + 38, kPixelsPerMetre);
  put32(header + 42, kPixelsPerMetre);
  put32(header + 46, 0);
  put32(header + 50, 0);
  bool whole = std::fwrite(header, 1, sizeof header, file) == sizeof header;

  // One row buffer, filled bottom row first.
  uint8_t row[kMaxWidth * 3 + 3] = {};
  const size_t rowSize = size_t(paddedRowSize(width));
  for (int32_t y = height - 1; y >= 0 && whole; --y) {
    const uint8_t* pixel = rgb + size_t(y) * size_t(width) * 3;
    for (int32_t x = 0; x < width; ++x) {
      // BMP stores blue first, so red and blue swap. The padding bytes past the last pixel are
      // never written here and stay zero.
      row[3 * x] = pixel[3 * x + 2];
      row[3 * x + 1] = pixel[3 * x + 1];
      row[3 * x + 2] = pixel[3 * x];
    }
    whole = std::fwrite(row, 1, rowSize, file) == rowSize;
  }
  // Buffered data may reach the disk only at the close, so its failure counts as well.
  if (std::fclose(file) != 0) whole = false;
  return whole;
}
