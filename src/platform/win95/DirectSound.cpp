/*
 * Owns the DirectSound device and its primary buffer, and sets the output format and master volume
 * on them. install creates both, reads the capabilities and derives a default format from them;
 * setWindow then takes the cooperative level and applies that format. Later format setters change
 * one part of the shared state and go through applyFormat, which rebuilds the whole format. Most
 * device calls pass through check, which turns a failing result into a Fatal with readable text.
 */
#include "platform/win95/DirectSound.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/engine/ExitChain.h"
#include "engine/engine/Options.h"
#include "engine/engine/Reporters.h"

namespace {

// Holds the device's capabilities, the default format derived from them and the format now wanted.
// currentStereo, current16Bit and currentRate are the parts that the setters change; currentFormat
// is built from them by applyFormat.
struct DirectSoundState {
  bool installed = false;
  bool device = false;
  host::SoundBuffer* primary = nullptr;
  host::BufferDescription primaryDesc;
  // Follows the useDirectSound3D option and is not a finding about the hardware.
  bool sound3dEnabled = true;
  bool capsMono = false;
  bool capsStereo = false;
  bool caps8Bit = false;
  bool caps16Bit = false;
  host::WaveFormat defaultFormat;
  bool currentStereo = false;
  bool current16Bit = false;
  uint32_t currentRate = DirectSound::kDefaultRate;
  host::WaveFormat currentFormat;
  float masterVolume = DirectSound::kFullVolume;
  bool window = false;
};

constinit DirectSoundState state;

struct ErrorText {
  int32_t result;
  const char* text;
};

constexpr ErrorText kErrorTexts[] = {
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
};

// A PCM format of the channels, bits and rate, built the one way this
// module builds every format.
host::WaveFormat makeFormat(bool stereo, bool sixteen, uint32_t rate) {
  host::WaveFormat format;
  format.formatTag = 1;
  format.channels = stereo ? 2 : 1;
  format.samplesPerSec = rate;
  format.bitsPerSample = sixteen ? 16 : 8;
  // One sample for every channel: 16-bit stereo gives 2 * 16 / 8 = 4 bytes, which at a rate of
  // 22050 makes 88200 bytes per second.
  format.blockAlign = static_cast<uint16_t>(format.channels * format.bitsPerSample / 8);
  format.avgBytesPerSec = format.blockAlign * rate;
  format.extraSize = DirectSound::kFormatExtraSize;
  return format;
}

// Reports a failing call; true when the call succeeded.
bool check(int32_t result) {
  // Every caller passes the same kReportLine, so the message tells which error occurred but not
  // which call failed.
  if (result == host::kSoundOk) return true;
  DirectSound::reportError(result, DirectSound::kReportLine);
  return false;
}

}  // namespace

void DirectSound::install() {
  // Once: the device and its exit record exist a single time.
  if (state.installed) return;
  state.installed = true;
  // Registered before the device exists, so an install that stops early is still undone; remove
  // tests each part by itself.
  ExitChain::add("dsound", DirectSound::remove, true);
  // With the option off the module counts as installed but has no device, and the calls that need
  // one return early.
  if (!platformOptions.useDirectSound) return;
  host::Audio& audio = device();
  int32_t drivers = 0;
  if (!check(audio.enumerate(&drivers))) return;
  if (!check(audio.createDevice())) return;
  state.device = true;

  if (!platformOptions.useDirectSound3D) state.sound3dEnabled = false;
  state.primaryDesc = host::BufferDescription{};
  // The 3D flag is requested only when 3D is on, because DirectSound gives a listener only to a
  // primary buffer created with it.
  state.primaryDesc.flags = host::kBufferPrimary | host::kBufferCtrlVolume | (state.sound3dEnabled ? host::kBufferCtrl3d : 0);
  if (!check(audio.createBuffer(state.primaryDesc, &state.primary))) return;
  // The order matters: determineDefaultFormat chooses from the capability flags that readCaps
  // stores.
  readCaps();
  determineDefaultFormat();
}

void DirectSound::remove() {
  host::Audio& audio = device();
  // The primary buffer goes before the device that created it. Clearing installed at the end lets
  // install run again.
  if (state.primary) {
    audio.releaseBuffer(state.primary);
    state.primary = nullptr;
  }
  if (state.device) {
    audio.releaseDevice();
    state.device = false;
  }
  state.installed = false;
}

void DirectSound::setWindow(bool window) {
  state.window = window;
  if (!window || !state.device) return;
  // DirectSound lets a program set the primary buffer's format only from the priority level up, so
  // the level has to be granted before resetFormat.
  if (!check(device().setCooperativeLevel(host::kLevelExclusive))) return;
  resetFormat();
}

host::SoundBuffer* DirectSound::createBuffer(const host::BufferDescription& description, const void* initialData) {
  if (!state.device) return nullptr;
  host::Audio& audio = device();
  host::SoundBuffer* buffer = nullptr;
  if (!check(audio.createBuffer(description, &buffer))) return nullptr;
  if (initialData) {
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstBytes = 0;
    uint32_t secondBytes = 0;
    // A failed lock is reported and the buffer is returned without its data.
    if (!check(audio.lock(buffer, 0, description.bufferBytes, &first, &firstBytes, &second, &secondBytes, 0)))
      return buffer;
    std::memcpy(first, initialData, firstBytes);
    // A lock can come back in two parts because the buffer is circular. If 1000 bytes were split
    // into 600 and 400, the second copy would start at byte 600 of the source.
    if (second) std::memcpy(second, static_cast<const uint8_t*>(initialData) + firstBytes, secondBytes);
    check(audio.unlock(buffer, first, firstBytes, second, secondBytes));
  }
  return buffer;
}

host::SoundBuffer* DirectSound::duplicateBuffer(host::SoundBuffer* buffer) {
  if (!state.device) return nullptr;
  host::SoundBuffer* duplicate = nullptr;
  // A failure is reported by check; duplicate starts as null, so the caller gets null when nothing
  // was created.
  check(device().duplicateBuffer(buffer, &duplicate));
  return duplicate;
}

bool DirectSound::createListener() {
  if (!state.primary) return false;
  // Compared directly instead of through check, so a failure gives this message and not the text
  // for the result.
  if (device().queryListener(state.primary) != host::kSoundOk) {
    Fatal("DirectSound !create primaryListener");
    return false;
  }
  return true;
}

void DirectSound::readCaps() {
  if (!state.device) {
    Fatal("%scaps !directSound", kErrorPrefix);
    return;
  }
  uint32_t flags = 0;
  // When the query fails, the capability flags keep their earlier values.
  if (!check(device().getCaps(&flags))) return;
  state.capsMono = (flags & host::kCapsPrimaryMono) != 0;
  state.capsStereo = (flags & host::kCapsPrimaryStereo) != 0;
  state.caps8Bit = (flags & host::kCapsPrimary8Bit) != 0;
  state.caps16Bit = (flags & host::kCapsPrimary16Bit) != 0;
}

void DirectSound::determineDefaultFormat() {
  if (!state.capsStereo && !state.capsMono) {
    Fatal("%sdoes not support stereo or mono samples", kFormatPrefix);
    return;
  }
  if (!state.caps16Bit && !state.caps8Bit) {
    Fatal("%sdoes not support 16 or 8 bit samples", kFormatPrefix);
    return;
  }
  // Prefers stereo and 16 bits. Where one is not supported, the tests above ensure that mono or 8
  // bits is.
  state.defaultFormat = makeFormat(state.capsStereo, state.caps16Bit, kDefaultRate);
}

void DirectSound::resetFormat() {
  if (!state.device) return;
  state.masterVolume = kFullVolume;
  state.currentStereo = state.defaultFormat.channels == 2;
  state.current16Bit = state.defaultFormat.bitsPerSample == 16;
  state.currentRate = state.defaultFormat.samplesPerSec;
  applyFormat();
}

bool DirectSound::setStereo(bool stereo) {
  // A layout the device does not support is refused before the state changes, so the current
  // format stays as it was.
  if (!state.device || !(stereo ? state.capsStereo : state.capsMono)) return false;
  state.currentStereo = stereo;
  applyFormat();
  return true;
}

bool DirectSound::set16Bit(bool sixteen) {
  if (!state.device || !(sixteen ? state.caps16Bit : state.caps8Bit)) return false;
  state.current16Bit = sixteen;
  applyFormat();
  return true;
}

bool DirectSound::setSampleRate(uint32_t rate) {
  // The rate is not compared with any capability; if the device rejects it, the check in
  // applyFormat reports that.
  if (!state.device) return false;
  state.currentRate = rate;
  applyFormat();
  return true;
}

void DirectSound::applyFormat() {
  // Built even without a primary buffer, so currentFormat() matches the wanted parts after every
  // call.
  state.currentFormat = makeFormat(state.currentStereo, state.current16Bit, state.currentRate);
  if (!state.device || !state.primary) return;
  check(device().setFormat(state.primary, state.currentFormat));
}

bool DirectSound::setMasterVolume(float volume) {
  if (!state.device) return false;
  // The clamped value is what gets stored, so masterVolume() stays between 0 and kFullVolume
  // whatever was asked for.
  state.masterVolume = std::clamp(volume, 0.0f, kFullVolume);
  if (state.primary) check(device().setVolume(state.primary, volumeToAttenuation(state.masterVolume)));
  return true;
}

const char* DirectSound::errorText(int32_t result) {
  // The table is searched from the front, and a result that is not in it gets the general text
  // below.
  for (const ErrorText& entry : kErrorTexts) {
    if (entry.result == result) return entry.text;
  }
  return "unknown error occurred";
}

void DirectSound::reportError(int32_t result, int32_t line) {
  if (result == host::kSoundOk) return;
  Fatal("%s%s (dirsound line #%d)", kErrorPrefix, errorText(result), line);
}

int32_t DirectSound::volumeToAttenuation(float volume) {
  // Gives hundredths of a decibel, falling tenfold for each 50 steps of volume: 100 gives -100, 50
  // gives -1000 and 0 gives -10000. The lower limit therefore takes effect only for a negative
  // volume, which setMasterVolume does not pass.
  const double attenuation = -100.0 * std::pow(10.0, (100.0 - static_cast<double>(volume)) / 50.0);
  // Truncated toward zero; below -10000 the device hears silence anyway.
  return static_cast<int32_t>(std::max(attenuation, -10000.0));
}

// Can be false while deviceExists() is true, when the device was created but its primary buffer
// was not.
bool DirectSound::primaryExists() { return state.primary != nullptr; }
bool DirectSound::deviceExists() { return state.device; }
bool DirectSound::sound3dEnabled() { return state.sound3dEnabled; }
host::SoundBuffer* DirectSound::primary() { return state.primary; }
// The host's audio layer, which can be reached before a device is created; deviceExists() tells
// whether install created one.
host::Audio& DirectSound::device() { return host::audio(); }
const host::WaveFormat& DirectSound::defaultFormat() { return state.defaultFormat; }
const host::WaveFormat& DirectSound::currentFormat() { return state.currentFormat; }
float DirectSound::masterVolume() { return state.masterVolume; }
bool DirectSound::hasWindow() { return state.window; }
