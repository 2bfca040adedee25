// Named pools of fixed-size blocks carved from chunks of the private heap.
// A pooled class routes its class-level new and delete through its pool, so
// creating and destroying an object is a pop or push of the pool's free
// stack, last freed first reused. A pool has no lock of its own: its owner
// serialises access. When full, alloc is a fatal report, or null when the
// caller allows it.
//
// The free blocks' addresses are kept in an array of the pool's own (8 bytes
// a block, taken from the chunk allocator and grown with the pool), not as
// links inside the blocks: handing a block out then reads no block memory,
// so a run of allocations does not wait on one cache miss after another.
//
// Chunks come from the memory manager. The rasterizer plug-in compiles this
// pool in without a memory manager (built with GAME_PLUGIN): it hands its
// service block's allocate and free to setChunkAllocator before it makes a
// pool.
#pragma once

#include <cstddef>
#include <cstdint>

class MemoryBlockManager {
 public:
  using ChunkAllocate = void* (*)(size_t size, const char* file, int line, uint32_t flags);
  using ChunkFree = void (*)(void* pointer, uint32_t unused);

  MemoryBlockManager(const char* name, int32_t blockSize, int32_t blocksPerChunk, int32_t initialChunks,
                     int32_t maxChunks, int32_t shrinkPeriod);
  ~MemoryBlockManager();
  MemoryBlockManager(const MemoryBlockManager&) = delete;
  MemoryBlockManager& operator=(const MemoryBlockManager&) = delete;

  void* alloc(bool mayFail = false) {
#ifndef GAME_HEAP_PASSTHROUGH
    if (freeTop != freeBase) {
      ++usedCount;
      return *--freeTop;
    }
#endif
    return allocSlowly(mayFail);
  }
  void free(void* block) {
#ifndef GAME_HEAP_PASSTHROUGH
    if (block && shrinkPeriod == 0 && freeTop != freeLimit) {
      *freeTop++ = block;
      --usedCount;
      return;
    }
#endif
    freeSlowly(block);
  }

  const char* getName() const { return name; }
  int32_t getUsedCount() const { return usedCount; }
  int32_t getChunkCount() const { return chunkCount; }
  int32_t getBlockSize() const { return blockSize; }

  // Where every pool takes its chunks and chunk records from; set before the
  // first pool is made.
  static void setChunkAllocator(ChunkAllocate allocate, ChunkFree release);

 private:
  struct Chunk {
    uint8_t* memory;
    Chunk* next;
  };

  void* allocSlowly(bool mayFail);
  void freeSlowly(void* block);
  bool grow();
  void compact();

  // The free stack: [freeBase, freeTop) in use, room up to freeLimit (at
  // least one entry for every block of every chunk).
  void** freeTop = nullptr;
  void** freeBase = nullptr;
  void** freeLimit = nullptr;
  // The sanitizer build's list of blocks in use (each its own C-heap block).
  void* freeList = nullptr;
  int32_t usedCount = 0;
  Chunk* chunkList = nullptr;
  int32_t chunkCount = 0;
  int32_t shrinkPeriod = 0;
  int32_t shrinkCounter = 0;
  int32_t blockSize = 0;
  int32_t blocksPerChunk = 0;
  int32_t minChunks = 0;
  int32_t maxChunks = 0;
  const char* name = nullptr;
};
