// Armor: a ship's second layer of protection, four sides (front, rear, left,
// right) each with a maximum and a current value, taking what the shields
// let through before the hull does. A hit on a side also damages the first
// system listed for that side. Not a powered system: nothing recharges it in
// flight; only the setters and loading restore it.
//
// FORM ARMR (the Iff inside it): the first chunk (any tag) holds four floats,
// front, rear, left, right; then chunks FRON, REAR, LEFT, RIGH, each an int32
// system type whose system (the owner's getSystem) is listed for that side.
// Untrusted: a fourth system on one side is fatal ("Armor::Armor too many
// front systems" and so on); values that are negative or not finite and
// other tags are fatal reports "Armor::Armor - (DB) ...".
// Saved state: four bytes, current x 255 / maximum per side.
// Main thread only.
#pragma once

#include <cstdint>

class Iff;
class PoweredObject;
class PoweredSystem;
class Vector;

class Armor {
 public:
  enum Side : int32_t { kFront = 0, kRear = 1, kLeft = 2, kRight = 3, kSideCount = 4 };
  static constexpr int32_t kMaxSystems = 3;
  static constexpr int32_t kSaveBytes = 4;
  static constexpr int32_t kSampleLow = 17;
  static constexpr int32_t kSampleMiddle = 18;
  static constexpr int32_t kSampleHigh = 19;
  static constexpr float kHighFraction = 0.66f;
  static constexpr float kMiddleFraction = 0.33f;
  static constexpr float kByteUnscale = 0.003921569f;

  // No armour: every value 0.
  Armor() = default;
  Armor(Iff& iff, PoweredObject* owner);
  ~Armor() = default;
  Armor(const Armor&) = delete;
  Armor& operator=(const Armor&) = delete;

  // The side a hit from that direction (ship's frame) lands on.
  static Side sideOf(const Vector& direction);
  // The part of the amount the side did not stop.
  float absorb(float amount, const Vector& direction);

  void setFrontMax(float value) { setMax(kFront, value); }
  void setRearMax(float value) { setMax(kRear, value); }
  void setLeftMax(float value) { setMax(kLeft, value); }
  void setRightMax(float value) { setMax(kRight, value); }
  void setFront(float value) { setCurrent(kFront, value); }
  void setRear(float value) { setCurrent(kRear, value); }
  void setLeft(float value) { setCurrent(kLeft, value); }
  void setRight(float value) { setCurrent(kRight, value); }
  float getFrontMax() const { return sides[kFront].maximum; }
  float getFront() const { return sides[kFront].current; }
  float getRearMax() const { return sides[kRear].maximum; }
  float getRear() const { return sides[kRear].current; }
  float getLeftMax() const { return sides[kLeft].maximum; }
  float getLeft() const { return sides[kLeft].current; }
  float getRightMax() const { return sides[kRight].maximum; }
  float getRight() const { return sides[kRight].current; }
  // Sum of the current values over sum of the maximums; 0 without armour.
  float getFraction() const;
  float getTotalMax() const;
  float getTotal() const;

  void save(Iff& iff) const;
  void load(Iff& iff);

  int32_t getSystemCount(Side side) const { return systemCounts[side]; }
  PoweredSystem* getSystem(Side side, int32_t i) const { return systems[side][i]; }

 private:
  struct Value {
    float maximum = 0.0f;
    float current = 0.0f;
  };
  void setMax(Side side, float value);
  void setCurrent(Side side, float value);

  PoweredObject* owner = nullptr;
  Value sides[kSideCount];
  int32_t systemCounts[kSideCount] = {};
  PoweredSystem* systems[kSideCount][kMaxSystems] = {};
};
