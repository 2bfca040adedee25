// DirectSound: the program's one sound device (the host's audio service,
// host/Audio.h): the device and its primary buffer, the primary format and
// master volume, the secondary buffers of samples, sounds, movies and music
// and their duplicates, the 3D listener, and the readable fatal report of
// every failing device call.
//
// Sound is on exactly when the primary buffer exists. With the option
// "useDirectSound" off (or before install) there is none, and every sound,
// sample, music and movie operation does nothing. A machine without a sound
// device ends at start-up in the fatal report "Direct Sound Error: No sound
// driver is available for use. (dirsound line #59)": there is no silent
// fallback other than the option.
//
// Volumes are 0 to 100 and reach the device through the volume law
// (volumeToAttenuation). Main thread, except createBuffer, which the music
// streamer and the three-part sound set-up also call; the state it reads is
// written only by install and remove.
#pragma once

#include <cstdint>

#include "host/Audio.h"

namespace DirectSound {

// Every report names this line, as the original's one reporting site did.
constexpr int32_t kReportLine = 59;
constexpr uint32_t kDefaultRate = 22050;
constexpr float kFullVolume = 100.0f;
constexpr uint16_t kFormatExtraSize = 18;
constexpr const char* kErrorPrefix = "Direct Sound Error: ";
constexpr const char* kFormatPrefix = "DirectSound::determineDefaultFormat: ";

// The exit-chain record "dsound", then (with "useDirectSound") the device,
// the primary buffer (with 3D control unless "useDirectSound3D" is off),
// the capabilities and the default format. Called by os::install; a second
// call does nothing until remove.
void install();
// The exit-chain function: releases the primary buffer, then the device.
void remove();
// The main window was created (true) or is gone (false). With a window and
// a device: the exclusive cooperative level, the default format applied and
// the master volume recorded as 100.
void setWindow(bool window);

// A buffer of the description, or null without a device; the initial data
// (description.bufferBytes of it) is copied in when given.
host::SoundBuffer* createBuffer(const host::BufferDescription& description, const void* initialData);
// A duplicate sharing the buffer's data, or null without a device.
host::SoundBuffer* duplicateBuffer(host::SoundBuffer* buffer);
// Makes the primary buffer's 3D listener available; false without a
// primary buffer (a refusal is fatal).
bool createListener();
void readCaps();
void determineDefaultFormat();
void resetFormat();
// Each false without a device (and for a mode the device lacks).
bool setStereo(bool stereo);
bool set16Bit(bool sixteen);
bool setSampleRate(uint32_t rate);
void applyFormat();
// Clamps to 0..100 and sets the primary buffer's volume by the volume law.
bool setMasterVolume(float volume);
// Nothing for 0; otherwise the fatal report of the result's text.
void reportError(int32_t result, int32_t line);
// The text of a result ("unknown error occurred" for codes it does not know).
const char* errorText(int32_t result);

// The volume law: trunc(-100 x 10^((100 - v) / 50)) hundredths of a decibel,
// so 100 gives -100, 50 gives -1000 and 0 gives -10000.
int32_t volumeToAttenuation(float volume);

// The module's state.
bool primaryExists();
bool deviceExists();
bool sound3dEnabled();
host::SoundBuffer* primary();
// The device, for the other sound modules' own calls.
host::Audio& device();
const host::WaveFormat& defaultFormat();
const host::WaveFormat& currentFormat();
float masterVolume();
bool hasWindow();

}  // namespace DirectSound
