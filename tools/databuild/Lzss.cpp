#include "databuild/Lzss.h"

#include <algorithm>
#include <limits>

#include "databuild/DataBuildError.h"

namespace databuild {

namespace {

// The shared constants in the width this encoder counts in.
constexpr size_t kWindow = kLzssWindowSize;
constexpr size_t kMinCopy = kLzssMinCopy;
constexpr size_t kMaxCopy = kLzssMaxCopy;
constexpr uint32_t kFirstPosition = kLzssFirstPosition;
constexpr uint32_t kEndPosition = kLzssEndPosition;

// Candidates come from chains of earlier positions that start with the same
// two bytes; the chain is cut after this many steps to bound the cost on
// data with many repeats.
constexpr int kMaxChainSteps = 512;
constexpr uint32_t kHashSize = 65536;
constexpr int32_t kNone = -1;

class BitWriter {
 public:
  void put(uint32_t value, int bits) {
    for (int i = bits; i-- > 0;) {
      current_ = static_cast<uint8_t>(current_ << 1 | ((value >> i) & 1));
      if (++used_ == 8) {
        out_.push_back(current_);
        current_ = 0;
        used_ = 0;
      }
    }
  }

  std::vector<uint8_t> finish() {
    if (used_ > 0) out_.push_back(static_cast<uint8_t>(current_ << (8 - used_)));
    used_ = 0;
    current_ = 0;
    return std::move(out_);
  }

 private:
  std::vector<uint8_t> out_;
  uint8_t current_ = 0;
  uint32_t used_ = 0;
};

// Window position at which the decoder stores output byte number index.
uint32_t windowPosition(size_t index) { return static_cast<uint32_t>((kFirstPosition + index) % kWindow); }

}  // namespace

std::vector<uint8_t> lzssEncode(const uint8_t* data, size_t size) {
  // Chains hold positions as int32; archives are 32-bit files anyway.
  if (size > size_t(std::numeric_limits<int32_t>::max()))
    throw DataBuildError("LZSS input too large");
  BitWriter writer;
  std::vector<int32_t> head(kHashSize, kNone);
  std::vector<int32_t> previous(kWindow, kNone);
  const auto insert = [&](size_t at) {
    if (at + 1 >= size) return;
    const uint32_t hash = uint32_t(data[at]) << 8 | data[at + 1];
    previous[at % kWindow] = head[hash];
    head[hash] = static_cast<int32_t>(at);
  };

  size_t i = 0;
  while (i < size) {
    size_t bestLength = 0;
    size_t bestSource = 0;
    const size_t maxLength = std::min<size_t>(kMaxCopy, size - i);
    if (maxLength >= kMinCopy) {
      int32_t candidate = head[uint32_t(data[i]) << 8 | data[i + 1]];
      for (int steps = 0; candidate != kNone && steps < kMaxChainSteps; ++steps) {
        const auto source = static_cast<size_t>(candidate);
        // A source more than a window back has been overwritten; the chain
        // only gets older from here.
        if (i - source >= kWindow) break;
        // Position 0 is the end marker and cannot be named as a source.
        if (windowPosition(source) != kEndPosition) {
          size_t length = 0;
          // The copy may overlap the bytes it produces, as the decoder copies
          // one byte at a time.
          while (length < maxLength && data[source + length] == data[i + length]) ++length;
          if (length > bestLength) {
            bestLength = length;
            bestSource = source;
            if (length == maxLength) break;
          }
        }
        candidate = previous[source % kWindow];
      }
    }

    if (bestLength >= kMinCopy) {
      writer.put(0, kLzssFlagBits);
      writer.put(windowPosition(bestSource), kLzssPositionBits);
      writer.put(static_cast<uint32_t>(bestLength - kMinCopy), kLzssLengthBits);
      for (size_t k = 0; k < bestLength; ++k) insert(i + k);
      i += bestLength;
    } else {
      writer.put(1, kLzssFlagBits);
      writer.put(data[i], kLzssLiteralBits);
      insert(i);
      ++i;
    }
  }
  writer.put(0, kLzssFlagBits);
  writer.put(kEndPosition, kLzssPositionBits);
  return writer.finish();
}

std::vector<uint8_t> lzssEncode(const std::vector<uint8_t>& data) {
  return lzssEncode(data.data(), data.size());
}

}  // namespace databuild
