/*
 * Computes the end points of two crossing families of lines from four corners and draws them, with
 * three marker segments when markers is set. reset frees the old arrays first and allocates new
 * ones only once its checks have passed. render just reads what reset stored, and a count of zero
 * means it draws no line at all.
 */
#include "engine/graphics/WireGrid.h"

#include <cmath>
#include <initializer_list>

#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Xform.h"

namespace {

Vector midpoint(const Vector& a, const Vector& b) { return (a + b) * 0.5f; }

// Lengthens the segment by 1/16 of its length at both ends; false when it
// has no direction.
bool lengthen(CWireGrid::Segment& segment) {
  // Each new end is measured from the opposite old end, so both are copied before from is
  // overwritten. For a segment from 0 to 16, from becomes 16 - 17 = -1 and to becomes 0 + 17 = 17.
  const Vector a = segment.from, b = segment.to;
  Vector direction = b - a;
  const float length = std::sqrt(direction.lengthSquared());
  if (!direction.normalize()) return false;
  segment.from = b - direction * (CWireGrid::kMarkerReach * length);
  segment.to = a + direction * (CWireGrid::kMarkerReach * length);
  return true;
}

}  // namespace

CWireGrid::CWireGrid(Vector p0, Vector p1, Vector p2, Vector p3, int32_t divisions) {
  reset(p0, p1, p2, p3, divisions);
  gridColour = GL::packRGB(0, 64, 0);
  crossColour = GL::packRGB(192, 0, 0);
  normalColour = GL::packRGB(192, 192, 0);
  alongColour = GL::packRGB(192, 0, 0);
}

CWireGrid::~CWireGrid() { release(); }

void CWireGrid::release() {
  delete[] firstFrom;
  delete[] firstTo;
  delete[] secondFrom;
  delete[] secondTo;
  firstFrom = firstTo = secondFrom = secondTo = nullptr;
  count = 0;
}

void CWireGrid::reset(Vector p0, Vector p1, Vector p2, Vector p3, int32_t divisions) {
  release();
  if (divisions < 1 || divisions > kMaxDivisions) {
    Fatal("CWireGrid::reset: %d divisions, not 1 to %d\n", int(divisions), int(kMaxDivisions));
    return;
  }
  Vector ya = p1 - p0, yb = p2 - p0;
  if (!ya.normalize()) {
    Fatal("CWireGrid::reset unable to normalize ya");
    return;
  }
  if (!yb.normalize()) {
    Fatal("CWireGrid::reset unable to normalize yb");
    return;
  }
  crossLine = {midpoint(p0, p2), midpoint(p1, p3)};
  alongLine = {midpoint(p0, p1), midpoint(p2, p3)};
  // The cross product of two unit edges has the sine of their angle as its length. A square of
  // side 100 gives m a length of 10, so the normal line is 20 long before lengthening; parallel
  // edges give zero, which lengthen rejects.
  const Vector m = ya.cross(yb) * std::sqrt(Vector::distance(p0, p1));
  const Vector centre = (p0 + p1 + p2 + p3) * 0.25f;
  normalLine = {centre + m, centre - m};
  for (Segment* segment : {&crossLine, &alongLine, &normalLine}) {
    if (!lengthen(*segment)) {
      Fatal("CWireGrid::reset unable to normalize atob");
      return;
    }
  }

  const int32_t lines = divisions + 1;
  firstFrom = new (MM_HERE) Vector[size_t(lines)];
  firstTo = new (MM_HERE) Vector[size_t(lines)];
  secondFrom = new (MM_HERE) Vector[size_t(lines)];
  secondTo = new (MM_HERE) Vector[size_t(lines)];
  count = lines;
  const float n = float(divisions);
  // The steps are added up point by point.
  Vector stepA = p1 - p0, stepB = p3 - p2, stepC = p2 - p0, stepD = p3 - p1;
  for (Vector* step : {&stepA, &stepB, &stepC, &stepD}) *step /= n;
  Vector a = p0, b = p2, c = p0, d = p1;
  // With 4 divisions, i runs from 0 to 4, and the last pass lands on the far edges up to float
  // rounding.
  for (int32_t i = 0; i < lines; ++i) {
    firstFrom[i] = a;
    firstTo[i] = b;
    secondFrom[i] = c;
    secondTo[i] = d;
    a += stepA;
    b += stepB;
    c += stepC;
    d += stepD;
  }
}

void CWireGrid::render() {
  GL* gl = GL::current();
  if (gl == nullptr) return;
  gl->setTransform(&Xform::identity);
  for (int32_t i = 0; i < count; ++i) gl->drawLine3d(&firstFrom[i], &firstTo[i], uint16_t(gridColour));
  for (int32_t i = 0; i < count; ++i) gl->drawLine3d(&secondFrom[i], &secondTo[i], uint16_t(gridColour));
  // A reset that failed can leave the marker segments partly computed, so they are skipped along
  // with the grid.
  if (markers == 0 || count == 0) return;
  gl->drawLine3d(&crossLine.from, &crossLine.to, uint16_t(crossColour));
  gl->drawLine3d(&alongLine.from, &alongLine.to, uint16_t(alongColour));
  gl->drawLine3d(&normalLine.from, &normalLine.to, uint16_t(normalColour));
}
