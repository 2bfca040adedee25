/*
 * Turns an axis and an angle into a rotation and chains two rotations into one.
 */
#include "engine/graphics/Quaternion.h"

#include <cmath>

void Quaternion::fromAxisAngle(const Vector& axis, float angle) {
  const float length = std::sqrt(axis.lengthSquared());
  if (length == 0.0f) {
    *this = identity;
    return;
  }
  // Dividing by the length here normalises the axis along the way: axis (0, 2, 0) with angle pi
  // gives s = 0.5, hence y = 1 and w about 0.
  const float s = std::sin(angle / 2.0f) / length;
  set(axis.x * s, axis.y * s, axis.z * s, std::cos(angle / 2.0f));
}

Quaternion* Quaternion::multiply(const Quaternion& b, Quaternion* out) const {
  // Read everything before writing: out may be this or b.
  const Quaternion a = *this;
  const Quaternion c = b;
  out->set(a.w * c.x + a.x * c.w + a.y * c.z - a.z * c.y,
           a.w * c.y - a.x * c.z + a.y * c.w + a.z * c.x,
           a.w * c.z + a.x * c.y - a.y * c.x + a.z * c.w,
           a.w * c.w - a.x * c.x - a.y * c.y - a.z * c.z);
  return out;
}
