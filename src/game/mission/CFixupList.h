// CFixupList: label ids and their instruction indices while the labels of
// one function are fixed up. The newest entry of an id wins, so a repeated
// label id resolves to the last such label of the function.
#pragma once

#include <cstdint>

class CFixupList {
 public:
  CFixupList() = default;
  // Frees the nodes; a count left over is fatal.
  ~CFixupList();
  CFixupList(const CFixupList&) = delete;
  CFixupList& operator=(const CFixupList&) = delete;

  void add(uint32_t key, uint32_t value);
  // The value of the newest node of the key; a missing key is fatal (and
  // answers 0 should the report return).
  uint32_t getFixupPtr(uint32_t key) const;

 private:
  struct Node {
    Node* next;
    uint32_t key;
    uint32_t value;
  };

  int32_t count = 0;
  Node* head = nullptr;
};
