/*
 * Owns a fixed table of memory blocks and one extra block, all released through MemoryManager in
 * the destructor. setEntry hands a block over to the table; getEntry only lends it.
 */
#include "game/flight/PilotData.h"

#include <cstring>

#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"

PilotData::PilotData() {
  for (int32_t& id : ids) id = -1;
  entries = static_cast<void**>(MemoryManager::alloc(sizeof(void*) * kEntryCount, MM_HERE));
  // Cleared so that an entry not yet set reads as null.
  if (entries != nullptr) std::memset(static_cast<void*>(entries), 0, sizeof(void*) * kEntryCount);
}

PilotData::~PilotData() {
  for (int32_t& id : ids) id = -1;
  if (entries != nullptr) {
    for (int32_t i = 0; i < kEntryCount; ++i) MemoryManager::free(entries[i]);
    MemoryManager::free(entries);
    entries = nullptr;
  }
  MemoryManager::free(extra);
  extra = nullptr;
  count = 0;
}

void PilotData::setEntry(void* pointer, int32_t i) {
  if (i < 0 || i >= kEntryCount || entries == nullptr) {
    Warning("PilotData::setEntry - entry %d is not one of the %d\n", i, kEntryCount);
    // The block is taken over even when refused, so the caller must not free it.
    MemoryManager::free(pointer);
    return;
  }
  MemoryManager::free(entries[i]);
  entries[i] = pointer;
}

void* PilotData::getEntry(int32_t i) const {
  if (i < 0 || i >= kEntryCount || entries == nullptr) return nullptr;
  return entries[i];
}
