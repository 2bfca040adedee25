/*
 * Keeps comm messages in a singly linked list, sorted as they are added, so the next one to handle
 * is always first. Nodes are made and freed here, while messages pass through by pointer and only
 * deleteAll destroys them.
 */
#include "game/mission/CommQueue.h"

#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "game/mission/MessageObject.h"

CommQueue::~CommQueue() {
  if (first != nullptr) Fatal("Priority Queue not empty on destruction... memory leaks.");
}

bool CommQueue::add(MessageObject* message, int32_t priority) {
  if (priority == 0) {
    Fatal("PriorityQueue::add() was given a zero priority to an object.\n");
    return false;
  }
  // link addresses the pointer to rewrite, so inserting at the head needs no special case. Adding
  // 3 to 5, 3, 1 passes 5 and 3 and lands before 1.
  Node** link = &first;
  while (*link != nullptr && (*link)->priority >= priority) link = &(*link)->next;
  auto* node = new (MM_HERE) Node{priority, *link, message};
  *link = node;
  ++count;
  return true;
}

MessageObject* CommQueue::removeHead() {
  Node* node = first;
  if (node == nullptr) return nullptr;
  first = node->next;
  --count;
  MessageObject* message = node->message;
  delete node;
  return message;
}

bool CommQueue::remove(const MessageObject* message) {
  // Matches by address; only the first node holding the message goes.
  for (Node** link = &first; *link != nullptr; link = &(*link)->next) {
    if ((*link)->message != message) continue;
    Node* node = *link;
    *link = node->next;
    --count;
    delete node;
    return true;
  }
  return false;
}

void CommQueue::deleteAll() {
  while (first != nullptr) delete removeHead();
}

bool CommQueue::holdsCategory(int32_t category) const {
  for (const Node* node = first; node != nullptr; node = node->next) {
    if (node->message != nullptr && node->message->category == category) return true;
  }
  return false;
}

MessageObject* CommQueue::at(int32_t index) const {
  const Node* node = first;
  // An index of zero or below gives the head.
  for (; node != nullptr && index > 0; --index) node = node->next;
  return node != nullptr ? node->message : nullptr;
}
