#include "host/Thread.h"

#include <gtest/gtest.h>

#include <atomic>

#include "host/Sync.h"

namespace {

int32_t returnSeven(void*) { return 7; }

struct Unwound {
  bool* flag;
  ~Unwound() { *flag = true; }
};

void leaveDeepInside(int depth) {
  if (depth == 0) {
    host::exitThread(42);
    return;
  }
  leaveDeepInside(depth - 1);
}

int32_t exitFromInside(void* argument) {
  Unwound guard{static_cast<bool*>(argument)};
  leaveDeepInside(3);
  return 1;  // never reached
}

TEST(ThreadTest, ReturnValueIsTheExitCode) {
  host::Thread* thread = host::startThread(returnSeven, nullptr, "seven");
  ASSERT_NE(thread, nullptr);
  EXPECT_TRUE(host::waitThread(thread));
  EXPECT_TRUE(host::threadEnded(thread));
  EXPECT_EQ(host::threadExitCode(thread), 7);
  host::joinThread(thread);
}

TEST(ThreadTest, ExitThreadUnwindsToTheTrampoline) {
  bool unwound = false;
  host::Thread* thread = host::startThread(exitFromInside, &unwound, "exit");
  ASSERT_NE(thread, nullptr);
  ASSERT_TRUE(host::waitThread(thread));
  EXPECT_EQ(host::threadExitCode(thread), 42);
  EXPECT_TRUE(unwound);
  host::joinThread(thread);
}

TEST(ThreadTest, ExitThreadOnTheMainThreadReturns) {
  EXPECT_FALSE(host::isHostThread());
  host::exitThread(5);
  SUCCEED();
}

TEST(ThreadTest, RunningThreadHasNoExitCodeYet) {
  host::Event release(true, false);
  auto body = [](void* event) -> int32_t {
    static_cast<host::Event*>(event)->wait();
    return 3;
  };
  host::Thread* thread = host::startThread(body, &release, "waiter");
  EXPECT_FALSE(host::waitThread(thread, 0));
  EXPECT_FALSE(host::threadEnded(thread));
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
  host::setThreadPriority(thread, host::ThreadPriority::TimeCritical);
  release.set();
  host::joinThread(thread);
  SUCCEED();
}

}  // namespace
