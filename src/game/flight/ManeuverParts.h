// The two internal maneuvers that composite maneuvers push as their parts:
// the axis hold (fixed axis values for a time) and the turn (one axis until
// the ship has turned by an angle). Neither is ever applicable and neither
// is named by ship files; each runs on a data block that its stack level
// owns. A data block made by a composite has the afterburner flag 0; only
// the part's init sets it, when the wanted speed is beyond what the engines
// give (the speed is then kept squared, to compare with the squared
// velocity). Without engines no throttle is set and no afterburner used.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Xform.h"
#include "game/flight/Maneuver.h"

struct AxisHoldData {
  float duration = 0.0f;  // seconds
  float elapsed = 0.0f;
  float yaw = 0.0f;    // message 2
  float pitch = 0.0f;  // message 1
  float roll = 0.0f;   // message 3
  float afterburner = 0.0f;  // nonzero = on
  float axis4 = 0.0f;  // message 4
  float axis5 = 0.0f;  // message 5
  float speed = 0.0f;
};
static_assert(sizeof(AxisHoldData) == 36);

struct TurnData {
  // Which axis: 4 yaw, 2 pitch, 1 roll.
  static constexpr int32_t kRollAxis = 1;
  static constexpr int32_t kPitchAxis = 2;
  static constexpr int32_t kYawAxis = 4;

  int32_t axis = 0;
  float afterburner = 0.0f;
  float speed = 0.0f;
  // Radians; init replaces it by its sign (+1, or -1 for 0 and below).
  float angle = 0.0f;
  Xform goal;
};
static_assert(sizeof(TurnData) == 64);

// What both parts share: throttle and afterburner for a wanted speed.
class ManeuverPart : public Maneuver {
 public:
  using Maneuver::Maneuver;
  bool isApplicable(SpaceObject*, float, float, float, float) override { return false; }

 protected:
  // Message 8 with the fraction of the available speed (clamped to 0..1);
  // beyond the available speed the afterburner flag is set and the speed
  // squared. Without engines nothing is posted.
  void setThrottle(float& speed, float& afterburner) const;
  // Message 9 while the flag is set and the squared velocity is below the
  // (squared) speed.
  void burnIfSlow(float speed, float afterburner) const;
};

class AxisHoldManeuver : public ManeuverPart {
 public:
  using ManeuverPart::ManeuverPart;
  // Clears the aim point and the direct flag, sets the throttle.
  void init(SpaceObject* target, SteeringRecord* steering, void* data) override;
  // Posts the afterburner when it is due, then 2, 1, 3, 4, 5.
  bool update(float dt) override;

  AxisHoldData* getData() const { return data; }

 private:
  AxisHoldData* data = nullptr;
};

class TurnManeuver : public ManeuverPart {
 public:
  using ManeuverPart::ManeuverPart;
  // The goal: the owner's transform turned by the angle.
  void init(SpaceObject* target, SteeringRecord* steering, void* data) override;
  // Finished once the goal's angle seen from the ship has crossed zero
  // after having been on the turn's side.
  bool update(float dt) override;

  TurnData* getData() const { return data; }
  bool isStarted() const { return started != 0; }

 private:
  TurnData* data = nullptr;
  uint8_t started = 0;
};
