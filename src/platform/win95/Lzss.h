// Expansion of LZSS-compressed archive entries, and the stream's shape that
// the data builder's encoder (tools/databuild/Lzss.h) writes: both take the
// constants below, so the two cannot drift apart.
//
// The stream is read most significant bit first. Each item is a flag bit:
// 1 and an 8-bit literal, or 0 and a 12-bit window position, where position
// 0 ends the stream and any other is followed by a 4-bit length L that
// copies L + 2 bytes from the window, starting at that position. Every
// output byte is also stored in a 4096-byte window, starting at position 1
// for each entry.
//
// A copy may only read bytes that the same entry has produced: the window
// belongs to the caller and keeps whatever earlier entries left in it (the
// tree-file system shares one between entries and never clears it), so a
// copy from before the entry's start would make the entry read differently
// depending on what was read before. The decoder answers such a stream as
// broken, like one that runs out of input. It never reads or writes outside
// its input, output and window, whatever the stream holds (the output's
// bytes past those produced may have been written over); it reports
// instead of failing, and the caller turns a broken stream into its fatal
// report. Pure code: any thread, as long as each window is used by one at a
// time.
#pragma once

#include <cstdint>

constexpr int32_t kLzssWindowSize = 4096;
constexpr int32_t kLzssFirstPosition = 1;  // where an entry's first byte lands
constexpr int32_t kLzssEndPosition = 0;    // a copy from here ends the stream
constexpr int kLzssFlagBits = 1;
constexpr int kLzssLiteralBits = 8;
constexpr int kLzssPositionBits = 12;
constexpr int kLzssLengthBits = 4;
constexpr int32_t kLzssMinCopy = 2;
constexpr int32_t kLzssMaxCopy = kLzssMinCopy + (1 << kLzssLengthBits) - 1;  // 17
// The longest item: a copy's flag, position and length.
constexpr int kLzssMaxItemBits = kLzssFlagBits + kLzssPositionBits + kLzssLengthBits;

static_assert(kLzssWindowSize == 1 << kLzssPositionBits, "a position names every byte of the window");

enum class LzssStatus {
  Ended,        // the end marker came, within the output's room
  Overflow,     // the stream holds more output than the room (nothing past it written)
  Truncated,    // the input ended before the end marker
  BeforeStart,  // a copy reaches before the entry's first byte (nothing of it written)
};

struct LzssResult {
  int32_t produced;  // bytes written to the output
  LzssStatus status;
};

// Expands input into at most outputSize bytes of output.
LzssResult lzssDecode(uint8_t* window, const uint8_t* input, int32_t inputSize, uint8_t* output,
                      int32_t outputSize);
