#include "engine/graphics/Xform.h"

#include <cmath>
#include <cstring>

namespace {

Vector column(const float* m, int c) { return Vector(m[c], m[4 + c], m[8 + c]); }

void setColumn(float* m, int c, const Vector& v) {
  m[c] = v.x;
  m[4 + c] = v.y;
  m[8 + c] = v.z;
}

// Columns a and b become cos * a + sin * b and cos * b - sin * a: the
// right-multiplication by an elementary rotation of angle in the (a, b) plane.
void turnColumns(float* m, int a, int b, float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  for (int row = 0; row < 12; row += 4) {
    const float va = m[row + a];
    const float vb = m[row + b];
    m[row + a] = c * va + s * vb;
    m[row + b] = c * vb - s * va;
  }
}

}  // namespace

void Xform::setIdentity() { *this = identity; }

void Xform::getPosition(Vector& out) const { out = Vector(m[3], m[7], m[11]); }

void Xform::getForward(Vector& out) const { out = column(m, 2); }

// R * Rx(a): Rx has rows (1, 0, 0), (0, c, -s), (0, s, c).
void Xform::rotateX(float angle) { turnColumns(m, 1, 2, angle); }

// R * Ry(a): Ry has rows (c, 0, s), (0, 1, 0), (-s, 0, c).
void Xform::rotateY(float angle) { turnColumns(m, 2, 0, angle); }

// R * Rz(a): Rz has rows (c, -s, 0), (s, c, 0), (0, 0, 1).
void Xform::rotateZ(float angle) { turnColumns(m, 0, 1, angle); }

void Xform::multiply(const Xform& a, const Xform& b) {
  Xform r;
  for (int row = 0; row < 12; row += 4) {
    const float a0 = a.m[row];
    const float a1 = a.m[row + 1];
    const float a2 = a.m[row + 2];
    for (int c = 0; c < 4; ++c) {
      r.m[row + c] = a0 * b.m[c] + a1 * b.m[4 + c] + a2 * b.m[8 + c];
    }
    r.m[row + 3] += a.m[row + 3];
  }
  *this = r;
}

void Xform::setInverse(const Xform& source) {
  const Xform s = source;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      m[i * 4 + j] = s.m[j * 4 + i];
    }
    m[i * 4 + 3] = -(s.m[i] * s.m[3] + s.m[4 + i] * s.m[7] + s.m[8 + i] * s.m[11]);
  }
}

void Xform::rotateVector(const Vector& in, Vector& out) const {
  const Vector v = in;
  out = Vector(m[0] * v.x + m[1] * v.y + m[2] * v.z,
               m[4] * v.x + m[5] * v.y + m[6] * v.z,
               m[8] * v.x + m[9] * v.y + m[10] * v.z);
}

void Xform::transformPoint(const Vector& in, Vector& out) const {
  const Vector v = in;
  out = Vector(m[0] * v.x + m[1] * v.y + m[2] * v.z + m[3],
               m[4] * v.x + m[5] * v.y + m[6] * v.z + m[7],
               m[8] * v.x + m[9] * v.y + m[10] * v.z + m[11]);
}

void Xform::inverseRotateVector(const Vector& in, Vector& out) const {
  const Vector v = in;
  out = Vector(m[0] * v.x + m[4] * v.y + m[8] * v.z,
               m[1] * v.x + m[5] * v.y + m[9] * v.z,
               m[2] * v.x + m[6] * v.y + m[10] * v.z);
}

void Xform::inverseTransformPoint(const Vector& in, Vector& out) const {
  inverseRotateVector(Vector(in.x - m[3], in.y - m[7], in.z - m[11]), out);
}

bool Xform::transformClip(const Vector* in, Vector* out, int n, float nearZ, float farZ,
                          float xScale, float yScale, uint8_t* codes) const {
  if (n <= 0) {
    return false;
  }
  uint8_t common = 0xff;
  for (int i = 0; i < n; ++i) {
    transformPoint(in[i], out[i]);
    const Vector& p = out[i];
    const float depth = std::fabs(p.z);
    const float sx = p.x * xScale;
    const float sy = p.y * yScale;
    uint8_t code = 0;
    if (p.z < nearZ) code |= kClipNear;
    if (p.z >= farZ) code |= kClipFar;
    if (sx >= depth) code |= kClipRight;
    if (sx < -depth) code |= kClipLeft;
    if (sy >= depth) code |= kClipTop;
    if (sy < -depth) code |= kClipBottom;
    codes[i] = code;
    common &= code;
  }
  return common == 0;
}

void Xform::lookAt(const Vector* xAxis, const Vector* yAxis, const Vector* zAxis,
                   bool orthonormalize) {
  Vector derived;
  if (!xAxis && yAxis && zAxis) {
    derived = yAxis->cross(*zAxis);
    xAxis = &derived;
  } else if (xAxis && !yAxis && zAxis) {
    derived = zAxis->cross(*xAxis);
    yAxis = &derived;
  } else if (xAxis && yAxis && !zAxis) {
    derived = xAxis->cross(*yAxis);
    zAxis = &derived;
  }
  if (xAxis) setColumn(m, 0, *xAxis);
  if (yAxis) setColumn(m, 1, *yAxis);
  if (zAxis) setColumn(m, 2, *zAxis);
  if (orthonormalize) {
    this->orthonormalize();
  }
}

bool Xform::orthonormalize() {
  Vector y = column(m, 1);
  Vector z = column(m, 2);
  y.normalize();
  const bool result = z.normalize();
  // y x z is only as long as the sine of the angle between them: a y that
  // was not yet perpendicular to z (lookAt with a world up) would leave x
  // and y short, squashing everything drawn with the transform.
  Vector x = y.cross(z);
  x.normalize();
  y = z.cross(x);
  setColumn(m, 0, x);
  setColumn(m, 1, y);
  setColumn(m, 2, z);
  return result;
}

void Xform::copyTo(float out[12]) const { std::memcpy(out, m, sizeof m); }

void Xform::copyFrom(const float in[12]) { std::memcpy(m, in, sizeof m); }
