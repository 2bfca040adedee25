// Locks: the request list, the block cache and the slot table each have a
// lock; where several are held they are taken in that order (fs::close takes
// all three). Only the streamer thread reads the disk and fills the cache,
// under the block lock. The request pool has a lock of its own because
// readers allocate requests and the thread frees them.
//
// The cache never holds more than kBlockCount x kBlockSize bytes (1 MB, plus
// up to one block lost to the alignment), whatever the requests: a run of
// missing blocks read with one system call takes its blocks from the cache
// like a single block does.
//
// A hand-off costs a sleeping thread a wake-up. A reader first watches its
// request for a short while before it sleeps on its event, so that a read
// the thread serves at once costs the reader none. (The thread itself does
// not watch the list: on a busy machine its spinning slowed every reader.)
#include "platform/win95/FileStreamer.h"

#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "engine/engine/ExitChain.h"
#include "engine/engine/MemoryBlockManager.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/PerThreadData.h"
#include "engine/engine/Reporters.h"
#include "host/Files.h"
#include "host/Sync.h"
#include "host/Thread.h"

namespace {

constexpr int32_t kMaxQueuedRequests = 256;
constexpr int32_t kBlocksPerTurn = 8;
constexpr int32_t kRemoveWaitMs = 6000;
constexpr int32_t kRequestsPerChunk = 16;
constexpr int32_t kInitialChunks = 1;
constexpr int32_t kUnlimitedChunks = 0;
constexpr int32_t kMaxFileSize = 0x7fffffff;
// The most blocks one system call reads for a request of priority 0 (the
// others read at most the rest of their turn).
constexpr int32_t kMaxRunBlocks = 32;
static_assert(kMaxRunBlocks <= host::kMaxReadPieces && kBlocksPerTurn <= kMaxRunBlocks);
static_assert(kMaxRunBlocks <= fs::kBlockCount, "a run fits in the cache");
// How long a reader watches its request before sleeping.
constexpr auto kWatchTime = std::chrono::microseconds(50);

struct Slot;

struct Block {
  uint8_t* memory;
  Slot* file;  // null when free
  int32_t start;
  int32_t length;
  uint32_t lastUse;
  Block* next;  // the file's list
  Block* previous;
  Block* newer;  // the use order of the blocks in use
  Block* older;
};

struct Slot {
  int32_t index;
  host::File* handle;  // null when free
  int32_t size;
  Block* first;  // ascending by start
};

struct Request {
  int32_t priority;
  Slot* file;  // null: cancelled
  int32_t count;
  int32_t offset;
  int32_t size;
  uint8_t* buffer;
  int32_t secondSize;
  uint8_t* second;
  host::Event* event;  // null for an asynchronous request
  int32_t delivered;
  Request* next;
  uint32_t finished;  // set (atomically) just before the event, for a watching reader
};

// The whole module, made by install and freed by remove once the thread has
// ended: the locks, the semaphore, the pool and the tables live and die
// together. Only the cache is a block of its own (it is aligned to 4 KB).
struct State {
  uint8_t* cacheMemory = nullptr;
  Block blocks[fs::kBlockCount] = {};
  // The blocks in use, least recently used first: lastUse ascends along the
  // list. The free blocks (lastUse 0) are a set of table indices instead,
  // taken lowest first; so the block to reuse is found without a search.
  Block* oldest = nullptr;
  Block* newest = nullptr;
  uint64_t freeBlocks[fs::kBlockCount / 64] = {};
  Slot slots[fs::kSlotCount] = {};
  host::RecursiveLock poolLock;
  MemoryBlockManager pool{"FileStreamer MBM", static_cast<int32_t>(sizeof(Request)), kRequestsPerChunk,
                          kInitialChunks, kUnlimitedChunks, 0};
  host::RecursiveLock fileTable;
  host::RecursiveLock requestList;
  host::RecursiveLock blockLock;
  host::Semaphore semaphore{0, kMaxQueuedRequests};
  host::Thread* thread = nullptr;
  std::atomic<bool> running{false};
  Request* head = nullptr;
  // The request the thread has taken off the list and not yet put back or
  // finished; fs::close cancels it too (under the request lock).
  Request* serving = nullptr;
  uint32_t useCounter = 0;
  std::atomic<uint32_t> diskReads{0};
  std::atomic<uint32_t> diskCalls{0};
  fs::DiskReadHook diskReadHook = nullptr;  // tests; under the block lock
  void* diskReadContext = nullptr;
};

constinit State* state = nullptr;

void freeState();

// Watches for `done` for a short while without sleeping; true when it came.
template <typename Done>
bool watch(Done done) {
  const auto until = std::chrono::steady_clock::now() + kWatchTime;
  for (;;) {
    for (int i = 0; i < 64; ++i) {
      if (done()) return true;
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#elif defined(__aarch64__)
      asm volatile("yield");
#endif
    }
    if (std::chrono::steady_clock::now() >= until) return false;
  }
}

// Frees the streamer thread's event when the thread returns. A fatal report
// ends the thread in place (host::exitThread) and the event stays, still
// reachable from the sleeping thread.
struct ThreadDataRelease {
  ~ThreadDataRelease() { PerThreadData::destroy(); }
};

bool notInstalled(const char* where) {
  if (state) return false;
  Fatal("PB: %s - FileStreamer not installed", where);
  return true;
}

bool validSlot(int32_t slot) {
  return state && slot >= 0 && slot < fs::kSlotCount && state->slots[slot].handle;
}

// Under the request lock: after every request of equal or smaller priority.
void insertRequest(Request* request) {
  Request** link = &state->head;
  while (*link && (*link)->priority <= request->priority) link = &(*link)->next;
  request->next = *link;
  *link = request;
}

// Under the request lock.
void unlinkRequest(Request* request) {
  for (Request** link = &state->head; *link; link = &(*link)->next) {
    if (*link == request) {
      *link = request->next;
      request->next = nullptr;
      return;
    }
  }
}

void queueRequest(Request* request) {
  {
    host::LockGuard guard(state->requestList);
    insertRequest(request);
  }
  // A full semaphore only loses a wake-up: the thread serves until the list
  // is empty before it waits again.
  state->semaphore.release();
}

void freeToPool(Request* request) {
  host::LockGuard guard(state->poolLock);
  state->pool.free(request);
}

constexpr int32_t kFreeWords = fs::kBlockCount / 64;
static_assert(fs::kBlockCount % 64 == 0);

int32_t indexOf(const Block* block) {
  return static_cast<int32_t>(block - state->blocks);
}

void markFree(Block* block, bool free) {
  const int32_t index = indexOf(block);
  const uint64_t bit = uint64_t{1} << (index % 64);
  if (free)
    state->freeBlocks[index / 64] |= bit;
  else
    state->freeBlocks[index / 64] &= ~bit;
}

// Under the block lock: the block becomes the most recently used.
void touch(Block* block) {
  block->lastUse = ++state->useCounter;
  if (state->newest == block) return;
  // Out of the use list (if in it) ...
  if (block->older || state->oldest == block) {
    if (block->older)
      block->older->newer = block->newer;
    else
      state->oldest = block->newer;
    block->newer->older = block->older;  // not the newest: has a newer one
  }
  // ... and onto its newest end.
  block->older = state->newest;
  block->newer = nullptr;
  if (state->newest)
    state->newest->newer = block;
  else
    state->oldest = block;
  state->newest = block;
}

// Under the block lock: frees a block in use (from its file's list and the
// use order); nothing for a free one.
void unlinkBlock(Block* block) {
  if (!block->file) return;
  if (block->previous)
    block->previous->next = block->next;
  else
    block->file->first = block->next;
  if (block->next) block->next->previous = block->previous;
  if (block->older)
    block->older->newer = block->newer;
  else
    state->oldest = block->newer;
  if (block->newer)
    block->newer->older = block->older;
  else
    state->newest = block->older;
  block->file = nullptr;
  block->next = nullptr;
  block->previous = nullptr;
  block->newer = nullptr;
  block->older = nullptr;
  block->start = 0;
  block->length = 0;
  block->lastUse = 0;
  markFree(block, true);
}

// Under the block lock: the least recently used block (the smallest lastUse;
// among the free ones, whose lastUse is 0, the first in table order), freed
// and taken out of the free set.
Block* takeOldest() {
  for (int32_t word = 0; word < kFreeWords; ++word) {
    if (const uint64_t bits = state->freeBlocks[word]) {
      Block* block = &state->blocks[word * 64 + std::countr_zero(bits)];
      markFree(block, false);
      return block;
    }
  }
  Block* block = state->oldest;
  unlinkBlock(block);
  markFree(block, false);
  return block;
}

// Under the block lock: the cached block of the slot that holds the offset,
// searched from the hint (the block used last in this turn) or the head.
Block* findBlock(Slot* slot, int32_t offset, Block* hint) {
  Block* block = (hint && hint->file == slot && hint->start <= offset) ? hint : slot->first;
  for (; block; block = block->next) {
    if (block->start > offset) return nullptr;
    if (offset < block->start + block->length) {
      touch(block);
      return block;
    }
  }
  return nullptr;
}

// Under the block lock: reads the missing block holding the offset and the
// missing blocks right after it, up to (not including) the byte at `end` and
// at most `most` blocks, from the disk with one system call, each into the
// least recently used cache block at that moment. Answers the first block
// (null when the read failed) and the count of blocks read.
Block* loadBlocks(Slot* slot, int32_t offset, int64_t end, int32_t most, int32_t& loaded) {
  const int32_t start = offset - offset % fs::kBlockSize;
  // Up to the next cached block of the file, the end of the file and `end`.
  Block* after = slot->first;
  while (after && after->start < start) after = after->next;
  int64_t stop = end < slot->size ? end : slot->size;
  if (after && after->start < stop) stop = after->start;
  int32_t count = 1;
  while (count < most && start + static_cast<int64_t>(count) * fs::kBlockSize < stop) ++count;

  Block* run[kMaxRunBlocks];
  host::ReadPiece pieces[kMaxRunBlocks];
  for (int32_t i = 0; i < count; ++i) {
    run[i] = takeOldest();
    pieces[i] = host::ReadPiece{run[i]->memory, static_cast<size_t>(fs::kBlockSize)};
  }
  const int64_t got = host::readFileAtInto(slot->handle, start, pieces, count);
  state->diskCalls.fetch_add(1, std::memory_order_relaxed);
  if (got < 0) {
    const int error = errno;
    state->diskReads.fetch_add(1, std::memory_order_relaxed);
    if (state->diskReadHook) state->diskReadHook(slot->index, state->diskReadContext);
    for (int32_t i = 0; i < count; ++i) markFree(run[i], true);
    Fatal("FileStreamer::read failed %d %d %d", static_cast<int>(got), error, error);
    return nullptr;
  }

  // In place in the file's list, ascending by start; a block that came back
  // short is the file's last, and the blocks after it go back unused.
  Block** link = &slot->first;
  Block* previous = nullptr;
  while (*link && (*link)->start < start) {
    previous = *link;
    link = &(*link)->next;
  }
  loaded = 0;
  for (int32_t i = 0; i < count; ++i) {
    Block* block = run[i];
    const int64_t left = got - static_cast<int64_t>(i) * fs::kBlockSize;
    if (i > 0 && left <= 0) {
      markFree(block, true);
      continue;
    }
    block->start = start + i * fs::kBlockSize;
    block->file = slot;
    block->length = static_cast<int32_t>(left < fs::kBlockSize ? (left > 0 ? left : 0) : fs::kBlockSize);
    touch(block);
    block->next = *link;
    block->previous = previous;
    if (*link) (*link)->previous = block;
    *link = block;
    previous = block;
    link = &block->next;
    ++loaded;
    state->diskReads.fetch_add(1, std::memory_order_relaxed);
    if (state->diskReadHook) state->diskReadHook(slot->index, state->diskReadContext);
  }
  return run[0];
}

// The file offset just past the last byte the request will deliver (just
// past its offset for one with no room: it loads one block).
int64_t deliveryEnd(const Request* request) {
  int64_t room = static_cast<int64_t>(request->size) + request->secondSize;
  if (room > request->count) room = request->count;
  if (room < 1) room = 1;
  return request->offset + room;
}

// One turn of a request; true when it is finished.
bool serve(Request* request) {
  host::LockGuard guard(state->blockLock);
  Slot* slot = request->file;  // read under the block lock: fs::close may have cancelled it
  if (!slot) return true;
  int32_t reads = 0;
  Block* hint = nullptr;
  while (request->count > 0) {
    if (request->priority != 0 && reads >= kBlocksPerTurn) return false;
    if (request->offset < 0 || request->offset >= slot->size) return true;
    Block* block = findBlock(slot, request->offset, hint);
    if (!block) {
      const int32_t most = request->priority != 0 ? kBlocksPerTurn - reads : kMaxRunBlocks;
      int32_t loaded = 0;
      block = loadBlocks(slot, request->offset, deliveryEnd(request), most, loaded);
      if (!block) return true;
      reads += loaded;
    }
    hint = block;

    if (request->size == 0 && request->secondSize > 0) {
      request->buffer = request->second;
      request->size = request->secondSize;
      request->second = nullptr;
      request->secondSize = 0;
    }
    int32_t n = block->start + block->length - request->offset;
    if (n > request->size) n = request->size;
    if (n > request->count) n = request->count;
    if (n <= 0) return true;
    std::memcpy(request->buffer, block->memory + (request->offset - block->start), static_cast<size_t>(n));
    request->buffer += n;
    request->size -= n;
    request->offset += n;
    request->delivered += n;
    request->count -= n;
  }
  return true;
}

}  // namespace

void FileStreamer::install() {
  if (state) {
    // A fatal report that returned (exception exit) stopped the thread and
    // kept the tables for readers still inside fs::read; once that report is
    // over, a new install starts afresh instead of reusing a dead thread.
    if (state->running.load() || ExitChain::isFatal() || !host::waitThread(state->thread, 0)) return;
    freeState();
  }
  state = new (MM_HERE) State;

  const size_t cacheBytes = static_cast<size_t>(fs::kBlockCount) * fs::kBlockSize;
  state->cacheMemory = static_cast<uint8_t*>(MemoryManager::alloc(cacheBytes + fs::kBlockSize - 1, MM_HERE));
  if (!state->cacheMemory) {
    Fatal("FileStreamer::install - out of memory");
    return;
  }
  const auto address = reinterpret_cast<uintptr_t>(state->cacheMemory);
  uint8_t* aligned = state->cacheMemory + ((fs::kBlockSize - address % fs::kBlockSize) % fs::kBlockSize);
  for (int32_t i = 0; i < fs::kBlockCount; ++i) {
    state->blocks[i] = Block{aligned + static_cast<size_t>(i) * fs::kBlockSize, nullptr, 0, 0, 0, nullptr, nullptr,
                             nullptr, nullptr};
  }
  for (uint64_t& word : state->freeBlocks) word = ~uint64_t{0};

  for (int32_t i = 0; i < fs::kSlotCount; ++i) state->slots[i] = Slot{i, nullptr, 0, nullptr};

  ExitChain::add("file streamer", &FileStreamer::remove, true);

  state->running = true;
  state->thread = host::startThread(&fs::thread, nullptr, "file streamer");
  if (!state->thread) {
    Fatal("FileStreamer::install !CreateThread");
    return;
  }
  host::setThreadPriority(state->thread, host::ThreadPriority::TimeCritical);
}

bool FileStreamer::installed() {
  return state != nullptr;
}

void FileStreamer::remove() {
  if (!state) return;
  state->running = false;
  state->semaphore.release();
  if (!host::waitThread(state->thread, kRemoveWaitMs)) {
    // The thread still runs: everything it may touch stays allocated.
    Warning("FileStreamer::remove - thread did not end\n");
    return;
  }
  // On a fatal exit other threads may still be inside fs::read, about to
  // see the thread's end: keep the tables they look at.
  if (ExitChain::isFatal()) return;
  freeState();
}

namespace {

// The thread has ended: everything goes.
void freeState() {
  host::joinThread(state->thread);
  state->thread = nullptr;
  {
    host::LockGuard guard(state->requestList);
    while (Request* request = state->head) {
      state->head = request->next;
      // A synchronous request lives on its reader's stack; its reader sees
      // the thread's end.
      if (!request->event) freeToPool(request);
    }
  }
  for (Slot& slot : state->slots) {
    host::closeFile(slot.handle);
    slot.handle = nullptr;
  }
  MemoryManager::free(state->cacheMemory);
  // The pool, the semaphore and the locks go with the state.
  delete state;
  state = nullptr;
}

}  // namespace

namespace fs {

namespace {

int32_t openHandle(host::File* handle, const char* shownPath) {
  host::LockGuard guard(state->fileTable);
  Slot* slot = nullptr;
  for (Slot& candidate : state->slots) {
    if (!candidate.handle) {
      slot = &candidate;
      break;
    }
  }
  if (!slot) {
    host::closeFile(handle);
    Fatal("FileStreamer::open out of files");
    return -1;
  }
  if (!handle) {
    Fatal("FileStreamer::open failed %s", shownPath);
    return -1;
  }
  const int64_t size = host::fileSize(handle);
  slot->handle = handle;
  slot->size = size > kMaxFileSize ? kMaxFileSize : static_cast<int32_t>(size);
  slot->first = nullptr;
  return slot->index;
}

}  // namespace

int32_t open(const char* path) {
  if (notInstalled("fs::open")) return -1;
  return openHandle(host::openTrustedFile(path), path ? path : "(null)");
}

int32_t open(const char* root, const char* name) {
  if (notInstalled("fs::open")) return -1;
  host::File* handle = host::openDataFile(root, name);
  if (!handle) {
    // The name as the game would have joined it, for the message.
    const char* directory = root ? root : "";
    const size_t length = std::strlen(directory);
    const bool ended = length == 0 || directory[length - 1] == '\\' || directory[length - 1] == '/';
    char shown[512];
    std::snprintf(shown, sizeof shown, "%s%s%s", directory, ended ? "" : "\\", name ? name : "(null)");
    return openHandle(nullptr, shown);
  }
  return openHandle(handle, name);
}

void close(int32_t slot) {
  if (!validSlot(slot)) return;
  host::LockGuard requests(state->requestList);
  host::LockGuard blocks(state->blockLock);
  host::LockGuard files(state->fileTable);
  Slot* target = &state->slots[slot];
  for (Request* request = state->head; request; request = request->next) {
    if (request->file == target) request->file = nullptr;
  }
  if (state->serving && state->serving->file == target) state->serving->file = nullptr;
  while (target->first) unlinkBlock(target->first);
  host::closeFile(target->handle);
  target->handle = nullptr;
  target->size = 0;
}

bool exists(const char* path) {
  return host::trustedFileExists(path);
}

bool exists(const char* root, const char* name) {
  return host::dataFileExists(root, name);
}

int32_t verifyNoFilesOpen() {
  if (!state) return 0;
  host::LockGuard guard(state->fileTable);
  int32_t open = 0;
  for (const Slot& slot : state->slots) {
    if (slot.handle) ++open;
  }
  return open;
}

int32_t size(int32_t slot) {
  return validSlot(slot) ? state->slots[slot].size : 0;
}

int32_t read(int32_t slot, int32_t offset, int32_t count, int32_t priority, void* buffer, int32_t size,
             void* second, int32_t secondSize) {
  if (notInstalled("fs::read")) return 0;
  if (!validSlot(slot)) {
    Fatal("PB: fs::read - slot %d is not open", static_cast<int>(slot));
    return 0;
  }
  host::Event* event = PerThreadData::get()->fsReadEvent;
  if (!event) {
    Fatal("PB: fs::read - PerThreadData::create was not called on this thread");
    return 0;
  }
  Request request{priority,
                  &state->slots[slot],
                  count,
                  offset,
                  buffer ? size : 0,
                  static_cast<uint8_t*>(buffer),
                  second ? secondSize : 0,
                  static_cast<uint8_t*>(second),
                  event,
                  0,
                  nullptr,
                  0};
  if (request.size < 0) request.size = 0;
  if (request.secondSize < 0) request.secondSize = 0;
  queueRequest(&request);
  // The event is still taken when the request is seen finished: it is set
  // right after, and must not stay set for the next read.
  watch([&request] { return std::atomic_ref<uint32_t>(request.finished).load(std::memory_order_acquire) != 0; });
  if (host::waitEventOrThread(*event, state->thread) != host::WaitResult::First) {
    {
      // The request lives on this stack: it must leave the list first.
      host::LockGuard guard(state->requestList);
      unlinkRequest(&request);
    }
    Fatal("fs::read WaitForMultipleObjects %d %d", 1, 0);
    return 0;
  }
  return request.delivered;
}

void addRequest(int32_t slot, int32_t offset, int32_t count, int32_t priority) {
  if (notInstalled("fs::addRequest")) return;
  if (!validSlot(slot)) return;
  Request* request;
  {
    host::LockGuard guard(state->poolLock);
    request = static_cast<Request*>(state->pool.alloc());
  }
  if (!request) return;
  *request = Request{priority, &state->slots[slot], count, offset, 0, nullptr, 0, nullptr, nullptr, 0, nullptr, 0};
  queueRequest(request);
}

int32_t thread(void*) {
  PerThreadData::create();
  ThreadDataRelease release;
  while (state->running.load()) {
    Request* request;
    {
      host::LockGuard guard(state->requestList);
      request = state->head;
      if (request) {
        state->head = request->next;
        request->next = nullptr;
        state->serving = request;
      }
    }
    if (!request) {
      state->semaphore.wait();
      continue;
    }

    bool finished = serve(request);
    {
      host::LockGuard guard(state->requestList);
      state->serving = nullptr;
      if (!request->file) finished = true;
      if (!finished) insertRequest(request);
    }
    if (finished) {
      if (request->event) {
        host::Event* event = request->event;
        // The last touch of a synchronous request: its reader may return
        // as soon as it sees this.
        std::atomic_ref<uint32_t>(request->finished).store(1, std::memory_order_release);
        event->set();
      } else {
        freeToPool(request);
      }
    }
  }
  return 0;
}

uint32_t diskReadsForTest() {
  return state ? state->diskReads.load() : 0;
}

uint32_t diskCallsForTest() {
  return state ? state->diskCalls.load() : 0;
}

void setDiskReadHookForTest(DiskReadHook hook, void* context) {
  if (!state) return;
  host::LockGuard guard(state->blockLock);
  state->diskReadHook = hook;
  state->diskReadContext = context;
}

}  // namespace fs
