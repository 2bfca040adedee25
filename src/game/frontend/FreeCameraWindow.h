// FreeCameraWindow ("free camera sequence"): a developer's window over the
// flight that pauses it and flies a camera of its own through it. The
// camera first looks at an object of the ship list (Page Up and Page Down
// choose another and look again); Q and W roll, the arrows turn, A and Z,
// S and X, E and C, F and D move it along its own axes; L toggles a target
// mode flag (only its message shows); Space lets the flight run one frame;
// Escape (on release) closes the window.
//
// The object index stays within the ship list; over an empty list it stays
// 0 and the camera keeps where it is. The held keys and the look-again and
// one-frame flags are module-wide: they survive the window (the next window
// looks again). Main thread only.
#pragma once

#include <cstdint>

#include "engine/ui/SpaceflightMenu.h"

class DustCamera;

class FreeCameraWindow : public SpaceflightMenu {
 public:
  static constexpr const char* kWindowName = "free camera sequence";
  static constexpr float kTurn = 0.1f;
  static constexpr float kSlow = 10.0f;
  static constexpr float kFast = 100.0f;

  FreeCameraWindow();
  ~FreeCameraWindow() override;

  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;
  void draw() override;

  // The index held within 0 to count - 1; 0 for an empty list.
  static int32_t clampIndex(int32_t index, int32_t count);

  int32_t getIndex() const { return index; }
  bool getTargetMode() const { return targetMode; }
  DustCamera* getCamera() const { return camera; }

 private:
  DustCamera* camera = nullptr;
  int32_t index = 0;
  bool targetMode = false;
};
