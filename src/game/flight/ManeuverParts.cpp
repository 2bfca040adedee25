/*
 * Flies the two building blocks of composite maneuvers by posting axis messages step after step
 * until a time has run out or an angle has been turned. init binds the data block and converts its
 * wanted speed through setThrottle; update then works with the converted values. init therefore
 * has to come before update, and once per block, since a second run would square the speed again
 * and take the sign for an angle.
 */
#include "game/flight/ManeuverParts.h"

#include <algorithm>
#include <cmath>

#include "game/flight/Ship.h"

void ManeuverPart::setThrottle(float& speed, float& afterburner) const {
  const float available = availableSpeed();
  // No engines, no speed to share out: the throttle stays as it is.
  if (!(available > 0.0f)) return;
  // With 200 available, a wanted speed of 300 gives 1.5: the flag is set, speed becomes 90000 and
  // the throttle is posted as 1. A wanted 150 gives 0.75 and leaves speed and flag alone.
  const float fraction = speed / available;
  if (fraction > 1.0f) {
    afterburner = 1.0f;
    speed = speed * speed;
  }
  post(kMessageThrottleSet, std::clamp(fraction, 0.0f, 1.0f));
}

void ManeuverPart::burnIfSlow(float speed, float afterburner) const {
  if (afterburner == 0.0f || owner == nullptr) return;
  if (owner->getVelocity().lengthSquared() < speed) post(kMessageAfterburner, 1.0f);
}

void AxisHoldManeuver::init(SpaceObject* newTarget, SteeringRecord* record, void* block) {
  Maneuver::init(newTarget, record, block);
  data = static_cast<AxisHoldData*>(block);
  SteeringRecord& r = this->record();
  r.aimPoint = Vector::zero;
  r.direct = 0;
  if (data != nullptr) setThrottle(data->speed, data->afterburner);
}

bool AxisHoldManeuver::update(float dt) {
  if (data == nullptr) return true;
  data->elapsed += dt;
  if (data->elapsed >= data->duration) {
    // The overshoot is kept: with a duration of 1.0, reaching 1.03 leaves 0.03 in the block. The
    // finishing step posts no axis values.
    data->elapsed -= data->duration;
    return true;
  }
  burnIfSlow(data->speed, data->afterburner);
  post(kMessageYaw, data->yaw);
  post(kMessagePitch, data->pitch);
  post(kMessageRoll, data->roll);
  post(kMessageAxis4, data->axis4);
  post(kMessageAxis5, data->axis5);
  return false;
}

void TurnManeuver::init(SpaceObject* newTarget, SteeringRecord* record, void* block) {
  Maneuver::init(newTarget, record, block);
  data = static_cast<TurnData*>(block);
  started = 0;
  if (data == nullptr) return;
  data->goal = owner != nullptr ? owner->getWorld() : Xform::identity;
  if ((data->axis & TurnData::kYawAxis) != 0) {
    data->goal.rotateY(data->angle);
  } else if ((data->axis & TurnData::kPitchAxis) != 0) {
    data->goal.rotateX(data->angle);
  } else if ((data->axis & TurnData::kRollAxis) != 0) {
    data->goal.rotateZ(data->angle);
  }
  // From here on only the direction of the turn counts; a turn of 0 turns
  // the negative way.
  data->angle = data->angle > 0.0f ? 1.0f : -1.0f;
  setThrottle(data->speed, data->afterburner);
}

bool TurnManeuver::update(float) {
  if (data == nullptr || owner == nullptr) return true;
  const float sign = data->angle;
  float t = 0.0f;
  const Xform& goal = data->goal;
  if ((data->axis & (TurnData::kYawAxis | TurnData::kPitchAxis)) != 0) {
    const bool yaw = (data->axis & TurnData::kYawAxis) != 0;
    post(yaw ? kMessageYaw : kMessagePitch, sign);
    Vector forward;
    owner->getWorld().inverseRotateVector(Vector(goal.m[2], goal.m[6], goal.m[10]), forward);
    t = yaw ? forward.heading() : forward.pitch();
  } else {
    if ((data->axis & TurnData::kRollAxis) != 0) post(kMessageRoll, sign);
    Vector up;
    owner->getWorld().inverseRotateVector(Vector(goal.m[1], goal.m[5], goal.m[9]), up);
    t = -std::atan2(up.x, up.y);
  }
  burnIfSlow(data->speed, data->afterburner);
  // The started flag makes turns beyond half a circle work. A positive turn of 270 degrees begins
  // with the goal at -90, so started stays 0 until less than 180 degrees remain and t turns
  // positive; the next t of 0 or below ends the turn.
  if (sign > 0.0f) {
    if (started != 0 && t <= 0.0f) return true;
    started = t >= 0.0f ? 1 : 0;
  } else {
    if (started != 0 && t >= 0.0f) return true;
    started = t <= 0.0f ? 1 : 0;
  }
  return false;
}
