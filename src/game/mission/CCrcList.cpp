/*
 * Keeps CRCs and their names in a singly linked list that owns its nodes and its copies of the
 * names. parseCrcs reads all CRCs of a chunk into a temporary array, because the names come only
 * after the last of them, and pairs the two by position.
 */
#include "game/mission/CCrcList.h"

#include <cstring>

#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/engine/StrDup.h"

CCrcList::~CCrcList() {
  while (head != nullptr) {
    Node* next = head->next;
    MemoryManager::free(head->name);
    delete head;
    head = next;
    --count;
  }
  if (count != 0) Fatal("CCrcList::~CCrcList - numNodes != 0; more crc nodes than were deleted!");
}

void CCrcList::add(uint32_t crc, const char* name) {
  head = new (MM_HERE) Node{head, crc, strDup(name)};
  ++count;
}

const char* CCrcList::nameOf(uint32_t crc) const {
  for (const Node* node = head; node != nullptr; node = node->next) {
    if (node->crc == crc) return node->name;
  }
  return nullptr;
}

void CCrcList::parseCrcs(CCrcList* list, Iff& iff) {
  if (list == nullptr) {
    Fatal("CMcp::parseCrcs - tried to parse crcs with no valid crcList!\n");
    return;
  }
  const uint32_t n = iff.readUint32();
  // Testing n against the chunk first also bounds the allocation below.
  if (n > uint32_t(iff.getChunkBytesLeft() / 4)) {
    char location[128];
    Fatal("CMcp::parseCrcs - %u crcs do not fit their chunk (at %s)", n,
          iff.describeLocation(location, sizeof(location)));
    return;
  }
  // The extra element keeps the request above 0 bytes when n is 0.
  auto* crcs = static_cast<uint32_t*>(MemoryManager::alloc((n + 1) * sizeof(uint32_t), MM_HERE));
  if (crcs == nullptr) {
    Fatal("CMcp::parseCrcs - out of memory (%u crcs)", n);
    return;
  }
  for (uint32_t i = 0; i < n; ++i) crcs[i] = iff.readUint32();
  for (uint32_t i = 0; i < n; ++i) {
    char* name = iff.readString(nullptr);
    // Stopping early keeps the pairs added so far.
    if (name == nullptr) break;
    // 39 characters and the NUL just fill kNameBuffer.
    if (std::strlen(name) >= size_t(kNameBuffer)) {
      Fatal("CMcp::parseCrcs - %s too long!", name);
      MemoryManager::free(name);
      break;
    }
    list->add(crcs[i], name);
    MemoryManager::free(name);
  }
  MemoryManager::free(crcs);
}
