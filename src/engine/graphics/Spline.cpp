/*
 * Evaluates a Bezier curve as a weighted sum of its control points. setPoint fills slots and
 * buildTable counts them, stores a weight in each point and samples the curve; later point changes
 * show only after another buildTable.
 */
#include "engine/graphics/Spline.h"

#include "engine/engine/MemoryManager.h"

Spline::Spline(int capacity) : capacity(capacity > 0 ? capacity : 0) {
  if (this->capacity > 0) {
    points = new (MM_HERE) ControlPoint*[this->capacity];
    for (int i = 0; i < this->capacity; ++i) {
      // Null marks an empty slot, which setPoint and buildTable both test for.
      points[i] = nullptr;
    }
  }
}

Spline::~Spline() {
  for (int i = 0; i < capacity; ++i) {
    delete points[i];
  }
  delete[] points;
  delete[] table;
}

void Spline::setPoint(int index, float x, float y, float z) {
  // The index comes from mission data through the asteroid belt.
  if (index < 0 || index >= capacity) {
    return;
  }
  if (!points[index]) {
    points[index] = new (MM_HERE) ControlPoint{0.0f, 0.0f, 0.0f, 0.0f};
  }
  points[index]->x = x;
  points[index]->y = y;
  points[index]->z = z;
}

void Spline::buildTable(int samples) {
  // The old samples go first, so pointers from getTablePoint do not survive a rebuild.
  delete[] table;
  table = nullptr;
  tableSize = 0;

  activeCount = 0;
  while (activeCount < capacity && points[activeCount]) {
    ++activeCount;
  }
  const int n = activeCount;

  // Binomial weights C(n-1, i), formed in float as the table always was.
  for (int i = 0; i < n; ++i) {
    // With n = 4 and i = 1 the first loop gives 3 * 2 = 6 and the second divides by 2, leaving
    // C(3, 1) = 3.
    float coefficient = 1.0f;
    for (int k = n - 1; k > i; --k) {
      coefficient *= static_cast<float>(k);
    }
    for (int k = n - 1 - i; k >= 2; --k) {
      coefficient /= static_cast<float>(k);
    }
    points[i]->coefficient = coefficient;
  }

  if (samples <= 0) {
    return;
  }
  table = new (MM_HERE) Vector[samples];
  tableSize = samples;
  for (int s = 0; s < samples; ++s) {
    // Four samples fall at t = 0, 0.25, 0.5 and 0.75.
    const float t = static_cast<float>(s) / static_cast<float>(samples);
    const float u = 1.0f - t;
    Vector sum;
    for (int i = 0; i < n; ++i) {
      float weight = points[i]->coefficient;
      // Multiplying in a loop leaves the weight unchanged for power 0, so t = 0 yields exactly the
      // first point.
      for (int p = 0; p < i; ++p) {
        weight *= t;
      }
      for (int p = 0; p < n - 1 - i; ++p) {
        weight *= u;
      }
      sum += Vector(points[i]->x, points[i]->y, points[i]->z) * weight;
    }
    table[s] = sum;
  }
}
