// Host threads: std::thread underneath, a trampoline on top. The trampoline
// gives the thread the default floating-point environment; when the function
// returns, it releases the locks the thread still holds and marks the handle
// ended under the kernel lock. exitThread() does the same ending in place and
// then puts the thread to sleep for good, without unwinding a single frame.
#include "host/Thread.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <system_error>
#include <thread>

#include "host/FloatingPoint.h"
#include "host/Kernel.h"

namespace host {

class Thread {
 public:
  Thread(ThreadFunction function, void* argument, const char* name)
      : function_(function), argument_(argument), name_(name ? name : "") {}

  void start() { thread_ = std::thread(&Thread::run, this); }
  // After the end: joins a thread that returned, lets a sleeping one go.
  void release();
  bool applyPriority(ThreadPriority priority);
  // The thread's last step as far as anyone can tell; called on the thread.
  // The handle may be freed as soon as it returns.
  void finish(int32_t code, bool sleeps);

  // Under kernelMutex().
  bool ended = false;
  int32_t exitCode = 0;
  // Ended by exitThread: the OS thread sleeps on and is never joined.
  bool sleepsOn = false;

 private:
  void run();

  ThreadFunction function_;
  void* argument_;
  std::string name_;
  std::thread thread_;
  // The kernel's id of the thread, for the priority calls (0 until it runs).
  pid_t tid_ = 0;
  // A priority asked for before the thread had its id.
  bool priorityPending_ = false;
  ThreadPriority pendingPriority_ = ThreadPriority::Normal;
};

namespace {

thread_local Thread* tCurrentThread = nullptr;

std::atomic<uint32_t> gNextThreadId{1};
std::atomic<int> gProcessBoost{0};

// Nice values for the priority hints: small steps, never a real-time class
// (a spinning thread at real-time priority can starve the whole machine).
int niceFor(ThreadPriority priority) {
  switch (priority) {
    case ThreadPriority::Normal: return 0;
    case ThreadPriority::AboveNormal: return -2;
    case ThreadPriority::High: return -5;
    case ThreadPriority::TimeCritical: return -10;
  }
  return 0;
}

bool setNice(pid_t tid, ThreadPriority priority) {
  // On Linux the nice value belongs to the thread whose id is given.
  return setpriority(PRIO_PROCESS, static_cast<id_t>(tid), gProcessBoost.load() + niceFor(priority)) == 0;
}

}  // namespace

void Thread::run() {
  resetFloatingPointEnvironment();
  tCurrentThread = this;
  {
    std::lock_guard lock(kernelMutex());
    tid_ = gettid();
    if (priorityPending_) setNice(tid_, pendingPriority_);
  }
  finish(function_(argument_), false);
}

void Thread::finish(int32_t code, bool sleeps) {
  abandonHeldLocks();
  tCurrentThread = nullptr;
  std::lock_guard lock(kernelMutex());
  exitCode = code;
  sleepsOn = sleeps;
  ended = true;
  kernelChanged().notify_all();
}

void Thread::release() {
  bool sleeping;
  {
    std::lock_guard lock(kernelMutex());
    sleeping = sleepsOn;
  }
  if (!thread_.joinable()) return;
  if (sleeping) {
    thread_.detach();
  } else {
    thread_.join();
  }
}

bool Thread::applyPriority(ThreadPriority priority) {
  std::lock_guard lock(kernelMutex());
  if (ended) return false;
  if (tid_ == 0) {
    priorityPending_ = true;
    pendingPriority_ = priority;
    return true;
  }
  return setNice(tid_, priority);
}

bool threadEndedLocked(const Thread* thread) { return thread->ended; }

Thread* startThread(ThreadFunction function, void* argument, const char* name) {
  if (!function) return nullptr;
  auto* thread = new Thread(function, argument, name);
  try {
    thread->start();
  } catch (const std::system_error&) {
    delete thread;
    return nullptr;
  }
  return thread;
}

bool waitThread(Thread* thread, int32_t timeoutMs) {
  if (!thread) return true;
  std::unique_lock lock(kernelMutex());
  return kernelWait(lock, timeoutMs, [thread] { return thread->ended; });
}

bool waitAllThreads(Thread* const* threads, int32_t count, int32_t timeoutMs) {
  std::unique_lock lock(kernelMutex());
  return kernelWait(lock, timeoutMs, [threads, count] {
    for (int32_t i = 0; i < count; ++i) {
      if (threads[i] && !threads[i]->ended) return false;
    }
    return true;
  });
}

bool threadEnded(const Thread* thread) {
  std::lock_guard lock(kernelMutex());
  return thread->ended;
}

int32_t threadExitCode(const Thread* thread) {
  std::lock_guard lock(kernelMutex());
  return thread->exitCode;
}

void joinThread(Thread* thread) {
  if (!thread) return;
  waitThread(thread, -1);
  thread->release();
  delete thread;
}

bool setThreadPriority(Thread* thread, ThreadPriority priority) {
  return thread && thread->applyPriority(priority);
}

bool setCurrentThreadPriority(ThreadPriority priority) {
  if (tCurrentThread) return tCurrentThread->applyPriority(priority);
  return setNice(gettid(), priority);
}

bool raiseProcessPriority() {
  // Applies to the calling thread (the main thread) and to threads whose
  // priority is set afterwards.
  constexpr int kProcessBoost = -5;
  const int previous = gProcessBoost.exchange(kProcessBoost);
  if (setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kProcessBoost) != 0) {
    gProcessBoost = previous;
    return false;
  }
  return true;
}

void exitThread(int32_t code) {
  Thread* self = tCurrentThread;
  if (!self) return;
  self->finish(code, true);
  // Ended for everyone else: from here on the thread touches nothing. With
  // every signal blocked no handler runs on it either (the C library keeps
  // its own internal signals, hence the loop).
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  for (;;) pause();
}

bool isHostThread() { return tCurrentThread != nullptr; }

uint32_t currentThreadId() {
  thread_local uint32_t id = gNextThreadId.fetch_add(1);
  return id;
}

}  // namespace host
