// A decoder of the archive LZSS stream for the builder's round-trip tests
// only (the game has its own in the archive reader). It follows the reader's
// rules: bits most significant first, a 4096-byte window whose write position
// starts at 1, window position 0 ends the stream, lengths + 2, and decoding
// stops once the wanted output is produced. The window starts filled with a
// chosen byte, since the reader's window keeps whatever an earlier entry
// left in it and a correct stream must not depend on that.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The decoded bytes, or nothing when the stream ends before its end marker
// and before maxOutput bytes were produced.
std::optional<std::vector<uint8_t>> lzssTestDecode(const std::vector<uint8_t>& stream,
                                                   size_t maxOutput, uint8_t windowFill);
