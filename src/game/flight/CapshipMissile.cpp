/*
 * Builds a capital ship's missile from its IFF file and runs it as a powered object. The
 * constructor copies the file name and then calls load, which reads the blocks in a fixed order
 * and returns at the first one that fails, leaving later members at their defaults. Each step
 * beginFrame updates the plant and systems, and alter runs the systems' control steps before the
 * motion. Incoming damage goes through the armour and the control to the hull, while the damage
 * number read from the file is what hit deals to others.
 */
#include "game/flight/CapshipMissile.h"

#include <cmath>
#include <cstring>

#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/IffLoadError.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/AppearanceInstance.h"
#include "game/flight/Armor.h"
#include "game/flight/Engines.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/PowerPlant.h"
#include "game/flight/SpaceControl.h"

namespace {

constexpr uint32_t kMissileForm = iffTag("CMIS");
constexpr uint32_t kVersionForm = iffTag("VERI");
constexpr uint32_t kTypeChunk = iffTag("TYPE");
constexpr uint32_t kBaseChunk = iffTag("BASE");
constexpr uint32_t kPhysicsChunk = iffTag("PHYS");
constexpr uint32_t kPowerChunk = iffTag("POWR");
constexpr uint32_t kSystemsForm = iffTag("PSYS");
constexpr uint32_t kEngineForm = iffTag("ENGN");
constexpr uint32_t kArmorForm = iffTag("ARMR");
constexpr uint32_t kStateChunk = iffTag("CMSL");
constexpr int32_t kNameRoom = 256;

}  // namespace

// A null name makes a bare missile: nothing is read, fileName stays null and damage stays 0.
// Otherwise the name is copied before load runs, because the load reports print fileName.
CapshipMissile::CapshipMissile(const char* name, Control* control)
    : PoweredObject(OBJECT_CAPSHIP_MISSILE, control) {
  if (name == nullptr) return;
  const size_t length = std::strlen(name) + 1;
  fileName = static_cast<char*>(MemoryManager::alloc(length, MM_HERE));
  std::memcpy(fileName, name, length);
  Iff iff(FileName(FT_SHIPS, name).get(), 0);
  load(iff);
}

CapshipMissile::~CapshipMissile() {
  // The missile owns both: the armour comes from new, but the name comes from MemoryManager::alloc
  // and so has to go back through MemoryManager::free.
  delete armor;
  armor = nullptr;
  MemoryManager::free(fileName);
}

Object* CapshipMissile::asType(int32_t code) {
  return code == OBJECT_CAPSHIP_MISSILE ? this : PoweredObject::asType(code);
}

void CapshipMissile::failAt(const Iff& iff, const char* what) const {
  IffLoadError("CapshipMissile::load", fileName).at(iff, what);
}

bool CapshipMissile::require(Iff& iff, uint32_t tag, uint32_t flags) {
  return IffLoadError("CapshipMissile::load", fileName).require(iff, tag, flags);
}

// Each early return leaves the Iff inside whatever it had entered, so a caller can't go on reading
// from it after a failure.
void CapshipMissile::load(Iff& iff) {
  if (!require(iff, kMissileForm, Iff::kFormOnly | Iff::kEnter)) return;
  // The version form is found without being entered, then stepped over; its content is not looked
  // at.
  if (iff.seek(kVersionForm, Iff::kFormOnly)) iff.skip(1);

  if (!require(iff, kTypeChunk, Iff::kChunkOnly | Iff::kEnter)) return;
  typeCode = int32_t(iff.readUint32());
  damage = int32_t(iff.readUint32());
  iff.exitChunk();

  if (!require(iff, kBaseChunk, Iff::kChunkOnly | Iff::kEnter)) return;
  char name[kNameRoom];
  if (iff.readString(name, kNameRoom) == nullptr) return;
  iff.exitChunk();
  setAppearance(new (MM_HERE) AppearanceInstance(name, 1.0f));

  if (!require(iff, kPhysicsChunk, Iff::kChunkOnly | Iff::kEnter)) return;
  const float mass = iff.readFloat();
  iff.exitChunk();
  // Zero passes this test; NaN and the infinities are stopped by isfinite, since a NaN would slip
  // through the comparison alone.
  if (!std::isfinite(mass) || mass < 0.0f) {
    failAt(iff, "a mass that is negative or not finite");
    return;
  }
  setMass(mass);
  const float radius = getRadius();
  // With a radius of 10 and a mass of 5 this gives 0.4 * 10 * 10 * 5 = 200.
  setInertia(kInertiaFactor * radius * radius * mass);

  if (!require(iff, kPowerChunk, Iff::kChunkOnly | Iff::kEnter)) return;
  setPowerPlant(new (MM_HERE) PowerPlant(iff));
  iff.exitChunk();

  if (!readSystems(iff)) return;

  // The armour is sought, not required, so a file without it loads on with armor null. The delete
  // keeps a second load of the same object from leaking the first armour.
  if (iff.seek(kArmorForm, Iff::kFormOnly | Iff::kEnter)) {
    delete armor;
    armor = new (MM_HERE) Armor(iff, this);
    iff.exitForm();
  }
  readExplosions(iff);
}

// Needs the Iff inside FORM CMIS. Each pass enters one form, lets Engines read it and leaves it
// again, which is what moves the loop towards the end of the list. An empty list is accepted.
bool CapshipMissile::readSystems(Iff& iff) {
  if (!require(iff, kSystemsForm, Iff::kFormOnly | Iff::kEnter)) return false;
  while (!iff.atEndOfForm()) {
    // Only engines: a chunk, or a form of another type, has no reader here.
    if (!iff.enterForm() || iff.getFormType() != kEngineForm) {
      Fatal("(DB) %s: Unknown capship missile system type", fileName != nullptr ? fileName : "");
      return false;
    }
    addPoweredSystem(new (MM_HERE) Engines(this, iff));
    iff.exitForm();
  }
  iff.exitForm();
  return true;
}

// Takes the next form and its first chunk whatever their tags are, so the Iff must already stand
// behind the armour.
void CapshipMissile::readExplosions(Iff& iff) {
  if (!iff.enterForm()) {
    failAt(iff, "no explosion form");
    return;
  }
  if (!iff.enterChunk()) {
    failAt(iff, "no explosion chunk");
    return;
  }
  const int32_t first = iff.readInt32();
  const int32_t last = iff.readInt32();
  iff.exitChunk();
  iff.exitForm();
  const char* file = fileName != nullptr ? fileName : "";
  // Both numbers are checked before either is stored, so a bad second one leaves deathExplosion
  // untouched too. With 28 types, 27 is the last one accepted.
  if (first < 0 || first >= kExplosionTypes) {
    Fatal("CapshipMissile::load: (DB) %s: firstExplosion out of range.\n", file);
    return;
  }
  if (last < 0 || last >= kExplosionTypes) {
    Fatal("CapshipMissile::load: (DB) %s: finalExplosion out of range.\n", file);
    return;
  }
  deathExplosion = first;
  finalExplosion = last;
}

void CapshipMissile::beginFrame(float dt) {
  SpaceObject::beginFrame(dt);
  // The null test covers a missile whose load ended before its power block.
  if (PowerPlant* plant = getPowerPlant()) plant->update(dt);
  for (int32_t i = 0; i < getSystemCount(); ++i) getSystemAt(i)->update(dt);
}

bool CapshipMissile::alter(float dt) {
  for (int32_t i = 0; i < getSystemCount(); ++i) getSystemAt(i)->controlStep(dt);
  return SpaceObject::alter(dt);
}

void CapshipMissile::takeDamage(const Vector& direction, const DamageRecord& record) {
  // Works on a copy because the caller's record is const. If 100 comes in and absorb returns 30,
  // the control hears 30 and the hull takes 30; if it returns 0, the control still hears 0 but the
  // hull is not called.
  DamageRecord left = record;
  if (left.amount > 0.0f && armor != nullptr && left.armorApply) left.amount = armor->absorb(left.amount, direction);
  // A missile launched without a control (a script's or a loader's) still
  // takes its damage.
  if (SpaceControl* control = getSpaceControl()) control->onDamage(left.amount);
  if (left.amount > 0.0f) SpaceObject::takeDamage(direction, left);
}

void CapshipMissile::hit(Object* other, const Vector& direction) { strike(other, direction, float(damage)); }

// Writes under the same chunk tag that the two-argument load expects; the two must change
// together. The one-argument load reads the missile's design file instead.
void CapshipMissile::save(Iff& iff, bool asChunk) { saveWithSystems(iff, asChunk, kStateChunk, nullptr); }

bool CapshipMissile::load(Iff& iff, bool asChunk) { return loadWithSystems(iff, asChunk, kStateChunk, nullptr); }
