// ObjectList: an array of scene objects sorted by ascending id, as the
// flight world and the screens keep them and a camera draws them (one list
// after another by sort key). The list does not own its objects unless an
// operation is told to destroy them.
//
// The capacity is fixed at construction; inserting into a full list is a
// fatal report naming the list, never an overflow. The snapshot pass
// (snapshot, then alterSnapshot) lets objects be added and removed while the
// world step walks the list: objects inserted during the pass are not
// visited, objects removed with clear-in-snapshot are skipped.
// Main thread only.
#pragma once

#include <cstdint>

class Camera;
class Object;

class ObjectList {
 public:
  // The name only appears in reports.
  ObjectList(int32_t capacity, int32_t sortKey, bool sortFlag, bool secondFlag, const char* name = nullptr);
  ~ObjectList();
  ObjectList(const ObjectList&) = delete;
  ObjectList& operator=(const ObjectList&) = delete;

  Object* get(int32_t index) const { return items[index]; }
  int32_t getCount() const { return count; }
  int32_t getCapacity() const { return capacity; }
  int32_t getSortKey() const { return sortKey; }
  bool getSortFlag() const { return sortFlag != 0; }
  bool getSecondFlag() const { return secondFlag != 0; }
  const char* getName() const;

  // Binary search by id: true when found, index the match or else the
  // insertion position.
  bool search(uint32_t id, int32_t* index) const;
  Object* find(uint32_t id) const;
  // The neighbour of the object (the first object for null), wrapping
  // around only when asked; null on an empty list or past an end.
  Object* next(Object* object, bool wrap) const;
  Object* prev(Object* object, bool wrap) const;
  // Inserts in id order; an equal id goes before the one present.
  void insert(Object* object);
  // False when the object's id is not in the list.
  bool remove(Object* object, bool destroy, bool clearInSnapshot);
  void clear(bool destroy);

  // Object::addToCamera on every object in id order.
  void addAllToCamera(Camera* camera);

  void snapshot();
  // Alters every snapshot entry; an object that answers false is removed
  // and destroyed.
  void alterSnapshot(float dt);

 private:
  int32_t sortKey;
  uint8_t sortFlag;
  uint8_t secondFlag;
  int32_t capacity;
  int32_t count = 0;
  Object** items = nullptr;
  int32_t snapshotCount = 0;
  Object** snapshotItems = nullptr;
  const char* name;
};
