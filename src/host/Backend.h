// The backend: the window and its events, the clock, the message box and the
// popup menu. Two exist: "sdl" (a real window through SDL2) and "headless"
// (no display; a virtual clock; scripted events; everything observable).
//
// The window delivers Messages in the order the game's window procedure
// expects them (Create when it opens, Destroy when it closes). Only the main
// thread talks to the backend, except the clock, which any thread may read.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "host/Input.h"
#include "host/Menu.h"

namespace host {

enum class MessageType {
  Quit,         // param: exit code
  Create,       // the window was created
  Destroy,      // the window was destroyed
  Activate,     // param: non-zero when the window became active
  AppActivate,  // param: non-zero when the application became active
  Paint,
  NcPaint,      // the frame needs painting (the window was moved or uncovered)
  NcMouseMove,  // the mouse is over the frame, not the client area
  Char,         // param: the character, one Windows-1252 byte
  Command,      // param: command id (menu pick)
  SysCommand,   // param: kSysCommand* id
  MouseMove,    // x, y: client coordinates
  MouseButton,  // param: button (0 left, 1 right, 2 middle), x: 1 down, 0 up
};

struct Message {
  MessageType type = MessageType::Quit;
  int32_t param = 0;
  int32_t x = 0;
  int32_t y = 0;
};

enum class CursorShape { None, Arrow };

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* name() const = 0;

  // Clock (any thread).
  virtual bool hasPerformanceCounter() { return true; }
  virtual uint64_t counter() = 0;
  virtual uint64_t frequency() = 0;
  virtual uint32_t ticks() = 0;
  virtual void sleep(uint32_t milliseconds) = 0;

  // Window. openWindow delivers Create (and activation), closeWindow Destroy.
  virtual bool openWindow(const char* title, int32_t width, int32_t height, bool framed) = 0;
  virtual void closeWindow() = 0;
  virtual bool hasWindow() const = 0;
  virtual void minimizeWindow() {}
  virtual void raiseWindow() {}
  virtual void setCursor(CursorShape) {}
  // Keeps system key combinations inside the game while it holds the display.
  virtual void setKeyboardGrab(bool) {}

  // Messages. beginPump marks the start of a frame's pump (the headless
  // backend counts frames there and releases that frame's scripted actions).
  virtual void beginPump() {}
  virtual bool peekMessage(Message& message) = 0;
  // Blocks until a message arrives. The headless backend takes the next
  // scripted action whatever its frame, and fails loudly when none is left.
  virtual Message waitMessage() = 0;
  virtual void postMessage(const Message& message) = 0;

  // Shows the menu and blocks until the user picks or dismisses it; a pick is
  // posted as a Command (or SysCommand for system ids) message.
  virtual void trackPopupMenu(const Menu& menu) = 0;
  // Shows a modal message box with one OK button.
  virtual void messageBox(const char* title, const char* text) = 0;

  // The keyboard, mouse and joystick, fed by this backend's events.
  virtual Input& input() = 0;

  // Shows a 16-bit (RGB565) frame in the window; pitchPixels is the distance
  // between rows in pixels. Without a window it does nothing.
  virtual void present(const uint16_t* pixels, int32_t width, int32_t height, int32_t pitchPixels) {
    (void)pixels, (void)width, (void)height, (void)pitchPixels;
  }
  // The gamma ramp present applies to each 8-bit channel of what it shows;
  // the pixels handed to present stay as they are. Identity until set.
  virtual void setGammaRamp(const std::array<uint8_t, 256>& ramp) { (void)ramp; }
};

struct BackendSettings {
  std::string name;          // "sdl", "headless" or empty for automatic
  int32_t headlessFrames = 0;  // headless: post quit 0 after this frame (0: never)
  std::string headlessScript;  // headless: file of timed actions
};

// The current backend. Until selectBackend runs it is a headless backend
// with no script that reads the real clock, so early code (and tests) always
// have one.
Backend& backend();
// Chooses the backend; "sdl" falls back to headless (with a debug line) when
// no display can be opened. Replaces any earlier backend. Call it before any
// thread other than the main one reads the clock.
void selectBackend(const BackendSettings& settings);
// What went wrong in the last selectBackend, empty when nothing did. The
// caller reports it (the host cannot make a fatal report itself):
//   "headlessScript FILE:LINE: bad action"  a script line that does not parse
//   "headlessScript FILE: cannot read"       a script that cannot be opened
//   "unknown backend NAME"                   (the automatic choice was made)
// The backend is chosen all the same; a broken script's actions are dropped.
const std::string& backendError();
// True when a display is there for the sdl backend.
bool displayAvailable();
// Ends the current backend (closes the window) and goes back to the default.
void resetBackend();

}  // namespace host
