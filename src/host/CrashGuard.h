// Processor faults (SIGSEGV, SIGBUS, SIGILL, SIGFPE) on the main thread are
// handed to one handler, which runs on an alternate stack (so a stack
// overflow arrives too). When the handler returns, the default action is
// restored and the signal raised again: the process ends as for any fault.
// Faults on other threads take the default action.
#pragma once

namespace host {

using CrashHandler = void (*)(int signalNumber);

// Installs the handler for faults of the calling (main) thread; null removes it.
void installCrashGuard(CrashHandler handler);

}  // namespace host
