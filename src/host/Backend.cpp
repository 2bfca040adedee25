// The backend factory. The default backend (before any selection) is made
// once and never destroyed, so a worker thread reading the clock during exit
// never meets a dead object; a selected backend lives until the next
// selection, resetBackend or the end of the process.
#include "host/Backend.h"

#include <atomic>
#include <cstdlib>

#include "host/DebugOutput.h"
#include "host/headless/HeadlessBackend.h"
#include "host/sdl/SdlBackend.h"

namespace host {

namespace {

struct Selection {
  std::unique_ptr<Backend> backend;
  std::string error;
};

Selection& selection() {
  static Selection instance;
  return instance;
}

std::atomic<Backend*> gCurrent{nullptr};

Backend& defaultBackend() {
  static Backend* instance = new HeadlessBackend(BackendSettings{}, HeadlessBackend::Clock::Real);
  return *instance;
}

bool environmentHasDisplay() {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return true;
  }
  return false;
}

std::unique_ptr<Backend> makeHeadless(const BackendSettings& settings, std::string& error) {
  auto headless = std::make_unique<HeadlessBackend>(settings);
  error = headless->scriptError();
  return headless;
}

}  // namespace

Backend& backend() {
  Backend* current = gCurrent.load();
  return current ? *current : defaultBackend();
}

bool displayAvailable() { return environmentHasDisplay() && SdlBackend::videoAvailable(); }

void selectBackend(const BackendSettings& settings) {
  resetBackend();
  Selection& chosen = selection();
  std::string error;
  const bool automatic = settings.name.empty() || (settings.name != "sdl" && settings.name != "headless");
  if (automatic && !settings.name.empty()) error = "unknown backend " + settings.name;
  const bool wantSdl = settings.name == "sdl" || (automatic && environmentHasDisplay());
  if (wantSdl) {
    chosen.backend = SdlBackend::create();
    if (!chosen.backend && settings.name == "sdl") {
      debugOutput("host: no display for the sdl backend; running headless\n");
    }
  }
  if (!chosen.backend) {
    std::string scriptError;
    chosen.backend = makeHeadless(settings, scriptError);
    if (error.empty()) error = scriptError;
  }
  chosen.error = std::move(error);
  gCurrent = chosen.backend.get();
}

const std::string& backendError() { return selection().error; }

void resetBackend() {
  Selection& chosen = selection();
  gCurrent = nullptr;
  if (chosen.backend) {
    chosen.backend->closeWindow();
    chosen.backend.reset();
  }
  chosen.error.clear();
}

}  // namespace host
