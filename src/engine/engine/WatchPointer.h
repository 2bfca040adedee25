// A pointer that is cleared when the object it points to is destroyed, for
// references that live across frames (player ship, targets, shooters, comm
// senders, registry entries).
//
// Every live watch pointer sits in one global singly linked list, newest
// first. The destructors of the scene-object base and of the window base call
// WatchPointer::objectDeleted with their own `this`, which clears every watch
// pointer holding that address; so store and read the same pointer type that
// such a destructor passes (the base object's address).
//
// The list belongs to the main thread. A watch pointer cannot be copied or
// moved: the list holds its address.
#pragma once

class WatchPointer {
 public:
  // Links the new watch pointer at the head of the list.
  explicit WatchPointer(void* target = nullptr);
  // Unlinks it from the list and clears its target.
  ~WatchPointer();

  WatchPointer(const WatchPointer&) = delete;
  WatchPointer& operator=(const WatchPointer&) = delete;

  // The target, or null once the target was destroyed.
  void* get() const { return target; }
  // Points the (still linked) watch pointer at another object or at null.
  void set(void* newTarget) { target = newTarget; }

  // Clears every watch pointer to the object and sets the changed flag; a
  // null object is ignored.
  static void objectDeleted(const void* object);

  // The changed flag, which the flight world reads and resets once per step.
  static bool getChanged();
  static void resetChanged();

 private:
  void* target;
  WatchPointer* next;
};
