// StillCamera: a camera that stays where it was put. Placed (when the
// flight screen sets place-again and there is a target) 1.5 target radii
// behind the target on the target's own axis; a tracking camera then turns
// to face the target every step. Views 8 and 9 (tracking and not), 12 (the
// eject view) and the landing sequence's camera.
// Main thread only.
#pragma once

#include <cstdint>

#include "game/flight/DustCamera.h"

class StillCamera : public DustCamera {
 public:
  static constexpr float kBehindRadii = 1.5f;

  explicit StillCamera(int32_t listCapacity);

  bool alter(float dt) override;

  void setTracking(bool on) { tracking = on; }
  bool isTracking() const { return tracking; }
  // The next alter puts the camera behind the target again.
  void setPlaceAgain(bool on) { placeAgain = on; }
  bool getPlaceAgain() const { return placeAgain; }

 private:
  bool tracking = true;
  bool placeAgain = false;
};
