// PoweredObject: a space object that carries up to ten powered systems,
// found by type, and one power plant: the base of ships, capital ships and
// capital-ship missiles. It owns both: its destructor deletes the plant and
// every system. Adding an eleventh system is fatal. Main thread only.
#pragma once

#include <cstdint>

#include "game/flight/PoweredSystem.h"
#include "game/flight/SpaceObject.h"

class Armor;
class Iff;
class PowerPlant;
class Vector;

class PoweredObject : public SpaceObject {
 public:
  static constexpr int32_t kMaxSystems = 10;

  PoweredObject(int32_t type, Control* control);
  ~PoweredObject() override;

  // This object for code 14, else SpaceObject's answer.
  Object* asType(int32_t code) override;

  // Deletes the old plant and keeps the new one.
  void setPowerPlant(PowerPlant* plant);
  PowerPlant* getPowerPlant() const { return powerPlant; }
  // Appends the system (owned) and adds it to the plant.
  void addPoweredSystem(PoweredSystem* system);
  // The system of that type (the last one when several match), or null.
  PoweredSystem* getSystem(SystemType type) const;
  int32_t getSystemCount() const { return systemCount; }
  PoweredSystem* getSystemAt(int32_t i) const { return i >= 0 && i < systemCount ? systems[i] : nullptr; }

 protected:
  // The saved state: the space object's, then each system's and the
  // armour's (when given), in a chunk of the tag when asChunk. Loading
  // answers false when the chunk or the space object's state is missing.
  void saveWithSystems(Iff& iff, bool asChunk, uint32_t tag, Armor* armor);
  bool loadWithSystems(Iff& iff, bool asChunk, uint32_t tag, Armor* armor);
  // What a ram or a collision does to the other object: the amount through
  // its shields and armour, its control told first.
  void strike(Object* other, const Vector& at, float amount);

 private:
  PowerPlant* powerPlant = nullptr;
  int32_t systemCount = 0;
  PoweredSystem* systems[kMaxSystems] = {};
};
