// The headless backend: no display, a virtual clock, scripted events, and
// every request recorded for tests to inspect.
//
// Clock: the counter runs at 1,000,000 per second and only moves when
// someone sleeps: sleep(ms) advances it at once by ms milliseconds; ticks are
// counter / 1000. (The default backend, before one is selected, uses the
// real clock instead.)
//
// Frames: beginPump starts frame 1, 2, ... With headlessFrames=N a Quit 0 is
// posted by the beginPump of frame N + 1, so exactly N frames run whole.
//
// Script (headlessScript=FILE): one timed action per line,
//
//     <frame> <action> <arguments>
//
// '#' starts a comment (to the end of the line); blank lines are skipped.
// Numbers are decimal or hexadecimal with "0x". An action is due when
// beginPump reaches its frame (frame 0 and 1: the first pump); actions of one
// frame run in file order. Actions:
//
//     key <scan code 0-255> down|up    raw keyboard input (DirectInput codes)
//     char <code 0-255>                Char message (one Windows-1252 byte)
//     mouse <x> <y>                    MouseMove message, and raw input
//     button <0-7> down|up             MouseButton message, and raw input
//     joy axis <0-7> <value>           raw joystick input
//     joy button <0-31> down|up        raw joystick input
//     joy hat <0-35999 | -1>           raw joystick input (hundredths of a degree, -1 centred)
//     focus 0|1                        Activate and AppActivate messages with param 0 or 1
//     command <menu id>                Command message (ids 0xF000 and up: SysCommand)
//     quit <code>                      Quit message
//     shot <file.bmp>                  a screen-shot request (no blanks or '#' in the name)
//
// Raw input (key, mouse, button, joy) feeds input() (a mouse action moves
// the device by the difference to the previous one, from 0, 0; joystick
// axes are raw device units -32767 to 32767; a script with joy actions
// attaches a joystick with as many axes as it names, at least 2) and is also
// kept in takeInputActions(); focus reaches input() too. Shots wait in
// takeScreenShots() for the rasterizer.
//
// A line that does not parse makes the whole script unused; selectBackend
// leaves "headlessScript FILE:LINE: bad action" in backendError() for the
// game to report.
//
// Blocking: waitMessage (the pump while the game is paused) takes the next
// scripted action whatever its frame. When none is left it cannot ever
// return: it writes "headless: waiting for input but the script is used up"
// to standard error and ends the process with exit status 3.
// trackPopupMenu records the menu, then takes the next scripted action: a
// `command` is the pick (posted as Command or SysCommand); anything else
// dismisses the menu and is delivered as usual; no action left dismisses it.
//
// Message boxes are recorded and also written to standard error.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "host/Backend.h"
#include "host/headless/HeadlessScript.h"

namespace host {

class HeadlessBackend final : public Backend {
 public:
  enum class Clock { Virtual, Real };

  struct WindowState {
    bool open = false;
    std::string title;
    int32_t width = 0;
    int32_t height = 0;
    bool framed = false;
    bool minimized = false;
    int32_t raiseCount = 0;
    CursorShape cursor = CursorShape::Arrow;
    bool keyboardGrab = false;
  };
  struct MessageBoxRecord {
    std::string title;
    std::string text;
  };
  // One line of a shown popup menu, submenus flattened below their item.
  struct PopupLine {
    int32_t depth = 0;
    std::string text;
    int32_t id = 0;
    bool separator = false;
    bool submenu = false;
    bool checked = false;
  };
  struct Frame {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint16_t> pixels;  // width x height, rows packed
  };

  // Reads settings.headlessScript when it names one (see scriptError()).
  explicit HeadlessBackend(const BackendSettings& settings = {}, Clock clock = Clock::Virtual);

  const char* name() const override { return "headless"; }

  uint64_t counter() override;
  uint64_t frequency() override;
  uint32_t ticks() override;
  void sleep(uint32_t milliseconds) override;

  bool openWindow(const char* title, int32_t width, int32_t height, bool framed) override;
  void closeWindow() override;
  bool hasWindow() const override { return window_.open; }
  void minimizeWindow() override { window_.minimized = true; }
  void raiseWindow() override;
  void setCursor(CursorShape shape) override { window_.cursor = shape; }
  void setKeyboardGrab(bool grab) override { window_.keyboardGrab = grab; }

  void beginPump() override;
  bool peekMessage(Message& message) override;
  Message waitMessage() override;
  void postMessage(const Message& message) override;

  void trackPopupMenu(const Menu& menu) override;
  void messageBox(const char* title, const char* text) override;
  Input& input() override { return input_; }
  void present(const uint16_t* pixels, int32_t width, int32_t height, int32_t pitchPixels) override;
  void setGammaRamp(const std::array<uint8_t, 256>& ramp) override { gammaRamp_ = ramp; }

  // Replaces the script with one parsed from text (tests); false on a bad
  // line, whose message scriptError() then holds.
  bool loadScript(std::string_view text, const std::string& name);
  // Why the script is not used; empty when it is (or there is none).
  const std::string& scriptError() const { return scriptError_; }
  // Script actions not yet taken.
  size_t pendingActions() const { return script_.size() - nextAction_; }

  // Inspection.
  int32_t frame() const { return frame_; }
  const WindowState& window() const { return window_; }
  const std::vector<MessageBoxRecord>& messageBoxes() const { return messageBoxes_; }
  const std::vector<std::vector<PopupLine>>& popups() const { return popups_; }
  const Frame& lastFrame() const { return lastFrame_; }
  int32_t presentCount() const { return presentCount_; }
  // The gamma ramp a display would apply to lastFrame (which stays exact).
  const std::array<uint8_t, 256>& gammaRamp() const { return gammaRamp_; }
  // Raw input actions delivered so far and not yet taken, oldest first.
  std::vector<ScriptAction> takeInputActions();
  // Screen-shot files asked for and not yet taken, oldest first.
  std::vector<std::string> takeScreenShots();

 private:
  void deliver(const ScriptAction& action);
  void feedInput(const ScriptAction& action);
  // Attaches a joystick when the script moves one.
  void attachScriptedJoystick();

  const Clock clock_;
  const std::chrono::steady_clock::time_point realStart_;
  std::atomic<uint64_t> virtualMicros_{0};

  int32_t quitAfterFrames_ = 0;
  bool quitPosted_ = false;
  int32_t frame_ = 0;

  std::vector<ScriptAction> script_;
  size_t nextAction_ = 0;
  std::string scriptError_;

  std::mutex queueMutex_;  // postMessage may come from any thread
  std::deque<Message> queue_;

  WindowState window_;
  std::vector<MessageBoxRecord> messageBoxes_;
  std::vector<std::vector<PopupLine>> popups_;
  std::vector<ScriptAction> inputActions_;
  std::vector<std::string> screenShots_;
  Frame lastFrame_;
  int32_t presentCount_ = 0;
  std::array<uint8_t, 256> gammaRamp_ = [] {
    std::array<uint8_t, 256> identity{};
    for (int i = 0; i < 256; ++i) identity[i] = static_cast<uint8_t>(i);
    return identity;
  }();
  Input input_;
  int32_t mouseX_ = 0;  // the last scripted mouse position
  int32_t mouseY_ = 0;
};

}  // namespace host
