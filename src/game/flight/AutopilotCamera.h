// AutopilotCamera: the view "autocam" (flight view 10) that shows the
// autopilot's cruise. Switched on, it places itself ahead of its target and
// off to a random side within the target's x-y plane, farther off and
// closer in the more escorts fly along (so that the formation fits the
// view); then every step it turns to face the target with the target's up
// kept up.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Vector.h"
#include "game/flight/DustCamera.h"

class AutopilotCamera : public DustCamera {
 public:
  // Off to the side 4 + 0.8 n radii, ahead 10 - 0.2 n radii, n escorts.
  static constexpr float kSideRadii = 4.0f;
  static constexpr float kSideRadiiPerEscort = 0.8f;
  static constexpr float kAheadRadii = 10.0f;
  static constexpr float kAheadRadiiPerEscort = 0.2f;

  explicit AutopilotCamera(int32_t listCapacity);

  void activate() override;
  bool alter(float dt) override;

  // The side direction of the last activation (unit, z 0).
  const Vector& getSide() const { return side; }

 private:
  Vector side;
};
