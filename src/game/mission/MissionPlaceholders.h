// The stand-in for the briefing (BriefingSystem) until that screen is part
// of the program, so that a mission passes through its briefing state. It
// is a window with the flag the mission polls (briefing done) that the real
// screen has; it names what it stands for on screen and ends by itself
// after kSeconds of frame time, or at once when Enter or Escape is released
// (as the briefing's Escape would end it).
//
// Like the screen it stands for, it passes every update on (the mission
// below watches its flag) and keeps every event. The mission owns it.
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

// The briefing's stand-in: "briefing", with the done flag.
class BriefingPlaceholder : public PlaceholderScreen {
 public:
  explicit BriefingPlaceholder(const char* sectorName);
  bool briefingDone() const { return isOver(); }
};
