// RecursiveLock keeps its owner's small thread id and a count; each thread
// lists the locks it holds (a thread-local list only that thread touches),
// so the host trampoline can release them when the thread ends. Events and
// semaphores live under the kernel lock (Kernel.h).
#include "host/Sync.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "host/Kernel.h"
#include "host/Thread.h"

namespace host {

struct RecursiveLock::State {
  std::mutex mutex;
  std::condition_variable released;
  uint32_t owner = 0;  // currentThreadId() of the owner, 0 when free
  int32_t depth = 0;
  bool abandoned = false;
};

namespace {

thread_local std::vector<RecursiveLock::State*> tHeldLocks;

void forgetHeld(RecursiveLock::State* state) {
  auto found = std::find(tHeldLocks.rbegin(), tHeldLocks.rend(), state);
  if (found != tHeldLocks.rend()) tHeldLocks.erase(std::next(found).base());
}

// Takes the lock for `me`; the caller holds state.mutex and saw it free.
void take(RecursiveLock::State& state, uint32_t me) {
  state.owner = me;
  state.depth = 1;
  state.abandoned = false;
  tHeldLocks.push_back(&state);
}

}  // namespace

void abandonHeldLocks() {
  for (RecursiveLock::State* state : tHeldLocks) {
    std::lock_guard guard(state->mutex);
    state->owner = 0;
    state->depth = 0;
    state->abandoned = true;
    state->released.notify_one();
  }
  tHeldLocks.clear();
}

RecursiveLock::RecursiveLock() : state_(new State) {}

RecursiveLock::~RecursiveLock() {
  // A lock destroyed by its holder must not stay on the holder's list.
  if (state_->owner == currentThreadId()) forgetHeld(state_);
  delete state_;
}

void RecursiveLock::lock() {
  const uint32_t me = currentThreadId();
  std::unique_lock guard(state_->mutex);
  if (state_->owner == me) {
    ++state_->depth;
    return;
  }
  state_->released.wait(guard, [this] { return state_->owner == 0; });
  take(*state_, me);
}

bool RecursiveLock::tryLock() {
  const uint32_t me = currentThreadId();
  std::lock_guard guard(state_->mutex);
  if (state_->owner == me) {
    ++state_->depth;
    return true;
  }
  if (state_->owner != 0) return false;
  take(*state_, me);
  return true;
}

bool RecursiveLock::lockFor(int32_t timeoutMs) {
  if (timeoutMs < 0) {
    lock();
    return true;
  }
  const uint32_t me = currentThreadId();
  std::unique_lock guard(state_->mutex);
  if (state_->owner == me) {
    ++state_->depth;
    return true;
  }
  if (!state_->released.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] { return state_->owner == 0; }))
    return false;
  take(*state_, me);
  return true;
}

void RecursiveLock::unlock() {
  std::lock_guard guard(state_->mutex);
  // Unlocking a lock the thread does not hold is a caller's bug; ignoring it
  // keeps the real owner's hold intact.
  if (state_->owner != currentThreadId()) return;
  if (--state_->depth > 0) return;
  state_->owner = 0;
  forgetHeld(state_);
  state_->released.notify_one();
}

bool RecursiveLock::abandoned() const {
  std::lock_guard guard(state_->mutex);
  return state_->abandoned;
}

struct Event::State {
  bool manualReset;
  bool set;
};

Event::Event(bool manualReset, bool initiallySet) : state_(new State{manualReset, initiallySet}) {}

Event::~Event() { delete state_; }

void Event::set() {
  std::lock_guard lock(kernelMutex());
  state_->set = true;
  kernelChanged().notify_all();
}

void Event::reset() {
  std::lock_guard lock(kernelMutex());
  state_->set = false;
  kernelChanged().notify_all();
}

bool Event::wait(int32_t timeoutMs) {
  std::unique_lock lock(kernelMutex());
  if (!kernelWait(lock, timeoutMs, [this] { return state_->set; })) return false;
  // An auto-reset event lets exactly one waiter through.
  if (!state_->manualReset) state_->set = false;
  return true;
}

bool Event::waitUntilReset(int32_t timeoutMs) {
  std::unique_lock lock(kernelMutex());
  return kernelWait(lock, timeoutMs, [this] { return !state_->set; });
}

struct Semaphore::State {
  int32_t count;
  int32_t maximum;
};

Semaphore::Semaphore(int32_t initialCount, int32_t maximumCount)
    : state_(new State{std::clamp(initialCount, 0, std::max(maximumCount, 0)), std::max(maximumCount, 0)}) {}

Semaphore::~Semaphore() { delete state_; }

bool Semaphore::release(int32_t count) {
  std::lock_guard lock(kernelMutex());
  // Compared as a difference: count + count could overflow.
  if (count <= 0 || count > state_->maximum - state_->count) return false;
  state_->count += count;
  kernelChanged().notify_all();
  return true;
}

bool Semaphore::wait(int32_t timeoutMs) {
  std::unique_lock lock(kernelMutex());
  if (!kernelWait(lock, timeoutMs, [this] { return state_->count > 0; })) return false;
  --state_->count;
  return true;
}

WaitResult waitEventOrThread(Event& event, Thread* thread, int32_t timeoutMs) {
  Event::State& state = *event.state_;
  auto threadOver = [thread] { return !thread || threadEndedLocked(thread); };
  std::unique_lock lock(kernelMutex());
  kernelWait(lock, timeoutMs, [&] { return state.set || threadOver(); });
  if (state.set) {
    if (!state.manualReset) state.set = false;
    return WaitResult::First;
  }
  return threadOver() ? WaitResult::Second : WaitResult::Timeout;
}

}  // namespace host
