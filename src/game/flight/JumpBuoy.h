// JumpBuoy (object type 33): a navigation buoy that turns slowly and keeps
// itself on station: pushed away, it steers back to its home position at
// no more than 53 units a second, changing its velocity by at most 120
// units a second each second, and comes to rest within 0.5 units of home.
// It takes no damage. Its look is the mesh "jumpbuoy" (which must exist).
// The sector loader makes buoys and adds them to the world; an inactive
// buoy leaves the world. Saved as CHUNK SBOY holding the space object's
// save. Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Vector.h"
#include "game/flight/SpaceObject.h"

class JumpBuoy : public SpaceObject {
 public:
  static constexpr const char* kAppearanceName = "jumpbuoy";
  static constexpr float kYawRate = 0.7853982f;  // a second
  static constexpr float kMaxSpeed = 53.0f;
  static constexpr float kAcceleration = 120.0f;
  static constexpr float kMass = 17000.0f;
  // Closer to home than this it only stops.
  static constexpr float kHomeRange = 0.5f;

  JumpBuoy();
  ~JumpBuoy() override;

  void beginFrame(float dt) override;
  bool inactiveAlter(float dt) override;
  bool alter(float dt) override;
  void save(Iff& iff, bool asChunk) override;
  bool load(Iff& iff, bool asChunk) override;
  void takeDamage(const Vector& hitPoint, const DamageRecord& record) override;

  void setHomePosition(const Vector& home) { homePosition = home; }
  const Vector& getHomePosition() const { return homePosition; }

 private:
  Vector homePosition;
  float spinYaw = kYawRate;
  float spinPitch = 0.0f;
  float spinRoll = 0.0f;
  float maxSpeed = kMaxSpeed;
  float acceleration = kAcceleration;
};
