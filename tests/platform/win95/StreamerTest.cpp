#include "platform/win95/Streamer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "databuild/MgiWriter.h"
#include "host/DebugOutput.h"
#include "host/Sync.h"
#include "host/Thread.h"
#include "platform/win95/MgiStream.h"
#include "platform/win95/SampleFile.h"
#include "support/SoundFixture.h"

namespace {

constexpr int32_t kWaitMs = 10000;
host::Event* served[9] = {};
std::atomic<int32_t> lastState{-1};

void onServed(int32_t type) {
  if (type >= 0 && type < 9 && served[type]) served[type]->set();
}

// Holds the thread after it served a play, until the test lets it go.
std::atomic<host::Event*> resumeAfterPlay{nullptr};
void onServedHoldingPlay(int32_t type) {
  onServed(type);
  host::Event* resume = resumeAfterPlay.load();
  if (type == StreamerThread::kPlay && resume) resume->wait(kWaitMs);
}

// The first fill after the test lets the thread go.
std::atomic<host::Event*> filled{nullptr};
std::atomic<int32_t> filledSegments{0};
std::atomic<int32_t> filledBytes{0};
void onFill(int32_t segments, int32_t bytes) {
  host::Event* event = filled.load();
  if (!event || filledSegments.load() != 0) return;
  filledBytes.store(bytes);
  filledSegments.store(segments);
  event->set();
}

std::vector<int16_t> tune(size_t frames, int32_t seed) {
  std::vector<int16_t> samples(2 * frames);
  for (size_t i = 0; i < frames; ++i) {
    samples[2 * i] = static_cast<int16_t>(2000 + 1000 * seed + int32_t(i % 300) * 7);
    samples[2 * i + 1] = static_cast<int16_t>(-2000 - 1000 * seed + int32_t(i % 70) * 20);
  }
  return samples;
}

class StreamerTest : public SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    for (host::Event*& event : served) event = new host::Event(false, false);
    StreamerThread::setServedHook(onServed);
    startSound();
    Streamer::install();
    audio().setNotificationHandshake(true);
  }
  void TearDown() override {
    SoundFixture::TearDown();
    StreamerThread::setServedHook(nullptr);
    StreamerThread::setFillHook(nullptr);
    StreamerThread::setWaitsForTest(StreamerThread::kAddWaitMs, StreamerThread::kServeWaitMs,
                                    StreamerThread::kRemoveWaitMs);
    for (host::Event*& event : served) {
      delete event;
      event = nullptr;
    }
  }

  // A piece that ends after one chunk of `frames` (start state 1).
  std::vector<uint8_t> writeEnding(const char* name, size_t frames) {
    databuild::MgiSpec spec;
    spec.regions = {{{}, {{-2, 0}, {1, 0}}}};
    spec.chunks = {{0, tune(frames, 1), {}, {}}};
    std::filesystem::create_directories(directory / "audio" / "music");
    databuild::writeFileBytes((directory / "audio" / "music" / (std::string(name) + ".mgi")).string(),
                              databuild::writeMgi(spec));
    const std::vector<uint8_t> stored = databuild::encodeMgiChunk(spec.chunks[0].samples);
    std::vector<uint8_t> pcm(frames * 4);
    int32_t bad = 0;
    SampleFile::decodeCxa(stored.data(), uint32_t(stored.size()), 2, pcm.data(), uint32_t(pcm.size()), &bad);
    return pcm;
  }
  static bool wait(int32_t type) { return served[type]->wait(kWaitMs); }
  static void mixUntilStopped() {
    for (int i = 0; i < 400 && StreamerThread::state() != StreamerThread::kStopped; ++i) audio().mixFrames(2205);
  }
};

TEST_F(StreamerTest, InstallsItsBufferAndRecords) {
  ASSERT_TRUE(StreamerThread::installed());
  ASSERT_NE(nullptr, StreamerThread::buffer());
  EXPECT_EQ(StreamerThread::kStopped, StreamerThread::state());
  EXPECT_EQ(44100, MgiStream::bufferSize());
  EXPECT_EQ(4724, MgiStream::lowWaterUnit());
}

// The piece plays as decoded, then the buffer plays out its last second and
// stops by itself; a second play starts it again.
TEST_F(StreamerTest, PlaysDrainsStopsAndPlaysAgain) {
  const std::vector<uint8_t> pcm = writeEnding("t", 33075);  // 1.5 s
  audio().setTap(StreamerThread::buffer(), true);
  Streamer::load("t");
  Streamer::setStartTrack(1);
  Streamer::play();
  ASSERT_TRUE(wait(StreamerThread::kPlay));
  EXPECT_EQ(StreamerThread::kPlaying, StreamerThread::state());
  mixUntilStopped();
  EXPECT_EQ(StreamerThread::kStopped, StreamerThread::state());
  const std::vector<uint8_t> played = audio().tapped(StreamerThread::buffer());
  ASSERT_GE(played.size(), pcm.size());
  EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), played.begin()));
  // After the music only silence, never the piece again.
  EXPECT_TRUE(std::all_of(played.begin() + std::ptrdiff_t(pcm.size()), played.end(), [](uint8_t b) { return b == 0; }));

  Streamer::play();
  ASSERT_TRUE(wait(StreamerThread::kPlay));
  EXPECT_EQ(StreamerThread::kPlaying, StreamerThread::state());
  Streamer::stop();
  ASSERT_TRUE(wait(StreamerThread::kStop));
  EXPECT_EQ(StreamerThread::kStopped, StreamerThread::state());
  Streamer::play();
  ASSERT_TRUE(wait(StreamerThread::kPlay));
  EXPECT_EQ(StreamerThread::kPlaying, StreamerThread::state());
}

// A wake-up that finds more played than the piece has decoded ahead (the
// thread was held up) fills the rest with silence, never with the second
// that played before; the music then goes on where it was.
TEST_F(StreamerTest, AnUnderrunFillsSilenceNotStaleAudio) {
  const std::vector<uint8_t> pcm = writeEnding("u", 66150);  // 3 s
  // The thread may still reach them after a failed assertion: they outlive the test.
  static host::Event resume(true, false);
  static host::Event fillDone(true, false);
  resume.reset();
  fillDone.reset();
  resumeAfterPlay.store(&resume);
  filled.store(&fillDone);
  filledSegments.store(0);
  StreamerThread::setServedHook(onServedHoldingPlay);
  audio().setTap(StreamerThread::buffer(), true);
  Streamer::load("u");
  Streamer::setStartTrack(1);
  Streamer::play();
  ASSERT_TRUE(wait(StreamerThread::kPlay));
  // The thread is held: five and a half tenths play meanwhile.
  audio().setNotificationHandshake(false);
  StreamerThread::setFillHook(onFill);
  mix(5 * 4410 + 2205);
  resume.set();
  ASSERT_TRUE(fillDone.wait(kWaitMs));
  resumeAfterPlay.store(nullptr);
  const int32_t want = StreamerThread::kMaxSegmentsPerWake * StreamerThread::kSegmentBytes;
  ASSERT_EQ(StreamerThread::kMaxSegmentsPerWake, filledSegments.load());
  const int32_t got = filledBytes.load();
  ASSERT_LT(got, want);
  ASSERT_GT(got, 0);
  EXPECT_EQ(StreamerThread::kPlaying, StreamerThread::state());
  // A served request shows the thread is back at its wait.
  Streamer::setVolume(100.0f);
  ASSERT_TRUE(wait(StreamerThread::kVolume));
  audio().setNotificationHandshake(true);
  mixUntilStopped();
  ASSERT_EQ(StreamerThread::kStopped, StreamerThread::state());

  const std::vector<uint8_t> played = audio().tapped(StreamerThread::buffer());
  const auto gapStart = std::ptrdiff_t(StreamerThread::kBufferBytes + got);
  const std::ptrdiff_t gap = want - got;
  ASSERT_GE(played.size(), pcm.size() + size_t(gap));
  EXPECT_TRUE(std::equal(pcm.begin(), pcm.begin() + gapStart, played.begin()));
  EXPECT_TRUE(
      std::all_of(played.begin() + gapStart, played.begin() + gapStart + gap, [](uint8_t b) { return b == 0; }));
  EXPECT_TRUE(std::equal(pcm.begin() + gapStart, pcm.end(), played.begin() + gapStart + gap));
}

struct VolumeCase {
  float asked;
  float applied;
};

class StreamerVolumeTest : public StreamerTest, public testing::WithParamInterface<VolumeCase> {};

TEST_P(StreamerVolumeTest, IsClampedAndApplied) {
  Streamer::setVolume(GetParam().asked);
  ASSERT_TRUE(wait(StreamerThread::kVolume));
  EXPECT_EQ(GetParam().applied, StreamerThread::volume());
  int32_t hundredths = 1;
  DirectSound::device().getVolume(StreamerThread::buffer(), &hundredths);
  EXPECT_EQ(DirectSound::volumeToAttenuation(GetParam().applied), hundredths);
}

INSTANTIATE_TEST_SUITE_P(Volumes, StreamerVolumeTest,
                         testing::Values(VolumeCase{150.0f, 100.0f}, VolumeCase{-3.0f, 0.0f}, VolumeCase{50.0f, 50.0f}));

TEST_F(StreamerTest, StopAndPauseWhileStoppedDoNothing) {
  Streamer::stop();
  ASSERT_TRUE(wait(StreamerThread::kStop));
  Streamer::togglePause();
  ASSERT_TRUE(wait(StreamerThread::kPause));
  EXPECT_EQ(StreamerThread::kStopped, StreamerThread::state());
}

TEST_F(StreamerTest, PauseHoldsAndResumes) {
  writeEnding("p", 88200);
  Streamer::load("p");
  Streamer::setStartTrack(1);
  Streamer::play();
  ASSERT_TRUE(wait(StreamerThread::kPlay));
  Streamer::togglePause();
  ASSERT_TRUE(wait(StreamerThread::kPause));
  EXPECT_EQ(StreamerThread::kPaused, StreamerThread::state());
  Streamer::togglePause();
  ASSERT_TRUE(wait(StreamerThread::kPause));
  EXPECT_EQ(StreamerThread::kPlaying, StreamerThread::state());
}

TEST_F(StreamerTest, ALoadWhilePlayingIsFatal) {
  writeEnding("l", 88200);
  EXPECT_EXIT(
      {
        Streamer::load("l");
        Streamer::setStartTrack(1);
        Streamer::play();
        wait(StreamerThread::kPlay);
        StreamerThread::load("l");
      },
      testing::ExitedWithCode(1), "load\\(l\\) called when NOT STOPPED");
}

// A request that cannot get the lock is tried again and then reported.
TEST_F(StreamerTest, ARequestThatTimesOutIsReported) {
  StreamerThread::setWaitsForTest(20, 50, 10000);
  host::Event held(true, false);
  host::Event release(true, false);
  struct Holder {
    host::Event* held;
    host::Event* release;
  } holder{&held, &release};
  host::Thread* thread = host::startThread(
      [](void* argument) -> int32_t {
        auto* h = static_cast<Holder*>(argument);
        StreamerThread::requestLock()->lock();
        h->held->set();
        h->release->wait(kWaitMs);
        StreamerThread::requestLock()->unlock();
        return 0;
      },
      &holder, "holder");
  ASSERT_TRUE(held.wait(kWaitMs));
  host::startDebugCapture();
  Streamer::setVolume(10.0f);
  release.set();
  host::joinThread(thread);
  EXPECT_NE(host::debugCapture().find("StreamerThread::addRequest - request 8 lost"), std::string::npos)
      << host::debugCapture();
}

// Removal ends the thread even when it cannot queue its quit request, and
// frees nothing before the thread has ended.
TEST_F(StreamerTest, RemoveWaitsForTheThreadEvenWithoutTheLock) {
  StreamerThread::setWaitsForTest(20, 50, 20);
  host::Event held(true, false);
  host::Event release(true, false);
  struct Holder {
    host::Event* held;
    host::Thread* streamer;
    host::RecursiveLock* lock;
  } holder{&held, StreamerThread::thread(), StreamerThread::requestLock()};
  // Holds the lock until the streamer's thread has ended.
  host::Thread* thread = host::startThread(
      [](void* argument) -> int32_t {
        auto* h = static_cast<Holder*>(argument);
        h->lock->lock();
        h->held->set();
        host::waitThread(h->streamer, kWaitMs);
        h->lock->unlock();
        return 0;
      },
      &holder, "holder");
  ASSERT_TRUE(held.wait(kWaitMs));
  // The worker serves nothing while the lock is held, but it still ends; the
  // lock itself is freed only once its holder has let go.
  StreamerThread::remove();
  EXPECT_FALSE(StreamerThread::installed());
  host::joinThread(thread);
}

}  // namespace
