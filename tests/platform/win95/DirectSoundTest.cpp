/*
 * Drives DirectSound's static functions against the fixture's simulated audio host, from install
 * through use to remove. What install should find, such as device caps, options or injected
 * results, has to be set before it is called, since it reads them while building the device and
 * the primary buffer. Checks then compare what DirectSound reports with what the device itself
 * holds for the primary buffer. Paths that end the program run as exit tests in a child process,
 * so the state they leave behind does not reach the parent.
 */
#include "platform/win95/DirectSound.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/SoundFixture.h"

namespace {

class DirectSoundTest : public SoundFixture {
 protected:
  // Asks the device rather than DirectSound, so a test sees the format that was really applied. It
  // needs a device and a primary buffer, so call it only after an install with sound on.
  static host::WaveFormat primaryFormat() {
    host::WaveFormat format;
    DirectSound::device().getFormat(DirectSound::primary(), &format);
    return format;
  }
  // The result is in hundredths of a decibel. The starting 0 matches no value in the volume cases,
  // so a getVolume that fills in nothing fails the comparison instead of passing by luck.
  static int32_t primaryVolume() {
    int32_t volume = 0;
    DirectSound::device().getVolume(DirectSound::primary(), &volume);
    return volume;
  }
};

TEST_F(DirectSoundTest, InstallMakesTheDeviceAndAPrimaryBufferWithThreeD) {
  DirectSound::install();
  const ExitChainRecord* record = ExitChain::first();
  // An assertion rather than an expectation, because the lines below read through the pointer.
  ASSERT_NE(nullptr, record);
  EXPECT_STREQ("dsound", record->name);
  EXPECT_EQ(1, record->runOnFatal);
  EXPECT_TRUE(DirectSound::deviceExists());
  EXPECT_TRUE(DirectSound::primaryExists());
  EXPECT_TRUE(DirectSound::sound3dEnabled());
  EXPECT_TRUE(DirectSound::createListener());
  // The derived fields must agree with the basic ones: 2 channels * 16 bits / 8 = 4 bytes a block,
  // and 22050 blocks * 4 = 88200 bytes a second.
  const host::WaveFormat& format = DirectSound::defaultFormat();
  EXPECT_EQ(2, format.channels);
  EXPECT_EQ(16, format.bitsPerSample);
  EXPECT_EQ(4, format.blockAlign);
  EXPECT_EQ(22050u, format.samplesPerSec);
  EXPECT_EQ(88200u, format.avgBytesPerSec);
  EXPECT_EQ(18, format.extraSize);
  // A second install (os::install may run twice in a test) changes nothing.
  DirectSound::install();
  // The head of the exit chain is the same record, and the one after it is not a second "dsound",
  // so the record was not pushed twice. This reads record->next, so something else must already be
  // on the chain.
  EXPECT_EQ(record, ExitChain::first());
  EXPECT_STRNE("dsound", record->next->name);
}

TEST_F(DirectSoundTest, TheWindowGivesTheExclusiveLevelAndTheDefaultFormat) {
  DirectSound::install();
  DirectSound::setWindow(false);
  EXPECT_EQ(8, primaryFormat().bitsPerSample);  // the device's own until a window comes
  DirectSound::setWindow(true);
  EXPECT_TRUE(DirectSound::hasWindow());
  EXPECT_EQ(100.0f, DirectSound::masterVolume());
  const host::WaveFormat format = primaryFormat();
  EXPECT_EQ(2, format.channels);
  EXPECT_EQ(16, format.bitsPerSample);
  EXPECT_EQ(22050u, format.samplesPerSec);
  // Each setter changes one property of the primary buffer's format and leaves the device to be
  // asked for the outcome. Rate is checked alone, channels and sample size together.
  EXPECT_TRUE(DirectSound::setSampleRate(44100));
  EXPECT_EQ(44100u, primaryFormat().samplesPerSec);
  EXPECT_TRUE(DirectSound::setStereo(false));
  EXPECT_TRUE(DirectSound::set16Bit(false));
  EXPECT_EQ(1, primaryFormat().channels);
  EXPECT_EQ(8, primaryFormat().bitsPerSample);
  DirectSound::resetFormat();
  EXPECT_EQ(22050u, primaryFormat().samplesPerSec);
}

TEST_F(DirectSoundTest, AMonoEightBitDeviceGetsAMonoEightBitDefault) {
  // Must come before install, which picks the default format from the caps. With neither the
  // stereo nor the 16-bit flag the choice falls to one channel of 8 bits: 1 byte a block, 22050
  // bytes a second.
  audio().setCaps(host::kCapsPrimaryMono | host::kCapsPrimary8Bit);
  DirectSound::install();
  const host::WaveFormat& format = DirectSound::defaultFormat();
  EXPECT_EQ(1, format.channels);
  EXPECT_EQ(8, format.bitsPerSample);
  EXPECT_EQ(1, format.blockAlign);
  EXPECT_EQ(22050u, format.avgBytesPerSec);
  // Modes the device lacks are refused and change nothing.
  DirectSound::setWindow(true);
  EXPECT_FALSE(DirectSound::setStereo(true));
  EXPECT_FALSE(DirectSound::set16Bit(true));
  EXPECT_EQ(1, primaryFormat().channels);
  EXPECT_EQ(8, primaryFormat().bitsPerSample);
}

TEST_F(DirectSoundTest, MasterVolumeIsClampedAndSentByTheVolumeLaw) {
  DirectSound::install();
  struct Case {
    float volume;
    float kept;
    // Attenuation in hundredths of a decibel, as the primary buffer receives it.
    int32_t sent;
  };
  // The expected values fit -100 * 10^((100 - volume) / 50): 75 gives 10^0.5 = 3.16, so -316, and
  // 50 gives 10^1, so -1000. Full volume is thus 1 dB down, not 0. Input outside 0 to 100 is
  // clamped first, so 150 acts as 100 and -5 as 0.
  const Case cases[] = {{150.0f, 100.0f, -100}, {100.0f, 100.0f, -100}, {50.0f, 50.0f, -1000},
                        {75.0f, 75.0f, -316}, {0.0f, 0.0f, -10000}, {-5.0f, 0.0f, -10000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume);
    EXPECT_TRUE(DirectSound::setMasterVolume(c.volume));
    EXPECT_EQ(c.kept, DirectSound::masterVolume());
    EXPECT_EQ(c.sent, primaryVolume());
    // The public conversion, given the clamped volume, must agree with what the setter sent.
    EXPECT_EQ(c.sent, DirectSound::volumeToAttenuation(c.kept));
  }
}

TEST_F(DirectSoundTest, BuffersAreMadeWithTheirDataAndDuplicated) {
  DirectSound::install();
  // Positional, so the field order matters: mono, 16 bits, 2 bytes a block, and 22050 * 2 = 44100
  // bytes a second. The 6 bytes of data below are therefore 3 whole samples.
  const host::WaveFormat format{1, 1, 22050, 44100, 2, 16, 18};
  host::BufferDescription description;
  description.flags = host::kBufferCtrlVolume;
  description.bufferBytes = 6;
  // Only a pointer is stored, so the format has to stay alive until createBuffer has used the
  // description.
  description.format = &format;
  const uint8_t data[6] = {1, 2, 3, 4, 5, 6};
  host::SoundBuffer* buffer = DirectSound::createBuffer(description, data);
  ASSERT_NE(nullptr, buffer);
  host::SoundBuffer* duplicate = DirectSound::duplicateBuffer(buffer);
  ASSERT_NE(nullptr, duplicate);
  void* first = nullptr;
  uint32_t bytes = 0;
  // Locks the duplicate, not the original, to show that it carries the same sound. A lock of all 6
  // bytes from offset 0 cannot wrap round the end, so no second region is asked for.
  ASSERT_EQ(host::kSoundOk, DirectSound::device().lock(duplicate, 0, 6, &first, &bytes, nullptr, nullptr, 0));
  EXPECT_EQ(0, std::memcmp(first, data, 6));
  // Zero bytes written, since the region was only read.
  DirectSound::device().unlock(duplicate, first, 0, nullptr, 0);
  // The created buffer and its duplicate; the primary buffer made by install is not in this count.
  EXPECT_EQ(2, audio().bufferCount());
}

TEST_F(DirectSoundTest, WithSoundOffThereIsOnlyTheRecord) {
  // Read by install, so it is set first. The exit record is still added, but no device is made,
  // and every later call has to cope with that: creation gives null and the setters give false.
  platformOptions.useDirectSound = 0;
  DirectSound::install();
  EXPECT_STREQ("dsound", ExitChain::first()->name);
  EXPECT_FALSE(DirectSound::deviceExists());
  EXPECT_FALSE(DirectSound::primaryExists());
  EXPECT_FALSE(audio().hasDevice());
  host::BufferDescription description;
  EXPECT_EQ(nullptr, DirectSound::createBuffer(description, nullptr));
  EXPECT_EQ(nullptr, DirectSound::duplicateBuffer(nullptr));
  EXPECT_FALSE(DirectSound::createListener());
  EXPECT_FALSE(DirectSound::setMasterVolume(50.0f));
  EXPECT_FALSE(DirectSound::setStereo(true));
  // Nothing to compare here: the test passes if both calls return without a device.
  DirectSound::setWindow(true);
  DirectSound::remove();
}

TEST_F(DirectSoundTest, WithoutThreeDThePrimaryBufferHasNoListener) {
  platformOptions.useDirectSound3D = 0;
  DirectSound::install();
  EXPECT_FALSE(DirectSound::sound3dEnabled());
  EXPECT_TRUE(DirectSound::primaryExists());
  // A primary buffer made without 3D has no listener interface to hand out.
  EXPECT_EQ(host::kSoundNoInterface, DirectSound::device().queryListener(DirectSound::primary()));
  // With sound off createListener just returns false, but here there is a device and a primary
  // buffer, so failing to get the listener is fatal.
  EXPECT_EXIT(DirectSound::createListener(), testing::ExitedWithCode(1), "DirectSound !create primaryListener");
}

TEST_F(DirectSoundTest, RemoveReleasesThePrimaryBufferAndTheDevice) {
  DirectSound::install();
  DirectSound::remove();
  EXPECT_FALSE(DirectSound::primaryExists());
  // Asks the host, which shows that the device was really released and not merely forgotten by
  // DirectSound.
  EXPECT_FALSE(audio().hasDevice());
}

TEST_F(DirectSoundTest, EveryResultHasItsText) {
  struct Case {
    int32_t result;
    const char* text;
  };
  // Compared character by character, including the double space and the final full stops. The last
  // case is a number that matches no known result and must give the fallback text.
  const Case cases[] = {
      {host::kSoundAllocated,
       "The audio system is in use by another program.  Please shut down the program(s) using the audio system and "
       "attempt to run the game again."},
      {host::kSoundControlUnavail, "The control (volume, pan, and so forth) requested by the caller is not available."},
      {host::kSoundInvalidCall, "This function is not valid for the current state of this object."},
      {host::kSoundPrioLevelNeeded, "The caller does not have the priority level required for the function to succeed."},
      {host::kSoundBadFormat, "The specified wave format is not supported."},
      {host::kSoundNoDriver, "No sound driver is available for use."},
      {host::kSoundAlreadyInitialized, "The object is already initialized."},
      {host::kSoundBufferLost, "The buffer memory has been lost and must be restored."},
      {host::kSoundOtherAppHasPrio, "This value is obsolete and is not used."},
      {host::kSoundUninitialized,
       "The IDirectSound::Initialize method has not been called or has not been called successfully before other "
       "methods were called."},
      {host::kSoundNoAggregation, "The object does not support aggregation."},
      {host::kSoundUnsupported, "The function called is not supported at this time."},
      {host::kSoundNoInterface, "The requested COM interface is not available."},
      {host::kSoundGeneric, "An undetermined error occurred inside the DirectSound subsystem."},
      {host::kSoundInvalidParam, "An invalid parameter was passed to the returning function."},
      {host::kSoundOutOfMemory,
       "The DirectSound subsystem could not allocate sufficient memory to complete the caller's request."},
      {12345, "unknown error occurred"},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.text, DirectSound::errorText(c.result)) << c.result;
  DirectSound::reportError(host::kSoundOk, DirectSound::kReportLine);  // nothing
  // The report is the prefix, the result's text with its own full stop, then the line number given
  // by the caller. The pattern is a regular expression, so the full stop and brackets are escaped.
  EXPECT_EXIT(DirectSound::reportError(host::kSoundBadFormat, DirectSound::kReportLine), testing::ExitedWithCode(1),
              "Direct Sound Error: The specified wave format is not supported\\. \\(dirsound line #59\\)");
}

TEST_F(DirectSoundTest, StartUpFailuresAreFatal) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, since the lambdas capture nothing and audio() can be
    // reached without the test object.
    void (*arrange)();
    const char* message;
  };
  // Each case breaks one thing that install depends on. The last two leave out one half of the
  // caps: 16 bits with no channel flag, then stereo with no sample size flag.
  const Case cases[] = {
      {"no driver", [] { audio().setDriverAvailable(false); },
       "Direct Sound Error: No sound driver is available for use\\. \\(dirsound line #59\\)"},
      {"enumeration", [] { audio().injectResult(host::AudioCall::Enumerate, host::kSoundGeneric); },
       "Direct Sound Error: An undetermined error occurred inside the DirectSound subsystem\\."},
      {"in use", [] { audio().injectResult(host::AudioCall::CreateDevice, host::kSoundAllocated); },
       "Direct Sound Error: The audio system is in use by another program\\."},
      {"primary buffer", [] { audio().injectResult(host::AudioCall::CreateBuffer, host::kSoundOutOfMemory); },
       "Direct Sound Error: The DirectSound subsystem could not allocate"},
      {"caps", [] { audio().injectResult(host::AudioCall::GetCaps, host::kSoundUnsupported); },
       "Direct Sound Error: The function called is not supported at this time\\."},
      {"neither stereo nor mono", [] { audio().setCaps(host::kCapsPrimary16Bit); },
       "DirectSound::determineDefaultFormat: does not support stereo or mono samples"},
      {"neither 16 nor 8 bits", [] { audio().setCaps(host::kCapsPrimaryStereo); },
       "DirectSound::determineDefaultFormat: does not support 16 or 8 bit samples"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both arrange and install run in the child, so an injected result or changed caps cannot
    // spill into the next case.
    EXPECT_EXIT(
        {
          c.arrange();
          DirectSound::install();
        },
        testing::ExitedWithCode(1), c.message);
  }
}

// No install has run here, so readCaps finds no device to ask.
TEST_F(DirectSoundTest, CapsWithoutADeviceAreFatal) {
  EXPECT_EXIT(DirectSound::readCaps(), testing::ExitedWithCode(1), "Direct Sound Error: caps !directSound");
}

}  // namespace
