/*
 * Runs a headless audio device by hand and checks the samples, notifications, play positions and
 * result codes it returns. The fixture opens the device and a primary buffer, which carries the
 * master volume and the listener, and turns capture on. Tests fill secondary buffers through lock
 * and unlock, start them, mix a number of frames and read the capture as interleaved left and
 * right samples. Time moves through mixFrames or through the virtual clock, which the device
 * catches up with when its status is read, so results do not depend on real time. Listener
 * settings need queryListener on the primary first.
 */
#include "host/Audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "host/Sync.h"
#include "host/headless/HeadlessAudio.h"
#include "host/headless/HeadlessClock.h"

namespace {

using host::AudioVector;
using host::HeadlessAudio;
using host::SoundBuffer;

// Buffers at this rate advance one source frame for each output frame, so positions can be worked
// out without resampling.
constexpr int32_t kRate = HeadlessAudio::kOutputRate;
// Half of full scale. Buffers holding this one value sound the same at every position, so a
// changed sample means a changed gain, an end or a rewrite.
constexpr int16_t kLevel = 16384;

class AudioTest : public testing::Test {
 protected:
  void SetUp() override {
    // The device comes first because creating a buffer without one is refused. The primary is
    // described by flags alone, with no size or format.
    ASSERT_EQ(host::kSoundOk, audio.createDevice());
    host::BufferDescription primaryDesc;
    primaryDesc.flags = host::kBufferPrimary | host::kBufferCtrlVolume | host::kBufferCtrl3d;
    ASSERT_EQ(host::kSoundOk, audio.createBuffer(primaryDesc, &primary));
    audio.setCapture(true);
  }

  // A buffer holding the 16-bit samples (interleaved when stereo).
  SoundBuffer* buffer(const std::vector<int16_t>& samples, uint16_t channels, uint32_t rate, uint32_t flags) {
    host::WaveFormat format;
    format.channels = channels;
    format.samplesPerSec = rate;
    format.bitsPerSample = 16;
    format.blockAlign = static_cast<uint16_t>(2 * channels);
    format.avgBytesPerSec = format.blockAlign * rate;
    host::BufferDescription description;
    description.flags = flags;
    description.bufferBytes = static_cast<uint32_t>(samples.size() * 2);
    description.format = &format;
    SoundBuffer* made = nullptr;
    // EXPECT and not ASSERT, because GoogleTest's fatal checks return without a value and cannot
    // stand in a function that returns one.
    EXPECT_EQ(host::kSoundOk, audio.createBuffer(description, &made));
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstBytes = 0;
    uint32_t secondBytes = 0;
    // Locking the entire buffer from offset 0 does not wrap, so the whole buffer is in the first
    // region and the copy below needs no second part. The unlock is what puts the samples into the
    // buffer.
    EXPECT_EQ(host::kSoundOk, audio.lock(made, 0, 0, &first, &firstBytes, &second, &secondBytes, host::kLockEntireBuffer));
    std::memcpy(first, samples.data(), firstBytes);
    EXPECT_EQ(host::kSoundOk, audio.unlock(made, first, firstBytes, second, secondBytes));
    return made;
  }

  SoundBuffer* constantBuffer(size_t frames, uint32_t flags, uint32_t rate = kRate) {
    return buffer(std::vector<int16_t>(frames, kLevel), 1, rate, flags);
  }

  // Output frames mixed from now on: the capture, cleared first.
  std::vector<int16_t> mixed(int32_t frames) {
    // The capture grows with each mix. Clearing it first makes index 2 * n the left and 2 * n + 1
    // the right sample of frame n of this call.
    audio.clearCapture();
    audio.mixFrames(frames);
    return audio.capture();
  }

  bool playing(SoundBuffer* made) {
    uint32_t status = 0;
    // Asking for the status also brings the device up to the virtual clock, so this can mix frames
    // and end a buffer before it answers.
    EXPECT_EQ(host::kSoundOk, audio.getStatus(made, &status));
    return (status & host::kStatusPlaying) != 0;
  }

  host::HeadlessClock clock;
  HeadlessAudio audio{clock};
  SoundBuffer* primary = nullptr;
};

// The gain of a hundredths-of-a-decibel attenuation.
double gain(int32_t hundredths) { return hundredths <= -10000 ? 0.0 : std::pow(10.0, hundredths / 2000.0); }

TEST_F(AudioTest, VolumePanAndMasterVolumeScaleTheOutput) {
  struct Case {
    const char* name;
    int32_t volume;
    int32_t pan;
    int32_t master;
    double left;
    double right;
  };
  // Attenuations add up: volume -1000 with pan -1000 leaves the left at -1000 and the right at
  // -2000. A positive pan lowers the left side, a negative one the right. A gain of -1000 is
  // 10^-0.5, about 0.316, so the level drops from 16384 to about 5181.
  const Case cases[] = {
      {"full", 0, 0, 0, 1.0, 1.0},
      {"volume -1000", -1000, 0, 0, gain(-1000), gain(-1000)},
      {"volume -100", -100, 0, 0, gain(-100), gain(-100)},
      {"silence", -10000, 0, 0, 0.0, 0.0},
      {"pan right 1000", 0, 1000, 0, gain(-1000), 1.0},
      {"pan left full", 0, -10000, 0, 1.0, 0.0},
      {"both", -1000, -1000, 0, gain(-1000), gain(-2000)},
      {"master -1000", 0, 0, -1000, gain(-1000), gain(-1000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoundBuffer* made = constantBuffer(4096, host::kBufferCtrlVolume | host::kBufferCtrlPan);
    ASSERT_EQ(host::kSoundOk, audio.setVolume(made, c.volume));
    ASSERT_EQ(host::kSoundOk, audio.setPan(made, c.pan));
    // The primary outlives the loop, so the master volume is set for each case, also where it is
    // 0.
    ASSERT_EQ(host::kSoundOk, audio.setVolume(primary, c.master));
    ASSERT_EQ(host::kSoundOk, audio.play(made, host::kPlayLooping));
    const std::vector<int16_t> out = mixed(64);
    // Left and right samples of output frame 50.
    EXPECT_NEAR(kLevel * c.left, out[100], 1.0);
    EXPECT_NEAR(kLevel * c.right, out[101], 1.0);
    // A looping buffer left alive would be mixed into the next case's output.
    audio.releaseBuffer(made);
  }
}

TEST_F(AudioTest, StereoBuffersKeepTheirChannels) {
  std::vector<int16_t> samples;
  for (int i = 0; i < 512; ++i) {
    samples.push_back(1000);
    samples.push_back(-3000);
  }
  SoundBuffer* made = buffer(samples, 2, kRate, host::kBufferCtrlVolume);
  audio.play(made, 0);
  const std::vector<int16_t> out = mixed(8);
  EXPECT_EQ(1000, out[0]);
  EXPECT_EQ(-3000, out[1]);
}

TEST_F(AudioTest, BuffersAreResampledToTheOutputRate) {
  // 1000 frames at half the output rate play for 2000 output frames.
  SoundBuffer* made = constantBuffer(1000, host::kBufferCtrlVolume, kRate / 2);
  audio.play(made, 0);
  // Ten frames short of the 2000 the buffer lasts. The 20 mixed further down carry it past its
  // end.
  const std::vector<int16_t> out = mixed(1990);
  EXPECT_TRUE(playing(made));
  EXPECT_EQ(kLevel, out[2 * 1500]);
  mixed(20);
  EXPECT_FALSE(playing(made));
  // Starts at a value other than 0, so the check below shows that the call wrote the position.
  uint32_t cursor = 99;
  audio.getCurrentPosition(made, &cursor, nullptr);
  EXPECT_EQ(0u, cursor);  // a buffer that ends goes back to its start
}

TEST_F(AudioTest, NotificationsFireInOrderAcrossTheWrap) {
  // 1000 frames of 2 bytes at the output rate: one byte offset in two is a frame.
  SoundBuffer* made = constantBuffer(1000, host::kBufferCtrlPositionNotify);
  host::Event event(true, false);
  // Given out of order on purpose: they must fire in the order the cursor meets them, not in the
  // order of this list.
  const host::NotifyPosition positions[] = {{1500, &event}, {0, &event}, {500, &event}};
  ASSERT_EQ(host::kSoundOk, audio.setNotificationPositions(made, positions, 3));
  ASSERT_EQ(host::kSoundOk, audio.setCurrentPosition(made, 1200));  // frame 600
  ASSERT_EQ(host::kSoundOk, audio.play(made, host::kPlayLooping));
  const uint64_t start = audio.framesMixed();
  // Two full rounds of the 1000-frame loop, so each position fires twice.
  audio.mixFrames(2000);
  std::vector<std::pair<uint32_t, uint64_t>> seen;
  for (const HeadlessAudio::Notification& fired : audio.takeNotifications()) {
    EXPECT_EQ(made, fired.buffer);
    seen.emplace_back(fired.offset, fired.frame - start);
  }
  // Byte 1500 is frame 750, which is 150 frames after the start at frame 600. The wrap to byte 0
  // comes after 400, and byte 500, frame 250, after 650. The second round adds 1000 to each.
  const std::vector<std::pair<uint32_t, uint64_t>> expected = {
      {1500, 150}, {0, 400}, {500, 650}, {1500, 1150}, {0, 1400}, {500, 1650}};
  EXPECT_EQ(expected, seen);
  EXPECT_TRUE(event.wait(0));
}

TEST_F(AudioTest, NotificationPositionsAreSetOnlyOnStoppedBuffersWithTheControl) {
  host::Event event(true, false);
  const host::NotifyPosition position{0, &event};
  SoundBuffer* plain = constantBuffer(100, 0);
  EXPECT_EQ(host::kSoundNoInterface, audio.queryNotify(plain));
  EXPECT_EQ(host::kSoundInvalidCall, audio.setNotificationPositions(plain, &position, 1));
  SoundBuffer* streaming = constantBuffer(100, host::kBufferCtrlPositionNotify);
  EXPECT_EQ(host::kSoundOk, audio.queryNotify(streaming));
  // 100 frames of two bytes make 200 bytes, so offset 200 is the first one past the end.
  const host::NotifyPosition outside{200, &event};
  EXPECT_EQ(host::kSoundInvalidParam, audio.setNotificationPositions(streaming, &outside, 1));
  audio.play(streaming, host::kPlayLooping);
  EXPECT_EQ(host::kSoundInvalidCall, audio.setNotificationPositions(streaming, &position, 1));
}

TEST_F(AudioTest, DeferredThreeDSettingsReachTheMixOnlyAfterCommit) {
  ASSERT_EQ(host::kSoundOk, audio.queryListener(primary));
  // With the mute flag a source beyond the maximum distance is silent instead of held at a lower
  // level, so the tests below can tell near from far by full level against 0.
  SoundBuffer* made = constantBuffer(8192, host::kBufferCtrl3d | host::kBufferCtrlVolume | host::kBufferMute3dAtMaxDistance);
  ASSERT_EQ(host::kSoundOk, audio.query3d(made));
  audio.set3dMaxDistance(made, 100.0f, host::kApplyImmediate);
  audio.play(made, host::kPlayLooping);
  EXPECT_EQ(kLevel, mixed(8)[0]);

  // Beyond the maximum distance, but only pending.
  audio.set3dPosition(made, {500.0f, 0.0f, 0.0f}, host::kApplyDeferred);
  // Current and pending settings are read side by side: a deferred change must show in the second
  // and leave the first as it was.
  host::Buffer3dSettings now, pending;
  ASSERT_TRUE(audio.get3dSettings(made, &now, &pending));
  EXPECT_EQ(AudioVector{}, now.position);
  EXPECT_EQ((AudioVector{500.0f, 0.0f, 0.0f}), pending.position);
  EXPECT_EQ(kLevel, mixed(8)[0]);

  audio.commitDeferredSettings();
  EXPECT_EQ(0, mixed(8)[0]);

  // An immediate setting needs no commit; the listener's follow the same rule.
  audio.set3dPosition(made, {0.0f, 0.0f, 0.0f}, host::kApplyImmediate);
  EXPECT_EQ(kLevel, mixed(8)[0]);
  // The buffer stays at the origin, so moving the listener 500 units away takes it past the
  // maximum of 100 just as moving the buffer did.
  audio.setListenerPosition({0.0f, 0.0f, -500.0f}, host::kApplyDeferred);
  EXPECT_EQ(kLevel, mixed(8)[0]);
  audio.commitDeferredSettings();
  EXPECT_EQ(0, mixed(8)[0]);
}

TEST_F(AudioTest, ThreeDGainFollowsRolloffMaximumDistanceAndTheListenersRightAxis) {
  struct Case {
    const char* name;
    AudioVector position;
    uint32_t extraFlags;
    double left;
    double right;
  };
  // Minimum distance 10, maximum 40, rolloff 1; the listener at the origin
  // looks along +z with +y up, so +x is its right.
  const double atThirty = 10.0 / (10.0 + 20.0);
  const double atForty = 10.0 / (10.0 + 30.0);
  // Front and back sound alike. A source straight to one side is silent on the other. At 80 the
  // distance counts as 40, unless the mute flag silences the source.
  const Case cases[] = {
      {"inside the minimum", {0.0f, 0.0f, 5.0f}, 0, 1.0, 1.0},
      {"ahead at 30", {0.0f, 0.0f, 30.0f}, 0, atThirty, atThirty},
      {"behind at 30", {0.0f, 0.0f, -30.0f}, 0, atThirty, atThirty},
      {"held at the maximum", {0.0f, 0.0f, 80.0f}, 0, atForty, atForty},
      {"muted beyond the maximum", {0.0f, 0.0f, 80.0f}, host::kBufferMute3dAtMaxDistance, 0.0, 0.0},
      {"right", {30.0f, 0.0f, 0.0f}, 0, 0.0, atThirty},
      {"left", {-30.0f, 0.0f, 0.0f}, 0, atThirty, 0.0},
  };
  ASSERT_EQ(host::kSoundOk, audio.queryListener(primary));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoundBuffer* made = constantBuffer(8192, host::kBufferCtrl3d | host::kBufferCtrlVolume | c.extraFlags);
    audio.set3dMinDistance(made, 10.0f, host::kApplyImmediate);
    audio.set3dMaxDistance(made, 40.0f, host::kApplyImmediate);
    audio.set3dPosition(made, c.position, host::kApplyImmediate);
    audio.play(made, host::kPlayLooping);
    const std::vector<int16_t> out = mixed(8);
    EXPECT_NEAR(kLevel * c.left, out[0], 1.0);
    EXPECT_NEAR(kLevel * c.right, out[1], 1.0);
    audio.releaseBuffer(made);
  }
}

TEST_F(AudioTest, DopplerFollowsTheVelocitiesInUnitsASecond) {
  ASSERT_EQ(host::kSoundOk, audio.queryListener(primary));
  struct Case {
    const char* name;
    AudioVector velocity;
    double ratio;
  };
  // A source 100 units ahead: moving toward the listener raises the pitch,
  // away lowers it; one unit is a metre.
  const Case cases[] = {
      {"still", {0.0f, 0.0f, 0.0f}, 1.0},
      {"approaching", {0.0f, 0.0f, -34.3f}, 343.0 / (343.0 - 34.3)},
      {"receding", {0.0f, 0.0f, 34.3f}, 343.0 / (343.0 + 34.3)},
      {"crossing", {50.0f, 0.0f, 0.0f}, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoundBuffer* made = constantBuffer(4410, host::kBufferCtrl3d | host::kBufferCtrlVolume);
    audio.set3dMaxDistance(made, 1000.0f, host::kApplyImmediate);
    audio.set3dPosition(made, {0.0f, 0.0f, 100.0f}, host::kApplyImmediate);
    audio.set3dVelocity(made, c.velocity, host::kApplyImmediate);
    audio.play(made, 0);
    // The buffer plays for its length over the pitch ratio.
    int32_t frames = 0;
    // The limit ends the loop if the buffer never stops. Frames go by tens, which is also the
    // tolerance of the check below.
    while (playing(made) && frames < 20000) {
      audio.mixFrames(10);
      frames += 10;
    }
    EXPECT_NEAR(4410.0 / c.ratio, frames, 10.0);
    audio.releaseBuffer(made);
  }
}

TEST_F(AudioTest, DuplicatesShareDataButNotPlayState) {
  SoundBuffer* original = constantBuffer(1000, host::kBufferCtrlVolume);
  SoundBuffer* duplicate = nullptr;
  ASSERT_EQ(host::kSoundOk, audio.duplicateBuffer(original, &duplicate));
  // Silencing the duplicate must leave the original at full level, which shows that volume belongs
  // to the single buffer and not to the shared data.
  audio.setVolume(duplicate, -10000);
  audio.play(original, host::kPlayLooping);
  EXPECT_EQ(kLevel, mixed(8)[0]);
  EXPECT_FALSE(playing(duplicate));
  audio.play(duplicate, host::kPlayLooping);
  // The original has advanced by 8 frames, 16 bytes, so moving the duplicate to 400 sets the two
  // positions clearly apart.
  audio.setCurrentPosition(duplicate, 400);
  uint32_t a = 0, b = 0;
  audio.getCurrentPosition(original, &a, nullptr);
  audio.getCurrentPosition(duplicate, &b, nullptr);
  EXPECT_NE(a, b);
  // Lost together: they share the memory.
  audio.loseBuffers();
  uint32_t status = 0;
  EXPECT_EQ(host::kSoundBufferLost, audio.getStatus(duplicate, &status));
  // Restoring one of the pair brings back the shared memory, so the duplicate answers again
  // without a restore of its own.
  EXPECT_EQ(host::kSoundOk, audio.restore(original));
  EXPECT_EQ(host::kSoundOk, audio.getStatus(duplicate, &status));
  // The primary is not counted.
  EXPECT_EQ(2, audio.bufferCount());
}

TEST_F(AudioTest, LockedRegionsWrapAndReachTheBufferAtUnlock) {
  SoundBuffer* made = constantBuffer(100, 0);
  void* first = nullptr;
  void* second = nullptr;
  uint32_t firstBytes = 0, secondBytes = 0;
  // The buffer is 200 bytes long: 80 bytes from offset 160 give 40 up to the end and 40 more from
  // the start.
  ASSERT_EQ(host::kSoundOk, audio.lock(made, 160, 80, &first, &firstBytes, &second, &secondBytes, 0));
  EXPECT_EQ(40u, firstBytes);
  EXPECT_EQ(40u, secondBytes);
  int16_t value;
  std::memcpy(&value, first, 2);
  EXPECT_EQ(kLevel, value);  // what the buffer holds
  std::memset(first, 0, firstBytes);
  std::memset(second, 0, secondBytes);
  audio.play(made, 0);
  EXPECT_EQ(kLevel, mixed(1)[0]);  // not yet: the write is not unlocked
  ASSERT_EQ(host::kSoundOk, audio.unlock(made, first, firstBytes, second, secondBytes));
  // Playing has moved the cursor, so it goes back to 0 to make output frame n equal buffer frame
  // n.
  audio.setCurrentPosition(made, 0);
  const std::vector<int16_t> out = mixed(100);
  // Frame 5 lies in the wrapped region, bytes 0 to 39, and frame 90 in the first, bytes 160 to
  // 199. Frame 50 was not locked and keeps its level.
  EXPECT_EQ(0, out[2 * 5]);
  EXPECT_EQ(kLevel, out[2 * 50]);
  EXPECT_EQ(0, out[2 * 90]);
  // An offset equal to the buffer's size is already outside.
  EXPECT_EQ(host::kSoundInvalidParam, audio.lock(made, 200, 4, &first, &firstBytes, &second, &secondBytes, 0));
}

TEST_F(AudioTest, LostBuffersRefuseUntilRestored) {
  SoundBuffer* made = constantBuffer(1000, 0);
  audio.play(made, host::kPlayLooping);
  audio.loseBuffers();
  // A buffer lost while playing mixes as silence.
  EXPECT_EQ(0, mixed(4)[0]);
  void* first = nullptr;
  uint32_t bytes = 0;
  uint32_t status = 0;
  EXPECT_EQ(host::kSoundBufferLost, audio.play(made, 0));
  EXPECT_EQ(host::kSoundBufferLost, audio.getStatus(made, &status));
  EXPECT_EQ(host::kSoundBufferLost, audio.setCurrentPosition(made, 0));
  EXPECT_EQ(host::kSoundBufferLost, audio.lock(made, 0, 4, &first, &bytes, nullptr, nullptr, 0));
  // Unlike the calls above, stop succeeds on a lost buffer.
  EXPECT_EQ(host::kSoundOk, audio.stop(made));
  EXPECT_EQ(host::kSoundOk, audio.restore(made));
  EXPECT_EQ(host::kSoundOk, audio.play(made, 0));
  EXPECT_EQ(0, mixed(4)[0]);  // restored memory is silence
}

TEST_F(AudioTest, BadFormatsAndSizesAreRefused) {
  struct Case {
    const char* name;
    host::WaveFormat format;
    uint32_t bytes;
    uint32_t flags;
    int32_t result;
  };
  // The fields run: format tag, channels, rate, bytes a second, block align, bits, extra size.
  // Block align must be channels * bits / 8, so stereo at 16 bits needs 4 and the row with 2
  // fails. A bytes-a-second field of 0 is not what gets a row refused as a bad format: the row
  // that is too small has it as well and fails for its size.
  const Case cases[] = {
      {"good", {1, 2, 22050, 88200, 4, 16, 0}, 400, 0, host::kSoundOk},
      {"not PCM", {2, 1, 22050, 44100, 2, 16, 0}, 400, 0, host::kSoundBadFormat},
      {"three channels", {1, 3, 22050, 0, 6, 16, 0}, 400, 0, host::kSoundBadFormat},
      {"12 bits", {1, 1, 22050, 0, 2, 12, 0}, 400, 0, host::kSoundBadFormat},
      {"block align", {1, 2, 22050, 0, 2, 16, 0}, 400, 0, host::kSoundBadFormat},
      {"rate 0", {1, 1, 0, 0, 2, 16, 0}, 400, 0, host::kSoundBadFormat},
      {"rate too high", {1, 1, 200000, 0, 2, 16, 0}, 400, 0, host::kSoundBadFormat},
      {"too small", {1, 1, 22050, 0, 2, 16, 0}, 2, 0, host::kSoundInvalidParam},
      {"3D with pan", {1, 1, 22050, 0, 2, 16, 0}, 400, host::kBufferCtrl3d | host::kBufferCtrlPan,
       host::kSoundInvalidParam},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::BufferDescription description;
    description.flags = c.flags;
    description.bufferBytes = c.bytes;
    description.format = &c.format;
    SoundBuffer* made = nullptr;
    EXPECT_EQ(c.result, audio.createBuffer(description, &made));
    EXPECT_EQ(c.result == host::kSoundOk, made != nullptr);
    // For the refused rows made is still null, so this also calls releaseBuffer with a null
    // buffer.
    audio.releaseBuffer(made);
  }
}

TEST_F(AudioTest, ControlsNeedTheirFlags) {
  // A buffer with 3D control but neither volume nor pan, so both calls must be refused for want of
  // the flag.
  SoundBuffer* made = constantBuffer(100, host::kBufferCtrl3d);
  EXPECT_EQ(host::kSoundControlUnavail, audio.setVolume(made, -100));
  EXPECT_EQ(host::kSoundControlUnavail, audio.setPan(made, 100));
  SoundBuffer* flat = constantBuffer(100, host::kBufferCtrlVolume);
  EXPECT_EQ(host::kSoundNoInterface, audio.query3d(flat));
  EXPECT_EQ(host::kSoundNoInterface, audio.set3dPosition(flat, {}, host::kApplyImmediate));
  // Volume is an attenuation with 0 as full level, so values above 0 are out of range.
  EXPECT_EQ(host::kSoundInvalidParam, audio.setVolume(flat, 1));
  // The primary was made with 3D control, but this test has not called queryListener, so the
  // listener cannot be set yet.
  EXPECT_EQ(host::kSoundNoInterface, audio.setListenerPosition({}, host::kApplyImmediate));
}

TEST_F(AudioTest, ThePrimaryFormatNeedsThePriorityLevelAndTheCaps) {
  const host::WaveFormat stereo16{1, 2, 22050, 88200, 4, 16, 18};
  EXPECT_EQ(host::kSoundPrioLevelNeeded, audio.setFormat(primary, stereo16));
  ASSERT_EQ(host::kSoundOk, audio.setCooperativeLevel(host::kLevelExclusive));
  EXPECT_EQ(host::kSoundOk, audio.setFormat(primary, stereo16));
  // From here the device claims mono and 8-bit output alone, so the format accepted a moment ago
  // is refused.
  audio.setCaps(host::kCapsPrimaryMono | host::kCapsPrimary8Bit);
  EXPECT_EQ(host::kSoundBadFormat, audio.setFormat(primary, stereo16));
  host::WaveFormat read;
  audio.getFormat(primary, &read);
  // The refused call must leave the earlier stereo format in place.
  EXPECT_EQ(2, read.channels);
}

TEST_F(AudioTest, InjectedResultsAnswerOnce) {
  // The result waits for the next play. Creating and filling the buffer in between does not use it
  // up, and the second play gets a real answer.
  audio.injectResult(host::AudioCall::Play, host::kSoundGeneric);
  SoundBuffer* made = constantBuffer(100, 0);
  EXPECT_EQ(host::kSoundGeneric, audio.play(made, 0));
  EXPECT_EQ(host::kSoundOk, audio.play(made, 0));
}

TEST_F(AudioTest, TapsRecordTheBytesTheCursorPassed) {
  const std::vector<int16_t> samples = {1, 2, 3, 4, 5, 6, 7, 8};
  SoundBuffer* made = buffer(samples, 1, kRate / 2, 0);
  audio.setTap(made, true);
  audio.play(made, host::kPlayLooping);
  audio.mixFrames(20);  // ten source frames: once round and two more
  const std::vector<uint8_t> tapped = audio.tapped(made);
  ASSERT_EQ(20u, tapped.size());
  // Samples are stored low byte first, so sample n starts at byte 2 * n: byte 14 holds the 8, and
  // byte 16 is the first sample again after the wrap.
  EXPECT_EQ(1, tapped[0]);
  EXPECT_EQ(8, tapped[14]);
  EXPECT_EQ(1, tapped[16]);
  EXPECT_EQ(2, tapped[18]);
}

TEST_F(AudioTest, TheVirtualClockDrivesTheDevice) {
  SoundBuffer* made = constantBuffer(kRate, 0);  // one second
  audio.play(made, 0);
  const uint64_t before = audio.framesMixed();
  // The sleep advances virtual time without mixing by itself. The status check has to come before
  // framesMixed is read, since it makes the device catch up by half a second of frames.
  clock.sleep(500);
  EXPECT_TRUE(playing(made));  // reading the status catches up with the clock
  EXPECT_EQ(before + kRate / 2, audio.framesMixed());
  // 1100 ms in all, past the end of the one-second buffer.
  clock.sleep(600);
  EXPECT_FALSE(playing(made));
}

TEST_F(AudioTest, ReleasingTheDeviceFreesEveryBuffer) {
  constantBuffer(100, 0);
  constantBuffer(100, 0);
  EXPECT_EQ(2, audio.bufferCount());
  audio.releaseDevice();
  EXPECT_FALSE(audio.hasDevice());
  EXPECT_EQ(0, audio.bufferCount());
  SoundBuffer* made = nullptr;
  host::BufferDescription description;
  // After the release the device refuses new buffers until one is created again, whatever the
  // description holds.
  EXPECT_EQ(host::kSoundUninitialized, audio.createBuffer(description, &made));
}

TEST(HeadlessAudioTest, WithoutADriverThereIsNoDevice) {
  host::HeadlessClock clock;
  HeadlessAudio audio(clock);
  audio.setDriverAvailable(false);
  EXPECT_EQ(host::kSoundNoDriver, audio.createDevice());
  EXPECT_FALSE(audio.hasDevice());
  // Mixing without a device must be harmless and leave the capture empty.
  audio.mixFrames(4);
  EXPECT_EQ(0u, audio.capture().size());
}

}  // namespace
