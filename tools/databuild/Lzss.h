// The LZSS encoder for compressed archive entries.
//
// The stream is read most significant bit first, as one run of bits across
// byte boundaries. Each item is a flag bit: 1 and an 8-bit literal, or 0 and
// a 12-bit window position followed by a 4-bit length L that copies L + 2
// bytes from that position. Window position 0 ends the stream. The decoder's
// window is 4096 bytes; it writes an entry's first byte at position 1 and
// never clears the window between entries, so the encoder only refers to
// bytes that the same entry has already produced (and never to position 0).
// The stream ends with the end marker, padded with 0 bits to a whole byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace databuild {

constexpr uint32_t kLzssWindowSize = 4096;
constexpr uint32_t kLzssFirstPosition = 1;  // where an entry's first byte lands
constexpr uint32_t kLzssPositionBits = 12;
constexpr uint32_t kLzssLengthBits = 4;
constexpr uint32_t kLzssMinMatch = 2;
constexpr uint32_t kLzssMaxMatch = kLzssMinMatch + (1u << kLzssLengthBits) - 1;  // 17
constexpr uint32_t kLzssEndPosition = 0;

std::vector<uint8_t> lzssEncode(const uint8_t* data, size_t size);
std::vector<uint8_t> lzssEncode(const std::vector<uint8_t>& data);

}  // namespace databuild
