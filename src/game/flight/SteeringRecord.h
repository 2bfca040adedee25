// SteeringRecord: one steering order of a powered control, the record that
// the control applies to its ship each step. A control keeps three (the
// script's idle order, the formation order, the maneuver order) and points
// at the one it applies. Vectors are in the ship's own frame unless said:
//
//   direct       clear: the ship is flown toward the aim point at the
//                velocity; set: the ship is turned at once toward the aim
//                point, rolled to the up vector, moved by the range vector
//                and given the velocity as it stands
//   aimPoint     where to point the nose
//   rangeVector  the position of what is followed (whose speed is matched;
//                zero for orders that only face something)
//   velocity     its velocity (only z, the forward speed, is matched when
//                flown); the direct phases of the spiral attack write a
//                world-frame velocity here
//   up           a world direction the ship's up axis should follow
//
// The two pending flags belong to the steering: set while the ship still
// has to turn toward the aim or match the speed, so that a script order is
// not reported reached before the steering has run.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Vector.h"

struct SteeringRecord {
  uint8_t turnPending = 1;
  uint8_t speedPending = 1;
  uint8_t direct = 0;
  Vector aimPoint;
  Vector rangeVector;
  Vector velocity;
  Vector up;
};
