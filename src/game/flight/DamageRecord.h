// DamageRecord: what every hit hands to SpaceObject::takeDamage with the hit
// point. Shields and armour take their share when their flags are set and
// pass on the rest; the source (may be null) is whoever dealt the damage, and
// its pilot index names the killer.
#pragma once

#include <cstdint>

class SpaceObject;

struct DamageRecord {
  float amount = 0.0f;
  uint8_t shieldsApply = 0;
  uint8_t armorApply = 0;
  uint8_t third = 0;
  SpaceObject* source = nullptr;
};
