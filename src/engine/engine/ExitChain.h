// The exit chain: each module registers a shutdown record when it installs
// itself, and the chain runs the records at the end, highest priority first
// and newest first within one priority. A fatal exit runs the same chain in a
// reduced mode: only records marked runOnFatal run, and nothing is freed.
//
// Each thread has its own chain (in its PerThreadData); only the owning
// thread adds to it. A chain runs at most once.
#pragma once

#include <cstdint>

// An object that the chain shuts down instead of calling a function:
// shutdown() runs first; when it answers 0 the chain deletes the object.
class ExitChainObject {
 public:
  virtual ~ExitChainObject() = default;
  // Non-zero: the object has disposed of itself.
  virtual int32_t shutdown() = 0;
};

struct ExitChainRecord {
  const char* name = nullptr;  // never freed
  int32_t priority = 0;
  uint8_t runOnFatal = 0;
  ExitChainObject* object = nullptr;
  void (*function)() = nullptr;
  ExitChainRecord* next = nullptr;
};

class ExitChain {
 public:
  // The chain takes ownership of the record (allocated with positional new).
  // Ignored while this thread's chain runs or has run.
  static void add(ExitChainRecord* record);
  // The common installer's record: priority 0, the function form.
  static void add(const char* name, void (*function)(), bool runOnFatal);
  // Runs this thread's chain once, normally.
  static void exit();
  // Sets this thread's fatal flag, runs the chain, then the last fatal step.
  static void fatalExit();
  // This thread's chain runs (or ran) in fatal mode.
  static bool isFatal();
  // This thread's chain has started running.
  static bool isRunning();
  // The record that runs next on this thread (tests walk the chain with it).
  static const ExitChainRecord* first();
};
