/*
 * Checks how the sound manager keeps its list of live sounds and its list of worker threads, and
 * what the exit chain does to both. The fixture starts the sound layer and writes a short sample;
 * a test then starts sounds, moves time on by mixing or sleeping, and calls update(), where
 * finished sounds leave the live list and ended threads are dropped. Sounds a test makes with new
 * stay its own to delete, while those from Sound::play are the manager's. Tests that run the exit
 * chain themselves must not touch a sound afterwards.
 */
#include "platform/win95/SoundManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "engine/ui/MenuSound.h"
#include "host/Sync.h"
#include "host/Thread.h"
#include "platform/win95/MenuSoundPlayer.h"
#include "platform/win95/Sound.h"
#include "support/SoundFixture.h"

namespace {

class SoundManagerTest : public SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    startSound();
    writeConstant(1, 2205, 1000);  // 0.1 s
  }
};

// The chain holds the latest install first, so soundman stands ahead of the dsound record it was
// installed after.
TEST_F(SoundManagerTest, InstallRegistersSoundmanAfterDsound) {
  const ExitChainRecord* record = ExitChain::first();
  ASSERT_NE(nullptr, record);
  EXPECT_STREQ("soundman", record->name);
  EXPECT_EQ(1, record->runOnFatal);
  ASSERT_NE(nullptr, record->next);
  EXPECT_STREQ("dsound", record->next->name);
  EXPECT_TRUE(SoundManager::installed());
  EXPECT_EQ(&MenuSoundPlayer::instance(), MenuSound::current());
}

TEST_F(SoundManagerTest, UpdateReapsFinishedSoundsAndDeletesOnlyTheFireAndForgetOnes) {
  auto* owned = new Sound(1, FT_SOUNDFX, false);
  ASSERT_TRUE(owned->start());
  ASSERT_TRUE(Sound::play(1, FT_SOUNDFX, 0, 100.0f, 0.0f));
  EXPECT_EQ(2, SoundManager::liveCount());
  EXPECT_EQ(2, Sound::pooledCount());

  SoundManager::update();  // both still play
  EXPECT_EQ(2, SoundManager::liveCount());

  // The 2205 samples last 4410 output frames, two frames to a sample, so this mix just reaches the
  // end.
  mix(4410);  // past their end
  SoundManager::update();
  EXPECT_EQ(0, SoundManager::liveCount());
  // Only the Sound::play record went back to the pool; the owned one is off the live list but
  // still allocated.
  EXPECT_EQ(1, Sound::pooledCount());
  EXPECT_FALSE(owned->isLive());
  EXPECT_EQ(0, owned->getActive());
  // The owner may start it again.
  EXPECT_TRUE(owned->start());
  delete owned;
  EXPECT_EQ(0, SoundManager::liveCount());
}

TEST_F(SoundManagerTest, TheClockReapsWhatHasPlayedOut) {
  ASSERT_TRUE(Sound::play(1, FT_SOUNDFX, 0, 100.0f, 0.0f));
  host::sleepMs(50);
  SoundManager::update();
  EXPECT_EQ(1, SoundManager::liveCount());
  // 50 + 60 = 110 ms, past the 100 ms the sample lasts.
  host::sleepMs(60);
  SoundManager::update();
  EXPECT_EQ(0, SoundManager::liveCount());
}

TEST_F(SoundManagerTest, StopAllKeepsOwnedSoundsAndDeletesTheOthers) {
  auto* owned = new Sound(1, FT_SOUNDFX, false);
  // A looping sound does not run out, so only stopAll() can have ended it.
  owned->looping = 1;
  ASSERT_TRUE(owned->start());
  ASSERT_TRUE(Sound::play(1, FT_SOUNDFX, 0, 100.0f, 0.0f));
  ASSERT_TRUE(Sound::play(1, FT_SOUNDFX, 0, 100.0f, 0.0f));
  SoundManager::stopAll();
  EXPECT_EQ(0, SoundManager::liveCount());
  EXPECT_EQ(1, Sound::pooledCount());
  EXPECT_FALSE(owned->stillPlaying());
  EXPECT_EQ(0, owned->getActive());
  delete owned;
}

TEST_F(SoundManagerTest, StopOneAndStopAndDeleteAll) {
  auto* owned = new Sound(1, FT_SOUNDFX, false);
  ASSERT_TRUE(owned->start());
  SoundManager::stopOne(owned);
  EXPECT_FALSE(owned->isLive());
  SoundManager::stopOne(nullptr);
  ASSERT_TRUE(owned->start());
  ASSERT_TRUE(Sound::play(1, FT_SOUNDFX, 0, 100.0f, 0.0f));
  // The owned sound is freed here, so no delete may follow as in the other tests.
  SoundManager::stopAndDeleteAll();  // the owned one too
  EXPECT_EQ(0, SoundManager::liveCount());
  EXPECT_EQ(0, Sound::pooledCount());
}

// Both pointers lead to locals of the test, so its threads must have ended before it returns.
struct Worker {
  host::Event* go;
  std::atomic<int32_t>* ended;
};

int32_t waitThenEnd(void* argument) {
  auto* worker = static_cast<Worker*>(argument);
  worker->go->wait();
  ++*worker->ended;
  return 0;
}

TEST_F(SoundManagerTest, EndedThreadsAreDroppedAtTheNextFrame) {
  host::Event go(true, false);
  std::atomic<int32_t> ended{0};
  Worker worker{&go, &ended};
  host::Thread* running = host::startThread(waitThenEnd, &worker, "running");
  host::Event done(true, true);
  Worker quick{&done, &ended};
  host::Thread* finished = host::startThread(waitThenEnd, &quick, "finished");
  // Without this wait the thread could still be running at the update, and two would stay
  // registered.
  ASSERT_TRUE(host::waitThread(finished));
  SoundManager::registerThread(running);
  SoundManager::registerThread(finished);
  SoundManager::update();
  EXPECT_EQ(1, SoundManager::registeredThreads());
  go.set();
  ASSERT_TRUE(host::waitThread(running));
  SoundManager::update();
  EXPECT_EQ(0, SoundManager::registeredThreads());
}

TEST_F(SoundManagerTest, ShutdownWaitsForEveryRegisteredThreadHoweverMany) {
  // More than the 64 handles one wait of the old platform could take.
  constexpr int32_t kThreads = 70;
  host::Event go(true, false);
  std::atomic<int32_t> ended{0};
  Worker worker{&go, &ended};
  for (int32_t i = 0; i < kThreads; ++i) SoundManager::registerThread(host::startThread(waitThenEnd, &worker, "worker"));
  EXPECT_EQ(kThreads, SoundManager::registeredThreads());
  // Must come before the exit, which waits for these threads. The event stays set, so one call
  // releases all 70.
  go.set();
  ExitChain::exit();
  EXPECT_EQ(kThreads, ended.load());
  EXPECT_FALSE(SoundManager::installed());
}

TEST_F(SoundManagerTest, ShutdownDeletesEveryLiveSound) {
  // The exit chain deletes this sound, so the test does not.
  auto* owned = new Sound(1, FT_SOUNDFX, false);
  owned->looping = 1;
  ASSERT_TRUE(owned->start());
  ASSERT_TRUE(Sound::play(1, FT_SOUNDFX, 0, 100.0f, 0.0f));
  ExitChain::exit();
  EXPECT_EQ(nullptr, MenuSound::current());
  EXPECT_FALSE(host::audio().hasDevice());
}

TEST_F(SoundManagerTest, MenuSoundsPlayThroughTheSoundLayer) {
  MenuSound::playSample(1, FT_SOUNDFX, 0, 100.0f, 0.0f);
  EXPECT_EQ(1, SoundManager::liveCount());
  MenuLoop* loop = MenuSound::makeLoop(1, FT_SOUNDFX, 0);
  ASSERT_NE(nullptr, loop);
  loop->start();
  EXPECT_EQ(2, SoundManager::liveCount());
  EXPECT_TRUE(SoundManager::liveHead()->looping);
  // Over four lengths of the sample: the one-shot has ended, the loop has wrapped.
  mix(20000);
  SoundManager::update();
  EXPECT_EQ(1, SoundManager::liveCount());  // the loop goes on
  delete loop;
  EXPECT_EQ(0, SoundManager::liveCount());
}

}  // namespace
