/*
 * Runs each scenario in a death test's child process, which installs a handler through the guard
 * and then faults, so the parent can judge it by exit status and stderr text. One handler prints
 * the signal number, one throws and one exits with a status of its own. A signal death shows that
 * the fault still killed the process after the handler, or without it.
 */
#include "host/CrashGuard.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <stdexcept>

#include "host/Thread.h"

namespace {

// Overwrites the two zeros in place, so signal 8 prints "08" and 11 prints "11"; numbers must stay
// below 100. It calls write directly because stdio is not async-signal-safe.
void writeMarker(int signalNumber) {
  char text[] = "crash handler ran: 00\n";
  text[19] = static_cast<char>('0' + signalNumber / 10);
  text[20] = static_cast<char>('0' + signalNumber % 10);
  [[maybe_unused]] ssize_t written = write(STDERR_FILENO, text, std::strlen(text));
}

void throwingHandler(int) { throw std::runtime_error("must not leave the handler"); }

// Status 42 is the mark that this handler ran, since a death by signal can't produce it.
void exitingHandler(int) { _exit(42); }

TEST(CrashGuardDeathTest, MainThreadFaultRunsTheHandlerThenDies) {
  EXPECT_EXIT(
      {
        host::installCrashGuard(writeMarker);
        raise(SIGSEGV);
      },
      testing::KilledBySignal(SIGSEGV), "crash handler ran: 11");
}

TEST(CrashGuardDeathTest, SignalFloatingPointFaultReachesTheHandler) {
  EXPECT_EXIT(
      {
        host::installCrashGuard(writeMarker);
        raise(SIGFPE);
      },
      testing::KilledBySignal(SIGFPE), "crash handler ran: 08");
}

// If the exception got out, std::terminate would end the child with SIGABRT instead of the
// expected SIGSEGV.
TEST(CrashGuardDeathTest, ExceptionInTheHandlerStaysInside) {
  EXPECT_EXIT(
      {
        host::installCrashGuard(throwingHandler);
        raise(SIGSEGV);
      },
      testing::KilledBySignal(SIGSEGV), "");
}

int32_t faultHere(void*) {
  raise(SIGSEGV);
  return 0;
}

TEST(CrashGuardDeathTest, FaultOnAnotherThreadTakesTheDefaultAction) {
  // The handler would end with status 42; the default action kills instead.
  EXPECT_EXIT(
      {
        host::installCrashGuard(exitingHandler);
        host::joinThread(host::startThread(faultHere, nullptr, "faulty"));
      },
      testing::KilledBySignal(SIGSEGV), "");
}

// The earlier action is back (the default, or a sanitizer's own report).
bool notByTheRemovedHandler(int status) { return !(WIFEXITED(status) && WEXITSTATUS(status) == 42); }

TEST(CrashGuardDeathTest, RemovedGuardRunsNoHandler) {
  EXPECT_EXIT(
      {
        host::installCrashGuard(exitingHandler);
        host::installCrashGuard(nullptr);
        raise(SIGSEGV);
      },
      notByTheRemovedHandler, "");
}

#if !defined(__SANITIZE_ADDRESS__)
volatile int gDepthLimit = 1 << 30;  // never reached: the stack ends first

// Each level holds a 4 KiB frame, so 8 MiB is used up within 2048 levels. The addition after the
// call and the volatile frame keep the compiler from turning the recursion into a loop.
__attribute__((noinline)) int recurse(volatile char* previous, int depth) {
  volatile char frame[4096];
  frame[0] = previous ? previous[0] : 1;
  if (depth >= gDepthLimit) return 0;
  return recurse(frame, depth + 1) + frame[1];
}

void limitStack() {
  constexpr rlim_t kStack = 8 << 20;  // an unlimited stack would never overflow
  const rlimit limit{kStack, kStack};
  setrlimit(RLIMIT_STACK, &limit);
}

// The limit is lowered only in the child. With the normal stack used up, the handler can print
// only if it runs on another one.
TEST(CrashGuardDeathTest, StackOverflowReachesTheHandlerOnTheAlternateStack) {
  EXPECT_EXIT(
      {
        limitStack();
        host::installCrashGuard(writeMarker);
        recurse(nullptr, 0);
      },
      testing::KilledBySignal(SIGSEGV), "crash handler ran: 11");
}
#endif

}  // namespace
