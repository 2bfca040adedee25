#include "host/sdl/SdlAudio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/Sync.h"

namespace {

// SDL's dummy driver plays nowhere but runs the callback in real time, as
// the smoke run under a virtual display does.
class SdlAudioTest : public testing::Test {
 protected:
  void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

TEST_F(SdlAudioTest, TheCallbackMixesAndFiresNotifications) {
  host::SdlAudio audio;
  ASSERT_EQ(host::kSoundOk, audio.createDevice());
  EXPECT_GE(audio.outputRate(), host::SdlAudio::kMinRate);
  EXPECT_LE(audio.outputRate(), host::SdlAudio::kMaxRate);

  host::WaveFormat format{1, 1, 22050, 44100, 2, 16, 0};
  host::BufferDescription description;
  description.flags = host::kBufferCtrlPositionNotify | host::kBufferCtrlVolume;
  description.bufferBytes = 2000;
  description.format = &format;
  host::SoundBuffer* buffer = nullptr;
  ASSERT_EQ(host::kSoundOk, audio.createBuffer(description, &buffer));
  host::Event event(true, false);
  const host::NotifyPosition position{1000, &event};
  ASSERT_EQ(host::kSoundOk, audio.setNotificationPositions(buffer, &position, 1));
  ASSERT_EQ(host::kSoundOk, audio.play(buffer, host::kPlayLooping));
  // A wait, not a timing: the device plays the buffer's first half in 23 ms.
  EXPECT_TRUE(event.wait(10000));
  audio.releaseDevice();
  EXPECT_FALSE(audio.hasDevice());
}

TEST_F(SdlAudioTest, AnUnknownDriverIsNoDriver) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  host::SdlAudio audio;
  EXPECT_EQ(host::kSoundNoDriver, audio.createDevice());
  EXPECT_FALSE(audio.hasDevice());
}

}  // namespace
