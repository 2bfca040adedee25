// One small record per thread, zero from the thread's first instruction on:
// the event the thread waits on for its synchronous file reads, and its exit
// chain. Every thread that reads files or registers exit records calls
// PerThreadData::create first.
#pragma once

#include <cstdint>

namespace host {
class Event;
}
struct ExitChainRecord;

struct PerThreadData {
  host::Event* fsReadEvent;
  ExitChainRecord* exitChainHead;
  uint8_t running;
  uint8_t fatal;

  // Creates this thread's event and clears its chain and flags.
  static void create();
  // This thread's record.
  static PerThreadData* get();
  // Frees this thread's event (a thread's last step, so nothing leaks).
  static void destroy();
};
