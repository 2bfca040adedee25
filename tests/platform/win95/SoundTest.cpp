/*
 * Checks a 2D sound from the values a caller passes to what the device holds and what comes out of
 * the mixer. Volume and pan are clamped, turned into hundredths of a decibel by a power law and
 * sent to the sound's buffer; tests read them back from the device or compare mixed frames with
 * the expected gain. Others cover distance and direction, the limit on live sounds, the record
 * pool, lost buffers and device errors. Sound::play returns only a bool, so tests reach its sound
 * through SoundManager::liveHead(), where the newest sound stands. The last test runs without the
 * fixture, with sound switched off.
 */
#include "platform/win95/Sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/graphics/Object.h"
#include "platform/win95/Sample.h"
#include "platform/win95/Sound3D.h"
#include "support/SoundFixture.h"

namespace {

// With a constant level, the value of a mixed frame shows the applied gain directly, whatever the
// play position.
constexpr int16_t kLevel = 16000;
constexpr int32_t kLong = 22050;  // samples: one second at kRate

class SoundTest : public SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    startSound();
    writeConstant(1, kLong, kLevel);
    audio().setCapture(true);
  }

  // Reads what the device was given, not the value the Sound keeps; the sound must have a buffer.
  static int32_t deviceVolume(Sound* sound) {
    int32_t value = 0;
    DirectSound::device().getVolume(sound->getBuffer(), &value);
    return value;
  }
  static int32_t devicePan(Sound* sound) {
    int32_t value = 0;
    DirectSound::device().getPan(sound->getBuffer(), &value);
    return value;
  }
  static bool playing(Sound* sound) {
    uint32_t status = 0;
    DirectSound::device().getStatus(sound->getBuffer(), &status);
    return (status & host::kStatusPlaying) != 0;
  }
};

// A plain scene object at a position, looking along +z (its x axis is +x).
Object* objectAt(float x, float y, float z) {
  auto* object = new (MM_HERE) Object(OBJECT_PLAIN, nullptr, nullptr, 0);
  object->move(x, y, z);
  return object;
}

// The factor for an attenuation in hundredths of a decibel: -1000 is -10 dB, or 10^-0.5 = 0.316.
// At -10000 and below it counts as full silence, not as the tiny factor the formula would give.
double gain(int32_t hundredths) { return hundredths <= -10000 ? 0.0 : std::pow(10.0, hundredths / 2000.0); }

TEST_F(SoundTest, PlayClampsVolumeAndPanAndSendsTheirLaws) {
  struct Case {
    float volume;
    float pan;
    float keptVolume;
    float keptPan;
    int32_t sentVolume;
    int32_t sentPan;
  };
  // The expected volumes follow -10^(2 + (100 - volume) / 50): 75 gives -10^2.5 = -316. Pan has
  // the same curve in its distance from the centre, with the sign of its side: -25 gives -316.
  // Exactly 0 is a case of its own, since the curve starts at 100, as pan 0.01 shows.
  const Case cases[] = {
      {150.0f, -250.0f, 100.0f, -100.0f, -100, -10000},
      {50.0f, 50.0f, 50.0f, 50.0f, -1000, 1000},
      {75.0f, -25.0f, 75.0f, -25.0f, -316, -316},
      {100.0f, 0.01f, 100.0f, 0.01f, -100, 100},
      {100.0f, 0.0f, 100.0f, 0.0f, -100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume);
    ASSERT_TRUE(Sound::play(1, FT_SOUNDFX, 0, c.volume, c.pan));
    Sound* sound = SoundManager::liveHead();
    ASSERT_NE(nullptr, sound);
    EXPECT_EQ(c.keptVolume, sound->getVolume());
    EXPECT_EQ(c.keptPan, sound->getPan());
    EXPECT_EQ(c.sentVolume, deviceVolume(sound));
    EXPECT_EQ(c.sentPan, devicePan(sound));
    EXPECT_TRUE(sound->deleteWhenDone);
    SoundManager::stopAll();
  }
}

TEST_F(SoundTest, TheVolumeLawScalesByTheMasterVolume) {
  struct Case {
    float master;
    float volume;
    int32_t sent;
  };
  // The master is a percentage of the sound's volume: 50 of 100 gives 50, sent as -1000. It is
  // clamped to 100 first: a master of 150 would turn volume 50 into 75 and send -316, not -1000.
  const Case cases[] = {{50.0f, 100.0f, -1000}, {100.0f, 100.0f, -100}, {100.0f, 0.0f, -10000}, {150.0f, 50.0f, -1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.master);
    Sound::setGlobalVolume(c.master);
    ASSERT_TRUE(Sound::play(1, FT_SOUNDFX, 0, c.volume, 0.0f));
    EXPECT_EQ(c.sent, deviceVolume(SoundManager::liveHead()));
    SoundManager::stopAll();
  }
}

TEST_F(SoundTest, AMasterVolumeChangeReachesLiveSoundsAtTheNextUpdate) {
  auto* owned = new Sound(1, FT_SOUNDFX, false);
  owned->looping = 1;
  ASSERT_TRUE(owned->start());
  EXPECT_EQ(-100, deviceVolume(owned));
  Sound::setGlobalVolume(50.0f);
  // Setting the master only marks a change; the device keeps the old value until update() sends
  // the new one and clears the mark.
  EXPECT_EQ(-100, deviceVolume(owned));
  SoundManager::update();
  EXPECT_EQ(-1000, deviceVolume(owned));
  EXPECT_FALSE(Sound::masterVolumeChanged());
  delete owned;
}

TEST_F(SoundTest, TheLawsAreGainsOnTheMixedOutput) {
  struct Case {
    float volume;
    float pan;
    float master;
  };
  const Case cases[] = {{100.0f, 0.0f, 100.0f}, {50.0f, 0.0f, 100.0f}, {100.0f, 50.0f, 100.0f},
                        {100.0f, -30.0f, 50.0f}, {80.0f, 100.0f, 100.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.volume << " " << c.pan << " " << c.master);
    Sound::setGlobalVolume(c.master);
    ASSERT_TRUE(Sound::play(1, FT_SOUNDFX, 0, c.volume, c.pan));
    mix(64);
    const auto [left, right] = lastFrame();
    const int32_t volume = DirectSound::volumeToAttenuation(c.volume * c.master / 100.0f);
    const int32_t pan = Sound::panToDevice(c.pan);
    // A pan to one side leaves that side alone and weakens the other. Volume 100 with pan 50 sends
    // -100 and 1000: the right gets 16000 * 0.891, about 14260, and the left another factor of
    // 0.316, about 4510.
    EXPECT_NEAR(kLevel * gain(volume) * gain(-std::max(pan, 0)), left, 1.0);
    EXPECT_NEAR(kLevel * gain(volume) * gain(std::min(pan, 0)), right, 1.0);
    SoundManager::stopAll();
  }
}

TEST_F(SoundTest, TheDistanceLawFadesToTheEdgeOfTheRange) {
  struct Case {
    float distance;
    float volume;
  };
  // Volume falls in a straight line, by 1 for every 40 units, and stays at 0 from 4000 on: 1000
  // units leave 100 - 25 = 75.
  const Case cases[] = {{0.0f, 100.0f}, {1000.0f, 75.0f}, {2000.0f, 50.0f}, {4000.0f, 0.0f}, {5000.0f, 0.0f}};
  Object* listener = objectAt(0.0f, 0.0f, 0.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    EXPECT_FLOAT_EQ(c.volume, Sound::volumeAtDistance(c.distance));
    // Since 0.6 and 0.8 are the sides of a right triangle with hypotenuse 1, the source lies
    // exactly at the wanted distance, along two axes at once.
    Object* source = objectAt(0.0f, c.distance * 0.6f, c.distance * 0.8f);
    auto* sound = new Sound(1, FT_SOUNDFX, false);
    sound->setVolume(listener, source);
    EXPECT_NEAR(c.volume, sound->getVolume(), 0.01f);
    delete sound;
    delete source;
  }
  delete listener;
}

TEST_F(SoundTest, PanFollowsTheListenersRightAxis) {
  struct Case {
    const char* name;
    float x;
    float z;
    float pan;
  };
  // Pan is 100 times the part of the unit direction that lies along the listener's x axis, so
  // distance plays no role: 10 and 3000 units to the left both give -100, and 45 degrees gives
  // 70.71. A source on the listener has no direction and takes 0.
  const Case cases[] = {
      {"ahead", 0.0f, 100.0f, 0.0f},
      {"behind", 0.0f, -100.0f, 0.0f},
      {"left near", -10.0f, 0.0f, -100.0f},
      {"left far", -3000.0f, 0.0f, -100.0f},
      {"right", 500.0f, 0.0f, 100.0f},
      {"ahead right", 100.0f, 100.0f, 70.71068f},
      {"on the listener", 0.0f, 0.0f, 0.0f},
  };
  // Away from the origin, so that a pan taken from the source's position instead of its offset
  // would show.
  Object* listener = objectAt(5.0f, 0.0f, 5.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Object* source = objectAt(5.0f + c.x, 0.0f, 5.0f + c.z);
    ASSERT_TRUE(Sound::playAt(1, listener, source, 0, 1, FT_SOUNDFX));
    EXPECT_NEAR(c.pan, SoundManager::liveHead()->getPan(), 0.001f);
    SoundManager::stopAll();
    delete source;
  }
  // Turned a quarter to the left, the listener hears +z on its right.
  listener->yaw(-1.5707964f);
  // Straight along +z, where an unturned listener gets pan 0, so a full pan can only come from the
  // turn. The check takes the size alone and leaves the side open.
  Object* source = objectAt(5.0f, 0.0f, 105.0f);
  ASSERT_TRUE(Sound::playAt(1, listener, source, 0, 1, FT_SOUNDFX));
  EXPECT_NEAR(std::fabs(SoundManager::liveHead()->getPan()), 100.0f, 0.01f);
  SoundManager::stopAll();
  delete source;
  delete listener;
}

TEST_F(SoundTest, PlayAtWithoutPanTakesTheDistanceOnly) {
  Object* listener = objectAt(0.0f, 0.0f, 0.0f);
  Object* source = objectAt(-1000.0f, 0.0f, 0.0f);
  ASSERT_TRUE(Sound::playAt(1, listener, source, 0, 0, FT_SOUNDFX));
  EXPECT_FLOAT_EQ(75.0f, SoundManager::liveHead()->getVolume());
  EXPECT_EQ(0.0f, SoundManager::liveHead()->getPan());
  SoundManager::stopAll();
  // The fifth argument picks the path: 0 ends in setVolume, 1 in setPanVolume, and each names
  // itself in its error. In both messages p is the listener and o the source.
  EXPECT_EXIT(Sound::playAt(1, listener, nullptr, 0, 0, FT_SOUNDFX), testing::ExitedWithCode(1),
              "Sound::setVolume p == 0x[0-9a-f]+ and o == \\(nil\\)");
  EXPECT_EXIT(Sound::playAt(1, nullptr, source, 0, 1, FT_SOUNDFX), testing::ExitedWithCode(1),
              "Sound::setPanVolume p == \\(nil\\) and o == 0x[0-9a-f]+");
  delete source;
  delete listener;
}

TEST_F(SoundTest, APanOnA3DSoundIsFatal) {
  Sound3D* sound = Sound3D::createAt(1, Vector(0.0f, 0.0f, 0.0f), FT_SOUNDFX, false);
  EXPECT_EXIT(sound->setPan(10.0f), testing::ExitedWithCode(1), "Sound::setPan cannot set pan on a sound3d");
  delete sound;
}

TEST_F(SoundTest, ASilentSoundIsLiveUntilTheNextUpdateReapsIt) {
  // Volume 0 still counts as a successful play: the sound joins the live list and holds its pool
  // record, but its buffer is never started, so the next update finds it finished.
  ASSERT_TRUE(Sound::play(1, FT_SOUNDFX, 0, 0.0f, 0.0f));
  Sound* sound = SoundManager::liveHead();
  ASSERT_NE(nullptr, sound);
  EXPECT_FALSE(playing(sound));
  EXPECT_EQ(1, Sound::pooledCount());
  SoundManager::update();
  EXPECT_EQ(nullptr, SoundManager::liveHead());
  EXPECT_EQ(0, Sound::pooledCount());
}

TEST_F(SoundTest, StartingASoundThatStillPlaysRewindsIt) {
  auto* sound = new Sound(1, FT_SOUNDFX, false);
  ASSERT_TRUE(sound->start());
  mix(10000);
  uint32_t cursor = 0;
  DirectSound::device().getCurrentPosition(sound->getBuffer(), &cursor, nullptr);
  EXPECT_GT(cursor, 0u);
  // False here does not mean failure: the sound was already playing, so start() only rewound it
  // and added no second entry to the live list.
  EXPECT_FALSE(sound->start());
  DirectSound::device().getCurrentPosition(sound->getBuffer(), &cursor, nullptr);
  EXPECT_EQ(0u, cursor);
  EXPECT_TRUE(playing(sound));
  EXPECT_EQ(1, SoundManager::liveCount());
  delete sound;
  EXPECT_EQ(0, SoundManager::liveCount());
}

TEST_F(SoundTest, AtTheLimitPriorityDecidesWhoPlays) {
  struct Case {
    const char* name;
    int32_t priority;
    bool plays;
    int32_t live;
  };
  // Eight priority-2 sounds fill the 2D limit.
  const Case cases[] = {
      {"lower", 1, false, 8},
      {"equal", 2, false, 8},
      {"highest evicts", 3, true, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < Sound::kLimit; ++i) ASSERT_TRUE(Sound::play(1, FT_SOUNDFX, 2, 100.0f, 0.0f));
    EXPECT_EQ(Sound::kLimit, SoundManager::liveCount());
    Sound* newest = SoundManager::liveHead();
    // A refused play must also give its record back, which the pool count below checks.
    EXPECT_EQ(c.plays, Sound::play(1, FT_SOUNDFX, c.priority, 100.0f, 0.0f));
    EXPECT_EQ(c.live, SoundManager::liveCount());
    EXPECT_EQ(c.live, Sound::pooledCount());
    if (c.plays) {
      // The newest of the lowest priority went.
      for (Sound* s = SoundManager::liveHead(); s; s = s->next) EXPECT_NE(newest, s);
      EXPECT_EQ(c.priority, SoundManager::liveHead()->priority);
    }
    SoundManager::stopAll();
  }
}

TEST_F(SoundTest, PriorityThreePlaysBeyondTheLimitWhenNothingIsLower) {
  for (int i = 0; i < Sound::kLimit; ++i) ASSERT_TRUE(Sound::play(1, FT_SOUNDFX, 3, 100.0f, 0.0f));
  // Nothing of a lower priority can be evicted, yet the sound is let in, so the limit is no hard
  // upper bound on live sounds: the count reaches 9.
  EXPECT_TRUE(Sound::play(1, FT_SOUNDFX, 3, 100.0f, 0.0f));
  EXPECT_EQ(Sound::kLimit + 1, SoundManager::liveCount());
  EXPECT_EQ(Sound::kLimit + 1, SoundManager::liveHead()->getActive());
}

TEST_F(SoundTest, ASoundOfASampleWithCuesHasNoBufferToDuplicate) {
  databuild::SampleSpec spec = databuild::pcmSample(pattern(3000), 1, kRate);
  // Cues are byte offsets into the 6000 bytes of data. The sample itself loads, but a sound made
  // from it gets no buffer, and starting it returns false instead of being fatal.
  spec.cues = {600, 4200};
  writeSample(5, spec);
  auto* sound = new Sound(5, FT_SOUNDFX, false);
  EXPECT_NE(nullptr, sound->getSample());
  EXPECT_EQ(nullptr, sound->getBuffer());
  EXPECT_FALSE(sound->start());
  EXPECT_FALSE(Sound::play(5, FT_SOUNDFX, 0, 100.0f, 0.0f));
  delete sound;
}

TEST_F(SoundTest, ALostBufferIsRestoredAndPlays) {
  auto* owned = new Sound(1, FT_SOUNDFX, false);
  owned->setPan(50.0f);
  audio().loseBuffers();
  // Starting rewinds first: that call meets the loss.
  ASSERT_TRUE(owned->start());
  EXPECT_TRUE(playing(owned));
  // The pan was set before the loss, so the restored buffer must have been given it again.
  EXPECT_EQ(1000, devicePan(owned));
  mix(64);
  // The right side is the one that pan 50 leaves at full strength.
  EXPECT_NE(0, lastFrame().second);
  // A fire-and-forget sound meets it at its play.
  audio().loseBuffers();
  // Drops the frames of the owned sound, so that the frame read below can only come from the new
  // one.
  audio().clearCapture();
  ASSERT_TRUE(Sound::play(1, FT_SOUNDFX, 0, 100.0f, 0.0f));
  mix(64);
  EXPECT_NE(0, lastFrame().first);
  delete owned;
}

TEST_F(SoundTest, DeviceFailuresAreFatal) {
  struct Case {
    const char* name;
    host::AudioCall call;
    int32_t first;
    int32_t second;
    const char* message;
  };
  // One lost buffer is restored and played again; a second loss in the same play is fatal. The
  // other errors end the program at once, with the device's result printed as a signed decimal.
  const Case cases[] = {
      {"play", host::AudioCall::Play, host::kSoundGeneric, host::kSoundOk, "2D Sound Error: play error: \\(-2147467259\\)"},
      {"play lost twice", host::AudioCall::Play, host::kSoundBufferLost, host::kSoundBufferLost,
       "2D Sound Error: play error: !restore lost buffer \\(-2005401450\\)"},
      {"status", host::AudioCall::GetStatus, host::kSoundInvalidCall, host::kSoundOk,
       "2D Sound Error: stillPlaying 2d error: \\(-2005401550\\)"},
      {"position", host::AudioCall::SetCurrentPosition, host::kSoundInvalidParam, host::kSoundOk,
       "2D Sound Error: setCurPos 2d error \\(-2147024809\\)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The statement runs in a child process, so an injected result cannot leak into the next case.
    EXPECT_EXIT(
        {
          audio().injectResult(c.call, c.first);
          if (c.second != host::kSoundOk) audio().injectResult(c.call, c.second);
          Sound::play(1, FT_SOUNDFX, 0, 100.0f, 0.0f);
        },
        testing::ExitedWithCode(1), c.message);
  }
}

TEST_F(SoundTest, TheHundredAndTwentyNinthPooledSoundIsFatal) {
  std::vector<Sound*> sounds;
  // None of these is started: the pool bounds the sounds that exist, not those that play. They
  // must all be deleted to empty it again.
  for (int i = 0; i < Sound::kPoolBlocks; ++i) sounds.push_back(new Sound(1, FT_SOUNDFX, false));
  EXPECT_EXIT(new Sound(1, FT_SOUNDFX, false), testing::ExitedWithCode(1), "MemoryBlockManager::alloc full 1/1");
  for (Sound* sound : sounds) delete sound;
}

// Builds by hand what the fixture otherwise sets up, because the option must be cleared before
// DirectSound and the sound manager are installed. No sample is written, so nothing here may
// depend on loading one.
TEST(SoundOffTest, EverySoundIsSilentAndStartsNothing) {
  host::selectPlatform({"headless", 0, ""});
  Wind::createWindow(nullptr);
  MemoryManager::install();
  PerThreadData::create();
  platformOptions.useDirectSound = 0;
  DirectSound::install();
  SoundManager::install();
  EXPECT_FALSE(host::audio().hasDevice());
  EXPECT_FALSE(Sound::play(1, FT_SOUNDFX, 0, 100.0f, 0.0f));
  EXPECT_EQ(0, Sound::pooledCount());
  auto* sound = new Sound(1, FT_SOUNDFX, false);
  // Without a buffer the values are still kept in the sound, though there is no device to send
  // them to.
  sound->setVolume(40.0f);
  sound->setPan(-20.0f);
  EXPECT_EQ(40.0f, sound->getVolume());
  EXPECT_EQ(nullptr, sound->getBuffer());
  EXPECT_FALSE(sound->start());
  EXPECT_EQ(0, sound->getLimit());
  delete sound;
  Sound::setGlobalVolume(10.0f);
  // With sound off the master volume ignores the call and stays at 100.
  EXPECT_EQ(100.0f, Sound::getGlobalVolume());
  // The sound is deleted before the exit chain runs, and the per-thread data and the platform go
  // last.
  ExitChain::exit();
  PerThreadData::destroy();
  host::resetPlatform();
}

}  // namespace
