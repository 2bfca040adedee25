// CockpitAfterburnerGauge (cockpit tag AFBN): the afterburner fuel bar.
// Quad 2 is the bar: its top edge (and its texture) sink with the fuel
// left; the other quads frame it. A ship without engines leaves it blank;
// an empty tank (capacity 0) shows an empty bar.
//
// FORM AFBN: VIEW (unscaled), FORM QUAD (at least three quads).
// Main thread only.
#pragma once

#include <cstdint>

#include "game/frontend/FillBar.h"
#include "game/frontend/Gauge.h"

class Engines;
class Iff;

class CockpitAfterburnerGauge : public Gauge {
 public:
  static constexpr int32_t kBarQuad = 2;

  CockpitAfterburnerGauge(Cockpit* cockpit, Iff& iff);
  ~CockpitAfterburnerGauge() override = default;

  void draw() override;

 private:
  Engines* engines = nullptr;
  FillBar bar;
};
