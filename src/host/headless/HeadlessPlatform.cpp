/*
 * Wires the clock's after-sleep hook to the audio device for the platform's lifetime: set once all
 * members exist and cleared before audio_ is destroyed, so it never dangles.
 */
#include "host/headless/HeadlessPlatform.h"

namespace host {

HeadlessPlatform::HeadlessPlatform(const PlatformSettings& settings, HeadlessClock::Kind clock)
    : clock_(clock),
      events_(settings.headlessFrames, settings.headlessScript),
      display_(events_),
      dialogs_(events_),
      audio_(clock_) {
  // Sound plays as the virtual clock moves.
  clock_.setAfterSleep([](void* audio) { static_cast<HeadlessAudio*>(audio)->catchUp(); }, &audio_);
}

HeadlessPlatform::~HeadlessPlatform() { clock_.setAfterSleep(nullptr, nullptr); }

}  // namespace host
