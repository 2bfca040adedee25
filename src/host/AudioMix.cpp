// The audio service's mixer: every playing buffer resampled (linear
// interpolation) to the output rate, scaled by its volume and pan (or by
// the 3D laws), summed, scaled by the primary buffer's volume and clipped
// to 16 bits. Each pass is at most kPassFrames long and ends early where a
// notification position is passed, so events fire in order and on time.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/Audio.h"
#include "host/AudioState.h"
#include "host/Sync.h"

namespace host {

namespace {

using Guard = std::lock_guard<std::mutex>;

constexpr uint64_t kOne = uint64_t{1} << 32;
constexpr uint64_t kFractionMask = kOne - 1;
// The top 24 bits of a position's fraction, as a float from 0 to 1: a
// signed 32-bit conversion is one instruction, an unsigned 64-bit one is not.
constexpr float kFractionScale = 1.0f / 16777216.0f;
constexpr float kScale16 = 1.0f / 32768.0f;
constexpr float kScale8 = 1.0f / 128.0f;
constexpr float kDopplerMin = 0.5f;
constexpr float kDopplerMax = 2.0f;
constexpr float kCentreTolerance = 1.0e-4f;

struct Vec {
  float x, y, z;
};

Vec vec(const AudioVector& v) { return {v.x, v.y, v.z}; }
Vec sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float length(Vec a) { return std::sqrt(dot(a, a)); }

// The game's pan law: a pan p of -100 to 100 becomes sign(p) x 100 x
// 10^(|p| / 50) hundredths of a decibel taken off the other side (0 for 0).
int32_t panAttenuation(float pan) {
  const float magnitude = std::min(std::fabs(pan), 100.0f);
  if (magnitude == 0.0f) return 0;
  const auto hundredths = static_cast<int32_t>(100.0 * std::pow(10.0, magnitude / 50.0));
  return pan < 0.0f ? -hundredths : hundredths;
}

void panGains(int32_t pan, float gain, float* left, float* right) {
  *left = gain * attenuationGain(-std::max(pan, 0));
  *right = gain * attenuationGain(std::min(pan, 0));
}

// Gains and pitch of a 3D buffer heard by the listener.
void spatialise(const SoundBuffer& buffer, const ListenerSettings& listener, float gain, float* left,
                float* right, double* pitch) {
  const Buffer3dSettings& source = buffer.mixed3d;
  const Vec offset = sub(vec(source.position), vec(listener.position));
  const float distance = length(offset);
  *pitch = 1.0;
  if (!(distance > 0.0f)) {
    *left = gain;
    *right = gain;
    return;
  }
  const float minimum = source.minDistance;
  const float maximum = std::max(source.maxDistance, minimum);
  if ((buffer.flags & kBufferMute3dAtMaxDistance) && distance > maximum) {
    *left = 0.0f;
    *right = 0.0f;
    return;
  }
  const float heard = std::min(distance, maximum);
  if (heard > minimum) {
    const float rolled = minimum + listener.rolloffFactor * (heard - minimum);
    gain *= rolled > 0.0f ? minimum / rolled : 0.0f;
  }
  const Vec direction{offset.x / distance, offset.y / distance, offset.z / distance};
  Vec right3 = cross(vec(listener.top), vec(listener.front));
  const float rightLength = length(right3);
  float side = 0.0f;
  if (rightLength > 0.0f) side = dot(direction, right3) / rightLength;
  // The pan law jumps from 0 to a decibel at the first step off centre:
  // rounding noise of a source straight ahead must not take that step.
  if (std::fabs(side) < kCentreTolerance) side = 0.0f;
  panGains(panAttenuation(100.0f * std::clamp(side, -1.0f, 1.0f)), gain, left, right);

  // Velocities in units a second; the distance factor makes them metres.
  const float scale = listener.dopplerFactor * listener.distanceFactor;
  const float towardSource = dot(vec(listener.velocity), direction) * scale;
  const float awayFromListener = dot(vec(source.velocity), direction) * scale;
  const float numerator = kSpeedOfSound + towardSource;
  const float denominator = kSpeedOfSound + awayFromListener;
  double ratio = denominator > 0.0f ? static_cast<double>(numerator) / denominator : kDopplerMax;
  *pitch = std::clamp(ratio, static_cast<double>(kDopplerMin), static_cast<double>(kDopplerMax));
}

// The unwrapped frame at which the notification is passed next, starting
// from whole frame `at`; 0 when it will not be (a buffer that stops first).
uint64_t crossingFrame(const SoundBuffer& buffer, const NotifyPosition& notify, uint64_t at) {
  const uint64_t frames = buffer.frames;
  uint64_t target = (uint64_t{notify.offset} + buffer.frameBytes - 1) / buffer.frameBytes;
  if (!buffer.looping) return target > at ? target : 0;
  if (target >= frames) target -= frames;
  uint64_t ahead = (target + frames - at % frames) % frames;
  if (ahead == 0) ahead = frames;  // the starting position does not count
  return at + ahead;
}

// Output frames until the source position reaches whole frame `frame`.
uint64_t framesUntil(uint64_t position, uint64_t step, uint64_t frame) {
  const uint64_t target = frame << 32;
  if (target <= position) return 0;
  return (target - position + step - 1) / step;
}

// count frames of the buffer from frame `first` (wrapping when looping,
// silence past the end otherwise) as floats: one per frame, or two for a
// stereo voice; a stereo buffer mixed as mono is averaged.
void convert(const SoundBuffer& buffer, uint64_t first, uint32_t count, bool stereoOut, float* out) {
  const uint8_t* bytes = buffer.data->bytes.data();
  const uint64_t frames = buffer.frames;
  const bool sixteen = buffer.format.bitsPerSample == 16;
  const bool stereoIn = buffer.format.channels == 2;
  const uint32_t perFrame = stereoOut ? 2 : 1;
  uint64_t frame = buffer.looping ? first % frames : first;
  while (count > 0) {
    if (frame >= frames) {
      if (!buffer.looping) {
        std::fill(out, out + size_t{count} * perFrame, 0.0f);
        return;
      }
      frame = 0;
    }
    const auto run = static_cast<uint32_t>(std::min<uint64_t>(count, frames - frame));
    const uint8_t* from = bytes + frame * buffer.frameBytes;
    if (sixteen) {
      int16_t samples[2];
      if (stereoIn && stereoOut) {
        for (uint32_t i = 0; i < run; ++i) {
          std::memcpy(samples, from + 4 * i, 4);
          out[2 * i] = samples[0] * kScale16;
          out[2 * i + 1] = samples[1] * kScale16;
        }
      } else if (stereoIn) {
        for (uint32_t i = 0; i < run; ++i) {
          std::memcpy(samples, from + 4 * i, 4);
          out[i] = (samples[0] + samples[1]) * (0.5f * kScale16);
        }
      } else {
        for (uint32_t i = 0; i < run; ++i) {
          std::memcpy(samples, from + 2 * i, 2);
          out[i] = samples[0] * kScale16;
        }
      }
    } else {
      if (stereoIn && stereoOut) {
        for (uint32_t i = 0; i < 2 * run; ++i) out[i] = (from[i] - 128) * kScale8;
      } else if (stereoIn) {
        for (uint32_t i = 0; i < run; ++i) out[i] = (from[2 * i] + from[2 * i + 1] - 256) * (0.5f * kScale8);
      } else {
        for (uint32_t i = 0; i < run; ++i) out[i] = (from[i] - 128) * kScale8;
      }
    }
    out += size_t{run} * perFrame;
    count -= run;
    frame += run;
  }
}

float fractionOf(uint64_t position) {
  return static_cast<float>(static_cast<int32_t>((position & kFractionMask) >> 8)) * kFractionScale;
}

// Source frames that give PerFrame whole output frames each, at fixed
// weights (a loop that vectorises).
template <int32_t Channels, int32_t PerFrame>
void resampleWhole(const float* source, int32_t frames, float* work) {
  constexpr float kWeight = 1.0f / PerFrame;
  for (int32_t k = 0; k < frames / PerFrame; ++k) {
    for (int32_t c = 0; c < Channels; ++c) {
      const float a = source[k * Channels + c];
      const float d = source[(k + 1) * Channels + c] - a;
      for (int32_t j = 0; j < PerFrame; ++j) work[(k * PerFrame + j) * Channels + c] = a + d * (kWeight * j);
    }
  }
}

// Resamples `frames` output frames of Channels interleaved channels from
// source into work, starting at the fraction of position.
template <int32_t Channels>
void resample(const float* source, uint64_t position, uint64_t step, int32_t frames, float* work) {
  // The game's rates are the output rate over 1, 2 or 4: a pass that starts
  // on a whole source frame takes the fixed weights.
  if ((position & kFractionMask) == 0) {
    if (step == kOne) return resampleWhole<Channels, 1>(source, frames, work);
    if (step == kOne / 2 && frames % 2 == 0) return resampleWhole<Channels, 2>(source, frames, work);
    if (step == kOne / 4 && frames % 4 == 0) return resampleWhole<Channels, 4>(source, frames, work);
  }
  for (int32_t i = 0; i < frames; ++i) {
    const uint64_t at = Channels * (position >> 32);
    const float t = fractionOf(position);
    for (int32_t c = 0; c < Channels; ++c)
      work[Channels * i + c] = source[at + c] + (source[at + Channels + c] - source[at + c]) * t;
    position += step;
  }
}

// Adds one voice's pass to the accumulator: first resampled into `work`
// (the interpolation reads at fractional steps, which does not vectorise in
// general), then scaled and added channel by channel (which does).
void mixVoice(const VoiceSnapshot& voice, const float* source, int32_t frames, float* work, float* accumulator) {
  const float left = voice.gainLeft;
  const float right = voice.gainRight;
  const uint64_t position = voice.position & kFractionMask;
  // Whole blocks of kMixBlock frames: loops of a fixed count vectorise. What a
  // block adds past `frames` lands in the accumulator's unused tail.
  const int32_t blocks = (frames + kMixBlock - 1) / kMixBlock;
  if (voice.stereo) {
    resample<2>(source, position, voice.step, frames, work);
    for (int32_t b = 0; b < blocks; ++b) {
      float* to = accumulator + 2 * kMixBlock * b;
      const float* from = work + 2 * kMixBlock * b;
      for (int32_t i = 0; i < kMixBlock; ++i) {
        to[2 * i] += from[2 * i] * left;
        to[2 * i + 1] += from[2 * i + 1] * right;
      }
    }
    return;
  }
  const float* mono = source;
  if (voice.step != kOne || position != 0) {
    resample<1>(source, position, voice.step, frames, work);
    mono = work;
  }
  for (int32_t b = 0; b < blocks; ++b) {
    float* to = accumulator + 2 * kMixBlock * b;
    const float* from = mono + kMixBlock * b;
    for (int32_t i = 0; i < kMixBlock; ++i) {
      to[2 * i] += from[i] * left;
      to[2 * i + 1] += from[i] * right;
    }
  }
}

// Rounded to the nearest 16-bit sample (ties to even) and clipped. Adding
// 1.5 x 2^23 leaves the rounded integer in the low bits of the float, with
// no call and no branch, so the loop vectorises.
int16_t roundToSample(float value) {
  constexpr float kMagic = 12582912.0f;
  const float rounded = std::clamp(value, -32768.0f, 32767.0f) + kMagic;
  int32_t bits;
  std::memcpy(&bits, &rounded, sizeof bits);
  return static_cast<int16_t>(bits - 0x4B400000);
}

// Floats of source a voice needs for a pass of `frames`.
uint64_t sourceFloats(const VoiceSnapshot& voice, int32_t frames) {
  const uint64_t first = voice.position >> 32;
  const uint64_t last = (voice.position + voice.step * static_cast<uint64_t>(frames)) >> 32;
  return (last - first + 2) * (voice.stereo ? 2 : 1);
}

}  // namespace

void Audio::mix(int16_t* out, int32_t frames) {
  State& s = *state_;
  uint32_t mixed = 0;
  while (frames > 0) {
    int32_t pass = std::min(frames, kPassFrames);
    float master = 1.0f;
    {
      Guard guard(s.lock);
      if (!s.device) {
        std::fill(out, out + 2 * size_t(frames), int16_t{0});
        return;
      }
      master = s.primary ? attenuationGain(s.primary->volume) : 1.0f;
      const ListenerSettings listener = s.mixedListener;
      const double rate = s.outputRate;
      s.voices.clear();
      for (SoundBuffer* buffer : s.buffers) {
        if (!buffer->playing || buffer->data->lost || buffer->frames == 0) continue;
        if (s.voices.size() == static_cast<size_t>(kMaxVoices)) break;
        VoiceSnapshot voice{};
        voice.buffer = buffer;
        voice.serial = buffer->serial;
        voice.generation = buffer->generation;
        voice.position = buffer->position;
        const float gain = attenuationGain(buffer->volume);
        double pitch = 1.0;
        if (buffer->flags & kBufferCtrl3d) {
          spatialise(*buffer, listener, gain, &voice.gainLeft, &voice.gainRight, &pitch);
          voice.stereo = false;
        } else {
          panGains(buffer->pan, gain, &voice.gainLeft, &voice.gainRight);
          voice.stereo = buffer->format.channels == 2;
        }
        const double step = buffer->format.samplesPerSec / rate * pitch;
        voice.step = std::max<uint64_t>(1, static_cast<uint64_t>(step * 4294967296.0 + 0.5));
        voice.silent = voice.gainLeft == 0.0f && voice.gainRight == 0.0f;
        // The pass ends where this voice passes its next notification.
        for (const NotifyPosition& notify : buffer->notifications) {
          const uint64_t frame = crossingFrame(*buffer, notify, voice.position >> 32);
          if (frame == 0) continue;
          const uint64_t until = framesUntil(voice.position, voice.step, frame);
          pass = static_cast<int32_t>(std::clamp<uint64_t>(until, 1, static_cast<uint64_t>(pass)));
        }
        s.voices.push_back(voice);
      }
      // Fit the source copies into the scratch; a voice that still does not
      // fit is held where it is for this pass.
      for (;;) {
        uint64_t needed = 0;
        for (const VoiceSnapshot& voice : s.voices) needed += voice.silent ? 0 : sourceFloats(voice, pass);
        if (needed <= static_cast<uint64_t>(kSourceFloats) || pass == 1) break;
        pass = std::max(1, pass / 2);
      }
      uint64_t used = 0;
      size_t kept = 0;
      for (VoiceSnapshot& voice : s.voices) {
        if (!voice.silent) {
          const uint64_t floats = sourceFloats(voice, pass);
          if (used + floats > static_cast<uint64_t>(kSourceFloats)) continue;
          voice.scratch = static_cast<uint32_t>(used);
          const auto count = static_cast<uint32_t>(floats / (voice.stereo ? 2 : 1));
          convert(*voice.buffer, voice.position >> 32, count, voice.stereo, s.source.data() + used);
          used += floats;
        }
        s.voices[kept++] = voice;
      }
      s.voices.resize(kept);
    }

    float* accumulator = s.accumulator.data();
    const int32_t blockFrames = (pass + kMixBlock - 1) / kMixBlock * kMixBlock;
    std::fill(accumulator, accumulator + 2 * blockFrames, 0.0f);
    for (const VoiceSnapshot& voice : s.voices) {
      if (!voice.silent) mixVoice(voice, s.source.data() + voice.scratch, pass, s.work.data(), accumulator);
    }

    s.fired.clear();
    s.firedAt.clear();
    {
      Guard guard(s.lock);
      size_t index = 0;
      for (const VoiceSnapshot& voice : s.voices) {
        // The buffer may have been released or moved since the first take.
        while (index < s.buffers.size() && s.buffers[index] != voice.buffer) ++index;
        if (index == s.buffers.size()) {
          index = 0;
          continue;
        }
        SoundBuffer& buffer = *voice.buffer;
        if (buffer.serial != voice.serial || buffer.generation != voice.generation || !buffer.playing) continue;
        const uint64_t advanced = voice.position + voice.step * static_cast<uint64_t>(pass);
        const uint64_t from = voice.position >> 32;
        const uint64_t to = advanced >> 32;
        for (const NotifyPosition& notify : buffer.notifications) {
          const uint64_t frame = crossingFrame(buffer, notify, from);
          if (frame == 0 || frame > to) continue;
          if (s.fired.size() == static_cast<size_t>(kMaxFired)) break;
          const uint64_t at = framesUntil(voice.position, voice.step, frame);
          // In the order the cursors passed them.
          size_t slot = s.fired.size();
          while (slot > 0 && s.firedAt[slot - 1] > at) --slot;
          s.fired.insert(s.fired.begin() + static_cast<std::ptrdiff_t>(slot), {&buffer, notify.offset, notify.event, mixed + static_cast<uint32_t>(at)});
          s.firedAt.insert(s.firedAt.begin() + static_cast<std::ptrdiff_t>(slot), at);
        }
        if (buffer.tap) {
          const uint64_t end = buffer.looping ? to : std::min<uint64_t>(to, buffer.frames);
          for (uint64_t frame = from; frame < end; ++frame) {
            const uint8_t* bytes = buffer.data->bytes.data() + (frame % buffer.frames) * buffer.frameBytes;
            buffer.tap->insert(buffer.tap->end(), bytes, bytes + buffer.frameBytes);
          }
        }
        if (!buffer.looping && to >= buffer.frames) {
          buffer.playing = false;
          buffer.position = 0;
        } else {
          buffer.position = buffer.looping ? advanced % (uint64_t{buffer.frames} << 32) : advanced;
        }
      }
      // Under the lock: an owner frees an event only after it released the
      // buffer, which waits for this.
      for (const FiredNotification& fired : s.fired) fired.event->set();
    }

    const float scale = master * 32768.0f;
    for (int32_t i = 0; i < 2 * pass; ++i) out[i] = roundToSample(accumulator[i] * scale);
    if (!s.fired.empty()) notificationsFired(s.fired.data(), static_cast<int32_t>(s.fired.size()));
    out += 2 * pass;
    frames -= pass;
    mixed += static_cast<uint32_t>(pass);
  }
}

}  // namespace host
