/*
 * Plays sounds that have a place in the world and keeps the single listener they are heard from.
 * It has its own pool, limit and active count, so 2D and 3D sounds don't use up each other's room.
 * updatePosition, reached through applyVolume, works out position and velocity and queues them as
 * deferred settings; only the listener's update commits them, so without a listener made current
 * by listen they stay pending. interface3d tells whether the 3D side of a sound or listener is
 * usable, and it guards the later 3D updates.
 */
#include "platform/win95/Sound3D.h"

#include <algorithm>

#include "engine/engine/MemoryBlockManager.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Object.h"
#include "platform/win95/Clock.h"
#include "platform/win95/DirectSound.h"
#include "platform/win95/Sample.h"
#include "platform/win95/SoundManager.h"

namespace {

struct Sound3DClassState {
  MemoryBlockManager* pool = nullptr;
  int32_t limit = 0;
  int32_t active = 0;
  Sound3D* listener = nullptr;
};

constinit Sound3DClassState state3d;

host::AudioVector audioVector(const Vector& v) { return {v.x, v.y, v.z}; }

Vector positionOf(const Object* object) {
  Vector position;
  object->getWorld().getPosition(position);
  return position;
}

// Columns 1 and 2 of the object's world rotation: its y (top) and z
// (front) axes.
Vector yAxisOf(const Object* object) {
  const float* m = object->getWorld().m;
  return Vector(m[1], m[5], m[9]);
}

Vector zAxisOf(const Object* object) {
  const float* m = object->getWorld().m;
  return Vector(m[2], m[6], m[10]);
}

bool sound3dOn() { return DirectSound::primaryExists() && DirectSound::sound3dEnabled(); }

}  // namespace

void Sound3D::install() {
  state3d.pool =
      new (MM_HERE) MemoryBlockManager("Sound3d MBM", static_cast<int32_t>(sizeof(Sound3D)), kPoolBlocks, 1, 1, 0);
  // Builds on any adjustLimit made earlier, as Sound::install does.
  if (platformOptions.useDirectSound3D) state3d.limit = std::max(0, state3d.limit + kLimit);
}

void Sound3D::remove() {
  if (platformOptions.useDirectSound3D) state3d.limit = 0;
  // The listener came from this pool, so it must be deleted while the pool still exists; operator
  // delete frees nothing once the pool is gone.
  if (Sound3D* listener = state3d.listener) {
    listener->interface3d = false;
    delete listener;
    state3d.listener = nullptr;
  }
  delete state3d.pool;
  state3d.pool = nullptr;
}

void Sound3D::adjustLimit(int32_t delta) {
  if (!platformOptions.useDirectSound3D) return;
  state3d.limit = std::max(0, state3d.limit + delta);
}

// Replaces the inherited operator because Sound's blocks are too small for the extra members here.
void* Sound3D::operator new(size_t size) noexcept {
  if (!state3d.pool || size > static_cast<size_t>(state3d.pool->getBlockSize())) {
    Fatal("Sound3D::operator new - no pool for %d bytes", static_cast<int>(size));
    return nullptr;
  }
  return state3d.pool->alloc();
}

void Sound3D::operator delete(void* block) {
  if (block && state3d.pool) state3d.pool->free(block);
}

Sound3D* Sound3D::listener() { return state3d.listener; }

// With 3D sound off, sample and buffer stay null and the constructors stop right after this call.
void Sound3D::takeSample(int32_t sampleNumber, FileType fileType) {
  if (!sound3dOn()) return;
  sample = Sample::get(sampleNumber, fileType, true);
  if (sample && sample->getBuffer()) buffer = DirectSound::duplicateBuffer(sample->getBuffer());
}

// Also used by bufferReplaced, so it sends the stored members and not constructor arguments. The
// changes are deferred and take effect at the listener's next commit.
void Sound3D::sendInitialSettings() {
  host::Audio& device = DirectSound::device();
  device.set3dPosition(buffer, audioVector(position), host::kApplyDeferred);
  device.set3dConeOutsideVolume(buffer, 0, host::kApplyDeferred);
  device.set3dMinDistance(buffer, minDistance, host::kApplyDeferred);
  device.set3dMaxDistance(buffer, maxDistance, host::kApplyDeferred);
}

Sound3D::Sound3D(int32_t sampleNumber, Object* attached, FileType fileType, bool deleteWhenDoneFlag)
    : Sound(kKind3d, deleteWhenDoneFlag) {
  takeSample(sampleNumber, fileType);
  if (!buffer) return;
  object.set(attached);
  // Starting from the object's real place keeps the first updatePosition from taking the distance
  // to the default position for movement.
  if (attached) position = positionOf(attached);
  if (DirectSound::device().query3d(buffer) != host::kSoundOk) {
    Fatal("Sound3D::Sound3D !create a DirectSound3DBuffer (object)");
    return;
  }
  interface3d = true;
  sendInitialSettings();
}

// With no object attached, updatePosition finds the sound where it was and so gives it zero
// velocity.
Sound3D::Sound3D(int32_t sampleNumber, const Vector& at, FileType fileType, bool deleteWhenDoneFlag)
    : Sound(kKind3d, deleteWhenDoneFlag) {
  takeSample(sampleNumber, fileType);
  if (!buffer) return;
  position = at;
  if (DirectSound::device().query3d(buffer) != host::kSoundOk) {
    Fatal("Sound3D::Sound3D !create a DirectSound3DBuffer (vector)");
    return;
  }
  interface3d = true;
  sendInitialSettings();
}

// A listener has no sample and no buffer, so start refuses it; listen is what puts it to use.
Sound3D::Sound3D(Object* listenerObject) : Sound(kKind3d, false), isListener(1) {
  object.set(listenerObject);
  if (listenerObject) position = positionOf(listenerObject);
}

Sound3D* Sound3D::create(int32_t sampleNumber, Object* attached, FileType fileType, bool deleteWhenDone) {
  return new Sound3D(sampleNumber, attached, fileType, deleteWhenDone);
}

Sound3D* Sound3D::createAt(int32_t sampleNumber, const Vector& at, FileType fileType, bool deleteWhenDone) {
  return new Sound3D(sampleNumber, at, fileType, deleteWhenDone);
}

Sound3D* Sound3D::createListenerSound(Object* listenerObject) { return new Sound3D(listenerObject); }

bool Sound3D::playAt(int32_t sampleNumber, const Vector& at, FileType fileType, int32_t priority) {
  Sound3D* sound = createAt(sampleNumber, at, fileType, true);
  if (!sound) return false;
  sound->priority = priority;
  if (!sound->start()) {
    // Only a sound that failed to start is deleted here; one that started is removed when done.
    delete sound;
    return false;
  }
  return true;
}

Sound3D::~Sound3D() {
  // Stopping here, and not leaving it to ~Sound, matters because virtual calls made on the sound
  // still reach Sound3D's overrides; in the base destructor they would reach Sound's and so the 2D
  // count.
  Sound::stop();
  interface3d = false;
  // Clears the slot so that another listener can be installed.
  if (state3d.listener == this) state3d.listener = nullptr;
}

bool Sound3D::canStart() { return state3d.active < state3d.limit; }
void Sound3D::addActive() { ++state3d.active; }
void Sound3D::removeActive() { --state3d.active; }
int32_t Sound3D::getLimit() { return state3d.limit; }
int32_t Sound3D::getActive() { return state3d.active; }

// The position is refreshed on every call, even when the master volume has not changed.
void Sound3D::applyVolume() {
  Sound::applyVolume();
  updatePosition();
}

void Sound3D::updatePosition() {
  const Object* attached = getObject();
  const Vector now = attached ? positionOf(attached) : position;
  // Units a second: the device's Doppler takes velocities per second, and
  // a frame's movement would make the pitch depend on the frame rate.
  const float frameTime = Clock::frameTime();
  // position still holds the place of the previous update, so it may be overwritten only after
  // this. Moving 2 units in a frame of 0.05 seconds gives 40 units a second; a frame time of 0
  // gives no velocity instead of a division by zero.
  const Vector velocity = frameTime > 0.0f ? (now - position) * (1.0f / frameTime) : Vector::zero;
  host::Audio& device = DirectSound::device();
  if (!isListener) {
    if (buffer && interface3d) {
      if (now.x == position.x && now.y == position.y && now.z == position.z) {
        // A sound that has stopped moving must still send its zero velocity, or the device would
        // keep the last one and go on shifting the pitch.
        device.set3dVelocity(buffer, audioVector(velocity), host::kApplyDeferred);
      } else {
        device.set3dPosition(buffer, audioVector(now), host::kApplyDeferred);
        device.set3dVelocity(buffer, audioVector(velocity), host::kApplyDeferred);
      }
    }
    position = now;
    return;
  }
  // Before listen has succeeded there is no device listener, so only the position is tracked.
  if (!interface3d) {
    position = now;
    return;
  }
  // Without an object, front and top keep the values they had.
  if (attached) {
    front = zAxisOf(attached);
    top = yAxisOf(attached);
  }
  device.setListenerPosition(audioVector(now), host::kApplyDeferred);
  device.setListenerVelocity(audioVector(velocity), host::kApplyDeferred);
  device.setListenerOrientation(audioVector(front), audioVector(top), host::kApplyDeferred);
  // Comes after the listener's own settings, so they take effect together with whatever the sounds
  // have queued.
  device.commitDeferredSettings();
  position = now;
}

bool Sound3D::start() {
  if (!sound3dOn() || !buffer) return false;
  const int32_t result = SoundManager::addLive(this);
  // A sound that is still playing counts as success and is not played again, unlike in
  // Sound::start.
  if (result == SoundManager::kStillPlaying) return true;
  if (result != SoundManager::kMadeLive) return false;
  // Queues the current position and velocity before the buffer plays; the volume is sent by
  // playBuffer in any case.
  applyVolume();
  playBuffer();
  return true;
}

// Makes this sound the one listener; a second is refused until the first is deleted. The slot is
// filled only after the device listener exists, so a failure leaves it free for another try.
bool Sound3D::listen() {
  if (!sound3dOn() || !isListener) return false;
  if (state3d.listener) {
    Fatal("Sound::listen player3DListener already exists");
    return false;
  }
  interface3d = DirectSound::createListener();
  if (!interface3d) return false;
  host::Audio& device = DirectSound::device();
  device.setDistanceFactor(1.0f, host::kApplyDeferred);
  device.setRolloffFactor(1.0f, host::kApplyDeferred);
  device.setDopplerFactor(1.0f, host::kApplyDeferred);
  state3d.listener = this;
  // Needs interface3d already set, otherwise it would return early; its commit also applies the
  // three factors queued above.
  updatePosition();
  return true;
}

// The distances are kept even without a buffer, and bufferReplaced sends them again after a
// restore.
void Sound3D::setDistances(float minimum, float maximum) {
  if (isListener) return;
  minDistance = minimum;
  maxDistance = maximum;
  if (!buffer || !interface3d) return;
  DirectSound::device().set3dMinDistance(buffer, minimum, host::kApplyDeferred);
  DirectSound::device().set3dMaxDistance(buffer, maximum, host::kApplyDeferred);
}

// Called by Sound::restoreBuffer once it has a new duplicate, which must be asked for its 3D side
// afresh. If that fails, interface3d turns false and later position updates skip the device.
void Sound3D::bufferReplaced() {
  interface3d = buffer && DirectSound::device().query3d(buffer) == host::kSoundOk;
  if (interface3d) sendInitialSettings();
}
