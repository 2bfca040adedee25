/*
 * Picks the backend behind platform() and owns it. The selection holds the chosen object and its
 * error text, and an atomic pointer publishes the object to readers; while that pointer is null,
 * platform() answers a default built on first use. Choosing starts with a reset, tries sdl when it
 * is named or a display variable is set, and takes headless when that yields nothing.
 */
#include "host/Platform.h"

#include <atomic>
#include <cstdlib>
#include <memory>

#include "host/DebugOutput.h"
#include "host/headless/HeadlessPlatform.h"
#include "host/sdl/SdlPlatform.h"

namespace host {

namespace {

struct Selection {
  std::unique_ptr<Platform> platform;
  std::string error;
};

Selection& selection() {
  static Selection instance;
  return instance;
}

std::atomic<Platform*> gCurrent{nullptr};

Platform& defaultPlatform() {
  static Platform* instance = new HeadlessPlatform(PlatformSettings{}, HeadlessClock::Kind::Real);
  return *instance;
}

bool environmentHasDisplay() {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return true;
  }
  return false;
}

}  // namespace

Platform& platform() {
  Platform* current = gCurrent.load();
  return current ? *current : defaultPlatform();
}

bool displayAvailable() { return environmentHasDisplay() && SdlPlatform::videoAvailable(); }

void selectPlatform(const PlatformSettings& settings) {
  resetPlatform();
  Selection& chosen = selection();
  std::string error;
  // An unknown name is treated as automatic but remembered as an error: "x11" leaves "unknown
  // backend x11", which a script error does not replace.
  const bool automatic = settings.name.empty() || (settings.name != "sdl" && settings.name != "headless");
  if (automatic && !settings.name.empty()) error = "unknown backend " + settings.name;
  const bool wantSdl = settings.name == "sdl" || (automatic && environmentHasDisplay());
  if (wantSdl) {
    chosen.platform = SdlPlatform::create();
    if (!chosen.platform && settings.name == "sdl") {
      debugOutput("host: no display for the sdl backend; running headless\n");
    }
  }
  if (!chosen.platform) {
    auto headless = std::make_unique<HeadlessPlatform>(settings);
    if (error.empty()) error = headless->events().scriptError();
    chosen.platform = std::move(headless);
  }
  chosen.error = std::move(error);
  gCurrent = chosen.platform.get();
}

const std::string& platformError() { return selection().error; }

void resetPlatform() {
  Selection& chosen = selection();
  // Unpublished before it is destroyed, so platform() answers the default during the teardown.
  gCurrent = nullptr;
  if (chosen.platform) {
    chosen.platform->display().closeWindow();
    chosen.platform.reset();
  }
  chosen.error.clear();
}

}  // namespace host
