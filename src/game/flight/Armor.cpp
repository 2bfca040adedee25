/*
 * Tracks current and maximum armour for four sides of a powered object, with the systems mounted
 * behind each side. The constructor reads the maxima and system lists from the data file; absorb
 * then picks a side from the hit direction, wears it down and returns what it could not take. save
 * and load carry only each side's share of its maximum, so the maxima must be in place before
 * load.
 */
#include "game/flight/Armor.h"

#include <algorithm>
#include <cmath>

#include "engine/engine/Iff.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Vector.h"
#include "game/flight/PoweredObject.h"
#include "game/flight/ShipHooks.h"

namespace {

constexpr int32_t kLocationRoom = 256;
// The order must match the Side values: a tag's position here becomes the index into systems,
// systemCounts and kTooMany.
constexpr uint32_t kSideTags[Armor::kSideCount] = {iffTag("FRON"), iffTag("REAR"), iffTag("LEFT"), iffTag("RIGH")};
constexpr const char* kTooMany[Armor::kSideCount] = {
    "Armor::Armor too many front systems", "Armor::Armor too many rear systems",
    "Armor::Armor too many left systems", "Armor::Armor too many right systems"};

void failAt(const Iff& iff, const char* method, const char* what) {
  char location[kLocationRoom];
  Fatal("Armor::%s - (DB) %s (%s)", method, what, iff.describeLocation(location, kLocationRoom));
}

}  // namespace

Armor::Armor(Iff& iff, PoweredObject* newOwner) : owner(newOwner) {
  if (!iff.enterChunk()) {
    failAt(iff, "Armor", "the armour chunk is missing");
    return;
  }
  float values[kSideCount];
  for (float& value : values) value = iff.readFloat();
  iff.exitChunk();
  for (float value : values) {
    // The finite test is needed as well, because NaN is not below zero.
    if (!std::isfinite(value) || value < 0.0f) {
      failAt(iff, "Armor", "an armour value that is negative or not finite");
      return;
    }
  }
  for (int32_t s = 0; s < kSideCount; ++s) sides[s] = Value{values[s], values[s]};
  while (!iff.atEndOfForm()) {
    const uint32_t tag = iff.getCurrentTag();
    // An unknown tag makes find return the end, so side becomes kSideCount and is rejected below
    // before any indexing.
    const int32_t side = int32_t(std::find(kSideTags, kSideTags + kSideCount, tag) - kSideTags);
    if (side >= kSideCount || !iff.enterChunk()) {
      failAt(iff, "Armor", "a block other than FRON, REAR, LEFT or RIGH");
      return;
    }
    const int32_t systemType = iff.readInt32();
    iff.exitChunk();
    PoweredSystem* system = owner != nullptr ? owner->getSystem(SystemType(systemType)) : nullptr;
    // A system the owner lacks is skipped without a report; its chunk is already closed, so the
    // loop goes on to the next block.
    if (system == nullptr) continue;
    if (systemCounts[side] >= kMaxSystems) {
      Fatal("%s", kTooMany[side]);
      return;
    }
    systems[side][systemCounts[side]++] = system;
  }
}

// Splits the x-z plane along its diagonals and ignores y. A tie goes to front or rear: x 3, z 3 is
// front, while x 3, z 2 is right. A zero direction counts as rear.
Armor::Side Armor::sideOf(const Vector& d) {
  if (d.z > 0.0f && std::fabs(d.x) <= d.z) return kFront;
  if (d.z <= 0.0f && std::fabs(d.x) <= -d.z) return kRear;
  return d.x > 0.0f ? kRight : kLeft;
}

float Armor::absorb(float amount, const Vector& direction) {
  const Side side = sideOf(direction);
  Value& value = sides[side];
  value.current -= amount;
  // The first system listed for the side takes the full amount, whatever the armour absorbs.
  if (systemCounts[side] > 0) systems[side][0]->damage(amount);
  float passed = 0.0f;
  // With 30 left, a hit of 50 gives -20, so 20 passes through and the side stays at 0. A negative
  // amount adds armour, and what exceeds the maximum is returned as a positive number too.
  if (value.current < 0.0f) {
    passed = -value.current;
    value.current = 0.0f;
  } else if (value.current > value.maximum) {
    passed = value.current - value.maximum;
    value.current = value.maximum;
  }
  const float fraction = value.maximum > 0.0f ? value.current / value.maximum : 0.0f;
  const int32_t sample = fraction > kHighFraction ? kSampleHigh : fraction > kMiddleFraction ? kSampleMiddle : kSampleLow;
  ShipHooks::playHitSound(sample, owner);
  return passed;
}

void Armor::setMax(Side side, float value) {
  Value& v = sides[side];
  v.maximum = value < 0.0f ? 0.0f : value;
  // Lowering the maximum cuts the current value, but raising it does not refill the side.
  v.current = std::min(v.current, v.maximum);
}

void Armor::setCurrent(Side side, float value) {
  Value& v = sides[side];
  v.current = std::clamp(value, 0.0f, v.maximum);
}

float Armor::getTotalMax() const {
  float sum = 0.0f;
  for (const Value& v : sides) sum += v.maximum;
  return sum;
}

float Armor::getTotal() const {
  float sum = 0.0f;
  for (const Value& v : sides) sum += v.current;
  return sum;
}

float Armor::getFraction() const {
  const float maximum = getTotalMax();
  return maximum > 0.0f ? getTotal() / maximum : 0.0f;
}

void Armor::save(Iff& iff) const {
  uint8_t bytes[kSaveBytes];
  for (int32_t s = 0; s < kSideCount; ++s) {
    const Value& v = sides[s];
    const float scaled = v.maximum > 0.0f ? v.current * 255.0f / v.maximum : 0.0f;
    // The share is cut to a whole byte: 50 of 80 gives 159.375, stored as 159. A value that is not
    // finite becomes 0, since clamp would let NaN through to the integer cast.
    bytes[s] = uint8_t(std::isfinite(scaled) ? int32_t(std::clamp(scaled, 0.0f, 255.0f)) : 0);
  }
  iff.insertChunkData(bytes, kSaveBytes);
}

void Armor::load(Iff& iff) {
  if (iff.getChunkBytesLeft() < kSaveBytes) {
    failAt(iff, "load", "fewer than 4 bytes of armour state");
    return;
  }
  // Sides are read in the order save wrote them.
  for (Value& v : sides) v.current = float(iff.readUint8()) * v.maximum * kByteUnscale;
}
