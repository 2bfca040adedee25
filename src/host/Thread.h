// Threads for the game's workers (file streamer, music streamer, sound
// threads).
//
// Every worker starts through the host's trampoline: it begins with the
// default floating-point environment (as a new thread did on the original
// platform). When a thread ends, by returning from its function or through
// exitThread(), every host lock it still holds is released as abandoned and
// its handle is signalled, so whoever waits on the thread or on such a lock
// never hangs. Never call pthread_exit or pthread_cancel: g++ unwinds them by
// force, and the first noexcept frame on the way ends the whole process.
#pragma once

#include <cstdint>

namespace host {

enum class ThreadPriority { Normal, AboveNormal, High, TimeCritical };

class Thread;  // opaque handle; owned by whoever started the thread

using ThreadFunction = int32_t (*)(void* argument);

// Starts a thread; null when the platform refuses.
Thread* startThread(ThreadFunction function, void* argument, const char* name);

// Waits up to timeoutMs (-1 forever) for the thread to end; true when it has.
bool waitThread(Thread* thread, int32_t timeoutMs = -1);

// Waits up to timeoutMs (-1 forever) until every one of the count threads
// has ended (null ones count as ended); true when they all have. Any number
// of threads: there is no limit on handles in one wait.
bool waitAllThreads(Thread* const* threads, int32_t count, int32_t timeoutMs = -1);

// True once the thread has ended (returned or exited).
bool threadEnded(const Thread* thread);

// The thread's exit code (the function's result or exitThread's code);
// 0 while it runs.
int32_t threadExitCode(const Thread* thread);

// Waits for the thread to end and frees the handle. Null is ignored.
// A thread ended by exitThread() is let go to sleep on (see there).
void joinThread(Thread* thread);

// Priority hints. A refused change is not an error on Linux: false is
// returned and the thread runs on at its old priority.
bool setThreadPriority(Thread* thread, ThreadPriority priority);
bool setCurrentThreadPriority(ThreadPriority priority);
bool raiseProcessPriority();

// Ends the calling thread with the code, at once and from any place in it:
// a destructor, a noexcept function, a catch (...) block, the allocator.
//
// It never unwinds. An exception thrown from such a place ends the whole
// process (std::terminate) or is swallowed, and whether a caller is such a
// place cannot be told from inside; so a thread ends as it did on the
// original platform: the frames between the thread function and the call are
// left as they stand, and none of their destructors runs. What must happen
// at a thread's end happens here instead: its host locks are released as
// abandoned, its exit code is set, its handle is signalled (waiters wake).
// The thread then sleeps, every signal blocked, until the process ends; its
// stack stays, so what the abandoned frames own is still in reach, not lost.
//
// Whatever else those frames hold stays held: never keep a lock other than a
// RecursiveLock across a call that may end the thread (a fatal report), and
// put nothing that must run into a destructor on the way.
//
// On a thread the host did not start (the main thread) it does nothing and
// returns.
void exitThread(int32_t code);

// True on a thread started by startThread().
bool isHostThread();

// A small integer id of the calling thread, stable for its life.
uint32_t currentThreadId();

}  // namespace host
