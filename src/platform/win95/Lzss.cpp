// The entry is expanded straight into the output: since a copy may only read
// bytes that the same entry has produced, every copy finds its bytes in the
// output already written, a fixed distance back. The window is brought up to
// date once, at the end, with the entry's last 4096 bytes at the positions
// the byte-at-a-time decoder would have stored them, whatever the way out.
#include "platform/win95/Lzss.h"

#include <cstring>

namespace {

constexpr uint32_t kWindowMask = kLzssWindowSize - 1;

static_assert((kLzssWindowSize & kWindowMask) == 0, "the window wraps by masking");

// Bits most significant first, taken from the top of a 64-bit register. A
// refill tops it up to at least 56 bits: eight bytes at once while that many
// are left, else a byte at a time. The bits below the count may already hold
// the next bytes' bits (the eight-byte load puts them there); a later refill
// only ORs the same bits in again, so they never disturb what is taken.
static_assert(kLzssMaxItemBits * 3 <= 56, "three items after each refill");

class BitReader {
 public:
  BitReader(const uint8_t* input, int32_t size) : input_(input), size_(size) {}

  void refill() {
    if (size_ - next_ >= 8) {
      uint64_t word;
      std::memcpy(&word, input_ + next_, sizeof word);
      bits_ |= __builtin_bswap64(word) >> count_;
      next_ += (63 - count_) >> 3;
      count_ |= 56;
      return;
    }
    while (count_ <= 56 && next_ < size_) {
      bits_ |= static_cast<uint64_t>(input_[next_++]) << (56 - count_);
      count_ += 8;
    }
  }
  bool has(int count) const { return count_ >= count; }
  uint32_t peek(int count) const { return static_cast<uint32_t>(bits_ >> (64 - count)); }
  void skip(int count) {
    bits_ <<= count;
    count_ -= count;
  }
  uint32_t take(int count) {
    const uint32_t value = peek(count);
    skip(count);
    return value;
  }

 private:
  const uint8_t* input_;
  int32_t size_;
  int32_t next_ = 0;
  uint64_t bits_ = 0;
  int count_ = 0;
};

// Copies n bytes (1 to kLzssMaxCopy) that do not overlap their destination,
// reading and writing exactly those bytes: two pieces of one width that
// meet or overlap in the middle.
inline void copyShort(uint8_t* to, const uint8_t* from, int32_t n) {
  static_assert(kLzssMaxCopy <= 32, "two 16-byte pieces cover a copy");
  auto pieces = [to, from, n](auto piece) {
    constexpr int32_t width = sizeof piece;
    decltype(piece) head;
    decltype(piece) tail;
    std::memcpy(&head, from, width);
    std::memcpy(&tail, from + n - width, width);
    std::memcpy(to, &head, width);
    std::memcpy(to + n - width, &tail, width);
  };
  struct Sixteen {
    uint64_t low;
    uint64_t high;
  };
  if (n >= 16)
    pieces(Sixteen{});
  else if (n >= 8)
    pieces(uint64_t{});
  else if (n >= 4)
    pieces(uint32_t{});
  else if (n >= 2)
    pieces(uint16_t{});
  else
    *to = *from;
}

// Stores the last bytes of the output (at most a window's worth) where the
// byte-at-a-time decoder puts them: output byte j at position (1 + j) mod
// the window's size.
void updateWindow(uint8_t* window, const uint8_t* output, int32_t produced) {
  const int32_t start = produced > kLzssWindowSize ? produced - kLzssWindowSize : 0;
  const int32_t count = produced - start;
  if (count <= 0) return;
  const auto position = static_cast<int32_t>((kLzssFirstPosition + static_cast<uint32_t>(start)) & kWindowMask);
  const int32_t first = count < kLzssWindowSize - position ? count : kLzssWindowSize - position;
  std::memcpy(window + position, output + start, static_cast<size_t>(first));
  if (count > first) std::memcpy(window, output + start + first, static_cast<size_t>(count - first));
}

// How a copy item ended.
struct Copied {
  bool ended;  // false: the stream goes on
  LzssStatus status;
};

// Copies `length` bytes from window position `from` to the output at
// `produced`, within `room`. A copy that would read before the entry's first
// byte writes nothing; one that runs out of room writes what fits.
[[gnu::always_inline]] inline Copied copyItem(uint8_t* output, int32_t& produced, int32_t room, uint32_t from, int32_t length) {
  // The next byte's window position, and how far back the copy reads: a
  // copy from the position about to be written reads a whole window back.
  const uint32_t at = (kLzssFirstPosition + static_cast<uint32_t>(produced)) & kWindowMask;
  int32_t distance = static_cast<int32_t>((at - from) & kWindowMask);
  if (distance == 0) distance = kLzssWindowSize;
  // Until the window has been filled once this is the test "from lies past
  // the bytes produced" (positions 1 to produced hold the entry's bytes);
  // checking the first byte is enough, each later one reads one further on
  // while one more byte has been produced.
  if (distance > produced) return {true, LzssStatus::BeforeStart};
  const int32_t left = room - produced;
  const int32_t n = length < left ? length : left;
  uint8_t* to = output + produced;
  const uint8_t* source = to - distance;
  if (distance >= n) {
    if (n > 0) copyShort(to, source, n);
  } else {
    // Reads what it has just written: a repeating pattern.
    for (int32_t k = 0; k < n; ++k) to[k] = source[k];
  }
  produced += n;
  if (n < length) return {true, LzssStatus::Overflow};
  return {false, LzssStatus::Ended};
}

// A piece of 16 bytes, moved with one load and one store.
inline void copySixteen(uint8_t* to, const uint8_t* from) {
  uint64_t piece[2];
  std::memcpy(piece, from, sizeof piece);
  std::memcpy(to, piece, sizeof piece);
}

// Room kept free past the write position in the fast loop: a copy there
// moves whole pieces of 16 bytes, up to 32, and may write past its own end.
constexpr int32_t kFastMargin = 32;
static_assert(kLzssMaxCopy <= kFastMargin);

LzssResult expand(const uint8_t* input, int32_t inputSize, uint8_t* output, int32_t room) {
  BitReader reader(input, inputSize);
  int32_t produced = 0;
  for (;;) {
    reader.refill();
    // While whole items are in the register: no truncation to check. A
    // refill that leaves less than one means the input is used up.
    if (!reader.has(kLzssMaxItemBits)) break;
    do {
      if (reader.peek(kLzssFlagBits)) {
        const auto byte = static_cast<uint8_t>(reader.peek(kLzssFlagBits + kLzssLiteralBits));
        reader.skip(kLzssFlagBits + kLzssLiteralBits);
        if (produced == room) return {produced, LzssStatus::Overflow};
        output[produced++] = byte;
        continue;
      }
      const uint32_t item = reader.peek(kLzssMaxItemBits);
      const uint32_t from = (item >> kLzssLengthBits) & kWindowMask;
      if (from == kLzssEndPosition) return {produced, LzssStatus::Ended};
      reader.skip(kLzssMaxItemBits);
      const int32_t length = static_cast<int32_t>(item & ((1u << kLzssLengthBits) - 1)) + kLzssMinCopy;
      const uint32_t at = (kLzssFirstPosition + static_cast<uint32_t>(produced)) & kWindowMask;
      const int32_t distance = static_cast<int32_t>(((at - from - 1) & kWindowMask) + 1);
      // Far enough back and away from the end: whole pieces, the bytes past
      // the copy's end are written again by the items that follow (or lie
      // past the end of the entry).
      if (distance >= 16 && distance <= produced && room - produced >= kFastMargin) {
        uint8_t* to = output + produced;
        copySixteen(to, to - distance);
        if (length > 16) copySixteen(to + 16, to + 16 - distance);
        produced += length;
        continue;
      }
      const Copied copied = copyItem(output, produced, room, from, length);
      if (copied.ended) return {produced, copied.status};
    } while (reader.has(kLzssMaxItemBits));
  }

  // The last bits of the input: every field is checked before it is taken.
  for (;;) {
    if (!reader.has(kLzssFlagBits)) return {produced, LzssStatus::Truncated};
    if (reader.take(kLzssFlagBits)) {
      if (!reader.has(kLzssLiteralBits)) return {produced, LzssStatus::Truncated};
      const auto byte = static_cast<uint8_t>(reader.take(kLzssLiteralBits));
      if (produced == room) return {produced, LzssStatus::Overflow};
      output[produced++] = byte;
      continue;
    }
    if (!reader.has(kLzssPositionBits)) return {produced, LzssStatus::Truncated};
    const uint32_t from = reader.take(kLzssPositionBits);
    if (from == kLzssEndPosition) return {produced, LzssStatus::Ended};
    if (!reader.has(kLzssLengthBits)) return {produced, LzssStatus::Truncated};
    const int32_t length = static_cast<int32_t>(reader.take(kLzssLengthBits)) + kLzssMinCopy;
    const Copied copied = copyItem(output, produced, room, from, length);
    if (copied.ended) return {produced, copied.status};
  }
}

}  // namespace

LzssResult lzssDecode(uint8_t* window, const uint8_t* input, int32_t inputSize, uint8_t* output,
                      int32_t outputSize) {
  const LzssResult result = expand(input, inputSize < 0 ? 0 : inputSize, output, outputSize < 0 ? 0 : outputSize);
  updateWindow(window, output, result.produced);
  return result;
}
