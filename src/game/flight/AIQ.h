// AIQ: the AI queue, every object of the flight world that has a control,
// driven once per world step in four passes in this order (the world does
// other work between them):
//   think (dt)       every control stores the step time (and a space
//                    control reopens its queues and empties its threat list);
//   process (dt)     every missile of world list 2 that aims at an object
//                    with a control joins that control's threat list; then,
//                    per entry, the control's process and the object's
//                    beginFrame (a space object joins its target's threat
//                    list there);
//   endStep          every space control hands its output messages over;
//   applySteering    every control turns its decisions into engine input.
// Entries keep insertion order until a removal moves the last entry into
// the removed one's place.
//
// At most 250 entries: a further add is refused with a warning and answers
// false (the world checks before it inserts anything). Removing an object
// that is not queued is fatal. Entry indices are checked. One queue, owned
// by the flight world; main thread only.
#pragma once

#include <cstdint>

class Object;
class ObjectList;

class AIQ {
 public:
  static constexpr int32_t kCapacity = 250;
  // The priority with which a missile or an aiming object joins a threat
  // list.
  static constexpr int32_t kThreatPriority = 1;

  AIQ();
  ~AIQ();
  AIQ(const AIQ&) = delete;
  AIQ& operator=(const AIQ&) = delete;

  bool add(Object* object);
  void removeFromAIQ(Object* object);
  bool contains(const Object* object) const { return indexOf(object) >= 0; }
  int32_t indexOf(const Object* object) const;
  bool isFull() const { return count >= kCapacity; }

  void think(float dt);
  // The missile-threat pass over the missiles' list, then each entry.
  void process(float dt, ObjectList* missiles);
  void endStep();
  void applySteering();

  int32_t getCount() const { return count; }
  // Entry i, or null outside 0 to count - 1.
  Object* get(int32_t i) const { return i >= 0 && i < count ? entries[i] : nullptr; }

 private:
  Object** entries = nullptr;
  int32_t count = 0;
};
