// The display service: the program's one window and what is shown in it.
//
// Rules callers live by:
// - Main thread only.
// - There is at most one window. openWindow delivers the Create message and
//   the activation (Activate and AppActivate, 1) through the events service,
//   and gives the input devices the focus; closeWindow delivers Destroy.
// - present shows a 16-bit RGB565 frame; without a window it does nothing.
//   The gamma ramp applies to what is shown, never to the pixels handed in
//   (screen shots and tests see exact pixels). Identity until set.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace host {

enum class CursorShape { None, Arrow };

// What present applies to each 8-bit colour channel.
using GammaRamp = std::array<uint8_t, 256>;

constexpr GammaRamp identityGammaRamp() {
  GammaRamp ramp{};
  for (int i = 0; i < 256; ++i) ramp[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  return ramp;
}

class Display {
 public:
  virtual ~Display() = default;

  // False when a window is open already or none can be made.
  virtual bool openWindow(const char* title, int32_t width, int32_t height, bool framed) = 0;
  virtual void closeWindow() = 0;
  virtual bool hasWindow() const = 0;
  virtual void minimizeWindow() {}
  virtual void raiseWindow() {}
  // The system cursor over the window.
  virtual void setCursor(CursorShape) {}
  // Keeps system key combinations inside the game while it holds the display.
  virtual void setKeyboardGrab(bool) {}

  // Shows width x height pixels; pitchPixels is the distance between rows.
  virtual void present(const uint16_t* pixels, int32_t width, int32_t height, int32_t pitchPixels) = 0;
  virtual void setGammaRamp(const GammaRamp& ramp) = 0;
};

}  // namespace host
