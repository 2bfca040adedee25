#include "platform/win95/gl_accel/PluginWindow.h"

#include "host/Platform.h"
#include "platform/win95/gl_accel/GlServices.h"

void PluginWindow::create(host::Platform* platform, const char* className, int32_t width, int32_t height) {
  host = platform;
  // The host makes and sizes its window in one step; it comes up framed and
  // place() then only brings it forward.
  if (!host || !host->display().openWindow(className, width, height, framed)) {
    glFatal("Wind::createWindow !CreateWindow");
    return;
  }
  open = true;
}

void PluginWindow::place(bool asFramed, int32_t, int32_t) {
  framed = asFramed;
  if (open) host->display().raiseWindow();
}

void PluginWindow::destroy() {
  if (!open) return;
  open = false;
  host->display().closeWindow();
}
