/*
 * Keeps the window as plain state and copies each accepted frame, while opening and closing also
 * send messages and focus changes through the shared events object.
 */
#include "host/headless/HeadlessDisplay.h"

#include <algorithm>

#include "host/headless/HeadlessEvents.h"

namespace host {

bool HeadlessDisplay::openWindow(const char* title, int32_t width, int32_t height, bool framed) {
  if (window_.open) return false;  // one window, as the game has
  window_ = WindowState{};
  window_.open = true;
  window_.title = title ? title : "";
  window_.width = width;
  window_.height = height;
  window_.framed = framed;
  events_.postMessage({MessageType::Create, 0, 0, 0});
  events_.postMessage({MessageType::Activate, 1, 0, 0});
  events_.postMessage({MessageType::AppActivate, 1, 0, 0});
  // Input gains focus immediately, though the activation messages are still queued.
  events_.input().focusChanged(true);
  return true;
}

void HeadlessDisplay::closeWindow() {
  // Closing again does nothing, so each opened window posts at most one Destroy from here.
  if (!window_.open) return;
  window_.open = false;
  events_.input().focusChanged(false);
  events_.postMessage({MessageType::Destroy, 0, 0, 0});
}

void HeadlessDisplay::raiseWindow() {
  window_.minimized = false;
  ++window_.raiseCount;
}

void HeadlessDisplay::present(const uint16_t* pixels, int32_t width, int32_t height, int32_t pitchPixels) {
  // A refused frame leaves the last one and the count as they were.
  if (!pixels || width <= 0 || height <= 0 || pitchPixels < width) return;
  lastFrame_.width = width;
  lastFrame_.height = height;
  lastFrame_.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int32_t row = 0; row < height; ++row) {
    const uint16_t* source = pixels + static_cast<size_t>(row) * static_cast<size_t>(pitchPixels);
    // Drops the padding between rows: with width 320 and pitch 336, row 1 is read from pixel 336
    // and written at 320.
    std::copy(source, source + width, lastFrame_.pixels.begin() + static_cast<ptrdiff_t>(row) * width);
  }
  ++presentCount_;
}

}  // namespace host
