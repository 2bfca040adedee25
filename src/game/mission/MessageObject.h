// MessageObject: one radio comm. The same record serves as a template of a
// comm set (owned by the comm module, linked by next), as an entry of a
// control's comm queues (owned by that control) and in transit as the data
// of control message 47 (owned by the receiving control from the moment it
// is posted).
//
// Messages come from the pool "MessageObject MBM", which Comm::install makes
// and Comm::remove destroys: every message must be deleted before that, or
// its two watch pointers stay linked in the global watch list. Without the
// pool, or when it is full, new is a fatal report and yields null.
// Copies are made field by field (copyFrom); the watch pointers of the copy
// take the same objects. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/engine/WatchPointer.h"

class Object;

class MessageObject {
 public:
  static constexpr const char* kPoolName = "MessageObject MBM";
  static constexpr int32_t kBlocksPerChunk = 200;
  static constexpr int32_t kMaxChunks = 10;
  // A comm number of -1 marks an empty entry.
  static constexpr int32_t kNoComm = -1;
  // Filter: the message's target alone; otherwise a bit set (Comm).
  static constexpr uint32_t kTargetOnly = 256;
  static constexpr uint32_t kEveryone = 0x04;
  // Category of the special comms of a series ("srs%02d").
  static constexpr int32_t kSpecialCategory = 57;

  MessageObject();
  ~MessageObject();
  MessageObject(const MessageObject&) = delete;
  MessageObject& operator=(const MessageObject&) = delete;

  // Every field of the other (not next).
  void copyFrom(const MessageObject& other);
  // A new copy from the pool (null when the pool could not give one).
  MessageObject* clone() const;

  Object* getSender() const { return static_cast<Object*>(sender.get()); }
  void setSender(Object* object) { sender.set(object); }
  Object* getTarget() const { return static_cast<Object*>(target.get()); }
  void setTarget(Object* object) { target.set(object); }

  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);
  static void installPool();
  static void removePool();
  static int32_t poolUsedCount();

  int32_t mediaType = 0;
  int32_t commNumber = kNoComm;
  int32_t voice = 0;
  uint32_t priority = 0;
  float duration = 0.0f;
  uint32_t filter = 0;
  int32_t category = 0;
  int32_t parameter = 0;
  uint32_t range = 0;
  uint8_t cancelled = 0;
  float startTime = 0.0f;

 private:
  WatchPointer sender;
  WatchPointer target;

 public:
  MessageObject* next = nullptr;  // the next template of a comm set's category
};
