// Spline: a Bezier curve through a row of control points, sampled into a
// table (an asteroid belt lays one asteroid at each sample).
//
// The curve's degree follows the points: the active points are the leading
// occupied slots, counted when the table is built, so a gap ends the curve.
// Samples run from t = 0 up to t = (S-1)/S; the last control point is never
// itself a sample. The spline owns its points and its table (on the private
// heap); it is not copyable.
#pragma once

#include <cstdint>

#include "engine/graphics/Vector.h"

class Spline {
 public:
  explicit Spline(int capacity);
  ~Spline();
  Spline(const Spline&) = delete;
  Spline& operator=(const Spline&) = delete;

  // Creates the point of the slot when it is empty and stores x, y, z. An
  // index outside the slots is ignored.
  void setPoint(int index, float x, float y, float z);
  // Replaces the table by one of that many samples of the curve through the
  // active points; 0 (or less) leaves no table.
  void buildTable(int samples);
  // The i-th sample; i must be below getTableSize().
  Vector* getTablePoint(int i) const { return &table[i]; }
  int getTableSize() const { return tableSize; }
  // The number of leading occupied slots at the last buildTable.
  int getActiveCount() const { return activeCount; }

 private:
  struct ControlPoint {
    float x;
    float y;
    float z;
    float coefficient;  // the binomial weight, written by buildTable
  };

  ControlPoint** points = nullptr;
  int32_t capacity = 0;
  int32_t activeCount = 0;
  Vector* table = nullptr;
  int32_t tableSize = 0;
};
