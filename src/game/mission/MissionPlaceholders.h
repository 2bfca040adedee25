// A stand-in screen for a screen that is not part of the program yet, so
// that a mission can pass through the state that shows it. It is a window
// with a flag its owner polls (isOver); it names what it stands for on
// screen and ends by itself after kSeconds of frame time, or at once when
// Enter or Escape is released.
//
// It passes every update on (its owner below watches the flag) and keeps
// every event. Its owner deletes it.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/ui/IoWin.h"

class PlaceholderScreen : public IoWin {
 public:
  static constexpr float kSeconds = 2.0f;
  static constexpr int32_t kEnterKey = 28;
  static constexpr int32_t kEscapeKey = 1;
  static constexpr int32_t kTextX = 16;
  static constexpr int32_t kTextY = 64;

  PlaceholderScreen(const char* windowName, const char* what, const char* detail);
  ~PlaceholderScreen() override;

  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;
  void draw() override;

  // The flag the mission polls.
  bool isOver() const { return over != 0; }
  void end() { over = 1; }
  // Runs again from its start (shown once more).
  void restart() {
    over = 0;
    elapsed = 0.0f;
  }

 private:
  char* text = nullptr;
  float elapsed = 0.0f;
  uint8_t over = 0;
};
