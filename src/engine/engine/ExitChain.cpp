#include "engine/engine/ExitChain.h"

#include "engine/engine/MemoryManager.h"
#include "engine/engine/PerThreadData.h"
#include "engine/engine/Reporters.h"

namespace {

// Records left unfreed by a fatal run stay linked here, so the leak checker
// sees memory kept on purpose as still in reach.
constinit thread_local ExitChainRecord* spentRecords = nullptr;

void keepSpent(ExitChainRecord* record) {
  record->next = spentRecords;
  spentRecords = record;
}

// Runs this thread's chain once; a chain that already runs is left to finish
// (a fatal report from a remove function lands here and returns to it).
void runChain() {
  PerThreadData* data = PerThreadData::get();
  if (data->running) return;
  data->running = 1;

  while (ExitChainRecord* record = data->exitChainHead) {
    // Unlinked before it runs, so a record never runs twice.
    data->exitChainHead = record->next;
    if (data->fatal && !record->runOnFatal) {
      keepSpent(record);
      continue;
    }
    if (record->object) {
      if (record->object->shutdown() == 0) delete record->object;
    } else if (record->function) {
      record->function();
    }
    // The fatal flag may have been set by the record just run: from then on
    // nothing is freed.
    if (data->fatal) {
      keepSpent(record);
    } else {
      delete record;
    }
  }

  if (data->fatal) fatalMessageBox();
}

}  // namespace

void ExitChain::add(ExitChainRecord* record) {
  PerThreadData* data = PerThreadData::get();
  if (!record || data->running) return;
  ExitChainRecord** link = &data->exitChainHead;
  while (*link && (*link)->priority > record->priority) link = &(*link)->next;
  record->next = *link;
  *link = record;
}

void ExitChain::add(const char* name, void (*function)(), bool runOnFatal) {
  if (PerThreadData::get()->running) return;
  auto* record = new (MM_HERE) ExitChainRecord;
  record->name = name;
  record->priority = 0;
  record->runOnFatal = runOnFatal ? 1 : 0;
  record->function = function;
  add(record);
}

void ExitChain::exit() {
  runChain();
}

void ExitChain::fatalExit() {
  PerThreadData::get()->fatal = 1;
  runChain();
}

bool ExitChain::isFatal() {
  return PerThreadData::get()->fatal != 0;
}

bool ExitChain::isRunning() {
  return PerThreadData::get()->running != 0;
}

const ExitChainRecord* ExitChain::first() {
  return PerThreadData::get()->exitChainHead;
}
