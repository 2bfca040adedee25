// SoundManager: the live list of playing sounds, the per-class limits of
// sounds playing at once with eviction by priority, the reaping of finished
// sounds once a frame (deleting the fire-and-forget ones), the volume
// re-application after a master-volume change, the 3D listener's move, and
// the registry of three-part sound threads that are ending.
//
// update runs once a frame from the message pump after the input poll;
// stopAll when a screen takes over the sound (the movie screen among
// them). Shutdown (the exit-chain record "soundman") deletes every live
// sound, removes the three sound classes and waits up to 20 s for every
// registered thread, however many there are.
//
// While it is installed the menus' sounds (engine/ui/MenuSound.h) play
// through it.
//
// Main thread only; the lock "Sound Manager" guards only the thread
// registry. Fatal texts begin "Sound Manager Error: ".
#pragma once

#include <cstdint>

class Sound;

namespace host {
class Thread;
}

namespace SoundManager {

// addLive's answers.
constexpr int32_t kMadeLive = 0;
constexpr int32_t kRefused = 1;
constexpr int32_t kStillPlaying = 2;

constexpr const char* kErrorPrefix = "Sound Manager Error: ";
constexpr const char* kMutexName = "Sound Manager";
// Waits on the lock "Sound Manager" and on the registered threads, in
// milliseconds.
constexpr int32_t kRegisterWaitMs = 1000;
constexpr int32_t kReapWaitMs = 100;
constexpr int32_t kRemoveWaitMs = 2000;
constexpr int32_t kThreadsWaitMs = 20000;
// What a timed-out wait reports (the platform's WAIT_TIMEOUT).
constexpr int32_t kWaitTimeout = 258;

void install();
void remove();
// Rewinds the sound and puts it on the list, making room under its class's
// limit; kStillPlaying (rewound, still playing, not relinked) or kRefused.
int32_t addLive(Sound* sound);
void removeLive(Sound* sound);
void update();
void stopAll();
void stopOne(Sound* sound);
void stopAndDeleteAll();
// The thread of an ending three-part sound; its handle belongs to the
// registry from here on.
void registerThread(host::Thread* thread);
void removeDeadThreads();

// Reading the state (tests and the sound debug page).
Sound* liveHead();
int32_t liveCount();
int32_t registeredThreads();
bool installed();

}  // namespace SoundManager
