// The guard runs the handler only for a fault of the thread that installed
// it, on an alternate stack, once. Whatever happens in the handler, the
// default action is restored and the signal raised again, so the process
// ends as a faulting process does (status and core dump included).
#include "host/CrashGuard.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <iterator>

namespace host {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
// Room for the handler's report and exit chain, not just a bare frame.
constexpr size_t kAltStackSize = 256 * 1024;

std::atomic<CrashHandler> gHandler{nullptr};
std::atomic<pid_t> gGuardedThread{0};
std::atomic<bool> gHandling{false};
struct sigaction gPrevious[sizeof(kSignals) / sizeof(kSignals[0])];
bool gInstalled = false;

void onFault(int signalNumber, siginfo_t*, void*) {
  const CrashHandler handler = gHandler.load();
  if (handler && gettid() == gGuardedThread.load() && !gHandling.exchange(true)) {
    try {
      handler(signalNumber);
    } catch (...) {
      // No exception may leave a signal handler.
    }
  }
  signal(signalNumber, SIG_DFL);
  // A fault re-executes the faulting instruction on return anyway; a raised
  // signal (kill, raise) does not, so raise it again explicitly.
  raise(signalNumber);
}

void ensureAltStack() {
  static void* stack = nullptr;
  if (stack) return;
  stack = std::malloc(kAltStackSize);  // kept for the life of the process
  if (!stack) return;
  stack_t altStack{};
  altStack.ss_sp = stack;
  altStack.ss_size = kAltStackSize;
  sigaltstack(&altStack, nullptr);
}

}  // namespace

void installCrashGuard(CrashHandler handler) {
  if (!handler) {
    gHandler = nullptr;
    if (gInstalled) {
      for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &gPrevious[i], nullptr);
      gInstalled = false;
    }
    return;
  }
  ensureAltStack();
  gGuardedThread = gettid();
  gHandler = handler;
  gHandling = false;
  if (gInstalled) return;
  struct sigaction action {};
  action.sa_sigaction = onFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &gPrevious[i]);
  gInstalled = true;
}

}  // namespace host
