// CockpitGenericGauge (cockpit tag GENG, common kind): a gauge made only of
// display elements and an optional bitmap, both read by the cockpit.
// Main thread only.
#pragma once

#include <cstdint>

#include "game/frontend/Gauge.h"

class CockpitGenericGauge : public Gauge {
 public:
  explicit CockpitGenericGauge(Cockpit* cockpit);
  ~CockpitGenericGauge() override = default;

  // Also places the element list.
  void setRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  // Inside a full-screen clip: the elements, then the bitmap's frame 0 at
  // the rectangle's corner.
  void draw() override;
};
