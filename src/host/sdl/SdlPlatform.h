// The sdl platform: SDL2's video and events, started when the platform is
// made and shut when it goes; the services live as long as it does.
#pragma once

#include <memory>

#include "host/Platform.h"
#include "host/sdl/SdlAudio.h"
#include "host/sdl/SdlClock.h"
#include "host/sdl/SdlDialogs.h"
#include "host/sdl/SdlDisplay.h"
#include "host/sdl/SdlEvents.h"

namespace host {

class SdlPlatform final : public Platform {
 public:
  // Null when SDL's video cannot start (no display).
  static std::unique_ptr<SdlPlatform> create();
  // True when SDL's video starts here (it is shut again at once).
  static bool videoAvailable();

  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  const char* name() const override { return "sdl"; }
  SdlClock& clock() override { return clock_; }
  SdlDisplay& display() override { return *display_; }
  SdlEvents& events() override { return *events_; }
  SdlDialogs& dialogs() override { return *dialogs_; }
  SdlAudio& audio() override { return *audio_; }

 private:
  SdlPlatform();

  SdlClock clock_;
  // Made after SDL has started, gone before it is shut.
  std::unique_ptr<SdlEvents> events_;
  std::unique_ptr<SdlDisplay> display_;
  std::unique_ptr<SdlDialogs> dialogs_;
  // Starts SDL's audio only when the game opens its sound device.
  std::unique_ptr<SdlAudio> audio_;
};

}  // namespace host
