#include "game/flight/ManeuverStack.h"

#include <cstring>

#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "game/flight/Maneuver.h"

ManeuverStack::~ManeuverStack() { unlockAndClear(); }

bool ManeuverStack::push(Maneuver* newManeuver, void* newData) {
  if (locked != 0) return false;
  if (top + 1 >= kMaxLevels) {
    Fatal("ManeuverStack::push max maneuvers exceeded.\n");
    // The report may return: the level is refused, and a block handed over
    // with it is not leaked.
    if (newData != nullptr) {
      delete newManeuver;
      freeData(newData);
    }
    return false;
  }
  top += 1;
  maneuver[top] = newManeuver;
  data[top] = newData;
  return true;
}

void ManeuverStack::pop() {
  if (top < 0) return;
  release(top);
  top -= 1;
}

void ManeuverStack::clear() {
  if (locked != 0) return;
  while (top >= 0) pop();
}

void ManeuverStack::unlockAndClear() {
  locked = 0;
  clear();
}

void ManeuverStack::release(int32_t level) {
  // Only a level with a data block owns its maneuver; the others belong to
  // the ship's lists.
  if (data[level] != nullptr) {
    delete maneuver[level];
    freeData(data[level]);
  }
  maneuver[level] = nullptr;
  data[level] = nullptr;
}

void* ManeuverStack::allocData(size_t size) {
  void* block = MemoryManager::alloc(size, MM_HERE);
  std::memset(block, 0, size);
  return block;
}

void ManeuverStack::freeData(void* block) {
  if (block != nullptr) MemoryManager::free(block);
}
