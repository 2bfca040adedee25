/*
 * Plays 2D sounds, each on its own duplicate of a sample's device buffer, and supplies the base
 * behaviour of the derived sounds. The pool, limit, active count, master volume and range are
 * shared through soundState. start puts the sound on the sound manager's live list, then sends its
 * volume and plays it; stop and the destructor halt it and take it off again. Play, stop and
 * status calls go through callBuffer, which rebuilds a lost buffer and tries once more. install
 * must come before the first sound is made, and the sounds must be gone before remove deletes the
 * pool.
 */
#include "platform/win95/Sound.h"

#include <algorithm>
#include <cmath>

#include "engine/engine/MemoryBlockManager.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Object.h"
#include "platform/win95/DirectSound.h"
#include "platform/win95/Sample.h"
#include "platform/win95/Sound3D.h"
#include "platform/win95/SoundManager.h"

namespace {

// One set of values for the whole class. minimumVolume is the floor for the master volume as well
// as for each sound's own volume.
struct SoundClassState {
  MemoryBlockManager* pool = nullptr;
  int32_t limit = 0;
  int32_t active = 0;
  float masterVolume = Sound::kFullVolume;
  bool masterChanged = false;
  float range = Sound::kDefaultRange;
  float minimumVolume = 0.0f;
};

constinit SoundClassState soundState;

Vector positionOf(const Object* object) {
  Vector position;
  object->getWorld().getPosition(position);
  return position;
}

// The object's own x axis: the first column of its world rotation.
Vector xAxisOf(const Object* object) {
  const float* m = object->getWorld().m;
  return Vector(m[0], m[4], m[8]);
}

}  // namespace

void Sound::install() {
  soundState.pool = new (MM_HERE) MemoryBlockManager("Sound MBM", static_cast<int32_t>(sizeof(Sound)), kPoolBlocks, 1, 1, 0);
  // Adds to the limit instead of setting it, so an adjustLimit(2) made earlier gives 10, not 8.
  // Without DirectSound the limit stays 0 and canStart refuses.
  if (platformOptions.useDirectSound) soundState.limit = std::max(0, soundState.limit + kLimit);
  soundState.masterChanged = false;
}

void Sound::remove() {
  if (platformOptions.useDirectSound) soundState.limit = 0;
  delete soundState.pool;
  soundState.pool = nullptr;
}

void Sound::adjustLimit(int32_t delta) {
  if (!platformOptions.useDirectSound) return;
  // What is cut off at 0 is not remembered: from 8, a change of -10 gives 0, and +10 afterwards
  // gives 10, not 8.
  soundState.limit = std::max(0, soundState.limit + delta);
}

// Being noexcept, a null result makes the new expression yield null without running the
// constructor, which is why play and playAt test for it. The size check catches a larger derived
// class that inherits this operator, since the blocks are cut to sizeof(Sound).
void* Sound::operator new(size_t size) noexcept {
  if (!soundState.pool || size > static_cast<size_t>(soundState.pool->getBlockSize())) {
    Fatal("Sound::operator new - no pool for %d bytes", static_cast<int>(size));
    return nullptr;
  }
  return soundState.pool->alloc();
}

void Sound::operator delete(void* block) {
  if (block && soundState.pool) soundState.pool->free(block);
}

int32_t Sound::pooledCount() { return soundState.pool ? soundState.pool->getUsedCount() : 0; }

// Only records the new level and raises the flag; sounds already playing take it up when
// applyVolume is next called on them.
void Sound::setGlobalVolume(float newVolume) {
  if (!DirectSound::primaryExists()) return;
  soundState.masterVolume = std::clamp(newVolume, soundState.minimumVolume, kFullVolume);
  soundState.masterChanged = true;
}

float Sound::getGlobalVolume() { return soundState.masterVolume; }
bool Sound::masterVolumeChanged() { return soundState.masterChanged; }
void Sound::clearMasterVolumeChanged() { soundState.masterChanged = false; }
void Sound::setRange(float range) { soundState.range = range; }
float Sound::getRange() { return soundState.range; }

int32_t Sound::panToDevice(float value) {
  const float magnitude = std::min(std::fabs(value), kFullPan);
  // Zero has to be caught here because the power law would give 100 for it. The law therefore
  // jumps at the centre: the smallest pan gives about 100, 50 gives 1000, -50 gives -1000 and 100
  // gives 10000.
  if (magnitude == 0.0f) return 0;
  const auto hundredths = static_cast<int32_t>(100.0 * std::pow(10.0, static_cast<double>(magnitude) / 50.0));
  return value < 0.0f ? -hundredths : hundredths;
}

float Sound::volumeAtDistance(float distance) {
  const float range = soundState.range;
  // With a range of 4000, a source 1000 away gets 75. The range > 0 test keeps a range of 0 from
  // dividing by zero when both objects stand at one spot.
  const float level = distance <= range && range > 0.0f ? kFullVolume * (1.0f - distance / range) : 0.0f;
  return std::clamp(level, soundState.minimumVolume, kFullVolume);
}

// Without a primary buffer, sample and buffer stay null and the sound exists but can't start. The
// sample obtained here is handed back by the destructor.
Sound::Sound(int32_t sampleNumber, FileType fileType, bool deleteWhenDoneFlag)
    : deleteWhenDone(deleteWhenDoneFlag ? 1 : 0) {
  if (!DirectSound::primaryExists()) return;
  sample = Sample::get(sampleNumber, fileType, false);
  // A sample with cue points streams from its data and has no buffer to
  // duplicate.
  if (sample && sample->getBuffer()) buffer = DirectSound::duplicateBuffer(sample->getBuffer());
}

Sound::Sound(int32_t soundKind, bool deleteWhenDoneFlag) : deleteWhenDone(deleteWhenDoneFlag ? 1 : 0), kind(soundKind) {}

Sound::~Sound() {
  if (buffer && statusPlaying("stop error: ")) {
    callBuffer("stop error: ", [](host::SoundBuffer* b) { return DirectSound::device().stop(b); });
  }
  // Runs for sounds that never started too, as when play deletes one that was refused.
  SoundManager::removeLive(this);
  // The duplicate is released before the sample it was made from.
  DirectSound::device().releaseBuffer(buffer);
  buffer = nullptr;
  Sample::release(sample);
  sample = nullptr;
}

// The call receives the buffer as a parameter and must not capture it, because restoreBuffer
// replaces the pointer between the two attempts. The buffer must not be null on entry. A second
// loss counts as failure.
template <typename Call>
bool Sound::callBuffer(const char* what, Call call) {
  int32_t result = call(buffer);
  if (result == host::kSoundBufferLost) {
    restoreBuffer();
    // If no new buffer could be made, the lost code is kept so that the failure path below reports
    // it.
    result = buffer ? call(buffer) : host::kSoundBufferLost;
    if (result != host::kSoundOk) {
      Fatal("%s%s!restore lost buffer (%d)", kErrorPrefix, what, result);
      return false;
    }
    return true;
  }
  if (result != host::kSoundOk) {
    Fatal("%s%s(%d)", kErrorPrefix, what, result);
    return false;
  }
  return true;
}

// Puts back volume and pan, or the 3D settings, but not the play position or the playing state.
// The buffer may be null afterwards, so callers test it again.
void Sound::restoreBuffer() {
  DirectSound::device().releaseBuffer(buffer);
  buffer = nullptr;
  if (!sample) return;
  sample->restoreLostSurface();
  if (sample->getBuffer()) buffer = DirectSound::duplicateBuffer(sample->getBuffer());
  if (!buffer) return;
  // A fresh duplicate carries the sample's settings, not this sound's.
  sendVolume();
  // A 3D sound has a position in place of a pan, so it sends its own settings again.
  if (kind == kKind3d) {
    static_cast<Sound3D*>(this)->bufferReplaced();
  } else if (pan != 0.0f) {
    DirectSound::device().setPan(buffer, panToDevice(pan));
  }
}

// False means either not playing or that the status could not be read.
bool Sound::statusPlaying(const char* what) {
  uint32_t status = 0;
  if (!callBuffer(what, [&status](host::SoundBuffer* b) { return DirectSound::device().getStatus(b, &status); }))
    return false;
  return (status & (host::kStatusPlaying | host::kStatusLooping)) != 0;
}

// Does nothing unless the master volume changed, since a sound's own changes are sent at once by
// setVolume.
void Sound::applyVolume() {
  if (soundState.masterChanged && buffer) sendVolume();
}

// Strictly below the limit: with 8, a sound may start while 7 are active but not while 8 are.
bool Sound::canStart() { return soundState.active < soundState.limit; }
void Sound::addActive() { ++soundState.active; }
void Sound::removeActive() { --soundState.active; }
int32_t Sound::getLimit() { return soundState.limit; }
int32_t Sound::getActive() { return soundState.active; }

// On false the sound still belongs to the caller, and the device has not been told to play it.
bool Sound::start() {
  if (!DirectSound::primaryExists() || !buffer) return false;
  if (SoundManager::addLive(this) != SoundManager::kMadeLive) return false;
  playBuffer();
  return true;
}

void Sound::playBuffer() {
  sendVolume();
  // A silent sound is not played, yet it is already live and start still answers true. The test
  // looks at the sound's own volume, so a master volume of 0 does not prevent playing.
  if (volume > 0.0f) {
    const uint32_t flags = looping ? host::kPlayLooping : 0;
    callBuffer("play error: ", [flags](host::SoundBuffer* b) { return DirectSound::device().play(b, flags); });
  }
}

// Sample and buffer are kept, so the sound can be started again. It leaves the live list even if
// the buffer had already run out.
void Sound::stop() {
  if (buffer && statusPlaying("stop error: ")) {
    callBuffer("stop error: ", [](host::SoundBuffer* b) { return DirectSound::device().stop(b); });
  }
  SoundManager::removeLive(this);
}

bool Sound::stillPlaying() {
  if (!buffer) return false;
  return statusPlaying("stillPlaying 2d error: ");
}

void Sound::setCurPos(uint32_t position) {
  if (!buffer) return;
  int32_t result = DirectSound::device().setCurrentPosition(buffer, position);
  // A lost buffer is restored like any other call's, not fatal.
  if (result == host::kSoundBufferLost) {
    restoreBuffer();
    result = buffer ? DirectSound::device().setCurrentPosition(buffer, position) : host::kSoundBufferLost;
  }
  if (result != host::kSoundOk) Fatal("%ssetCurPos 2d error (%d)", kErrorPrefix, result);
}

void Sound::sendVolume() {
  if (!buffer) return;
  // Both volumes run to 100, so a sound at 80 under a master of 50 is sent as 40.
  const float effective = volume * soundState.masterVolume / kFullVolume;
  DirectSound::device().setVolume(buffer, DirectSound::volumeToAttenuation(effective));
}

void Sound::setVolume(float newVolume) {
  volume = std::clamp(newVolume, soundState.minimumVolume, kFullVolume);
  sendVolume();
}

void Sound::setVolume(const Vector& listener, const Vector& source) {
  const Vector offset = source - listener;
  // The distance is taken once, at this call; a sound whose source moves needs another call.
  setVolume(volumeAtDistance(std::sqrt(offset.lengthSquared())));
}

void Sound::setVolume(Object* listener, Object* source) {
  if (!listener || !source) {
    Fatal("Sound::setVolume p == %p and o == %p", static_cast<void*>(listener), static_cast<void*>(source));
    return;
  }
  setVolume(positionOf(listener), positionOf(source));
}

void Sound::setPan(float newPan) {
  if (kind == kKind3d) {
    Fatal("Sound::setPan cannot set pan on a sound3d");
    return;
  }
  pan = std::clamp(newPan, -kFullPan, kFullPan);
  if (buffer) DirectSound::device().setPan(buffer, panToDevice(pan));
}

void Sound::setPanVolume(Object* listener, Object* source) {
  if (!listener || !source) {
    Fatal("Sound::setPanVolume p == %p and o == %p", static_cast<void*>(listener), static_cast<void*>(source));
    return;
  }
  const Vector offset = positionOf(source) - positionOf(listener);
  const float distance = std::sqrt(offset.lengthSquared());
  setVolume(volumeAtDistance(distance));
  float side = 0.0f;
  // The pan is 100 times the cosine of the angle between the direction to the source and the
  // listener's x axis: straight along that axis gives 100, straight ahead 0, and 45 degrees
  // between them about 71. At distance 0 there is no direction, so the pan stays central.
  if (distance > 0.0f) side = kFullPan * (offset * (1.0f / distance)).dot(xAxisOf(listener));
  setPan(side);
}

// Bypasses the stored volume and the master volume, so the next sendVolume overrides what is set
// here.
void Sound::setBufferVolume(float newVolume) {
  if (buffer) DirectSound::device().setVolume(buffer, DirectSound::volumeToAttenuation(newVolume));
}

int32_t Sound::getSampleNumber() const { return sample ? sample->getNumber() : -1; }

// A sound alone on the list has no neighbours, so the links are not enough and the head must be
// compared as well.
bool Sound::isLive() const { return previous != nullptr || next != nullptr || SoundManager::liveHead() == this; }

bool Sound::play(int32_t sampleNumber, FileType fileType, int32_t priority, float volume, float pan) {
  Sound* sound = new Sound(sampleNumber, fileType, true);
  if (!sound) return false;
  sound->setVolume(volume);
  sound->setPan(pan);
  // Set before start, because the sound manager weighs priorities when it makes room.
  sound->priority = priority;
  if (!sound->start()) {
    // A refused sound is on no list, so it must be deleted here; a started one is left to the
    // sound manager.
    delete sound;
    return false;
  }
  return true;
}

bool Sound::playAt(int32_t sampleNumber, Object* listener, Object* source, int32_t priority, int32_t panAndVolume,
                   FileType fileType) {
  Sound* sound = new Sound(sampleNumber, fileType, true);
  if (!sound) return false;
  if (panAndVolume) {
    sound->setPanVolume(listener, source);
  } else {
    sound->setVolume(listener, source);
    // Without panning, distance still sets the volume, but the sound stays central.
    sound->setPan(0.0f);
  }
  sound->priority = priority;
  if (!sound->start()) {
    delete sound;
    return false;
  }
  return true;
}
