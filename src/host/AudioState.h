// Host-internal: what the audio service keeps for its buffers, and the
// mixer's working memory. Audio.cpp holds the DirectSound calls, AudioMix.cpp
// the mixer; only they include this.
//
// Locking: everything here except the mixer's scratch is guarded by
// State::lock. The mixer takes it twice for each pass: once to copy what it
// will play (the settings and the source frames, converted to float) and
// once to move the play cursors on and collect the notifications; between
// the two it mixes from its copies with no lock held, so a game thread never
// waits for a whole mix. Buffers are freed only under the lock, after they
// leave the table, so the second take finds them there or knows they went.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "host/Audio.h"

namespace host {

// The bytes a buffer and its duplicates share.
struct SoundData {
  std::vector<uint8_t> bytes;
  // What lock hands out and unlock copies back, so that a writer never
  // touches the bytes the mixer copies from. Kept for streaming buffers
  // (notification positions), dropped after the last unlock otherwise.
  std::vector<uint8_t> staging;
  int32_t users = 0;
  int32_t locks = 0;
  bool keepStaging = false;
  bool lost = false;
};

class SoundBuffer {
 public:
  uint64_t serial = 0;
  bool primary = false;
  uint32_t flags = 0;
  WaveFormat format;
  SoundData* data = nullptr;  // null for the primary buffer
  uint32_t frameBytes = 0;
  uint32_t frames = 0;  // whole frames in the buffer

  bool playing = false;
  bool looping = false;
  uint64_t position = 0;  // frames, 32.32 fixed point
  // Changes whenever the play cursor is set from outside (stop, set
  // position, restore), so a mixing pass never writes back a stale cursor.
  uint32_t generation = 0;
  int32_t volume = 0;
  int32_t pan = 0;

  Buffer3dSettings mixed3d;
  Buffer3dSettings pending3d;
  // Sorted by offset.
  std::vector<NotifyPosition> notifications;
  std::vector<uint8_t>* tap = nullptr;
};

// One playing buffer as a mixing pass sees it.
struct VoiceSnapshot {
  SoundBuffer* buffer;
  uint64_t serial;
  uint32_t generation;
  uint64_t position;  // 32.32 frames
  uint64_t step;      // 32.32 source frames per output frame
  float gainLeft;
  float gainRight;
  bool stereo;       // two float channels in the scratch, else one
  bool silent;       // both gains 0: moved on, not mixed
  uint32_t scratch;  // first float in the source scratch
};

struct Audio::State {
  mutable std::mutex lock;
  bool device = false;
  int32_t level = 0;
  uint32_t caps = kCapsAll;
  int32_t outputRate = 0;
  SoundBuffer* primary = nullptr;
  bool listener = false;
  ListenerSettings mixedListener;
  ListenerSettings pendingListener;
  std::vector<SoundBuffer*> buffers;  // every secondary buffer
  uint64_t nextSerial = 1;
  std::vector<int32_t> injected[static_cast<int>(AudioCall::Count)];

  // The mixer's own; sized when the device opens, never grown by a pass.
  std::vector<VoiceSnapshot> voices;
  std::vector<float> source;
  std::vector<float> accumulator;
  std::vector<float> work;  // one voice's pass, resampled
  std::vector<FiredNotification> fired;
  std::vector<uint64_t> firedAt;  // output frame of each fired notification
};

// Mixer limits: voices mixed in one pass (more are held still until one
// ends), output frames per pass, and floats of converted source per pass.
constexpr int32_t kMaxVoices = 256;
constexpr int32_t kPassFrames = 256;
constexpr int32_t kSourceFloats = 1 << 18;
constexpr int32_t kMaxFired = 256;
// Frames the mixer adds in one go (kPassFrames is a multiple of it).
constexpr int32_t kMixBlock = 8;
static_assert(kPassFrames % kMixBlock == 0);

// Gain of a DirectSound volume or attenuation in hundredths of a decibel.
float attenuationGain(int32_t hundredthsDb);

}  // namespace host
