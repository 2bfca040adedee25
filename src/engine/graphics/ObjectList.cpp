/*
 * Keeps object pointers packed in ascending id order, so that one binary search serves lookup,
 * neighbours, insertion and removal, even for ids that are not listed. Insertion and removal shift
 * the tail of the array to keep it that way, and a listed object's id must not change, or the
 * search goes astray. A second array of equal size holds a copy of the list for a stepping pass:
 * snapshot fills it, alterSnapshot walks and empties it, and remove can blank an entry in between.
 */
#include "engine/graphics/ObjectList.h"

#include <cstring>

#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Object.h"

namespace {

Object** allocateSlots(int32_t capacity) {
  if (capacity <= 0) return nullptr;
  auto** slots = static_cast<Object**>(MemoryManager::alloc(sizeof(Object*) * size_t(capacity), MM_HERE));
  if (slots == nullptr) {
    Fatal("ObjectList::ObjectList - no memory for %d objects", capacity);
    return nullptr;
  }
  std::memset(static_cast<void*>(slots), 0, sizeof(Object*) * size_t(capacity));
  return slots;
}

}  // namespace

// The name is kept as a pointer and not copied, so its text must outlive the list.
ObjectList::ObjectList(int32_t listCapacity, int32_t listSortKey, bool listSortFlag, bool listSecondFlag,
                       const char* listName)
    : sortKey(listSortKey),
      sortFlag(listSortFlag ? 1 : 0),
      secondFlag(listSecondFlag ? 1 : 0),
      capacity(listCapacity),
      name(listName) {
  items = allocateSlots(capacity);
  snapshotItems = allocateSlots(capacity);
  // With capacity 0, insert reports a full list instead of writing through a null array.
  if (items == nullptr || snapshotItems == nullptr) capacity = 0;
}

ObjectList::~ObjectList() {
  MemoryManager::free(items);
  MemoryManager::free(snapshotItems);
}

const char* ObjectList::getName() const { return name != nullptr ? name : "(unnamed)"; }

bool ObjectList::search(uint32_t id, int32_t* index) const {
  int32_t low = 0;
  int32_t high = count - 1;
  while (low <= high) {
    const int32_t middle = (low + high) / 2;
    const uint32_t here = items[middle]->getId();
    if (here == id) {
      if (index != nullptr) *index = middle;
      return true;
    }
    if (here < id)
      low = middle + 1;
    else
      high = middle - 1;
  }
  // With ids 3, 5 and 9, a search for 6 tries 5, then 9, and ends with low at 2, the slot where 6
  // belongs.
  if (index != nullptr) *index = low;
  return false;
}

Object* ObjectList::find(uint32_t id) const {
  int32_t index = 0;
  return search(id, &index) ? items[index] : nullptr;
}

Object* ObjectList::next(Object* object, bool wrap) const {
  if (count == 0) return nullptr;
  if (object == nullptr) return items[0];
  int32_t index = 0;
  // An object that is not in the list counts from where its id would stand.
  if (!search(object->getId(), &index)) index -= 1;
  // With ids 3, 5 and 9 and an unlisted object of id 6, the search gives 2 and the correction 1,
  // so the answer is the object with id 9.
  if (index + 1 < count) return items[index + 1];
  return wrap ? items[0] : nullptr;
}

Object* ObjectList::prev(Object* object, bool wrap) const {
  if (count == 0) return nullptr;
  if (object == nullptr) return items[0];
  int32_t index = 0;
  // No correction is needed here, because the insertion position of a missing id already lies one
  // past its predecessor.
  search(object->getId(), &index);
  if (index - 1 >= 0) return items[index - 1];
  return wrap ? items[count - 1] : nullptr;
}

void ObjectList::insert(Object* object) {
  if (count >= capacity) {
    Fatal("ObjectList::insert - list \"%s\" full %d/%d", getName(), count, capacity);
    return;
  }
  // An id above the last one is appended without a search or a shift.
  if (count == 0 || object->getId() > items[count - 1]->getId()) {
    items[count++] = object;
    return;
  }
  int32_t index = 0;
  search(object->getId(), &index);
  std::memmove(static_cast<void*>(&items[index + 1]), &items[index], sizeof(Object*) * size_t(count - index));
  items[index] = object;
  count += 1;
}

bool ObjectList::remove(Object* object, bool destroy, bool clearInSnapshot) {
  int32_t index = 0;
  if (!search(object->getId(), &index)) return false;
  if (destroy) delete items[index];
  std::memmove(static_cast<void*>(&items[index]), &items[index + 1], sizeof(Object*) * size_t(count - index - 1));
  count -= 1;
  items[count] = nullptr;
  if (clearInSnapshot) {
    for (int32_t i = 0; i < snapshotCount; ++i) {
      if (snapshotItems[i] == object) {
        snapshotItems[i] = nullptr;
        break;
      }
    }
  }
  return true;
}

void ObjectList::clear(bool destroy) {
  while (count > 0) {
    // The slot is emptied and the count lowered before the deletion, so a destructor that looks at
    // the list no longer finds its object there.
    count -= 1;
    Object* object = items[count];
    items[count] = nullptr;
    if (destroy) delete object;
  }
}

void ObjectList::snapshot() {
  if (count > 0) std::memcpy(static_cast<void*>(snapshotItems), items, sizeof(Object*) * size_t(count));
  snapshotCount = count;
}

void ObjectList::addAllToCamera(Camera* camera) {
  for (int32_t i = 0; i < count; ++i) items[i]->addToCamera(camera);
}

void ObjectList::alterSnapshot(float dt) {
  for (int32_t i = 0; i < snapshotCount; ++i) {
    Object* object = snapshotItems[i];
    if (object == nullptr) continue;
    const bool keep = object->isActive() ? object->alter(dt) : object->inactiveAlter(dt);
    if (keep) continue;
    // The step may have taken it out of the list already (clearing its entry).
    const bool stillListed = snapshotItems[i] != nullptr;
    // The object leaves both arrays before it is deleted, so neither holds a dead pointer while
    // its destructor runs.
    snapshotItems[i] = nullptr;
    if (stillListed) remove(object, false, false);
    delete object;
  }
  // An emptied snapshot makes a second call without a new snapshot do nothing.
  snapshotCount = 0;
}
