/*
 * Turns each sound call into a command for a worker thread that does the actual streaming. The
 * constructor tries to obtain the worker; without one, start and end return false and stop does
 * nothing. The objects come from a pool, so install has to run before the first one is created.
 * The limit and active count are shared by all instances, and start itself checks neither.
 */
#include "platform/win95/Sound3pt.h"

#include <algorithm>

#include "engine/engine/MemoryBlockManager.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "engine/engine/Reporters.h"
#include "platform/win95/DirectSound.h"
#include "platform/win95/Sound3PartThread.h"

namespace {

struct Sound3ptClassState {
  MemoryBlockManager* pool = nullptr;
  int32_t limit = 0;
  int32_t active = 0;
};

constinit Sound3ptClassState state3pt;

}  // namespace

void Sound3pt::install() {
  state3pt.pool =
      new (MM_HERE) MemoryBlockManager("Sound3pt MBM", static_cast<int32_t>(sizeof(Sound3pt)), kPoolBlocks, 1, 1, 0);
  // Adds to the current limit, so an earlier adjustLimit(1) gives 1 + 3 = 4.
  if (platformOptions.useSound3Part) state3pt.limit = std::max(0, state3pt.limit + kLimit);
}

void Sound3pt::remove() {
  if (platformOptions.useSound3Part) state3pt.limit = 0;
  delete state3pt.pool;
  state3pt.pool = nullptr;
}

void Sound3pt::adjustLimit(int32_t delta) {
  if (!platformOptions.useSound3Part) return;
  // Clamped at zero: a limit of 3 with a delta of -5 becomes 0.
  state3pt.limit = std::max(0, state3pt.limit + delta);
}

void* Sound3pt::operator new(size_t size) noexcept {
  if (!state3pt.pool || size > static_cast<size_t>(state3pt.pool->getBlockSize())) {
    Fatal("Sound3pt::operator new - no pool for %d bytes", static_cast<int>(size));
    // As operator new is noexcept, returning null makes the new expression yield null without
    // running the constructor.
    return nullptr;
  }
  return state3pt.pool->alloc();
}

void Sound3pt::operator delete(void* block) {
  if (block && state3pt.pool) state3pt.pool->free(block);
}

Sound3pt::Sound3pt(int32_t sampleNumber, FileType fileType) : Sound(kKind3pt, false) {
  if (DirectSound::primaryExists() && platformOptions.useSound3Part)
    thread = Sound3PartThread::create(sampleNumber, fileType);
}

Sound3pt* Sound3pt::create(int32_t sampleNumber, FileType fileType) { return new Sound3pt(sampleNumber, fileType); }

Sound3pt::~Sound3pt() {
  if (thread) {
    // The worker frees its own record after this, so it must not be deleted here.
    thread->shutdown();
    thread = nullptr;
  }
}

bool Sound3pt::canStart() { return state3pt.active < state3pt.limit; }
void Sound3pt::addActive() { ++state3pt.active; }
void Sound3pt::removeActive() { --state3pt.active; }
int32_t Sound3pt::getLimit() { return state3pt.limit; }
int32_t Sound3pt::getActive() { return state3pt.active; }

bool Sound3pt::start() {
  if (!thread || !thread->hasBuffer()) return false;
  thread->postCommand(Sound3PartThread::kStart);
  return true;
}

void Sound3pt::stop() {
  if (thread && thread->hasBuffer()) thread->postCommand(Sound3PartThread::kStop);
}

bool Sound3pt::end() {
  if (!thread || !thread->hasBuffer()) return false;
  // The queued command matters after a start still waiting: that start clears the end flag, and
  // the command then sets it again.
  thread->requestEnd();
  return true;
}
