#include "game/flight/PoweredObject.h"

#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/PowerPlant.h"

PoweredObject::PoweredObject(int32_t type, Control* control) : SpaceObject(type, control) {}

PoweredObject::~PoweredObject() {
  delete powerPlant;
  powerPlant = nullptr;
  for (int32_t i = 0; i < systemCount; ++i) delete systems[i];
  systemCount = 0;
}

Object* PoweredObject::asType(int32_t code) { return code == OBJECT_POWERED ? this : SpaceObject::asType(code); }

void PoweredObject::setPowerPlant(PowerPlant* plant) {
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
  if (system->owner == nullptr) system->owner = this;
  systems[systemCount++] = system;
  if (powerPlant != nullptr) powerPlant->addSystem(system);
}

PoweredSystem* PoweredObject::getSystem(SystemType type) const {
  PoweredSystem* found = nullptr;
  for (int32_t i = 0; i < systemCount; ++i) {
    if (systems[i]->type == type) found = systems[i];
  }
  return found;
}
