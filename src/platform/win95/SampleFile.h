// SampleFile: the reader of sample files (FORM SAMP) and the decoder of
// their "C XA" data, apart from the sample cache that reports what they
// find (Sample.h), so that a fuzz target can drive them directly.
//
// A sample file holds, in this order (each found by searching forward):
//   FORM "SAMP"  required
//   "FRMT"       required: u16 format tag (1, PCM), u16 channels, u32
//                samples a second, u32 average bytes a second, u16 block
//                align; bits per sample = block align x 8 / channels
//   "LOOP"       optional: chunk length / 4 cue positions (u32 each)
//   "LENG"       optional: i32 decoded length in bytes
//   "DATA"       the PCM itself (its length overrides LENG), or
//   "C XA"       4-bit ADPCM with the CD-ROM XA filters, decoded to LENG
//                bytes of 16-bit PCM (LENG is then required and not 0)
//
// The file is untrusted: read refuses (with a reason in the Part's style,
// for the caller to report) a format tag other than 1, channels other than
// 1 or 2, bits other than 8 or 16, compressed data that is not 16-bit, a
// "C XA" chunk too short for its LENG, a filter index past the table, and a
// cue past the end of the data. What the IFF reader finds broken it reports
// itself.
//
// Any thread; the Iff belongs to the caller.
#pragma once

#include <cstdint>

#include "host/Audio.h"

class Iff;

// One sample as read: buffers from MemoryManager::alloc, owned by whoever
// holds the image (SampleImage::release frees them).
struct SampleImage {
  host::WaveFormat format;
  uint32_t* cues = nullptr;
  uint32_t cueCount = 0;
  uint8_t* data = nullptr;
  uint32_t dataLength = 0;

  void release();
};

namespace SampleFile {

// The extra-size field every sample's format carries.
constexpr uint16_t kFormatExtraSize = 18;
constexpr uint16_t kFormatPcm = 1;
// "C XA" blocks: mono 15 bytes for 28 samples (56 bytes), stereo 30 bytes
// for 28 frames (112 bytes).
constexpr uint32_t kMonoBlockBytes = 15;
constexpr uint32_t kMonoBlockOutput = 56;
constexpr uint32_t kStereoBlockBytes = 30;
constexpr uint32_t kStereoBlockOutput = 112;
constexpr int32_t kSamplesPerBlock = 28;
constexpr int32_t kFilterCount = 4;
// Filter coefficients in 256ths.
constexpr int32_t kFilterK0[kFilterCount] = {0, 240, 460, 392};
constexpr int32_t kFilterK1[kFilterCount] = {0, 0, -208, -220};

// Reads the sample file open in iff (at its top) into image; the number
// names the sample in the reasons. True when it is good; else false, image
// empty and the reason in `reason` (room bytes, always terminated).
bool read(Iff& iff, int32_t number, SampleImage& image, char* reason, int32_t room);

enum class DecodeResult { kOk, kShortInput, kBadFilter };

// The input bytes "C XA" data of `length` decoded output bytes needs.
uint64_t compressedBytesNeeded(uint32_t length, int32_t channels);
// Decodes into out (length bytes of 16-bit little-endian PCM, interleaved
// when stereo). kShortInput when input holds fewer bytes than needed,
// kBadFilter (with the filter in *badFilter) for a filter index past the
// table; out is then not all written.
DecodeResult decodeCxa(const uint8_t* input, uint32_t inputLength, int32_t channels, uint8_t* out,
                       uint32_t length, int32_t* badFilter);
// One decoded sample from a 4-bit code (-8 to 7) and a channel's history.
int16_t decodeSample(int32_t code, int32_t filter, int32_t shift, int32_t& s1, int32_t& s2);

}  // namespace SampleFile
