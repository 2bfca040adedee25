// The DirectSound calls of the audio service: checks, results and the
// buffers' state. The mixer that plays them is in AudioMix.cpp.
#include "host/Audio.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>

#include "host/AudioState.h"
#include "host/Platform.h"

namespace host {

namespace {

using Guard = std::lock_guard<std::mutex>;

// Accepts only plain PCM whose fields agree: 16-bit stereo must give blockAlign 2 x 16 / 8 = 4.
// That check also keeps blockAlign above zero, which createBuffer and setCurrentPosition rely on
// when they divide by the frame size.
bool validPcm(const WaveFormat& format) {
  if (format.formatTag != 1) return false;
  if (format.channels != 1 && format.channels != 2) return false;
  if (format.bitsPerSample != 8 && format.bitsPerSample != 16) return false;
  if (format.blockAlign != format.channels * format.bitsPerSample / 8) return false;
  return format.samplesPerSec >= kFrequencyMin && format.samplesPerSec <= kFrequencyMax;
}

// The value comes straight from the caller as an integer, so anything but the two known modes is
// refused, not read as one of them.
bool validApply(int32_t apply) { return apply == kApplyImmediate || apply == kApplyDeferred; }

// Zero is allowed; NaN and infinity are not, so they never reach the stored 3D settings.
bool validDistance(float distance) { return std::isfinite(distance) && distance >= 0.0f; }

bool validVector(const AudioVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A primary buffer has no sample data and counts as 0 bytes.
uint32_t bufferBytes(const SoundBuffer* buffer) {
  return buffer->data ? static_cast<uint32_t>(buffer->data->bytes.size()) : 0;
}

// position is fixed point with the whole frame in the upper 32 bits and the fraction below.
// Dropping the fraction puts the result on a frame boundary: frame 100 of 16-bit stereo (4 bytes a
// frame) is byte 400.
uint32_t cursorBytes(const SoundBuffer* buffer) {
  return static_cast<uint32_t>(buffer->position >> 32) * buffer->frameBytes;
}

}  // namespace

Audio& audio() { return platform().audio(); }

float attenuationGain(int32_t hundredthsDb) {
  // A table: the mixer asks for every voice on every pass, and a power of
  // ten is dear there.
  static const std::array<float, 1 - kVolumeMin> table = [] {
    // The entry for volume v is at v - kVolumeMin. Hundredths of a decibel become an amplitude
    // factor as 10^(v / 2000), so -2000 gives 0.1 and -600 about 0.501.
    std::array<float, 1 - kVolumeMin> gains{};
    // Starts at 1 so that entry 0, the lowest volume, stays exactly 0: full attenuation is
    // silence, not a very small gain.
    for (int32_t i = 1; i < 1 - kVolumeMin; ++i)
      gains[size_t(i)] = static_cast<float>(std::pow(10.0, static_cast<double>(i + kVolumeMin) / 2000.0));
    return gains;
  }();
  // Both ends are settled before the table is indexed, so a value outside the range cannot read
  // past it, and nothing is ever amplified.
  if (hundredthsDb <= kVolumeMin) return 0.0f;
  if (hundredthsDb >= 0) return 1.0f;
  return table[size_t(hundredthsDb - kVolumeMin)];
}

// The state lives as long as the object, not the device, so its lock can be taken before
// createDevice and after releaseDevice.
Audio::Audio() : state_(new State) {}

Audio::~Audio() {
  // A platform closes its device in its own destructor (closeDevice is
  // virtual); here only the buffers are left to free.
  for (SoundBuffer* buffer : state_->buffers) {
    // Duplicates share one SoundData, so it goes only with its last user: for an original and one
    // duplicate, users falls from 2 to 1 and then to 0, and the second step deletes it.
    if (buffer->data && --buffer->data->users == 0) delete buffer->data;
    delete buffer->tap;
    delete buffer;
  }
  delete state_->primary;
  delete state_;
}

// A pending injected result for the call, consumed. Under the lock.
#define AUDIO_INJECTED(call)                                                 \
  do {                                                                       \
    auto& queue = state_->injected[static_cast<int>(call)];                  \
    if (!queue.empty()) {                                                    \
      const int32_t injectedResult = queue.front();                          \
      queue.erase(queue.begin());                                            \
      return injectedResult;                                                 \
    }                                                                        \
  } while (0)

// Always reports one driver. The count is optional, and an injected result returns before it is
// written.
int32_t Audio::enumerate(int32_t* drivers) {
  Guard guard(state_->lock);
  AUDIO_INJECTED(AudioCall::Enumerate);
  if (drivers) *drivers = 1;
  return kSoundOk;
}

// Works in three steps: prepare the mixer's memory under the lock, open the device without it,
// then record the device under the lock again. The mutex is not recursive, so an openDevice that
// took it, or waited for a thread that needs it, would hang if it were still held.
int32_t Audio::createDevice() {
  {
    Guard guard(state_->lock);
    AUDIO_INJECTED(AudioCall::CreateDevice);
    if (state_->device) return kSoundAlreadyInitialized;
    attenuationGain(-1);  // builds its table here, not on the mixing thread
    // The mixer's memory exists before the device can call it.
    state_->voices.reserve(kMaxVoices);
    // Padded: a voice's last block may read past its copy.
    state_->source.assign(kSourceFloats + 2 * kMixBlock, 0.0f);
    // Two floats for each frame of a pass, in both work areas.
    state_->accumulator.assign(2 * kPassFrames, 0.0f);
    state_->work.assign(2 * kPassFrames, 0.0f);
    state_->fired.reserve(kMaxFired);
    state_->firedAt.reserve(kMaxFired);
  }
  int32_t rate = 0;
  // On failure device is still false, so createDevice can be called again; the memory prepared
  // above simply stays.
  if (!openDevice(&rate)) return kSoundNoDriver;
  Guard guard(state_->lock);
  state_->device = true;
  state_->outputRate = rate;
  // Settings from an earlier device do not carry over: the cooperative level has to be set anew,
  // and both copies of the listener go back to their defaults.
  state_->level = 0;
  state_->mixedListener = ListenerSettings{};
  state_->pendingListener = ListenerSettings{};
  return kSoundOk;
}

// The order matters: the device flag falls first, so calls that check it start failing, then the
// device is closed, and only then are the buffers freed. Every SoundBuffer pointer handed out
// earlier is invalid afterwards. Without a device nothing happens.
void Audio::releaseDevice() {
  {
    Guard guard(state_->lock);
    if (!state_->device) return;
    state_->device = false;
  }
  // Called without the lock for the same reason as openDevice: closing may have to wait for a
  // thread that needs it.
  closeDevice();
  Guard guard(state_->lock);
  for (SoundBuffer* buffer : state_->buffers) {
    if (buffer->data && --buffer->data->users == 0) delete buffer->data;
    delete buffer->tap;
    delete buffer;
  }
  state_->buffers.clear();
  delete state_->primary;
  state_->primary = nullptr;
  // The listener belongs to the primary buffer and goes with it; a new device needs queryListener
  // again.
  state_->listener = false;
  state_->outputRate = 0;
}

bool Audio::hasDevice() const {
  Guard guard(state_->lock);
  return state_->device;
}

// The level decides what is allowed later: setFormat refuses to work below kLevelPriority.
int32_t Audio::setCooperativeLevel(int32_t level) {
  Guard guard(state_->lock);
  AUDIO_INJECTED(AudioCall::SetCooperativeLevel);
  if (!state_->device) return kSoundUninitialized;
  if (level < kLevelNormal || level > kLevelWritePrimary) return kSoundInvalidParam;
  state_->level = level;
  return kSoundOk;
}

// Returns the flags that setCaps stores, the same ones setFormat tests a format against.
int32_t Audio::getCaps(uint32_t* flags) {
  Guard guard(state_->lock);
  AUDIO_INJECTED(AudioCall::GetCaps);
  if (!state_->device) return kSoundUninitialized;
  if (!flags) return kSoundInvalidParam;
  *flags = state_->caps;
  return kSoundOk;
}

// The order of the checks decides which error a caller sees when several things are wrong. The out
// pointer is cleared before all but the null check, so a failed or injected call leaves null
// behind.
int32_t Audio::createBuffer(const BufferDescription& description, SoundBuffer** buffer) {
  if (!buffer) return kSoundInvalidParam;
  *buffer = nullptr;
  Guard guard(state_->lock);
  AUDIO_INJECTED(AudioCall::CreateBuffer);
  if (!state_->device) return kSoundUninitialized;
  if (description.size != kBufferDescriptionSize) return kSoundInvalidParam;
  // The primary buffer stands for the device's output: it owns no samples, takes no size or format
  // here, exists at most once, and is kept outside state_->buffers, so loops over that list never
  // meet it.
  if (description.flags & kBufferPrimary) {
    if (description.bufferBytes != 0 || description.format) return kSoundInvalidParam;
    if (state_->primary) return kSoundAllocated;
    auto* primary = new SoundBuffer;
    primary->serial = state_->nextSerial++;
    primary->primary = true;
    primary->flags = description.flags;
    // DirectSound's primary buffer starts at 22050 Hz, 8-bit stereo.
    primary->format = {1, 2, 22050, 22050 * 2, 2, 8, 0};
    state_->primary = primary;
    *buffer = primary;
    return kSoundOk;
  }
  if (!description.format) return kSoundInvalidParam;
  // The null check above must come first, as the format is dereferenced here.
  if (!validPcm(*description.format)) return kSoundBadFormat;
  if (description.bufferBytes < kBufferBytesMin || description.bufferBytes > kBufferBytesMax)
    return kSoundInvalidParam;
  // DirectSound refuses pan control on a 3D buffer: the listener pans it.
  if ((description.flags & kBufferCtrl3d) && (description.flags & kBufferCtrlPan)) return kSoundInvalidParam;
  auto* data = new (std::nothrow) SoundData;
  if (!data) return kSoundOutOfMemory;
  // The sample memory is the large allocation, so running out of it is turned into a result code,
  // and the half-made SoundData is freed first.
  try {
    data->bytes.assign(description.bufferBytes, 0);
  } catch (const std::bad_alloc&) {
    delete data;
    return kSoundOutOfMemory;
  }
  data->users = 1;
  // Buffers with position notifications keep their staging memory between locks, so refilling them
  // again and again does not allocate each time; see unlock.
  data->keepStaging = (description.flags & kBufferCtrlPositionNotify) != 0;
  auto* made = new SoundBuffer;
  made->serial = state_->nextSerial++;
  made->flags = description.flags;
  made->format = *description.format;
  made->data = data;
  made->frameBytes = made->format.blockAlign;
  // Rounds down: 1003 bytes at 4 bytes a frame make 250 frames, and the last 3 bytes belong to no
  // frame.
  made->frames = description.bufferBytes / made->frameBytes;
  state_->buffers.push_back(made);
  *buffer = made;
  return kSoundOk;
}

// The duplicate shares the original's samples, so writing through either changes both, and losing
// or restoring the memory affects both. Volume, pan and 3D settings are copied once and then go
// separate ways. The cursor, play state, notifications and tap are not taken over.
int32_t Audio::duplicateBuffer(SoundBuffer* original, SoundBuffer** duplicate) {
  if (!duplicate) return kSoundInvalidParam;
  *duplicate = nullptr;
  Guard guard(state_->lock);
  AUDIO_INJECTED(AudioCall::DuplicateBuffer);
  if (!state_->device) return kSoundUninitialized;
  if (!original) return kSoundInvalidParam;
  if (original->primary) return kSoundInvalidCall;
  auto* made = new SoundBuffer;
  made->serial = state_->nextSerial++;
  made->flags = original->flags;
  made->format = original->format;
  made->data = original->data;
  // Without this count, releasing either buffer would free the samples under the other.
  ++made->data->users;
  made->frameBytes = original->frameBytes;
  made->frames = original->frames;
  made->volume = original->volume;
  made->pan = original->pan;
  made->mixed3d = original->mixed3d;
  made->pending3d = original->pending3d;
  state_->buffers.push_back(made);
  *duplicate = made;
  return kSoundOk;
}

// The pointer must still be alive, because its primary flag is read before the list is searched.
// Null is ignored.
void Audio::releaseBuffer(SoundBuffer* buffer) {
  if (!buffer) return;
  Guard guard(state_->lock);
  if (buffer->primary) {
    if (state_->primary == buffer) {
      state_->primary = nullptr;
      // Releasing the primary ends the listener too: listener calls return kSoundNoInterface until
      // queryListener succeeds on a new primary.
      state_->listener = false;
    }
    delete buffer;
    return;
  }
  auto found = std::find(state_->buffers.begin(), state_->buffers.end(), buffer);
  if (found == state_->buffers.end()) return;
  // Taken off the list before it is freed, all under the lock, so nobody walking the list under
  // that lock meets a dead pointer.
  state_->buffers.erase(found);
  if (--buffer->data->users == 0) delete buffer->data;
  delete buffer->tap;
  delete buffer;
}

// Needs at least priority level and a format the capabilities cover: 16-bit stereo needs both
// kCapsPrimaryStereo and kCapsPrimary16Bit. The format is only recorded on the buffer; outputRate
// keeps what openDevice reported.
int32_t Audio::setFormat(SoundBuffer* primary, const WaveFormat& format) {
  Guard guard(state_->lock);
  AUDIO_INJECTED(AudioCall::SetFormat);
  if (!state_->device) return kSoundUninitialized;
  if (!primary || !primary->primary) return kSoundInvalidCall;
  if (state_->level < kLevelPriority) return kSoundPrioLevelNeeded;
  if (!validPcm(format)) return kSoundBadFormat;
  const uint32_t caps = state_->caps;
  if (!(caps & (format.channels == 2 ? kCapsPrimaryStereo : kCapsPrimaryMono))) return kSoundBadFormat;
  if (!(caps & (format.bitsPerSample == 16 ? kCapsPrimary16Bit : kCapsPrimary8Bit))) return kSoundBadFormat;
  primary->format = format;
  return kSoundOk;
}

// Serves primary and secondary buffers alike and takes no injected result.
int32_t Audio::getFormat(SoundBuffer* buffer, WaveFormat* format) {
  Guard guard(state_->lock);
  if (!state_->device) return kSoundUninitialized;
  if (!buffer || !format) return kSoundInvalidParam;
  *format = buffer->format;
  return kSoundOk;
}

// Volume control must have been asked for at creation. A value out of range is refused, not
// clamped, and the old volume stays. Duplicates keep their own volume.
int32_t Audio::setVolume(SoundBuffer* buffer, int32_t hundredthsDb) {
  Guard guard(state_->lock);
  AUDIO_INJECTED(AudioCall::SetVolume);
  if (!state_->device) return kSoundUninitialized;
  if (!buffer) return kSoundInvalidParam;
  if (!(buffer->flags & kBufferCtrlVolume)) return kSoundControlUnavail;
  if (hundredthsDb < kVolumeMin || hundredthsDb > kVolumeMax) return kSoundInvalidParam;
  buffer->volume = hundredthsDb;
  return kSoundOk;
}

int32_t Audio::getVolume(SoundBuffer* buffer, int32_t* hundredthsDb) {
  Guard guard(state_->lock);
  if (!state_->device) return kSoundUninitialized;
  if (!buffer || !hundredthsDb) return kSoundInvalidParam;
  if (!(buffer->flags & kBufferCtrlVolume)) return kSoundControlUnavail;
  *hundredthsDb = buffer->volume;
  return kSoundOk;
}

// Follows the rules of setVolume. A secondary 3D buffer always ends in kSoundControlUnavail, since
// createBuffer does not allow it the pan flag.
int32_t Audio::setPan(SoundBuffer* buffer, int32_t pan) {
  Guard guard(state_->lock);
  AUDIO_INJECTED(AudioCall::SetPan);
  if (!state_->device) return kSoundUninitialized;
  if (!buffer) return kSoundInvalidParam;
  if (!(buffer->flags & kBufferCtrlPan)) return kSoundControlUnavail;
  if (pan < kPanLeft || pan > kPanRight) return kSoundInvalidParam;
  buffer->pan = pan;
  return kSoundOk;
}

int32_t Audio::getPan(SoundBuffer* buffer, int32_t* pan) {
  Guard guard(state_->lock);
  if (!state_->device) return kSoundUninitialized;
  if (!buffer || !pan) return kSoundInvalidParam;
  if (!(buffer->flags & kBufferCtrlPan)) return kSoundControlUnavail;
  *pan = buffer->pan;
  return kSoundOk;
}

// Hands out pointers into a staging copy, not into the bytes themselves; what the caller writes
// takes effect only when unlock copies it back. A range running past the end wraps to the start as
// a second region: in a 1000-byte buffer, offset 900 with 300 bytes gives 100 bytes at 900 and 200
// bytes at 0.
int32_t Audio::lock(SoundBuffer* buffer, uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes,
                    void** second, uint32_t* secondBytes, uint32_t flags) {
  if (!first || !firstBytes) return kSoundInvalidParam;
  *first = nullptr;
  *firstBytes = 0;
  if (second) *second = nullptr;
  if (secondBytes) *secondBytes = 0;
  Guard guard(state_->lock);
  AUDIO_INJECTED(AudioCall::Lock);
  if (!state_->device) return kSoundUninitialized;
  if (!buffer || buffer->primary) return kSoundInvalidCall;
  SoundData& data = *buffer->data;
  if (data.lost) return kSoundBufferLost;
  const auto size = static_cast<uint32_t>(data.bytes.size());
  // The whole-buffer flag wins over the write-cursor flag when both are given, and the caller's
  // offset and size are then ignored.
  if (flags & kLockEntireBuffer) {
    offset = 0;
    bytes = size;
  } else if (flags & kLockFromWriteCursor) {
    offset = cursorBytes(buffer);
  }
  // These checks also keep size - offset below from wrapping around, as both are unsigned.
  if (bytes == 0 || bytes > size || offset >= size) return kSoundInvalidParam;
  const uint32_t head = std::min(bytes, size - offset);
  const uint32_t tail = bytes - head;
  // A wrapping range is refused when the caller has nowhere to receive the second region; cutting
  // it short would go unnoticed.
  if (tail > 0 && (!second || !secondBytes)) return kSoundInvalidParam;
  try {
    // Allocated only when absent. A second lock while one is open must not move this memory, or
    // the pointers from the first would dangle.
    if (data.staging.size() != size) data.staging.assign(size, 0);
  } catch (const std::bad_alloc&) {
    return kSoundOutOfMemory;
  }
  // The caller sees what the buffer holds now.
  std::memcpy(data.staging.data() + offset, data.bytes.data() + offset, head);
  if (tail > 0) std::memcpy(data.staging.data(), data.bytes.data(), tail);
  // Counted on the shared data, so locks taken through an original and its duplicates add up.
  ++data.locks;
  *first = data.staging.data() + offset;
  *firstBytes = head;
  if (tail > 0) {
    *second = data.staging.data();
    *secondBytes = tail;
  }
  return kSoundOk;
}

// Copies back only as many bytes as the caller says it wrote, which may be fewer than were locked.
int32_t Audio::unlock(SoundBuffer* buffer, void* first, uint32_t firstBytes, void* second, uint32_t secondBytes) {
  Guard guard(state_->lock);
  AUDIO_INJECTED(AudioCall::Unlock);
  if (!state_->device) return kSoundUninitialized;
  if (!buffer || buffer->primary) return kSoundInvalidCall;
  SoundData& data = *buffer->data;
  // Refuses an unlock without a lock. The count is needed as well as the empty test, because kept
  // staging memory is not empty between locks.
  if (data.locks <= 0 || data.staging.empty()) return kSoundInvalidCall;
  uint8_t* const staging = data.staging.data();
  const size_t size = data.staging.size();
  // Each region must lie inside what lock handed out.
  auto inside = [&](void* region, uint32_t count) {
    // A null region is fine as long as it claims no bytes, which is how an unused second region is
    // passed.
    if (!region) return count == 0;
    auto* at = static_cast<uint8_t*>(region);
    // Compares with the room left instead of adding count to the pointer, which could overflow. In
    // 1000 bytes, a region at 900 has room for 100, so a count of 200 is refused.
    return at >= staging && at <= staging + size && count <= size - static_cast<size_t>(at - staging);
  };
  // Both regions are checked before either is copied, so a refused unlock changes no samples and
  // leaves the lock open.
  if (!inside(first, firstBytes) || !inside(second, secondBytes)) return kSoundInvalidParam;
  if (first && firstBytes) {
    const size_t at = static_cast<uint8_t*>(first) - staging;
    std::memcpy(data.bytes.data() + at, staging + at, firstBytes);
  }
  if (second && secondBytes) {
    const size_t at = static_cast<uint8_t*>(second) - staging;
    std::memcpy(data.bytes.data() + at, staging + at, secondBytes);
  }
  // The staging memory goes with the last open lock, unless the buffer is one that keeps it.
  if (--data.locks == 0 && !data.keepStaging) {
    data.staging.clear();
    data.staging.shrink_to_fit();
  }
  return kSoundOk;
}

// Starts from wherever the cursor stands; it does not rewind. On a buffer already playing, only
// the looping choice can change. Lost buffers need restore first.
int32_t Audio::play(SoundBuffer* buffer, uint32_t flags) {
  Guard guard(state_->lock);
  AUDIO_INJECTED(AudioCall::Play);
  if (!state_->device) return kSoundUninitialized;
  if (!buffer) return kSoundInvalidParam;
  if (buffer->primary) return kSoundOk;  // the device always plays its mix
  if (buffer->data->lost) return kSoundBufferLost;
  buffer->playing = true;
  buffer->looping = (flags & kPlayLooping) != 0;
  return kSoundOk;
}

int32_t Audio::stop(SoundBuffer* buffer) {
  Guard guard(state_->lock);
  AUDIO_INJECTED(AudioCall::Stop);
  if (!state_->device) return kSoundUninitialized;
  if (!buffer) return kSoundInvalidParam;
  if (buffer->primary) return kSoundOk;
  buffer->playing = false;
  // The cursor stays where it was, so play resumes from there. generation goes up whenever a call
  // breaks off or moves playback: here and in setCurrentPosition, restore and loseBuffers.
  ++buffer->generation;
  return kSoundOk;
}

int32_t Audio::getStatus(SoundBuffer* buffer, uint32_t* status) {
  // Must come before the guard: the mutex is not recursive, so a hook that takes it would hang if
  // called under it.
  beforeReadingPlayState();
  Guard guard(state_->lock);
  AUDIO_INJECTED(AudioCall::GetStatus);
  if (!state_->device) return kSoundUninitialized;
  if (!buffer || !status) return kSoundInvalidParam;
  *status = 0;
  if (buffer->primary) {
    *status = kStatusPlaying | kStatusLooping;
    return kSoundOk;
  }
  if (buffer->data->lost) return kSoundBufferLost;
  // looping keeps its value after a stop, so it is reported only together with playing.
  if (buffer->playing) *status = kStatusPlaying | (buffer->looping ? kStatusLooping : 0);
  return kSoundOk;
}

// Play and write cursor are the same position here, and either output may be null. A lost buffer
// still answers, unlike in getStatus.
int32_t Audio::getCurrentPosition(SoundBuffer* buffer, uint32_t* play, uint32_t* write) {
  beforeReadingPlayState();
  Guard guard(state_->lock);
  AUDIO_INJECTED(AudioCall::GetCurrentPosition);
  if (!state_->device) return kSoundUninitialized;
  if (!buffer || buffer->primary) return kSoundInvalidCall;
  const uint32_t cursor = cursorBytes(buffer);
  if (play) *play = cursor;
  if (write) *write = cursor;
  return kSoundOk;
}

int32_t Audio::setCurrentPosition(SoundBuffer* buffer, uint32_t offset) {
  Guard guard(state_->lock);
  AUDIO_INJECTED(AudioCall::SetCurrentPosition);
  if (!state_->device) return kSoundUninitialized;
  if (!buffer || buffer->primary) return kSoundInvalidCall;
  if (buffer->data->lost) return kSoundBufferLost;
  if (offset >= bufferBytes(buffer)) return kSoundInvalidParam;
  // Rounds down to a whole frame and stops at the last one, as an offset can fall in leftover
  // bytes after it: at 4 bytes a frame in 1003 bytes, offset 1001 gives 250, held to 249.
  const uint32_t frame = std::min(offset / buffer->frameBytes, buffer->frames > 0 ? buffer->frames - 1 : 0);
  buffer->position = uint64_t{frame} << 32;
  ++buffer->generation;
  return kSoundOk;
}

// Brings back the memory but not the sound: the contents are zeroed and the caller has to fill
// them again. A buffer that is not lost is left untouched.
int32_t Audio::restore(SoundBuffer* buffer) {
  Guard guard(state_->lock);
  AUDIO_INJECTED(AudioCall::Restore);
  if (!state_->device) return kSoundUninitialized;
  if (!buffer || buffer->primary) return kSoundInvalidCall;
  SoundData& data = *buffer->data;
  if (!data.lost) return kSoundOk;
  std::fill(data.bytes.begin(), data.bytes.end(), 0);
  data.lost = false;
  // The data may be shared, so every buffer using it is rewound, not just the one passed in. None
  // starts playing again by itself.
  for (SoundBuffer* sharing : state_->buffers) {
    if (sharing->data == &data) {
      sharing->position = 0;
      ++sharing->generation;
    }
  }
  return kSoundOk;
}

// Only answers whether notifications are available; it changes nothing, and
// setNotificationPositions tests the same flag itself.
int32_t Audio::queryNotify(SoundBuffer* buffer) {
  Guard guard(state_->lock);
  AUDIO_INJECTED(AudioCall::QueryInterface);
  if (!state_->device) return kSoundUninitialized;
  if (!buffer || !(buffer->flags & kBufferCtrlPositionNotify)) return kSoundNoInterface;
  return kSoundOk;
}

// Replaces the whole set, so a count of 0 clears it. Not allowed while the buffer plays.
int32_t Audio::setNotificationPositions(SoundBuffer* buffer, const NotifyPosition* positions, int32_t count) {
  Guard guard(state_->lock);
  AUDIO_INJECTED(AudioCall::SetNotificationPositions);
  if (!state_->device) return kSoundUninitialized;
  if (!buffer || buffer->primary || !(buffer->flags & kBufferCtrlPositionNotify)) return kSoundInvalidCall;
  if (buffer->playing) return kSoundInvalidCall;
  if (count < 0 || (count > 0 && !positions)) return kSoundInvalidParam;
  const uint32_t size = bufferBytes(buffer);
  // All entries are checked before the old set is replaced, so one bad entry leaves the previous
  // notifications in force.
  for (int32_t i = 0; i < count; ++i) {
    if (positions[i].offset >= size || !positions[i].event) return kSoundInvalidParam;
  }
  buffer->notifications.assign(positions, positions + count);
  // Sorted by offset; the stable sort keeps entries with equal offsets in the order the caller
  // gave them.
  std::stable_sort(buffer->notifications.begin(), buffer->notifications.end(),
                   [](const NotifyPosition& a, const NotifyPosition& b) { return a.offset < b.offset; });
  return kSoundOk;
}

// The same kind of answer for 3D control; primary buffers are refused here and go through
// queryListener.
int32_t Audio::query3d(SoundBuffer* buffer) {
  Guard guard(state_->lock);
  AUDIO_INJECTED(AudioCall::QueryInterface);
  if (!state_->device) return kSoundUninitialized;
  if (!buffer || buffer->primary || !(buffer->flags & kBufferCtrl3d)) return kSoundNoInterface;
  return kSoundOk;
}

namespace {

// One 3D setting: both sets now, or the pending one.
template <typename T>
void apply3d(T& mixed, T& pending, const T& value, int32_t apply) {
  // pending is written in both modes. If an immediate change went only to mixed, the next
  // commitDeferredSettings would copy the older pending value over it.
  pending = value;
  if (apply == kApplyImmediate) mixed = value;
}

}  // namespace

// Not wrapped in a block like AUDIO_INJECTED: the guard has to live in the calling function, so
// that the lock is held until that function returns. Use it once, as the first statement. It takes
// no injected result.
#define AUDIO_3D_BUFFER(buffer, apply)                                                        \
  Guard guard(state_->lock);                                                                  \
  if (!state_->device) return kSoundUninitialized;                                            \
  if (!(buffer) || (buffer)->primary || !((buffer)->flags & kBufferCtrl3d)) return kSoundNoInterface; \
  if (!validApply(apply)) return kSoundInvalidParam

// One component that is not finite refuses the whole vector, and both stored copies keep their old
// value.
int32_t Audio::set3dPosition(SoundBuffer* buffer, const AudioVector& position, int32_t apply) {
  AUDIO_3D_BUFFER(buffer, apply);
  if (!validVector(position)) return kSoundInvalidParam;
  apply3d(buffer->mixed3d.position, buffer->pending3d.position, position, apply);
  return kSoundOk;
}

int32_t Audio::set3dVelocity(SoundBuffer* buffer, const AudioVector& velocity, int32_t apply) {
  AUDIO_3D_BUFFER(buffer, apply);
  if (!validVector(velocity)) return kSoundInvalidParam;
  apply3d(buffer->mixed3d.velocity, buffer->pending3d.velocity, velocity, apply);
  return kSoundOk;
}

// Minimum and maximum distance are checked singly, not against each other, so they can be set in
// either order.
int32_t Audio::set3dMinDistance(SoundBuffer* buffer, float distance, int32_t apply) {
  AUDIO_3D_BUFFER(buffer, apply);
  if (!validDistance(distance)) return kSoundInvalidParam;
  apply3d(buffer->mixed3d.minDistance, buffer->pending3d.minDistance, distance, apply);
  return kSoundOk;
}

int32_t Audio::set3dMaxDistance(SoundBuffer* buffer, float distance, int32_t apply) {
  AUDIO_3D_BUFFER(buffer, apply);
  if (!validDistance(distance)) return kSoundInvalidParam;
  apply3d(buffer->mixed3d.maxDistance, buffer->pending3d.maxDistance, distance, apply);
  return kSoundOk;
}

// Uses the volume range of setVolume, in hundredths of a decibel, but needs the 3D flag and not
// the volume flag.
int32_t Audio::set3dConeOutsideVolume(SoundBuffer* buffer, int32_t volume, int32_t apply) {
  AUDIO_3D_BUFFER(buffer, apply);
  if (volume < kVolumeMin || volume > kVolumeMax) return kSoundInvalidParam;
  apply3d(buffer->mixed3d.coneOutsideVolume, buffer->pending3d.coneOutsideVolume, volume, apply);
  return kSoundOk;
}

// Has a lasting effect, unlike the other queries: it switches on the listener that every listener
// setter requires. The primary must have been created with kBufferCtrl3d.
int32_t Audio::queryListener(SoundBuffer* primary) {
  Guard guard(state_->lock);
  AUDIO_INJECTED(AudioCall::QueryInterface);
  if (!state_->device) return kSoundUninitialized;
  if (!primary || !primary->primary || !(primary->flags & kBufferCtrl3d)) return kSoundNoInterface;
  state_->listener = true;
  return kSoundOk;
}

// The listener's counterpart of AUDIO_3D_BUFFER, with the same rules of use; it tests the listener
// flag, as there is no buffer to check.
#define AUDIO_LISTENER(apply)                                  \
  Guard guard(state_->lock);                                   \
  if (!state_->device) return kSoundUninitialized;             \
  if (!state_->listener) return kSoundNoInterface;             \
  if (!validApply(apply)) return kSoundInvalidParam

int32_t Audio::setListenerPosition(const AudioVector& position, int32_t apply) {
  AUDIO_LISTENER(apply);
  if (!validVector(position)) return kSoundInvalidParam;
  apply3d(state_->mixedListener.position, state_->pendingListener.position, position, apply);
  return kSoundOk;
}

int32_t Audio::setListenerVelocity(const AudioVector& velocity, int32_t apply) {
  AUDIO_LISTENER(apply);
  if (!validVector(velocity)) return kSoundInvalidParam;
  apply3d(state_->mixedListener.velocity, state_->pendingListener.velocity, velocity, apply);
  return kSoundOk;
}

// Both vectors are checked before either is stored, so front and top change as a pair. They are
// stored as given, without being normalised here.
int32_t Audio::setListenerOrientation(const AudioVector& front, const AudioVector& top, int32_t apply) {
  AUDIO_LISTENER(apply);
  if (!validVector(front) || !validVector(top)) return kSoundInvalidParam;
  apply3d(state_->mixedListener.front, state_->pendingListener.front, front, apply);
  apply3d(state_->mixedListener.top, state_->pendingListener.top, top, apply);
  return kSoundOk;
}

// Zero is refused here, while the rolloff and doppler factors below accept 0 to 10 inclusive.
int32_t Audio::setDistanceFactor(float factor, int32_t apply) {
  AUDIO_LISTENER(apply);
  if (!std::isfinite(factor) || factor <= 0.0f) return kSoundInvalidParam;
  apply3d(state_->mixedListener.distanceFactor, state_->pendingListener.distanceFactor, factor, apply);
  return kSoundOk;
}

int32_t Audio::setRolloffFactor(float factor, int32_t apply) {
  AUDIO_LISTENER(apply);
  if (!std::isfinite(factor) || factor < 0.0f || factor > 10.0f) return kSoundInvalidParam;
  apply3d(state_->mixedListener.rolloffFactor, state_->pendingListener.rolloffFactor, factor, apply);
  return kSoundOk;
}

int32_t Audio::setDopplerFactor(float factor, int32_t apply) {
  AUDIO_LISTENER(apply);
  if (!std::isfinite(factor) || factor < 0.0f || factor > 10.0f) return kSoundInvalidParam;
  apply3d(state_->mixedListener.dopplerFactor, state_->pendingListener.dopplerFactor, factor, apply);
  return kSoundOk;
}

// Copies the complete pending sets under one lock, so whoever takes the lock sees all deferred
// changes or none. Settings made immediately survive, because apply3d wrote them to pending too.
int32_t Audio::commitDeferredSettings() {
  Guard guard(state_->lock);
  if (!state_->device) return kSoundUninitialized;
  for (SoundBuffer* buffer : state_->buffers) buffer->mixed3d = buffer->pending3d;
  state_->mixedListener = state_->pendingListener;
  return kSoundOk;
}

// Either output may be null when only one set is wanted.
bool Audio::get3dSettings(SoundBuffer* buffer, Buffer3dSettings* mixed, Buffer3dSettings* pending) {
  Guard guard(state_->lock);
  if (!buffer || buffer->primary || !(buffer->flags & kBufferCtrl3d)) return false;
  if (mixed) *mixed = buffer->mixed3d;
  if (pending) *pending = buffer->pending3d;
  return true;
}

ListenerSettings Audio::listenerSettings(bool pending) {
  Guard guard(state_->lock);
  return pending ? state_->pendingListener : state_->mixedListener;
}

// 0 while there is no device.
int32_t Audio::outputRate() const {
  Guard guard(state_->lock);
  return state_->outputRate;
}

// Duplicates count, the primary does not.
int32_t Audio::bufferCount() const {
  Guard guard(state_->lock);
  return static_cast<int32_t>(state_->buffers.size());
}

// Results queue up separately for each kind of call and are used in order, one a call. The call
// then does none of its work even if the result is kSoundOk: an injected success in createBuffer
// leaves the buffer null. queryNotify, query3d and queryListener share one queue.
void Audio::injectResult(AudioCall call, int32_t result) {
  Guard guard(state_->lock);
  state_->injected[static_cast<int>(call)].push_back(result);
}

// Marks all secondary buffers lost and stops them. Until restore, play, lock, setCurrentPosition
// and getStatus return kSoundBufferLost. Data shared by duplicates is marked more than once, which
// does no harm.
void Audio::loseBuffers() {
  Guard guard(state_->lock);
  for (SoundBuffer* buffer : state_->buffers) {
    buffer->data->lost = true;
    buffer->playing = false;
    ++buffer->generation;
  }
}

// Affects later getCaps and setFormat calls; a primary format already set is not checked again.
void Audio::setCaps(uint32_t flags) {
  Guard guard(state_->lock);
  state_->caps = flags;
}

void Audio::setTap(SoundBuffer* buffer, bool on) {
  Guard guard(state_->lock);
  if (!buffer || buffer->primary) return;
  // Switching on a tap that is already on keeps what it has collected; switching it off throws
  // that away.
  if (on && !buffer->tap) buffer->tap = new std::vector<uint8_t>;
  if (!on) {
    delete buffer->tap;
    buffer->tap = nullptr;
  }
}

// Returns a copy made under the lock, so the caller can read it while the tap goes on. Empty means
// either no tap or nothing collected yet.
std::vector<uint8_t> Audio::tapped(SoundBuffer* buffer) {
  Guard guard(state_->lock);
  if (!buffer || !buffer->tap) return {};
  return *buffer->tap;
}

}  // namespace host
