/*
 * Holds a flight object's power plant and powered systems, and carries saving, loading and ram
 * damage through them. Systems stay in the order they were added, and their saved state follows
 * that order with no count or type written here. An object must therefore be given the same
 * systems in the same order before it loads.
 */
#include "game/flight/PoweredObject.h"

#include "engine/engine/MemoryManager.h"
#include "engine/engine/Iff.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Vector.h"
#include "game/flight/Armor.h"
#include "game/flight/DamageRecord.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/PowerPlant.h"
#include "game/flight/SpaceControl.h"

PoweredObject::PoweredObject(int32_t type, Control* control) : SpaceObject(type, control) {}

PoweredObject::~PoweredObject() {
  delete powerPlant;
  powerPlant = nullptr;
  for (int32_t i = 0; i < systemCount; ++i) delete systems[i];
  systemCount = 0;
}

Object* PoweredObject::asType(int32_t code) { return code == OBJECT_POWERED ? this : SpaceObject::asType(code); }

void PoweredObject::setPowerPlant(PowerPlant* plant) {
  // Setting the current plant again must leave it alone, or the delete below would free the plant
  // that is then kept.
  if (plant == powerPlant) return;
  delete powerPlant;
  powerPlant = plant;
}

void PoweredObject::addPoweredSystem(PoweredSystem* system) {
  if (system == nullptr) return;
  if (systemCount >= kMaxSystems) {
    Fatal("Ship::addPoweredSystem too many systems added!");
    delete system;
    return;
  }
  // An owner set earlier, as ShieldSystem's constructor does, is kept.
  if (system->owner == nullptr) system->owner = this;
  systems[systemCount++] = system;
  // Systems reach the plant only here; setPowerPlant doesn't pass on systems already in the list,
  // so the plant is set first.
  if (powerPlant != nullptr) powerPlant->addSystem(system);
}

PoweredSystem* PoweredObject::getSystem(SystemType type) const {
  PoweredSystem* found = nullptr;
  for (int32_t i = 0; i < systemCount; ++i) {
    // The search runs on after a match, which is why the last one added wins.
    if (systems[i]->type == type) found = systems[i];
  }
  return found;
}

void PoweredObject::saveWithSystems(Iff& iff, bool asChunk, uint32_t tag, Armor* armor) {
  if (asChunk) iff.insertChunk(tag, nullptr, 0);
  SpaceObject::save(iff, false);
  for (int32_t i = 0; i < systemCount; ++i) systems[i]->save(iff);
  if (armor != nullptr) armor->save(iff);
}

bool PoweredObject::loadWithSystems(Iff& iff, bool asChunk, uint32_t tag, Armor* armor) {
  if (asChunk && !iff.seek(tag, Iff::kChunkOnly | Iff::kEnter)) return false;
  const bool read = SpaceObject::load(iff, false);
  if (read) {
    for (int32_t i = 0; i < systemCount; ++i) systems[i]->load(iff);
    if (armor != nullptr) armor->load(iff);
  }
  // The chunk is left even when the base state failed to load, so the reader's nesting stays
  // balanced.
  if (asChunk) iff.exitChunk();
  return read;
}

void PoweredObject::strike(Object* other, const Vector& at, float amount) {
  SpaceObject* victim = SpaceObject::from(other);
  if (victim == nullptr) return;
  DamageRecord record;
  record.amount = amount;
  record.shieldsApply = 1;
  record.armorApply = 1;
  record.source = this;
  if (SpaceControl* control = victim->getSpaceControl()) control->onDamage(record.amount);
  victim->takeDamage(at, record);
}
