// CCrcList: names for the CRCs that scripts use, for messages (chunk CRCS:
// u32 n, n CRCs, then n NUL-terminated names of at most 39 characters).
// New names go to the head, so the name added last wins. Main thread only.
#pragma once

#include <cstdint>

class Iff;

class CCrcList {
 public:
  static constexpr int32_t kNameBuffer = 40;

  CCrcList() = default;
  // Frees every node; a count left over is fatal.
  ~CCrcList();
  CCrcList(const CCrcList&) = delete;
  CCrcList& operator=(const CCrcList&) = delete;

  // The list keeps a copy of the name.
  void add(uint32_t crc, const char* name);
  // The newest name of the CRC, or null.
  const char* nameOf(uint32_t crc) const;
  int32_t getCount() const { return count; }

  // The series controller's CRCS parsing from the entered chunk: a name of
  // 40 or more characters, or more CRCs than the chunk holds, is fatal.
  static void parseCrcs(CCrcList* list, Iff& iff);

 private:
  struct Node {
    Node* next;
    uint32_t crc;
    char* name;
  };

  int32_t count = 0;
  Node* head = nullptr;
};
