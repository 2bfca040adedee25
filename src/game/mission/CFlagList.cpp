/*
 * Holds named 32-bit values in one array whose size is fixed at construction; the array is filled
 * by addFlag, from a chunk or by copying another list. Entries are only appended, so a caller can
 * resolve a name once with getFlagIndex and keep the index for the life of the list, while the
 * by-name calls search again each time. A failed allocation leaves the capacity at zero, so a
 * later add reports a full list.
 */
#include "game/mission/CFlagList.h"

#include <cstring>

#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"

namespace {

// A capacity of zero or less gives null without a report, while running out of memory is reported
// first. The constructors treat either null as an empty list.
FlagEntry* allocateEntries(int32_t capacity) {
  if (capacity <= 0) return nullptr;
  auto* entries = static_cast<FlagEntry*>(MemoryManager::alloc(size_t(capacity) * sizeof(FlagEntry), MM_HERE));
  if (entries == nullptr) Fatal("CFlagList::CFlagList - out of memory (%d flags)\n", capacity);
  return entries;
}

// Stores the low byte first whatever the processor's order: 0x11223344 becomes 44 33 22 11.
void putWord(uint8_t* out, uint32_t value) {
  out[0] = uint8_t(value);
  out[1] = uint8_t(value >> 8);
  out[2] = uint8_t(value >> 16);
  out[3] = uint8_t(value >> 24);
}

}  // namespace

CFlagList::CFlagList(int32_t capacity) : entries(allocateEntries(capacity)) {
  this->capacity = entries != nullptr ? capacity : 0;
}

CFlagList::CFlagList(Iff& iff) {
  const int32_t n = iff.getChunkElementCount(kRecordSize);
  entries = allocateEntries(n);
  if (entries == nullptr) return;
  capacity = n;
  for (int32_t i = 0; i < n; ++i) {
    entries[i].name = iff.readUint32();
    entries[i].type = iff.readUint32();
    entries[i].value = iff.readInt32();
  }
  count = n;
}

// Keeps the spare capacity too, but copies only the used entries; the rest of the array stays
// uninitialised until addFlag fills it.
CFlagList::CFlagList(const CFlagList& other) : entries(allocateEntries(other.capacity)) {
  if (entries == nullptr) return;
  capacity = other.capacity;
  count = other.count;
  if (count > 0) std::memcpy(entries, other.entries, size_t(count) * sizeof(FlagEntry));
}

CFlagList::~CFlagList() {
  MemoryManager::free(entries);
  entries = nullptr;
  count = 0;
}

void CFlagList::addFlag(uint32_t name, uint32_t type, int32_t value) {
  if (count >= capacity) {
    Fatal("CFlagList::addFlag - flag list is full\n");
    return;
  }
  entries[count++] = FlagEntry{name, type, value};
}

int32_t CFlagList::getFlagIndex(uint32_t name, bool fatalIfMissing) const {
  for (int32_t i = 0; i < count; ++i) {
    if (entries[i].name == name) return i;
  }
  if (fatalIfMissing) Fatal("CFlagList::getFlagIndex - index not found for crc %x\n", name);
  return -1;
}

bool CFlagList::inBounds(int32_t index) const { return index >= 0 && index < count; }

int32_t CFlagList::getValue(int32_t index) const {
  if (inBounds(index)) return entries[index].value;
  Fatal("CFlagList::getValue - %d is out of bounds\n", index);
  return 0;
}

void CFlagList::setFlag(int32_t index, int32_t value) {
  if (inBounds(index)) {
    entries[index].value = value;
  } else {
    Fatal("CFlagList::setFlag - %d is out of bounds\n", index);
  }
}

void CFlagList::addToFlag(int32_t index, int32_t amount) {
  if (inBounds(index)) {
    // The sum is taken unsigned because signed overflow is undefined in C++: 2147483647 plus 1
    // wraps to -2147483648.
    entries[index].value = int32_t(uint32_t(entries[index].value) + uint32_t(amount));
  } else {
    Fatal("CFlagList::addToFlag - %d is out of bounds\n", index);
  }
}

int32_t CFlagList::getValueByName(uint32_t name) const {
  // If the report for a missing name returns, the index is -1 and the caller gets 0.
  const int32_t index = getFlagIndex(name, true);
  return index >= 0 ? entries[index].value : 0;
}

void CFlagList::setFlagByName(uint32_t name, int32_t value) {
  const int32_t index = getFlagIndex(name, true);
  if (index >= 0) entries[index].value = value;
}

void CFlagList::addToFlagByName(uint32_t name, int32_t amount) {
  const int32_t index = getFlagIndex(name, true);
  if (index >= 0) addToFlag(index, amount);
}

void CFlagList::write(Iff& iff) const {
  for (int32_t i = 0; i < count; ++i) {
    uint8_t record[kRecordSize];
    putWord(record, entries[i].name);
    putWord(record + 4, entries[i].type);
    putWord(record + 8, uint32_t(entries[i].value));
    iff.insertChunkData(record, kRecordSize);
  }
}

void CFlagList::parseFlagBlock(CFlagList* list, const FlagEntry* records, int32_t n) {
  if (list == nullptr) {
    Fatal("CMcp::parseFlagNames - tried to add flag names with no flags!\n");
    return;
  }
  // Records ahead of a bad one stay in the list: with a wrong type at index 2, entries 0 and 1
  // have been added and the rest are not looked at.
  for (int32_t i = 0; i < n; ++i) {
    if (records[i].type != kTypeLong && records[i].type != kTypeInt) {
      Fatal("CMcp::parseFlagBlock - flag %x is not of type LONG or INT\n", records[i].name);
      return;
    }
    list->addFlag(records[i].name, records[i].type, records[i].value);
  }
}
