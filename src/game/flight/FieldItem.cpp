/*
 * Serves the memory of the field records from one fixed-size block pool and derives a record's
 * radius from its appearance. installPool has to run before the first new, and removePool only
 * after the last record is deleted, since a later delete finds no pool and does nothing.
 */
#include "game/flight/FieldItem.h"

#include "engine/engine/MemoryBlockManager.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Appearance.h"
#include "engine/graphics/ExtentTree.h"

namespace {

// The record's size rounded up to 8 (the design's block was 88 bytes of
// 32-bit fields).
constexpr int32_t kBlockSize = int32_t((sizeof(FieldItem) + 7) & ~size_t(7));
static_assert(kBlockSize % 8 == 0 && size_t(kBlockSize) >= sizeof(FieldItem));

constinit MemoryBlockManager* pool = nullptr;

}  // namespace

void FieldItem::installPool() {
  if (pool != nullptr) return;
  pool = new (MM_HERE) MemoryBlockManager(kPoolName, kBlockSize, kBlocksPerChunk, kInitialChunks, kMaxChunks, 0);
}

void FieldItem::removePool() {
  delete pool;
  pool = nullptr;
}

bool FieldItem::poolInstalled() { return pool != nullptr; }

int32_t FieldItem::poolUsedCount() { return pool != nullptr ? pool->getUsedCount() : 0; }

bool FieldItem::hasRoom() { return pool != nullptr && pool->getUsedCount() < kCapacity; }

// Being noexcept, a null answer makes the new expression yield null without running the
// constructor. The size test refuses a larger derived class, which would overrun its block.
void* FieldItem::operator new(size_t size) noexcept {
  if (pool == nullptr || size > size_t(pool->getBlockSize())) {
    Fatal("FieldItem::operator new - no pool for %d bytes", int(size));
    return nullptr;
  }
  return pool->alloc();
}

void FieldItem::operator delete(void* block) {
  if (block != nullptr && pool != nullptr) pool->free(block);
}

float FieldItem::getRadius() const {
  ExtentTree* extents = appearance != nullptr ? appearance->getExtents() : nullptr;
  return extents != nullptr ? extents->radius : 0.0f;
}
