/*
 * Starts small thread bodies through host::startThread and checks how their ends look from the
 * starting thread: through waits, the exit code and the state of a lock the thread held. A body
 * gets its data through the void* argument, which points to a local of the test, so the join has
 * to come before that local goes out of scope. Where a check needs a thread that is still running,
 * the body blocks on an event that the test sets afterwards. The parameterised test repeats one
 * ending from several places that no exception can pass.
 */
#include "host/Thread.h"

#include <gtest/gtest.h>

#include <vector>

#include <atomic>

#include "host/Sync.h"

namespace {

int32_t returnSeven(void*) { return 7; }

// Records through the flag whether the frame holding it was unwound. The flag belongs to the test,
// so it can still be read once the thread's stack is gone.
struct Unwound {
  bool* flag;
  ~Unwound() { *flag = true; }
};

// Puts several frames between the thread body and the exit: a depth of 3 gives four nested calls,
// the last of which ends the thread.
void leaveDeepInside(int depth) {
  if (depth == 0) {
    host::exitThread(42);
    return;
  }
  leaveDeepInside(depth - 1);
}

int32_t exitFromInside(void* argument) {
  // Its destructor would set the flag on a normal return or a stack unwind, so a flag left false
  // shows that neither took place.
  Unwound guard{static_cast<bool*>(argument)};
  leaveDeepInside(3);
  return 1;  // never reached
}

// The places a thrown exception cannot pass: ending the thread from any of
// them must end only the thread, never the process.
enum class Place { Destructor, NoexceptFunction, CatchAll };

// Shared by the test and the thread it starts. The test reads passedTheEnd only after waitThread
// has succeeded, so a plain bool is enough.
struct EndingJob {
  Place place;
  host::RecursiveLock* held;
  bool passedTheEnd = false;
};

struct EndsOnDestruction {
  // A destructor is noexcept unless declared otherwise, so an exception leaving it would call
  // std::terminate and take the whole process down.
  ~EndsOnDestruction() { host::exitThread(3); }
};

void endNoexcept() noexcept { host::exitThread(3); }

int32_t endFrom(void* argument) {
  auto* job = static_cast<EndingJob*>(argument);
  // No path here unlocks it again: the test wants to see what becomes of a lock whose owner ends
  // while holding it.
  job->held->lock();
  switch (job->place) {
    case Place::Destructor: {
      // The exit call runs when this object is destroyed, that is, when break leaves the block.
      EndsOnDestruction object;
      break;
    }
    case Place::NoexceptFunction:
      endNoexcept();
      break;
    case Place::CatchAll:
      try {
        host::exitThread(3);
      } catch (...) {
        // Would swallow a thrown exit and let the thread run on.
      }
      break;
  }
  // Reached only if the exit came back or was caught on the way. The exit code would then be 0
  // instead of 3, so the test notices twice over.
  job->passedTheEnd = true;
  return 0;
}

TEST(ThreadTest, ReturnValueIsTheExitCode) {
  host::Thread* thread = host::startThread(returnSeven, nullptr, "seven");
  ASSERT_NE(thread, nullptr);
  EXPECT_TRUE(host::waitThread(thread));
  // Waiting leaves the handle usable, so state and exit code are asked for between the wait and
  // the join.
  EXPECT_TRUE(host::threadEnded(thread));
  EXPECT_EQ(host::threadExitCode(thread), 7);
  host::joinThread(thread);
}

TEST(ThreadTest, ExitThreadEndsTheThreadWithoutUnwinding) {
  bool unwound = false;
  host::Thread* thread = host::startThread(exitFromInside, &unwound, "exit");
  ASSERT_NE(thread, nullptr);
  ASSERT_TRUE(host::waitThread(thread));
  EXPECT_TRUE(host::threadEnded(thread));
  EXPECT_EQ(host::threadExitCode(thread), 42);
  // The frames above the call are left as they stand: no destructor runs.
  EXPECT_FALSE(unwound);
  host::joinThread(thread);
}

class ThreadEndTest : public testing::TestWithParam<Place> {};

TEST_P(ThreadEndTest, ExitThreadFromWhereNothingCanBeThrownEndsOnlyThatThread) {
  host::RecursiveLock held;
  EndingJob job{GetParam(), &held};
  // Nothing sets this event, so the wait below can end only through the thread or the timeout.
  host::Event neverSet(false, false);
  host::Thread* thread = host::startThread(endFrom, &job, "ending");
  ASSERT_NE(thread, nullptr);
  // A waiter on the thread's end wakes (a bounded wait, so a fault fails
  // the test instead of hanging it).
  EXPECT_EQ(host::waitEventOrThread(neverSet, thread, 10000), host::WaitResult::Second);
  ASSERT_TRUE(host::waitThread(thread, 10000));
  EXPECT_EQ(host::threadExitCode(thread), 3);
  EXPECT_FALSE(job.passedTheEnd);
  // The lock it held is free again, marked abandoned.
  EXPECT_TRUE(held.abandoned());
  // The abandoned mark is read before this call, since taking the lock again makes the test thread
  // its new owner.
  EXPECT_TRUE(held.tryLock());
  held.unlock();
  host::joinThread(thread);
}

INSTANTIATE_TEST_SUITE_P(Places, ThreadEndTest,
                         testing::Values(Place::Destructor, Place::NoexceptFunction, Place::CatchAll),
                         [](const testing::TestParamInfo<Place>& info) {
                           // The returned text becomes part of the test's name, for which
                           // GoogleTest takes only letters, digits and underscores, with no
                           // duplicates.
                           switch (info.param) {
                             case Place::Destructor: return "Destructor";
                             case Place::NoexceptFunction: return "NoexceptFunction";
                             case Place::CatchAll: return "CatchAll";
                           }
                           return "Unknown";
                         });

TEST(ThreadTest, ExitThreadOnTheMainThreadReturns) {
  EXPECT_FALSE(host::isHostThread());
  // The main thread was not started by startThread, so there is nothing to end and the call must
  // come back; SUCCEED is reached only then.
  host::exitThread(5);
  SUCCEED();
}

TEST(ThreadTest, RunningThreadHasNoExitCodeYet) {
  host::Event release(true, false);
  // A lambda without captures converts to the plain function pointer startThread takes, which is
  // why the event travels as the argument.
  auto body = [](void* event) -> int32_t {
    static_cast<host::Event*>(event)->wait();
    return 3;
  };
  host::Thread* thread = host::startThread(body, &release, "waiter");
  EXPECT_FALSE(host::waitThread(thread, 0));
  EXPECT_FALSE(host::threadEnded(thread));
  // A running thread reads as 0, the same as one that returned 0, so threadEnded is what tells
  // them apart. The body returns 3 to keep the two cases distinct here.
  EXPECT_EQ(host::threadExitCode(thread), 0);
  release.set();
  host::joinThread(thread);
}

TEST(ThreadTest, HostThreadsHaveTheirOwnStableIds) {
  struct Ids {
    uint32_t first = 0;
    uint32_t second = 0;
    bool host = false;
  } ids;
  auto body = [](void* argument) -> int32_t {
    auto* out = static_cast<Ids*>(argument);
    out->first = host::currentThreadId();
    out->second = host::currentThreadId();
    out->host = host::isHostThread();
    return 0;
  };
  // The join makes the thread's writes to ids visible before they are compared.
  host::joinThread(host::startThread(body, &ids, "ids"));
  EXPECT_EQ(ids.first, ids.second);
  EXPECT_NE(ids.first, host::currentThreadId());
  EXPECT_EQ(host::currentThreadId(), host::currentThreadId());
  EXPECT_TRUE(ids.host);
}

TEST(ThreadTest, NullHandlesAreHarmless) {
  EXPECT_EQ(host::startThread(nullptr, nullptr, "none"), nullptr);
  host::joinThread(nullptr);
  EXPECT_FALSE(host::setThreadPriority(nullptr, host::ThreadPriority::High));
}

TEST(ThreadTest, PriorityHintsNeverFailHard) {
  host::Event release(true, false);
  auto body = [](void* event) -> int32_t {
    static_cast<host::Event*>(event)->wait();
    // Refused or granted, the thread runs on.
    host::setCurrentThreadPriority(host::ThreadPriority::AboveNormal);
    return 0;
  };
  host::Thread* thread = host::startThread(body, &release, "priority");
  // The result is not checked, as the system may refuse the priority; the test asks only that the
  // thread still finishes.
  host::setThreadPriority(thread, host::ThreadPriority::TimeCritical);
  release.set();
  host::joinThread(thread);
  SUCCEED();
}

TEST(ThreadTest, WaitAllThreadsWaitsForEveryOneHoweverMany) {
  // More than the 64 handles one wait of the original platform could take.
  constexpr int kThreads = 70;
  // One set() has to release all 70 waiters, so the event must stay set after the first of them
  // wakes.
  host::Event release(true, false);
  auto body = [](void* event) -> int32_t {
    static_cast<host::Event*>(event)->wait();
    return 0;
  };
  std::vector<host::Thread*> threads(kThreads + 1, nullptr);  // the last one null: counts as ended
  for (int i = 0; i < kThreads; ++i) threads[size_t(i)] = host::startThread(body, &release, "waiter");
  // With a timeout of 0 this only polls, and it must report false while the threads are still
  // blocked on the event.
  EXPECT_FALSE(host::waitAllThreads(threads.data(), kThreads + 1, 0));
  release.set();
  EXPECT_TRUE(host::waitAllThreads(threads.data(), kThreads + 1, -1));
  for (host::Thread* thread : threads) host::joinThread(thread);
}

}  // namespace
