#include "engine/engine/MemoryManager.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/engine/PrivateHeap.h"
#include "engine/engine/Reporters.h"
#include "host/Sync.h"

#ifdef GAME_HEAP_PASSTHROUGH
#include <malloc.h>
#endif

namespace {

constinit std::atomic<bool> heapInstalled{false};

#ifndef GAME_HEAP_PASSTHROUGH

// Reserved at the first install and kept for the whole process: a block that
// is deleted after remove must still be recognised as one of ours.
constinit std::atomic<uint8_t*> heapRange{nullptr};
constinit PrivateHeap heap;
// Counts installs and removes, so that a thread's cache notices that the
// heap its blocks came from is gone.
constinit std::atomic<uint32_t> heapGeneration{0};

host::RecursiveLock& heapLock() {
  // Built in place and never destroyed: frees may arrive from other threads
  // and from static destructors until the process ends.
  alignas(host::RecursiveLock) static unsigned char storage[sizeof(host::RecursiveLock)];
  static host::RecursiveLock* lock = ::new (storage) host::RecursiveLock;
  return *lock;
}

// Holds the heap lock for one short heap call. The holder keeps it for well
// under a microsecond, so a thread that finds it taken asks again a few
// times before it goes to sleep on it.
class HeapGuard {
 public:
  HeapGuard() : lock(heapLock()) {
    for (int attempt = 0; attempt < kSpins; ++attempt) {
      if (lock.tryLock()) return;
    }
    lock.lock();
  }
  ~HeapGuard() { lock.unlock(); }
  HeapGuard(const HeapGuard&) = delete;
  HeapGuard& operator=(const HeapGuard&) = delete;

 private:
  static constexpr int kSpins = 64;
  host::RecursiveLock& lock;
};

// Small blocks that a thread frees wait in lists of its own and serve that
// thread's next requests of their size without taking the heap lock; a list
// that runs empty takes a few blocks at once. A cache holds at most
// kCacheClasses x kCacheDepth blocks of at most kCachedSize bytes: a failed
// allocation returns the calling thread's cache to the heap before its retry,
// and a thread's cache goes back when the thread ends.
constexpr size_t kCachedSize = 256;
constexpr int kCacheClasses = static_cast<int>(kCachedSize / PrivateHeap::kAlignment);
constexpr int kCacheDepth = 128;
constexpr int kRefill = 16;

struct ThreadCache {
  uint32_t generation;  // the heap the lists belong to
  bool closed;          // the thread is ending: no more caching
  bool armed;           // the flusher is registered
  int32_t counts[kCacheClasses];
  void* heads[kCacheClasses];  // each block's first word links the next
};

constinit thread_local ThreadCache threadCache{};

// Class k serves requests of up to (k + 1) x kAlignment bytes.
int requestClass(size_t size) {
  return size == 0 ? 0 : static_cast<int>((size - 1) / PrivateHeap::kAlignment);
}

// A block goes to the largest class it can serve.
int blockClass(size_t payload) {
  const int k = static_cast<int>(payload / PrivateHeap::kAlignment) - 1;
  return k < kCacheClasses ? k : kCacheClasses - 1;
}

void push(ThreadCache& cache, int k, void* block) {
  *static_cast<void**>(block) = cache.heads[k];
  cache.heads[k] = block;
  ++cache.counts[k];
}

void* pop(ThreadCache& cache, int k) {
  void* block = cache.heads[k];
  if (block) {
    cache.heads[k] = *static_cast<void**>(block);
    --cache.counts[k];
  }
  return block;
}

// Under the heap lock.
void flushClass(ThreadCache& cache, int k, int keep) {
  while (cache.counts[k] > keep) heap.release(pop(cache, k));
}

// Under the heap lock.
void flushCache(ThreadCache& cache) {
  if (cache.generation != heapGeneration.load(std::memory_order_relaxed)) return;
  for (int k = 0; k < kCacheClasses; ++k) flushClass(cache, k, 0);
}

struct CacheFlusher {
  bool armed = false;
  ~CacheFlusher() {
    if (!armed) return;
    ThreadCache& cache = threadCache;
    cache.closed = true;
    HeapGuard guard;
    if (heapInstalled.load(std::memory_order_relaxed)) flushCache(cache);
  }
};

thread_local CacheFlusher cacheFlusher;

// False when this thread may not cache (it is ending). A cache left from an
// earlier heap is dropped: its blocks went with that heap.
bool cacheUsable(ThreadCache& cache) {
  if (cache.closed) return false;
  const uint32_t generation = heapGeneration.load(std::memory_order_acquire);
  if (cache.generation != generation) {
    for (int k = 0; k < kCacheClasses; ++k) {
      cache.heads[k] = nullptr;
      cache.counts[k] = 0;
    }
    cache.generation = generation;
  }
  if (!cache.armed) {
    cache.armed = true;
    // Thread-local objects are destroyed in the reverse order of their
    // construction, and the flusher needs the lock's own per-thread state:
    // take the lock once so that state exists before the flusher does.
    { HeapGuard guard; }
    // The first touch registers the flusher for this thread's end.
    cacheFlusher.armed = true;
  }
  return true;
}

void* heapAllocate(size_t size) {
  HeapGuard guard;
  if (!heapInstalled.load(std::memory_order_relaxed)) return nullptr;
  void* pointer = heap.allocate(size);
  if (!pointer) {
    flushCache(threadCache);
    heap.compact();
    pointer = heap.allocate(size);
  }
  return pointer;
}

void* cachedAllocate(size_t size) {
  ThreadCache& cache = threadCache;
  if (size > kCachedSize || !cacheUsable(cache)) return heapAllocate(size);
  const int k = requestClass(size);
  if (!cache.heads[k]) {
    HeapGuard guard;
    if (heapInstalled.load(std::memory_order_relaxed)) {
      const size_t classSize = static_cast<size_t>(k + 1) * PrivateHeap::kAlignment;
      for (int i = 0; i < kRefill; ++i) {
        void* block = heap.allocate(classSize);
        if (!block) break;
        push(cache, blockClass(PrivateHeap::blockSize(block)), block);
      }
    }
  }
  if (void* block = pop(cache, k)) return block;
  return heapAllocate(size);
}

void heapRelease(void* pointer) {
  ThreadCache& cache = threadCache;
  const bool installed = heapInstalled.load(std::memory_order_acquire);
  if (installed) {
    const size_t payload = PrivateHeap::blockSize(pointer);
    if (payload <= kCachedSize && cacheUsable(cache)) {
      const int k = blockClass(payload);
      if (cache.counts[k] >= kCacheDepth) {
        HeapGuard guard;
        if (heapInstalled.load(std::memory_order_relaxed)) flushClass(cache, k, kCacheDepth / 2);
      }
      push(cache, k, pointer);
      return;
    }
  }
  HeapGuard guard;
  // After remove the blocks are gone with the heap.
  if (heapInstalled.load(std::memory_order_relaxed)) heap.release(pointer);
}

#else

// Every block comes from the C heap so that the sanitizer watches each one.
// What alloc hands out is counted as the private heap would count it, so
// that a request beyond its size still fails as it would there.
constinit std::atomic<size_t> bytesInUse{0};
constexpr size_t kCapacity = PrivateHeap::largestBlock(MemoryManager::kHeapSize);

size_t countedSize(void* pointer) {
  return malloc_usable_size(pointer) + PrivateHeap::kOverhead;
}

#endif

// Any allocating entry: the private heap once installed, else the C heap.
void* allocateBlock(size_t size) {
#ifndef GAME_HEAP_PASSTHROUGH
  if (heapInstalled.load(std::memory_order_acquire)) return cachedAllocate(size);
#else
  if (heapInstalled.load(std::memory_order_acquire) && size > kCapacity) return nullptr;
#endif
  return std::malloc(size ? size : 1);
}

// Every freeing entry, and every global operator delete: the address says
// which heap the block came from.
void releaseBlock(void* pointer) {
  if (!pointer) return;
#ifndef GAME_HEAP_PASSTHROUGH
  if (MemoryManager::owns(pointer)) {
    heapRelease(pointer);
    return;
  }
#endif
  std::free(pointer);
}

// The C++ runtime's own allocation, used by the standard library and by
// everything that does not name a source position.
void* runtimeAllocate(size_t size) {
  for (;;) {
    if (void* pointer = std::malloc(size ? size : 1)) return pointer;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void* runtimeAllocateAligned(size_t size, std::align_val_t alignment) {
  const size_t align = static_cast<size_t>(alignment);
  // aligned_alloc wants a whole number of alignments.
  size_t rounded = (size + align - 1) & ~(align - 1);
  if (rounded < size) throw std::bad_alloc();
  if (rounded == 0) rounded = align;
  for (;;) {
    if (void* pointer = std::aligned_alloc(align, rounded)) return pointer;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

// The positional forms never hand null to a constructor.
void* allocateOrFail(size_t size) {
  void* pointer = allocateBlock(size);
  if (!pointer) {
    Fatal("operator new - out of memory (%d bytes)", static_cast<int>(size));
    // Fatal returns while an exit chain runs: the allocation still fails.
    throw std::bad_alloc();
  }
  return pointer;
}

}  // namespace

void MemoryManager::install() {
#ifndef GAME_HEAP_PASSTHROUGH
  HeapGuard guard;
  if (heapInstalled.load(std::memory_order_relaxed)) return;
  uint8_t* range = heapRange.load(std::memory_order_relaxed);
  if (!range) {
    range = static_cast<uint8_t*>(std::aligned_alloc(PrivateHeap::kAlignment, kHeapSize));
    if (!range) {
      Fatal("MemoryManager::install could not create heap.  Out of memory and swap space.");
      return;
    }
    heapRange.store(range, std::memory_order_release);
  }
  heap.init(range, kHeapSize);
  heapGeneration.fetch_add(1, std::memory_order_release);
#else
  bytesInUse.store(0, std::memory_order_relaxed);
#endif
  heapInstalled.store(true, std::memory_order_release);
}

void MemoryManager::remove() {
#ifndef GAME_HEAP_PASSTHROUGH
  HeapGuard guard;
  heapGeneration.fetch_add(1, std::memory_order_release);
#endif
  heapInstalled.store(false, std::memory_order_release);
}

void* MemoryManager::alloc(size_t size, const char*, int) {
#ifdef GAME_HEAP_PASSTHROUGH
  if (heapInstalled.load(std::memory_order_acquire)) {
    const size_t used = bytesInUse.load(std::memory_order_relaxed);
    if (size > kCapacity || used + size + PrivateHeap::kOverhead > kCapacity) return nullptr;
  }
  void* pointer = allocateBlock(size);
  if (pointer) bytesInUse.fetch_add(countedSize(pointer), std::memory_order_relaxed);
  return pointer;
#else
  return allocateBlock(size);
#endif
}

void MemoryManager::free(void* pointer) {
#ifdef GAME_HEAP_PASSTHROUGH
  if (!pointer) return;
  // Blocks that came through operator new were never counted.
  const size_t size = countedSize(pointer);
  size_t used = bytesInUse.load(std::memory_order_relaxed);
  while (!bytesInUse.compare_exchange_weak(used, used > size ? used - size : 0, std::memory_order_relaxed)) {
  }
#endif
  releaseBlock(pointer);
}

void* MemoryManager::pluginAlloc(size_t size, const char* file, int line, uint32_t) {
  return alloc(size, file, line);
}

void MemoryManager::pluginFree(void* pointer, uint32_t) {
  free(pointer);
}

bool MemoryManager::owns(const void* pointer) {
#ifndef GAME_HEAP_PASSTHROUGH
  const uint8_t* range = heapRange.load(std::memory_order_acquire);
  const auto address = reinterpret_cast<uintptr_t>(pointer);
  const auto begin = reinterpret_cast<uintptr_t>(range);
  return range && address >= begin && address - begin < kHeapSize;
#else
  (void)pointer;
  return false;
#endif
}

bool MemoryManager::installed() {
  return heapInstalled.load(std::memory_order_acquire);
}

// Positional forms.

void* operator new(std::size_t size, const char*, int) {
  return allocateOrFail(size);
}

void* operator new[](std::size_t size, const char*, int) {
  return allocateOrFail(size);
}

void operator delete(void* pointer, const char*, int) noexcept {
  releaseBlock(pointer);
}

void operator delete[](void* pointer, const char*, int) noexcept {
  releaseBlock(pointer);
}

// The runtime's forms, replaced so that every delete routes by address.

void* operator new(std::size_t size) {
  return runtimeAllocate(size);
}

void* operator new[](std::size_t size) {
  return runtimeAllocate(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return runtimeAllocate(size);
  } catch (...) {
    return nullptr;
  }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return runtimeAllocate(size);
  } catch (...) {
    return nullptr;
  }
}

void* operator new(std::size_t size, std::align_val_t alignment) {
  return runtimeAllocateAligned(size, alignment);
}

void* operator new[](std::size_t size, std::align_val_t alignment) {
  return runtimeAllocateAligned(size, alignment);
}

void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  try {
    return runtimeAllocateAligned(size, alignment);
  } catch (...) {
    return nullptr;
  }
}

void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  try {
    return runtimeAllocateAligned(size, alignment);
  } catch (...) {
    return nullptr;
  }
}

void operator delete(void* pointer) noexcept {
  releaseBlock(pointer);
}

void operator delete[](void* pointer) noexcept {
  releaseBlock(pointer);
}

void operator delete(void* pointer, std::size_t) noexcept {
  releaseBlock(pointer);
}

void operator delete[](void* pointer, std::size_t) noexcept {
  releaseBlock(pointer);
}

void operator delete(void* pointer, const std::nothrow_t&) noexcept {
  releaseBlock(pointer);
}

void operator delete[](void* pointer, const std::nothrow_t&) noexcept {
  releaseBlock(pointer);
}

void operator delete(void* pointer, std::align_val_t) noexcept {
  releaseBlock(pointer);
}

void operator delete[](void* pointer, std::align_val_t) noexcept {
  releaseBlock(pointer);
}

void operator delete(void* pointer, std::size_t, std::align_val_t) noexcept {
  releaseBlock(pointer);
}

void operator delete[](void* pointer, std::size_t, std::align_val_t) noexcept {
  releaseBlock(pointer);
}

void operator delete(void* pointer, std::align_val_t, const std::nothrow_t&) noexcept {
  releaseBlock(pointer);
}

void operator delete[](void* pointer, std::align_val_t, const std::nothrow_t&) noexcept {
  releaseBlock(pointer);
}
