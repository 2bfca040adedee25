// The headless display: the window is a record, the last frame shown is
// kept whole (rows packed), and every request can be inspected.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/Display.h"

namespace host {

class HeadlessEvents;

class HeadlessDisplay final : public Display {
 public:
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
  struct Frame {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint16_t> pixels;  // width x height, rows packed
  };

  explicit HeadlessDisplay(HeadlessEvents& events) : events_(events) {}

  bool openWindow(const char* title, int32_t width, int32_t height, bool framed) override;
  void closeWindow() override;
  bool hasWindow() const override { return window_.open; }
  void minimizeWindow() override { window_.minimized = true; }
  void raiseWindow() override;
  void setCursor(CursorShape shape) override { window_.cursor = shape; }
  void setKeyboardGrab(bool grab) override { window_.keyboardGrab = grab; }
  // Kept even without a window: tests look at what the rasterizer showed.
  void present(const uint16_t* pixels, int32_t width, int32_t height, int32_t pitchPixels) override;
  void setGammaRamp(const GammaRamp& ramp) override { gammaRamp_ = ramp; }

  const WindowState& window() const { return window_; }
  const Frame& lastFrame() const { return lastFrame_; }
  int32_t presentCount() const { return presentCount_; }
  // The gamma ramp a display would apply to lastFrame (which stays exact).
  const GammaRamp& gammaRamp() const { return gammaRamp_; }

 private:
  HeadlessEvents& events_;
  WindowState window_;
  Frame lastFrame_;
  int32_t presentCount_ = 0;
  GammaRamp gammaRamp_ = identityGammaRamp();
};

}  // namespace host
