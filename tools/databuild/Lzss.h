// The LZSS encoder for compressed archive entries.
//
// The stream's shape and its constants are the game's own (the reader's
// header, platform/win95/Lzss.h): bits most significant first, as one run
// across byte boundaries; each item a flag bit, then an 8-bit literal or a
// 12-bit window position and a 4-bit length L that copies L + 2 bytes;
// window position 0 ends the stream. The decoder's window is 4096 bytes; it
// writes an entry's first byte at position 1 and never clears the window
// between entries, so the encoder only refers to bytes that the same entry
// has already produced (and never to position 0): the reader refuses a copy
// from before the entry's start. The stream ends with the end marker, padded
// with 0 bits to a whole byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/win95/Lzss.h"

namespace databuild {

std::vector<uint8_t> lzssEncode(const uint8_t* data, size_t size);
std::vector<uint8_t> lzssEncode(const std::vector<uint8_t>& data);

}  // namespace databuild
