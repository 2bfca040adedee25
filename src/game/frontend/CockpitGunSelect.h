// CockpitGunSelect (cockpit tag GNSI): the selected gun. Quad 0 shows the
// gun kind's icon; the texts name the bullet type (or "linked") and the
// ammunition left. The gauge pops up for 10 seconds after a gun selection
// (message 17 of the cockpit queue) and stays up while a hostile ship is in
// the flight.
//
// FORM GNSI: VIEW (unscaled), FORM QUAD, FORM ICON {NUMR, icons}, FORM GUNS
// {NUMR, DATA {gun kind, icon index}...}, CHUNK TEXT {A.x, A.y, B.x, B.y}
// relative to the rectangle's corner. Gun kinds are 0 to 23 (23: linked
// fire; a negative kind in the file names 23 too) and icon indices lie
// below the icon count: anything else is a fatal report at load, and so is
// a kind selected in flight that has no icon or lies outside 0 to 23.
// The loading, icon, pop-up and drawing are CockpitSelectGauge's. Main
// thread only.
#pragma once

#include <cstdint>

#include "game/frontend/CockpitSelectGauge.h"

class GunSystem;
class Iff;

class CockpitGunSelect : public CockpitSelectGauge {
 public:
  static constexpr int32_t kKinds = 24;
  static constexpr int32_t kLinkedKind = 23;
  static constexpr int32_t kMessageSelect = 17;
  static constexpr int32_t kLinkedString = 19;
  static constexpr int32_t kCountString = 66;
  static constexpr int32_t kUnlimitedString = 67;
  static constexpr int32_t kUnlimitedCount = -2;

  CockpitGunSelect(Cockpit* cockpit, Iff& iff);
  ~CockpitGunSelect() override = default;

  void update(float dt) override;
  void draw() override;

  int32_t getSelectedKind() const { return selectedKind; }

 private:
  GunSystem* guns = nullptr;
  int32_t selectedKind = 0;
};
