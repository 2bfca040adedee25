// Threads for the game's workers (file streamer, music streamer, sound
// threads).
//
// Every worker starts through the host's trampoline: it begins with the
// default floating-point environment (as a new thread did on the original
// platform) and it can be ended from anywhere inside it with exitThread(),
// which unwinds back to the trampoline. When a thread ends, by returning or
// through exitThread(), its handle is signalled and every host lock it still
// holds is released as abandoned, so whoever waits on the thread or on such a
// lock never hangs. Never call pthread_exit or pthread_cancel.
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

// True once the thread has ended (returned or exited).
bool threadEnded(const Thread* thread);

// The thread's exit code (the function's result or exitThread's code);
// 0 while it runs.
int32_t threadExitCode(const Thread* thread);

// Waits for the thread to end and frees the handle. Null is ignored.
void joinThread(Thread* thread);

// Priority hints. A refused change is not an error on Linux: false is
// returned and the thread runs on at its old priority.
bool setThreadPriority(Thread* thread, ThreadPriority priority);
bool setCurrentThreadPriority(ThreadPriority priority);
bool raiseProcessPriority();

// Ends the calling thread with the code, unwinding to the trampoline. On a
// thread the host did not start (the main thread) it does nothing and returns.
// It unwinds by throwing a private exception: the code between the thread
// function and the call must let it pass (no catch (...) that swallows it, no
// call from a destructor or a noexcept function, where it would terminate).
void exitThread(int32_t code);

// True on a thread started by startThread().
bool isHostThread();

// A small integer id of the calling thread, stable for its life.
uint32_t currentThreadId();

}  // namespace host
