// TrackCamera: the tracking view (view 13), a transition camera above and
// behind the shared target (one radius up, three back) that looks where the
// tracked object looks: at the tracked object's own target when it has one
// (rolled so that the tracked object's up axis is up on screen). A change
// of that target makes the glide last at least 0.5 s. Message 61 (data 0)
// switches the shared target as the rotating view's 36 does, with 3 s of
// glide, unless the camera was switched on with a target already there.
// With nothing to show it keeps its pose.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/engine/WatchPointer.h"
#include "game/flight/TransitionCamera.h"

class ControlMessageQueue;

class TrackCamera : public TransitionCamera {
 public:
  static constexpr int32_t kMessageSwitch = 61;
  static constexpr float kSwitchGlide = 3.0f;
  static constexpr float kRetargetGlide = 0.5f;
  static constexpr float kAboveRadii = 1.0f;
  static constexpr float kBehindRadii = 3.0f;

  explicit TrackCamera(int32_t listCapacity);

  // Locked while the shared target exists.
  void activate() override;
  bool alter(float dt) override;
  // The world, the shared target's name, the title.
  bool render(bool flag) override;

  // The player control's first queue (the flight screen hands it over).
  void setMessageQueue(ControlMessageQueue* queue) { messages = queue; }
  bool isLocked() const { return locked; }
  Object* getLastSeenTarget() const { return static_cast<Object*>(lastSeen.get()); }

 private:
  bool locked = false;
  // The tracked object's target when the goal was last made.
  WatchPointer lastSeen;
  ControlMessageQueue* messages = nullptr;
};
