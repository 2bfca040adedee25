// RotoCamera: the rotating view (view 5), a transition camera that looks at
// the shared target from (1 + 4 zoom) target radii behind itself, so from
// 1 radius at zoom 0 to 5 radii at zoom 1 (3 at the start). The player
// turns it with messages 43, 44 and 45 (pitch, yaw, roll at 45 degrees a
// second at full deflection), zooms with 46 (the zoom stays within 0 .. 1)
// and, unless it was switched on with a target already there, switches the
// shared target with 36 (data 0: a positive value the next object of list
// 0, else the previous one; 2 s of glide). With nothing to show it keeps
// its pose.
// Main thread only.
#pragma once

#include <cstdint>

#include "game/flight/TransitionCamera.h"

class ControlMessageQueue;

class RotoCamera : public TransitionCamera {
 public:
  static constexpr int32_t kMessageSwitch = 36;
  static constexpr int32_t kMessagePitch = 43;
  static constexpr int32_t kMessageYaw = 44;
  static constexpr int32_t kMessageRoll = 45;
  static constexpr int32_t kMessageZoom = 46;
  static constexpr float kInitialZoom = 0.5f;
  static constexpr float kSwitchGlide = 2.0f;
  // 45 degrees a second.
  static constexpr float kTurnRate = 0.7853982f;

  explicit RotoCamera(int32_t listCapacity);

  // Locked while the shared target exists.
  void activate() override;
  bool alter(float dt) override;
  // The world, the shared target's name, the title.
  bool render(bool flag) override;

  // The player control's first queue (the flight screen hands it over).
  void setMessageQueue(ControlMessageQueue* queue) { messages = queue; }
  float getZoom() const { return zoom; }
  void setZoom(float value) { zoom = value; }
  bool isLocked() const { return locked; }

 private:
  void readMessages(float dt);

  ControlMessageQueue* messages = nullptr;
  float zoom = kInitialZoom;
  bool locked = false;
};
