#include "engine/engine/MemoryBlockManager.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/engine/ExitChain.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"

namespace {

#ifndef GAME_PLUGIN
constinit MemoryBlockManager::ChunkAllocate chunkAllocate = &MemoryManager::pluginAlloc;
constinit MemoryBlockManager::ChunkFree chunkFree = &MemoryManager::pluginFree;
#else
constinit MemoryBlockManager::ChunkAllocate chunkAllocate = nullptr;
constinit MemoryBlockManager::ChunkFree chunkFree = nullptr;
#endif

// Blocks are at least a pointer wide (they once held the free list's links;
// pooled records are laid out for that).
constexpr int32_t kMinimumBlockSize = static_cast<int32_t>(sizeof(void*));

#ifdef GAME_HEAP_PASSTHROUGH
// Each block is its own C-heap allocation behind a header that links the
// blocks in use, so that destroying the pool still frees them all, as the
// chunks would. The list's head is kept in freeList, which has no other use
// here.
struct LiveHeader {
  alignas(std::max_align_t) LiveHeader* previous;
  LiveHeader* next;
};

LiveHeader* headerOf(void* block) {
  return reinterpret_cast<LiveHeader*>(static_cast<uint8_t*>(block) - sizeof(LiveHeader));
}
#endif

}  // namespace

void MemoryBlockManager::setChunkAllocator(ChunkAllocate allocate, ChunkFree release) {
  chunkAllocate = allocate;
  chunkFree = release;
}

MemoryBlockManager::MemoryBlockManager(const char* name, int32_t blockSize, int32_t blocksPerChunk,
                                       int32_t initialChunks, int32_t maxChunks, int32_t shrinkPeriod)
    : shrinkPeriod(shrinkPeriod),
      blockSize(blockSize < kMinimumBlockSize ? kMinimumBlockSize : blockSize),
      // An empty chunk would put its own memory on the free list as a block.
      blocksPerChunk(blocksPerChunk < 1 ? 1 : blocksPerChunk),
      minChunks(initialChunks),
      maxChunks(maxChunks),
      name(name) {
  // Stops where growth fails, so a cap below initialChunks cannot hang here.
  while (chunkCount < initialChunks && grow()) {
  }
}

MemoryBlockManager::~MemoryBlockManager() {
  // A fatal exit frees nothing: blocks still in use may be read on the way out.
  if (!ExitChain::isFatal()) {
#ifdef GAME_HEAP_PASSTHROUGH
    while (auto* live = static_cast<LiveHeader*>(freeList)) {
      freeList = live->next;
      std::free(live);
    }
#endif
    while (chunkList) {
      Chunk* chunk = chunkList;
      chunkList = chunk->next;
      chunkFree(chunk->memory, 0);
      chunkFree(chunk, 0);
    }
    if (freeBase) chunkFree(freeBase, 0);
  }
  freeTop = nullptr;
  freeBase = nullptr;
  freeLimit = nullptr;
  freeList = nullptr;
  usedCount = 0;
  chunkList = nullptr;
  chunkCount = 0;
  shrinkPeriod = 0;
  shrinkCounter = 0;
  blockSize = 0;
  blocksPerChunk = 0;
  minChunks = 0;
  maxChunks = 0;
  name = nullptr;
}

bool MemoryBlockManager::grow() {
  if (maxChunks != 0 && chunkCount >= maxChunks) return false;
  void* record = chunkAllocate(sizeof(Chunk), MM_HERE, 0);
  if (!record) return false;
  uint8_t* memory = nullptr;
#ifndef GAME_HEAP_PASSTHROUGH
  memory = static_cast<uint8_t*>(chunkAllocate(static_cast<size_t>(blockSize) * blocksPerChunk, MM_HERE, 0));
  if (!memory) {
    chunkFree(record, 0);
    return false;
  }
  // Room on the stack for every block, the new chunk's included: doubled
  // when it grows, up to the cap.
  const int64_t needed = (static_cast<int64_t>(chunkCount) + 1) * blocksPerChunk;
  const int64_t room = freeLimit - freeBase;
  if (room < needed) {
    int64_t capacity = room * 2 > needed ? room * 2 : needed;
    if (maxChunks != 0 && capacity > static_cast<int64_t>(maxChunks) * blocksPerChunk)
      capacity = static_cast<int64_t>(maxChunks) * blocksPerChunk;
    auto** stack = static_cast<void**>(chunkAllocate(static_cast<size_t>(capacity) * sizeof(void*), MM_HERE, 0));
    if (!stack) {
      chunkFree(memory, 0);
      chunkFree(record, 0);
      return false;
    }
    const ptrdiff_t count = freeTop - freeBase;
    if (count > 0) std::memcpy(stack, freeBase, static_cast<size_t>(count) * sizeof(void*));
    if (freeBase) chunkFree(freeBase, 0);
    freeBase = stack;
    freeTop = stack + count;
    freeLimit = stack + capacity;
  }
  // On top in reverse, so the new chunk hands out its lowest block first and
  // the older free blocks follow its last one.
  for (int32_t index = blocksPerChunk - 1; index >= 0; --index)
    *freeTop++ = memory + static_cast<size_t>(index) * blockSize;
#endif
  chunkList = ::new (record) Chunk{memory, chunkList};
  ++chunkCount;
  return true;
}

void* MemoryBlockManager::allocSlowly(bool mayFail) {
#ifndef GAME_HEAP_PASSTHROUGH
  if (freeTop == freeBase && !grow()) {
    if (!mayFail) Fatal("MemoryBlockManager::alloc full %d/%d", chunkCount, maxChunks);
    return nullptr;
  }
  void* block = *--freeTop;
#else
  // The chunks only count capacity.
  LiveHeader* live = nullptr;
  if (usedCount < chunkCount * blocksPerChunk || grow()) {
    live = static_cast<LiveHeader*>(std::malloc(sizeof(LiveHeader) + static_cast<size_t>(blockSize)));
  }
  if (!live) {
    if (!mayFail) Fatal("MemoryBlockManager::alloc full %d/%d", chunkCount, maxChunks);
    return nullptr;
  }
  live->previous = nullptr;
  live->next = static_cast<LiveHeader*>(freeList);
  if (live->next) live->next->previous = live;
  freeList = live;
  void* block = live + 1;
#endif
  ++usedCount;
  return block;
}

void MemoryBlockManager::freeSlowly(void* block) {
  if (!block) return;
#ifndef GAME_HEAP_PASSTHROUGH
  // More frees than the pool has blocks: a block freed twice. There is no
  // room to record it, and no block to lose by dropping it.
  if (freeTop == freeLimit) return;
  *freeTop++ = block;
#else
  LiveHeader* live = headerOf(block);
  if (live->previous) {
    live->previous->next = live->next;
  } else {
    freeList = live->next;
  }
  if (live->next) live->next->previous = live->previous;
  std::free(live);
#endif
  --usedCount;
  if (shrinkPeriod != 0 && ++shrinkCounter >= shrinkPeriod) {
    shrinkCounter = 0;
    compact();
  }
}

void MemoryBlockManager::compact() {
  Chunk** link = &chunkList;
  while (*link && chunkCount > minChunks) {
    Chunk* chunk = *link;
#ifndef GAME_HEAP_PASSTHROUGH
    const auto begin = reinterpret_cast<uintptr_t>(chunk->memory);
    const uintptr_t end = begin + static_cast<uintptr_t>(blockSize) * blocksPerChunk;
    auto inside = [begin, end](void* block) {
      const auto address = reinterpret_cast<uintptr_t>(block);
      return address >= begin && address < end;
    };
    int32_t freeInside = 0;
    for (void** entry = freeBase; entry != freeTop; ++entry) {
      if (inside(*entry)) ++freeInside;
    }
    if (freeInside != blocksPerChunk) {
      link = &chunk->next;
      continue;
    }
    // Take out exactly this chunk's blocks; the others keep their order.
    void** kept = freeBase;
    for (void** entry = freeBase; entry != freeTop; ++entry) {
      if (!inside(*entry)) *kept++ = *entry;
    }
    freeTop = kept;
#else
    // No block belongs to a chunk here: a chunk goes when the rest still
    // hold every block in use.
    if ((chunkCount - 1) * blocksPerChunk < usedCount) break;
#endif
    *link = chunk->next;
    chunkFree(chunk->memory, 0);
    chunkFree(chunk, 0);
    --chunkCount;
  }
}
