// PhysicalObject: the rigid body between the scene object and the space
// object: mass and one moment of inertia for all three axes, linear and
// angular velocity, and the force and torque that controls, engines,
// collisions and weapons add during a world step. Forces are impulses per
// step: integrate adds force / mass to the velocity once, without the step
// length, and clears them, so whatever was added before the object's update
// is applied exactly once.
//
// A mass of 0 or below leaves the velocity alone; an inertia of 0 or below
// leaves the turn rates alone (no division by either). Asking how long a
// turn or a stop takes under a zero torque or force answers the largest
// float.
//
// Chunk PHYS (save and load): the velocity times 6 and the yaw, pitch and
// roll rates times 5000 as int16 (truncated, clamped to +-32767), then the
// 48-byte local transform, then the control's part. Saved data is untrusted:
// a body shorter than its 60 bytes, or a transform that is not finite, is a
// fatal report "PhysicalObject::load (name) - ..." and nothing is applied.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Object.h"
#include "engine/graphics/Vector.h"

class PhysicalObject : public Object {
 public:
  static constexpr float kInitialMass = 10.0f;
  static constexpr float kInitialInertia = 1.0f;
  // Inertia of a solid sphere, 0.4 m r^2, taken when the mass was 0.
  static constexpr float kSphereInertia = 0.4f;
  static constexpr float kDrag = 0.99f;
  // A damped object slower than 0.25 comes to rest.
  static constexpr float kRestSpeedSquared = 0.0625f;
  static constexpr float kVelocityScale = 6.0f;
  static constexpr float kVelocityUnscale = 0.16666667f;
  static constexpr float kRateScale = 5000.0f;
  static constexpr float kRateUnscale = 0.0002f;
  static constexpr int32_t kPackedLimit = 32767;
  // The six int16 values, and the whole body before the control's part.
  static constexpr int32_t kPackedBytes = 12;
  static constexpr int32_t kTransformBytes = 48;
  static constexpr int32_t kBodyBytes = kPackedBytes + kTransformBytes;

  // The control must be null for the flight classes (bound later).
  PhysicalObject(int32_t type, Control* control);
  // Abstract: only the flight classes are made.
  ~PhysicalObject() override = 0;

  // This object for code 15, else Object's answer.
  Object* asType(int32_t code) override;
  // The integration takes the place of the scene object's update.
  bool alter(float dt) override { return integrate(dt); }
  // Chunk PHYS (its header only when asked for a chunk).
  void save(Iff& iff, bool asChunk) override;
  // With asChunk, seeks "PHYS" (false when there is none); else reads the
  // body from the entered chunk.
  bool load(Iff& iff, bool asChunk) override;

  // Object::alter, the turn by the rates, the move by the velocity; forces
  // and torques cleared. Answers Object::alter's answer.
  bool integrate(float dt);

  // When the mass was 0 or below, inertia := 0.4 m r^2 with the
  // appearance's radius; otherwise the inertia scales with the mass.
  void setMass(float newMass);
  // Force, velocity, acceleration, torque, rates and accelerations to 0.
  void clearForces();
  // |(to - from) / (force / mass) * (to + from) / 2|.
  float stoppingDistance(float from, float to, float force) const;
  // The same with a given mass, keeping the sign.
  static float stoppingDistance(float from, float to, float force, float mass);
  // (target rate - current rate) / (torque / inertia).
  float timeToPitchRate(float targetRate, float torque) const;
  float timeToYawRate(float targetRate, float torque) const;
  float timeToRollRate(float targetRate, float torque) const;

  // Impulses of this step, in world axes (force) and about x, y, z (torque).
  void addForce(const Vector& impulse);
  void addTorque(const Vector& impulse);

  // Int16 of value * scale, truncated toward zero and clamped to +-32767.
  static int16_t packValue(float value, float scale);
  // The six packed values, little-endian, in the order of chunk PHYS.
  void writePacked(uint8_t out[kPackedBytes]) const;
  void readPacked(const uint8_t in[kPackedBytes]);
  // Whether all twelve numbers of a transform are finite.
  static bool isFinite(const float values[12]);

  float getMass() const { return mass; }
  float getInertia() const { return inertia; }
  void setInertia(float value) { inertia = value; }
  bool isDamped() const { return damped != 0; }
  void setDamped(bool value) { damped = value ? 1 : 0; }
  bool hasImpulse() const { return impulse != 0; }
  const Vector& getForce() const { return force; }
  const Vector& getTorque() const { return torque; }
  const Vector& getVelocity() const { return velocity; }
  void setVelocity(const Vector& value) { velocity = value; }
  const Vector& getAcceleration() const { return acceleration; }
  float getPitchRate() const { return pitchRate; }
  float getYawRate() const { return yawRate; }
  float getRollRate() const { return rollRate; }
  void setRates(float yaw, float pitch, float roll) {
    yawRate = yaw;
    pitchRate = pitch;
    rollRate = roll;
  }
  float getPitchAcceleration() const { return pitchAcceleration; }
  float getYawAcceleration() const { return yawAcceleration; }
  float getRollAcceleration() const { return rollAcceleration; }

 protected:
  // Reads what a PHYS body holds from the entered chunk at its read
  // position: the packed values and the transform; checked first (the
  // method names the class and operation in the reports). False, with
  // nothing applied, after a fatal report.
  bool readBody(Iff& iff, const char* method, const char* chunkName);

 private:
  uint8_t impulse = 0;
  uint8_t damped = 0;
  float mass = kInitialMass;
  float inertia = kInitialInertia;
  Vector force;
  Vector velocity;
  Vector acceleration;
  Vector torque;
  float pitchRate = 0.0f;
  float pitchAcceleration = 0.0f;
  float yawRate = 0.0f;
  float yawAcceleration = 0.0f;
  float rollRate = 0.0f;
  float rollAcceleration = 0.0f;
};
