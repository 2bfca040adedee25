// CFlagList: a script's global variables, as FLGS chunks, the series
// controller and the saved games hold them: 12-byte records {name CRC, type
// CRC of "long" or "int", value}. Lookups search from the first entry, so
// the first of two entries with one name wins. Every index is checked
// (fatal "CFlagList::... - %d is out of bounds"). Main thread only.
#pragma once

#include <cstdint>

class Iff;

struct FlagEntry {
  uint32_t name;
  uint32_t type;
  int32_t value;
};
static_assert(sizeof(FlagEntry) == 12);

class CFlagList {
 public:
  static constexpr int32_t kRecordSize = 12;
  static constexpr uint32_t kTypeLong = 0x1ad37674;  // crcString("long")
  static constexpr uint32_t kTypeInt = 0xeb1003a3;   // crcString("int")

  explicit CFlagList(int32_t capacity);
  // The records of the entered chunk (FLGS): capacity = count = length / 12.
  explicit CFlagList(Iff& iff);
  CFlagList(const CFlagList& other);
  CFlagList& operator=(const CFlagList&) = delete;
  ~CFlagList();

  // Fatal when the list is full.
  void addFlag(uint32_t name, uint32_t type, int32_t value);
  // The first entry of that name, or -1 (fatal when fatalIfMissing).
  int32_t getFlagIndex(uint32_t name, bool fatalIfMissing) const;

  int32_t getValue(int32_t index) const;
  void setFlag(int32_t index, int32_t value);
  void addToFlag(int32_t index, int32_t amount);
  int32_t getValueByName(uint32_t name) const;
  void setFlagByName(uint32_t name, int32_t value);
  void addToFlagByName(uint32_t name, int32_t amount);

  // Appends the count x 12 bytes of records to the chunk being written.
  void write(Iff& iff) const;

  int32_t getCount() const { return count; }
  int32_t getCapacity() const { return capacity; }
  const FlagEntry& getEntry(int32_t index) const { return entries[index]; }

  // The series controller's FLGS parsing: checks each record's type
  // (fatal "CMcp::parseFlagBlock - ...") and adds it to the list.
  static void parseFlagBlock(CFlagList* list, const FlagEntry* records, int32_t n);

 private:
  bool inBounds(int32_t index) const;

  FlagEntry* entries = nullptr;
  int32_t capacity = 0;
  int32_t count = 0;
};
