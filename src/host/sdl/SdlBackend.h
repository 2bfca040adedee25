// The sdl backend: one SDL2 window, SDL's events turned into the window
// messages the game expects, the real clock, and SDL's message boxes.
//
// Events: SDL's quit (also SIGINT and SIGTERM) -> Quit 0; the close button
// -> SysCommand kSysCommandClose (and SDL's quit after it); focus gained or
// lost -> Activate and AppActivate together; text input -> one Char per
// Windows-1252 byte; Backspace, Tab, Return and Escape -> Char 8, 9, 13, 27
// (auto-repeat included: SDL's text input leaves control characters out);
// mouse -> MouseMove and MouseButton; the window uncovered -> Paint. Keys,
// mouse and focus also feed input() (SdlInput.h).
//
// The popup menu is an SDL message box whose buttons are the items that act
// (the exit and mono items, ids 44000 up, and the system Move and Minimize).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "host/Backend.h"
#include "host/sdl/SdlInput.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace host {

class SdlBackend final : public Backend {
 public:
  // Null when SDL's video cannot start (no display).
  static std::unique_ptr<SdlBackend> create();
  // True when SDL's video starts here (it is shut again at once).
  static bool videoAvailable();

  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  const char* name() const override { return "sdl"; }

  uint64_t counter() override;
  uint64_t frequency() override;
  uint32_t ticks() override;
  void sleep(uint32_t milliseconds) override;

  bool openWindow(const char* title, int32_t width, int32_t height, bool framed) override;
  void closeWindow() override;
  bool hasWindow() const override { return window_ != nullptr; }
  void minimizeWindow() override;
  void raiseWindow() override;
  void setCursor(CursorShape shape) override;
  void setKeyboardGrab(bool grab) override;

  bool peekMessage(Message& message) override;
  Message waitMessage() override;
  void postMessage(const Message& message) override;

  void trackPopupMenu(const Menu& menu) override;
  void messageBox(const char* title, const char* text) override;
  Input& input() override { return input_; }
  void present(const uint16_t* pixels, int32_t width, int32_t height, int32_t pitchPixels) override;
  void setGammaRamp(const std::array<uint8_t, 256>& ramp) override;

 private:
  SdlBackend() = default;
  // Turns one SDL event into messages on the queue.
  void translate(const SDL_Event& event);
  bool takeQueued(Message& message);
  void queueMessage(const Message& message);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int32_t textureWidth_ = 0;
  int32_t textureHeight_ = 0;
  // RGB565 fields to gamma-corrected XRGB8888 parts, one table per field.
  std::array<uint32_t, 32> presentRed_{};
  std::array<uint32_t, 64> presentGreen_{};
  std::array<uint32_t, 32> presentBlue_{};
  bool presentTablesReady_ = false;
  uint32_t wakeEvent_ = 0;  // SDL user event that wakes a blocked wait

  std::mutex queueMutex_;  // postMessage may come from any thread
  std::deque<Message> queue_;
  SdlInput input_;
};

}  // namespace host
