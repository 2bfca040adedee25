// Sample files (FORM SAMP), for the data builder and for test fixtures.
//
// A file is FORM "SAMP" holding, in this order: FRMT {u16 format tag, u16
// channels, u32 samples a second, u32 average bytes a second, u16 block
// align}; LOOP (the cue positions, u32 each) when there are cues; LENG (i32
// decoded length) when given; then either DATA (the PCM) or "C XA" (4-bit
// ADPCM with the CD-ROM XA filters that decodes to LENG bytes of 16-bit
// PCM). Every field can be set to anything, so tests can write the broken
// files the game must refuse; the helpers make good ones.
//
//     databuild::SampleSpec spec = databuild::pcmSample(samples, 1, 22050);
//     spec.cues = {4000, 12000};
//     archive.add(databuild::samplePath(64), databuild::writeSample(spec));
//
// encodeCxa makes "C XA" data: for each block of 28 frames it tries every
// filter (0 to 3) and shift (0 to 12) and keeps the pair that decodes
// closest to the input; the bytes after the last whole block are the raw
// PCM of the remaining frames.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace databuild {

struct SampleSpec {
  uint16_t formatTag = 1;
  uint16_t channels = 1;
  uint32_t samplesPerSec = 22050;
  uint16_t bitsPerSample = 16;
  std::optional<uint16_t> blockAlign;        // channels x bits / 8 when unset
  std::optional<uint32_t> avgBytesPerSec;    // block align x rate when unset
  std::vector<uint32_t> cues;                // LOOP, when not empty
  std::optional<int32_t> length;             // LENG
  std::vector<uint8_t> data;                 // DATA, unless compressed is set
  std::optional<std::vector<uint8_t>> compressed;  // "C XA"
};

std::vector<uint8_t> writeSample(const SampleSpec& spec);

// The archive path of sample number in a directory: "audio\soundfx\00000064.iff".
std::string samplePath(int32_t number, const std::string& directory = "audio\\soundfx");

// 16-bit signed little-endian bytes.
std::vector<uint8_t> pcm16Bytes(const std::vector<int16_t>& samples);
// A 16-bit PCM sample (samples interleaved when stereo) in DATA.
SampleSpec pcmSample(const std::vector<int16_t>& samples, uint16_t channels, uint32_t rate);
// An 8-bit PCM sample (unsigned bytes) in DATA.
SampleSpec pcm8Sample(const std::vector<uint8_t>& samples, uint16_t channels, uint32_t rate);
// The same sound as "C XA" with its LENG.
SampleSpec compressedSample(const std::vector<int16_t>& samples, uint16_t channels, uint32_t rate);

// "C XA" data for the samples (interleaved when stereo); the decoded length
// is 2 x samples.size() bytes.
std::vector<uint8_t> encodeCxa(const std::vector<int16_t>& samples, uint16_t channels);

}  // namespace databuild
