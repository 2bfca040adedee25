/*
 * Turns PCM samples into the bytes of a sample file, compressing them on request. The helpers fill
 * a SampleSpec, which the caller may still change before writeSample lays out its chunks.
 * Compression goes block by block: chooseBlock encodes each sample and decodes it at once, so the
 * prediction runs on decoded values, as it will in playback, and not on the input. What passes
 * from one block to the next is one History per channel.
 */
#include "databuild/SampleWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "databuild/ByteOrder.h"
#include "databuild/DataBuildError.h"
#include "databuild/IffWriter.h"

namespace databuild {

namespace {

constexpr int32_t kFrames = 28;  // frames a block
constexpr int32_t kFilters = 4;
constexpr int32_t kMaxShift = 12;
// Prediction weights in 1/256: filter 1 predicts 240/256 of the previous decoded sample, and
// filters 2 and 3 also subtract part of the one before it.
constexpr int32_t kK0[kFilters] = {0, 240, 460, 392};
constexpr int32_t kK1[kFilters] = {0, 0, -208, -220};

// One channel's decoder history, as the game decodes.
struct History {
  int32_t s1 = 0;
  int32_t s2 = 0;
};

// Shifting the code to the top of the word and back extends its sign, leaving code x 2^(20 -
// shift). With code 1, shift 2 and an empty history that is 262144; adding 128 to round and
// dropping 8 bits gives 1024.
int32_t decodeOne(int32_t code, int32_t filter, int32_t shift, History& history) {
  const auto placed = static_cast<int32_t>(static_cast<uint32_t>(code) << 28);
  const int32_t t = (placed >> (shift + 8)) + kK0[filter] * history.s1 + kK1[filter] * history.s2 + 128;
  const int32_t out = std::clamp(t >> 8, -32768, 32767);
  history.s2 = history.s1;
  history.s1 = out;
  return out;
}

// The nearest code for x given the filter, shift and history.
int32_t encodeOne(int32_t x, int32_t filter, int32_t shift, const History& history) {
  // Solves decodeOne's sum for the code. For x = 1000, filter 0, shift 2 and an empty history,
  // (256000 - 128) / 262144 rounds to 1, which decodes to 1024. The clamp keeps the code within a
  // signed nibble.
  const int64_t predicted = int64_t{kK0[filter]} * history.s1 + int64_t{kK1[filter]} * history.s2 + 128;
  const double step = std::ldexp(1.0, 20 - shift);
  const double code = std::round((static_cast<double>(x) * 256.0 - static_cast<double>(predicted)) / step);
  return static_cast<int32_t>(std::clamp(code, -8.0, 7.0));
}

struct BlockChoice {
  int32_t filter = 0;
  int32_t shift = 0;
  int32_t codes[kFrames] = {};
  History after;
};

// The best filter and shift for 28 samples of one channel (stride apart).
BlockChoice chooseBlock(const int16_t* samples, size_t stride, const History& start) {
  BlockChoice best;
  double bestError = std::numeric_limits<double>::infinity();
  for (int32_t filter = 0; filter < kFilters; ++filter) {
    for (int32_t shift = 0; shift <= kMaxShift; ++shift) {
      BlockChoice trial;
      trial.filter = filter;
      trial.shift = shift;
      History history = start;
      double error = 0.0;
      // Stops as soon as the trial can no longer win. Its codes are then incomplete, but the
      // strict comparison below rejects it; on a tie the earlier filter and shift stay.
      for (int32_t i = 0; i < kFrames && error < bestError; ++i) {
        const int32_t x = samples[i * stride];
        const int32_t code = encodeOne(x, filter, shift, history);
        trial.codes[i] = code;
        const double difference = decodeOne(code, filter, shift, history) - x;
        error += difference * difference;
      }
      if (error < bestError) {
        bestError = error;
        trial.after = history;
        best = trial;
      }
    }
  }
  return best;
}

// Two's complement in four bits: -3 becomes 0x0d.
uint8_t nibble(int32_t code) { return static_cast<uint8_t>(code & 0x0f); }

}  // namespace

std::vector<uint8_t> writeSample(const SampleSpec& spec) {
  // The bit depth has no field of its own in FRMT; it only enters here, as in 2 channels x 16 bits
  // / 8 = 4.
  const uint16_t blockAlign = spec.blockAlign.value_or(static_cast<uint16_t>(spec.channels * spec.bitsPerSample / 8));
  IffForm root("SAMP");
  root.chunk("FRMT")
      .u16(spec.formatTag)
      .u16(spec.channels)
      .u32(spec.samplesPerSec)
      .u32(spec.avgBytesPerSec.value_or(uint32_t{blockAlign} * spec.samplesPerSec))
      .u16(blockAlign);
  if (!spec.cues.empty()) {
    IffChunk& loop = root.chunk("LOOP");
    for (uint32_t cue : spec.cues) loop.u32(cue);
  }
  if (spec.length) root.chunk("LENG").i32(*spec.length);
  if (spec.compressed) {
    root.chunk("C XA").raw(*spec.compressed);
  } else {
    root.chunk("DATA").raw(spec.data);
  }
  return root.bytes();
}

std::string samplePath(int32_t number, const std::string& directory) {
  // Eight digits are a minimum: the longest int32_t takes 11 characters with its sign, which still
  // fits.
  char name[16];
  std::snprintf(name, sizeof name, "%08d", static_cast<int>(number));
  return directory + "\\" + name + ".iff";
}

std::vector<uint8_t> pcm16Bytes(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> bytes;
  bytes.reserve(samples.size() * 2);
  for (int16_t sample : samples) putLe16(bytes, static_cast<uint16_t>(sample));
  return bytes;
}

SampleSpec pcmSample(const std::vector<int16_t>& samples, uint16_t channels, uint32_t rate) {
  SampleSpec spec;
  spec.channels = channels;
  spec.samplesPerSec = rate;
  spec.bitsPerSample = 16;
  spec.data = pcm16Bytes(samples);
  return spec;
}

SampleSpec pcm8Sample(const std::vector<uint8_t>& samples, uint16_t channels, uint32_t rate) {
  SampleSpec spec;
  spec.channels = channels;
  spec.samplesPerSec = rate;
  spec.bitsPerSample = 8;
  spec.data = samples;
  return spec;
}

SampleSpec compressedSample(const std::vector<int16_t>& samples, uint16_t channels, uint32_t rate) {
  SampleSpec spec;
  spec.channels = channels;
  spec.samplesPerSec = rate;
  spec.bitsPerSample = 16;
  spec.length = static_cast<int32_t>(samples.size() * 2);
  spec.compressed = encodeCxa(samples, channels);
  return spec;
}

std::vector<uint8_t> encodeCxa(const std::vector<int16_t>& samples, uint16_t channels) {
  // Must come before the remainder below, which would divide by zero for 0 channels.
  if (channels != 1 && channels != 2) throw DataBuildError("encodeCxa: 1 or 2 channels, not " + std::to_string(channels));
  if (samples.size() % channels != 0) throw DataBuildError("encodeCxa: a partial frame");
  std::vector<uint8_t> out;
  // Output bytes per block: 56 mono, 112 stereo; the tail is what is left.
  const size_t blockBytes = size_t{kFrames} * channels * 2;
  // 60 mono samples are 120 bytes: two blocks of 56, coded in 15 bytes each, and 4 samples left
  // over as 8 raw bytes, 38 in all.
  const size_t blocks = samples.size() * 2 / blockBytes;
  History left;
  History right;
  for (size_t block = 0; block < blocks; ++block) {
    const int16_t* first = samples.data() + block * kFrames * channels;
    if (channels == 1) {
      const BlockChoice choice = chooseBlock(first, 1, left);
      left = choice.after;
      // Filter 2 with shift 5 gives 0x25. Stereo needs two such bytes, the filters and then the
      // shifts, with the left channel in the high nibble.
      out.push_back(static_cast<uint8_t>(choice.filter << 4 | choice.shift));
      for (int32_t i = 0; i < kFrames; i += 2)
        out.push_back(static_cast<uint8_t>(nibble(choice.codes[i]) << 4 | nibble(choice.codes[i + 1])));
    } else {
      const BlockChoice l = chooseBlock(first, 2, left);
      const BlockChoice r = chooseBlock(first + 1, 2, right);
      left = l.after;
      right = r.after;
      out.push_back(static_cast<uint8_t>(l.filter << 4 | r.filter));
      out.push_back(static_cast<uint8_t>(l.shift << 4 | r.shift));
      for (int32_t i = 0; i < kFrames; ++i)
        out.push_back(static_cast<uint8_t>(nibble(l.codes[i]) << 4 | nibble(r.codes[i])));
    }
  }
  // The bytes after the last whole block are copied as they are.
  const std::vector<int16_t> rest(samples.begin() + static_cast<std::ptrdiff_t>(blocks * kFrames * channels),
                                  samples.end());
  const std::vector<uint8_t> tail = pcm16Bytes(rest);
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

}  // namespace databuild
