// Decoy (object type 10): the chaff a missile system throws out behind its
// ship to draw missiles away. It flies in world list 2 at the velocity it
// was given less 10 units a second along the thrower's forward axis, rolls
// 0.049 radians every step, and destroys itself after 10 seconds of flight
// time (a missile that touches it destroys it sooner: the collision
// manager). It carries its thrower's pilot number as its shooter id.
//
// Its resources, the appearances "adecoy" (shown for throwers of side 11)
// and "cdecoy" and the material 7100, are loaded by install and released by
// remove (Missile::install and Missile::remove call them). A decoy without a
// thrower is a fatal report. Main thread only.
#pragma once

#include <cstdint>

#include "engine/engine/WatchPointer.h"
#include "game/flight/SpaceObject.h"

class Decoy : public SpaceObject {
 public:
  static constexpr const char* kAllianceAppearance = "adecoy";
  static constexpr const char* kOtherAppearance = "cdecoy";
  static constexpr int32_t kAllianceSide = 11;
  static constexpr uint32_t kMaterial = 7100;
  static constexpr float kLifetime = 10.0f;
  static constexpr float kFallBack = 10.0f;
  static constexpr float kRollPerStep = 0.049f;
  static constexpr float kSelfDestructDamage = 100000.0f;

  static void install();
  static void remove();
  static bool isInstalled();

  // The decoy of the thrower at its world transform moved by the offset in
  // that frame.
  Decoy(SpaceObject* thrower, float vx, float vy, float vz, float ox, float oy, float oz);
  // An empty decoy (no thrower, no timer).
  Decoy();
  ~Decoy() override;

  bool alter(float dt) override;

  SpaceObject* getOwner() const { return static_cast<SpaceObject*>(owner.get()); }
  const Timer& getLifeTimer() const { return life; }

 private:
  WatchPointer owner;
  Timer life;
};
