/*
 * Plays positioned sounds on the headless audio device and checks the settings that reach it and
 * the frames it mixes. Sound3D sends positions and velocities deferred, and they wait until the
 * listener's update in SoundManager::update() commits them together. The tests therefore read the
 * waiting and the active settings separately. They also cover objects destroyed under their
 * sounds, the limit on 3D sounds and running with 3D sound switched off.
 */
#include "platform/win95/Sound3D.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/graphics/Object.h"
#include "platform/win95/Sample.h"
#include "support/SoundFixture.h"

namespace {

constexpr int16_t kLevel = 16000;

class Sound3DTest : public SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    startSound();
    // A constant level makes a mixed frame show the gain directly, whatever the playing position.
    writeConstant(1, 22050, kLevel);
    audio().setCapture(true);
  }

  // Returns the deferred settings, those sent to the device but not yet committed.
  static host::Buffer3dSettings pending(Sound* sound) {
    host::Buffer3dSettings mixed, waiting;
    EXPECT_TRUE(DirectSound::device().get3dSettings(sound->getBuffer(), &mixed, &waiting));
    return waiting;
  }
  // Returns the settings the mixer is using now, which change when the deferred ones are
  // committed.
  static host::Buffer3dSettings mixed(Sound* sound) {
    host::Buffer3dSettings now, waiting;
    EXPECT_TRUE(DirectSound::device().get3dSettings(sound->getBuffer(), &now, &waiting));
    return now;
  }
};

// The caller owns the object and deletes it.
Object* objectAt(float x, float y, float z) {
  auto* object = new (MM_HERE) Object(OBJECT_PLAIN, nullptr, nullptr, 0);
  object->move(x, y, z);
  return object;
}

TEST_F(Sound3DTest, ASoundStartsWithItsPositionAndDistancesDeferred) {
  Object* object = objectAt(1.0f, 2.0f, 3.0f);
  Sound3D* sound = Sound3D::create(1, object, FT_SOUNDFX, false);
  ASSERT_NE(nullptr, sound->getBuffer());
  EXPECT_TRUE(sound->getSample()->getIs3D());
  const host::Buffer3dSettings waiting = pending(sound);
  EXPECT_EQ((host::AudioVector{1.0f, 2.0f, 3.0f}), waiting.position);
  EXPECT_EQ(25.0f, waiting.minDistance);
  EXPECT_EQ(100.0f, waiting.maxDistance);
  EXPECT_EQ(0, waiting.coneOutsideVolume);
  EXPECT_EQ(host::Buffer3dSettings{}, mixed(sound));  // nothing committed yet
  delete sound;
  delete object;
}

TEST_F(Sound3DTest, VelocityIsTheMovementOverTheFrameTime) {
  struct Case {
    const char* name;
    Vector move;
    host::AudioVector velocity;
    bool positionSent;
  };
  // The fixture's frames last 0.1 s.
  const Case cases[] = {
      {"still", Vector(0.0f, 0.0f, 0.0f), {0.0f, 0.0f, 0.0f}, false},
      {"moved", Vector(3.0f, 0.0f, 4.0f), {30.0f, 0.0f, 40.0f}, true},
  };
  // Velocity is the distance moved since the last position, divided by the frame time: 3 / 0.1 =
  // 30 and 4 / 0.1 = 40.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Object* object = objectAt(10.0f, 0.0f, 0.0f);
    Sound3D* sound = Sound3D::create(1, object, FT_SOUNDFX, false);
    // A marker that only a new position would overwrite.
    DirectSound::device().set3dPosition(sound->getBuffer(), {-1.0f, -1.0f, -1.0f}, host::kApplyDeferred);
    object->moveBy(c.move);
    sound->applyVolume();
    const host::Buffer3dSettings waiting = pending(sound);
    EXPECT_NEAR(c.velocity.x, waiting.velocity.x, 1e-3f);
    EXPECT_NEAR(c.velocity.z, waiting.velocity.z, 1e-3f);
    // The still case leaves the marker's -1 in place, so the comparison with 10 is false; the
    // moved case sends 13.
    EXPECT_EQ(c.positionSent, waiting.position.x == 10.0f + c.move.x);
    delete sound;
    delete object;
  }
}

TEST_F(Sound3DTest, AFixedSoundStaysWhereItWasPut) {
  Sound3D* sound = Sound3D::createAt(1, Vector(5.0f, 6.0f, 7.0f), FT_SOUNDFX, false);
  sound->applyVolume();
  EXPECT_EQ((host::AudioVector{5.0f, 6.0f, 7.0f}), pending(sound).position);
  EXPECT_EQ(host::AudioVector{}, pending(sound).velocity);
  delete sound;
}

TEST_F(Sound3DTest, ADestroyedObjectLeavesItsSoundAtItsLastPosition) {
  Object* object = objectAt(20.0f, 0.0f, 0.0f);
  Sound3D* sound = Sound3D::create(1, object, FT_SOUNDFX, false);
  sound->applyVolume();
  delete object;
  // The heap hands the object's memory out again, scribbled over.
  void* reused[8];
  for (void*& block : reused) {
    block = MemoryManager::alloc(sizeof(Object), MM_HERE);
    // Floats made of 0xff bytes are NaN, so a position read from the old memory would fail the
    // comparisons below.
    std::memset(block, 0xff, sizeof(Object));
  }
  // Destroying the object clears the sound's pointer to it, which is what lets applyVolume() go on
  // without it.
  EXPECT_EQ(nullptr, sound->getObject());
  // Freed memory is not read: the position stays, and it did not move.
  sound->applyVolume();
  EXPECT_EQ(Vector(20.0f, 0.0f, 0.0f).x, sound->getPosition().x);
  EXPECT_EQ(host::AudioVector{}, pending(sound).velocity);
  for (void* block : reused) MemoryManager::free(block);

  Object* listenerObject = objectAt(0.0f, 0.0f, 50.0f);
  Sound3D* listener = Sound3D::createListenerSound(listenerObject);
  ASSERT_TRUE(listener->listen());
  // The object goes before the first update, so the position committed below has to be the one the
  // listener kept.
  delete listenerObject;
  SoundManager::update();
  EXPECT_EQ((host::AudioVector{0.0f, 0.0f, 50.0f}), DirectSound::device().listenerSettings(false).position);
  delete sound;
}

TEST_F(Sound3DTest, TheListenerCommitsEverySettingOfTheFrame) {
  Object* listenerObject = objectAt(0.0f, 0.0f, 0.0f);
  Sound3D* listener = Sound3D::createListenerSound(listenerObject);
  EXPECT_EQ(nullptr, listener->getBuffer());
  ASSERT_TRUE(listener->listen());
  EXPECT_EQ(listener, Sound3D::listener());

  // A sound just right of the listener, near enough to be heard.
  Object* object = objectAt(30.0f, 0.0f, 0.0f);
  Sound3D* sound = Sound3D::create(1, object, FT_SOUNDFX, false);
  // Looping keeps the sound playing through both mixes, with the turn between them.
  sound->looping = 1;
  ASSERT_TRUE(sound->start());
  // Mixed where it was made until the listener's update commits.
  EXPECT_EQ(host::AudioVector{}, mixed(sound).position);
  SoundManager::update();
  EXPECT_EQ((host::AudioVector{30.0f, 0.0f, 0.0f}), mixed(sound).position);
  mix(64);
  const auto [left, right] = lastFrame();
  EXPECT_EQ(0, left);
  // The -100 is in hundredths of a decibel, a factor of about 0.891. Distance scales by the
  // minimum distance over the actual one, 25 / 30, so 16000 comes out near 11883.
  EXPECT_NEAR(kLevel * std::pow(10.0, -100.0 / 2000.0) * 25.0 / 30.0, right, 2.0);

  // The listener turns with its object: now the sound is ahead.
  listenerObject->yaw(1.5707964f);
  SoundManager::update();
  const host::ListenerSettings settings = DirectSound::device().listenerSettings(false);
  // A quarter turn brings the front vector onto the x axis; the sign is left open. The sound then
  // lies on the listener's centre line and both sides are equally loud.
  EXPECT_NEAR(1.0f, std::fabs(settings.front.x), 1e-5f);
  mix(64);
  EXPECT_NEAR(lastFrame().first, lastFrame().second, 1.0);

  EXPECT_EXIT(Sound3D::createListenerSound(object)->listen(), testing::ExitedWithCode(1),
              "Sound::listen player3DListener already exists");
  delete sound;
  delete object;
  // Deleting the listener clears the single slot, so another one could take it.
  delete listener;
  EXPECT_EQ(nullptr, Sound3D::listener());
  delete listenerObject;
}

TEST_F(Sound3DTest, AFifthSoundEvictsALowerOneOrNeedsPriorityThree) {
  std::vector<Sound3D*> owned;
  for (int i = 0; i < Sound3D::kLimit; ++i) {
    Sound3D* sound = Sound3D::createAt(1, Vector(0.0f, 0.0f, 0.0f), FT_SOUNDFX, false);
    sound->priority = 1;
    ASSERT_TRUE(sound->start());
    owned.push_back(sound);
  }
  // Equal priority does not evict: with the limit reached by sounds of priority 1, one more of
  // priority 1 is refused and the count stays.
  EXPECT_FALSE(Sound3D::playAt(1, Vector(0.0f, 0.0f, 0.0f), FT_SOUNDFX, 1));
  EXPECT_EQ(Sound3D::kLimit, SoundManager::liveCount());
  // A 2D sound never evicts a 3D one: the classes count apart.
  writeConstant(2, 1000, kLevel);
  EXPECT_TRUE(Sound::play(2, FT_SOUNDFX, 3, 100.0f, 0.0f));
  EXPECT_EQ(Sound3D::kLimit + 1, SoundManager::liveCount());
  // Priority 2 beats the 1 of the owned sounds, so one stops as this one starts and the total does
  // not change.
  EXPECT_TRUE(Sound3D::playAt(1, Vector(0.0f, 0.0f, 0.0f), FT_SOUNDFX, 2));
  EXPECT_EQ(Sound3D::kLimit + 1, SoundManager::liveCount());
  // An owned sound that is evicted stays with its owner, stopped.
  int stillLive = 0;
  for (Sound3D* sound : owned) stillLive += sound->isLive() ? 1 : 0;
  EXPECT_EQ(Sound3D::kLimit - 1, stillLive);
  for (Sound3D* sound : owned) delete sound;
}

TEST_F(Sound3DTest, StartingOneThatStillPlaysAnswersTrueAndLeavesIt) {
  Sound3D* sound = Sound3D::createAt(1, Vector(0.0f, 0.0f, 0.0f), FT_SOUNDFX, false);
  ASSERT_TRUE(sound->start());
  // 1000 frames are far fewer than the sample's 22050, so the sound is still playing at the second
  // start.
  mix(1000);
  EXPECT_TRUE(sound->start());
  EXPECT_TRUE(sound->stillPlaying());
  // The second start must not enter the sound in the live list again.
  EXPECT_EQ(1, SoundManager::liveCount());
  delete sound;
}

// This test stands outside the fixture because the option has to be off before
// DirectSound::install() runs, so it builds and takes down the environment itself.
TEST(Sound3DOffTest, WithoutThreeDNoSoundStarts) {
  host::selectPlatform({"headless", 0, ""});
  Wind::createWindow(nullptr);
  MemoryManager::install();
  PerThreadData::create();
  platformOptions.useDirectSound3D = 0;
  DirectSound::install();
  SoundManager::install();
  EXPECT_FALSE(DirectSound::sound3dEnabled());
  // No file is written for sample 1 here, so these calls have to finish without loading it.
  EXPECT_FALSE(Sound3D::playAt(1, Vector(0.0f, 0.0f, 0.0f), FT_SOUNDFX, 3));
  Sound3D* sound = Sound3D::createAt(1, Vector(0.0f, 0.0f, 0.0f), FT_SOUNDFX, false);
  EXPECT_EQ(nullptr, sound->getBuffer());
  // A limit of 0 leaves no room for a sound, in line with start() answering false.
  EXPECT_EQ(0, sound->getLimit());
  EXPECT_FALSE(sound->start());
  delete sound;
  Sound3D* listener = Sound3D::createListenerSound(nullptr);
  EXPECT_FALSE(listener->listen());
  delete listener;
  // The exit chain runs first, while the per-thread data and the platform its records may rely on
  // still exist.
  ExitChain::exit();
  PerThreadData::destroy();
  host::resetPlatform();
}

}  // namespace
