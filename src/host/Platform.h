// The platform: one object per run that holds the host's services (clock,
// display, events and input, dialogs, audio), each an interface of its own
// with an sdl and a headless implementation. Two platforms exist: "sdl" (a real
// window through SDL2) and "headless" (no display; a virtual clock; scripted
// events; everything observable, host/headless/HeadlessPlatform.h).
//
// Until selectPlatform runs, the platform is a headless one without a script
// that reads the real clock, so early code and tests always have one. A
// selected platform lives until the next selection, resetPlatform or the end
// of the process; the default one is never destroyed, so a worker reading
// the clock during exit never meets a dead object.
#pragma once

#include <cstdint>
#include <string>

#include "host/Audio.h"
#include "host/Clock.h"
#include "host/Dialogs.h"
#include "host/Display.h"
#include "host/Events.h"

namespace host {

class HeadlessPlatform;

class Platform {
 public:
  virtual ~Platform() = default;
  virtual const char* name() const = 0;
  virtual Clock& clock() = 0;
  virtual Display& display() = 0;
  virtual Events& events() = 0;
  virtual Dialogs& dialogs() = 0;
  virtual Audio& audio() = 0;
  Input& input() { return events().input(); }
  // This platform as the headless one, or null; for tests and tools that
  // inspect what a headless run did.
  virtual HeadlessPlatform* headless() { return nullptr; }
};

struct PlatformSettings {
  std::string name;            // "sdl", "headless" or empty for automatic
  int32_t headlessFrames = 0;  // headless: post quit 0 after this frame (0: never)
  std::string headlessScript;  // headless: file of timed actions
};

// The current platform (any thread may read its clock).
Platform& platform();
// Chooses the platform; "sdl" falls back to headless (with a debug line)
// when no display can be opened. Replaces any earlier one. Call it before
// any thread other than the main one reads the clock.
void selectPlatform(const PlatformSettings& settings);
// What went wrong in the last selectPlatform, empty when nothing did. The
// caller reports it (the host never reports itself):
//   "headlessScript FILE:LINE: bad action"  a script line that does not parse
//   "headlessScript FILE: cannot read"       a script that cannot be opened
//   "unknown backend NAME"                   (the automatic choice was made)
// The platform is chosen all the same; a broken script's actions are dropped.
const std::string& platformError();
// True when a display is there for the sdl platform.
bool displayAvailable();
// Ends the current platform (closes the window) and goes back to the default.
void resetPlatform();

}  // namespace host
