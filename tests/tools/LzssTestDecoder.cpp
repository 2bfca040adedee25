/*
 * Decodes an LZSS stream one bit at a time. BitReader delivers flags and fields, and emit puts
 * each decoded byte both in the output and in a ring window, from which later copies read.
 */
#include "LzssTestDecoder.h"

#include <array>

namespace {

constexpr uint32_t kWindowSize = 4096;

// Keeps a reference, so the bytes must outlive the reader.
class BitReader {
 public:
  explicit BitReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

  // False when the stream has no more bits.
  bool read(uint32_t count, uint32_t& value) {
    value = 0;
    for (uint32_t i = 0; i < count; ++i) {
      if (bit_ / 8 >= bytes_.size()) return false;
      const uint8_t byte = bytes_[bit_ / 8];
      // Bit 0 of the stream is the top bit of the first byte, hence the shift by 7 - bit_ % 8.
      value = value << 1 | ((byte >> (7 - bit_ % 8)) & 1);
      ++bit_;
    }
    return true;
  }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t bit_ = 0;
};

}  // namespace

std::optional<std::vector<uint8_t>> lzssTestDecode(const std::vector<uint8_t>& stream,
                                                   size_t maxOutput, uint8_t windowFill) {
  std::array<uint8_t, kWindowSize> window;
  window.fill(windowFill);
  uint32_t write = 1;
  std::vector<uint8_t> out;
  BitReader reader(stream);
  const auto emit = [&](uint8_t byte) {
    out.push_back(byte);
    window[write] = byte;
    write = (write + 1) % kWindowSize;
  };
  while (out.size() < maxOutput) {
    uint32_t flag, value;
    if (!reader.read(1, flag)) return std::nullopt;
    if (flag) {
      if (!reader.read(8, value)) return std::nullopt;
      emit(static_cast<uint8_t>(value));
      continue;
    }
    uint32_t position, length;
    if (!reader.read(12, position)) return std::nullopt;
    // The end marker carries no length field, so this test must come before the length is read.
    if (position == 0) break;
    if (!reader.read(4, length)) return std::nullopt;
    // Bytes are fetched and stored one by one, so a copy may read what it has just written: after
    // one 'a' at position 1, a copy from 1 with length field 0 adds two more.
    for (uint32_t k = 0; k < length + 2 && out.size() < maxOutput; ++k)
      emit(window[(position + k) % kWindowSize]);
  }
  return out;
}
