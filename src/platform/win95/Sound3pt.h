// Sound3pt: a three-part sound, the Sound its owner holds for a sample with
// two cue points: a start part, a loop part repeated for as long as the
// owner wants, and an end part, joined seamlessly. Its worker
// (Sound3PartThread) streams them; start, end and stop only post commands
// to it, so they take effect within about 100 to 200 ms. A three-part sound
// is never on the sound manager's live list.
//
// Three-part sounds exist only while sound is on and "useSound3Part" is on;
// otherwise a Sound3pt has no worker and all its operations do nothing.
// Deleting it ends its worker (the sound manager waits for the ending
// threads). Pool "Sound3pt MBM" (128). Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win95/Sound.h"

class Sound3PartThread;

class Sound3pt : public Sound {
 public:
  static constexpr int32_t kLimit = 3;

  static void install();
  static void remove();
  static void adjustLimit(int32_t delta);
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);

  Sound3pt(int32_t sampleNumber, FileType fileType);
  static Sound3pt* create(int32_t sampleNumber, FileType fileType);

  bool canStart() override;
  void addActive() override;
  void removeActive() override;
  ~Sound3pt() override;
  // Posts start (command 0); false without a worker.
  bool start() override;
  // Posts stop (command 2).
  void stop() override;
  int32_t getLimit() override;
  int32_t getActive() override;

  // Asks for the end part; false without a worker.
  bool end();
  // The worker, or null (tests).
  Sound3PartThread* getThread() const { return thread; }

 private:
  Sound3PartThread* thread = nullptr;
};
