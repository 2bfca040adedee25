/*
 * Builds a ship from a single IFF file, then carries it through its world steps, its damage and
 * its powerups, and keeps the table that turns a type number into a ship file. The constructors
 * that take a name or number go through open, which hands the stream to load; load and its read
 * helpers consume blocks in file order, each returning early on bad data and leaving later parts
 * at their defaults. Shares are set last because they need both the plant and the systems. The
 * type table and the spawn counter are file-wide state shared by all ships, and loadTypeTable must
 * succeed before a ship is made by number.
 */
#include "game/flight/Ship.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "engine/engine/Crc.h"
#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/IffLoadError.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Appearance.h"
#include "engine/graphics/AppearanceInstance.h"
#include "engine/graphics/Random.h"
#include "game/flight/Armor.h"
#include "game/flight/Engines.h"
#include "game/flight/FlightHooks.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/GunSystem.h"
#include "game/flight/HardpointList.h"
#include "game/flight/Maneuver.h"
#include "game/flight/MissileSystem.h"
#include "game/flight/PowerPlant.h"
#include "game/flight/RotatingObject.h"
#include "game/flight/ShieldSystem.h"
#include "game/flight/ShipHooks.h"
#include "game/flight/SpaceControl.h"
#include "game/flight/Turret.h"

namespace {

constexpr uint32_t kShipForm = iffTag("SHIP");
constexpr uint32_t kVersionForm = iffTag("VERI");
constexpr uint32_t kTypeChunk = iffTag("TYPE");
constexpr uint32_t kBaseChunk = iffTag("BASE");
constexpr uint32_t kCockpitChunk = iffTag("CKPT");
constexpr uint32_t kManeuverForm = iffTag("MNVR");
constexpr uint32_t kPhysicsChunk = iffTag("PHYS");
constexpr uint32_t kHitPointChunk = iffTag("HITP");
constexpr uint32_t kPowerChunk = iffTag("POWR");
constexpr uint32_t kSystemsForm = iffTag("PSYS");
constexpr uint32_t kShieldForm = iffTag("FSHD");
constexpr uint32_t kEngineForm = iffTag("ENGN");
constexpr uint32_t kGunForm = iffTag("GUNS");
constexpr uint32_t kMissileForm = iffTag("MISS");
constexpr uint32_t kRepairForm = iffTag("REPR");
constexpr uint32_t kTurretForm = iffTag("TLST");
constexpr uint32_t kGunTurretForm = iffTag("GTUR");
constexpr uint32_t kMissileTurretForm = iffTag("MTUR");
constexpr uint32_t kArmorForm = iffTag("ARMR");
constexpr uint32_t kPartForm = iffTag("PART");
constexpr uint32_t kSparkForm = iffTag("SPRK");
constexpr uint32_t kDataChunk = iffTag("DATA");
// Same four letters as kShipForm, but this one names the chunk of saved state, while the other
// names the form of a ship file.
constexpr uint32_t kStateChunk = iffTag("SHIP");
constexpr uint32_t kListForm = iffTag("LIST");
constexpr uint32_t kVersionChunk = iffTag("VERI");
constexpr int32_t kLocationRoom = 256;
constexpr int32_t kNameRoom = 256;
constexpr int32_t kSparkValues = 16;
// Position of the one integer among the sixteen spark values; readSparks must read it as such and
// keep it out of the float array.
constexpr int32_t kSparkIntValue = 7;
constexpr float kShareSecond = 0.5f;
constexpr float kShareThird = 0.333333f;
constexpr float kTwoPi = 6.2831853f;

// The ship table.
constinit char* typeNames[Ship::kTypeCount] = {};
constinit int32_t typeValues[Ship::kTypeCount] = {};
// Turns true only after the last entry has been read, so the lookups answer null or -1 while the
// table is empty or half filled.
constinit bool typeTableLoaded = false;
// Number for the next spawn name. A successful table load sets it back to 1.
constinit int32_t spawnCounter = 1;

// Installed as the shipTypeNameId hook by loadTypeTable. The const_cast is there because asType is
// not const; a null object, an object that is not a ship and an unloaded table all give -1.
int32_t typeNameIdOf(const SpaceObject* object) {
  auto* ship = object != nullptr ? static_cast<Ship*>(const_cast<SpaceObject*>(object)->asType(OBJECT_SHIP)) : nullptr;
  return ship != nullptr ? Ship::getTypeNameId(ship->typeIndex) : -1;
}

// Each pointer is nulled after its free, so the failure paths of loadTypeTable and a later
// freeTypeTable can call this again without freeing a string twice.
void clearTypeTable() {
  for (char*& name : typeNames) {
    MemoryManager::free(name);
    name = nullptr;
  }
  for (int32_t& value : typeValues) value = 0;
  typeTableLoaded = false;
}

// Catches NaN as well as infinity. A NaN would slip through ordinary range tests, since
// comparisons with it are false.
bool finite(const float* values, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    if (!std::isfinite(values[i])) return false;
  }
  return true;
}

}  // namespace

Ship::Ship() : PoweredObject(OBJECT_SHIP, nullptr) {}

Ship::Ship(const char* name, Control* control) : PoweredObject(OBJECT_SHIP, control) { open(name); }

Ship::Ship(int32_t index) : PoweredObject(OBJECT_SHIP, nullptr) {
  // Spheres and the multi-ship control name types by number: one outside
  // the table would read past it.
  if (!typeTableLoaded || index < 0 || index >= kTypeCount || typeNames[index] == nullptr) {
    Fatal("Ship::Ship - (DB) ship type %d is not in the ship table", index);
    // Fatal may return, so the constructor must stop here; the ship then keeps its default members
    // and has no file name.
    return;
  }
  open(typeNames[index]);
}

// Frees what the ship owns outside the child list: armour, maneuvers with their names, the two
// strings and the spark list. A maneuver entry may be null when no createManeuver service was
// installed at load time.
Ship::~Ship() {
  delete armor;
  armor = nullptr;
  for (ManeuverList& list : maneuverLists) {
    for (int32_t i = 0; i < list.count; ++i) {
      ShipHooks::destroyManeuver(list.maneuvers[i]);
      MemoryManager::free(list.names[i]);
    }
    list.count = 0;
  }
  MemoryManager::free(cockpitName);
  MemoryManager::free(fileName);
  while (sparks != nullptr) {
    // The link is saved first because the node holding it is about to be deleted.
    ShipSpark* next = sparks->next;
    delete sparks;
    sparks = next;
  }
  // The turrets are children: the object's destructor deletes them.
  for (Turret*& turret : turrets) turret = nullptr;
  turretCount = 0;
}

Object* Ship::asType(int32_t code) { return code == OBJECT_SHIP ? this : PoweredObject::asType(code); }

// Keeps its own copy of the name, terminator included, before loading starts, because the reports
// made during load print fileName. A null name leaves the ship empty.
void Ship::open(const char* name) {
  if (name == nullptr) return;
  const size_t length = std::strlen(name) + 1;
  fileName = static_cast<char*>(MemoryManager::alloc(length, MM_HERE));
  std::memcpy(fileName, name, length);
  Iff iff(FileName(FT_SHIPS, name).get(), 0);
  load(iff);
}

void Ship::failAt(const Iff& iff, const char* what) const { IffLoadError("Ship::load", fileName).at(iff, what); }

// Returns false when the block is absent, and callers must then return or unwind themselves, since
// the fatal report may come back.
bool Ship::require(Iff& iff, uint32_t tag, uint32_t flags) {
  return IffLoadError("Ship::load", fileName).require(iff, tag, flags);
}

// Gives a ship without FORM SHIP a plant of output 100 and default engines. The armour stays null
// on this path, which is one reason the damage code tests for it.
void Ship::loadDefaults() {
  if (Control* control = ShipHooks::defaultControl()) setControl(control);
  auto* plant = new (MM_HERE) PowerPlant;
  plant->reset(kDefaultPlantOutput, 0.0f);
  setPowerPlant(plant);
  addPoweredSystem(new (MM_HERE) Engines);
}

// The order follows the file and also the needs of the steps: the appearance must be set before
// readParts looks up its hardpoints, and the mass before the inertia. A return in the middle
// leaves a partly built ship.
void Ship::load(Iff& iff) {
  if (!iff.seek(kShipForm, Iff::kFormOnly | Iff::kEnter)) {
    loadDefaults();
    return;
  }
  // The version form is optional and its content is not read: the seek stops in front of it and
  // skip passes over it.
  if (iff.seek(kVersionForm, Iff::kFormOnly)) iff.skip(1);
  readType(iff);

  if (!require(iff, kBaseChunk, Iff::kChunkOnly | Iff::kEnter)) return;
  char name[kNameRoom];
  if (iff.readString(name, kNameRoom) == nullptr) return;
  iff.exitChunk();
  setAppearance(new (MM_HERE) AppearanceInstance(name, 1.0f));

  if (!require(iff, kCockpitChunk, Iff::kChunkOnly | Iff::kEnter)) return;
  cockpitNumber = iff.readInt32();
  // With a null buffer readString hands back an allocated string, which the ship then owns and the
  // destructor frees.
  cockpitName = iff.readString(nullptr);
  iff.exitChunk();

  readManeuvers(iff);

  if (!require(iff, kPhysicsChunk, Iff::kChunkOnly | Iff::kEnter)) return;
  const float mass = iff.readFloat();
  iff.exitChunk();
  // Zero is accepted; only negative and non-finite masses are refused, before they can reach the
  // inertia.
  if (!std::isfinite(mass) || mass < 0.0f) {
    failAt(iff, "a mass that is negative or not finite");
    return;
  }
  setMass(mass);
  const float radius = getRadius();
  // The moment of inertia of a solid sphere, 2/5 m r²: mass 10 and radius 5 give 0.4 * 10 * 25 =
  // 100.
  setInertia(kInertiaFactor * mass * radius * radius);

  if (iff.seek(kHitPointChunk, Iff::kChunkOnly | Iff::kEnter)) {
    const float points = iff.readFloat();
    iff.exitChunk();
    // Only finiteness is tested, so zero or negative hit points get through; runSparks guards its
    // division for that reason.
    if (!std::isfinite(points)) {
      failAt(iff, "hit points that are not finite");
      return;
    }
    hitPoints = points;
    maxHitPoints = points;
  } else {
    hitPoints = kDefaultHitPoints;
    maxHitPoints = kDefaultHitPoints;
    Warning("Ship::load %s: no hitpoints chunk! Default to 200\n", fileName != nullptr ? fileName : "");
  }

  if (!require(iff, kPowerChunk, Iff::kChunkOnly | Iff::kEnter)) return;
  setPowerPlant(new (MM_HERE) PowerPlant(iff));
  iff.exitChunk();

  readSystems(iff);

  if (iff.seek(kTurretForm, Iff::kFormOnly | Iff::kEnter)) {
    loadTurrets(iff);
    iff.exitForm();
  }
  if (iff.seek(kArmorForm, Iff::kFormOnly | Iff::kEnter)) {
    setArmor(new (MM_HERE) Armor(iff, this));
    iff.exitForm();
  } else {
    // A ship file without an armour form still gets an Armor object, so a load that reaches this
    // point leaves the pointer set.
    setArmor(new (MM_HERE) Armor);
  }
  if (iff.seek(kPartForm, Iff::kFormOnly | Iff::kEnter)) {
    readParts(iff);
    iff.exitForm();
  }
  readExplosions(iff);
  // Sparks are optional and must follow the explosion form directly: the current tag is tested and
  // nothing is searched for.
  if (iff.getCurrentTag() == kSparkForm && iff.enterForm()) {
    readSparks(iff);
    iff.exitForm();
  }
  setPowerShares();
}

void Ship::readType(Iff& iff) {
  if (!require(iff, kTypeChunk, Iff::kChunkOnly | Iff::kEnter)) return;
  typeCode = int32_t(iff.readUint32());
  const uint32_t index = iff.readUint32();
  formationClass = int32_t(iff.readUint32());
  iff.exitChunk();
  // The index picks the picture and the name string of the table.
  if (index >= uint32_t(kTypeCount)) {
    failAt(iff, "a ship type index outside 0..28");
    return;
  }
  typeIndex = int32_t(index);
  // Type 3 gets picture 905 + 3 = 908.
  setPicture(kPictureBase + index);
}

// Reads the six lists in the order of kManeuverTags. If one is missing, the form is left before
// returning, so that load carries on with the physics chunk at the right level.
void Ship::readManeuvers(Iff& iff) {
  if (!require(iff, kManeuverForm, Iff::kFormOnly | Iff::kEnter)) return;
  for (int32_t l = 0; l < kManeuverLists; ++l) {
    const char* tagText = kManeuverTags[l];
    // Packs the text into a tag with the first letter in the high byte: "ATTK" becomes 0x4154544B.
    // The casts to uint8_t keep a char above 127 from spreading its sign bit over the other
    // letters.
    const uint32_t tag = (uint32_t(uint8_t(tagText[0])) << 24) | (uint32_t(uint8_t(tagText[1])) << 16) |
                         (uint32_t(uint8_t(tagText[2])) << 8) | uint32_t(uint8_t(tagText[3]));
    if (!require(iff, tag, Iff::kChunkOnly | Iff::kEnter)) {
      iff.exitForm();
      return;
    }
    ManeuverList& list = maneuverLists[l];
    const char* file = fileName != nullptr ? fileName : "";
    while (iff.getChunkBytesLeft() > 0) {
      char* maneuverName = iff.readString(nullptr);
      // Without this break, a string that cannot be read could leave the byte count unchanged and
      // the loop running.
      if (maneuverName == nullptr) break;
      // The lists hold 20: the rest are passed over.
      if (list.count >= kMaxManeuvers) {
        Warning("Ship::load %s: more than 20 maneuvers in %s; \"%s\" ignored\n", file, tagText, maneuverName);
        MemoryManager::free(maneuverName);
        continue;
      }
      // Stays null when no createManeuver service is installed; the name is still listed, so users
      // of the list must expect null maneuvers.
      Maneuver* maneuver = nullptr;
      if (ShipHooks::services().createManeuver != nullptr) {
        // A name no maneuver answers to would leave a hole that the AI
        // picks and runs.
        maneuver = ShipHooks::createManeuver(maneuverName, this);
        if (maneuver == nullptr) {
          Warning("Ship::load %s: unknown maneuver \"%s\" in %s ignored\n", file, maneuverName, tagText);
          MemoryManager::free(maneuverName);
          continue;
        }
        maneuver->setList(l);
      }
      // The list takes ownership of both. Name and maneuver share one index, and the count rises
      // last, so skipped names leave no gaps.
      list.names[list.count] = maneuverName;
      list.maneuvers[list.count] = maneuver;
      list.count += 1;
    }
    iff.exitChunk();
  }
  iff.exitForm();
}

// Turns each inner form into one powered system, whose constructor reads from inside that form. A
// repair form is accepted but builds nothing.
void Ship::readSystems(Iff& iff) {
  if (!require(iff, kSystemsForm, Iff::kFormOnly | Iff::kEnter)) return;
  while (!iff.atEndOfForm()) {
    if (!iff.enterForm()) {
      Fatal("Unknown ship system type.");
      break;
    }
    const uint32_t form = iff.getFormType();
    if (form == kShieldForm) {
      addPoweredSystem(new (MM_HERE) ShieldSystem(this, iff));
    } else if (form == kEngineForm) {
      addPoweredSystem(new (MM_HERE) Engines(this, iff));
    } else if (form == kGunForm) {
      addPoweredSystem(new (MM_HERE) GunSystem(this, iff, fileName));
    } else if (form == kMissileForm) {
      addPoweredSystem(new (MM_HERE) MissileSystem(this, iff));
    } else if (form != kRepairForm) {
      Fatal("Unknown ship system type.");
      // Leaves the unknown inner form first, so that the exit after the loop closes the systems
      // form itself.
      iff.exitForm();
      break;
    }
    iff.exitForm();
  }
  iff.exitForm();
}

void Ship::loadTurrets(Iff& iff) {
  while (!iff.atEndOfForm()) {
    // Tested before the next form is entered, so a seventh turret is reported and turrets is never
    // written past its six slots.
    if (turretCount >= kMaxTurrets) {
      Fatal("Ship::loadTurrets %s: too many turrets!", fileName != nullptr ? fileName : "");
      return;
    }
    if (!iff.enterForm()) {
      Fatal("Ship::loadTurrets invalid turret type");
      return;
    }
    const uint32_t tag = iff.getFormType();
    if (tag != kGunTurretForm && tag != kMissileTurretForm) {
      Fatal("Ship::loadTurrets invalid turret type");
      return;
    }
    auto* turret = new (MM_HERE) Turret(tag == kGunTurretForm ? ChildObject::kGunTurret : ChildObject::kMissileTurret,
                                        iff, this, fileName);
    // A turret whose form was refused (a fatal report that returned) is not kept.
    if (turret->getParent() != this) {
      delete turret;
      return;
    }
    // The array only borrows the pointer; the ship owns the turret through its child list.
    turrets[turretCount++] = turret;
    iff.exitForm();
  }
}

// Each DATA chunk names a hardpoint and an appearance and gives three turn rates. All of it is
// checked before the part is created, so a bad chunk leaves no half-made child, though parts from
// earlier chunks stay.
void Ship::readParts(Iff& iff) {
  const Appearance* appearance = getAppearance();
  const HardpointList* hardpoints = appearance != nullptr ? appearance->getHardpoints() : nullptr;
  while (iff.seek(kDataChunk, Iff::kChunkOnly | Iff::kEnter)) {
    char hardpoint[kNameRoom];
    char partAppearance[kNameRoom];
    float rates[3] = {};
    if (iff.readString(hardpoint, kNameRoom) == nullptr || iff.readString(partAppearance, kNameRoom) == nullptr) return;
    for (float& rate : rates) rate = iff.readFloat();
    iff.exitChunk();
    if (!finite(rates, 3)) {
      failAt(iff, "part rates that are not finite");
      return;
    }
    int32_t index = 0;
    if (hardpoints == nullptr || !hardpoints->find(hardpoint, &index)) {
      Fatal("Ship::load %s: can't find hardpoint %s", fileName != nullptr ? fileName : "", hardpoint);
      return;
    }
    auto* part = new (MM_HERE) RotatingObject;
    part->setAppearance(Appearance::loadNamed(partAppearance, 1.0f, false));
    // The part takes the hardpoint's whole transform, so it sits at that place with that
    // orientation in the ship's frame.
    part->localTransform() = hardpoints->get(index).transform;
    part->updateWorldTransform();
    addChild(part, true);
    // The file gives degrees and the members hold radians: 90 becomes about 1.5708.
    part->yawRate = rates[0] * kDegrees;
    part->pitchRate = rates[1] * kDegrees;
    part->rollRate = rates[2] * kDegrees;
  }
}

// Takes three effect numbers from the next form, whatever its type. They are stored only after all
// three have passed, so a refused one leaves the old values in place together.
void Ship::readExplosions(Iff& iff) {
  if (!iff.enterForm()) {
    failAt(iff, "no explosion form");
    return;
  }
  if (!iff.enterChunk()) {
    failAt(iff, "no explosion chunk");
    iff.exitForm();
    return;
  }
  const int32_t first = iff.readInt32();
  const int32_t last = iff.readInt32();
  const int32_t armorHit = iff.readInt32();
  // Both levels are closed before the range checks, so even a refused value leaves the stream
  // ready for the spark form.
  iff.exitChunk();
  iff.exitForm();
  if (first < 0 || first >= kExplosionTypes) {
    Fatal("Ship::load: (DB) firstExplosion out of range.\n");
    return;
  }
  if (last < 0 || last >= kExplosionTypes) {
    Fatal("Ship::load: (DB) finalExplosion out of range.\n");
    return;
  }
  // Checked like the other two: it indexes the same explosion table.
  if (armorHit < 0 || armorHit >= kExplosionTypes) {
    Fatal("Ship::load: (DB) armorHitExplosion out of range.\n");
    return;
  }
  deathExplosion = first;
  finalExplosion = last;
  armorHitExplosion = armorHit;
}

void Ship::readSparks(Iff& iff) {
  while (!iff.atEndOfForm()) {
    if (iff.getCurrentTag() != kDataChunk || !iff.enterChunk()) {
      // A broken block cannot be passed over (the IFF reader has reported
      // it): stop rather than look at it forever.
      if (!iff.skip(1)) break;
      continue;
    }
    float values[kSparkValues] = {};
    int32_t unused = 0;
    for (int32_t i = 0; i < kSparkValues; ++i) {
      if (i == kSparkIntValue) {
        // values[7] stays 0 here, which lets the finite check run over the whole array.
        unused = iff.readInt32();
      } else {
        values[i] = iff.readFloat();
      }
    }
    iff.exitChunk();
    if (!finite(values, kSparkValues)) {
      failAt(iff, "spark values that are not finite");
      return;
    }
    auto* spark = new (MM_HERE) ShipSpark;
    spark->minPercent = values[0];
    spark->maxPercent = values[1];
    spark->offset[0] = values[2];
    spark->offset[1] = values[3];
    spark->offset[2] = values[4];
    spark->minDisplacement = values[5];
    spark->maxDisplacement = values[6];
    spark->unused = unused;
    spark->minSize = values[8];
    spark->maxSize = values[9];
    spark->minLifetime = values[10];
    spark->maxLifetime = values[11];
    spark->minRoll = values[12];
    spark->maxRoll = values[13];
    spark->minInterval = values[14];
    spark->maxInterval = values[15];
    // Pushed at the head, so the list runs in reverse file order. The countdown starts at 0, so
    // the spark is due on its first step in range.
    spark->next = sparks;
    sparks = spark;
  }
}

// Shares go by presence and not by type: with all three they are 1.0, 0.5 and 0.333333, but
// without guns the shields move up to 0.5. Systems of other types are not touched.
void Ship::setPowerShares() {
  PowerPlant* plant = getPowerPlant();
  if (plant == nullptr) return;
  const float shares[3] = {1.0f, kShareSecond, kShareThird};
  int32_t present = 0;
  for (SystemType type : {SYSTEM_ENGINES, SYSTEM_GUNS, SYSTEM_SHIELDS}) {
    PoweredSystem* system = getSystem(type);
    if (system == nullptr) continue;
    plant->setShare(system, shares[present]);
    present += 1;
  }
}

// The cast relies on the system stored under this type being an Engines, as readSystems and
// loadDefaults add it. A missing system stays null, so callers must test the result.
Engines* Ship::getEngines() const { return static_cast<Engines*>(getSystem(SYSTEM_ENGINES)); }

ShieldSystem* Ship::getShields() const { return static_cast<ShieldSystem*>(getSystem(SYSTEM_SHIELDS)); }

void Ship::beginFrame(float dt) {
  SpaceObject::beginFrame(dt);
  // The plant goes first because systems such as the shields spread the energy it has charged; in
  // the other order they would work with the charge of the step before.
  if (PowerPlant* plant = getPowerPlant()) plant->update(dt);
  for (int32_t i = 0; i < getSystemCount(); ++i) getSystemAt(i)->update(dt);
}

bool Ship::alter(float dt) {
  for (int32_t i = 0; i < getSystemCount(); ++i) getSystemAt(i)->controlStep(dt);
  runSparks(dt);
  // One turret a step looks for its target; they all turn and fire in
  // their own updates.
  if (turretCount > 0) {
    // Both counters are public, so the turn is brought back into range before it indexes the
    // array. With three turrets the turn goes 0, 1, 2, 0, and each looks for a target every third
    // step.
    if (turretTurn < 0 || turretTurn >= turretCount) turretTurn = 0;
    turrets[turretTurn]->updateTarget();
    turretTurn = (turretTurn + 1) % turretCount;
  }
  return SpaceObject::alter(dt);
}

void Ship::runSparks(float dt) {
  // A ship without hit points to lose has no percent to show.
  if (maxHitPoints <= 0.0f || hitPoints >= maxHitPoints) return;
  // 50 of 200 hit points give 25 percent. Both limits of a spark's range are inclusive.
  const float percent = hitPoints * 100.0f / maxHitPoints;
  for (ShipSpark* spark = sparks; spark != nullptr; spark = spark->next) {
    if (percent < spark->minPercent || percent > spark->maxPercent) {
      // Clearing the countdown makes the spark fire at once when the hull comes back into its
      // range, instead of finishing an old wait.
      spark->countdown = 0.0f;
      continue;
    }
    spark->countdown -= dt;
    // A countdown of exactly 0 still waits; from 0, a step of 0.05 gives -0.05 and fires. The new
    // interval replaces the remainder, so a long step emits one spark and not several.
    if (spark->countdown >= 0.0f) continue;
    emitSpark(*spark);
    spark->countdown = randomFloat(spark->minInterval, spark->maxInterval);
  }
}

// Places the effect on a ring around the spark's offset: angle 0 moves it along x, a quarter turn
// along y, and z stays as given. When no effect can be made, the step is simply skipped.
void Ship::emitSpark(ShipSpark& spark) {
  Object* trail = FlightHooks::createEffect(kSparkEffect, this);
  if (trail == nullptr) return;
  const float angle = randomFloat(0.0f, kTwoPi);
  const float distance = randomFloat(spark.minDisplacement, spark.maxDisplacement);
  // The right axis turned about the forward axis, in the ship's frame.
  const Vector local(spark.offset[0] + std::cos(angle) * distance, spark.offset[1] + std::sin(angle) * distance,
                     spark.offset[2]);
  Vector place = local;
  // An effect that is a child of the ship takes ship coordinates as they are; one with another
  // parent or none needs the world position.
  if (trail->getParent() != this) getWorld().transformPoint(local, place);
  Xform& transform = trail->localTransform();
  // Elements 3, 7 and 11 hold the translation. The rotation is left alone, and the world transform
  // must be refreshed afterwards.
  transform.m[3] = place.x;
  transform.m[7] = place.y;
  transform.m[11] = place.z;
  trail->updateWorldTransform();
  const float size = randomFloat(spark.minSize, spark.maxSize);
  const float lifetime = randomFloat(spark.minLifetime, spark.maxLifetime);
  const float roll = randomFloat(spark.minRoll, spark.maxRoll);
  ShipHooks::configureTrail(trail, size, lifetime, roll);
}

// Works on a copy of the record whose amount shrinks from stage to stage: if the shields stop 60
// of 100 and the armour 30, the hull gets 10. A stage is skipped when it is absent, when the
// record's flag rules it out or when nothing is left.
void Ship::takeDamage(const Vector& hitPoint, const DamageRecord& record) {
  const bool player = FlightHooks::playerShip() == this;
  DamageRecord left = record;
  ShieldSystem* shields = getShields();
  if (left.amount > 0.0f && shields != nullptr && left.shieldsApply) {
    if (player) ShipHooks::cockpitFlash(0, 0, 255, kFlashAlpha, kShieldFlashSeconds);
    // The hit point doubles as the direction that selects the pool. The blue flash comes before
    // this call, so it shows even if the pool stops nothing.
    left.amount = shields->absorb(left.amount, hitPoint);
  }
  if (left.amount > 0.0f && armor != nullptr && left.armorApply) {
    if (player) ShipHooks::cockpitFlash(255, 0, 0, kFlashAlpha, kArmorFlashSeconds);
    // 0 is within the range the loader accepts, but here it means that no explosion is made.
    if (armorHitExplosion != 0) FlightHooks::createExplosion(armorHitExplosion, this);
    left.amount = armor->absorb(left.amount, hitPoint);
  }
  if (left.amount > 0.0f) {
    SpaceObject::takeDamage(hitPoint, left);
    if (player) ShipHooks::cockpitFlash(255, 0, 0, kFlashAlpha, kHullFlashSeconds);
  }
}

void Ship::onCollision(Object* other, const Vector* contact) {
  strike(other, contact != nullptr ? *contact : Vector::zero, kCollisionDamage);
}

// Passes the same tag and armour as the matching load below; the two must stay in step or saved
// ships cannot be read back.
void Ship::save(Iff& iff, bool asChunk) { saveWithSystems(iff, asChunk, kStateChunk, armor); }

bool Ship::load(Iff& iff, bool asChunk) { return loadWithSystems(iff, asChunk, kStateChunk, armor); }

// The first ship after a table load becomes "spawn1". The counter moves on afterwards, so it holds
// the next free number. The longest possible text takes 17 bytes with its terminator, well inside
// the buffer.
void Ship::assignSpawnName() {
  char name[32];
  std::snprintf(name, sizeof name, "spawn%i", spawnCounter);
  setName(name);
  setId(crcString(name));
  spawnCounter += 1;
}

void Ship::replenishMissilesAndFuel() {
  if (Engines* engines = getEngines()) engines->fuel = engines->fuelCapacity;
  ShipHooks::reloadMissiles(this);
}

// Hull damage outranks armour damage. With undamaged hull and an armour maximum of 100, a total of
// 74 answers 44 and a total of 75 answers 45.
int32_t Ship::getDamageReportComm() const {
  if (hitPoints < maxHitPoints) return kCommDamaged;
  if (armor == nullptr || armor->getTotalMax() <= 0.0f) return kCommFine;
  return armor->getTotal() < kArmorLowFraction * armor->getTotalMax() ? kCommArmorLow : kCommFine;
}

void Ship::setArmor(Armor* newArmor) {
  // Without this test, passing the current armour again would delete it and keep a dangling
  // pointer.
  if (newArmor == armor) return;
  delete armor;
  armor = newArmor;
}

// newPowerup is a one-shot flag: the player's ship announces the powerup once, other ships just
// clear the flag. The timer then runs until its period, which whoever grants the powerup must set.
void Ship::updatePowerup(float dt) {
  if (newPowerup && FlightHooks::playerShip() == this) {
    ShipHooks::playEffect(kPowerupEffect);
    ShipHooks::cockpitFlash(0, 255, 0, kFlashAlpha, kPowerupFlashSeconds);
    // The text number follows the kind: kind 2 shows string 193 + 2 = 195.
    ShipHooks::plaqueMessage("POWERUP", kPowerupString + powerupKind, kPowerupSeconds);
  }
  newPowerup = 0;
  if (powerupKind == 0) return;
  powerupTimer.elapsed += dt;
  if (powerupTimer.elapsed >= powerupTimer.period) {
    powerupTimer = Timer();
    powerupKind = 0;
  }
}

// Drops the result of the load; callers find out through isTypeTableLoaded.
void Ship::loadTypeTable() {
  Iff iff(FileName(FT_GAME, kTypeTableFile).get(), 0);
  loadTypeTable(iff);
}

// Clears the old table first, so a failed load leaves no table at all rather than the previous
// one.
bool Ship::loadTypeTable(Iff& iff) {
  clearTypeTable();
  char location[kLocationRoom];
  if (!iff.seek(kListForm, Iff::kFormOnly | Iff::kEnter) ||
      !iff.seek(kVersionChunk, Iff::kChunkOnly | Iff::kEnter)) {
    Fatal("Ship::loadTypeTable - (DB) no FORM LIST with CHUNK VERI (%s)", iff.describeLocation(location, kLocationRoom));
    return false;
  }
  const int32_t count = iff.readInt32();
  iff.exitChunk();
  // The count must match exactly, because the arrays and the range checks are built around
  // kTypeCount.
  if (count != kTypeCount) {
    Fatal("ship.iff out of sync. please rebuild dsrc\\game\\ship\\ship.xmf");
    return false;
  }
  if (!iff.seek(kDataChunk, Iff::kChunkOnly | Iff::kEnter)) {
    Fatal("Ship::loadTypeTable - (DB) no CHUNK DATA (%s)", iff.describeLocation(location, kLocationRoom));
    return false;
  }
  for (int32_t i = 0; i < kTypeCount; ++i) {
    const int32_t index = iff.readInt32();
    // Each entry carries its own number and must come in order from 0 to 28; a gap or swap would
    // attach names to the wrong types.
    if (index != i) {
      Fatal("ship.iff out of sync. please check dsrc\\game\\ship\\ship.xmf");
      clearTypeTable();
      return false;
    }
    typeNames[i] = iff.readString(nullptr);
    typeValues[i] = iff.readInt32();
    if (typeNames[i] == nullptr) {
      clearTypeTable();
      return false;
    }
  }
  iff.exitChunk();
  iff.exitForm();
  // The table opens for lookups only now, with all entries in place, and the name hook is
  // installed with it.
  typeTableLoaded = true;
  spawnCounter = 1;
  FlightHooks::services().shipTypeNameId = typeNameIdOf;
  return true;
}

void Ship::freeTypeTable() {
  clearTypeTable();
  // Removes the hook only if it is still this file's function, so one installed by other code
  // survives.
  if (FlightHooks::services().shipTypeNameId == typeNameIdOf) FlightHooks::services().shipTypeNameId = nullptr;
}

bool Ship::isTypeTableLoaded() { return typeTableLoaded; }

// The string belongs to the table and dies when the table is freed or loaded again, so callers
// should copy what they want to keep, as open does.
const char* Ship::getTypeFileName(int32_t index) {
  return typeTableLoaded && index >= 0 && index < kTypeCount ? typeNames[index] : nullptr;
}

int32_t Ship::getTypeNameId(int32_t index) {
  return typeTableLoaded && index >= 0 && index < kTypeCount ? typeValues[index] : -1;
}

int32_t Ship::getSpawnCounter() { return spawnCounter; }
