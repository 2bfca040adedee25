// Sound3PartThread: the worker that streams one three-part sound. The
// sample (two cue points) is a start part, a loop part and an end part; the
// worker plays them through a buffer exactly as long as the loop part,
// split into three segments S = loop / 3 (the last takes the remainder),
// and refills the segments the play cursor has just left whenever it
// passes one of the notification positions 0, S and 2 x S; it looks at its
// commands after each refill and at least every 100 ms.
//
// The buffer always holds the last loop-length bytes of the stream, each at
// its offset modulo the loop length: while the start and loop parts stream,
// then the loop part repeating by itself, then (once the end is asked for)
// the end part written from where the loop part begins in the buffer, so
// that it follows the last whole loop seamlessly, then silence until the
// cursor has played past the end part's last byte, when the sound stops.
//
// Commands reach the worker through a queue under the record's lock: 0
// start, 1 end, 2 stop, 3 quit. States: 0 idle, 1 streaming start and
// loop, 2 looping, 3 end requested, 4 streaming the end part, 5 draining.
//
// Lifetime: the owner (Sound3pt, main thread) makes the record with create;
// after shutdown (quit queued, the thread handed to the sound manager) the
// owner never touches it again: the worker frees the record itself at its
// end, after releasing its buffer and its sample (under the cache lock).
// Fatal texts begin "Sound3PartThread Error: ".
#pragma once

#include <cstdint>

#include "engine/engine/FileName.h"
#include "host/Audio.h"

class Sample;

namespace host {
class Event;
class RecursiveLock;
class Thread;
}  // namespace host

class Sound3PartThread {
 public:
  static constexpr int32_t kStart = 0;
  static constexpr int32_t kEnd = 1;
  static constexpr int32_t kStop = 2;
  static constexpr int32_t kQuit = 3;

  static constexpr int32_t kIdle = 0;
  static constexpr int32_t kStreaming = 1;
  static constexpr int32_t kLooping = 2;
  static constexpr int32_t kEndRequested = 3;
  static constexpr int32_t kStreamingEnd = 4;
  static constexpr int32_t kDraining = 5;

  static constexpr int32_t kSegments = 3;
  static constexpr int32_t kWaitMs = 100;
  static constexpr uint32_t kMinSegmentBytes = 4;
  static constexpr const char* kErrorPrefix = "Sound3PartThread Error: ";

  // The record and its running worker for the sample, or null when there
  // is no sample (sound off, or the sample is not there).
  static Sound3PartThread* create(int32_t sampleNumber, FileType fileType);

  // Appends the command (waits for the lock as long as it takes).
  void postCommand(int32_t command);
  // Command 1 and the end flag together, under the lock.
  void requestEnd();
  // Queues quit and hands the thread to the sound manager; the record is
  // the worker's from then on.
  void shutdown();
  bool hasBuffer() const { return ready; }

  // Tests: what the worker works with (read them only while it is idle or
  // between commands and refills the test waits for).
  host::SoundBuffer* streamBuffer() const { return buffer; }
  host::Thread* threadHandle() const { return thread; }
  host::RecursiveLock& commandLock() { return *mutex; }
  host::Event& notifyEvent() { return *event; }
  int32_t getState() const { return state; }
  bool getEndRequested() const { return endRequested != 0; }
  uint32_t getSegmentSize() const { return segmentSize; }
  // Runs between the quit command and the handing over of the thread in
  // shutdown (null: nothing), so a test can let the worker end first.
  static void setShutdownHook(void (*hook)(host::Thread* thread));
  // Runs on the worker after each command it took (null: nothing), so a
  // test can wait for a command to have taken effect.
  static void setCommandHook(void (*hook)(int32_t command));

 private:
  struct Command {
    int32_t command;
    Command* next;
  };

  Sound3PartThread() = default;
  ~Sound3PartThread();
  Sound3PartThread(const Sound3PartThread&) = delete;
  Sound3PartThread& operator=(const Sound3PartThread&) = delete;

  bool init(int32_t sampleNumber, FileType fileType);
  static int32_t run(void* record);
  // True when quit was taken.
  bool runCommands();
  void start();
  void refill();
  // Writes count bytes at the buffer offset: dataBytes of them from source
  // (which moves on), the rest silence.
  void writeSpan(uint32_t offset, uint32_t count, uint32_t dataBytes);
  // A lock or play with the lost-buffer handling; false after a fatal report.
  bool lockSpan(uint32_t offset, uint32_t count, void** first, uint32_t* firstBytes, void** second,
                uint32_t* secondBytes);
  bool play();
  // Makes the streaming buffer anew after a loss, holding the loop-length
  // bytes before source.
  void recreateBuffer();
  bool createStreamBuffer(const uint8_t* contents);
  uint32_t segmentOf(uint32_t offset) const;
  // The refill span (segments first .. first + count - 1) holds the offset.
  bool spanHolds(uint32_t spanStart, uint32_t spanBytes, uint32_t offset) const;

  Sample* sample = nullptr;
  host::SoundBuffer* buffer = nullptr;
  host::NotifyPosition positions[kSegments];
  host::WaveFormat format;
  host::BufferDescription bufferDesc;
  const uint8_t* data = nullptr;
  uint32_t dataLength = 0;
  host::Thread* thread = nullptr;
  host::Event* event = nullptr;
  host::RecursiveLock* mutex = nullptr;
  char eventName[48] = {};
  char mutexName[48] = {};
  int32_t nextSegment = 0;
  uint32_t segmentSize = 0;
  int32_t state = kIdle;
  uint8_t endRequested = 0;
  uint32_t endPartStart = 0;  // offsets into data
  uint32_t dataEnd = 0;
  uint32_t source = 0;
  uint32_t startLength = 0;
  uint32_t loopLength = 0;
  uint32_t endLength = 0;
  uint32_t loopOffset = 0;
  int32_t loopSegment = 0;
  int32_t stopSegment = 0;
  Command* head = nullptr;
  Command* tail = nullptr;
  // Set once the buffer exists; never changes after the worker starts, so
  // the owner may read it.
  bool ready = false;
};
