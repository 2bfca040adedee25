// CockpitGunPower (cockpit tag GUNP): the gun energy bar. Quad 2 is the
// bar: its top edge (and its texture) sink as the guns' level falls below
// their capacity. A ship without guns gets a warning and a blank gauge; a
// gun system of no capacity shows an empty bar.
//
// FORM GUNP: VIEW (unscaled), FORM QUAD (at least three quads).
// Main thread only.
#pragma once

#include <cstdint>

#include "game/frontend/FillBar.h"
#include "game/frontend/Gauge.h"

class GunSystem;
class Iff;

class CockpitGunPower : public Gauge {
 public:
  static constexpr int32_t kBarQuad = 2;

  CockpitGunPower(Cockpit* cockpit, Iff& iff);
  ~CockpitGunPower() override = default;

  void update(float dt) override;
  void draw() override;

 private:
  GunSystem* guns = nullptr;
  FillBar bar;
};
