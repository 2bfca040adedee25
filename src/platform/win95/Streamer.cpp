/*
 * Turns calls from the game into queued StreamerRequest nodes and plays them out on a worker
 * thread. A Streamer function builds a node with makeRequest and hands it to addRequest, which
 * links it under the mutex and signals the event; run wakes, tops up the buffer with fill, and
 * processRequests passes each node to serve, which calls the StreamerThread function for its type.
 * All state hangs on the single module pointer, made by Streamer::install and freed by
 * StreamerThread::remove. The mutex guards the queue alone, so playback state is left to the
 * worker until remove has waited for it to end.
 */
#include "platform/win95/Streamer.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "engine/engine/ExitChain.h"
#include "engine/engine/FileName.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "engine/engine/PerThreadData.h"
#include "engine/engine/Reporters.h"
#include "host/Audio.h"
#include "host/Sync.h"
#include "host/Thread.h"
#include "platform/win95/DirectSound.h"
#include "platform/win95/MgiStream.h"

namespace {

constexpr uint32_t kRate = 22050;
constexpr uint32_t kBufferFlags =
    host::kBufferCtrlVolume | host::kBufferCtrlPositionNotify | host::kBufferGetCurrentPosition2;
constexpr float kFullVolume = 100.0f;

using ServedHook = void (*)(int32_t);
using FillHook = void (*)(int32_t, int32_t);

// The module's state: made by install, torn down by remove.
struct StreamerState {
  // Stays null when no buffer could be made. makeRequest tests this, so the front end then ignores
  // every call.
  host::SoundBuffer* buffer = nullptr;
  host::Event* event = nullptr;
  host::RecursiveLock* mutex = nullptr;
  host::Thread* thread = nullptr;
  StreamerRequest* head = nullptr;
  StreamerRequest* tail = nullptr;
  // Owned here. load replaces it and remove deletes it, and it is null until the first load is
  // served.
  MgiStream* stream = nullptr;
  int32_t state = StreamerThread::kStopped;
  // The first segment that fill has not yet rewritten, from 0 to kSegments - 1. It trails the play
  // cursor around the ring.
  int32_t nextSegment = 0;
  // How many segments the cursor still has to pass before the buffer may stop. It has a meaning
  // only in kDraining.
  int32_t drainCount = 0;
  float volume = kFullVolume;
  host::WaveFormat format;
  host::NotifyPosition positions[StreamerThread::kSegments];
  // Set by remove when it could not queue the quit node: the thread ends
  // at its next wake-up all the same.
  std::atomic<bool> quit{false};
  // Requests queued and not yet served; the thread signals `served` after
  // each round of serving.
  std::atomic<int32_t> pending{0};
  host::Event* served = nullptr;
};

constinit StreamerState* module = nullptr;
constinit ServedHook servedHook = nullptr;
constinit FillHook fillHook = nullptr;
constinit int32_t addWaitMs = StreamerThread::kAddWaitMs;
constinit int32_t serveWaitMs = StreamerThread::kServeWaitMs;
constinit int32_t removeWaitMs = StreamerThread::kRemoveWaitMs;

// The first "streamer" record: the front end has nothing to free.
void removeFrontEnd() {}

// The caller fills in the argument and gives the node to addRequest, which owns it from then on,
// also when the request cannot be queued.
StreamerRequest* makeRequest(int32_t type) {
  if (!module || !module->buffer) return nullptr;
  auto* node = new (MM_HERE) StreamerRequest;
  node->type = type;
  node->argument.number = 0;
  node->next = nullptr;
  return node;
}

// Shared by a stop request, the end of draining and remove. nextSegment goes back to 0 to match
// the rewind in play, and resetPlayback readies the stream for another start.
void stopBuffer() {
  DirectSound::device().stop(module->buffer);
  module->state = StreamerThread::kStopped;
  module->nextSegment = 0;
  if (module->stream) module->stream->resetPlayback();
}

}  // namespace

// --- The front end.

void Streamer::install() {
  if (module || !DirectSound::primaryExists() || !platformOptions.useStreamer) return;
  ExitChain::add("streamer", removeFrontEnd, true);
  module = new (MM_HERE) StreamerState;
  module->state = StreamerThread::kStopped;
  // Registered before the buffer is made, so that a set-up which breaks off below is still torn
  // down. remove copes with a missing buffer, thread or mutex.
  ExitChain::add("streamer", StreamerThread::remove, true);

  host::WaveFormat& format = module->format;
  format.formatTag = 1;
  format.channels = 2;
  format.samplesPerSec = kRate;
  format.bitsPerSample = 16;
  // Two channels of two bytes make a frame of 4 bytes, so a second takes 22050 * 4 = 88200 bytes,
  // just the ten segments of 8820. A segment size that is no multiple of 4 would split a frame at
  // a segment border.
  format.blockAlign = 4;
  format.avgBytesPerSec = kRate * 4;
  format.extraSize = DirectSound::kFormatExtraSize;
  host::BufferDescription description;
  description.flags = kBufferFlags;
  description.bufferBytes = StreamerThread::kBufferBytes;
  description.format = &format;
  module->buffer = DirectSound::createBuffer(description, nullptr);
  if (!module->buffer) return;
  module->nextSegment = 0;
  module->volume = kFullVolume;
  module->mutex = new (MM_HERE) host::RecursiveLock;
  StreamerThread::initCallbackThread();
  // The worker is already waiting by now, but it makes no stream before it serves a load request.
  MgiStream::setFormat(StreamerThread::kSegments, StreamerThread::kSegmentBytes);
}

void Streamer::load(const char* name) {
  StreamerRequest* node = makeRequest(StreamerThread::kLoad);
  if (!node) return;
  // The terminator is counted in. The name is copied because the worker reads it later, when the
  // caller's string may be gone; freeNode releases the copy.
  const size_t length = std::strlen(name) + 1;
  node->argument.name = static_cast<char*>(MemoryManager::alloc(length, MM_HERE));
  std::memcpy(node->argument.name, name, length);
  StreamerThread::addRequest(node);
}

void Streamer::play() {
  if (StreamerRequest* node = makeRequest(StreamerThread::kPlay)) StreamerThread::addRequest(node);
}

void Streamer::stop() {
  if (StreamerRequest* node = makeRequest(StreamerThread::kStop)) StreamerThread::addRequest(node);
}

void Streamer::togglePause() {
  if (StreamerRequest* node = makeRequest(StreamerThread::kPause)) StreamerThread::addRequest(node);
}

void Streamer::setStartTrack(int32_t id) {
  if (StreamerRequest* node = makeRequest(StreamerThread::kStartTrack)) {
    node->argument.number = id;
    StreamerThread::addRequest(node);
  }
}

void Streamer::cue(int32_t id) {
  if (StreamerRequest* node = makeRequest(StreamerThread::kCue)) {
    node->argument.number = id;
    StreamerThread::addRequest(node);
  }
}

void Streamer::setState(int32_t id) {
  if (StreamerRequest* node = makeRequest(StreamerThread::kState)) {
    node->argument.number = id;
    StreamerThread::addRequest(node);
  }
}

void Streamer::setVolume(float volume) {
  if (StreamerRequest* node = makeRequest(StreamerThread::kVolume)) {
    node->argument.volume = volume;
    StreamerThread::addRequest(node);
  }
}

// --- The thread side.

void StreamerThread::initCallbackThread() {
  host::Audio& device = DirectSound::device();
  if (device.queryNotify(module->buffer) != host::kSoundOk) {
    Fatal("%s!create a DirectSoundNotify interface", kErrorPrefix);
    return;
  }
  // All ten positions share this one event, at byte offsets 0, 8820, 17640 and so on up to 79380.
  // A wake-up therefore does not say which border was crossed, and fill asks for the cursor
  // instead.
  module->event = new (MM_HERE) host::Event(true, false);
  module->served = new (MM_HERE) host::Event(false, false);
  for (int32_t i = 0; i < kSegments; ++i)
    module->positions[i] = {static_cast<uint32_t>(i * kSegmentBytes), module->event};
  if (device.setNotificationPositions(module->buffer, module->positions, kSegments) != host::kSoundOk) {
    Fatal("StreamerThread::initCallbackThread !SetNotificationPositions %d\n", kSegments);
    return;
  }
  module->thread = host::startThread(run, nullptr, "StreamerThread");
  if (!module->thread) {
    Fatal("%s!CreateThread", kErrorPrefix);
    return;
  }
  // A refused priority is no error on Linux: the thread runs on as it is.
  host::setThreadPriority(module->thread, host::ThreadPriority::TimeCritical);
}

void StreamerThread::addRequest(StreamerRequest* node) {
  if (!module || !module->mutex) {
    freeNode(node);
    return;
  }
  // With the default wait the caller is held for at most 2 * 3000 = 6000 ms before the request is
  // given up and freed.
  for (int32_t attempt = 0; attempt < kAddTries; ++attempt) {
    if (module->mutex->lockFor(addWaitMs)) {
      // Counted before the lock is released. Otherwise the worker could serve the node first, and
      // waitUntilServed could see a count that misses it.
      module->pending.fetch_add(1);
      if (module->tail) {
        module->tail->next = node;
      } else {
        module->head = node;
      }
      module->tail = node;
      module->mutex->unlock();
      // The thread serves it at once rather than at its next timeout.
      module->event->set();
      return;
    }
  }
  Warning("StreamerThread::addRequest - request %d lost: the queue stayed locked for %d ms\n", node->type,
          kAddTries * addWaitMs);
  freeNode(node);
}

void StreamerThread::freeNode(StreamerRequest* node) {
  if (!node) return;
  // The argument is a union, so the type alone tells whether it holds a pointer. Freeing it for
  // another type would treat a number or a volume as an address.
  if (node->type == kLoad) MemoryManager::free(node->argument.name);
  delete node;
}

int32_t StreamerThread::run(void*) {
  PerThreadData::create();
  for (;;) {
    // False after kWaitMs without a signal. Requests are still looked at then, which picks up a
    // queue left behind by a busy lock, but the buffer is not filled.
    const bool signalled = module->event->wait(kWaitMs);
    if (module->quit.load()) break;
    if (signalled && (module->state == kPlaying || module->state == kDraining)) fill();
    // Serving may end the thread (a quit node): the event is reset first.
    module->event->reset();
    processRequests();
    if (module->quit.load()) break;
  }
  PerThreadData::destroy();
  return 0;
}

void StreamerThread::processRequests() {
  // A busy lock leaves the queue for the next wake-up.
  if (!module->mutex->lockFor(serveWaitMs)) return;
  // The whole queue is detached in one go and served without the lock, so a slow load does not
  // hold up callers that add more requests.
  StreamerRequest* node = module->head;
  module->head = nullptr;
  module->tail = nullptr;
  module->mutex->unlock();
  while (node) {
    StreamerRequest* next = node->next;
    const int32_t type = node->type;
    if (type == kQuit) {
      // Whatever follows is freed by remove.
      module->mutex->lock();
      // Puts the unserved rest back in front of whatever was added meanwhile. With quit, A, B
      // detached and C newly queued, the queue becomes A, B, C; tail moves to B only if nothing
      // was added.
      node->next = nullptr;
      if (next) {
        StreamerRequest* last = next;
        while (last->next) last = last->next;
        last->next = module->head;
        if (!module->head) module->tail = last;
        module->head = next;
      }
      module->mutex->unlock();
      freeNode(node);
      // Stored last, after the queue is whole again, and the return skips the served signal.
      module->quit.store(true);
      return;
    }
    serve(node);
    freeNode(node);
    module->pending.fetch_sub(1);
    if (servedHook) servedHook(type);
    node = next;
  }
  // Signalled even after an empty round, which is why waitUntilServed goes by the pending count
  // and takes the event just as a reason to look again.
  module->served->set();
}

bool StreamerThread::waitUntilServed(int32_t timeoutMs) {
  if (!module || !module->thread || !module->served) return true;
  // Each round of serving signals; the count says whether it was the last.
  while (module->pending.load() > 0)
    if (!module->served->wait(timeoutMs)) return false;
  return true;
}

void Streamer::finishRequests() {
  if (!StreamerThread::waitUntilServed(StreamerThread::kRemoveWaitMs))
    Warning("Streamer::finishRequests - the streamer thread did not serve its requests in time\n");
}

void StreamerThread::serve(StreamerRequest* node) {
  switch (node->type) {
    case kLoad:
      load(node->argument.name);
      break;
    case kPlay:
      play();
      break;
    case kStop:
      stop();
      break;
    case kPause:
      togglePause();
      break;
    case kStartTrack:
      setStartTrack(node->argument.number);
      break;
    case kCue:
      cue(node->argument.number);
      break;
    case kState:
      setState(node->argument.number);
      break;
    case kVolume:
      setVolume(node->argument.volume);
      break;
    default:
      Fatal("StreamerThread::processRequests invalid request #%d", node->type);
      break;
  }
}

void StreamerThread::load(const char* name) {
  if (!module) return;
  // The old stream is deleted below, so it must not be playing. A stop queued ahead of the load is
  // enough, since requests are served in the order they were added.
  if (module->state != kStopped) {
    Fatal("%sload(%s) called when NOT STOPPED", kErrorPrefix, name);
    return;
  }
  delete module->stream;
  module->stream = new (MM_HERE) MgiStream;
  const FileName file(FT_MUSIC, name);
  module->stream->load(file.get());
}

void StreamerThread::play() {
  if (!module || !module->buffer || !module->stream) return;
  host::Audio& device = DirectSound::device();
  if (module->state == kPlaying || module->state == kDraining) return;
  // Resuming keeps the cursor, nextSegment and the data in the buffer. The steps below would start
  // the piece over.
  if (module->state == kPaused) {
    device.play(module->buffer, host::kPlayLooping);
    module->state = kPlaying;
    return;
  }
  // A fresh start writes all ten segments before the cursor moves. Cursor and nextSegment both
  // begin at 0, so fill has nothing to do until the cursor enters segment 1, and then rewrites
  // segment 0.
  module->nextSegment = 0;
  device.setCurrentPosition(module->buffer, 0);
  module->stream->preloadTrack();
  void* first = nullptr;
  void* second = nullptr;
  uint32_t firstBytes = 0;
  uint32_t secondBytes = 0;
  if (device.lock(module->buffer, 0, kBufferBytes, &first, &firstBytes, &second, &secondBytes, 0) != host::kSoundOk)
    return;
  const int32_t got = module->stream->fill(first, static_cast<int32_t>(firstBytes), second,
                                           static_cast<int32_t>(secondBytes));
  // Whatever the piece does not fill is silence, never an older piece.
  if (got < static_cast<int32_t>(firstBytes)) std::memset(static_cast<uint8_t*>(first) + got, 0, firstBytes - uint32_t(got));
  device.unlock(module->buffer, first, firstBytes, second, secondBytes);
  module->stream->refill();
  device.play(module->buffer, host::kPlayLooping);
  module->state = kPlaying;
}

void StreamerThread::fill() {
  host::Audio& device = DirectSound::device();
  uint32_t play = 0;
  if (device.getCurrentPosition(module->buffer, &play, nullptr) != host::kSoundOk) return;
  const int32_t p = static_cast<int32_t>(play) / kSegmentBytes;
  // Counts the segments the cursor has left behind since the last fill. A cursor at byte 30000 is
  // in segment 3, so with nextSegment 1 there are 2 to rewrite. After a wrap, segment 1 with
  // nextSegment 8 gives -7, and adding 10 makes 3: segments 8, 9 and 0.
  int32_t n = p - module->nextSegment;
  if (n < 0) n += kSegments;
  // What exceeds the cap stays behind the cursor and is picked up by a later wake-up, because
  // nextSegment advances by n alone.
  n = std::min(n, kMaxSegmentsPerWake);
  // Zero means the cursor is still inside the next segment to be written, which must not be
  // overwritten while it plays.
  if (n <= 0) return;
  void* first = nullptr;
  void* second = nullptr;
  uint32_t firstBytes = 0;
  uint32_t secondBytes = 0;
  // A range that runs past the end of the buffer comes back in two parts. Segments 8, 9 and 0 give
  // 17640 bytes in first and 8820 in second.
  if (device.lock(module->buffer, static_cast<uint32_t>(module->nextSegment * kSegmentBytes),
                  static_cast<uint32_t>(n * kSegmentBytes), &first, &firstBytes, &second,
                  &secondBytes, 0) != host::kSoundOk)
    return;
  const int32_t want = n * kSegmentBytes;
  const int32_t got = module->stream ? module->stream->fill(first, static_cast<int32_t>(firstBytes), second,
                                                            static_cast<int32_t>(secondBytes))
                                     : 0;
  if (got < want) {
    // An underrun or the end: silence, never the second that played before.
    const auto firstGot = static_cast<uint32_t>(std::min<int32_t>(got, static_cast<int32_t>(firstBytes)));
    std::memset(static_cast<uint8_t*>(first) + firstGot, 0, firstBytes - firstGot);
    if (second) {
      const auto secondGot = static_cast<uint32_t>(std::max<int32_t>(0, got - static_cast<int32_t>(firstBytes)));
      std::memset(static_cast<uint8_t*>(second) + secondGot, 0, secondBytes - secondGot);
    }
    // A short fill from a stream that has not stopped is an underrun: the state stays as it is and
    // the next wake-up tries again.
    if (!module->stream || module->stream->isStopped()) {
      if (module->state == kDraining) {
        module->drainCount -= n;
        if (module->drainCount < 1) {
          // This way out skips the common unlock below, so the buffer is released here before it
          // is stopped.
          device.unlock(module->buffer, first, firstBytes, second, secondBytes);
          stopBuffer();
          if (fillHook) fillHook(n, got);
          return;
        }
      } else {
        // The segments just written play after the rest of the buffer:
        // the last real byte has played once the cursor has gone round to
        // them and through the data in them.
        module->state = kDraining;
        // With n = 1 and got = 4000 this is 10 - 1 + 1 = 10: nine segments until the cursor is
        // back at the one just written, and one to play it. With got = 0 it is 9. The division
        // rounds up, so a partly filled segment counts in full.
        module->drainCount = kSegments - n + (got + kSegmentBytes - 1) / kSegmentBytes;
      }
    }
  }
  device.unlock(module->buffer, first, firstBytes, second, secondBytes);
  module->nextSegment = (module->nextSegment + n) % kSegments;
  if (module->stream) module->stream->refill();
  if (fillHook) fillHook(n, got);
}

void StreamerThread::stop() {
  if (!module || !module->buffer || module->state == kStopped) return;
  stopBuffer();
}

void StreamerThread::togglePause() {
  if (!module || !module->buffer) return;
  // A draining or stopped buffer ignores the request, so a pause can never lose the drain count.
  if (module->state == kPlaying) {
    DirectSound::device().stop(module->buffer);
    module->state = kPaused;
  } else if (module->state == kPaused) {
    DirectSound::device().play(module->buffer, host::kPlayLooping);
    module->state = kPlaying;
  }
}

void StreamerThread::setVolume(float volume) {
  if (!module || !module->buffer) return;
  module->volume = std::clamp(volume, 0.0f, kFullVolume);
  DirectSound::device().setVolume(module->buffer, DirectSound::volumeToAttenuation(module->volume));
}

void StreamerThread::setStartTrack(int32_t id) {
  // Taken only while stopped and dropped without a report otherwise, unlike cue and setState,
  // which hand their number to the stream in any state.
  if (module && module->stream && module->state == kStopped) module->stream->setStartTrack(id);
}

void StreamerThread::cue(int32_t id) {
  if (module && module->stream) module->stream->setPendingCue(id);
}

void StreamerThread::setState(int32_t id) {
  if (module && module->stream) module->stream->setPendingState(id);
}

// The four queries answer -1 when there is no module or no stream loaded.
int32_t StreamerThread::getReturnMarker() { return module && module->stream ? module->stream->getReturnMarker() : -1; }
int32_t StreamerThread::getCurrentState() { return module && module->stream ? module->stream->getCurrentState() : -1; }
int32_t StreamerThread::getPendingCue() { return module && module->stream ? module->stream->getPendingCue() : -1; }
int32_t StreamerThread::getPendingState() { return module && module->stream ? module->stream->getPendingState() : -1; }
bool StreamerThread::jumpToState(int32_t id) { return module && module->stream && module->stream->jumpToState(id); }

void StreamerThread::remove() {
  if (!module) return;
  bool lockFree = false;
  if (module->buffer && module->thread) {
    if (module->mutex->lockFor(removeWaitMs)) {
      auto* node = new (MM_HERE) StreamerRequest;
      node->type = kQuit;
      node->argument.number = 0;
      // Goes in at the front, so the worker ends without serving what was queued earlier. Those
      // nodes are freed further down.
      node->next = module->head;
      module->head = node;
      if (!module->tail) module->tail = node;
      module->mutex->unlock();
    }
    // Even without the lock the thread is told to end, and nothing it uses
    // is freed before it has.
    module->quit.store(true);
    module->event->set();
    if (!host::waitThread(module->thread, kRemoveWaitMs)) {
      Fatal("%sremove timeout (!OK to remove)\n", kErrorPrefix);
      // The worker may still be using the module, so all of it is left standing.
      return;
    }
    // Whoever still holds the request lock may be watching the thread: the
    // thread's handle goes only once the lock is free.
    lockFree = module->mutex->lockFor(kRemoveWaitMs);
    host::joinThread(module->thread);
    module->thread = nullptr;
  } else {
    lockFree = !module->mutex || module->mutex->lockFor(kRemoveWaitMs);
  }
  const bool fatal = ExitChain::isFatal();
  if (module->buffer) {
    // Touching playback from here is possible only because the worker has ended or was never
    // started.
    if (module->state != kStopped) stopBuffer();
    DirectSound::device().releaseBuffer(module->buffer);
    module->buffer = nullptr;
  }
  delete module->stream;
  module->stream = nullptr;
  while (StreamerRequest* node = module->head) {
    module->head = node->next;
    freeNode(node);
  }
  module->tail = nullptr;
  MgiStream::clearFormat();
  // On a fatal exit the module itself stays, with buffer, stream and thread set to null. Later
  // front-end calls then find no buffer and do nothing.
  if (fatal) return;
  delete module->event;
  delete module->served;
  // A lock another thread still holds is not freed under it: remove waits
  // for it once more, and leaves it be if it never comes free.
  if (lockFree) {
    delete module->mutex;
  } else {
    Warning("StreamerThread::remove - the request lock stayed held; it is left in place\n");
  }
  delete module;
  module = nullptr;
}

bool StreamerThread::installed() { return module != nullptr; }
int32_t StreamerThread::state() { return module ? module->state : kStopped; }
float StreamerThread::volume() { return module ? module->volume : kFullVolume; }
int32_t StreamerThread::nextSegment() { return module ? module->nextSegment : 0; }
host::SoundBuffer* StreamerThread::buffer() { return module ? module->buffer : nullptr; }
MgiStream* StreamerThread::stream() { return module ? module->stream : nullptr; }
host::Thread* StreamerThread::thread() { return module ? module->thread : nullptr; }
host::RecursiveLock* StreamerThread::requestLock() { return module ? module->mutex : nullptr; }
void StreamerThread::setServedHook(void (*hook)(int32_t)) { servedHook = hook; }
void StreamerThread::setFillHook(void (*hook)(int32_t, int32_t)) { fillHook = hook; }

void StreamerThread::setWaitsForTest(int32_t addMs, int32_t serveMs, int32_t removeMs) {
  // These replace the lock waits alone. The waits of remove for the thread to end and for the lock
  // to come free keep kRemoveWaitMs.
  addWaitMs = addMs;
  serveWaitMs = serveMs;
  removeWaitMs = removeMs;
}
