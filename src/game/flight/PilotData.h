// PilotData: one pilot of the pilot table: thirteen ids (all -1 when empty;
// the eighth is the callsign's string number in the language section
// "TargetIds"), a table of four owned entries, one more owned pointer and a
// count. The pilot loader fills and reads the other ids; what the entries
// hold is the loader's, and they come from the private heap
// (MemoryManager::alloc), which the record frees.
//
// The record was 64 bytes with 4-byte pointers; here its pointers are 8
// bytes and nothing reads it as a file record. Entry indices are checked: an
// index outside 0 to 3 stores nothing and reads null. Main thread only.
#pragma once

#include <cstdint>

class PilotData {
 public:
  static constexpr int32_t kIdCount = 13;
  static constexpr int32_t kCallsignId = 7;
  static constexpr int32_t kEntryCount = 4;

  PilotData();
  ~PilotData();
  PilotData(const PilotData&) = delete;
  PilotData& operator=(const PilotData&) = delete;

  // Frees entry i and keeps the new pointer (owned from then on); an index
  // out of range frees the pointer given instead.
  void setEntry(void* pointer, int32_t i);
  void* getEntry(int32_t i) const;

  int32_t ids[kIdCount];
  void** entries = nullptr;  // kEntryCount owned pointers
  void* extra = nullptr;     // owned
  int32_t count = 0;
};
