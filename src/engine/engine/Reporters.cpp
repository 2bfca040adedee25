/*
 * Funnels each report through a static buffer to the mono screen and the debugger, and carries a
 * fatal one on to the end of its thread or the process. Fatal formats through reportText, then
 * hands over to the exit chain; fatalMessageBox later shows the texts that have piled up. The
 * recursive lock covers formatting and output, while fatalText and the exception flag are used
 * without it.
 */
#include "engine/engine/Reporters.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/engine/ExitChain.h"
#include "host/Platform.h"
#include "host/DebugOutput.h"
#include "host/Sync.h"
#include "host/Thread.h"
#include "platform/win95/MonoDebug.h"

namespace {

constinit char reportBuffer[kReportBufferSize] = {};
// Collects every fatal text of the run, one per line, for the final box.
constinit char fatalBuffer[kReportBufferSize] = {};
constinit uint32_t mainThreadId = 0;
constinit bool exceptionExit = false;

host::RecursiveLock& reporterLock() {
  // Never deleted: worker threads may report until the process ends.
  static host::RecursiveLock* lock = new host::RecursiveLock;
  return *lock;
}

void toDebugger(const char* text) {
  host::debugOutput(text);
}

}  // namespace

void initReporters() {
  reporterLock();
  mainThreadId = host::currentThreadId();
}

bool isMainThread() {
  // Zero means initReporters has not run yet; until then a thread counts as the main one unless
  // the host layer started it.
  if (mainThreadId == 0) return !host::isHostThread();
  return host::currentThreadId() == mainThreadId;
}

const char* fatalText() {
  return fatalBuffer;
}

void setExceptionExit() {
  exceptionExit = true;
}

void resetReportersForTest() {
  fatalBuffer[0] = 0;
  exceptionExit = false;
}

void reportText(uint32_t flags, const char* prefix, const char* format, va_list arguments) {
  host::LockGuard guard(reporterLock());
  const bool mono = MonoDebug::present();

  if ((flags & kReportClearMono) && mono) MonoDebug::clear();

  char* target = reportBuffer;
  size_t room = sizeof(reportBuffer);
  if (flags & kReportFatal) {
    // The count stops at 1999, so the terminator always fits. With 10 characters held, the newline
    // goes to index 10, the new text starts at 11 and room is 1989; with 1999 held, room is 1 and
    // the new text is dropped.
    size_t used = strnlen(fatalBuffer, sizeof(fatalBuffer) - 1);
    if (used > 0 && used < sizeof(fatalBuffer) - 1) fatalBuffer[used++] = '\n';
    fatalBuffer[used] = 0;
    target = fatalBuffer + used;
    room = sizeof(fatalBuffer) - used;
    if (mono) MonoDebug::setCursor(0, 24);
  }

  // The prefix goes to the outputs only; fatalBuffer collects the formatted text without it.
  if (prefix) {
    if (mono) MonoDebug::print(prefix);
    if (flags & kReportDebugger) toDebugger(prefix);
  }

  if (format) {
    // Formatting uses up the copy, so the caller's list stays valid until its own va_end.
    va_list copy;
    va_copy(copy, arguments);
    // vsnprintf answers what it would have written; the buffer keeps at most
    // room - 1 characters and is always terminated.
    std::vsnprintf(target, room, format, copy);
    va_end(copy);
    if (mono) MonoDebug::print(target);
    if (flags & kReportDebugger) toDebugger(target);
  }

  if (flags & kReportFatal) toDebugger("\n");
}

void reportTextf(uint32_t flags, const char* prefix, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  reportText(flags, prefix, format, arguments);
  va_end(arguments);
}

void Fatal(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  reportText(kReportDebugger | kReportFatal, "Fatal: ", format, arguments);
  va_end(arguments);
  // reportText has given back its lock by now, so the exit chain does not start under it.
  ExitChain::fatalExit();
}

void Warning(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  reportText(kReportDebugger, "Warning: ", format, arguments);
  va_end(arguments);
}

void DebugMessage(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  reportText(kReportDebugger, nullptr, format, arguments);
  va_end(arguments);
}

void fatalMessageBox() {
  // Tested before the thread check, so with the flag set a worker thread returns as well instead
  // of ending.
  if (exceptionExit) return;
  if (!isMainThread()) {
    // Ends only this thread; the process goes on.
    host::exitThread(1);
    return;
  }
  host::platform().dialogs().messageBox("Fatal", fatalBuffer);
  std::exit(1);
}
