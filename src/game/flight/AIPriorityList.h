// Priority lists of objects: PriorityQueue (the base: a singly linked list
// sorted by priority, highest first, equal priorities in arrival order, each
// object at most once, never priority 0), AIPriorityList (with an owner: the
// threat list of every space control and the order lists of powered
// controls) and, in TargetPriorityList.h, the target list.
//
// Each element watches its object through a WatchPointer taken from the pool
// "PElementStruct MBM" (500 a chunk, at most 5 chunks), so rebuilding the
// threat lists every step takes no heap blocks for them; a full pool is the
// pool's fatal report. AIPriorityList::install makes the pool (Game::install)
// and remove frees it; a list used without the pool is a fatal report.
//
// Fatal: a list made without an owner, the owner added to its own list, a
// zero priority, a list destroyed with elements left (the base's check).
// Main thread only.
#pragma once

#include <cstdint>

class Object;
class WatchPointer;

struct PriorityElement {
  int32_t priority;
  PriorityElement* next;
  WatchPointer* element;  // a "PElementStruct": the watch pointer of the object
};

class PriorityQueue {
 public:
  PriorityQueue() = default;
  // Fatal when elements are left.
  virtual ~PriorityQueue();
  PriorityQueue(const PriorityQueue&) = delete;
  PriorityQueue& operator=(const PriorityQueue&) = delete;

  int32_t getCount() const { return count; }
  const PriorityElement* getHead() const { return head; }

 protected:
  PriorityElement* head = nullptr;
  int32_t count = 0;
};

class AIPriorityList : public PriorityQueue {
 public:
  static constexpr const char* kPoolName = "PElementStruct MBM";
  static constexpr int32_t kBlocksPerChunk = 500;
  static constexpr int32_t kInitialChunks = 1;
  static constexpr int32_t kMaxChunks = 5;

  // The element pool, from game start to game end.
  static void install();
  static void remove();
  static bool isInstalled();
  // Blocks of the pool in use (tests).
  static int32_t getPoolUsedCount();

  explicit AIPriorityList(Object* owner);
  // Releases every element, then the base's check.
  ~AIPriorityList() override;

  // Inserts the object by priority, or moves it when it is listed (the
  // count then stays); a null object changes nothing.
  virtual void add(Object* object, int32_t priority);
  // The object's element goes; an absent object changes nothing.
  void removeObject(Object* object);
  // The object's priority, 0 when absent.
  int32_t getPriority(const Object* object) const;
  // Drops every element whose object is gone or inactive.
  void purge();
  // Unlinks the head and answers its watch pointer (null when empty); the
  // caller hands it back with releaseElement.
  WatchPointer* popHead();
  static void releaseElement(WatchPointer* element);
  // Pops and releases every element, head first.
  void empty();

  Object* getOwner() const { return owner; }
  // The object of an element (null once it was destroyed).
  static Object* objectOf(const PriorityElement* element);

 private:
  // Unlinks the element after link (or the head for null) and frees it.
  void unlinkAfter(PriorityElement* previous);

  Object* owner;
};
