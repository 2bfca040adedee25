/*
 * Keeps a ship's shield as a front and a rear pool that share one total capacity. Charging gathers
 * energy in the base level, update moves it into the pools, and absorb takes hits from the pool
 * facing them. The two pool capacities add up to the total and each pool level stays within its
 * capacity; setBalance and load both keep to this.
 */
#include "game/flight/ShieldSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Vector.h"
#include "game/flight/PoweredObject.h"
#include "game/flight/ShieldEffect.h"
#include "game/flight/ShipHooks.h"

namespace {

constexpr int32_t kLocationRoom = 256;
constexpr int32_t kNameRoom = 256;
constexpr float kHalf = 0.5f;
// Capacities that add up to the total within this share of it are whole.
constexpr float kSumTolerance = 1e-4f;

void failAt(const Iff& iff, const char* method, const char* what) {
  char location[kLocationRoom];
  Fatal("ShieldSystem::%s - (DB) %s (%s)", method, what, iff.describeLocation(location, kLocationRoom));
}

}  // namespace

// The base constructor reads the first chunk, so the level chunk and then the effect chunk must
// follow in that order.
ShieldSystem::ShieldSystem(PoweredObject* newOwner, Iff& iff) : PoweredSystem(iff) {
  owner = newOwner;
  type = SYSTEM_SHIELDS;
  if (!iff.enterChunk()) {
    failAt(iff, "ShieldSystem", "the level chunk is missing");
    return;
  }
  const float front = iff.readFloat();
  const float rear = iff.readFloat();
  // The third float is read and dropped.
  iff.readFloat();
  iff.exitChunk();
  if (!std::isfinite(front) || !std::isfinite(rear) || front < 0.0f || rear < 0.0f) {
    failAt(iff, "ShieldSystem", "shield levels that are negative or not finite");
    return;
  }
  totalCapacity = front + rear;
  // Front 60 and rear 40 give a balance of 0.6. An empty shield takes 0 to avoid dividing by zero.
  balance = totalCapacity > 0.0f ? front / totalCapacity : 0.0f;
  // The capacities follow the balance the levels give, so each pool holds
  // what the file put in it.
  frontCapacity = totalCapacity * balance;
  rearCapacity = totalCapacity - frontCapacity;
  frontLevel = front;
  rearLevel = rear;

  if (!iff.enterChunk()) {
    failAt(iff, "ShieldSystem", "the effect chunk is missing");
    return;
  }
  char name[kNameRoom];
  if (iff.readString(name, kNameRoom) == nullptr) return;
  float size = iff.readFloat();
  iff.exitChunk();
  if (!std::isfinite(size)) {
    failAt(iff, "ShieldSystem", "an effect size that is not finite");
    return;
  }
  // The effect is never smaller than the owner's radius plus the margin, whatever size the file
  // gives.
  if (owner != nullptr) size = std::max(size, owner->getRadius() + kEffectMargin);
  if (std::strcmp(name, kNoEffect) != 0) effect = new (MM_HERE) ShieldEffect(name, size, owner);
}

ShieldSystem::~ShieldSystem() {
  delete effect;
  effect = nullptr;
}

// Scaled by the step length, unlike RepairSystem's charge.
void ShieldSystem::charge(float dt, float power) { fill(rate(power) * dt); }

void ShieldSystem::update(float) {
  // Without integrity the pools gain nothing and the energy stays in the level.
  if (integrity <= 0.0f) return;
  const float energy = level;
  level = 0.0f;
  // Half goes to each pool, and what one can't hold goes to the other. With front 50 of 60, rear
  // 39 of 40 and energy 10, the front reaches 55, the rear fills at 40 and its spare 4 lifts the
  // front to 59. Anything beyond both capacities is lost.
  frontLevel += energy * kHalf;
  float rest = energy - energy * kHalf;
  if (frontLevel > frontCapacity) {
    rest += frontLevel - frontCapacity;
    frontLevel = frontCapacity;
  }
  rearLevel += rest;
  float overflow = 0.0f;
  if (rearLevel > rearCapacity) {
    overflow = rearLevel - rearCapacity;
    rearLevel = rearCapacity;
  }
  if (overflow > 0.0f) frontLevel = std::min(frontLevel + overflow, frontCapacity);
}

// Returns what the pool couldn't take: a hit of 30 on a pool of 20 empties it and returns 10. A
// negative amount refills the pool, and any excess comes back negative: -10 on 55 of 60 returns
// -5. A direction with z of exactly 0 counts as rear.
float ShieldSystem::absorb(float amount, const Vector& direction) {
  const bool front = direction.z > 0.0f;
  float& pool = front ? frontLevel : rearLevel;
  const float poolCapacity = front ? frontCapacity : rearCapacity;
  pool -= amount;
  float passed = 0.0f;
  if (pool < 0.0f) {
    passed = -pool;
    pool = 0.0f;
  } else if (pool > poolCapacity) {
    passed = poolCapacity - pool;
    pool = poolCapacity;
  }
  // Sound and flash appear only when the pool took the whole amount, even if that left it at
  // exactly 0.
  if (passed != 0.0f) return passed;
  const float fraction = poolCapacity > 0.0f ? pool / poolCapacity : 0.0f;
  const int32_t sample = fraction > kHighFraction ? kSampleHigh : fraction > kMiddleFraction ? kSampleMiddle : kSampleLow;
  ShipHooks::playHitSound(sample, owner);
  showHit(direction);
  return 0.0f;
}

// Moves capacity between the pools and carries along energy that no longer fits. With a total of
// 100, going from 0.6 to 0.3 with levels 50 and 20 leaves 30 in front and 40 behind. The growing
// pool gains as much room as the other loses, so it can't overflow.
void ShieldSystem::setBalance(float ratio) {
  const float r = std::clamp(ratio, 0.0f, 1.0f);
  const float front = r * totalCapacity;
  const float rear = totalCapacity - front;
  if (r < balance) {
    if (frontLevel > front) {
      rearLevel += frontLevel - front;
      frontLevel = front;
    }
  } else if (rearLevel > rear) {
    frontLevel += rearLevel - rear;
    rearLevel = rear;
  }
  frontCapacity = front;
  rearCapacity = rear;
  balance = r;
}

void ShieldSystem::showHit(const Vector& direction) {
  if (effect != nullptr) effect->show(direction);
}

void ShieldSystem::save(Iff& iff) {
  const float values[6] = {frontCapacity, rearCapacity, totalCapacity, frontLevel, rearLevel, balance};
  uint8_t bytes[kSaveBytes];
  for (int32_t i = 0; i < 6; ++i) {
    uint32_t bits;
    std::memcpy(&bits, &values[i], sizeof bits);
    // Lowest byte first, whatever the machine's own byte order.
    for (int32_t b = 0; b < 4; ++b) bytes[i * 4 + b] = uint8_t(bits >> (8 * b));
  }
  iff.insertChunkData(bytes, kSaveBytes);
}

// Reads from the current chunk in the order save wrote. The values are checked in locals first, so
// a rejected state leaves the shield's fields unchanged.
void ShieldSystem::load(Iff& iff) {
  if (iff.getChunkBytesLeft() < kSaveBytes) {
    failAt(iff, "load", "fewer than 24 bytes of shield state");
    return;
  }
  float values[6];
  for (float& value : values) value = iff.readFloat();
  for (float value : values) {
    if (!std::isfinite(value) || value < 0.0f) {
      failAt(iff, "load", "a shield value that is negative or not finite");
      return;
    }
  }
  const float total = values[2];
  // The sums may differ by rounding: a total of 500 allows 0.05, and totals below 1 allow 0.0001.
  // The levels get no such margin over their capacities.
  if (values[5] > 1.0f || std::fabs(values[0] + values[1] - total) > kSumTolerance * std::max(total, 1.0f) ||
      std::fabs(values[0] - values[5] * total) > kSumTolerance * std::max(total, 1.0f) || values[3] > values[0] ||
      values[4] > values[1]) {
    failAt(iff, "load", "shield capacities, levels and balance that do not agree");
    return;
  }
  frontCapacity = values[0];
  rearCapacity = values[1];
  totalCapacity = total;
  frontLevel = values[3];
  rearLevel = values[4];
  balance = values[5];
}
