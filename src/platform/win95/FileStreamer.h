// The file streamer: every file read of the game goes through one background
// thread and its cache of 256 blocks of 4 KB.
//
// A reader on any thread opens a file slot (fs::open; 32 slots, the slot
// index is the handle), then either reads synchronously (fs::read queues a
// request and sleeps on the thread's own fsReadEvent, so every reading thread
// calls PerThreadData::create first) or queues an asynchronous request that
// only warms the cache (fs::addRequest). Requests are served by priority,
// smaller first; a request of non-zero priority reads at most 8 blocks from
// the disk per turn, a request of priority 0 is served whole. The missing
// blocks of a request that lie one after another are read with one system
// call, each into the least recently used cache block.
//
// A missing file, a 33rd open file and a failed disk read are fatal. A reader
// must not close a slot while one of its synchronous reads is outstanding;
// queued asynchronous requests of a closed slot are cancelled.
//
// Names: the two-argument forms take a trusted root (a search, install or
// disc directory) and a name that is confined to it and matched in any case
// (see host/Files.h); every file the game looks up goes that way, archives
// and disc markers included. fs::open(path) and fs::exists(path) take a
// trusted path and use it as given.
#pragma once

#include <cstdint>

class FileStreamer {
 public:
  // Starts the thread and adds the exit-chain record "file streamer" (also
  // run on a fatal exit). Runs once.
  static void install();
  // Stops the thread; frees the cache and the tables only once the thread
  // has ended.
  static void remove();
  static bool installed();
};

namespace fs {

constexpr int32_t kSlotCount = 32;
constexpr int32_t kBlockSize = 4096;
constexpr int32_t kBlockCount = 256;

int32_t open(const char* path);
int32_t open(const char* root, const char* name);
void close(int32_t slot);
bool exists(const char* path);
bool exists(const char* root, const char* name);
// The number of open slots.
int32_t verifyNoFilesOpen();
// The slot's file size in bytes (files past 2 GB end there).
int32_t size(int32_t slot);

// Synchronous read of up to count bytes at the offset into the destination,
// which may be split in two pieces (a ring buffer) that are filled in order.
// Answers the bytes delivered: fewer at the end of the file or when the
// pieces are full.
int32_t read(int32_t slot, int32_t offset, int32_t count, int32_t priority, void* buffer, int32_t size,
             void* second = nullptr, int32_t secondSize = 0);
// Asynchronous: loads the block holding the offset into the cache.
void addRequest(int32_t slot, int32_t offset, int32_t count, int32_t priority);

// The streamer thread's routine.
int32_t thread(void* argument);

// Tests: blocks read from the disk since install, and the system calls that
// read them (a run of consecutive missing blocks is read with one).
uint32_t diskReadsForTest();
uint32_t diskCallsForTest();
// Tests: called on the streamer thread after each block it reads from the
// disk, with the slot it read for, while it holds the cache's lock (the hook
// may wait, but must not call into this module); null removes it.
using DiskReadHook = void (*)(int32_t slot, void* context);
void setDiskReadHookForTest(DiskReadHook hook, void* context);

}  // namespace fs
