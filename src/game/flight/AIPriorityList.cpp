/*
 * Keeps objects in a ranked singly linked list, where each element is a node from MemoryManager
 * plus a watch pointer from one pool that all lists share. The pool must be installed before the
 * first add. Because an element only watches its object, it outlives it and then reads as null;
 * such elements stay linked and counted until purge, popHead or empty takes them out.
 */
#include "game/flight/AIPriorityList.h"

#include <new>

#include "engine/engine/MemoryBlockManager.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/engine/WatchPointer.h"
#include "engine/graphics/Object.h"

namespace {

// Pool blocks are the watch pointers themselves, rounded up to 8 bytes.
constexpr int32_t kElementBlockSize = int32_t((sizeof(WatchPointer) + 7) / 8 * 8);
// A 12-byte watch pointer, for example, would give (12 + 7) / 8 * 8 = 16.
static_assert(kElementBlockSize % 8 == 0 && kElementBlockSize >= int32_t(sizeof(WatchPointer)));

constinit MemoryBlockManager* pool = nullptr;

const char* nameOf(const Object* object) {
  return object != nullptr && object->getName() != nullptr ? object->getName() : "(unnamed)";
}

WatchPointer* takeElement(Object* object) {
  if (pool == nullptr) {
    Fatal("PB: AIPriorityList - the pool \"%s\" is not installed\n", AIPriorityList::kPoolName);
    return nullptr;
  }
  void* block = pool->alloc(false);
  if (block == nullptr) return nullptr;
  return ::new (block) WatchPointer(object);
}

}  // namespace

PriorityQueue::~PriorityQueue() {
  if (count != 0 || head != nullptr) Fatal("Priority Queue not empty on destruction... memory leaks.");
}

void AIPriorityList::install() {
  if (pool != nullptr) return;
  pool = new (MM_HERE) MemoryBlockManager(kPoolName, kElementBlockSize, kBlocksPerChunk, kInitialChunks, kMaxChunks, 0);
}

void AIPriorityList::remove() {
  delete pool;
  pool = nullptr;
}

bool AIPriorityList::isInstalled() { return pool != nullptr; }

int32_t AIPriorityList::getPoolUsedCount() { return pool != nullptr ? pool->getUsedCount() : 0; }

void AIPriorityList::releaseElement(WatchPointer* element) {
  if (element == nullptr) return;
  // The watch pointer was built in place in a pool block, so its destructor is run by hand before
  // the block goes back; delete would hand the block to the wrong allocator.
  element->~WatchPointer();
  if (pool != nullptr) pool->free(element);
}

AIPriorityList::AIPriorityList(Object* listOwner) : owner(listOwner) {
  if (owner == nullptr) Fatal("Cannot construct AIPriorityList without owner in constructor.");
}

// Emptying here leaves head null and count 0 before the base destructor checks them.
AIPriorityList::~AIPriorityList() { empty(); }

Object* AIPriorityList::objectOf(const PriorityElement* element) {
  return element != nullptr && element->element != nullptr ? static_cast<Object*>(element->element->get()) : nullptr;
}

void AIPriorityList::unlinkAfter(PriorityElement* previous) {
  // The list has no back links, so callers pass the element before the one to drop; null means the
  // head.
  PriorityElement* element = previous != nullptr ? previous->next : head;
  if (element == nullptr) return;
  if (previous != nullptr) {
    previous->next = element->next;
  } else {
    head = element->next;
  }
  releaseElement(element->element);
  MemoryManager::free(element);
  count -= 1;
}

void AIPriorityList::add(Object* object, int32_t priority) {
  if (object == owner && object != nullptr) {
    Fatal("%s has added itself to a priority list.\n", nameOf(owner));
    return;
  }
  if (object == nullptr) return;
  // Zero is refused because getPriority answers 0 for an absent object.
  if (priority == 0) {
    Fatal("PriorityQueue::add() was given a zero priority to an object.\n");
    return;
  }
  // Both allocations come before the old element is dropped, so a failure leaves an existing
  // ranking untouched. Re-ranking therefore needs one spare pool block for a moment, even though
  // the count ends up the same.
  WatchPointer* watch = takeElement(object);
  if (watch == nullptr) return;
  auto* element = static_cast<PriorityElement*>(MemoryManager::alloc(sizeof(PriorityElement), MM_HERE));
  if (element == nullptr) {
    releaseElement(watch);
    Fatal("PriorityQueue::add - no memory for an element\n");
    return;
  }
  // Adding again re-ranks: the old element goes first.
  removeObject(object);
  element->priority = priority;
  element->element = watch;
  PriorityElement* previous = nullptr;
  // Walking past equal priorities keeps arrival order: adding 3 to 5, 3, 1 stops at the 1 with
  // previous on the old 3, so the list becomes 5, 3, 3, 1.
  for (PriorityElement* at = head; at != nullptr && at->priority >= priority; at = at->next) previous = at;
  if (previous != nullptr) {
    element->next = previous->next;
    previous->next = element;
  } else {
    element->next = head;
    head = element;
  }
  count += 1;
}

void AIPriorityList::removeObject(Object* object) {
  if (object == nullptr) return;
  PriorityElement* previous = nullptr;
  for (PriorityElement* at = head; at != nullptr; previous = at, at = at->next) {
    // The object is not null here, so elements whose object was destroyed cannot match.
    if (objectOf(at) == object) {
      unlinkAfter(previous);
      return;
    }
  }
}

int32_t AIPriorityList::getPriority(const Object* object) const {
  if (object == nullptr) return 0;
  for (const PriorityElement* at = head; at != nullptr; at = at->next) {
    if (objectOf(at) == object) return at->priority;
  }
  return 0;
}

void AIPriorityList::purge() {
  PriorityElement* previous = nullptr;
  PriorityElement* at = head;
  while (at != nullptr) {
    Object* object = objectOf(at);
    if (object == nullptr || !object->isActive()) {
      // Step on before unlinking, since unlinkAfter frees the element; previous stays put because
      // it now precedes the next candidate.
      at = at->next;
      unlinkAfter(previous);
      continue;
    }
    previous = at;
    at = at->next;
  }
}

WatchPointer* AIPriorityList::popHead() {
  PriorityElement* element = head;
  if (element == nullptr) return nullptr;
  head = element->next;
  WatchPointer* watch = element->element;
  // Only the node is freed. The watch pointer stays alive and belongs to the caller until
  // releaseElement.
  MemoryManager::free(element);
  count -= 1;
  return watch;
}

void AIPriorityList::empty() {
  while (head != nullptr) releaseElement(popHead());
}
