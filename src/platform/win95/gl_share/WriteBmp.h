// writeBmp: an uncompressed 24-bit BMP file from top-down RGB pixels (three
// bytes a pixel, red first). Shared by the rasterizer plug-ins for their
// screen shots. The headers are written byte by byte, little-endian; rows
// go bottom-up, blue, green, red, each padded with zeros to four bytes.
#pragma once

#include <cstdint>

// The size of the file written for a width x height picture.
int64_t bmpFileSize(int32_t width, int32_t height);

// A file that cannot be opened is left alone: nothing is written and
// nothing reported. False when the file was not written whole.
bool writeBmp(const char* fileName, const uint8_t* rgb, int32_t width, int32_t height);
