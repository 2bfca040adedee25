// FlybyCamera: a dust camera that waits ahead of its target and watches it
// fly past. Switched on, or once the target is farther than 25 of its
// radii, it jumps to (4 r, 2 r, 10 r) in the target's frame (ahead, to the
// side and above) and from there turns to face the target every step.
// Without a target it holds the pose it saved last. Views 7 ("stunning
// flybycam") and 15 ("victim camera").
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Xform.h"
#include "game/flight/DustCamera.h"

class FlybyCamera : public DustCamera {
 public:
  static constexpr float kRangeRadii = 25.0f;
  static constexpr float kAheadRadii = 10.0f;
  static constexpr float kSideRadii = 4.0f;
  static constexpr float kAboveRadii = 2.0f;

  explicit FlybyCamera(int32_t listCapacity);

  void activate() override;
  // Only while switched on.
  bool alter(float dt) override;
  // The range limit follows the new target.
  void setTarget(Object* object) override;

  bool getReposition() const { return reposition != 0; }
  float getRangeLimit() const { return rangeLimit; }

 private:
  uint8_t reposition = 1;
  Xform savedPose;
  float rangeLimit = 0.0f;
};
