/*
 * Builds sample files with the data builder and checks them both as raw bytes and through the
 * engine's own reader. A SampleSpec comes from pcmSample, compressedSample or the demo sounds,
 * writeSample turns it into an IFF file, and readBack hands that file to SampleFile::read and
 * copies out what was decoded. The tests that read files back install the memory manager first.
 * The layout test works on fixed offsets, so a block that changes size moves every check after it.
 */
#include "databuild/SampleWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "databuild/DataBuildError.h"
#include "databuild/DemoSounds.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "platform/win95/SampleFile.h"

namespace {

// Block sizes in the file are big-endian, while the fields inside the blocks are little-endian and
// go through le.
uint32_t be32(const std::vector<uint8_t>& bytes, size_t at) {
  return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

uint32_t le(const std::vector<uint8_t>& bytes, size_t at, int width) {
  uint32_t value = 0;
  // Starts at the highest byte and shifts down to the lowest: the bytes 11 2b give 0x2b11, which
  // is 11025.
  for (int i = width - 1; i >= 0; --i) value = value << 8 | bytes[at + size_t(i)];
  return value;
}

std::string tagAt(const std::vector<uint8_t>& bytes, size_t at) {
  return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + 4));
}

// Reads a file the way the sample cache does; the decoded bytes, or the
// reason the reader refused it.
struct ReadBack {
  bool good;
  std::string reason;
  host::WaveFormat format;
  std::vector<uint32_t> cues;
  std::vector<uint8_t> data;
};

// Taken by value, so the reader gets a writable buffer that lives until the read is over.
ReadBack readBack(std::vector<uint8_t> file) {
  Iff iff;
  iff.setBuffer(false, file.data(), int32_t(file.size()));
  SampleImage image;
  char reason[256];
  // The members of a braced list are initialised from left to right, so the read runs first, and
  // reason and image.format are picked up after it has filled them in.
  ReadBack result{SampleFile::read(iff, 1, image, reason, sizeof reason), reason, image.format, {}, {}};
  // Cues and data are copied into vectors because the image gives up its own buffers at release
  // below.
  if (result.good) {
    result.cues.assign(image.cues, image.cues + image.cueCount);
    result.data.assign(image.data, image.data + image.dataLength);
  }
  image.release();
  return result;
}

TEST(SampleWriter, WritesTheBlocksInTheirOrder) {
  // Two stereo frames of 16-bit samples, 8 bytes in all; the layout checked below follows from
  // that.
  databuild::SampleSpec spec = databuild::pcmSample({1, -2, 3, -4}, 2, 11025);
  spec.cues = {0, 4};
  spec.length = 8;
  const std::vector<uint8_t> file = databuild::writeSample(spec);
  EXPECT_EQ("FORM", tagAt(file, 0));
  // The FORM size leaves out its own tag and size field, 8 bytes.
  EXPECT_EQ(file.size() - 8, be32(file, 4));
  EXPECT_EQ("SAMP", tagAt(file, 8));
  EXPECT_EQ("FRMT", tagAt(file, 12));
  EXPECT_EQ(14u, be32(file, 16));
  EXPECT_EQ(1u, le(file, 20, 2));       // PCM
  EXPECT_EQ(2u, le(file, 22, 2));       // channels
  EXPECT_EQ(11025u, le(file, 24, 4));   // rate
  // 11025 frames of 4 bytes.
  EXPECT_EQ(44100u, le(file, 28, 4));   // bytes a second
  EXPECT_EQ(4u, le(file, 32, 2));       // block align
  EXPECT_EQ("LOOP", tagAt(file, 34));
  EXPECT_EQ(8u, be32(file, 38));
  // The second cue: LOOP's data starts at 42 with 4 bytes for each cue.
  EXPECT_EQ(4u, le(file, 46, 4));
  EXPECT_EQ("LENG", tagAt(file, 50));
  EXPECT_EQ("DATA", tagAt(file, 62));
  EXPECT_EQ(8u, be32(file, 66));
  // DATA's contents start at 70, so this is the second sample, -2 in 16 bits.
  EXPECT_EQ(0xfffeu, le(file, 72, 2));
}

// The number is decimal and padded with zeros; without a folder the path falls under
// audio\soundfx.
TEST(SampleWriter, SamplePathsAreEightDigits) {
  EXPECT_EQ("audio\\soundfx\\00000064.iff", databuild::samplePath(64));
  EXPECT_EQ("audio\\speech\\00012345.iff", databuild::samplePath(12345, "audio\\speech"));
}

TEST(SampleWriter, CompressedSamplesDecodeCloseToTheirSource) {
  MemoryManager::install();
  for (uint16_t channels : {uint16_t{1}, uint16_t{2}}) {
    SCOPED_TRACE(channels);
    std::vector<int16_t> samples;
    // A tone, a step and a partial block at the end.
    for (int i = 0; i < 1001 * channels; ++i) {
      // An integer division, so both samples of a stereo frame get the same t.
      const double t = i / channels;
      // The first channel carries the tone; the step down at frame 500 is in the second channel
      // and so only in the stereo round.
      samples.push_back(static_cast<int16_t>(i % channels ? (t < 500 ? 8000 : -8000) : 14000.0 * std::sin(t * 0.07)));
    }
    const databuild::SampleSpec spec = databuild::compressedSample(samples, channels, 22050);
    // The length counts decoded bytes, not compressed ones: 1001 mono frames give 2002.
    ASSERT_EQ(int32_t(samples.size() * 2), spec.length);
    const ReadBack back = readBack(databuild::writeSample(spec));
    ASSERT_TRUE(back.good) << back.reason;
    ASSERT_EQ(samples.size() * 2, back.data.size());
    double error = 0.0;
    for (size_t i = 0; i < samples.size(); ++i) {
      int16_t decoded;
      std::memcpy(&decoded, back.data.data() + 2 * i, 2);
      error += std::fabs(double(decoded) - samples[i]);
    }
    // The compression loses detail, so the test limits the average error, which leaves room for
    // larger misses around the step.
    EXPECT_LT(error / samples.size(), 150.0);
    // The partial block's frames come back exactly, as raw PCM.
    int16_t last;
    std::memcpy(&last, back.data.data() + back.data.size() - 2, 2);
    EXPECT_EQ(samples.back(), last);
  }
}

TEST(SampleWriter, RefusesWhatItCannotEncode) {
  // Three samples don't fill whole stereo frames. In the next case they do make one frame of three
  // channels, so there the channel count itself is refused.
  EXPECT_THROW(databuild::encodeCxa({1, 2, 3}, 2), databuild::DataBuildError);
  EXPECT_THROW(databuild::encodeCxa({1, 2, 3}, 3), databuild::DataBuildError);
}

TEST(DemoSounds, EveryDemoSoundReadsAsTheGameReadsIt) {
  MemoryManager::install();
  for (const databuild::DemoSound& sound : databuild::demoSounds()) {
    SCOPED_TRACE(sound.number);
    const ReadBack back = readBack(databuild::writeSample(sound.spec));
    ASSERT_TRUE(back.good) << back.reason;
    EXPECT_GT(back.data.size(), 100u);
    if (sound.number == databuild::kDemoThreePartSample) {
      // Start, loop and end, with three segments of whole frames in the loop.
      ASSERT_EQ(2u, back.cues.size());
      // The two cues mark the start and the end of the loop. A third of it must be a multiple of
      // blockAlign, or a segment would begin in the middle of a frame.
      const uint32_t loop = back.cues[1] - back.cues[0];
      EXPECT_EQ(0u, loop / 3 % back.format.blockAlign);
      // Data has to remain after the loop for the end part.
      EXPECT_LT(back.cues[1], back.data.size());
    } else {
      EXPECT_TRUE(back.cues.empty());
    }
  }
}

TEST(DemoSounds, TheRoomLoopsEndWhereTheyBegin) {
  // A seamless loop: the step from the last frame to the first is as
  // small as any step inside.
  for (const databuild::DemoSound& sound : databuild::demoSounds()) {
    // Compressed data can't be read as 16-bit samples, so those sounds are left out along with the
    // numbers outside 58 to 60.
    if (sound.number < 58 || sound.number > 60 || sound.spec.compressed) continue;
    SCOPED_TRACE(sound.number);
    const std::vector<uint8_t>& data = sound.spec.data;
    // Four bytes a frame, 16-bit stereo; the lambda reads the first sample of each.
    const size_t frames = data.size() / 4;
    auto left = [&](size_t frame) {
      int16_t value;
      std::memcpy(&value, data.data() + 4 * frame, 2);
      return int32_t(value);
    };
    int32_t largest = 0;
    for (size_t i = 1; i < frames; ++i) largest = std::max(largest, std::abs(left(i) - left(i - 1)));
    EXPECT_LE(std::abs(left(0) - left(frames - 1)), largest);
  }
}

}  // namespace
