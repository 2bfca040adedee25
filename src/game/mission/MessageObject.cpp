/*
 * Keeps messages in equal blocks of one shared pool and copies them field by field. installPool
 * must come before the first new, and removePool after the last delete; clone uses the class's
 * operator new, so a copy takes a pool block too.
 */
#include "game/mission/MessageObject.h"

#include "engine/engine/MemoryBlockManager.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"

namespace {

constinit MemoryBlockManager* pool = nullptr;

// Pool blocks are the record rounded up to 8 bytes.
constexpr int32_t kBlockSize = int32_t((sizeof(MessageObject) + 7) / 8 * 8);

}  // namespace

MessageObject::MessageObject() : sender(nullptr), target(nullptr) {}

MessageObject::~MessageObject() = default;

void MessageObject::copyFrom(const MessageObject& other) {
  mediaType = other.mediaType;
  commNumber = other.commNumber;
  voice = other.voice;
  priority = other.priority;
  duration = other.duration;
  filter = other.filter;
  category = other.category;
  parameter = other.parameter;
  range = other.range;
  cancelled = other.cancelled;
  startTime = other.startTime;
  sender.set(other.sender.get());
  target.set(other.target.get());
}

MessageObject* MessageObject::clone() const {
  auto* copy = new MessageObject;
  // operator new is noexcept, so a null from it skips the constructor and arrives here as a null
  // copy.
  if (copy != nullptr) copy->copyFrom(*this);
  return copy;
}

void* MessageObject::operator new(size_t size) noexcept {
  if (pool == nullptr || size > size_t(pool->getBlockSize())) {
    Fatal("MessageObject::operator new - no pool for %d bytes\n", int(size));
    return nullptr;
  }
  return pool->alloc(false);
}

void MessageObject::operator delete(void* block) {
  // Once the pool is gone its blocks are not handed back to anything.
  if (block != nullptr && pool != nullptr) pool->free(block);
}

void MessageObject::installPool() {
  // A second call keeps the existing pool and the messages in it.
  if (pool == nullptr) pool = new (MM_HERE) MemoryBlockManager(kPoolName, kBlockSize, kBlocksPerChunk, 1, kMaxChunks, 0);
}

void MessageObject::removePool() {
  delete pool;
  pool = nullptr;
}

int32_t MessageObject::poolUsedCount() { return pool != nullptr ? pool->getUsedCount() : 0; }
