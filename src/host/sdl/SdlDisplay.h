// The sdl display: one SDL2 window with a renderer; frames are converted
// from RGB565 to the window's format through the gamma ramp on their way to
// the screen. A resized window scales the frame and keeps its shape.
#pragma once

#include <array>
#include <cstdint>

#include "host/Display.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace host {

class SdlEvents;

class SdlDisplay final : public Display {
 public:
  explicit SdlDisplay(SdlEvents& events);
  ~SdlDisplay() override;
  SdlDisplay(const SdlDisplay&) = delete;
  SdlDisplay& operator=(const SdlDisplay&) = delete;

  bool openWindow(const char* title, int32_t width, int32_t height, bool framed) override;
  void closeWindow() override;
  bool hasWindow() const override { return window_ != nullptr; }
  void minimizeWindow() override;
  void raiseWindow() override;
  void setCursor(CursorShape shape) override;
  void setKeyboardGrab(bool grab) override;
  void present(const uint16_t* pixels, int32_t width, int32_t height, int32_t pitchPixels) override;
  void setGammaRamp(const GammaRamp& ramp) override;

  // The window dialogs belong to; null without one.
  SDL_Window* window() const { return window_; }

 private:
  SdlEvents& events_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int32_t textureWidth_ = 0;
  int32_t textureHeight_ = 0;
  // RGB565 fields to gamma-corrected XRGB8888 parts, one table per field.
  std::array<uint32_t, 32> presentRed_{};
  std::array<uint32_t, 64> presentGreen_{};
  std::array<uint32_t, 32> presentBlue_{};
};

}  // namespace host
