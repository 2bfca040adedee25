// Expansion of LZSS-compressed archive entries.
//
// The stream is read most significant bit first. Each item is a flag bit:
// 1 and an 8-bit literal, or 0 and a 12-bit window position, where position
// 0 ends the stream and any other is followed by a 4-bit length L that
// copies L + 2 bytes from the window, starting at that position. Every
// output byte is also stored in a 4096-byte window, starting at position 1
// for each entry.
//
// The window belongs to the caller: the tree-file system keeps the one the
// game shares between entries (never cleared), tests and fuzzers pass a fresh
// one so their results repeat. The decoder never reads or writes outside its
// input, output and window, whatever the stream holds; it reports instead of
// failing, and the caller turns a broken stream into its fatal report.
// Pure code: any thread, as long as each window is used by one at a time.
#pragma once

#include <cstdint>

constexpr int32_t kLzssWindowSize = 4096;
constexpr int32_t kLzssFirstPosition = 1;

enum class LzssStatus {
  Ended,      // the end marker came, within the output's room
  Overflow,   // the stream holds more output than the room (nothing past it written)
  Truncated,  // the input ended before the end marker
};

struct LzssResult {
  int32_t produced;  // bytes written to the output
  LzssStatus status;
};

// Expands input into at most outputSize bytes of output.
LzssResult lzssDecode(uint8_t* window, const uint8_t* input, int32_t inputSize, uint8_t* output,
                      int32_t outputSize);
