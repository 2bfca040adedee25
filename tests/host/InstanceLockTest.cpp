/*
 * Checks that only one InstanceLock can hold a name at a time and that the hold shows up as a file
 * in a directory taken from the environment. The fixture points XDG_RUNTIME_DIR at its own
 * temporary directory before each test body, so locks held elsewhere do not affect the results.
 * Tests that need another directory change the environment before they call acquire.
 */
#include "host/InstanceLock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/TempDir.h"

namespace {

constexpr const char* kName = "VK: Keldrane Mutex";

class InstanceLockTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_RUNTIME_DIR", directory_.c_str(), 1);
  }

  testsupport::TempDir directory_{"instance-lock"};
};

TEST_F(InstanceLockTest, SecondHolderIsToldTheFirstRuns) {
  host::InstanceLock first;
  // Both locks live in one process, so the hold must belong to the object. A POSIX fcntl lock
  // belongs to the process and would let the second one in.
  host::InstanceLock second;
  EXPECT_EQ(first.acquire(kName), host::InstanceResult::Acquired);
  EXPECT_EQ(second.acquire(kName), host::InstanceResult::AlreadyRunning);
  first.release();
  EXPECT_EQ(second.acquire(kName), host::InstanceResult::Acquired);
}

TEST_F(InstanceLockTest, OtherProcessIsToldTheFirstRuns) {
  host::InstanceLock first;
  ASSERT_EQ(first.acquire(kName), host::InstanceResult::Acquired);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    host::InstanceLock mine;
    // The child reports through its exit code, 0 for the expected answer, because a failed EXPECT
    // here would be recorded only in its own copy of the test state. _exit also skips the
    // destructors and exit handlers inherited from the parent.
    _exit(mine.acquire(kName) == host::InstanceResult::AlreadyRunning ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(InstanceLockTest, DifferentNamesDoNotMeet) {
  host::InstanceLock first;
  host::InstanceLock second;
  EXPECT_EQ(first.acquire("one"), host::InstanceResult::Acquired);
  EXPECT_EQ(second.acquire("two"), host::InstanceResult::Acquired);
}

TEST_F(InstanceLockTest, NameBecomesOneSafeFileInTheRuntimeDirectory) {
  host::InstanceLock lock;
  ASSERT_EQ(lock.acquire(kName), host::InstanceResult::Acquired);
  // The colon and the space each become an underscore, hence two in a row after VK.
  EXPECT_TRUE(std::filesystem::exists(directory_.string() + "/VK__Keldrane_Mutex.lock"));
  host::InstanceLock escape;
  ASSERT_EQ(escape.acquire("../escape"), host::InstanceResult::Acquired);
  // The slash becomes an underscore and another goes before the leading dots, so the name cannot
  // climb out of the directory.
  EXPECT_TRUE(std::filesystem::exists(directory_.string() + "/_.._escape.lock"));
}

TEST_F(InstanceLockTest, TemporaryDirectoryServesWithoutARuntimeDirectory) {
  unsetenv("XDG_RUNTIME_DIR");
  setenv("TMPDIR", directory_.c_str(), 1);
  host::InstanceLock lock;
  ASSERT_EQ(lock.acquire(kName), host::InstanceResult::Acquired);
  EXPECT_TRUE(std::filesystem::exists(directory_.string() + "/VK__Keldrane_Mutex.lock"));
}

TEST_F(InstanceLockTest, MissingDirectoryFails) {
  setenv("XDG_RUNTIME_DIR", (directory_.string() + "/missing").c_str(), 1);
  host::InstanceLock lock;
  EXPECT_EQ(lock.acquire(kName), host::InstanceResult::Failed);
}

}  // namespace
