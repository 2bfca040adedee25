#include "platform/win95/Sound3pt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "host/Sync.h"
#include "host/Thread.h"
#include "platform/win95/Sample.h"
#include "platform/win95/Sound3PartThread.h"
#include "support/SoundFixture.h"

namespace {

// Real milliseconds a test waits for the worker; far longer than it needs.
constexpr int32_t kWorkerWaitMs = 10000;
// A wait that must time out while the worker is held back.
constexpr int32_t kHeldBackMs = 250;

// Blocks a test hands out again after the worker freed its record.
void* reused[8] = {};

// The commands the worker has taken, as events the test waits on.
host::Event* taken[4] = {};

void commandTaken(int32_t command) {
  if (command >= 0 && command < 4 && taken[command]) taken[command]->set();
}

class Sound3ptTest : public SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    for (host::Event*& event : taken) event = new host::Event(true, false);
    Sound3PartThread::setCommandHook(commandTaken);
    startSound();
    audio().setNotificationHandshake(true);
  }
  void TearDown() override {
    SoundFixture::TearDown();
    Sound3PartThread::setCommandHook(nullptr);
    for (host::Event*& event : taken) {
      delete event;
      event = nullptr;
    }
  }

  // A three-part sample of random bytes: start, loop and end parts of the
  // given lengths in bytes (16-bit mono).
  std::vector<uint8_t> writeThreePart(int32_t number, uint32_t start, uint32_t loop, uint32_t end) const {
    std::vector<int16_t> samples = pattern((start + loop + end + 1) / 2, static_cast<uint32_t>(number));
    databuild::SampleSpec spec = databuild::pcmSample(samples, 1, kRate);
    spec.data.resize(start + loop + end);
    spec.cues = {start, start + loop};
    writeSample(number, spec);
    return spec.data;
  }

  static bool waitFor(int32_t command) {
    const bool seen = taken[command]->wait(kWorkerWaitMs);
    taken[command]->reset();
    return seen;
  }

  // Mixes until the worker has stopped the sound itself.
  static void mixUntilStopped() {
    for (int i = 0; i < 2000 && !taken[Sound3PartThread::kStop]->wait(0); ++i) audio().mixFrames(500);
  }
};

struct ThreePartCase {
  const char* name;
  uint32_t start;
  uint32_t loop;
  uint32_t end;
  // Output frames mixed before the end is asked for (0: at once).
  int32_t framesBeforeEnd;
};

void PrintTo(const ThreePartCase& c, std::ostream* out) { *out << c.name; }

class ThreePartStreamTest : public Sound3ptTest, public testing::WithParamInterface<ThreePartCase> {};

// The cursor plays the start, some whole loops and the end, byte for byte,
// then silence until the worker stops it.
TEST_P(ThreePartStreamTest, PlaysStartLoopsAndEndExactly) {
  const ThreePartCase& c = GetParam();
  const std::vector<uint8_t> data = writeThreePart(7, c.start, c.loop, c.end);
  Sound3pt* sound = Sound3pt::create(7, FT_SOUNDFX);
  Sound3PartThread* worker = sound->getThread();
  ASSERT_NE(nullptr, worker);
  host::SoundBuffer* buffer = worker->streamBuffer();
  audio().setTap(buffer, true);

  ASSERT_TRUE(sound->start());
  ASSERT_TRUE(waitFor(Sound3PartThread::kStart));
  audio().mixFrames(c.framesBeforeEnd);
  ASSERT_TRUE(sound->end());
  ASSERT_TRUE(waitFor(Sound3PartThread::kEnd));
  mixUntilStopped();
  uint32_t status = 1;
  DirectSound::device().getStatus(buffer, &status);
  EXPECT_EQ(0u, status);

  const std::vector<uint8_t> played = audio().tapped(buffer);
  const std::vector<uint8_t> startPart(data.begin(), data.begin() + c.start);
  const std::vector<uint8_t> loopPart(data.begin() + c.start, data.begin() + c.start + c.loop);
  const std::vector<uint8_t> endPart(data.begin() + c.start + c.loop, data.end());
  ASSERT_GE(played.size(), c.start);
  EXPECT_TRUE(std::equal(startPart.begin(), startPart.end(), played.begin()));
  // Whole loops follow, as many as played before the end joined.
  size_t at = c.start;
  int32_t loops = 0;
  while (at + c.loop <= played.size() && std::equal(loopPart.begin(), loopPart.end(), played.begin() + at) &&
         !(at + c.end <= played.size() && std::equal(endPart.begin(), endPart.end(), played.begin() + at) &&
           std::all_of(played.begin() + at + c.end, played.end(), [](uint8_t b) { return b == 0; }))) {
    at += c.loop;
    ++loops;
  }
  EXPECT_GE(loops, 1);
  ASSERT_GE(played.size(), at + c.end) << "after " << loops << " loops";
  EXPECT_TRUE(std::equal(endPart.begin(), endPart.end(), played.begin() + at)) << "after " << loops << " loops";
  // Past the end part only silence: nothing read past the data.
  EXPECT_TRUE(std::all_of(played.begin() + at + c.end, played.end(), [](uint8_t b) { return b == 0; }));
  EXPECT_LT(played.size() - at - c.end, 2 * c.loop);
  delete sound;
}

INSTANTIATE_TEST_SUITE_P(
    Parts, ThreePartStreamTest,
    testing::Values(ThreePartCase{"ShortStart", 1000, 6000, 3000, 30000},
                    // The loop begins in the buffer's second segment: 9000 / 2000 is past segment 2.
                    ThreePartCase{"StartLongerThanTheLoop", 9000, 6000, 4000, 30000},
                    // Asked before the stream reached the end part: state 1 goes straight to 3.
                    ThreePartCase{"EndAskedAtOnce", 1000, 6000, 3000, 0},
                    // An end part of an odd number of bytes.
                    // An end part of an odd number of bytes: the last refill takes no
                    // byte past the data (the sanitizer build sees any read there).
                    ThreePartCase{"OddEnd", 1000, 6000, 3015, 20000},
                    ThreePartCase{"NoEndPart", 1000, 6000, 0, 20000},
                    ThreePartCase{"LoopNotAMultipleOfThree", 500, 6002, 2000, 20000}),
    [](const testing::TestParamInfo<ThreePartCase>& info) { return std::string(info.param.name); });

TEST_F(Sound3ptTest, TheLoopRepeatsUntilTheEndIsAsked) {
  const std::vector<uint8_t> data = writeThreePart(8, 1000, 6000, 3000);
  Sound3pt* sound = Sound3pt::create(8, FT_SOUNDFX);
  host::SoundBuffer* buffer = sound->getThread()->streamBuffer();
  audio().setTap(buffer, true);
  ASSERT_TRUE(sound->start());
  ASSERT_TRUE(waitFor(Sound3PartThread::kStart));
  audio().mixFrames(60000);  // 60000 source bytes: the start and nearly ten loops
  const std::vector<uint8_t> played = audio().tapped(buffer);
  ASSERT_EQ(60000u, played.size());
  EXPECT_TRUE(std::equal(data.begin(), data.begin() + 1000, played.begin()));
  for (size_t i = 1000; i < played.size(); ++i)
    ASSERT_EQ(data[1000 + (i - 1000) % 6000], played[i]) << "byte " << i;
  EXPECT_EQ(Sound3PartThread::kLooping, sound->getThread()->getState());
  sound->stop();
  ASSERT_TRUE(waitFor(Sound3PartThread::kStop));
  EXPECT_EQ(Sound3PartThread::kIdle, sound->getThread()->getState());
  delete sound;
}

TEST_F(Sound3ptTest, SegmentsAreAThirdOfTheLoop) {
  writeThreePart(9, 100, 30000, 100);
  Sound3pt* sound = Sound3pt::create(9, FT_SOUNDFX);
  EXPECT_EQ(10000u, sound->getThread()->getSegmentSize());
  delete sound;
}

TEST_F(Sound3ptTest, AThreePartSoundIsNeverLive) {
  writeThreePart(10, 100, 6000, 100);
  Sound3pt* sound = Sound3pt::create(10, FT_SOUNDFX);
  ASSERT_TRUE(sound->start());
  EXPECT_EQ(0, SoundManager::liveCount());
  EXPECT_EQ(Sound3pt::kLimit, sound->getLimit());
  delete sound;
}

TEST_F(Sound3ptTest, ShutdownHandsOverTheThreadItReadBeforeTheWorkerEnded) {
  writeThreePart(11, 100, 6000, 100);
  Sound3pt* sound = Sound3pt::create(11, FT_SOUNDFX);
  // The worker ends and frees its record before shutdown registers it, and
  // the heap hands the record's memory out again, scribbled over.
  Sound3PartThread::setShutdownHook([](host::Thread* thread) {
    EXPECT_TRUE(host::waitThread(thread, kWorkerWaitMs));
    for (void*& block : reused) {
      block = MemoryManager::alloc(sizeof(Sound3PartThread), MM_HERE);
      std::memset(block, 0xff, sizeof(Sound3PartThread));
    }
  });
  delete sound;
  Sound3PartThread::setShutdownHook(nullptr);
  for (void* block : reused) MemoryManager::free(block);
  EXPECT_EQ(1, SoundManager::registeredThreads());
  SoundManager::update();
  EXPECT_EQ(0, SoundManager::registeredThreads());
}

struct EndCall {
  Sound3pt* sound;
};

int32_t callEnd(void* argument) {
  static_cast<EndCall*>(argument)->sound->end();
  return 0;
}

TEST_F(Sound3ptTest, TheEndFlagIsSetUnderTheWorkersLock) {
  writeThreePart(12, 100, 6000, 100);
  Sound3pt* sound = Sound3pt::create(12, FT_SOUNDFX);
  Sound3PartThread* worker = sound->getThread();
  EndCall call{sound};
  host::Thread* caller = nullptr;
  {
    host::LockGuard held(worker->commandLock());
    caller = host::startThread(callEnd, &call, "end caller");
    // The caller waits for the lock, and the flag stays as the worker saw it.
    EXPECT_FALSE(host::waitThread(caller, kHeldBackMs));
    EXPECT_FALSE(worker->getEndRequested());
  }
  EXPECT_TRUE(host::waitThread(caller, kWorkerWaitMs));
  host::joinThread(caller);
  EXPECT_TRUE(waitFor(Sound3PartThread::kEnd));
  EXPECT_TRUE(worker->getEndRequested());
  delete sound;
}

TEST_F(Sound3ptTest, TheWorkerReleasesItsSampleUnderTheCacheLock) {
  writeThreePart(13, 100, 6000, 100);
  Sound3pt* sound = Sound3pt::create(13, FT_SOUNDFX);
  host::Thread* worker = sound->getThread()->threadHandle();
  Sample* sample = Sample::firstCached();
  ASSERT_NE(nullptr, sample);
  {
    host::LockGuard held(Sample::cacheLock());
    delete sound;
    // The worker has its quit command but waits for the cache.
    EXPECT_FALSE(host::waitThread(worker, kHeldBackMs));
    EXPECT_EQ(sample, Sample::firstCached());
  }
  EXPECT_TRUE(host::waitThread(worker, kWorkerWaitMs));
  EXPECT_EQ(nullptr, Sample::firstCached());
}

TEST_F(Sound3ptTest, ALostStreamBufferIsMadeAgain) {
  writeThreePart(14, 1000, 6000, 3000);
  Sound3pt* sound = Sound3pt::create(14, FT_SOUNDFX);
  audio().setCapture(true);
  ASSERT_TRUE(sound->start());
  ASSERT_TRUE(waitFor(Sound3PartThread::kStart));
  audio().mixFrames(5000);
  // A lost buffer stops; starting again meets the loss at the first lock,
  // and the stream goes on in a new buffer.
  audio().loseBuffers();
  ASSERT_TRUE(sound->start());
  ASSERT_TRUE(waitFor(Sound3PartThread::kStart));
  audio().clearCapture();
  audio().mixFrames(4000);
  const std::vector<int16_t> heard = audio().capture();
  EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [](int16_t s) { return s != 0; }));
  ASSERT_TRUE(sound->end());
  ASSERT_TRUE(waitFor(Sound3PartThread::kEnd));
  mixUntilStopped();
  EXPECT_TRUE(taken[Sound3PartThread::kStop]->wait(0));
  EXPECT_EQ(1, audio().bufferCount());
  delete sound;
}

TEST_F(Sound3ptTest, BrokenLayoutsAreFatal) {
  struct Case {
    const char* name;
    std::vector<uint32_t> cues;
    const char* message;
  };
  const Case cases[] = {
      {"one cue", {100}, "Sound3PartThread Error: numCues != 2 \\(there are: '1' cues\\)"},
      {"three cues", {100, 200, 300}, "Sound3PartThread Error: numCues != 2 \\(there are: '3' cues\\)"},
      {"reversed", {600, 100}, "Sound3PartThread Error: the loop part from 600 to 100 is too short"},
      {"too short", {100, 110}, "Sound3PartThread Error: the loop part from 100 to 110 is too short for 3 segments of 4 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    databuild::SampleSpec spec = databuild::pcmSample(pattern(500), 1, kRate);
    spec.cues = c.cues;
    writeSample(20, spec);
    EXPECT_EXIT(Sound3pt::create(20, FT_SOUNDFX), testing::ExitedWithCode(1), c.message);
  }
  writeConstant(21, 500, 1);
  EXPECT_EXIT(Sound3pt::create(21, FT_SOUNDFX), testing::ExitedWithCode(1),
              "Sound3PartThread Error: dataLen == 0 \\|\\| rawData == NULL");
}

TEST(Sound3ptOffTest, WithoutThreePartSoundsNothingStreams) {
  host::selectPlatform({"headless", 0, ""});
  Wind::createWindow(nullptr);
  MemoryManager::install();
  PerThreadData::create();
  platformOptions.useSound3Part = 0;
  DirectSound::install();
  SoundManager::install();
  Sound3pt* sound = Sound3pt::create(7, FT_SOUNDFX);
  EXPECT_EQ(nullptr, sound->getThread());
  EXPECT_FALSE(sound->start());
  EXPECT_FALSE(sound->end());
  EXPECT_EQ(0, sound->getLimit());
  delete sound;
  ExitChain::exit();
  PerThreadData::destroy();
  host::resetPlatform();
}

}  // namespace
