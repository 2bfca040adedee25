// PluginWindow: the rasterizer's top-level window. It is opened through the
// one host the program runs on, under the program's window class name, so
// its Create and Destroy notices reach the program's window procedure,
// which takes it up as the window for input and sound.
#pragma once

#include <cstdint>

namespace host {
class Platform;
}

class PluginWindow {
 public:
  PluginWindow() = default;
  PluginWindow(const PluginWindow&) = delete;
  PluginWindow& operator=(const PluginWindow&) = delete;

  // Opens the window (class name and caption alike); failure is fatal.
  void create(host::Platform* host, const char* className, int32_t width, int32_t height);
  // Brings it to the front, its client area the given size.
  void place(bool framed, int32_t width, int32_t height);
  // Closes it; nothing when it is not open.
  void destroy();
  bool isOpen() const { return open; }

 private:
  host::Platform* host = nullptr;
  bool open = false;
  bool framed = true;
};
