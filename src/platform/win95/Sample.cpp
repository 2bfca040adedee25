/*
 * Keeps the loaded sound effects in a singly linked list that get searches before it reads a file.
 * Loading goes through SampleFile::read and serves both a first get and restoreLostSurface, so it
 * begins by freeing the data and cues an earlier load left. Both release paths end in destroy,
 * which unlinks the sample before deleting it.
 */
#include "platform/win95/Sample.h"

#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "host/Sync.h"
#include "platform/win95/DirectSound.h"
#include "platform/win95/SampleFile.h"

namespace {

constexpr uint32_t kFlags3d = host::kBufferCtrl3d | host::kBufferCtrlVolume | host::kBufferGetCurrentPosition2 |
                              host::kBufferMute3dAtMaxDistance;
constexpr uint32_t kFlags2d = host::kBufferCtrlPan | host::kBufferCtrlVolume | host::kBufferGetCurrentPosition2;
constexpr int32_t kReasonSize = 256;

constinit Sample* cache = nullptr;

}  // namespace

host::RecursiveLock& Sample::cacheLock() {
  // Never destroyed: a worker may release its sample while the process ends.
  static host::RecursiveLock* lock = new host::RecursiveLock;
  return *lock;
}

Sample* Sample::firstCached() { return cache; }

Sample::Sample(int32_t number, FileType fileType, bool is3D) {
  if (DirectSound::primaryExists()) load(number, fileType, is3D);
}

Sample::~Sample() {
  DirectSound::device().releaseBuffer(buffer);
  MemoryManager::free(cues);
  MemoryManager::free(data);
}

void Sample::load(int32_t sampleNumber, FileType type, bool threeD) {
  MemoryManager::free(data);
  MemoryManager::free(cues);
  data = nullptr;
  cues = nullptr;
  number = sampleNumber;
  fileType = type;
  is3D = threeD ? 1 : 0;
  dataLength = 0;
  cueCount = 0;

  const FileName name(type, sampleNumber);
  Iff iff(name.get(), 0);
  SampleImage image;
  char reason[kReasonSize];
  if (!SampleFile::read(iff, sampleNumber, image, reason, kReasonSize)) {
    Fatal("%s", reason);
    return;
  }
  format = image.format;
  data = image.data;
  dataLength = image.dataLength;
  cues = image.cues;
  cueCount = image.cueCount;

  bufferDesc = host::BufferDescription{};
  bufferDesc.flags = threeD ? kFlags3d : kFlags2d;
  bufferDesc.bufferBytes = dataLength;
  // Points into this sample, so the description is good only while the sample lives.
  bufferDesc.format = &format;
  // Samples with cue points stream from their data (three-part sounds).
  host::SoundBuffer* old = buffer;
  buffer = nullptr;
  if (cueCount == 0) {
    buffer = DirectSound::createBuffer(bufferDesc, data);
    MemoryManager::free(data);
    data = nullptr;
  }
  // Null on a first load; on a reload this is the buffer restoreLostSurface was called for,
  // released after its successor has been created.
  DirectSound::device().releaseBuffer(old);
}

Sample* Sample::get(int32_t sampleNumber, FileType type, bool threeD) {
  host::LockGuard guard(cacheLock());
  if (!DirectSound::primaryExists()) return nullptr;
  Sample* sample = cache;
  while (sample && !(sample->number == sampleNumber && sample->fileType == type && (sample->is3D != 0) == threeD))
    sample = sample->next;
  // A new sample starts with refCount 0, so the shared increment below leaves it at 1.
  if (!sample) {
    sample = new (MM_HERE) Sample(sampleNumber, type, threeD);
    sample->next = cache;
    cache = sample;
  }
  ++sample->refCount;
  return sample;
}

void Sample::destroy(Sample* sample) {
  // link points at the pointer that leads to the sample, so the head of the list is unlinked just
  // like a later entry.
  Sample** link = &cache;
  while (*link && *link != sample) link = &(*link)->next;
  if (!*link) {
    Fatal("Sample::release sample not in list");
    return;
  }
  *link = sample->next;
  delete sample;
}

void Sample::release(Sample* sample) {
  if (!sample) return;
  host::LockGuard guard(cacheLock());
  if (--sample->refCount < 1) destroy(sample);
}

// Counts twice: get raises refCount and this raises preloadCount. The sample is the 2D one, so a
// later 3D get of the same number loads its own. get takes the lock again, which a recursive lock
// allows.
void Sample::preload(int32_t sampleNumber, FileType type) {
  host::LockGuard guard(cacheLock());
  Sample* sample = get(sampleNumber, type, false);
  if (sample) ++sample->preloadCount;
}

void Sample::preloadList(const int32_t* numbers, int32_t count, FileType type) {
  for (int32_t i = 0; i < count; ++i) preload(numbers[i], type);
}

void Sample::releaseAll() {
  host::LockGuard guard(cacheLock());
  Sample* sample = cache;
  while (sample) {
    // Read first, since destroy may free the sample.
    Sample* following = sample->next;
    // Preloaded twice and fetched once, a sample has refCount 3 and preloadCount 2; the loop
    // leaves 1 and 0, and it stays cached.
    while (sample->preloadCount > 0) {
      --sample->preloadCount;
      --sample->refCount;
    }
    if (sample->refCount <= 0) destroy(sample);
    sample = following;
  }
}

void Sample::restoreLostSurface() {
  if (!buffer) return;
  host::LockGuard guard(cacheLock());
  const int32_t result = DirectSound::device().restore(buffer);
  if (result != host::kSoundOk) {
    Fatal("Sample::restoreLostSurface !restore (%d)", result);
    return;
  }
  // Refills the same object: refCount, preloadCount and the list link stay, so holders keep their
  // pointer while getBuffer answers a different buffer.
  load(number, static_cast<FileType>(fileType), is3D != 0);
}
