// TurretPlatform (object type 33): a jump buoy that carries one gun turret
// of bullet type 10, a fixed mount without barrel that fires all round at
// the nearest living hostile in range. The platform picks its turret's
// target every step (it has only the one turret to take turns with). A
// turret whose hit points fall to 0 or below is dropped and deleted at the
// platform's next step; the platform flies on without it.
//
// Unlike a plain buoy its damage operation is the space object's (whether it
// takes damage is the vulnerable flag, clear as for every buoy until a script
// sets it). Saved as CHUNK TBOY holding the buoy's state. Main thread only.
#pragma once

#include <cstdint>

#include "game/flight/JumpBuoy.h"

class Turret;

class TurretPlatform : public JumpBuoy {
 public:
  static constexpr int32_t kBulletType = 10;

  TurretPlatform();
  ~TurretPlatform() override;

  void beginFrame(float dt) override;
  bool inactiveAlter(float dt) override;
  // Drops a dead turret, lets a live one choose its target, then the buoy's
  // way home.
  bool alter(float dt) override;
  void save(Iff& iff, bool asChunk) override;
  bool load(Iff& iff, bool asChunk) override;
  void takeDamage(const Vector& hitPoint, const DamageRecord& record) override;

  // The turret, or null once it died.
  Turret* getTurret() const { return turret; }

 private:
  Turret* turret = nullptr;
};
