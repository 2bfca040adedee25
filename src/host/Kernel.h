// Host-internal: the one lock behind events, semaphores and thread ends.
//
// Every kernel-style object (Event, Semaphore, the end of a Thread) keeps its
// state under kernelMutex() and announces each change on kernelChanged().
// One lock for all of them makes waits on two objects at once (an event or a
// thread's end) plain predicate waits; the game has a handful of threads, so
// the shared wake-ups cost nothing. RecursiveLock keeps its own lock: it is
// taken far more often.
//
// Not part of the host interface: only src/host/ includes this.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace host {

class Thread;

std::mutex& kernelMutex();
std::condition_variable& kernelChanged();

// Waits on kernelChanged() until the predicate holds or timeoutMs passes
// (-1: forever). The caller holds kernelMutex() through `lock`. Returns the
// predicate's last value.
template <typename Predicate>
bool kernelWait(std::unique_lock<std::mutex>& lock, int32_t timeoutMs, Predicate predicate) {
  if (timeoutMs < 0) {
    kernelChanged().wait(lock, predicate);
    return true;
  }
  return kernelChanged().wait_for(lock, std::chrono::milliseconds(timeoutMs), predicate);
}

// Thread.cpp: the thread has ended. The caller holds kernelMutex().
bool threadEndedLocked(const Thread* thread);

// Sync.cpp: releases every RecursiveLock the calling thread still holds and
// marks each abandoned (the last step of a host thread).
void abandonHeldLocks();

}  // namespace host
