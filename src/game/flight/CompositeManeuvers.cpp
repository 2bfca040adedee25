/*
 * Turns a composite maneuver into a series of simple parts on the ship's maneuver stack. An update
 * checks that there is a stack, settles signs and axes, takes the composite off through clear or
 * popSelf, pushes turns and holds in the reverse of their flying order, and calls startTop for the
 * one pushed last. The code goes on reading list, owner, speed and steering after the composite
 * has left the stack, so popping must leave this object alive until update returns. The speed
 * comes from init, which therefore has to run before update.
 */
#include "game/flight/CompositeManeuvers.h"

#include <cmath>

#include "engine/engine/MemoryManager.h"
#include "engine/graphics/Object.h"
#include "game/flight/AIRules.h"
#include "game/flight/ManeuverParts.h"
#include "game/flight/ManeuverStack.h"
#include "game/flight/PoweredControl.h"
#include "game/flight/Ship.h"
#include "game/flight/SpaceObject.h"

namespace {

constexpr float kDegrees = 0.017453292f;
constexpr float kFullThrottle = 1.0f;
constexpr int32_t kYoyoBase = 2;
constexpr int32_t kYoyoExtra = 3;
constexpr float kYoyoFirstDegrees = 60.0f;
constexpr float kYoyoDegrees = 120.0f;
constexpr float kLoopDegrees = 180.0f;
constexpr float kBarrelRollSeconds = 3.0f;
constexpr float kRolloutSeconds = 1.0f;
constexpr float kSirenSeconds = 1.0f;

// +1 or -1 from a draw of 2. The draw yields 2 once in 32768; that counts
// as +1 (a magnitude other than 1 would make the turns three times longer).
float drawSign() { return aiRandom(2) != 0 ? 1.0f : -1.0f; }

}  // namespace

void CompositeManeuver::init(SpaceObject* newTarget, SteeringRecord* record, void* data) {
  Maneuver::init(newTarget, record, data);
  // Taken once, so later changes of the target's speed do not reach the parts. With a share of
  // 0.75, an available speed of 400 and a target at 300 it is the larger of 300 and 360.
  speed = referenceSpeed(speedShare);
}

float CompositeManeuver::aheadCosine(float x, float y, float z) {
  Vector v(x, y, z);
  // The design compared the raw forward component, so that nearly any
  // target beyond a unit ahead counted as ahead; the direction is meant.
  if (!v.normalize()) return 0.0f;
  // For a unit vector the forward component is the cosine of the angle off the nose: the point
  // (300, 0, 400) gives 0.8. The 0 returned for a point at the origin lies below kAheadCosine, so
  // such a target counts as not ahead.
  return v.z;
}

// A null target counts as having no parent, which leaves the decision in isApplicable to the
// cosine.
bool CompositeManeuver::hasParent(const SpaceObject* target) {
  return target != nullptr && target->getParent() != nullptr;
}

ManeuverStack* CompositeManeuver::stack() const {
  PoweredControl* powered = control();
  return powered != nullptr ? &powered->getManeuverStack() : nullptr;
}

bool CompositeManeuver::pushTurn(const char* partName, int32_t axis, float degrees) {
  ManeuverStack* levels = stack();
  if (levels == nullptr) return false;
  auto* part = new (MM_HERE) TurnManeuver(partName, owner);
  part->setList(list);
  auto* data = ManeuverStack::newData<TurnData>();
  data->axis = axis;
  data->speed = speed;
  // The data holds radians, and the sign gives the direction: -120 degrees becomes about -2.094.
  data->angle = degrees * kDegrees;
  // After a successful push the part and its data are left to the stack. If the push is refused
  // both are freed here, so callers have nothing to clean up.
  if (levels->push(part, data)) return true;
  delete part;
  ManeuverStack::freeData(data);
  return false;
}

bool CompositeManeuver::pushHold(const char* partName, float duration, float yaw, float pitch, float roll,
                                 float axis4, float axis5, float holdSpeed) {
  ManeuverStack* levels = stack();
  if (levels == nullptr) return false;
  auto* part = new (MM_HERE) AxisHoldManeuver(partName, owner);
  part->setList(list);
  auto* data = ManeuverStack::newData<AxisHoldData>();
  data->duration = duration;
  data->yaw = yaw;
  data->pitch = pitch;
  data->roll = roll;
  data->axis4 = axis4;
  data->axis5 = axis5;
  // A separate argument instead of the stored speed, because the short thrust flies at its own.
  data->speed = holdSpeed;
  if (levels->push(part, data)) return true;
  delete part;
  ManeuverStack::freeData(data);
  return false;
}

void CompositeManeuver::startTop() {
  ManeuverStack* levels = stack();
  if (levels == nullptr || levels->topData() == nullptr) return;
  // Just the top part is initialised here; the parts below it are only pushed.
  levels->topManeuver()->init(nullptr, steering, levels->topData());
}

void CompositeManeuver::popSelf() {
  ManeuverStack* levels = stack();
  // The check keeps a maneuver that belongs to someone else from being popped when this one is not
  // on top.
  if (levels != nullptr && levels->topManeuver() == this) levels->pop();
}

bool BehindManeuver::isApplicable(SpaceObject* t, float, float x, float y, float z) {
  // The limit itself is included here and in AvoidManeuver, so a cosine of exactly kAheadCosine
  // passes both tests.
  return !hasParent(t) && aheadCosine(x, y, z) <= kAheadCosine;
}

bool YoyoManeuver::update(float) {
  if (stack() == nullptr) return true;
  post(kMessageThrottleSet, kFullThrottle);
  // Draws of 0, 1 and 2 give 2, 3 and 4 long turns.
  const int32_t n = kYoyoBase + aiRandom(kYoyoExtra);
  const float s = drawSign();
  const int32_t axis = aiRandom(2) != 0 ? TurnData::kPitchAxis : TurnData::kYawAxis;
  replace(n, s, axis);
  return false;
}

void YoyoManeuver::replace(int32_t n, float s, int32_t axis) {
  ManeuverStack* levels = stack();
  if (levels == nullptr) return;
  levels->clear();
  // Pushed first, so flown last. With n = 2 and s = 1 the pushes are +60, -120, +120 and the ship
  // flies +120, -120, +60.
  pushTurn("Yoyo", axis, s * kYoyoFirstDegrees);
  float sign = -s;
  for (int32_t i = 0; i < n; ++i) {
    pushTurn("Yoyo", axis, sign * kYoyoDegrees);
    sign = -sign;
  }
  startTop();
}

bool BarrelRollManeuver::update(float) {
  if (stack() == nullptr) return true;
  post(kMessageThrottleSet, kFullThrottle);
  replace(drawSign());
  return false;
}

void BarrelRollManeuver::replace(float s) {
  ManeuverStack* levels = stack();
  if (levels == nullptr) return;
  levels->clear();
  // Roll and axis 4 get opposite signs, and this single hold is the whole maneuver.
  pushHold("BarrelRoll", kBarrelRollSeconds, 0.0f, 0.0f, s, -s, 0.0f, speed);
  startTop();
}

bool LoopManeuver::update(float) {
  if (stack() == nullptr) return true;
  post(kMessageThrottleSet, kFullThrottle);
  replace(drawSign());
  return false;
}

void LoopManeuver::replace(float s) {
  ManeuverStack* levels = stack();
  if (levels == nullptr) return;
  levels->clear();
  pushTurn("Loop180", TurnData::kPitchAxis, s * kLoopDegrees);
  // The same sign as the first, so that the two half turns add up to 360 degrees instead of
  // cancelling out.
  pushTurn("Loop180", TurnData::kPitchAxis, s * kLoopDegrees);
  startTop();
}

bool AvoidManeuver::isApplicable(SpaceObject* t, float, float x, float y, float z) {
  return !hasParent(t) && aheadCosine(x, y, z) >= kAheadCosine;
}

bool AvoidManeuver::pushShortThrust() {
  // Must be pushed before the other parts of an avoid to be flown after them.
  return pushHold("ShortThrust", kThrustSeconds, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, kThrustSpeed);
}

bool YawAvoidManeuver::update(float) {
  SpaceObject* t = getTarget();
  if (t == nullptr || stack() == nullptr) return true;
  const Vector v = localCenter(owner, t);
  const float s = v.x < 0.0f ? 1.0f : -1.0f;
  // Pops only this maneuver, where the yoyo clears the stack: what lies beneath stays for later.
  popSelf();
  pushShortThrust();
  pushTurn("YawAwayAvoid", TurnData::kYawAxis, s * kTurnDegrees);
  startTop();
  return false;
}

bool PitchAvoidManeuver::update(float) {
  SpaceObject* t = getTarget();
  if (t == nullptr || stack() == nullptr) return true;
  const Vector v = localCenter(owner, t);
  // The signs run opposite to those of the yaw avoid. A target level with the ship (y = 0) takes
  // the +40 turn.
  const float s = v.y < 0.0f ? -1.0f : 1.0f;
  popSelf();
  pushShortThrust();
  pushTurn("PitchAwayAvoid", TurnData::kPitchAxis, s * kTurnDegrees);
  startTop();
  return false;
}

bool RolloutAvoidManeuver::update(float) {
  if (getTarget() == nullptr || stack() == nullptr) return true;
  replace(drawSign());
  return false;
}

void RolloutAvoidManeuver::replace(float s) {
  popSelf();
  pushShortThrust();
  pushTurn("RolloutPitchAwayAvoid", TurnData::kPitchAxis, s * kTurnDegrees);
  // Pushed last, so the roll comes before the pitch turn.
  pushHold("RolloutAwayAvoid", kRolloutSeconds, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, speed);
  startTop();
}

bool SirenAvoidManeuver::update(float) {
  SpaceObject* t = getTarget();
  if (t == nullptr || stack() == nullptr) return true;
  // Drawn before replace, which is thus fully determined by its arguments.
  const bool coinToss = aiRandom(2) == 0;
  replace(coinToss, localCenter(owner, t));
  return false;
}

void SirenAvoidManeuver::replace(bool coinToss, const Vector& v) {
  float axis4 = 0.0f;
  float axis5 = 0.0f;
  // One axis at most is set. Heads with y = -5 gives axis 5 = 1; tails with x = -5 gives axis 4 =
  // 1.
  if (coinToss) {
    axis5 = v.y < 0.0f ? 1.0f : -1.0f;
  } else if (v.x < 0.0f) {
    axis4 = 1.0f;
  } else {
    // Axis 5 here, not 4: the pilots' known habit.
    axis5 = -1.0f;
  }
  popSelf();
  pushHold("SirenAvoid", kSirenSeconds, 0.0f, 0.0f, 0.0f, axis4, axis5, speed);
  startTop();
}
