/*
 * Writes sample files into a scratch directory, loads them through Sample::get and compares the
 * resulting bytes, formats and reference counts. Expected values of compressed data come from a
 * second, plain version of the decoding formula, so the decoder is not checked against itself.
 * Further tests cover the cache, restoring lost buffers and the fatal messages for malformed
 * files. startSound() has to run before a sample is fetched, and the fatal cases run in child
 * processes so that the test process survives them.
 */
#include "platform/win95/Sample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "databuild/IffWriter.h"
#include "engine/engine/Iff.h"
#include "platform/win95/SampleFile.h"
#include "platform/win95/Sound.h"
#include "support/SoundFixture.h"

namespace {

using databuild::SampleSpec;

class SampleTest : public SoundFixture {
 protected:
  // The decoded bytes of a sample: its data when it keeps it, else what its
  // buffer holds.
  static std::vector<uint8_t> decoded(Sample* sample) {
    // Data the sample still holds is preferred, because a sample that keeps it may have no buffer
    // to lock.
    if (sample->getData()) return {sample->getData(), sample->getData() + sample->getDataLength()};
    host::Audio& device = DirectSound::device();
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstBytes = 0, secondBytes = 0;
    // The whole buffer is locked from offset 0, so it comes back in one piece and the second
    // pointer is not needed.
    EXPECT_EQ(host::kSoundOk, device.lock(sample->getBuffer(), 0, 0, &first, &firstBytes, &second, &secondBytes,
                                          host::kLockEntireBuffer));
    std::vector<uint8_t> bytes(static_cast<uint8_t*>(first), static_cast<uint8_t*>(first) + firstBytes);
    // Both lengths are 0 because nothing was written while the buffer was locked.
    device.unlock(sample->getBuffer(), first, 0, second, 0);
    return bytes;
  }

  // The index counts 16-bit values, not bytes or frames: in stereo data the left value of frame f
  // is at 2 * f and the right one at 2 * f + 1. Copying the bytes avoids reading an int16_t
  // through a byte pointer.
  static int16_t sampleAt(const std::vector<uint8_t>& bytes, size_t index) {
    int16_t value;
    std::memcpy(&value, bytes.data() + 2 * index, 2);
    return value;
  }
};

// The Part's formula worked out with plain arithmetic: code x 2^(20 - shift)
// plus the prediction and 128, divided by 256 rounding down, clamped.
int32_t expectedSample(int32_t code, int32_t filter, int32_t shift, int32_t s1, int32_t s2) {
  // The weights are in 1/256 units and indexed by filter: k0 applies to the previous output s1, k1
  // to the one before it, s2. Filter 0 ignores the history.
  static const int32_t k0[] = {0, 240, 460, 392};
  static const int32_t k1[] = {0, 0, -208, -220};
  const int64_t t = int64_t{code} * (int64_t{1} << (20 - shift)) + k0[filter] * s1 + k1[filter] * s2 + 128;
  // C++ division rounds toward zero, so negative totals need their own branch to round down. Code
  // -8 with shift 12 and no history gives -2048 + 128 = -1920, and -((1920 + 255) / 256) is -8.
  const int64_t down = t >= 0 ? t / 256 : -((-t + 255) / 256);
  return static_cast<int32_t>(std::clamp<int64_t>(down, -32768, 32767));
}

// A compressed mono sample of one block whose codes are given (high nibble
// first), then tail bytes.
SampleSpec monoBlock(uint8_t filterShift, const std::vector<int32_t>& codes, const std::vector<uint8_t>& tail,
                     int32_t length) {
  // The block's header byte holds the filter in its high nibble and the shift in its low one: 0x29
  // is filter 2, shift 9.
  std::vector<uint8_t> bytes = {filterShift};
  // A mono block has 28 codes in 14 bytes; codes the caller left out become 0.
  for (size_t i = 0; i < 28; i += 2) {
    const int32_t high = i < codes.size() ? codes[i] : 0;
    const int32_t low = i + 1 < codes.size() ? codes[i + 1] : 0;
    // The mask keeps the low four bits of a negative code, its two's complement form: 7 and -8
    // pack to 0x78.
    bytes.push_back(static_cast<uint8_t>((high & 0xf) << 4 | (low & 0xf)));
  }
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  SampleSpec spec;
  spec.length = length;
  spec.compressed = bytes;
  return spec;
}

TEST_F(SampleTest, ACodeOfMinusEightDecodesByItsShift) {
  struct Case {
    int32_t shift;
    int16_t expected;
  };
  // With filter 0 the result is -8 * 2^(12 - shift): shift 0 gives -8 * 4096 = -32768, the lowest
  // 16-bit value, shift 4 gives -8 * 256 = -2048, and shift 12 leaves the code as it is.
  const Case cases[] = {{0, -32768}, {12, -8}, {4, -2048}, {8, -128}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shift);
    int32_t s1 = 0, s2 = 0;
    EXPECT_EQ(c.expected, SampleFile::decodeSample(-8, 0, c.shift, s1, s2));
    EXPECT_EQ(c.expected, expectedSample(-8, 0, c.shift, 0, 0));
  }
}

TEST_F(SampleTest, CompressedMonoDecodesBlocksThenCopiesTheTail) {
  startSound();
  // Filter 2, shift 9: the history matters from the second sample on.
  const std::vector<int32_t> codes = {7, -8, 3, -1, 0, 5, -6, 2, 1, 1, -2, 4, -3, 6,
                                      7, 7, -8, -8, 0, 1, 2, 3, -4, -5, 6, -7, 0, 2};
  std::vector<uint8_t> tail(44);
  for (size_t i = 0; i < tail.size(); ++i) tail[i] = static_cast<uint8_t>(i * 5 + 1);
  // The 15-byte block decodes to 28 samples, 56 bytes. The other 44 of the 100 bytes are too few
  // for a further block, so they are stored raw behind it.
  writeSample(10, monoBlock(0x29, codes, tail, 100));
  Sample* sample = Sample::get(10, FT_SOUNDFX, false);
  ASSERT_NE(nullptr, sample);
  EXPECT_EQ(100u, sample->getDataLength());
  const std::vector<uint8_t> bytes = decoded(sample);
  int32_t s1 = 0, s2 = 0;
  for (size_t i = 0; i < 28; ++i) {
    const int32_t expected = expectedSample(codes[i], 2, 9, s1, s2);
    EXPECT_EQ(expected, sampleAt(bytes, i)) << "sample " << i;
    // The older value must be taken over before s1 is replaced, or both would hold the newest
    // output and the second weight would act on the wrong sample.
    s2 = s1;
    s1 = expected;
  }
  EXPECT_EQ(tail, std::vector<uint8_t>(bytes.begin() + 56, bytes.end()));
}

TEST_F(SampleTest, CompressedStereoDecodesEachChannelWithItsOwnFilter) {
  startSound();
  // A stereo block starts with one header byte for each channel, followed by 28 bytes that each
  // hold one frame, left code in the high nibble.
  std::vector<uint8_t> block = {0x31, 0x6c};  // left filter 3 shift 6, right filter 1 shift 12
  // The left code counts up while the right one counts down, so both channels meet all 16 codes
  // and a swap of the two would show. Frame 5 packs to 0x5a: left 5, right -6.
  for (int32_t frame = 0; frame < 28; ++frame)
    block.push_back(static_cast<uint8_t>(((frame % 16) << 4) | ((15 - frame % 16) & 0xf)));
  SampleSpec spec;
  spec.channels = 2;
  // 28 frames of two 16-bit values make 112 bytes, exactly one block with no raw tail.
  spec.length = 112;
  spec.compressed = block;
  writeSample(11, spec);
  Sample* sample = Sample::get(11, FT_SOUNDFX, false);
  ASSERT_NE(nullptr, sample);
  const std::vector<uint8_t> bytes = decoded(sample);
  ASSERT_EQ(112u, bytes.size());
  int32_t l1 = 0, l2 = 0, r1 = 0, r2 = 0;
  for (int32_t frame = 0; frame < 28; ++frame) {
    // Nibbles from 8 to 15 stand for -8 to -1, so 16 is subtracted: 10 becomes -6.
    const int32_t high = frame % 16 >= 8 ? frame % 16 - 16 : frame % 16;
    const int32_t lowNibble = (15 - frame % 16) & 0xf;
    const int32_t low = lowNibble >= 8 ? lowNibble - 16 : lowNibble;
    // Each channel carries its own two-sample history; mixing them would spoil the predictions
    // from the second frame on.
    const int32_t left = expectedSample(high, 3, 6, l1, l2);
    const int32_t right = expectedSample(low, 1, 12, r1, r2);
    EXPECT_EQ(left, sampleAt(bytes, 2 * size_t(frame))) << "frame " << frame;
    EXPECT_EQ(right, sampleAt(bytes, 2 * size_t(frame) + 1)) << "frame " << frame;
    l2 = l1;
    l1 = left;
    r2 = r1;
    r1 = right;
  }
}

TEST_F(SampleTest, TheBuildersEncoderRoundTripsThroughTheDecoder) {
  startSound();
  std::vector<int16_t> samples;
  for (int i = 0; i < 1000; ++i) samples.push_back(static_cast<int16_t>(12000.0 * std::sin(i * 0.05)));
  writeSample(12, databuild::compressedSample(samples, 1, kRate));
  Sample* sample = Sample::get(12, FT_SOUNDFX, false);
  const std::vector<uint8_t> bytes = decoded(sample);
  // 1000 samples are 2000 bytes: 35 blocks cover 980 samples and the last 20 travel as 40 raw
  // bytes.
  ASSERT_EQ(2000u, bytes.size());
  // Four-bit codes lose precision, so the samples are compared within a tolerance instead of
  // exactly.
  for (size_t i = 0; i < samples.size(); ++i) EXPECT_NEAR(samples[i], sampleAt(bytes, i), 400.0) << i;
}

TEST_F(SampleTest, PcmDataFillsTheBufferAndItsFormat) {
  startSound();
  const std::vector<int16_t> samples = pattern(300);
  writeSample(13, databuild::pcmSample(samples, 2, kRate));
  Sample* sample = Sample::get(13, FT_SOUNDFX, false);
  ASSERT_NE(nullptr, sample);
  EXPECT_EQ(nullptr, sample->getData());  // freed once the buffer holds it
  EXPECT_EQ(databuild::pcm16Bytes(samples), decoded(sample));
  const host::WaveFormat& format = sample->getFormat();
  EXPECT_EQ(2, format.channels);
  EXPECT_EQ(16, format.bitsPerSample);
  EXPECT_EQ(18, format.extraSize);
  EXPECT_EQ(kRate, format.samplesPerSec);
  EXPECT_EQ(host::kBufferCtrlPan | host::kBufferCtrlVolume | host::kBufferGetCurrentPosition2,
            sample->getBufferDesc().flags);
  // The 300 values are 150 stereo frames, and at two bytes a value they fill 600 bytes.
  EXPECT_EQ(600u, sample->getBufferDesc().bufferBytes);
}

TEST_F(SampleTest, ASampleWithCuesKeepsItsDataAndHasNoBuffer) {
  startSound();
  SampleSpec spec = databuild::pcmSample(pattern(1000), 1, kRate);
  // Cues are byte offsets into the decoded data, here 2000 bytes long, so 1400 lies inside it
  // although there are just 1000 samples.
  spec.cues = {200, 1400};
  writeSample(14, spec);
  Sample* sample = Sample::get(14, FT_SOUNDFX, false);
  EXPECT_EQ(nullptr, sample->getBuffer());
  ASSERT_NE(nullptr, sample->getData());
  EXPECT_EQ(2u, sample->getCueCount());
  EXPECT_EQ(1400u, sample->getCues()[1]);
}

TEST_F(SampleTest, TheCacheCountsReferencesByNumberTypeAndThreeD) {
  startSound();
  writeConstant(20, 100, 1);
  // The same number is written a second time under the speech directory, so the file type has to
  // take part in both the path and the cache key.
  writeSample(20, databuild::pcmSample(constant(100, 1), 1, kRate), "audio/speech");
  Sample* a = Sample::get(20, FT_SOUNDFX, false);
  Sample* b = Sample::get(20, FT_SOUNDFX, false);
  EXPECT_EQ(a, b);
  Sample* threeD = Sample::get(20, FT_SOUNDFX, true);
  Sample* speech = Sample::get(20, FT_SPEECH, false);
  EXPECT_NE(a, threeD);
  EXPECT_NE(a, speech);
  EXPECT_TRUE(threeD->getIs3D());
  EXPECT_EQ(host::kBufferCtrl3d | host::kBufferCtrlVolume | host::kBufferGetCurrentPosition2 |
                host::kBufferMute3dAtMaxDistance,
            threeD->getBufferDesc().flags);
  EXPECT_EQ(Sample::firstCached(), speech);  // newest first

  // Two gets of the same sample made two references, so the first release leaves one and the
  // sample stays cached; the next one removes it.
  Sample::release(b);
  EXPECT_EQ(1, a->getRefCount());
  Sample::release(a);
  Sample::release(threeD);
  Sample::release(speech);
  EXPECT_EQ(nullptr, Sample::firstCached());
}

TEST_F(SampleTest, ReleaseAllDropsOnlyThePreloads) {
  startSound();
  writeConstant(21, 100, 1);
  writeConstant(22, 100, 1);
  Sample::preload(21, FT_SOUNDFX);
  Sample::preload(21, FT_SOUNDFX);
  const int32_t numbers[] = {22};
  Sample::preloadList(numbers, 1, FT_SOUNDFX);
  Sound* holder = new Sound(21, FT_SOUNDFX, false);
  Sample* held = holder->getSample();
  // Two preloads and the Sound each hold a reference; the preloads are also counted apart, so that
  // releaseAll() knows how many to give back.
  EXPECT_EQ(3, held->getRefCount());
  EXPECT_EQ(2, held->getPreloadCount());
  // Sample 21 drops from 3 references to 1 and survives through the Sound. Sample 22 had nothing
  // but its preload and leaves the cache.
  Sample::releaseAll();
  EXPECT_EQ(held, Sample::firstCached());
  EXPECT_EQ(nullptr, held->nextCached());  // 22 is gone
  EXPECT_EQ(1, held->getRefCount());
  EXPECT_EQ(0, held->getPreloadCount());
  // The Sound held the last reference, so deleting it empties the cache.
  delete holder;
  EXPECT_EQ(nullptr, Sample::firstCached());
}

TEST_F(SampleTest, WithSoundOffNothingIsLoaded) {
  platformOptions.useDirectSound = 0;
  startSound();
  // No file exists: anything read would be fatal.
  EXPECT_EQ(nullptr, Sample::get(30, FT_SOUNDFX, false));
  Sample::preload(30, FT_SOUNDFX);
  EXPECT_EQ(nullptr, Sample::firstCached());
}

TEST_F(SampleTest, ARestoredSampleHasANewBufferWithItsData) {
  startSound();
  const std::vector<int16_t> samples = pattern(200);
  writeSample(23, databuild::pcmSample(samples, 1, kRate));
  Sample* sample = Sample::get(23, FT_SOUNDFX, false);
  audio().loseBuffers();
  sample->restoreLostSurface();
  EXPECT_EQ(databuild::pcm16Bytes(samples), decoded(sample));
  // A count of 1 shows that the lost buffer does not linger beside its replacement, and the
  // reference count shows that the restore took no extra reference.
  EXPECT_EQ(1, audio().bufferCount());
  EXPECT_EQ(1, sample->getRefCount());
}

TEST_F(SampleTest, AFailedRestoreIsFatal) {
  startSound();
  writeConstant(24, 100, 1);
  Sample* sample = Sample::get(24, FT_SOUNDFX, false);
  audio().loseBuffers();
  // The injected result makes the restore call fail, and its code appears in the message as a
  // signed decimal. The parentheses are escaped because the expected text is a regular expression.
  audio().injectResult(host::AudioCall::Restore, host::kSoundGeneric);
  EXPECT_EXIT(sample->restoreLostSurface(), testing::ExitedWithCode(1),
              "Sample::restoreLostSurface !restore \\(-2147467259\\)");
}

// One malformed file: the name labels the test, the spec is what gets written, and the message is
// a regular expression matched against the error output.
struct BrokenSample {
  const char* name;
  SampleSpec spec;
  const char* message;
};

// GoogleTest finds this by the argument's type and prints the name instead of dumping the object's
// bytes.
void PrintTo(const BrokenSample& c, std::ostream* out) { *out << c.name; }

// The spec is taken by value, so the caller's copy keeps its own length for the cases that follow.
SampleSpec withLength(SampleSpec spec, int32_t length) {
  spec.length = length;
  return spec;
}

// Each case starts from a fresh copy of a well-formed spec and breaks one property, so the message
// belongs to that fault. Both base samples have 100 mono values, 200 decoded bytes.
std::vector<BrokenSample> brokenSamples() {
  SampleSpec good = databuild::pcmSample(std::vector<int16_t>(100, 1), 1, 22050);
  SampleSpec compressed = databuild::compressedSample(std::vector<int16_t>(100, 1), 1, 22050);
  std::vector<BrokenSample> cases;
  SampleSpec spec = good;
  spec.channels = 0;
  spec.blockAlign = 2;
  cases.push_back({"zero channels", spec, "Sample::load - sample #40 has 0 channels"});
  spec = good;
  spec.channels = 3;
  // Six bytes for three channels keep the samples at 16 bits, so the channel count is the fault
  // that is reported.
  spec.blockAlign = 6;
  cases.push_back({"three channels", spec, "Sample::load - sample #40 has 3 channels"});
  spec = good;
  spec.formatTag = 2;
  cases.push_back({"not PCM", spec, "Sample::load - sample #40 has format tag 2, not PCM"});
  spec = good;
  // Three bytes for a single channel make 24 bits per sample.
  spec.blockAlign = 3;
  cases.push_back({"24 bits", spec, "Sample::load - sample #40 has 24 bits per sample"});
  spec = compressed;
  spec.bitsPerSample = 8;
  spec.blockAlign = 1;
  cases.push_back({"compressed 8-bit", spec, "Sample::load - compressed sample #40 is not 16-bit"});
  spec = compressed;
  spec.length.reset();
  cases.push_back({"no LENG", spec, "Sample::load !rawLengthGiven for sample #40"});
  cases.push_back({"LENG 0", withLength(compressed, 0), "Sample::load !rawLengthGiven for sample #40"});
  // A length of 400 needs 7 blocks of 15 bytes for 392 decoded bytes plus 8 raw ones, 113 in all.
  // The data was built for 200: 3 blocks and 32 raw bytes, 77.
  cases.push_back({"LENG past the chunk", withLength(compressed, 400), "compressed sample #40 needs 113 bytes for LENG 400, C XA holds 77"});
  cases.push_back({"negative LENG", withLength(compressed, -2), "compressed sample #40 needs .* for LENG -2"});
  spec = compressed;
  spec.compressed->resize(20);
  cases.push_back({"short C XA", spec, "compressed sample #40 needs 77 bytes for LENG 200, C XA holds 20"});
  // Byte 15 is the header of the second block, as the first block takes bytes 0 to 14. Filters run
  // from 0 to 3, so 4 is the first one past the table.
  spec = compressed;
  (*spec.compressed)[15] = 0x42;  // the second block's filter 4
  cases.push_back({"filter past the table", spec, "compressed sample #40 uses filter 4 of 4"});
  spec = good;
  // Cues are numbered from 0 in the message, so the second one, at 201, is cue 1.
  spec.cues = {10, 201};
  cases.push_back({"cue past the data", spec, "cue 1 of sample #40 at 201 lies past its 200 bytes"});
  return cases;
}

class BrokenSampleTest : public SampleTest, public testing::WithParamInterface<BrokenSample> {};

TEST_P(BrokenSampleTest, IsFatal) {
  startSound();
  writeSample(40, GetParam().spec);
  EXPECT_EXIT(Sample::get(40, FT_SOUNDFX, false), testing::ExitedWithCode(1), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Samples, BrokenSampleTest, testing::ValuesIn(brokenSamples()),
                         [](const testing::TestParamInfo<BrokenSample>& info) {
                           // GoogleTest accepts letters, digits and underscores in a parameterized
                           // test's name, so "LENG 0" becomes "LENG_0". The cast is needed because
                           // isalnum is undefined for negative char values.
                           std::string name = info.param.name;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

TEST_F(SampleTest, StructuralFaultsAreFatal) {
  startSound();
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  databuild::IffForm notSample("WAVE");
  notSample.chunk("FRMT").u16(1);
  databuild::IffForm noFormat("SAMP");
  noFormat.chunk("DATA").u32(0);
  databuild::IffForm neither("SAMP");
  // A complete format, so that loading gets past it to the data: tag 1, one channel, 22050 frames
  // and 44100 bytes a second, 2 bytes a frame.
  neither.chunk("FRMT").u16(1).u16(1).u32(22050).u32(44100).u16(2);
  neither.chunk("LENG").i32(10);
  const Case cases[] = {
      {"no FORM SAMP", notSample.bytes(), "sample #41 has no FORM SAMP"},
      {"no FRMT", noFormat.bytes(), "sample #41 has no FRMT"},
      {"neither DATA nor C XA", neither.bytes(), "sample #41 has neither DATA nor C XA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::create_directories(directory / "audio/soundfx");
    // All cases reuse number 41 and overwrite its file. The load happens in the death test's
    // child, so no sample stays cached here to hide the next case's file.
    databuild::writeFileBytes((directory / "audio/soundfx/00000041.iff").string(), c.bytes);
    EXPECT_EXIT(Sample::get(41, FT_SOUNDFX, false), testing::ExitedWithCode(1), c.message);
  }
}

TEST_F(SampleTest, AMissingFileIsFatalThroughTheIffReader) {
  startSound();
  EXPECT_EXIT(Sample::get(42, FT_SOUNDFX, false), testing::ExitedWithCode(1), "00000042.iff' not found");
}

}  // namespace
