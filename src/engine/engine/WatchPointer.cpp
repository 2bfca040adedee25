/*
 * Clears references to dying objects by walking one unlocked list, which constructors push onto
 * and destructors search.
 */
#include "engine/engine/WatchPointer.h"

namespace {

// Built before main and read after it: both must be constant-initialised.
constinit WatchPointer* watchList = nullptr;
constinit bool watchListChanged = false;

}  // namespace

WatchPointer::WatchPointer(void* target) : target(target), next(watchList) {
  watchList = this;
}

WatchPointer::~WatchPointer() {
  // Walking the links rather than the nodes lets the head be unlinked like any other entry.
  for (WatchPointer** link = &watchList; *link; link = &(*link)->next) {
    if (*link == this) {
      *link = next;
      break;
    }
  }
  next = nullptr;
  target = nullptr;
}

void WatchPointer::objectDeleted(const void* object) {
  if (!object) return;
  for (WatchPointer* pointer = watchList; pointer; pointer = pointer->next) {
    if (pointer->target == object) pointer->target = nullptr;
  }
  // Set even when no watch pointer held the object.
  watchListChanged = true;
}

bool WatchPointer::getChanged() { return watchListChanged; }

void WatchPointer::resetChanged() { watchListChanged = false; }
