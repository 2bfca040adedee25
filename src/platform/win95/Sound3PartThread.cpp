#include "platform/win95/Sound3PartThread.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "engine/engine/MemoryManager.h"
#include "engine/engine/PerThreadData.h"
#include "engine/engine/Reporters.h"
#include "host/Sync.h"
#include "host/Thread.h"
#include "platform/win95/DirectSound.h"
#include "platform/win95/Sample.h"
#include "platform/win95/SoundManager.h"

namespace {

constexpr const char* kPlayError = "play error: ";
constexpr uint8_t kSilence8 = 0x80;

using ShutdownHook = void (*)(host::Thread*);
using CommandHook = void (*)(int32_t);
constinit ShutdownHook shutdownHook = nullptr;
constinit CommandHook commandHook = nullptr;

}  // namespace

void Sound3PartThread::setShutdownHook(void (*hook)(host::Thread*)) { shutdownHook = hook; }
void Sound3PartThread::setCommandHook(void (*hook)(int32_t)) { commandHook = hook; }

Sound3PartThread* Sound3PartThread::create(int32_t sampleNumber, FileType fileType) {
  auto* record = new (MM_HERE) Sound3PartThread;
  if (!record->init(sampleNumber, fileType)) {
    delete record;
    return nullptr;
  }
  return record;
}

Sound3PartThread::~Sound3PartThread() {
  while (Command* command = head) {
    head = command->next;
    delete command;
  }
  tail = nullptr;
  // The buffer goes first: once it is released the mixer sets the event no
  // more, and the event can go.
  DirectSound::device().releaseBuffer(buffer);
  buffer = nullptr;
  Sample::release(sample);
  sample = nullptr;
  delete event;
  delete mutex;
}

bool Sound3PartThread::init(int32_t sampleNumber, FileType fileType) {
  sample = Sample::get(sampleNumber, fileType, false);
  if (!sample) return false;
  data = sample->getData();
  dataLength = sample->getDataLength();
  if (dataLength == 0 || !data) {
    Fatal("%sdataLen == 0 || rawData == NULL", kErrorPrefix);
    return false;
  }
  if (sample->getCueCount() != 2) {
    Fatal("%snumCues != 2 (there are: '%d' cues)", kErrorPrefix, static_cast<int>(sample->getCueCount()));
    return false;
  }
  format = sample->getFormat();
  const uint32_t cue1 = sample->getCues()[0];
  const uint32_t cue2 = sample->getCues()[1];
  // The loop part must give each segment at least a frame (and the buffer
  // the device's smallest size).
  const uint32_t smallest = std::max<uint32_t>(kMinSegmentBytes, format.blockAlign);
  if (cue2 <= cue1 || (cue2 - cue1) / kSegments < smallest) {
    Fatal("%sthe loop part from %u to %u is too short for %d segments of %u bytes", kErrorPrefix, cue1, cue2,
          kSegments, smallest);
    return false;
  }
  startLength = cue1;
  loopLength = cue2 - cue1;
  endLength = dataLength - cue2;
  segmentSize = loopLength / kSegments;
  loopOffset = cue1 % loopLength;
  // The segment that holds the loop's start in the buffer, however long the
  // start part is (cue1 / S would pass segment 2 for a start part longer
  // than a segment, and the end would never join).
  loopSegment = static_cast<int32_t>(segmentOf(loopOffset));
  endPartStart = cue2;
  dataEnd = dataLength;

  std::snprintf(eventName, sizeof eventName, "Sound3PartThread %" PRIxPTR, reinterpret_cast<uintptr_t>(this));
  std::snprintf(mutexName, sizeof mutexName, "Sound3PartThread M%" PRIxPTR, reinterpret_cast<uintptr_t>(this));
  event = new (MM_HERE) host::Event(true, false);
  mutex = new (MM_HERE) host::RecursiveLock;
  for (int32_t i = 0; i < kSegments; ++i) positions[i] = {static_cast<uint32_t>(i) * segmentSize, event};

  bufferDesc = sample->getBufferDesc();
  bufferDesc.flags |= host::kBufferCtrlPositionNotify;
  bufferDesc.bufferBytes = loopLength;
  bufferDesc.format = &format;
  if (!createStreamBuffer(nullptr)) return false;
  ready = true;

  thread = host::startThread(run, this, "Sound3PartThread");
  if (!thread) {
    ready = false;
    Fatal("%sinit() !createThread", kErrorPrefix);
    return false;
  }
  return true;
}

bool Sound3PartThread::createStreamBuffer(const uint8_t* contents) {
  buffer = DirectSound::createBuffer(bufferDesc, contents);
  if (!buffer) {
    Fatal("%scould !createSurface", kErrorPrefix);
    return false;
  }
  host::Audio& device = DirectSound::device();
  if (device.queryNotify(buffer) != host::kSoundOk) {
    Fatal("%sinit() !queryInterface DSNotify", kErrorPrefix);
    return false;
  }
  if (device.setNotificationPositions(buffer, positions, kSegments) != host::kSoundOk) {
    Fatal("%sinit() !setnotifypos", kErrorPrefix);
    return false;
  }
  return true;
}

void Sound3PartThread::postCommand(int32_t command) {
  mutex->lock();
  auto* node = new (MM_HERE) Command{command, nullptr};
  if (tail) {
    tail->next = node;
  } else {
    head = node;
  }
  tail = node;
  mutex->unlock();
}

void Sound3PartThread::requestEnd() {
  // The flag and the command under the lock the worker reads them under.
  host::LockGuard guard(*mutex);
  postCommand(kEnd);
  endRequested = 1;
}

void Sound3PartThread::shutdown() {
  // Read before quit is queued: from then on the worker may free the record.
  host::Thread* handle = thread;
  if (ready) postCommand(kQuit);
  if (shutdownHook) shutdownHook(handle);
  SoundManager::registerThread(handle);
}

int32_t Sound3PartThread::run(void* argument) {
  PerThreadData::create();
  auto* self = static_cast<Sound3PartThread*>(argument);
  for (;;) {
    if (self->runCommands()) break;
    if (self->event->wait(kWaitMs)) {
      if (self->state != kIdle) self->refill();
      self->event->reset();
    }
  }
  delete self;
  PerThreadData::destroy();
  return 0;
}

bool Sound3PartThread::runCommands() {
  // A turn without the lock is skipped; the owner holds it only briefly.
  if (!mutex->lockFor(kWaitMs)) return false;
  bool quit = false;
  while (head && !quit) {
    Command* node = head;
    head = node->next;
    if (!head) tail = nullptr;
    const int32_t command = node->command;
    delete node;
    switch (command) {
      case kStart:
        start();
        break;
      case kEnd:
        endRequested = 1;
        break;
      case kStop:
        state = kIdle;
        DirectSound::device().stop(buffer);
        break;
      case kQuit:
        quit = true;
        break;
      default:
        break;
    }
    if (commandHook) commandHook(command);
  }
  mutex->unlock();
  return quit;
}

void Sound3PartThread::start() {
  nextSegment = 0;
  DirectSound::device().setCurrentPosition(buffer, 0);
  state = kStreaming;
  endRequested = 0;
  source = 0;
  writeSpan(0, loopLength, loopLength);
  play();
}

uint32_t Sound3PartThread::segmentOf(uint32_t offset) const {
  // The remainder bytes past 3 x S belong to the last segment.
  return std::min<uint32_t>(offset / segmentSize, kSegments - 1);
}

bool Sound3PartThread::spanHolds(uint32_t spanStart, uint32_t spanBytes, uint32_t offset) const {
  return (offset + loopLength - spanStart) % loopLength < spanBytes;
}

void Sound3PartThread::refill() {
  uint32_t cursor = 0;
  if (DirectSound::device().getCurrentPosition(buffer, &cursor, nullptr) != host::kSoundOk) return;
  const auto current = static_cast<int32_t>(segmentOf(cursor));
  int32_t n = current - nextSegment;
  if (n < 0) n += kSegments;

  if (state == kLooping) {
    if (endRequested) state = kEndRequested;
  } else if (n > 0) {
    const uint32_t spanStart = static_cast<uint32_t>(nextSegment) * segmentSize;
    const uint32_t spanBytes =
        static_cast<uint32_t>(n) * segmentSize + (nextSegment + n >= kSegments ? loopLength % kSegments : 0);
    switch (state) {
      case kStreaming: {
        if (source >= endPartStart) {
          // The buffer now holds exactly the loop part and repeats it.
          state = endRequested ? kEndRequested : kLooping;
          break;
        }
        const uint32_t count = std::min(spanBytes, endPartStart - source);
        writeSpan(spanStart, count, count);
        break;
      }
      case kEndRequested: {
        // The end part follows the loop where the loop restarts in the
        // buffer; the span must have just been played there.
        if (!spanHolds(spanStart, spanBytes, loopOffset)) break;
        const uint32_t skipped = (loopOffset + loopLength - spanStart) % loopLength;
        const uint32_t count = spanBytes - skipped;
        const uint32_t dataBytes = std::min(count, dataEnd - source);
        writeSpan(loopOffset, count, dataBytes);
        state = kStreamingEnd;
        if (source >= dataEnd) {
          state = kDraining;
          stopSegment = static_cast<int32_t>(segmentOf((loopOffset + dataBytes + loopLength - 1) % loopLength));
        }
        break;
      }
      case kStreamingEnd: {
        const uint32_t dataBytes = std::min(spanBytes, dataEnd - source);
        writeSpan(spanStart, spanBytes, dataBytes);
        if (source >= dataEnd) {
          state = kDraining;
          stopSegment = static_cast<int32_t>(segmentOf((spanStart + dataBytes + loopLength - 1) % loopLength));
        }
        break;
      }
      case kDraining: {
        writeSpan(spanStart, spanBytes, 0);
        // The segment with the end part's last byte has been played again.
        if ((stopSegment - nextSegment + kSegments) % kSegments < n) {
          postCommand(kStop);
          state = kIdle;
        }
        break;
      }
      default:
        break;
    }
  }
  nextSegment = (nextSegment + n) % kSegments;
}

bool Sound3PartThread::lockSpan(uint32_t offset, uint32_t count, void** first, uint32_t* firstBytes, void** second,
                                uint32_t* secondBytes) {
  host::Audio& device = DirectSound::device();
  int32_t result = device.lock(buffer, offset, count, first, firstBytes, second, secondBytes, 0);
  if (result == host::kSoundBufferLost) {
    recreateBuffer();
    result = device.lock(buffer, offset, count, first, firstBytes, second, secondBytes, 0);
    if (result != host::kSoundOk) {
      Fatal("%s%s!restore lost buffer (%d)", kErrorPrefix, kPlayError, result);
      return false;
    }
    return true;
  }
  if (result != host::kSoundOk) {
    Fatal("%s%s(%d)", kErrorPrefix, kPlayError, result);
    return false;
  }
  return true;
}

bool Sound3PartThread::play() {
  host::Audio& device = DirectSound::device();
  int32_t result = device.play(buffer, host::kPlayLooping);
  if (result == host::kSoundBufferLost) {
    recreateBuffer();
    result = device.play(buffer, host::kPlayLooping);
    if (result != host::kSoundOk) {
      Fatal("%s%s!restore lost buffer (%d)", kErrorPrefix, kPlayError, result);
      return false;
    }
    return true;
  }
  if (result != host::kSoundOk) {
    Fatal("%s%s(%d)", kErrorPrefix, kPlayError, result);
    return false;
  }
  return true;
}

void Sound3PartThread::writeSpan(uint32_t offset, uint32_t count, uint32_t dataBytes) {
  if (count == 0) return;
  void* regions[2] = {};
  uint32_t sizes[2] = {};
  if (!lockSpan(offset, count, &regions[0], &sizes[0], &regions[1], &sizes[1])) return;
  // Exactly the span: nothing is read past the data's end, and the bytes
  // after it are silence.
  const uint8_t silence = format.bitsPerSample == 8 ? kSilence8 : 0;
  uint32_t left = std::min(dataBytes, dataEnd - source);
  const uint32_t copied = left;
  for (int32_t i = 0; i < 2; ++i) {
    auto* to = static_cast<uint8_t*>(regions[i]);
    if (!to) continue;
    const uint32_t take = std::min(left, sizes[i]);
    std::memcpy(to, data + source + (copied - left), take);
    std::memset(to + take, silence, sizes[i] - take);
    left -= take;
  }
  DirectSound::device().unlock(buffer, regions[0], sizes[0], regions[1], sizes[1]);
  source += copied;
}

void Sound3PartThread::recreateBuffer() {
  // The loop-length bytes before source, each at its offset modulo the loop
  // length, as the lost buffer held them.
  auto* contents = static_cast<uint8_t*>(MemoryManager::alloc(loopLength, MM_HERE));
  const uint32_t base = source >= loopLength ? source - loopLength : 0;
  const uint8_t silence = format.bitsPerSample == 8 ? kSilence8 : 0;
  for (uint32_t p = 0; p < loopLength; ++p) {
    const uint32_t at = base + (p + loopLength - base % loopLength) % loopLength;
    contents[p] = at < dataLength ? data[at] : silence;
  }
  DirectSound::device().releaseBuffer(buffer);
  buffer = nullptr;
  sample->restoreLostSurface();
  const bool made = createStreamBuffer(contents);
  MemoryManager::free(contents);
  // A lost buffer stopped; a stream that was playing goes on from the start
  // of the new buffer.
  if (made && state != kIdle) DirectSound::device().play(buffer, host::kPlayLooping);
}
