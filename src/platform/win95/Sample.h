// Sample: one sound effect read from its sample file (FORM SAMP, named by
// its number "%08d" in the directory of its FileType) and held in a sound
// buffer that every Sound of it duplicates, so a sample is read and decoded
// once however many sounds play it. A sample with cue points (the
// three-part samples) keeps its decoded data instead and has no buffer.
//
// Samples live in one reference-counted cache keyed by (number, file type,
// 3D flag), newest first. get and preload add a reference, release and
// releaseAll drop them; the last one frees the sample. With sound off (no
// primary buffer) no sample is ever loaded: get answers null and preload
// does nothing.
//
// A broken sample file is a fatal report (SampleFile.h lists the checks).
//
// Threads: the cache belongs to the main thread, except that a three-part
// sound's worker drops its reference at its end. Every cache operation
// holds the cache lock, so that last release never meets the main thread
// inside the cache. A sample's data, cues and format do not change while
// anyone holds it.
#pragma once

#include <cstdint>

#include "engine/engine/FileName.h"
#include "host/Audio.h"

namespace host {
class RecursiveLock;
}

class Sample {
 public:
  static Sample* get(int32_t number, FileType fileType, bool is3D);
  // Drops one reference; null is ignored.
  static void release(Sample* sample);
  static void preload(int32_t number, FileType fileType);
  static void preloadList(const int32_t* numbers, int32_t count, FileType fileType);
  // Drops every preload reference.
  static void releaseAll();
  // Restores a lost buffer and loads the sample again into a new buffer.
  void restoreLostSurface();

  host::SoundBuffer* getBuffer() const { return buffer; }
  const uint8_t* getData() const { return data; }
  uint32_t getDataLength() const { return dataLength; }
  const uint32_t* getCues() const { return cues; }
  uint32_t getCueCount() const { return cueCount; }
  const host::WaveFormat& getFormat() const { return format; }
  const host::BufferDescription& getBufferDesc() const { return bufferDesc; }
  int32_t getNumber() const { return number; }
  int32_t getRefCount() const { return refCount; }
  int32_t getPreloadCount() const { return preloadCount; }
  int32_t getFileType() const { return fileType; }
  bool getIs3D() const { return is3D != 0; }

  // The cache, newest first (tests walk it), and its lock.
  static Sample* firstCached();
  Sample* nextCached() const { return next; }
  static host::RecursiveLock& cacheLock();

 private:
  Sample(int32_t number, FileType fileType, bool is3D);
  ~Sample();
  Sample(const Sample&) = delete;
  Sample& operator=(const Sample&) = delete;

  void load(int32_t number, FileType fileType, bool is3D);
  // Unlinks and frees the sample (the cache lock is held).
  static void destroy(Sample* sample);

  host::SoundBuffer* buffer = nullptr;
  uint8_t* data = nullptr;
  uint32_t dataLength = 0;
  uint32_t* cues = nullptr;
  uint32_t cueCount = 0;
  host::WaveFormat format;
  host::BufferDescription bufferDesc;
  int32_t number = -1;
  int32_t refCount = 0;
  int32_t preloadCount = 0;
  int32_t fileType = FT_SOUNDFX;
  uint8_t is3D = 0;
  Sample* next = nullptr;
};
