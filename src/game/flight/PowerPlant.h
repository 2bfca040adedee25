// PowerPlant: a powered object's generator. Its output (at most its
// maximum) is split among up to ten systems by shares that always add up to
// 1 over the systems that take part: the first system added gets 1.0, every
// later one 0 until shares are set. A fixed system keeps its share when
// another share changes. Each step update charges every system with its
// share times the output's ratio to the maximum.
//
// setShare takes what a system gains from the other non-fixed systems (in
// proportion to their shares, or evenly when they have none) and gives what
// it loses back the same way; a system can take no more than the others
// have. A system that is not one of the plant's, a plant of one system, or
// one whose other systems are all fixed, changes nothing; a plant whose
// maximum is 0 charges nothing. Main thread only.
#pragma once

#include <cstdint>

class Iff;
class PoweredSystem;

class PowerPlant {
 public:
  static constexpr int32_t kMaxSystems = 10;

  // Maximum and output 1.0, rate 0, no systems.
  PowerPlant();
  // Two floats of the entered chunk: the maximum (the output takes it too)
  // and the rate.
  explicit PowerPlant(Iff& iff);
  PowerPlant(const PowerPlant&) = delete;
  PowerPlant& operator=(const PowerPlant&) = delete;

  // Both outputs and the rate; ratio 1; no systems.
  void reset(float maximum, float newRate);
  // False (nothing added) when ten systems are in.
  bool addSystem(PoweredSystem* system);
  // Its index; the count when it is not in the plant.
  int32_t fixSystem(PoweredSystem* system);
  void setShare(PoweredSystem* system, float share);
  // 0 for a system that is not in the plant.
  float getShare(PoweredSystem* system) const;
  void addShare(PoweredSystem* system, float delta);
  // Output up by the amount, at most the maximum.
  void restore(float amount);
  void update(float dt);

  // The system's index in the plant, or -1.
  int32_t indexOf(const PoweredSystem* system) const;
  int32_t getCount() const { return count; }
  PoweredSystem* getSystem(int32_t i) const { return i >= 0 && i < count ? systems[i] : nullptr; }
  bool isFixed(int32_t i) const { return i >= 0 && i < count && fixed[i] != 0; }

  float maxOutput = 1.0f;
  float output = 1.0f;
  float rate = 0.0f;
  float ratio = 1.0f;
  int32_t enginesIndex = -1;
  int32_t gunsIndex = -1;
  int32_t shieldsIndex = -1;

 private:
  int32_t count = 0;
  int32_t fixed[kMaxSystems] = {};
  float shares[kMaxSystems] = {};
  PoweredSystem* systems[kMaxSystems] = {};
};
