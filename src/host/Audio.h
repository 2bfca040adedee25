// The audio service: a sound device in DirectSound's terms over our own
// software mixer. The game's sound code talks to it exactly as it would to
// DirectSound (a device, a primary buffer, secondary buffers and their
// duplicates, notification positions, 3D buffers and one 3D listener); the
// platforms only run the mixer: the sdl one in SDL's audio callback, the
// headless one from the virtual clock into a capture buffer
// (host/headless/HeadlessAudio.h).
//
// What the game may rely on:
// - Every call answers DirectSound's result code (kSoundOk or one of the
//   error codes below). Nothing is reported here: the caller decides what
//   is fatal.
// - Sound is on only after createDevice succeeded; without a device every
//   buffer call answers kSoundUninitialized. releaseDevice frees every
//   buffer still made, so no handle may be used after it.
// - A secondary buffer holds PCM: format tag 1, 1 or 2 channels, 8 bits
//   (unsigned) or 16 bits (signed, little-endian), block align = channels x
//   bits / 8, 100 to 100000 frames a second; its size is 4 to 0x0FFFFFFF
//   bytes. A partial frame at its end is never played. Anything else is
//   kSoundBadFormat or kSoundInvalidParam.
// - Volume is in hundredths of a decibel, -10000 (silence) to 0; pan in
//   hundredths of a decibel taken off the other side, -10000 (left only) to
//   10000 (right only). Each needs its control flag (kBufferCtrlVolume,
//   kBufferCtrlPan), else kSoundControlUnavail. The primary buffer's volume
//   scales everything that plays.
// - A duplicate shares its original's data (and so its loss and restore)
//   but has its own position, play state, volume, pan and 3D settings.
// - lock hands out one or two regions (the second when the range wraps past
//   the end); what is written there reaches the buffer at unlock. Writing a
//   region that is playing is allowed, as in DirectSound: the mixer plays
//   whatever the buffer holds when it gets there.
// - A buffer that is not looping stops at its end and its play position
//   goes back to 0. Play on a playing buffer only changes its looping.
// - Notification positions (a buffer with kBufferCtrlPositionNotify, set
//   while it is stopped) set their event when the play cursor passes the
//   offset: moves from before it to it or beyond, also across the wrap of a
//   looping buffer. The position the buffer starts from does not count.
//   Events fire in the order the cursor passes them; mixing pauses at each
//   crossing so that none is skipped.
// - 3D buffers (kBufferCtrl3d) and the listener (a primary buffer made
//   with kBufferCtrl3d) keep two sets of settings: an immediate setting
//   changes both, a deferred one only the pending set, and
//   commitDeferredSettings makes every pending set the one that is mixed.
//   The mix: inverse-distance rolloff (minimum / (minimum + rolloff x
//   (distance - minimum)) beyond the minimum distance), held at the maximum
//   distance or muted beyond it (kBufferMute3dAtMaxDistance), pan from the
//   listener's right axis (top x front) by the game's pan law (a source
//   within 1/10000 of straight ahead or behind counts as centred), Doppler from
//   the velocities in units a second (the distance factor is metres a unit,
//   sound runs at 343 m/s). A stereo 3D buffer is mixed as mono.
// - A lost buffer (loseBuffers, a test's doing) is stopped, and play, lock,
//   getStatus and setCurrentPosition answer kSoundBufferLost until restore.
//
// Any thread may call; every call holds the service's lock only briefly,
// and never while the mixer mixes. createDevice and releaseDevice belong to
// the main thread.
#pragma once

#include <cstdint>
#include <vector>

namespace host {

class Event;

// DirectSound's result codes.
constexpr int32_t kSoundOk = 0;
constexpr int32_t kSoundAllocated = int32_t(0x8878000A);
constexpr int32_t kSoundControlUnavail = int32_t(0x8878001E);
constexpr int32_t kSoundInvalidParam = int32_t(0x80070057);
constexpr int32_t kSoundInvalidCall = int32_t(0x88780032);
constexpr int32_t kSoundGeneric = int32_t(0x80004005);
constexpr int32_t kSoundPrioLevelNeeded = int32_t(0x88780046);
constexpr int32_t kSoundOutOfMemory = int32_t(0x8007000E);
constexpr int32_t kSoundBadFormat = int32_t(0x88780064);
constexpr int32_t kSoundUnsupported = int32_t(0x80004001);
constexpr int32_t kSoundNoDriver = int32_t(0x88780078);
constexpr int32_t kSoundAlreadyInitialized = int32_t(0x88780082);
constexpr int32_t kSoundNoAggregation = int32_t(0x80040110);
constexpr int32_t kSoundBufferLost = int32_t(0x88780096);
constexpr int32_t kSoundOtherAppHasPrio = int32_t(0x887800A0);
constexpr int32_t kSoundUninitialized = int32_t(0x887800AA);
constexpr int32_t kSoundNoInterface = int32_t(0x80004002);

// Buffer capability flags (DSBCAPS_*).
constexpr uint32_t kBufferPrimary = 0x1;
constexpr uint32_t kBufferStatic = 0x2;
constexpr uint32_t kBufferCtrl3d = 0x10;
constexpr uint32_t kBufferCtrlFrequency = 0x20;
constexpr uint32_t kBufferCtrlPan = 0x40;
constexpr uint32_t kBufferCtrlVolume = 0x80;
constexpr uint32_t kBufferCtrlPositionNotify = 0x100;
constexpr uint32_t kBufferGetCurrentPosition2 = 0x10000;
constexpr uint32_t kBufferMute3dAtMaxDistance = 0x20000;

// Device capability flags (DSCAPS_*).
constexpr uint32_t kCapsPrimaryMono = 0x1;
constexpr uint32_t kCapsPrimaryStereo = 0x2;
constexpr uint32_t kCapsPrimary8Bit = 0x4;
constexpr uint32_t kCapsPrimary16Bit = 0x8;
constexpr uint32_t kCapsAll = kCapsPrimaryMono | kCapsPrimaryStereo | kCapsPrimary8Bit | kCapsPrimary16Bit;

// Buffer status bits (DSBSTATUS_*), play and lock flags, cooperative levels.
constexpr uint32_t kStatusPlaying = 0x1;
constexpr uint32_t kStatusBufferLost = 0x2;
constexpr uint32_t kStatusLooping = 0x4;
constexpr uint32_t kPlayLooping = 0x1;
constexpr uint32_t kLockFromWriteCursor = 0x1;
constexpr uint32_t kLockEntireBuffer = 0x2;
constexpr int32_t kLevelNormal = 1;
constexpr int32_t kLevelPriority = 2;
constexpr int32_t kLevelExclusive = 3;
constexpr int32_t kLevelWritePrimary = 4;

constexpr int32_t kVolumeMin = -10000;
constexpr int32_t kVolumeMax = 0;
constexpr int32_t kPanLeft = -10000;
constexpr int32_t kPanRight = 10000;
constexpr uint32_t kFrequencyMin = 100;
constexpr uint32_t kFrequencyMax = 100000;
constexpr uint32_t kBufferBytesMin = 4;
constexpr uint32_t kBufferBytesMax = 0x0FFFFFFF;
constexpr uint32_t kBufferDescriptionSize = 20;
// 3D settings: apply now, or at the next commitDeferredSettings.
constexpr int32_t kApplyImmediate = 0;
constexpr int32_t kApplyDeferred = 1;
constexpr float kSpeedOfSound = 343.0f;  // metres a second

// A PCM wave format (WAVEFORMATEX).
struct WaveFormat {
  uint16_t formatTag = 1;
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  uint16_t extraSize = 0;
};

// DSBUFFERDESC: a primary buffer has kBufferPrimary, 0 bytes and no format.
struct BufferDescription {
  uint32_t size = kBufferDescriptionSize;
  uint32_t flags = 0;
  uint32_t bufferBytes = 0;
  uint32_t reserved = 0;
  const WaveFormat* format = nullptr;
};

struct NotifyPosition {
  uint32_t offset = 0;  // byte offset in the buffer
  Event* event = nullptr;
};

struct AudioVector {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  bool operator==(const AudioVector&) const = default;
};

struct Buffer3dSettings {
  AudioVector position;
  AudioVector velocity;  // units a second
  float minDistance = 1.0f;
  float maxDistance = 1.0e9f;
  int32_t coneOutsideVolume = 0;  // recorded; the cones are whole spheres
  bool operator==(const Buffer3dSettings&) const = default;
};

struct ListenerSettings {
  AudioVector position;
  AudioVector velocity;
  AudioVector front{0.0f, 0.0f, 1.0f};
  AudioVector top{0.0f, 1.0f, 0.0f};
  float distanceFactor = 1.0f;
  float rolloffFactor = 1.0f;
  float dopplerFactor = 1.0f;
  bool operator==(const ListenerSettings&) const = default;
};

// The calls a test can make fail (injectResult).
enum class AudioCall : int32_t {
  Enumerate,
  CreateDevice,
  SetCooperativeLevel,
  GetCaps,
  CreateBuffer,
  DuplicateBuffer,
  SetFormat,
  SetVolume,
  SetPan,
  Lock,
  Unlock,
  Play,
  Stop,
  GetStatus,
  GetCurrentPosition,
  SetCurrentPosition,
  Restore,
  QueryInterface,
  SetNotificationPositions,
  Count,
};

class SoundBuffer;  // opaque; made and freed by the service

// One notification that the mixer fired.
struct FiredNotification {
  const SoundBuffer* buffer = nullptr;
  uint32_t offset = 0;
  Event* event = nullptr;
  // Output frames into the mix call at which the cursor passed it.
  uint32_t frame = 0;
};

class Audio {
 public:
  Audio();
  virtual ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // --- The game's side, as DirectSound.
  // DirectSoundEnumerate: *drivers receives how many devices there are.
  int32_t enumerate(int32_t* drivers);
  // DirectSoundCreate: opens the platform's device; kSoundNoDriver when none.
  int32_t createDevice();
  // Releases the device and every buffer, listener and setting with it.
  void releaseDevice();
  bool hasDevice() const;
  int32_t setCooperativeLevel(int32_t level);
  // DSCAPS_PRIMARY* flags of the device.
  int32_t getCaps(uint32_t* flags);
  int32_t createBuffer(const BufferDescription& description, SoundBuffer** buffer);
  int32_t duplicateBuffer(SoundBuffer* original, SoundBuffer** duplicate);
  // Null is ignored. Releasing the primary buffer drops the listener too.
  void releaseBuffer(SoundBuffer* buffer);
  // The primary buffer's format (needs kLevelPriority or more).
  int32_t setFormat(SoundBuffer* primary, const WaveFormat& format);
  int32_t getFormat(SoundBuffer* buffer, WaveFormat* format);
  int32_t setVolume(SoundBuffer* buffer, int32_t hundredthsDb);
  int32_t getVolume(SoundBuffer* buffer, int32_t* hundredthsDb);
  int32_t setPan(SoundBuffer* buffer, int32_t pan);
  int32_t getPan(SoundBuffer* buffer, int32_t* pan);
  // Regions of bytes starting at offset (kLockEntireBuffer: all of it);
  // *second is null when the range does not wrap.
  int32_t lock(SoundBuffer* buffer, uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes,
               void** second, uint32_t* secondBytes, uint32_t flags);
  // The regions as lock gave them, with the bytes written in each.
  int32_t unlock(SoundBuffer* buffer, void* first, uint32_t firstBytes, void* second, uint32_t secondBytes);
  int32_t play(SoundBuffer* buffer, uint32_t flags);
  int32_t stop(SoundBuffer* buffer);
  int32_t getStatus(SoundBuffer* buffer, uint32_t* status);
  // Byte offsets; the write cursor is the play cursor (the mixer reads the
  // buffer as it plays it).
  int32_t getCurrentPosition(SoundBuffer* buffer, uint32_t* play, uint32_t* write);
  int32_t setCurrentPosition(SoundBuffer* buffer, uint32_t offset);
  // Gives a lost buffer its memory back (silence) and ends the loss of
  // every buffer that shares it.
  int32_t restore(SoundBuffer* buffer);
  // IDirectSoundNotify: kSoundNoInterface without kBufferCtrlPositionNotify.
  int32_t queryNotify(SoundBuffer* buffer);
  // Replaces the buffer's notification positions (only while stopped;
  // offsets inside the buffer, events not null).
  int32_t setNotificationPositions(SoundBuffer* buffer, const NotifyPosition* positions, int32_t count);

  // IDirectSound3DBuffer: kSoundNoInterface without kBufferCtrl3d.
  int32_t query3d(SoundBuffer* buffer);
  int32_t set3dPosition(SoundBuffer* buffer, const AudioVector& position, int32_t apply);
  int32_t set3dVelocity(SoundBuffer* buffer, const AudioVector& velocity, int32_t apply);
  int32_t set3dMinDistance(SoundBuffer* buffer, float distance, int32_t apply);
  int32_t set3dMaxDistance(SoundBuffer* buffer, float distance, int32_t apply);
  int32_t set3dConeOutsideVolume(SoundBuffer* buffer, int32_t volume, int32_t apply);

  // IDirectSound3DListener of the primary buffer: kSoundNoInterface
  // unless it was made with kBufferCtrl3d.
  int32_t queryListener(SoundBuffer* primary);
  int32_t setListenerPosition(const AudioVector& position, int32_t apply);
  int32_t setListenerVelocity(const AudioVector& velocity, int32_t apply);
  int32_t setListenerOrientation(const AudioVector& front, const AudioVector& top, int32_t apply);
  int32_t setDistanceFactor(float factor, int32_t apply);
  int32_t setRolloffFactor(float factor, int32_t apply);
  int32_t setDopplerFactor(float factor, int32_t apply);
  // Every pending 3D setting (buffers and listener) becomes the mixed one.
  int32_t commitDeferredSettings();

  // --- Reading back (tests and tools).
  // False for a buffer without 3D control.
  bool get3dSettings(SoundBuffer* buffer, Buffer3dSettings* mixed, Buffer3dSettings* pending);
  ListenerSettings listenerSettings(bool pending);
  // Frames a second of the mixed output (0 without a device).
  int32_t outputRate() const;
  // Secondary buffers made and not released.
  int32_t bufferCount() const;

  // --- Tests.
  // The next such call answers the result and does nothing.
  void injectResult(AudioCall call, int32_t result);
  // Every secondary buffer's memory is lost (stopped, see above).
  void loseBuffers();
  // The device's DSCAPS_PRIMARY* flags (kCapsAll until set).
  void setCaps(uint32_t flags);

 protected:
  // The platform's device: open it and answer its rate (8000 to 192000
  // frames a second, 16-bit stereo); false when there is none.
  virtual bool openDevice(int32_t* outputRate) = 0;
  // Stops the mixing for good before it returns.
  virtual void closeDevice() = 0;
  // Before a call that reads play state (status, position): a device that
  // mixes on demand catches up here. Any thread; must not block.
  virtual void beforeReadingPlayState() {}
  // After a pass of mixing set these events (in the order given). On the
  // mixing thread, with no lock of the service held: an event is only as
  // safe to touch as its owner keeps it (owners free an event after they
  // released its buffer).
  virtual void notificationsFired(const FiredNotification* fired, int32_t count) {
    (void)fired;
    (void)count;
  }

  // The platforms' side: mixes frames of interleaved 16-bit stereo at the
  // output rate into out (silence without a device). One thread at a time;
  // it allocates nothing unless a tap is on.
  void mix(int16_t* out, int32_t frames);
  // Records the bytes the buffer's play cursor passes from now on (for the
  // headless platform's tests; a tap allocates as it grows).
  void setTap(SoundBuffer* buffer, bool on);
  std::vector<uint8_t> tapped(SoundBuffer* buffer);

 private:
  struct State;
  State* state_;
};

// The current platform's audio device.
Audio& audio();

}  // namespace host
