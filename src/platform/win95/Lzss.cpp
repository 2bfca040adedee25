#include "platform/win95/Lzss.h"

namespace {

constexpr uint32_t kWindowMask = kLzssWindowSize - 1;

static_assert((kLzssWindowSize & kWindowMask) == 0, "the window wraps by masking");

// Bits most significant first, taken from a 64-bit register that is refilled
// a byte at a time; one refill leaves at least 57 bits, more than an item
// needs.
static_assert(kLzssMaxItemBits <= 57, "one refill per item");

class BitReader {
 public:
  BitReader(const uint8_t* input, int32_t size) : input_(input), size_(size) {}

  void refill() {
    while (count_ <= 56 && next_ < size_) {
      bits_ |= static_cast<uint64_t>(input_[next_++]) << (56 - count_);
      count_ += 8;
    }
  }
  bool has(int count) const { return count_ >= count; }
  uint32_t take(int count) {
    const auto value = static_cast<uint32_t>(bits_ >> (64 - count));
    bits_ <<= count;
    count_ -= count;
    return value;
  }

 private:
  const uint8_t* input_;
  int32_t size_;
  int32_t next_ = 0;
  uint64_t bits_ = 0;
  int count_ = 0;
};

}  // namespace

LzssResult lzssDecode(uint8_t* window, const uint8_t* input, int32_t inputSize, uint8_t* output,
                      int32_t outputSize) {
  BitReader reader(input, inputSize < 0 ? 0 : inputSize);
  uint32_t at = kLzssFirstPosition;
  int32_t produced = 0;
  const int32_t room = outputSize < 0 ? 0 : outputSize;

  for (;;) {
    reader.refill();
    if (!reader.has(kLzssFlagBits)) return {produced, LzssStatus::Truncated};
    if (reader.take(kLzssFlagBits)) {
      if (!reader.has(kLzssLiteralBits)) return {produced, LzssStatus::Truncated};
      const auto byte = static_cast<uint8_t>(reader.take(kLzssLiteralBits));
      if (produced == room) return {produced, LzssStatus::Overflow};
      output[produced++] = byte;
      window[at] = byte;
      at = (at + 1) & kWindowMask;
      continue;
    }
    if (!reader.has(kLzssPositionBits)) return {produced, LzssStatus::Truncated};
    const uint32_t from = reader.take(kLzssPositionBits);
    if (from == kLzssEndPosition) return {produced, LzssStatus::Ended};
    if (!reader.has(kLzssLengthBits)) return {produced, LzssStatus::Truncated};
    const int32_t length = static_cast<int32_t>(reader.take(kLzssLengthBits)) + kLzssMinCopy;
    // Until the window has been filled once, the entry's bytes lie at
    // positions 1 to produced. Checking the first byte of the copy is
    // enough: each later one reads one position further while one more byte
    // has been produced, and a copy that wraps past the window's end can only
    // do so once the window is full.
    if (produced < kLzssWindowSize && from > static_cast<uint32_t>(produced))
      return {produced, LzssStatus::BeforeStart};
    // Byte by byte: a copy may read what it has just written.
    for (int32_t k = 0; k < length; ++k) {
      if (produced == room) return {produced, LzssStatus::Overflow};
      const uint8_t byte = window[(from + static_cast<uint32_t>(k)) & kWindowMask];
      output[produced++] = byte;
      window[at] = byte;
      at = (at + 1) & kWindowMask;
    }
  }
}
