#include "platform/win95/Lzss.h"

namespace {

constexpr uint32_t kWindowMask = kLzssWindowSize - 1;
constexpr int kPositionBits = 12;
constexpr int kLengthBits = 4;
constexpr int kLiteralBits = 8;
constexpr int32_t kMinCopy = 2;
constexpr uint32_t kEndPosition = 0;

static_assert((kLzssWindowSize & kWindowMask) == 0, "the window wraps by masking");

// Bits most significant first, taken from a 64-bit register that is refilled
// a byte at a time; every item needs at most 17 bits, so one refill per item
// is enough.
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
    if (!reader.has(1)) return {produced, LzssStatus::Truncated};
    if (reader.take(1)) {
      if (!reader.has(kLiteralBits)) return {produced, LzssStatus::Truncated};
      const auto byte = static_cast<uint8_t>(reader.take(kLiteralBits));
      if (produced == room) return {produced, LzssStatus::Overflow};
      output[produced++] = byte;
      window[at] = byte;
      at = (at + 1) & kWindowMask;
      continue;
    }
    if (!reader.has(kPositionBits)) return {produced, LzssStatus::Truncated};
    const uint32_t from = reader.take(kPositionBits);
    if (from == kEndPosition) return {produced, LzssStatus::Ended};
    if (!reader.has(kLengthBits)) return {produced, LzssStatus::Truncated};
    const int32_t length = static_cast<int32_t>(reader.take(kLengthBits)) + kMinCopy;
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
