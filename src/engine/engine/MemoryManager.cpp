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

bool inHeapRange(const void* pointer) {
  const uint8_t* range = heapRange.load(std::memory_order_acquire);
  const auto address = reinterpret_cast<uintptr_t>(pointer);
  const auto begin = reinterpret_cast<uintptr_t>(range);
  return range && address - begin < MemoryManager::kHeapSize;
}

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

// Small blocks that a thread frees wait in stacks of its own, one per size
// class, and serve that thread's next requests of their size without taking
// the heap lock. The stacks hold the blocks' addresses rather than links
// inside the blocks, so taking one reads no block memory. A stack that runs
// empty takes kRefill blocks at once; one that is full gives the older half
// back. The depth takes a batch of a thousand mixed small blocks freed
// together (some sixty a class) without falling back to the lock.
//
// The memory bound: a thread's cache holds at most kCacheClasses x
// kCacheDepth blocks of at most kCachedSize bytes (16 x 128 x 256 bytes =
// 512 KB of the heap), plus its own table of 16 KB of thread-local storage.
// A failed allocation returns the calling thread's cache to the heap before
// its retry, and a thread's cache goes back when the thread ends.
constexpr size_t kCachedSize = 256;
constexpr int kCacheClasses = static_cast<int>(kCachedSize / PrivateHeap::kAlignment);
constexpr int kCacheDepth = 128;
constexpr int kRefill = 32;
static_assert(kRefill <= kCacheDepth);

struct ThreadCache {
  // The heap generation the stacks belong to. Only a cache in use (armed
  // and not closed) carries the current one: then the fast paths need no
  // other test. Generation 0 is never a heap's.
  uint32_t generation;
  bool closed;  // the thread is ending: no more caching
  bool armed;   // the flusher is registered
  uint16_t counts[kCacheClasses];
  void* blocks[kCacheClasses][kCacheDepth];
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

bool cacheCurrent(const ThreadCache& cache) {
  return cache.generation == heapGeneration.load(std::memory_order_acquire);
}

// Under the heap lock: gives back the oldest blocks of class k until `keep`
// are left.
void flushClass(ThreadCache& cache, int k, int keep) {
  const int count = cache.counts[k];
  if (count <= keep) return;
  const int leaving = count - keep;
  for (int i = 0; i < leaving; ++i) heap.release(cache.blocks[k][i]);
  for (int i = 0; i < keep; ++i) cache.blocks[k][i] = cache.blocks[k][leaving + i];
  cache.counts[k] = static_cast<uint16_t>(keep);
}

// Under the heap lock.
void flushCache(ThreadCache& cache) {
  if (!cacheCurrent(cache)) return;
  for (int k = 0; k < kCacheClasses; ++k) flushClass(cache, k, 0);
}

struct CacheFlusher {
  bool armed = false;
  ~CacheFlusher() {
    if (!armed) return;
    ThreadCache& cache = threadCache;
    HeapGuard guard;
    if (heapInstalled.load(std::memory_order_relaxed)) flushCache(cache);
    cache.closed = true;
    cache.generation = 0;
  }
};

thread_local CacheFlusher cacheFlusher;

// False when this thread may not cache (it is ending, or the heap is not
// installed). A cache left from an earlier heap is dropped: its blocks went
// with that heap.
bool cacheUsable(ThreadCache& cache) {
  if (cache.closed) return false;
  if (cacheCurrent(cache)) return true;
  if (!cache.armed) {
    cache.armed = true;
    // Thread-local objects are destroyed in the reverse order of their
    // construction, and the flusher needs the lock's own per-thread state:
    // take the lock once so that state exists before the flusher does.
    { HeapGuard guard; }
    // The first touch registers the flusher for this thread's end.
    cacheFlusher.armed = true;
  }
  HeapGuard guard;
  if (!heapInstalled.load(std::memory_order_relaxed)) return false;
  for (uint16_t& count : cache.counts) count = 0;
  cache.generation = heapGeneration.load(std::memory_order_relaxed);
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

[[gnu::noinline]] void* refillAndAllocate(size_t size) {
  ThreadCache& cache = threadCache;
  if (size > kCachedSize || !cacheUsable(cache)) return heapAllocate(size);
  const int k = requestClass(size);
  if (cache.counts[k] == 0) {
    HeapGuard guard;
    if (heapInstalled.load(std::memory_order_relaxed)) {
      const size_t classSize = static_cast<size_t>(k + 1) * PrivateHeap::kAlignment;
      for (int i = 0; i < kRefill; ++i) {
        void* block = heap.allocate(classSize);
        if (!block) break;
        // A block may come out larger than asked and belong to a larger
        // class; one whose class is full goes back.
        const int into = blockClass(PrivateHeap::blockSize(block));
        if (cache.counts[into] == kCacheDepth) {
          heap.release(block);
          break;
        }
        cache.blocks[into][cache.counts[into]++] = block;
      }
    }
  }
  if (cache.counts[k] > 0) return cache.blocks[k][--cache.counts[k]];
  return heapAllocate(size);
}

[[gnu::noinline]] void releaseSlowly(void* pointer) {
  ThreadCache& cache = threadCache;
  const bool installed = heapInstalled.load(std::memory_order_acquire);
  if (installed) {
    const size_t payload = PrivateHeap::blockSize(pointer);
    // No block of the heap is this small: the pointer is left from before a
    // remove and install (a thread's data kept across them), and its
    // memory went with that heap. Nothing to give back.
    if (payload < PrivateHeap::kAlignment) return;
    if (payload <= kCachedSize && cacheUsable(cache)) {
      const int k = blockClass(payload);
      if (cache.counts[k] >= kCacheDepth) {
        HeapGuard guard;
        if (heapInstalled.load(std::memory_order_relaxed)) flushClass(cache, k, kCacheDepth / 2);
      }
      if (cache.counts[k] < kCacheDepth) {
        cache.blocks[k][cache.counts[k]++] = pointer;
        return;
      }
    }
  }
  HeapGuard guard;
  // After remove the blocks are gone with the heap.
  if (heapInstalled.load(std::memory_order_relaxed)) heap.release(pointer);
}

// A cache carries the current generation only while the heap is installed:
// both change together under the heap lock, and a cache takes the
// generation under it.
inline void heapRelease(void* pointer) {
  ThreadCache& cache = threadCache;
  if (cacheCurrent(cache)) {
    const size_t payload = PrivateHeap::blockSize(pointer);
    if (payload - PrivateHeap::kAlignment <= kCachedSize - PrivateHeap::kAlignment) {
      const int k = blockClass(payload);
      if (cache.counts[k] < kCacheDepth) {
        cache.blocks[k][cache.counts[k]++] = pointer;
        return;
      }
    }
  }
  releaseSlowly(pointer);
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
  ThreadCache& cache = threadCache;
  if (size <= kCachedSize && cacheCurrent(cache)) {
    const int k = requestClass(size);
    if (cache.counts[k] > 0) return cache.blocks[k][--cache.counts[k]];
  }
  if (heapInstalled.load(std::memory_order_acquire)) return refillAndAllocate(size);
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
  if (inHeapRange(pointer)) {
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
  return inHeapRange(pointer);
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
