// CockpitMissileSelect (cockpit tag MSSI): the selected missile type. Quad
// 0 shows the type's icon; the texts name the type and count what is left
// on both rails. The gauge pops up for 10 seconds after a missile selection
// (message 18 of the cockpit queue) and stays up while a hostile ship is in
// the flight.
//
// FORM MSSI: VIEW (unscaled), FORM QUAD, FORM ICON {NUMR, icons}, FORM MISL
// {NUMR, DATA {missile type, icon index}...}, CHUNK TEXT {A.x, A.y, B.x,
// B.y} relative to the rectangle's corner. Missile types are 0 to 27 and
// icon indices lie below the icon count: anything else is a fatal report at
// load, and so is a type selected in flight that has no icon.
// The loading, icon, pop-up and drawing are CockpitSelectGauge's. Main
// thread only.
#pragma once

#include <cstdint>

#include "game/frontend/CockpitSelectGauge.h"

class Iff;
class MissileSystem;

class CockpitMissileSelect : public CockpitSelectGauge {
 public:
  static constexpr int32_t kTypes = 28;
  static constexpr int32_t kMessageSelect = 18;
  static constexpr int32_t kCountString = 66;
  // What a missile system without any missiles answers as its type.
  static constexpr int32_t kNoType = -1;

  CockpitMissileSelect(Cockpit* cockpit, Iff& iff);
  ~CockpitMissileSelect() override = default;

  void update(float dt) override;
  void draw() override;

  int32_t getCurrentType() const { return currentType; }
  int32_t getMissileCount() const { return missileCount; }

 private:
  MissileSystem* missiles = nullptr;
  int32_t currentType = 0;
  int32_t missileCount = 0;
};
