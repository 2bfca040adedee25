// FillBar: the quad of a gauge that shows a level as a bar filled up from
// its bottom edge (the afterburner fuel, the gun energy). The cockpit file
// draws the bar full; the bar keeps that height and moves its top edge,
// with the texture, to the share of the maximum that is left. A maximum of
// zero or less reads empty rather than dividing by zero. Main thread only.
#pragma once

#include <cstdint>

class Gauge;
class Iff;
struct GLVertex;

class FillBar {
 public:
  // Reads the bar gauge's FORM, at which the Iff stands (VIEW, then FORM
  // QUAD holding quads up to barQuad; anything less is fatal), and measures
  // the bar. False when the form was not read whole: the bar stays unmeasured.
  bool read(Iff& iff, const char* loader, Gauge& gauge, int32_t barQuad);
  // Moves the bar's top edge to level of maximum.
  void show(GLVertex* bar, float level, float maximum) const;

 private:
  float fullHeight = 0.0f;
  float fullTextureHeight = 0.0f;
};
