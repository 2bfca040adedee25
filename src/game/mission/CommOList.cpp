/*
 * Takes recipient nodes from one pool shared by the whole file, so installPool must run before the
 * first node is made, and chains go back before removePool.
 */
#include "game/mission/CommOList.h"

#include "engine/engine/MemoryBlockManager.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"

namespace {

constinit MemoryBlockManager* pool = nullptr;

}  // namespace

// Being noexcept, a null return makes the new expression yield null without running the
// constructor, so callers must check the result.
void* CommOList::operator new(size_t size) noexcept {
  if (pool == nullptr || size > size_t(pool->getBlockSize())) {
    Fatal("CommOList::operator new - no pool for %d bytes\n", int(size));
    return nullptr;
  }
  return pool->alloc(false);
}

void CommOList::operator delete(void* block) {
  if (block != nullptr && pool != nullptr) pool->free(block);
}

void CommOList::installPool() {
  if (pool == nullptr)
    pool = new (MM_HERE) MemoryBlockManager(kPoolName, int32_t(sizeof(CommOList)), kBlocksPerChunk, 1, kMaxChunks, 0);
}

void CommOList::removePool() {
  delete pool;
  pool = nullptr;
}

int32_t CommOList::poolUsedCount() { return pool != nullptr ? pool->getUsedCount() : 0; }

void CommOList::freeChain(CommOList* chain) {
  while (chain != nullptr) {
    // The link is read first because delete hands the node's memory back to the pool.
    CommOList* next = chain->next;
    delete chain;
    chain = next;
  }
}

int32_t CommOList::length(const CommOList* chain) {
  int32_t n = 0;
  for (; chain != nullptr; chain = chain->next) ++n;
  return n;
}
