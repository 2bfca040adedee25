// The music streamer: plays one MgiStream through a looping one-second sound
// buffer (22050 Hz 16-bit stereo, 88200 bytes) that a worker thread refills
// a tenth of a second at a time, woken by the buffer's ten notification
// positions (event "Keldrane StreamerThread") or every 500 ms.
//
// The game talks to it only through requests (Streamer::load, play, stop,
// togglePause, setStartTrack, cue, setState, setVolume): each is a node
// appended to a queue under the lock "Keldrane AddRequest" (waits of 3000 ms
// to add, 50 ms to serve, 10000 ms to remove); the thread serves the queue
// after each wake-up, so no request blocks the frame loop for longer than
// the lock wait. A request that cannot get the lock is tried again and then
// reported (a warning), never lost silently. Requests also wake the thread.
//
// States: 0 stopped, 1 draining (the music has ended and its last real
// second plays out; then the buffer stops by itself), 2 playing, 3 paused.
// A stopped or ended piece plays again with its last start choice.
//
// Without a sound device, or with the option "useStreamer" off, nothing is
// set up and every request is ignored. Only the thread touches the stream
// and the buffer's playback after install; StreamerThread::remove (exit
// chain) ends the thread and waits for it before it frees what the thread
// uses. Fatal texts mostly begin "StreamerThread Error: ".
#pragma once

#include <cstdint>

namespace host {
class Event;
class RecursiveLock;
class SoundBuffer;
class Thread;
}  // namespace host
class MgiStream;

// A queued request: a heap copy of the name for type 1, a number otherwise.
struct StreamerRequest {
  int32_t type;
  union {
    char* name;
    int32_t number;
    float volume;
  } argument;
  StreamerRequest* next;
};

namespace Streamer {

void install();
void load(const char* name);
void play();
void stop();
void togglePause();
void setStartTrack(int32_t id);
void cue(int32_t id);
void setState(int32_t id);
// 0 to 100 (clamped by the thread).
void setVolume(float volume);
// Waits until the thread has served every request queued so far: what a
// request reads (the archives, the file types) may go away once it returns.
// A thread that does not answer in time is reported and left to its work.
void finishRequests();

}  // namespace Streamer

class StreamerThread {
 public:
  static constexpr const char* kErrorPrefix = "StreamerThread Error: ";
  static constexpr const char* kMutexName = "Keldrane AddRequest";
  static constexpr const char* kEventName = "Keldrane StreamerThread";
  static constexpr int32_t kSegments = 10;
  static constexpr int32_t kSegmentBytes = 8820;
  static constexpr int32_t kBufferBytes = kSegments * kSegmentBytes;
  static constexpr int32_t kMaxSegmentsPerWake = 5;
  static constexpr int32_t kWaitMs = 500;
  static constexpr int32_t kAddWaitMs = 3000;
  static constexpr int32_t kServeWaitMs = 50;
  static constexpr int32_t kRemoveWaitMs = 10000;
  // How often a request maker tries for the lock before it reports.
  static constexpr int32_t kAddTries = 2;

  enum Type : int32_t {
    kQuit = 0,
    kLoad = 1,
    kPlay = 2,
    kStop = 3,
    kPause = 4,
    kStartTrack = 5,
    kCue = 6,
    kState = 7,
    kVolume = 8,
  };
  enum State : int32_t { kStopped = 0, kDraining = 1, kPlaying = 2, kPaused = 3 };

  static void initCallbackThread();
  static void addRequest(StreamerRequest* node);
  // True once every request queued so far has been served (or nothing
  // runs); false when the thread did not get there within the time.
  static bool waitUntilServed(int32_t timeoutMs);
  static void load(const char* name);
  // The exit-chain function of the second "streamer" record.
  static void remove();

  // The direct forms (the streamer thread's own; nothing else calls them).
  static void stop();
  static void togglePause();
  static void setVolume(float volume);
  static void setStartTrack(int32_t id);
  static void cue(int32_t id);
  static void setState(int32_t id);
  static int32_t getReturnMarker();
  static int32_t getCurrentState();
  static int32_t getPendingCue();
  static int32_t getPendingState();
  static bool jumpToState(int32_t id);

  // Tests and the debug output.
  static bool installed();
  static int32_t state();
  static float volume();
  static int32_t nextSegment();
  static host::SoundBuffer* buffer();
  static MgiStream* stream();
  static host::Thread* thread();
  static host::RecursiveLock* requestLock();
  // Runs on the thread after each request it served (null: nothing).
  static void setServedHook(void (*hook)(int32_t type));
  // Runs on the thread after each fill of the buffer (null: nothing).
  static void setFillHook(void (*hook)(int32_t segments, int32_t bytes));
  // The lock waits (to add, to serve, and remove's wait for the lock),
  // shortened by tests that hold the lock on purpose.
  static void setWaitsForTest(int32_t addMs, int32_t serveMs, int32_t removeMs);

 private:
  static int32_t run(void* argument);
  static void processRequests();
  static void serve(StreamerRequest* node);
  static void play();
  static void fill();
  static void freeNode(StreamerRequest* node);
};
