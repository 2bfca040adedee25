// CockpitBackground (cockpit tag BACK): textured quads behind the other
// gauges, drawn only through an accelerator (the software rasterizer
// leaves the picture alone). FORM BACK: VIEW (unscaled), FORM QUAD.
// Main thread only.
#pragma once

#include "game/frontend/Gauge.h"

class Iff;

class CockpitBackground : public Gauge {
 public:
  CockpitBackground(Cockpit* cockpit, Iff& iff);
  ~CockpitBackground() override = default;

  void draw() override;
};
