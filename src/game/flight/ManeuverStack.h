// ManeuverStack: the maneuvers an AI pilot is flying, newest on top, at most
// 16 levels. Each level is a maneuver and its data block.
//
// Ownership: a level with a data block owns both (the parts that composite
// maneuvers push, deleted when the level is popped or cleared); a level
// without one only refers to a maneuver of the ship's lists, which is taken
// off the stack and never deleted. Data blocks are plain records from the
// private heap (newData), freed with the level.
//
// The lock (the three-ship spiral attack holds it while it runs) makes push
// and clear do nothing; pop still works. A 17th level is fatal
// "ManeuverStack::push max maneuvers exceeded.\n". Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

class Maneuver;

class ManeuverStack {
 public:
  static constexpr int32_t kMaxLevels = 16;

  ManeuverStack() = default;
  ~ManeuverStack();
  ManeuverStack(const ManeuverStack&) = delete;
  ManeuverStack& operator=(const ManeuverStack&) = delete;

  // False (and nothing pushed) while locked.
  bool push(Maneuver* maneuver, void* data);
  // Releases the top level; works while locked too.
  void pop();
  // Releases every level from the top down, unless locked.
  void clear();
  // The control's destructor: the lock no longer holds.
  void unlockAndClear();

  void lock() { locked = 1; }
  void unlock() { locked = 0; }
  bool isLocked() const { return locked != 0; }
  bool isEmpty() const { return top < 0; }
  // The index of the top level, -1 when empty.
  int32_t getTop() const { return top; }
  // Null when empty.
  Maneuver* topManeuver() const { return top >= 0 ? maneuver[top] : nullptr; }
  void* topData() const { return top >= 0 ? data[top] : nullptr; }
  // Level i counted from the bottom (null outside 0..top).
  Maneuver* maneuverAt(int32_t i) const { return i >= 0 && i <= top ? maneuver[i] : nullptr; }
  void* dataAt(int32_t i) const { return i >= 0 && i <= top ? data[i] : nullptr; }

  // A zeroed data block of the record type, from the private heap.
  template <class T>
  static T* newData() {
    static_assert(std::is_trivially_destructible_v<T> && std::is_trivially_copyable_v<T>);
    return new (allocData(sizeof(T))) T{};
  }
  static void freeData(void* block);

 private:
  static void* allocData(size_t size);
  void release(int32_t level);

  Maneuver* maneuver[kMaxLevels] = {};
  void* data[kMaxLevels] = {};
  int32_t top = -1;
  uint8_t locked = 0;
};
