/*
 * Stores posted messages in a fixed ring and lets one shared iterator walk the waiting ones. Posts
 * land at writeIndex, consume moves readIndex up to the mark, and the indices wrap to 0 at
 * capacity. Walking removes nothing, and the iterator is separate from readIndex, so a reader must
 * rewind before each walk.
 */
#include "engine/engine/ControlMessageQueue.h"

#include <cstring>
#include <new>

#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"

ControlMessageQueue::ControlMessageQueue(int32_t capacity) : capacity(capacity) {
  entries = static_cast<ControlMessage*>(
      MemoryManager::alloc(sizeof(ControlMessage) * static_cast<size_t>(capacity), MM_HERE));
  for (int32_t i = 0; i < capacity; ++i) ::new (&entries[i]) ControlMessage;
}

ControlMessageQueue::~ControlMessageQueue() {
  MemoryManager::free(entries);
}

void ControlMessageQueue::event(int32_t id, float value, intptr_t data) {
  entries[writeIndex] = {id, value, data};
  writeIndex = advance(writeIndex);
  // Equal indices mean an empty ring, so a post must not bring them together. With capacity 4 and
  // readIndex 0, three posts leave writeIndex at 3; a fourth wraps it to 0 and is fatal.
  if (writeIndex == readIndex) Fatal("ControlMessageQueue::event - queue full.\n");
}

void ControlMessageQueue::event(int32_t id, float value, void* data) {
  event(id, value, reinterpret_cast<intptr_t>(data));
}

void ControlMessageQueue::mark() {
  markIndex = writeIndex;
}

void ControlMessageQueue::consume() {
  // Without a mark nothing was frozen, so nothing is dropped.
  if (markIndex >= 0) readIndex = markIndex;
  markIndex = -1;
}

void ControlMessageQueue::rewind() {
  iterator = readIndex;
}

bool ControlMessageQueue::atEnd() const {
  // A walk outside the protocol stops at the last waiting message instead
  // of running on into stale entries.
  return iterator == (markIndex >= 0 ? markIndex : writeIndex);
}

void ControlMessageQueue::next() {
  if (!atEnd()) iterator = advance(iterator);
}

void ControlMessageQueue::get(int32_t* id, float* value, intptr_t* data) const {
  // Check atEnd first: at the end the iterator's slot holds no waiting message.
  const ControlMessage& message = entries[iterator];
  if (id) *id = message.id;
  if (value) *value = message.value;
  if (data) *data = message.data;
}

void ControlMessageQueue::get(int32_t* id, int32_t* valueBits, intptr_t* data) const {
  float value = 0.0f;
  get(id, &value, data);
  // Copies the bits instead of converting, so 1.0f arrives as 0x3F800000.
  if (valueBits) std::memcpy(valueBits, &value, sizeof(*valueBits));
}

void ControlMessageQueue::copyFrom(ControlMessageQueue& other) {
  readIndex = 0;
  writeIndex = 0;
  markIndex = -1;
  appendFrom(other);
}

void ControlMessageQueue::appendFrom(ControlMessageQueue& other) {
  // Moves the other queue's shared iterator to its end; the messages stay waiting there.
  for (other.rewind(); !other.atEnd(); other.next()) {
    const ControlMessage& message = other.entries[other.iterator];
    event(message.id, message.value, message.data);
  }
}
