// RotatingObject: a part of a ship model that spins at constant rates about
// its own axes (radar dishes and the like), made by the ship loader from the
// ship file's FORM PART and carried as a child of the ship. Kind 1, no
// appearance of its own until the loader gives it one, no control.
// Main thread only.
#pragma once

#include "engine/graphics/Object.h"

class RotatingObject : public Object {
 public:
  RotatingObject();
  ~RotatingObject() override;

  // Yaw, then pitch, then roll by rate x dt (each only when its rate is not
  // 0), then the scene object's step.
  bool alter(float dt) override;

  float yawRate = 0.0f;
  float pitchRate = 0.0f;
  float rollRate = 0.0f;
};
