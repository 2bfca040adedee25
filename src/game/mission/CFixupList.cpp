/*
 * Keeps key and value pairs in a singly linked list that grows at its head, so a search meets the
 * newest entry first.
 */
#include "game/mission/CFixupList.h"

#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"

CFixupList::~CFixupList() {
  while (head != nullptr) {
    Node* next = head->next;
    delete head;
    head = next;
    --count;
  }
  // Each add raises the count, so a remainder means that chain and count disagree.
  if (count != 0) Fatal("CFixupList::~CFixupList - numNodes != 0; more fixups than were deleted...");
}

void CFixupList::add(uint32_t key, uint32_t value) {
  head = new (MM_HERE) Node{head, key, value};
  ++count;
}

uint32_t CFixupList::getFixupPtr(uint32_t key) const {
  for (const Node* node = head; node != nullptr; node = node->next) {
    if (node->key == key) return node->value;
  }
  Fatal("CFixupList::getFixupPtr - %x not in list!\n", key);
  return 0;
}
