// ControlMessageQueue: the fixed ring of ControlMessages that carries
// steering, triggers, comm deliveries and the like between the input map,
// the controls, the ship systems and the cockpit.
//
// The per-frame protocol every owner follows: producers post with event()
// at any time; the owner calls mark() once to freeze what this frame's
// readers see; each reader rewinds the one shared iterator and walks with
// atEnd / get / next; the owner then drops the seen set with consume().
// Messages posted after the mark wait for the next frame. Outside that
// protocol (no mark set) a walk covers every waiting message.
//
// A queue of capacity n holds at most n - 1 waiting messages; one more is
// fatal "ControlMessageQueue::event - queue full.\n". Main thread only.
#pragma once

#include <cstdint>

struct ControlMessage {
  int32_t id = 0;  // a ControlMessageId
  float value = 0.0f;
  intptr_t data = 0;  // a number, or an object such as a comm's MessageObject
};

class ControlMessageQueue {
 public:
  // The capacity of every queue of the game.
  static constexpr int32_t kCapacity = 256;

  explicit ControlMessageQueue(int32_t capacity);
  ~ControlMessageQueue();
  ControlMessageQueue(const ControlMessageQueue&) = delete;
  ControlMessageQueue& operator=(const ControlMessageQueue&) = delete;

  void event(int32_t id, float value, intptr_t data);
  void event(int32_t id, float value, void* data);
  // Freezes the set this frame's readers see.
  void mark();
  // Drops the frozen set; the mark is cleared.
  void consume();
  void rewind();
  // The iterator reached the mark (the write index when no mark is set).
  bool atEnd() const;
  void next();
  // The message at the iterator into each out argument that is not null.
  void get(int32_t* id, float* value, intptr_t* data) const;
  // The same with the value's raw 32 bits.
  void get(int32_t* id, int32_t* valueBits, intptr_t* data) const;
  // Empties this queue, then appends the other's frozen set.
  void copyFrom(ControlMessageQueue& other);
  void appendFrom(ControlMessageQueue& other);

  void enable() { enabled = 1; }
  void disable() { enabled = 0; }
  bool isEnabled() const { return enabled != 0; }
  void setFlag() { flag = 1; }
  void clearFlag() { flag = 0; }
  bool isFlagSet() const { return flag != 0; }

  int32_t getCapacity() const { return capacity; }
  int32_t getReadIndex() const { return readIndex; }
  int32_t getWriteIndex() const { return writeIndex; }
  int32_t getMark() const { return markIndex; }

 private:
  int32_t advance(int32_t index) const { return index + 1 == capacity ? 0 : index + 1; }

  uint8_t enabled = 0;
  uint8_t flag = 0;
  int32_t capacity = 0;
  int32_t readIndex = 0;
  int32_t writeIndex = 0;
  int32_t iterator = 0;
  int32_t markIndex = -1;
  ControlMessage* entries = nullptr;
};
