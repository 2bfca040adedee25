/*
 * Moves a rigid body step by step and packs its motion into a saved chunk. Forces and torques pile
 * up until integrate turns them into velocity and turn rates, moves the local transform and clears
 * them. save writes the packed motion and lets Object::save append to the same chunk; load goes
 * through readBody, which checks the data in local buffers before it changes the object.
 */
#include "game/flight/PhysicalObject.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine/engine/Iff.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/FloatToInt.h"
#include "engine/graphics/Xform.h"
#include "game/flight/FlightObjectType.h"

namespace {

constexpr uint32_t kPhysTag = iffTag("PHYS");
constexpr float kHalf = 0.5f;

const char* nameOf(const Object* object) { return object->getName() != nullptr ? object->getName() : "(unnamed)"; }

void putLe16(uint8_t* out, int16_t value) {
  const uint16_t bits = uint16_t(value);
  out[0] = uint8_t(bits);
  out[1] = uint8_t(bits >> 8);
}

int16_t getLe16(const uint8_t* in) { return int16_t(uint16_t(in[0] | (in[1] << 8))); }

float getLeFloat(const uint8_t* in) {
  const uint32_t bits = uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

PhysicalObject::PhysicalObject(int32_t type, Control* control) : Object(type, nullptr, control, 0) {}

PhysicalObject::~PhysicalObject() = default;

Object* PhysicalObject::asType(int32_t code) { return code == OBJECT_PHYSICAL ? this : Object::asType(code); }

// Rates are updated before the turn and velocity before the move, so a force added for this step
// already shows in it. Neither gain is scaled by dt: with mass 10 a force of 20 adds 2 to the
// velocity, and a dt of 0.5 then moves an undamped object, at rest before, by 1.
bool PhysicalObject::integrate(float dt) {
  const bool keep = Object::alter(dt);

  // Without inertia a torque turns nothing (the rates keep their values).
  if (inertia > 0.0f) {
    pitchAcceleration = torque.x / inertia;
    yawAcceleration = torque.y / inertia;
    rollAcceleration = torque.z / inertia;
  } else {
    pitchAcceleration = 0.0f;
    yawAcceleration = 0.0f;
    rollAcceleration = 0.0f;
  }
  pitchRate += pitchAcceleration;
  yawRate += yawAcceleration;
  rollRate += rollAcceleration;
  rotate(yawRate * dt, pitchRate * dt, rollRate * dt);

  if (mass > 0.0f) {
    acceleration = Vector(force.x / mass, force.y / mass, force.z / mass);
    velocity += acceleration;
  }
  if (damped) {
    // Squares are compared to spare the root: a speed of 0.2 gives 0.04, below 0.0625, and stops.
    // The drag applies once per call, whatever dt is.
    if (velocity.lengthSquared() >= kRestSpeedSquared) {
      velocity *= kDrag;
    } else {
      velocity = Vector::zero;
    }
  }

  // The velocity is in the parent's axes, so the translation moves directly.
  Xform& local = localTransform();
  local.m[3] += velocity.x * dt;
  local.m[7] += velocity.y * dt;
  local.m[11] += velocity.z * dt;
  updateWorldTransform();

  // Cleared last, or the next step would apply the same push again.
  force = Vector::zero;
  torque = Vector::zero;
  impulse = 0;
  return keep;
}

// Scaling by the ratio keeps an inertia set by hand in proportion: from the initial mass 10 and
// inertia 1, setMass(20) gives 2. A mass of 0 allows no ratio, so the radius is used instead: new
// mass 10 with radius 5 gives 0.4 * 10 * 25 = 100.
void PhysicalObject::setMass(float newMass) {
  if (mass <= 0.0f) {
    const float radius = getRadius();
    inertia = kSphereInertia * newMass * radius * radius;
  } else {
    inertia *= newMass / mass;
  }
  mass = newMass;
}

void PhysicalObject::clearForces() {
  force = Vector::zero;
  velocity = Vector::zero;
  acceleration = Vector::zero;
  torque = Vector::zero;
  pitchRate = pitchAcceleration = 0.0f;
  yawRate = yawAcceleration = 0.0f;
  rollRate = rollAcceleration = 0.0f;
}

// Time to change speed, times the mean speed. From 10 to 0 with force -20 and mass 10, the
// acceleration is -2, the time 5, the mean speed 5 and the distance 25.
float PhysicalObject::stoppingDistance(float from, float to, float force, float mass) {
  // No force (or no mass to push) never gets there.
  if (force == 0.0f || !(mass > 0.0f)) return FLT_MAX;
  return (to - from) / (force / mass) * (to + from) * kHalf;
}

float PhysicalObject::stoppingDistance(float from, float to, float force) const {
  return std::fabs(stoppingDistance(from, to, force, mass));
}

namespace {

// Negative when the torque turns away from the target. From rate 1 to 2 with torque 4 and inertia
// 2 the answer is 0.5.
float timeToRate(float target, float current, float torque, float inertia) {
  if (torque == 0.0f || !(inertia > 0.0f)) return FLT_MAX;
  return (target - current) / (torque / inertia);
}

}  // namespace

float PhysicalObject::timeToPitchRate(float targetRate, float torque) const {
  return timeToRate(targetRate, pitchRate, torque, inertia);
}

float PhysicalObject::timeToYawRate(float targetRate, float torque) const {
  return timeToRate(targetRate, yawRate, torque, inertia);
}

float PhysicalObject::timeToRollRate(float targetRate, float torque) const {
  return timeToRate(targetRate, rollRate, torque, inertia);
}

void PhysicalObject::addForce(const Vector& value) {
  force += value;
  impulse = 1;
}

void PhysicalObject::addTorque(const Vector& value) {
  torque += value;
  impulse = 1;
}

int16_t PhysicalObject::packValue(float value, float scale) {
  const float scaled = value * scale;
  // NaN fails both comparisons below and would reach the integer conversion, so it is caught
  // first.
  if (std::isnan(scaled)) return 0;
  // A velocity of 6000 scales to 36000, past the int16 range, and is stored as 32767; 2.5 scales
  // to 15.
  if (scaled >= float(kPackedLimit)) return int16_t(kPackedLimit);
  if (scaled <= float(-kPackedLimit)) return int16_t(-kPackedLimit);
  return int16_t(floatToInt(scaled));
}

// Yaw goes before pitch, and readPacked relies on the same order.
void PhysicalObject::writePacked(uint8_t out[kPackedBytes]) const {
  const int16_t values[6] = {packValue(velocity.x, kVelocityScale), packValue(velocity.y, kVelocityScale),
                             packValue(velocity.z, kVelocityScale), packValue(yawRate, kRateScale),
                             packValue(pitchRate, kRateScale),      packValue(rollRate, kRateScale)};
  for (int32_t i = 0; i < 6; ++i) putLe16(out + 2 * i, values[i]);
}

void PhysicalObject::readPacked(const uint8_t in[kPackedBytes]) {
  velocity = Vector(float(getLe16(in)) * kVelocityUnscale, float(getLe16(in + 2)) * kVelocityUnscale,
                    float(getLe16(in + 4)) * kVelocityUnscale);
  yawRate = float(getLe16(in + 6)) * kRateUnscale;
  pitchRate = float(getLe16(in + 8)) * kRateUnscale;
  rollRate = float(getLe16(in + 10)) * kRateUnscale;
}

bool PhysicalObject::isFinite(const float values[12]) {
  for (int32_t i = 0; i < 12; ++i) {
    if (!std::isfinite(values[i])) return false;
  }
  return true;
}

void PhysicalObject::save(Iff& iff, bool asChunk) {
  if (asChunk) iff.insertChunk(kPhysTag, nullptr, 0);
  uint8_t packed[kPackedBytes];
  writePacked(packed);
  iff.insertChunkData(packed, kPackedBytes);
  // The transform and the control's part.
  Object::save(iff, false);
}

bool PhysicalObject::readBody(Iff& iff, const char* method, const char* chunkName) {
  const int32_t left = iff.getChunkBytesLeft();
  if (left < kBodyBytes) {
    Fatal("%s (%s) - chunk %s holds %d bytes of the body, fewer than its %d\n", method, nameOf(this), chunkName, left,
          kBodyBytes);
    return false;
  }
  uint8_t body[kBodyBytes];
  iff.readBytes(kBodyBytes, body);
  float transform[12];
  for (int32_t i = 0; i < 12; ++i) transform[i] = getLeFloat(body + kPackedBytes + 4 * i);
  // Only the transform needs this test, since an int16 times a finite scale is always finite.
  if (!isFinite(transform)) {
    Fatal("%s (%s) - the transform in chunk %s is not finite\n", method, nameOf(this), chunkName);
    return false;
  }
  readPacked(body);
  std::memcpy(localTransform().m, transform, sizeof transform);
  updateWorldTransform();
  return true;
}

bool PhysicalObject::load(Iff& iff, bool asChunk) {
  if (asChunk && !iff.seek(kPhysTag, Iff::kChunkOnly | Iff::kEnter)) return false;
  const bool read = readBody(iff, "PhysicalObject::load", "PHYS");
  // Runs even when the body was refused, so the chunk entered by seek is left again.
  if (asChunk) iff.exitChunk();
  return read;
}
