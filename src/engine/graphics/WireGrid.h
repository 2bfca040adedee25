// CWireGrid: a flat grid of 3D lines across a quadrilateral, with three
// optional marker lines through its middle (the cross, the normal and the
// along line); the briefing screen and the navigation map draw one as their
// reference plane.
//
// The quadrilateral's edge p0-p1 faces its edge p2-p3; divisions + 1 lines
// run each way. Grids are built from data (a briefing's plane), so the
// numbers are checked: fewer than one division (a division by zero), more
// than kMaxDivisions, or corners that give a marker line no direction are
// fatal reports; should the report return, the grid has no lines.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Vector.h"

class CWireGrid {
 public:
  static constexpr int32_t kMaxDivisions = 4096;
  // The marker lines reach 1/16 of their length past both ends.
  static constexpr float kMarkerReach = 1.0625f;

  CWireGrid(Vector p0, Vector p1, Vector p2, Vector p3, int32_t divisions);
  ~CWireGrid();
  CWireGrid(const CWireGrid&) = delete;
  CWireGrid& operator=(const CWireGrid&) = delete;

  void reset(Vector p0, Vector p1, Vector p2, Vector p3, int32_t divisions);
  // Inside a 3D pass: the lines in world space.
  void render();

  struct Segment {
    Vector from;
    Vector to;
  };

  int32_t getCount() const { return count; }
  const Vector* firstStarts() const { return firstFrom; }
  const Vector* firstEnds() const { return firstTo; }
  const Vector* secondStarts() const { return secondFrom; }
  const Vector* secondEnds() const { return secondTo; }
  const Segment& getCrossLine() const { return crossLine; }
  const Segment& getNormalLine() const { return normalLine; }
  const Segment& getAlongLine() const { return alongLine; }

  uint8_t markers = 0;
  uint8_t spare = 0;
  int32_t gridColour;
  int32_t crossColour;
  int32_t normalColour;
  int32_t alongColour;

 private:
  void release();

  Vector* firstFrom = nullptr;
  Vector* firstTo = nullptr;
  Vector* secondFrom = nullptr;
  Vector* secondTo = nullptr;
  int32_t count = 0;
  Segment crossLine;
  Segment normalLine;
  Segment alongLine;
};
