// Quaternion: a rotation as four floats in the order x, y, z, w (vector part
// first, scalar last). Unit length is expected, not enforced. Angles are
// radians. Nothing here allocates, locks or reports.
#pragma once

#include <type_traits>

#include "engine/graphics/Vector.h"

class Quaternion {
 public:
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  static const Quaternion identity;

  // The identity rotation.
  constexpr Quaternion() = default;
  constexpr Quaternion(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}
  // The rotation by the angle about the axis (fromAxisAngle).
  Quaternion(const Vector& axis, float angle) { fromAxisAngle(axis, angle); }

  constexpr void set(float newX, float newY, float newZ, float newW) {
    x = newX;
    y = newY;
    z = newZ;
    w = newW;
  }

  // The rotation by the angle about the axis, which need not be unit length;
  // an axis of length exactly 0 gives the identity.
  void fromAxisAngle(const Vector& axis, float angle);
  // *out = this * b, the Hamilton product; out may be this. Answers out.
  Quaternion* multiply(const Quaternion& b, Quaternion* out) const;
};

inline constexpr Quaternion Quaternion::identity{0.0f, 0.0f, 0.0f, 1.0f};

static_assert(sizeof(Quaternion) == 16);
static_assert(std::is_trivially_copyable_v<Quaternion> && std::is_standard_layout_v<Quaternion>);
