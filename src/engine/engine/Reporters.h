// The three reporters that carry every diagnostic: Fatal (broken data,
// exhausted tables, impossible states: the program ends), Warning and
// DebugMessage. All funnel into reportText, which formats under one lock and
// writes to the mono screen and the debugger output.
//
// Fatal may return: when the calling thread's exit chain is already running
// (a remove function that fails) or while the exception-exit flag is set.
// Callers must therefore not rely on it never returning. On a worker thread a
// fatal report ends that thread only, from any place (a destructor too) and
// without unwinding: no destructor between the thread function and the
// report runs (host::exitThread). Texts begin with "Class::method".
#pragma once

#include <cstdarg>
#include <cstdint>

#define GAME_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))

// Report flags.
constexpr uint32_t kReportClearMono = 1;
constexpr uint32_t kReportDebugger = 2;
constexpr uint32_t kReportFatal = 4;

// Each buffer holds 2000 characters; one report keeps at most 1999 of them.
constexpr int32_t kReportBufferSize = 2000;

void Fatal(const char* format, ...) GAME_PRINTF(1, 2);
void Warning(const char* format, ...) GAME_PRINTF(1, 2);
void DebugMessage(const char* format, ...) GAME_PRINTF(1, 2);

void reportText(uint32_t flags, const char* prefix, const char* format, va_list arguments);
void reportTextf(uint32_t flags, const char* prefix, const char* format, ...) GAME_PRINTF(3, 4);

// The last step of a fatal exit (the exit chain calls it after a fatal run).
void fatalMessageBox();
// Makes the last step of a fatal exit return (the exception guard re-raises).
void setExceptionExit();

// The reporters' lock and the main thread's id; Wind::createWindow calls it
// before any report can be made.
void initReporters();
bool isMainThread();

// Everything the fatal reports have collected, one text per line.
const char* fatalText();

// Tests only: forget the fatal text and the exception-exit flag.
void resetReportersForTest();
