// Locks, events and semaphores for the game's threads.
//
// RecursiveLock stands for a critical section: the owner may enter it again.
// If its owner thread ends while holding it, the lock is released and marked
// abandoned, so a waiter never hangs. Event and Semaphore follow the
// kernel objects the game was written for: auto- or manual-reset events, and
// semaphores whose release past their maximum fails.
#pragma once

#include <cstdint>

namespace host {

class Thread;
enum class WaitResult;

class RecursiveLock {
 public:
  RecursiveLock();
  ~RecursiveLock();
  RecursiveLock(const RecursiveLock&) = delete;
  RecursiveLock& operator=(const RecursiveLock&) = delete;

  void lock();
  bool tryLock();
  // Waits up to timeoutMs (-1 forever) for the lock; true when taken.
  bool lockFor(int32_t timeoutMs);
  void unlock();
  // True after an owner ended while holding the lock (cleared by the next lock()).
  bool abandoned() const;

  struct State;

 private:
  State* state_;
};

// Scoped holder: the common path cannot forget the unlock.
class LockGuard {
 public:
  explicit LockGuard(RecursiveLock& lock) : lock_(lock) { lock_.lock(); }
  ~LockGuard() { lock_.unlock(); }
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;

 private:
  RecursiveLock& lock_;
};

class Event {
 public:
  Event(bool manualReset, bool initiallySet);
  ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void set();
  void reset();
  // Waits up to timeoutMs (-1 forever); true when the event was set.
  bool wait(int32_t timeoutMs = -1);
  // Waits up to timeoutMs (-1 forever) until the event is not set; true
  // when it is not (a consumer has taken or reset it).
  bool waitUntilReset(int32_t timeoutMs = -1);

  struct State;

 private:
  friend WaitResult waitEventOrThread(Event& event, Thread* thread, int32_t timeoutMs);
  State* state_;
};

class Semaphore {
 public:
  Semaphore(int32_t initialCount, int32_t maximumCount);
  ~Semaphore();
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;

  // Adds count; false (and no change) when that would pass the maximum.
  bool release(int32_t count = 1);
  bool wait(int32_t timeoutMs = -1);

  struct State;

 private:
  State* state_;
};

// The waits the game uses in place of a general multiple-object wait.
enum class WaitResult { First, Second, Timeout };
// Whichever comes first: the event is set, or the thread ends (the event
// wins when both are). An auto-reset event is consumed when it is the answer.
// A null thread counts as ended.
WaitResult waitEventOrThread(Event& event, Thread* thread, int32_t timeoutMs = -1);

}  // namespace host
