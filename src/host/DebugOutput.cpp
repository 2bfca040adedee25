// Standard error is written with write(2): unbuffered, and safe on the
// fault path, where the crash handler's report may come through here.
#include "host/DebugOutput.h"

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace host {

namespace {

std::atomic<bool> gCapturing{false};

std::mutex& captureMutex() {
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}

std::string& captureText() {
  static std::string* text = new std::string;
  return *text;
}

}  // namespace

void debugOutput(const char* text) {
  if (!text) return;
  size_t left = std::strlen(text);
  const char* next = text;
  while (left > 0) {
    const ssize_t written = ::write(STDERR_FILENO, next, left);
    if (written <= 0) break;
    next += written;
    left -= static_cast<size_t>(written);
  }
  if (gCapturing.load()) {
    std::lock_guard lock(captureMutex());
    captureText() += text;
  }
}

void startDebugCapture() {
  std::lock_guard lock(captureMutex());
  captureText().clear();
  gCapturing = true;
}

std::string debugCapture() {
  std::lock_guard lock(captureMutex());
  return captureText();
}

}  // namespace host
