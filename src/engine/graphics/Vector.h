// Vector: a point or a direction of 3D space, three floats x, y, z (12
// bytes, the layout of the data files and of the rasterizer plug-in's
// vertex arrays). No invariant: a Vector need not be unit length.
//
// Angles are radians. Heading is atan2(x, z), 0 along +z and positive toward
// +x; pitch is atan2(-y, sqrt(x*x + z*z)), positive toward -y.
//
// Nothing here allocates, locks or reports. The random operations draw from
// the process-wide generator (Random.h) and so belong to the main thread.
#pragma once

#include <type_traits>

class Vector {
 public:
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  static const Vector zero;
  static const Vector unitX;
  static const Vector unitY;
  static const Vector unitZ;
  static const Vector negUnitX;
  static const Vector negUnitY;
  static const Vector negUnitZ;

  constexpr Vector() = default;
  constexpr Vector(float x, float y, float z) : x(x), y(y), z(z) {}

  constexpr float lengthSquared() const { return x * x + y * y + z * z; }
  constexpr float dot(const Vector& b) const { return x * b.x + y * b.y + z * b.z; }
  constexpr Vector cross(const Vector& b) const {
    return Vector(y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x);
  }

  constexpr Vector& operator-=(const Vector& b) {
    x -= b.x;
    y -= b.y;
    z -= b.z;
    return *this;
  }
  constexpr Vector& operator+=(const Vector& b) {
    x += b.x;
    y += b.y;
    z += b.z;
    return *this;
  }
  constexpr Vector& operator*=(float k) {
    x *= k;
    y *= k;
    z *= k;
    return *this;
  }
  // Multiplies by the reciprocal, as the callers' numbers were made with.
  constexpr Vector& operator/=(float k) { return *this *= 1.0f / k; }
  constexpr void negate() {
    x = -x;
    y = -y;
    z = -z;
  }

  // The SQUARED distance of a and b: no square root is taken.
  static constexpr float distance(const Vector& a, const Vector& b) {
    return Vector(a.x - b.x, a.y - b.y, a.z - b.z).lengthSquared();
  }

  // Scales to unit length and answers true; below length 0.0001 the vector
  // is left as it was and the answer is false.
  bool normalize();
  // output[i] = this . array[i] for i below n.
  void dotArray(const Vector* array, float* output, int n) const;
  float heading() const;
  float pitch() const;
  // A vector perpendicular to v, not normalised: v x unitY, or v x unitX
  // when v lies closer to the y axis than to the x axis.
  static void perpendicular(Vector& output, const Vector& v);
  // A uniformly distributed unit direction.
  void randomUnit();
  // A uniformly distributed point of the ball of the radius (drawn again
  // until it falls inside). A radius that is not finite gives zero.
  Vector& random(float radius);
};

constexpr Vector operator+(Vector a, const Vector& b) { return a += b; }
constexpr Vector operator-(Vector a, const Vector& b) { return a -= b; }
constexpr Vector operator*(Vector a, float k) { return a *= k; }

inline constexpr Vector Vector::zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector Vector::unitX{1.0f, 0.0f, 0.0f};
inline constexpr Vector Vector::unitY{0.0f, 1.0f, 0.0f};
inline constexpr Vector Vector::unitZ{0.0f, 0.0f, 1.0f};
inline constexpr Vector Vector::negUnitX{-1.0f, 0.0f, 0.0f};
inline constexpr Vector Vector::negUnitY{0.0f, -1.0f, 0.0f};
inline constexpr Vector Vector::negUnitZ{0.0f, 0.0f, -1.0f};

static_assert(sizeof(Vector) == 12, "Vector is three packed floats in files and vertex arrays");
static_assert(std::is_trivially_copyable_v<Vector> && std::is_standard_layout_v<Vector>);
