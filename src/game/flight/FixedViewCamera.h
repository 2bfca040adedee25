// FixedViewCamera: a view out of a ship in a fixed direction (views 1 to 3,
// left, right and rear). It takes its target's pose turned by its yaw,
// pitch and roll offsets; the ship it was made for is its hidden object,
// never drawn by it. Without a target it answers false from render, and the
// world render then switches it off until it is selected again.
// Main thread only.
#pragma once

#include <cstdint>

#include "game/flight/DustCamera.h"

class FixedViewCamera : public DustCamera {
 public:
  FixedViewCamera(int32_t listCapacity, Object* ship);

  bool render(bool flag) override;

  void setOffsets(float yawOffset, float pitchOffset, float rollOffset) {
    yawAngle = yawOffset;
    pitchAngle = pitchOffset;
    rollAngle = rollOffset;
  }
  Object* getShip() const { return ship; }

 private:
  Object* ship;
  float yawAngle = 0.0f;
  float pitchAngle = 0.0f;
  float rollAngle = 0.0f;
};
