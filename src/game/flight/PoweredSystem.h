// PoweredSystem: the base of every ship system (engines, shields, guns,
// missiles, repair). A system stores energy in a level, up to its capacity,
// that recharges from its share of the power plant through a curve through
// three points: rate(x) = a0 + a1 x + a2 x^2 with rate(0), rate(1/3) and
// rate(1) as given. Its integrity (maximum 100, start 10, minimum 0 unless
// a file says otherwise) drops with damage and rises with repair; a system
// whose maximum integrity is 0 counts as destroyed.
//
// Each world step the plant charges every system, then each system updates;
// in the owner's own update controlStep reads the owner control's messages.
// The system file's first chunk (any tag) holds six floats: maximum and
// minimum integrity, capacity, and the rates at power 1, 1/3 and 0.
// Main thread only.
#pragma once

#include <cstdint>

class Iff;
class PoweredObject;

enum SystemType : int32_t {
  SYSTEM_REPAIR = 0,
  SYSTEM_ENGINES = 1,
  SYSTEM_SHIELDS = 2,
  SYSTEM_GUNS = 3,
  SYSTEM_MISSILES = 4,
  // A system built without a type; also the plant in the repair list.
  SYSTEM_UNTYPED = 6,
};

class PoweredSystem {
 public:
  static constexpr float kDefaultMaxIntegrity = 100.0f;
  static constexpr float kDefaultIntegrity = 10.0f;
  static constexpr float kDefaultMinIntegrity = 0.0f;
  static constexpr int32_t kFileFloats = 6;

  PoweredSystem() = default;
  // Enters the next chunk, reads its six floats and leaves it.
  explicit PoweredSystem(Iff& iff);

  // Takes energy for a step at a fraction of the plant's power (the base
  // takes none).
  virtual void charge(float dt, float power);
  virtual ~PoweredSystem() = default;
  virtual void update(float dt);
  // Reads the owner control's first message queue.
  virtual void controlStep(float dt);
  virtual void save(Iff& iff);
  virtual void load(Iff& iff);

  PoweredSystem(const PoweredSystem&) = delete;
  PoweredSystem& operator=(const PoweredSystem&) = delete;

  // Type, capacity (the level takes it too) and the curve's three points.
  void setCurve(SystemType systemType, float newCapacity, float rateAt0, float rateAtThird, float rateAt1);
  void recomputeCurve();
  float rate(float x) const { return a0 + a1 * x + a2 * x * x; }

  // The amount when the level holds it (taken), else nothing (0).
  float draw(float amount);
  // min(amount, level), taken.
  float drawUpTo(float amount);
  // Integrity down, kept within [minimum, maximum].
  void damage(float amount);
  // Integrity up, at most the maximum.
  void repair(float amount);
  // Integrity as a fraction of its maximum; 0 when the maximum is 0 or
  // below (destroyed).
  float integrityFraction() const;

  PoweredObject* owner = nullptr;
  SystemType type = SYSTEM_UNTYPED;
  float level = 0.0f;
  float capacity = 0.0f;
  float rateAtZero = 0.0f;
  float rateAtThird = 0.0f;
  float rateAtOne = 0.0f;
  float a2 = 0.0f;
  float a1 = 0.0f;
  float a0 = 0.0f;
  float maxIntegrity = kDefaultMaxIntegrity;
  float integrity = kDefaultIntegrity;
  float minIntegrity = kDefaultMinIntegrity;

 protected:
  // Adds an amount to the level, at most the capacity.
  void fill(float amount);
};
