/*
 * Runs rocks and wreckage that fly by themselves, with their memory taken from a block pool that
 * must be installed before the first one is made. alter decides in each step whether the object
 * ends, by its timer or by coming to rest; if it does, a managed object first goes to the release
 * hook and alter answers false without moving it. Otherwise it is turned and passed on to
 * SpaceObject::alter.
 */
#include "game/flight/FieldObject.h"

#include "engine/engine/MemoryBlockManager.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Random.h"
#include "game/flight/FlightObjectType.h"

namespace {

// The object's size rounded up to 8 (the design's block was 304 bytes of
// 32-bit fields).
constexpr int32_t kBlockSize = int32_t((sizeof(FieldObject) + 7) & ~size_t(7));
static_assert(kBlockSize % 8 == 0 && size_t(kBlockSize) >= sizeof(FieldObject));

constinit MemoryBlockManager* pool = nullptr;
using ReleaseHook = void (*)(FieldObject* object);
// Kept apart from the pool: removePool does not clear it.
constinit ReleaseHook releaseHook = nullptr;

}  // namespace

void FieldObject::installPool() {
  if (pool != nullptr) return;
  pool = new (MM_HERE) MemoryBlockManager(kPoolName, kBlockSize, kBlocksPerChunk, kInitialChunks, kMaxChunks, 0);
}

void FieldObject::removePool() {
  delete pool;
  pool = nullptr;
}

bool FieldObject::poolInstalled() { return pool != nullptr; }

int32_t FieldObject::poolUsedCount() { return pool != nullptr ? pool->getUsedCount() : 0; }

bool FieldObject::hasRoom() { return pool != nullptr && pool->getUsedCount() < kBlocksPerChunk * kMaxChunks; }

void FieldObject::setReleaseHook(void (*release)(FieldObject* object)) { releaseHook = release; }

void* FieldObject::operator new(size_t size) noexcept {
  if (pool == nullptr || size > size_t(pool->getBlockSize())) {
    Fatal("FieldObject::operator new - no pool for %d bytes", int(size));
    return nullptr;
  }
  return pool->alloc();
}

void FieldObject::operator delete(void* block) {
  if (block != nullptr && pool != nullptr) pool->free(block);
}

FieldObject::FieldObject(bool isManaged, bool isTimed)
    : SpaceObject(OBJECT_FIELD, nullptr), managed(isManaged ? 1 : 0), timed(isTimed ? 1 : 0) {
  // The remainder spreads the lifetimes over whole seconds: a draw of 47 gives 47 % 20 + 5 = 12
  // seconds.
  if (timed) lifeTimer.period = float(randomNumber() % kLifetimeSpread + kMinLifetime);
}

FieldObject::~FieldObject() = default;

Object* FieldObject::asType(int32_t code) { return code == OBJECT_FIELD ? this : SpaceObject::asType(code); }

bool FieldObject::alter(float dt) {
  if (timed) {
    lifeTimer.elapsed += dt;
    if (lifeTimer.elapsed >= lifeTimer.period) {
      lifeTimer.elapsed = 0.0f;
      // The hook still sees the complete object, with its transform and spin, because it runs
      // before alter reports the end.
      if (managed && releaseHook != nullptr) releaseHook(this);
      return false;
    }
  } else {
    const Vector& velocity = getVelocity();
    // Rest means exactly zero on all three axes; the slightest drift keeps the object flying.
    if (velocity.x == 0.0f && velocity.y == 0.0f && velocity.z == 0.0f && hitPoints != 0.0f) {
      if (managed && releaseHook != nullptr) releaseHook(this);
      return false;
    }
  }
  // The rates are angles per step and are not multiplied by dt, so spin speed follows the step
  // rate.
  yaw(spinYaw);
  pitch(spinPitch);
  roll(spinRoll);
  return SpaceObject::alter(dt);
}
