#include "platform/win95/MgiStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "databuild/MgiWriter.h"
#include "databuild/TreWriter.h"
#include "platform/win95/SampleFile.h"
#include "support/DataFileFixture.h"

namespace {

// Stereo samples that differ from chunk to chunk (by seed).
std::vector<int16_t> music(size_t frames, int32_t seed) {
  std::vector<int16_t> samples(2 * frames);
  for (size_t i = 0; i < frames; ++i) {
    samples[2 * i] = static_cast<int16_t>(1500 * seed + int32_t(i % 200) * 10);
    samples[2 * i + 1] = static_cast<int16_t>(-1500 * seed + int32_t(i % 50) * 30);
  }
  return samples;
}

// The PCM the game must hear for a chunk: its stored bytes decoded.
std::vector<uint8_t> decoded(const std::vector<int16_t>& samples) {
  const std::vector<uint8_t> stored = databuild::encodeMgiChunk(samples);
  std::vector<uint8_t> out(samples.size() * 2);
  int32_t bad = 0;
  SampleFile::decodeCxa(stored.data(), uint32_t(stored.size()), 2, out.data(), uint32_t(out.size()), &bad);
  return out;
}

std::vector<int32_t> scheduled;
void noteChunk(int32_t chunk) { scheduled.push_back(chunk); }

class MgiStreamTest : public DataFileFixture {
 protected:
  void SetUp() override {
    DataFileFixture::SetUp();
    MgiStream::setFormat(10, 8820);
    scheduled.clear();
  }
  void TearDown() override {
    MgiStream::clearFormat();
    DataFileFixture::TearDown();
  }

  bool load(const databuild::MgiSpec& spec) {
    bytes = databuild::writeMgi(spec);
    reason[0] = 0;
    const bool loaded = stream.loadFromMemory(bytes.data(), bytes.size(), reason, sizeof reason);
    stream.setScheduleHook(noteChunk);
    return loaded;
  }
  std::vector<uint8_t> play(size_t bytes) {
    std::vector<uint8_t> out(bytes);
    size_t at = 0;
    while (at < bytes) {
      const int32_t got = stream.fill(out.data() + at, int32_t(std::min<size_t>(8820, bytes - at)), nullptr, 0);
      if (got == 0) break;
      at += size_t(got);
      stream.refill();
    }
    out.resize(at);
    return out;
  }

  std::vector<uint8_t> bytes;
  MgiStream stream;
  char reason[256] = {};
};

// A chunk of 1000 bytes: 8 groups (240 bytes) and 104 raw bytes; exactly
// 1000 bytes come out, as the builder's chunk decodes.
TEST_F(MgiStreamTest, AChunkIsGroupsThenRawBytes) {
  databuild::MgiSpec spec;
  spec.regions = {{{}, {{-2, 0}, {0, 0}}}};
  const std::vector<int16_t> samples = music(250, 1);
  spec.chunks = {{0, samples, {}, {}}};
  ASSERT_TRUE(load(spec)) << reason;
  EXPECT_EQ(1000u, stream.getChunk(0).length);
  EXPECT_EQ(uint32_t(bytes.size() - 240 - 104), stream.getChunk(0).offset);
  stream.setStartTrack(0);
  stream.preloadTrack();
  const std::vector<uint8_t> out = play(4000);
  EXPECT_EQ(decoded(samples), out);
  EXPECT_TRUE(stream.isStopped());
  // The raw tail is the source itself.
  EXPECT_EQ(0, std::memcmp(out.data() + 896, samples.data() + 448, 104));
}

TEST_F(MgiStreamTest, TracksPlayInOrderAndWrapToTrackOne) {
  databuild::MgiSpec spec;
  spec.regions = {{}};
  for (int32_t i = 0; i < 5; ++i) spec.chunks.push_back({0, music(300, i), {}, {}});
  spec.tracks = {{0, {0, 1}}, {1, {2}}, {2, {3, 4}}};
  ASSERT_TRUE(load(spec)) << reason;
  stream.setStartTrack(0);
  stream.preloadTrack();
  std::vector<uint8_t> expected;
  for (int32_t chunk : {0, 1, 2, 3, 4, 2, 3, 4, 2}) {
    const std::vector<uint8_t> part = decoded(spec.chunks[size_t(chunk)].samples);
    expected.insert(expected.end(), part.begin(), part.end());
  }
  EXPECT_EQ(expected, play(expected.size()));
  ASSERT_GE(scheduled.size(), 9u);
  EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3, 4, 2, 3, 4, 2}), std::vector<int32_t>(scheduled.begin(), scheduled.begin() + 9));
}

// One track wraps to itself, not to a track 1 past the table.
TEST_F(MgiStreamTest, ASingleTrackWrapsToTrackZero) {
  databuild::MgiSpec spec;
  spec.regions = {{}};
  spec.chunks = {{0, music(300, 1), {}, {}}, {0, music(300, 2), {}, {}}};
  spec.tracks = {{7, {0, 1}}};
  ASSERT_TRUE(load(spec)) << reason;
  stream.setStartTrack(7);
  stream.preloadTrack();
  play(6 * 1200);
  ASSERT_GE(scheduled.size(), 6u);
  EXPECT_EQ((std::vector<int32_t>{0, 1, 0, 1, 0, 1}), std::vector<int32_t>(scheduled.begin(), scheduled.begin() + 6));
  EXPECT_EQ(0, stream.getCurrentTrack());
}

// A pending cue plays its chunk once after the current one, then the
// interrupted chunk's region decides again; a pending state takes over.
TEST_F(MgiStreamTest, CuesAndStatesSteerAFileWithoutTracks) {
  databuild::MgiSpec spec;
  // Region 0: start states; region 1: the body; region 2: the cue; region
  // 3: the ending.
  spec.regions = {{{}, {{1, 0}, {2, 3}}}, {{{5, 2}}, {{1, 0}, {2, 3}}}, {{}, {}}, {{}, {{-2, 0}}}};
  spec.chunks = {{1, music(300, 0), {}, {}}, {1, music(300, 1), {}, {}}, {2, music(300, 2), {}, {}},
                 {3, music(300, 3), {}, {}}};
  ASSERT_TRUE(load(spec)) << reason;
  stream.setStartTrack(1);
  stream.setPendingCue(5);
  stream.preloadTrack();
  // 0, then the cue (2), then back in region 1 with state 1: chunk 0.
  play(1200);
  ASSERT_GE(scheduled.size(), 3u);
  EXPECT_EQ((std::vector<int32_t>{0, 2, 0}), std::vector<int32_t>(scheduled.begin(), scheduled.begin() + 3));
  // State 2 leads to the ending chunk, whose end marker stops the music.
  stream.setPendingState(2);
  play(20 * 1200);
  EXPECT_EQ(3, scheduled.back());
  EXPECT_TRUE(stream.isStopped());
  EXPECT_EQ(0, stream.fill(bytes.data(), 100, nullptr, 0));
}

TEST_F(MgiStreamTest, ANeverStartedStreamIsSilent) {
  databuild::MgiSpec spec;
  spec.regions = {{{}, {{0, 0}, {-2, 0}}}};
  spec.chunks = {{0, music(300, 1), {}, {}}};
  ASSERT_TRUE(load(spec)) << reason;
  uint8_t area[64];
  EXPECT_EQ(0, stream.fill(area, sizeof area, nullptr, 0));
}

// After a stop (or the end) the last start choice plays again; the track
// table is kept.
TEST_F(MgiStreamTest, PlaysAgainAfterAStop) {
  databuild::MgiSpec spec;
  spec.regions = {{}};
  spec.chunks = {{0, music(300, 1), {}, {}}, {0, music(300, 2), {}, {}}};
  spec.tracks = {{0, {0}}, {1, {1}}};
  ASSERT_TRUE(load(spec)) << reason;
  stream.setStartTrack(0);
  stream.preloadTrack();
  const std::vector<uint8_t> first = play(2400);
  stream.resetPlayback();
  EXPECT_EQ(2, stream.getTrackCount());
  stream.preloadTrack();
  EXPECT_FALSE(stream.isStopped());
  EXPECT_EQ(first, play(2400));
}

// Chunks shorter than a group: the schedule holds 16 of them at most and
// the decoder gives them out in order, none overwritten.
TEST_F(MgiStreamTest, TheRingsNeverOverflow) {
  databuild::MgiSpec spec;
  spec.regions = {{}};
  std::vector<uint8_t> expected;
  std::vector<int32_t> order;
  for (int32_t i = 0; i < 40; ++i) {
    spec.chunks.push_back({0, music(20, i), {}, {}});
    order.push_back(i);
  }
  spec.tracks = {{0, order}};
  ASSERT_TRUE(load(spec)) << reason;
  stream.setStartTrack(0);
  stream.preloadTrack();
  EXPECT_LE(stream.getScheduledEntries(), MgiStream::kRingEntries);
  for (int32_t i = 0; i < 40; ++i) {
    const std::vector<uint8_t> part = decoded(spec.chunks[size_t(i)].samples);
    expected.insert(expected.end(), part.begin(), part.end());
  }
  EXPECT_EQ(expected, play(expected.size()));
}

struct BrokenMgi {
  const char* name;
  void (*breakIt)(databuild::MgiSpec&);
  const char* reason;
};

void PrintTo(const BrokenMgi& c, std::ostream* out) { *out << c.name; }

class BrokenMgiTest : public MgiStreamTest, public testing::WithParamInterface<BrokenMgi> {};

TEST_P(BrokenMgiTest, IsRefused) {
  databuild::MgiSpec spec;
  spec.regions = {{{}, {{0, 0}, {-2, 0}}}};
  spec.chunks = {{0, music(300, 1), {}, {}}, {0, music(300, 2), {}, {}}};
  GetParam().breakIt(spec);
  EXPECT_FALSE(load(spec));
  EXPECT_NE(std::string(reason).find(GetParam().reason), std::string::npos) << reason;
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenMgiTest,
    testing::Values(
        BrokenMgi{"Version070", [](databuild::MgiSpec& s) { s.version = 0.70f; },
                  "old streamer file version # == 0.70 (mgi version == 0.71)"},
        BrokenMgi{"TrackWithoutEntries", [](databuild::MgiSpec& s) { s.tracks = {{0, {}}}; }, "track 0 has 0 entries"},
        BrokenMgi{"TrackPastTheChunks", [](databuild::MgiSpec& s) { s.tracks = {{0, {2}}}; }, "names chunk 2 of 2"},
        BrokenMgi{"TransitionPastTheChunks", [](databuild::MgiSpec& s) { s.regions[0].transitions = {{0, 9}}; },
                  "moves to chunk 9"},
        BrokenMgi{"RegionPastTheTable", [](databuild::MgiSpec& s) { s.chunks[1].region = 4; }, "names region 4"},
        BrokenMgi{"NoWayOutOfTheLastChunk",
                  [](databuild::MgiSpec& s) {
                    s.regions.push_back({});
                    s.chunks[1].region = 1;
                  },
                  "no way out"},
        BrokenMgi{"ChunksNotInOrder", [](databuild::MgiSpec& s) { s.chunks[1].offset = 100; }, "does not follow"},
        BrokenMgi{"PartialFrame", [](databuild::MgiSpec& s) { s.chunks[0].length = 1198; }, "whole frames"},
        BrokenMgi{"PastTheEnd", [](databuild::MgiSpec& s) { s.chunks[1].length = 1200 * 100; }, "past the file"},
        BrokenMgi{"TooManyRegions", [](databuild::MgiSpec& s) { s.regions.resize(5000); }, "5000 regions"}),
    [](const testing::TestParamInfo<BrokenMgi>& info) { return std::string(info.param.name); });

// The game reads the version as a 32-bit float and compares it as one.
TEST_F(MgiStreamTest, LoadsFromACompressedArchiveAndComparesTheFloatVersion) {
  databuild::MgiSpec spec;
  spec.regions = {{}};
  spec.chunks = {{0, music(600, 1), {}, {}}};
  spec.tracks = {{0, {0}}};
  databuild::TreWriter archive(true);
  archive.add(databuild::musicPath("t"), databuild::writeMgi(spec));
  write("music.tre", archive.bytes());
  TreeFile::addArchive(at("music.tre").c_str(), 0);
  stream.load("audio\\music\\t.mgi");
  ASSERT_TRUE(stream.isLoaded());
  stream.setStartTrack(0);
  stream.preloadTrack();
  EXPECT_EQ(decoded(spec.chunks[0].samples), play(2400));
}

// A group whose filter lies past the table ends in the fatal report when it
// is decoded, never in a read outside the table.
TEST_F(MgiStreamTest, AFilterPastTheTableIsFatal) {
  databuild::MgiSpec spec;
  spec.regions = {{{}, {{0, 0}, {-2, 0}}}};
  spec.chunks = {{0, music(300, 1), {}, {}}};
  ASSERT_TRUE(load(spec)) << reason;
  bytes[stream.getChunk(0).offset + 30] = 0x16;  // the second group: left filter 1, right filter 6
  stream.setStartTrack(0);
  stream.preloadTrack();
  EXPECT_EXIT(play(1200), testing::ExitedWithCode(1), "MgiStream::fill bad filter 6 in chunk 0");
}

TEST_F(MgiStreamTest, ALoadOfAMissingFileIsFatal) {
  EXPECT_EXIT(stream.load("audio\\music\\none.mgi"), testing::ExitedWithCode(1), "MgiStream::load !open 'audio");
}

}  // namespace
