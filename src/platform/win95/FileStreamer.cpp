// Locks: the request list, the block cache and the slot table each have a
// lock; where several are held they are taken in that order (fs::close takes
// all three). Only the streamer thread reads the disk and fills the cache,
// under the block lock. The request pool has a lock of its own because
// readers allocate requests and the thread frees them.
#include "platform/win95/FileStreamer.h"

#include <atomic>
#include <cerrno>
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

struct Slot;

struct Block {
  uint8_t* memory;
  Slot* file;  // null when free
  int32_t start;
  int32_t length;
  uint32_t lastUse;
  Block* next;
  Block* previous;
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
};

// The whole module, made by install and freed by remove once the thread has
// ended: the locks, the semaphore, the pool and the tables live and die
// together. Only the cache is a block of its own (it is aligned to 4 KB).
struct State {
  uint8_t* cacheMemory = nullptr;
  Block blocks[fs::kBlockCount] = {};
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
  fs::DiskReadHook diskReadHook = nullptr;  // tests; under the block lock
  void* diskReadContext = nullptr;
};

constinit State* state = nullptr;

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

// Under the block lock.
void unlinkBlock(Block* block) {
  if (!block->file) return;
  if (block->previous)
    block->previous->next = block->next;
  else
    block->file->first = block->next;
  if (block->next) block->next->previous = block->previous;
  block->file = nullptr;
  block->next = nullptr;
  block->previous = nullptr;
  block->start = 0;
  block->length = 0;
  block->lastUse = 0;
}

// Under the block lock: the cached block of the slot that holds the offset,
// searched from the hint (the block used last in this turn) or the head.
Block* findBlock(Slot* slot, int32_t offset, Block* hint) {
  Block* block = (hint && hint->file == slot && hint->start <= offset) ? hint : slot->first;
  for (; block; block = block->next) {
    if (block->start > offset) return nullptr;
    if (offset < block->start + block->length) {
      block->lastUse = ++state->useCounter;
      return block;
    }
  }
  return nullptr;
}

// Under the block lock: reads the block holding the offset from the disk into
// the least recently used cache block. Null when the read failed.
Block* loadBlock(Slot* slot, int32_t offset) {
  Block* victim = &state->blocks[0];
  for (int32_t i = 1; i < fs::kBlockCount; ++i) {
    if (state->blocks[i].lastUse < victim->lastUse) victim = &state->blocks[i];
  }
  unlinkBlock(victim);

  const int32_t start = offset - offset % fs::kBlockSize;
  const int64_t got = host::readFileAt(slot->handle, start, victim->memory, fs::kBlockSize);
  state->diskReads.fetch_add(1, std::memory_order_relaxed);
  if (state->diskReadHook) state->diskReadHook(slot->index, state->diskReadContext);
  if (got < 0) {
    const int error = errno;
    Fatal("FileStreamer::read failed %d %d %d", static_cast<int>(got), error, error);
    return nullptr;
  }

  victim->start = start;
  victim->file = slot;
  victim->length = static_cast<int32_t>(got);
  victim->lastUse = ++state->useCounter;
  Block** link = &slot->first;
  Block* previous = nullptr;
  while (*link && (*link)->start < start) {
    previous = *link;
    link = &(*link)->next;
  }
  victim->next = *link;
  victim->previous = previous;
  if (*link) (*link)->previous = victim;
  *link = victim;
  return victim;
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
      block = loadBlock(slot, request->offset);
      if (!block) return true;
      ++reads;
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
  if (state) return;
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
    state->blocks[i] = Block{aligned + static_cast<size_t>(i) * fs::kBlockSize, nullptr, 0, 0, 0, nullptr, nullptr};
  }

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
                  nullptr};
  if (request.size < 0) request.size = 0;
  if (request.secondSize < 0) request.secondSize = 0;
  queueRequest(&request);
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
  *request = Request{priority, &state->slots[slot], count, offset, 0, nullptr, 0, nullptr, nullptr, 0, nullptr};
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
      if (request->event)
        request->event->set();
      else
        freeToPool(request);
    }
  }
  return 0;
}

uint32_t diskReadsForTest() {
  return state ? state->diskReads.load() : 0;
}

void setDiskReadHookForTest(DiskReadHook hook, void* context) {
  if (!state) return;
  host::LockGuard guard(state->blockLock);
  state->diskReadHook = hook;
  state->diskReadContext = context;
}

}  // namespace fs
