// The sample-file reader on untrusted bytes: FORM SAMP read as the sample
// cache reads it, and the "C XA" decoder on raw blocks. A broken file must
// end in a refusal (or the IFF reader's fatal report, which returns under
// the fuzzer) and never in a read outside the input or a write outside the
// decoded data; what the reader accepts must be a format the sound device
// takes, with every cue inside the data.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "platform/win95/SampleFile.h"

namespace {

volatile uint32_t sink;

// Decoded lengths the raw-decoder pass tries, at most this many bytes.
constexpr uint32_t kMaxDecoded = 1 << 16;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installFuzzReporters();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > size_t(INT32_MAX)) return 0;
  startFuzzInput();
  {
    FuzzIff input(data, size);
    SampleImage image;
    char reason[256];
    if (SampleFile::read(input.iff, 1, image, reason, sizeof reason) && fatalText()[0] == 0) {
      const host::WaveFormat& format = image.format;
      if (format.formatTag != 1 || (format.channels != 1 && format.channels != 2)) __builtin_trap();
      if (format.bitsPerSample != 8 && format.bitsPerSample != 16) __builtin_trap();
      for (uint32_t i = 0; i < image.cueCount; ++i) {
        if (image.cues[i] > image.dataLength) __builtin_trap();
      }
      uint32_t sum = 0;
      for (uint32_t i = 0; i < image.dataLength; ++i) sum += image.data[i];
      sink = sum;
    }
    image.release();
  }

  // The decoder alone: the first byte picks the channels, the next two the
  // decoded length; the rest is the compressed data, exactly its size.
  if (size >= 3) {
    const int32_t channels = (data[0] & 1) ? 2 : 1;
    const uint32_t length = std::min<uint32_t>(kMaxDecoded, uint32_t(data[1]) | uint32_t(data[2]) << 8);
    const std::vector<uint8_t> compressed(data + 3, data + size);
    std::vector<uint8_t> out(length);
    int32_t badFilter = 0;
    SampleFile::decodeCxa(compressed.data(), uint32_t(compressed.size()), channels, out.data(), length, &badFilter);
  }
  return 0;
}
