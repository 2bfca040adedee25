// Xform: a rigid transform, a 3x3 rotation R and a translation T, stored as
// twelve floats in three rows {R[i][0], R[i][1], R[i][2], T[i]} (48 bytes;
// the rasterizer plug-in reads transforms in place). Elements 3, 7 and 11
// are the translation.
//
// A point p of an object's space is R p + T in its parent's space; a child's
// world transform is parent world * child local (multiply). The columns of R
// are the object's own axes in the parent frame; column 2 (elements 2, 6,
// 10) is forward. R is meant to be orthonormal, but only orthonormalize
// makes it so.
//
// Every operation that writes a result may be given one of its own inputs
// as the output (a point transformed in place, a product into a factor).
// Nothing here allocates, locks or reports; the plug-in compiles it in, so it
// depends on Vector alone.
#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/graphics/Vector.h"

class Xform {
 public:
  float m[12] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f};

  static const Xform identity;

  // The identity.
  constexpr Xform() = default;

  void setIdentity();
  // out = T.
  void getPosition(Vector& out) const;
  // out = column 2, the forward axis.
  void getForward(Vector& out) const;

  // Turns about the object's own x, y or z axis: R = R * Rx(angle) and so
  // on, the standard right-handed rotations; T is unchanged.
  void rotateX(float angle);
  void rotateY(float angle);
  void rotateZ(float angle);

  // this = a * b as affine maps: R = Ra Rb, T = Ra Tb + Ta.
  void multiply(const Xform& a, const Xform& b);
  // this = the inverse of the rigid transform m: R = Rm^T, T = -Rm^T Tm.
  void setInverse(const Xform& m);

  // out = R in.
  void rotateVector(const Vector& in, Vector& out) const;
  // out = R in + T.
  void transformPoint(const Vector& in, Vector& out) const;
  // out = R^T in.
  void inverseRotateVector(const Vector& in, Vector& out) const;
  // out = R^T (in - T).
  void inverseTransformPoint(const Vector& in, Vector& out) const;

  // Outcode bits of transformClip, a view volume whose depth axis is z.
  static constexpr uint8_t kClipNear = 1;    // z < near
  static constexpr uint8_t kClipFar = 2;     // z >= far
  static constexpr uint8_t kClipTop = 4;     // y * yScale >= |z|
  static constexpr uint8_t kClipRight = 8;   // x * xScale >= |z|
  static constexpr uint8_t kClipBottom = 16; // y * yScale < -|z|
  static constexpr uint8_t kClipLeft = 32;   // x * xScale < -|z|

  // Transforms n points (out[i] = R in[i] + T) and writes each one's outcode
  // into codes[i]. Answers true when the AND of all outcodes is 0 (the set
  // may be visible), false when every point lies outside one plane or n is 0.
  bool transformClip(const Vector* in, Vector* out, int n, float nearZ, float farZ, float xScale,
                     float yScale, uint8_t* codes) const;

  // Sets R's columns 0, 1 and 2 to the axes. When exactly one axis is null
  // it is derived from the other two (x = y x z, y = z x x, z = x x y); a
  // column whose axis is null and cannot be derived keeps its value. Then
  // orthonormalizes when asked. T is unchanged.
  void lookAt(const Vector* xAxis, const Vector* yAxis, const Vector* zAxis, bool orthonormalize);
  // Normalises columns 1 and 2, then rebuilds column 0 = y x z (normalised)
  // and column 1 = z x x; column 2 keeps its direction. Answers the result
  // of normalising column 2.
  bool orthonormalize();

  // Copies the twelve floats row by row.
  void copyTo(float out[12]) const;
  void copyFrom(const float in[12]);
};

inline constexpr Xform Xform::identity{};

static_assert(sizeof(Xform) == 48, "Xform is twelve packed floats, read in place by the plug-in");
static_assert(std::is_trivially_copyable_v<Xform> && std::is_standard_layout_v<Xform>);
