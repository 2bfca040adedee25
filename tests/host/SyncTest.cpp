/*
 * Checks the recursive lock, event, semaphore and combined event-or-thread wait, using real
 * threads where ownership or waking matters. Thread bodies get a pointer to an object on the
 * test's stack, so each test joins its threads before that object goes away. A body reports
 * through its exit code, which is read after waitThread and before joinThread. Timeouts of 0 only
 * poll, while -1 waits without a limit.
 */
#include "host/Sync.h"

#include <gtest/gtest.h>

#include "host/Thread.h"

namespace {

// Tells the thread which lock to take and whether to end through exitThread or by returning. The
// lock belongs to the test.
struct LockJob {
  host::RecursiveLock* lock;
  bool useExitThread;
};

// Takes the lock twice and ends without a single unlock.
int32_t holdAndEnd(void* argument) {
  auto* job = static_cast<LockJob*>(argument);
  job->lock->lock();
  job->lock->lock();
  if (job->useExitThread) host::exitThread(9);
  return 0;
}

class AbandonTest : public testing::TestWithParam<bool> {};

TEST_P(AbandonTest, LockHeldAtThreadEndIsReleasedAndMarked) {
  host::RecursiveLock lock;
  LockJob job{&lock, GetParam()};
  host::Thread* thread = host::startThread(holdAndEnd, &job, "holder");
  // The thread must have ended before abandoned is asked, or the lock might not be taken yet.
  ASSERT_TRUE(host::waitThread(thread));
  EXPECT_TRUE(lock.abandoned());
  lock.lock();  // would hang if the ended owner still held it
  // Taking the lock cleared the mark, so only the first owner after an abandonment can see it.
  EXPECT_FALSE(lock.abandoned());
  lock.unlock();
  host::joinThread(thread);
}

// Runs the test with false, where the thread returns, and with true, where it calls exitThread.
INSTANTIATE_TEST_SUITE_P(ReturnOrExit, AbandonTest, testing::Bool());

// Returns 1 if the lock was free and 0 if not, and leaves it as it was. It has to run on another
// thread, since the owner would simply re-enter.
int32_t tryFromOtherThread(void* argument) {
  auto* lock = static_cast<host::RecursiveLock*>(argument);
  if (!lock->tryLock()) return 0;
  lock->unlock();
  return 1;
}

TEST(RecursiveLockTest, OwnerReentersOthersWaitUntilFullyUnlocked) {
  host::RecursiveLock lock;
  lock.lock();
  EXPECT_TRUE(lock.tryLock());
  // The lock was taken twice, so this brings the depth from 2 to 1 and the other thread must still
  // be refused.
  lock.unlock();
  host::Thread* other = host::startThread(tryFromOtherThread, &lock, "try");
  host::waitThread(other);
  EXPECT_EQ(host::threadExitCode(other), 0);
  host::joinThread(other);

  lock.unlock();
  other = host::startThread(tryFromOtherThread, &lock, "try");
  host::waitThread(other);
  EXPECT_EQ(host::threadExitCode(other), 1);
  host::joinThread(other);
  EXPECT_FALSE(lock.abandoned());
}

TEST(RecursiveLockTest, UnlockByANonOwnerChangesNothing) {
  host::RecursiveLock lock;
  auto body = [](void* argument) -> int32_t {
    static_cast<host::RecursiveLock*>(argument)->unlock();
    return 0;
  };
  lock.lock();
  // The stranger is joined first, so its unlock has surely happened before the next thread tries
  // the lock.
  host::joinThread(host::startThread(body, &lock, "stranger"));
  host::Thread* other = host::startThread(tryFromOtherThread, &lock, "try");
  host::waitThread(other);
  EXPECT_EQ(host::threadExitCode(other), 0);
  host::joinThread(other);
  lock.unlock();
}

TEST(EventTest, AutoResetLetsOneWaitThrough) {
  host::Event event(false, true);
  EXPECT_TRUE(event.wait(0));
  // The first wait used up the signal, so the second finds the event unset.
  EXPECT_FALSE(event.wait(0));
  event.set();
  EXPECT_TRUE(event.wait(-1));
}

TEST(EventTest, ManualResetStaysSetUntilReset) {
  host::Event event(true, false);
  EXPECT_FALSE(event.wait(0));
  event.set();
  EXPECT_TRUE(event.wait(0));
  EXPECT_TRUE(event.wait(0));
  event.reset();
  EXPECT_FALSE(event.wait(1));
}

TEST(EventTest, SetFromAnotherThreadWakesAWaiter) {
  host::Event event(false, false);
  auto body = [](void* argument) -> int32_t {
    static_cast<host::Event*>(argument)->set();
    return 0;
  };
  host::Thread* thread = host::startThread(body, &event, "setter");
  // Passes in either order: if set comes first, the event stays signalled until this wait takes
  // it.
  EXPECT_TRUE(event.wait(-1));
  host::joinThread(thread);
}

TEST(SemaphoreTest, ReleasePastTheMaximumFailsAndChangesNothing) {
  host::Semaphore semaphore(1, 2);
  // One of two places is taken, so adding 2 would give 3. The release must be refused whole, not
  // cut down to the one that fits.
  EXPECT_FALSE(semaphore.release(2));
  EXPECT_TRUE(semaphore.release(1));
  EXPECT_FALSE(semaphore.release(1));
  EXPECT_FALSE(semaphore.release(0));
  EXPECT_FALSE(semaphore.release(-1));
  // Exactly two waits succeed, which shows that the refused releases added nothing.
  EXPECT_TRUE(semaphore.wait(0));
  EXPECT_TRUE(semaphore.wait(0));
  EXPECT_FALSE(semaphore.wait(0));
}

TEST(SemaphoreTest, HugeReleaseDoesNotOverflow) {
  host::Semaphore semaphore(1, INT32_MAX);
  // Adding this to the count of 1 would overflow 32 bits, so the limit has to be checked without
  // that sum. The next release fills the count exactly to the maximum.
  EXPECT_FALSE(semaphore.release(INT32_MAX));
  EXPECT_TRUE(semaphore.release(INT32_MAX - 1));
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct EventOrThreadCase {
  const char* name;
  bool eventSet;
  bool threadEnded;
  host::WaitResult expected;
};

class EventOrThreadTest : public testing::TestWithParam<EventOrThreadCase> {};

int32_t waitForRelease(void* argument) {
  static_cast<host::Event*>(argument)->wait();
  return 0;
}

TEST_P(EventOrThreadTest, AnswersWhicheverIsSignalled) {
  const EventOrThreadCase& c = GetParam();
  host::Event event(false, c.eventSet);
  // The worker waits on this event. When it starts out set, the worker ends at once.
  host::Event release(true, c.threadEnded);
  host::Thread* thread = host::startThread(waitForRelease, &release, "worker");
  // The poll below does not wait, so the thread's end must be certain beforehand.
  if (c.threadEnded) host::waitThread(thread);
  EXPECT_EQ(host::waitEventOrThread(event, thread, 0), c.expected);
  // The auto-reset event was consumed when it was the answer.
  EXPECT_FALSE(event.wait(0));
  // Without this the worker would still be waiting in the cases where it has not ended, and the
  // join would hang.
  release.set();
  host::joinThread(thread);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EventOrThreadTest,
    testing::Values(EventOrThreadCase{"Neither", false, false, host::WaitResult::Timeout},
                    EventOrThreadCase{"Event", true, false, host::WaitResult::First},
                    EventOrThreadCase{"Thread", false, true, host::WaitResult::Second},
                    EventOrThreadCase{"BothEventFirst", true, true, host::WaitResult::First}),
    [](const testing::TestParamInfo<EventOrThreadCase>& info) { return std::string(info.param.name); });

TEST(EventOrThreadTest, BlockingWaitEndsWhenTheThreadEnds) {
  host::Event never(false, false);
  host::Event release(true, true);
  host::Thread* thread = host::startThread(waitForRelease, &release, "worker");
  EXPECT_EQ(host::waitEventOrThread(never, thread, -1), host::WaitResult::Second);
  host::joinThread(thread);
}

TEST(EventOrThreadTest, BlockingWaitEndsWhenTheEventIsSet) {
  host::Event event(false, false);
  host::Event release(true, false);
  struct Job {
    host::Event* event;
  } job{&event};
  auto setter = [](void* argument) -> int32_t {
    static_cast<Job*>(argument)->event->set();
    return 0;
  };
  // This thread cannot end before release is set, so only the event can finish the wait below.
  host::Thread* stays = host::startThread(waitForRelease, &release, "stays");
  host::Thread* sets = host::startThread(setter, &job, "sets");
  EXPECT_EQ(host::waitEventOrThread(event, stays, -1), host::WaitResult::First);
  release.set();
  host::joinThread(sets);
  host::joinThread(stays);
}

// Like tryFromOtherThread, but waits for a limited time before it gives up and returns 0.
int32_t lockForFromOtherThread(void* argument) {
  auto* lock = static_cast<host::RecursiveLock*>(argument);
  if (!lock->lockFor(50)) return 0;
  lock->unlock();
  return 1;
}

TEST(RecursiveLockTest, LockForGivesUpWhileAnotherThreadHoldsIt) {
  host::RecursiveLock lock;
  lock.lock();
  EXPECT_TRUE(lock.lockFor(0));  // the owner re-enters at once
  // Undoes the re-entry only. The first lock is still held, so the other thread must time out.
  lock.unlock();
  host::Thread* other = host::startThread(lockForFromOtherThread, &lock, "lockFor");
  host::waitThread(other);
  EXPECT_EQ(0, host::threadExitCode(other));
  host::joinThread(other);
  lock.unlock();
  other = host::startThread(lockForFromOtherThread, &lock, "lockFor");
  host::waitThread(other);
  EXPECT_EQ(1, host::threadExitCode(other));
  host::joinThread(other);
}

TEST(EventTest, WaitUntilResetEndsWhenAnotherThreadResetsTheEvent) {
  host::Event event(true, true);
  // The event is set and the timeout is 0, so this gives up at once.
  EXPECT_FALSE(event.waitUntilReset(0));
  auto resetter = [](void* argument) -> int32_t {
    static_cast<host::Event*>(argument)->reset();
    return 0;
  };
  host::Thread* thread = host::startThread(resetter, &event, "resetter");
  // The reset may come before or during this wait. Both orders pass, because a manual-reset event
  // stays unset once reset.
  EXPECT_TRUE(event.waitUntilReset(-1));
  host::joinThread(thread);
  EXPECT_TRUE(event.waitUntilReset(0));
}

}  // namespace
