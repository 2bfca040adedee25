// DeathCamera: the view of the player's death (view 11). It circles its
// target (the dying ship's explosion) at 7 target radii, pitched down by
// 45 degrees, yawing 45 degrees a second. Once the target is gone the spin
// slows by (pi/4 - 0.2 pi/4) / 2 a second without a lower bound, so after
// about 2.5 s the camera turns the other way, round the last centre.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Vector.h"
#include "game/flight/DustCamera.h"

class DeathCamera : public DustCamera {
 public:
  static constexpr float kSpinRate = 0.7853982f;
  static constexpr float kSpinSlowDown = 0.3141593f;
  static constexpr float kDistanceRadii = 7.0f;
  static constexpr float kPitchDown = 0.7853982f;

  explicit DeathCamera(int32_t listCapacity);

  bool alter(float dt) override;

  float getSpinRate() const { return spinRate; }
  float getDistance() const { return distance; }
  const Vector& getCentre() const { return centre; }

 private:
  float spinRate = kSpinRate;
  float spinSlowDown = kSpinSlowDown;
  float distance = 0.0f;
  Vector centre;
};
