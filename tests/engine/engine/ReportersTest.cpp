#include "engine/engine/Reporters.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/engine/ExitChain.h"
#include "engine/engine/PerThreadData.h"
#include "host/DebugOutput.h"
#include "host/Sync.h"
#include "host/Thread.h"

namespace {

class ReportersTest : public testing::Test {
 protected:
  void SetUp() override {
    initReporters();
    PerThreadData::create();
    resetReportersForTest();
    host::startDebugCapture();
  }
  void TearDown() override { PerThreadData::destroy(); }
};

TEST_F(ReportersTest, PrefixesAndPlainMessages) {
  Warning("Ship::load %s: no hitpoints chunk! Default to %d\n", "ship", 200);
  DebugMessage("plain %d\n", 7);
  EXPECT_EQ(host::debugCapture(), "Warning: Ship::load ship: no hitpoints chunk! Default to 200\nplain 7\n");
}

TEST_F(ReportersTest, KeepsAtMost1999Characters) {
  const std::string exact(1999, 'x');
  Warning("%s", exact.c_str());
  EXPECT_EQ(host::debugCapture(), "Warning: " + exact);

  host::startDebugCapture();
  const std::string longer(2500, 'y');
  Warning("%s", longer.c_str());
  EXPECT_EQ(host::debugCapture(), "Warning: " + std::string(1999, 'y'));
}

TEST_F(ReportersTest, NullFormatPrintsOnlyThePrefix) {
  reportTextf(kReportDebugger, "Prefix only", nullptr);
  EXPECT_EQ(host::debugCapture(), "Prefix only");
}

TEST_F(ReportersTest, FatalTextsCollectOnePerLine) {
  setExceptionExit();
  Fatal("first %d", 1);
  Fatal("second %s", "two");
  EXPECT_STREQ(fatalText(), "first 1\nsecond two");
  // Fatal texts go to the debugger output with their prefix and a newline.
  EXPECT_EQ(host::debugCapture(), "Fatal: first 1\nFatal: second two\n");
}

TEST_F(ReportersTest, FatalWithExceptionExitReturnsAfterTheFatalChain) {
  static bool ran = false;
  ExitChain::add("onFatal", [] { ran = true; }, true);
  setExceptionExit();
  Fatal("guarded");
  EXPECT_TRUE(ran);
  EXPECT_TRUE(ExitChain::isFatal());
}

TEST_F(ReportersTest, FatalOnMainThreadShowsTheBoxAndExitsWithOne) {
  EXPECT_EXIT(Fatal("Class::method - broken %d", 3), testing::ExitedWithCode(1), "Class::method - broken 3");
}

TEST_F(ReportersTest, FatalOnAWorkerEndsOnlyThatThread) {
  static bool afterFatal = false;
  host::Thread* thread = host::startThread(
      [](void*) -> int32_t {
        // A worker's chain is empty: the fatal report ends the thread at once.
        Fatal("Worker::run - gone");
        afterFatal = true;
        return 0;
      },
      nullptr, "worker");
  ASSERT_NE(thread, nullptr);
  ASSERT_TRUE(host::waitThread(thread, 10000));
  EXPECT_EQ(host::threadExitCode(thread), 1);
  EXPECT_FALSE(afterFatal);
  EXPECT_STREQ(fatalText(), "Worker::run - gone");
  host::joinThread(thread);
}

// A worker whose object fails while it is destroyed: a destructor lets no
// exception through, so the thread must end without unwinding through it.
struct FailingWorker {
  host::RecursiveLock held;
  bool fatalRecordRan = false;
  bool plainRecordRan = false;
  bool afterFatal = false;
};
FailingWorker* failingWorker = nullptr;

struct FailsWhenDestroyed {
  ~FailsWhenDestroyed() { Fatal("Worker::~Worker - broken %d", 5); }
};

int32_t failInADestructor(void*) {
  PerThreadData::create();
  ExitChain::add("worker plain", [] { failingWorker->plainRecordRan = true; }, false);
  ExitChain::add("worker fatal", [] { failingWorker->fatalRecordRan = true; }, true);
  failingWorker->held.lock();
  { FailsWhenDestroyed object; }
  failingWorker->afterFatal = true;
  return 0;
}

TEST_F(ReportersTest, FatalInADestructorOnAWorkerEndsOnlyThatThread) {
  FailingWorker worker;
  failingWorker = &worker;
  host::Event neverSet(false, false);
  host::Thread* thread = host::startThread(failInADestructor, nullptr, "worker");
  ASSERT_NE(thread, nullptr);
  // Bounded waits: a thread that never ends fails the test instead of hanging it.
  EXPECT_EQ(host::waitEventOrThread(neverSet, thread, 10000), host::WaitResult::Second);
  ASSERT_TRUE(host::waitThread(thread, 10000));
  EXPECT_EQ(host::threadExitCode(thread), 1);
  EXPECT_FALSE(worker.afterFatal);
  // The worker's own chain ran in fatal mode.
  EXPECT_TRUE(worker.fatalRecordRan);
  EXPECT_FALSE(worker.plainRecordRan);
  // Its lock is free for others, marked abandoned.
  EXPECT_TRUE(worker.held.abandoned());
  EXPECT_TRUE(worker.held.tryLock());
  worker.held.unlock();
  EXPECT_STREQ(fatalText(), "Worker::~Worker - broken 5");
  // The main thread's chain is untouched and the process goes on.
  EXPECT_FALSE(ExitChain::isRunning());
  EXPECT_FALSE(ExitChain::isFatal());
  host::joinThread(thread);
}

}  // namespace
