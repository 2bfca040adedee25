#include "host/sdl/SdlPlatform.h"

#include <SDL.h>

#include "host/FloatingPoint.h"

namespace host {

namespace {

constexpr uint32_t kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;

}  // namespace

std::unique_ptr<SdlPlatform> SdlPlatform::create() {
  // SDL starts threads of its own; they must not inherit unmasked traps.
  DefaultFloatingPointScope defaults;
  if (SDL_InitSubSystem(kSubsystems) != 0) return nullptr;
  return std::unique_ptr<SdlPlatform>(new SdlPlatform);
}

bool SdlPlatform::videoAvailable() {
  DefaultFloatingPointScope defaults;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return true;
}

SdlPlatform::SdlPlatform()
    : events_(std::make_unique<SdlEvents>()),
      display_(std::make_unique<SdlDisplay>(*events_)),
      dialogs_(std::make_unique<SdlDialogs>(*display_, *events_)),
      audio_(std::make_unique<SdlAudio>()) {}

SdlPlatform::~SdlPlatform() {
  audio_.reset();
  dialogs_.reset();
  display_.reset();
  events_.reset();
  SDL_QuitSubSystem(kSubsystems);
  // The last user of SDL lets it free what it holds beyond the subsystems
  // (its desktop-bus connection among them).
  if (SDL_WasInit(0) == 0) SDL_Quit();
}

}  // namespace host
