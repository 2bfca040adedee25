/*
 * Holds the vector operations that need roots, trigonometry or random numbers. randomUnit takes
 * two numbers from the process-wide generator and random takes three per try, so calling either
 * shifts the sequence for its other users.
 */
#include "engine/graphics/Vector.h"

#include <cmath>

#include "engine/graphics/Random.h"

namespace {

// Shorter vectors keep their direction unknown rather than blow up.
constexpr float kNormalizeMinimumLength = 0.0001f;
constexpr float kTwoPi = 6.2831855f;

}  // namespace

bool Vector::normalize() {
  const float length = std::sqrt(x * x + y * y + z * z);
  if (length < kNormalizeMinimumLength) {
    return false;
  }
  *this *= 1.0f / length;
  return true;
}

void Vector::dotArray(const Vector* array, float* output, int n) const {
  for (int i = 0; i < n; ++i) {
    output[i] = dot(array[i]);
  }
}

float Vector::heading() const { return std::atan2(x, z); }

float Vector::pitch() const { return std::atan2(-y, std::sqrt(x * x + z * z)); }

void Vector::perpendicular(Vector& output, const Vector& v) {
  // Crossing with the axis v leans on less avoids a zero result for nonzero v: (0, 3, 0) is
  // crossed with unitX and gives (0, 0, -3).
  if (std::fabs(v.dot(unitX)) >= std::fabs(v.dot(unitY))) {
    output = v.cross(unitY);
  } else {
    output = v.cross(unitX);
  }
}

void Vector::randomUnit() {
  const int r1 = randomNumber();
  const int r2 = randomNumber();
  // An even spread of z over -1 to 1, with an even angle around the axis, covers the sphere
  // evenly.
  z = 2.0f * static_cast<float>(r1) / static_cast<float>(kRandomMax) - 1.0f;
  const float angle = static_cast<float>(r2) * kTwoPi / static_cast<float>(kRandomMax);
  const float s = std::sqrt(1.0f - z * z);
  x = s * std::cos(angle);
  y = s * std::sin(angle);
}

Vector& Vector::random(float radius) {
  // With an infinite or NaN radius no draw ever lands inside and the loop
  // would never end.
  if (!std::isfinite(radius)) {
    *this = zero;
    return *this;
  }
  auto coordinate = [radius] {
    return static_cast<float>(randomNumber()) * 2.0f * radius / static_cast<float>(kRandomMax) - radius;
  };
  // Points are drawn from the enclosing cube, of which the ball fills about 52 percent, so few
  // rounds are usual. Radius 0 ends after one round with the zero vector.
  do {
    x = coordinate();
    y = coordinate();
    z = coordinate();
  } while (!(x * x + y * y + z * z <= radius * radius));
  return *this;
}
