/*
 * Builds a capital ship from an IFF file and runs it as a hull with separately destructible parts.
 * Loading creates components, shield emitters and turrets as children of the ship and also notes
 * them in three tables, which serve counting, target cycling and removal; the child list is what
 * owns them. In a step, alter swaps dead parts for wrecks, lets one turret look for a target and
 * kills the ship once no bridge and no engine is left. hitTest tries the parts before the hull.
 * install hands docking and sub-target functions to code that knows the ship through hooks alone.
 */
#include "game/flight/CapitalShip.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/IffLoadError.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Appearance.h"
#include "engine/graphics/AppearanceInstance.h"
#include "engine/graphics/ExtentTree.h"
#include "game/flight/AIPriorityList.h"
#include "game/flight/CCollisionManager.h"
#include "game/flight/CapitalShipComponent.h"
#include "game/flight/CollisionQuery.h"
#include "game/flight/Engines.h"
#include "game/flight/FlightHooks.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/HardpointList.h"
#include "game/flight/PowerPlant.h"
#include "game/flight/ShieldEmitter.h"
#include "game/flight/SpaceControl.h"
#include "game/flight/Turret.h"

namespace {

constexpr uint32_t kCapsForm = iffTag("CAPS");
constexpr uint32_t kVersionForm = iffTag("VERI");
// Used for two different chunks: three type words at the start of the ship, and the two explosion
// numbers inside the explosion form.
constexpr uint32_t kTypeChunk = iffTag("TYPE");
constexpr uint32_t kBaseChunk = iffTag("BASE");
constexpr uint32_t kPhysicsChunk = iffTag("PHYS");
constexpr uint32_t kPowerChunk = iffTag("POWR");
constexpr uint32_t kSystemsForm = iffTag("PSYS");
constexpr uint32_t kEngineForm = iffTag("ENGN");
constexpr uint32_t kComponentForm = iffTag("COMP");
constexpr uint32_t kBridgeForm = iffTag("BRID");
constexpr uint32_t kHangarForm = iffTag("HANG");
constexpr uint32_t kLauncherForm = iffTag("LAUN");
constexpr uint32_t kEmitterForm = iffTag("EMIT");
constexpr uint32_t kTurretListForm = iffTag("TLST");
constexpr uint32_t kGunTurretForm = iffTag("GTUR");
constexpr uint32_t kMissileTurretForm = iffTag("MTUR");
constexpr uint32_t kExplosionForm = iffTag("EXPL");
constexpr uint32_t kChildChunk = iffTag("CHLD");
constexpr uint32_t kDockForm = iffTag("DOCK");
constexpr uint32_t kStateChunk = iffTag("CSHP");
constexpr int32_t kNameRoom = 256;
constexpr const char* kFireLookNames[CapitalShip::kFireLooks] = {"kde_fir1", "kde_fir2", "kde_fir3", "kde_fir4"};

// The extent's centre can lie away from the object's origin, so it is carried through the world
// transform instead of reading the position.
Vector worldCenter(const Object* object) {
  Vector center;
  object->getWorld().transformPoint(object->getCenter(), center);
  return center;
}

// An object that is null or not physical counts as standing still.
Vector velocityOf(Object* object) {
  auto* body = static_cast<PhysicalObject*>(object != nullptr ? object->asType(OBJECT_PHYSICAL) : nullptr);
  return body != nullptr ? body->getVelocity() : Vector::zero;
}

bool finiteVector(const Vector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Reverses the other object's velocity and puts its centre at the point
// plus the reversed velocity over the step: it leaves the surface it
// crossed, unharmed.
void bounceOff(Object* other, const Vector& contactWorld, float dt) {
  auto* body = static_cast<PhysicalObject*>(other->asType(OBJECT_PHYSICAL));
  const Vector reversed = body != nullptr ? body->getVelocity() * -1.0f : Vector::zero;
  if (body != nullptr) body->setVelocity(reversed);
  // With a velocity of (0, 0, -100), a step of 0.1 and a contact at (0, 0, 50), the reversed
  // velocity is (0, 0, 100) and the centre is put at (0, 0, 60).
  const Vector place = contactWorld + reversed * dt;
  // The transform stores the origin, not the centre, so the centre's displacement is added to it
  // rather than the new place assigned.
  const Vector shift = place - worldCenter(other);
  Xform& local = other->localTransform();
  local.m[3] += shift.x;
  local.m[7] += shift.y;
  local.m[11] += shift.z;
  other->updateWorldTransform();
}

// The swept segment of the other object relative to the moving object,
// both moved back by their velocities over the step: start and end as
// offsets from the moving object's extent centre, in world axes.
void sweptSegment(const Object* self, const Vector& selfVelocity, Object* other, float dt, Vector* start,
                  Vector* end) {
  // Example: this object rests at the origin, the other is now at (0, 0, 10) with velocity (0, 0,
  // -100), and the step is 0.1. The start is (0, 0, 20) and the end (0, 0, 10). Equal velocities
  // shrink the segment to a point.
  const Vector selfCenter = worldCenter(self);
  const Vector otherCenter = worldCenter(other);
  const Vector otherVelocity = velocityOf(other);
  *start = (otherCenter - otherVelocity * dt) - (selfCenter - selfVelocity * dt);
  *end = otherCenter - selfCenter;
}

// The segment turned into the object's frame (the partition's coordinates)
// against its partition; the contact in world coordinates.
bool contactInFrame(const Object* self, const ExtentTree* extent, const Vector& start, const Vector& end,
                    Vector* contactWorld) {
  const Xform& world = self->getWorld();
  // start and end are offsets in world axes, so the centre must be added back before the inverse
  // transform takes them into the object's frame.
  const Vector center = worldCenter(self);
  Vector localStart;
  Vector localEnd;
  world.inverseTransformPoint(center + start, localStart);
  world.inverseTransformPoint(center + end, localEnd);
  Vector hit;
  // On a miss contactWorld is left unwritten, so the caller must test the answer first.
  if (!extent->intersectSegment(&localStart, &localEnd, &hit, nullptr, nullptr)) return false;
  world.transformPoint(hit, *contactWorld);
  return true;
}

// Serves as a hook, so it accepts null and other kinds of object: they give null and a count of 0.
// The count pointer itself may be null.
const PoweredControl::DockingPoint* dockingPointsOf(Object* capitalShip, int32_t* count) {
  auto* ship = static_cast<CapitalShip*>(capitalShip != nullptr ? capitalShip->asType(OBJECT_CAPITAL_SHIP) : nullptr);
  if (ship == nullptr) {
    if (count != nullptr) *count = 0;
    return nullptr;
  }
  if (count != nullptr) *count = ship->getDockingPointCount();
  return ship->getDockingPoints();
}

// A docking ship keeps the capital ship in its control's third priority
// list (the ignore list) while it docks.
int32_t dockingPriority(SpaceControl* control, const Object* other) {
  // A null control, a control of another class and one without an ignore list all end in priority
  // 0.
  auto* powered = dynamic_cast<PoweredControl*>(control);
  if (powered == nullptr || powered->getIgnoreList() == nullptr) return 0;
  return powered->getIgnoreList()->getPriority(other);
}

Object* nextSubTargetOf(Object* capitalShip, Object* current) {
  auto* ship = static_cast<CapitalShip*>(capitalShip != nullptr ? capitalShip->asType(OBJECT_CAPITAL_SHIP) : nullptr);
  return ship != nullptr ? ship->nextSubtarget(current) : nullptr;
}

// Steps through the components alone: a turret or emitter as the current target gives null, and no
// current target gives the first component.
Object* prevSubTargetOf(Object* capitalShip, Object* current) {
  auto* ship = static_cast<CapitalShip*>(capitalShip != nullptr ? capitalShip->asType(OBJECT_CAPITAL_SHIP) : nullptr);
  return ship != nullptr ? ship->prevComponent(current) : nullptr;
}

}  // namespace

CapitalShip::CapitalShip(const char* name, uint32_t id) : PoweredObject(OBJECT_CAPITAL_SHIP, nullptr) {
  if (id != 0) setId(id);
  if (name == nullptr) return;
  const size_t length = std::strlen(name) + 1;
  // The ship keeps its own copy, since the name is needed after construction for error messages
  // and is passed on to the parts. Without a name nothing is loaded.
  fileName = static_cast<char*>(MemoryManager::alloc(length, MM_HERE));
  std::memcpy(fileName, name, length);
  Iff iff(FileName(FT_SHIPS, name).get(), 0);
  load(iff);
}

CapitalShip::~CapitalShip() {
  // The parts are children: the scene-object base destroys them.
  componentCount = 0;
  turretCount = 0;
  emitterCount = 0;
  MemoryManager::free(fileName);
  fileName = nullptr;
}

// Codes of the base classes are answered further up the chain. The hook functions above rely on
// this test before they cast to CapitalShip.
Object* CapitalShip::asType(int32_t code) { return code == OBJECT_CAPITAL_SHIP ? this : PoweredObject::asType(code); }

namespace {

void failAt(const char* fileName, const Iff& iff, const char* what) {
  IffLoadError("CapitalShip::load", fileName).at(iff, what);
}

// Used for forms and chunks the file must have, with the failure reported through IffLoadError;
// optional ones are looked for with iff.seek, which lets the load carry on without them.
bool require(const char* fileName, Iff& iff, uint32_t tag, uint32_t flags) {
  return IffLoadError("CapitalShip::load", fileName).require(iff, tag, flags);
}

}  // namespace

void CapitalShip::load(Iff& iff) {
  // The parts of the file are read in a fixed order. A failure returns at once and leaves the ship
  // with what was read up to then; a file without the CAPS form leaves it empty without a report.
  if (!iff.seek(kCapsForm, Iff::kFormOnly | Iff::kEnter)) return;
  if (iff.seek(kVersionForm, Iff::kFormOnly)) iff.skip(1);

  if (!require(fileName, iff, kTypeChunk, Iff::kChunkOnly | Iff::kEnter)) return;
  typeCode = int32_t(iff.readUint32());
  secondType = iff.readUint32();
  thirdType = iff.readUint32();
  iff.exitChunk();

  if (!require(fileName, iff, kBaseChunk, Iff::kChunkOnly | Iff::kEnter)) return;
  char name[kNameRoom];
  if (iff.readString(name, kNameRoom) == nullptr) return;
  iff.exitChunk();
  setAppearance(new (MM_HERE) AppearanceInstance(name, 1.0f));

  if (!require(fileName, iff, kPhysicsChunk, Iff::kChunkOnly | Iff::kEnter)) return;
  const float mass = iff.readFloat();
  iff.exitChunk();
  // The finite test is needed besides the sign test, because a NaN compares false with 0 and would
  // pass into the inertia.
  if (!std::isfinite(mass) || mass < 0.0f) {
    failAt(fileName, iff, "a mass that is negative or not finite");
    return;
  }
  setMass(mass);
  const float radius = getRadius();
  // The inertia grows with the square of the radius: radius 100 and mass 5 give kInertiaFactor
  // times 50000. The radius is read after the appearance has been set.
  setInertia(kInertiaFactor * radius * radius * mass);

  if (!require(fileName, iff, kPowerChunk, Iff::kChunkOnly | Iff::kEnter)) return;
  setPowerPlant(new (MM_HERE) PowerPlant(iff));
  iff.exitChunk();

  if (!require(fileName, iff, kSystemsForm, Iff::kFormOnly | Iff::kEnter)) return;
  while (!iff.atEndOfForm()) {
    // The form type is looked at after a successful enterForm, so the order of the two tests
    // matters.
    if (!iff.enterForm() || iff.getFormType() != kEngineForm) {
      Fatal("(DB) %s: Unknown capital ship system type", fileName != nullptr ? fileName : "(no file)");
      return;
    }
    addPoweredSystem(new (MM_HERE) Engines(this, iff));
    iff.exitForm();
  }
  iff.exitForm();

  // After a fatal report that returns (the fuzzer's) the reading stops.
  if (!require(fileName, iff, kComponentForm, Iff::kFormOnly | Iff::kEnter)) return;
  if (!loadComponents(iff)) return;
  iff.exitForm();
  if (iff.seek(kTurretListForm, Iff::kFormOnly | Iff::kEnter)) {
    if (!loadTurrets(iff)) return;
    iff.exitForm();
  }
  // Must come after components and turrets: the child explosion pairs are written into parts that
  // already stand in the tables.
  if (!readExplosions(iff)) return;
  if (iff.seek(kDockForm, Iff::kFormOnly | Iff::kEnter)) {
    if (!readDocking(iff)) return;
    iff.exitForm();
  }
  // Such a ship dies in its first step; the file is most likely wrong.
  if (componentCount > 0 && countComponents(ChildObject::kBridge) + countComponents(ChildObject::kEngine) <= 0) {
    Warning("CapitalShip::load %s: components but neither bridge nor engine; the ship dies at once\n",
            fileName != nullptr ? fileName : "(no file)");
  }
}

bool CapitalShip::loadComponents(Iff& iff) {
  const char* file = fileName != nullptr ? fileName : "(no file)";
  bool any = false;
  while (!iff.atEndOfForm()) {
    // Checked before the form is entered, so a full table is reported before another part is made
    // that it could not hold.
    if (componentCount >= kMaxComponents) {
      Fatal("CapitalShip::loadComponents %s: too many components!", file);
      return false;
    }
    if (!iff.enterForm()) {
      Fatal("CapitalShip::loadComponents invalid component type");
      return false;
    }
    const uint32_t tag = iff.getFormType();
    int32_t kind = -1;
    if (tag == kBridgeForm) {
      kind = ChildObject::kBridge;
    } else if (tag == kEngineForm) {
      kind = ChildObject::kEngine;
    } else if (tag == kHangarForm) {
      kind = ChildObject::kHangar;
    } else if (tag == kLauncherForm) {
      kind = ChildObject::kLauncher;
    } else {
      Fatal("CapitalShip::loadComponents invalid component type");
      return false;
    }
    // The constructor reads the part's data and joins the part to the ship. From then on the
    // ship's child list owns it; until then this method has to delete it.
    auto* component = new (MM_HERE) CapitalShipComponent(kind, iff, this, fileName);
    // A part whose data was refused never joined the ship.
    if (component->getParent() != this) {
      delete component;
      return false;
    }
    components[componentCount++] = component;
    any = true;
    // An emitter is nested in the form of the component it belongs to, so it must be read before
    // that form is left. It is optional, and a component has one at most.
    if (iff.seek(kEmitterForm, Iff::kFormOnly | Iff::kEnter)) {
      if (emitterCount >= kMaxEmitters) {
        Fatal("CapitalShip::loadComponents %s: too many shield emitters!", file);
        return false;
      }
      auto* emitter = new (MM_HERE) ShieldEmitter(iff, this, fileName);
      if (emitter->getParent() != this) {
        delete emitter;
        return false;
      }
      emitters[emitterCount++] = emitter;
      // Linked both ways, so the component can find its emitter and the emitter its component.
      component->setEmitter(emitter);
      emitter->setComponent(component);
      iff.exitForm();
    }
    iff.exitForm();
  }
  // A ship with an empty component form burns at its hardpoints instead. Having neither bridge nor
  // engine, it is also marked dead by its first alter and just drifts.
  if (!any) addFires();
  return true;
}

// The looks are used in turn: hardpoint 0 gets the first, and after kFireLooks hardpoints the row
// starts again. An appearance without hardpoints gives no fires.
void CapitalShip::addFires() {
  const Appearance* look = getAppearance();
  const HardpointList* hardpoints = look != nullptr ? look->getHardpoints() : nullptr;
  if (hardpoints == nullptr) return;
  for (int32_t i = 0; i < hardpoints->getCount(); ++i) {
    auto* fire = new (MM_HERE) Object(OBJECT_PLAIN, kFireLookNames[i % kFireLooks], nullptr, 0);
    // The hardpoint's transform becomes the local one, so as a child the fire moves and turns with
    // the ship.
    fire->localTransform() = hardpoints->get(i).transform;
    fire->updateWorldTransform();
    addChild(fire, true);
  }
}

// What this returns must be a Turret, although the type says ChildObject: alter and getTurret cast
// the table entries without a test.
ChildObject* CapitalShip::makeTurret(int32_t turretType, Iff& iff) {
  return new (MM_HERE) Turret(turretType, iff, this, fileName);
}

bool CapitalShip::loadTurrets(Iff& iff) {
  const char* file = fileName != nullptr ? fileName : "(no file)";
  while (!iff.atEndOfForm()) {
    if (turretCount >= kMaxTurrets) {
      Fatal("CapitalShip::loadTurrets %s: too many turrets!", file);
      return false;
    }
    if (!iff.enterForm()) {
      Fatal("CapitalShip::loadTurrets invalid turret type");
      return false;
    }
    const uint32_t tag = iff.getFormType();
    // Tested before anything is made, so the choice of kind below has just two cases left.
    if (tag != kGunTurretForm && tag != kMissileTurretForm) {
      Fatal("CapitalShip::loadTurrets invalid turret type");
      return false;
    }
    ChildObject* turret =
        makeTurret(tag == kGunTurretForm ? ChildObject::kGunTurret : ChildObject::kMissileTurret, iff);
    if (turret->getParent() != this) {
      delete turret;
      return false;
    }
    turrets[turretCount++] = turret;
    iff.exitForm();
  }
  return true;
}

bool CapitalShip::readExplosions(Iff& iff) {
  const char* file = fileName != nullptr ? fileName : "(no file)";
  if (!require(fileName, iff, kExplosionForm, Iff::kFormOnly | Iff::kEnter)) return false;
  if (!require(fileName, iff, kTypeChunk, Iff::kChunkOnly | Iff::kEnter)) return false;
  const int32_t first = iff.readInt32();
  const int32_t last = iff.readInt32();
  iff.exitChunk();
  // Both numbers are checked before either is stored, so a refused file leaves the ship's
  // explosions unchanged.
  if (first < 0 || first >= kExplosionTypes) {
    Fatal("CapitalShip::load: (DB) %s: firstExplosion out of range.\n", file);
    return false;
  }
  if (last < 0 || last >= kExplosionTypes) {
    Fatal("CapitalShip::load: (DB) %s: finalExplosion out of range.\n", file);
    return false;
  }
  deathExplosion = first;
  finalExplosion = last;
  if (iff.seek(kChildChunk, Iff::kChunkOnly | Iff::kEnter)) {
    // A pair takes 8 bytes, part kind and explosion type. A chunk of 20 bytes gives two pairs, and
    // the last 4 bytes are left unread.
    const int32_t pairs = iff.getChunkLength() / 8;
    for (int32_t p = 0; p < pairs; ++p) {
      const int32_t kind = iff.readInt32();
      const int32_t type = iff.readInt32();
      // The type is checked even for a kind that no branch below knows; such a pair is otherwise
      // passed over.
      if (type < 0 || type >= kExplosionTypes) {
        Fatal("CapitalShip::load: (DB) %s: child explosion %d out of range.\n", file, int(type));
        return false;
      }
      // Gives the explosion to the parts of that kind in one table. When a kind appears in two
      // pairs, the later pair wins.
      const auto give = [kind, type](ChildObject** parts, int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
          if (parts[i]->getPartKind() == kind) parts[i]->finalExplosion = type;
        }
      };
      // The range test depends on the component kinds being numbered without a gap from kBridge to
      // kLauncher.
      if (kind >= ChildObject::kBridge && kind <= ChildObject::kLauncher) {
        give(components, componentCount);
      } else if (kind == ChildObject::kGunTurret || kind == ChildObject::kMissileTurret) {
        give(turrets, turretCount);
      } else if (kind == ChildObject::kShieldEmitter) {
        give(emitters, emitterCount);
      }
    }
    iff.exitChunk();
  }
  iff.exitForm();
  return true;
}

bool CapitalShip::readDocking(Iff& iff) {
  while (!iff.atEndOfForm()) {
    if (dockingPointCount >= kMaxDockingPoints) {
      failAt(fileName, iff, "more than 10 docking points");
      return false;
    }
    if (!iff.enterChunk()) {
      failAt(fileName, iff, "a docking point that is not a chunk");
      return false;
    }
    // Seven vectors of three 4-byte floats make the 84 bytes, so the length is checked before the
    // fixed number of reads below.
    if (iff.getChunkLength() != kDockingPointBytes) {
      iff.exitChunk();
      failAt(fileName, iff, "a docking point chunk that is not 84 bytes");
      return false;
    }
    DockingPoint point;
    Vector* vectors[7] = {&point.approach, &point.first,  &point.firstUp,   &point.firstLook,
                          &point.second,   &point.secondUp, &point.secondLook};
    bool finite = true;
    // The loop reads the remaining vectors even after a bad one and keeps the verdict in finite;
    // the point enters the table just when the whole set is finite.
    for (Vector* v : vectors) {
      iff.readVectorArray(1, v);
      finite = finite && finiteVector(*v);
    }
    iff.exitChunk();
    if (!finite) {
      failAt(fileName, iff, "a docking point that is not finite");
      return false;
    }
    dockingPoints[dockingPointCount++] = point;
  }
  return true;
}

// Here and in the next three getters an index outside the table gives null, so callers can count
// upwards until null.
CapitalShipComponent* CapitalShip::getComponent(int32_t i) const {
  return i >= 0 && i < componentCount ? static_cast<CapitalShipComponent*>(components[i]) : nullptr;
}

Turret* CapitalShip::getTurret(int32_t i) const {
  return i >= 0 && i < turretCount ? static_cast<Turret*>(turrets[i]) : nullptr;
}

ShieldEmitter* CapitalShip::getEmitter(int32_t i) const {
  return i >= 0 && i < emitterCount ? static_cast<ShieldEmitter*>(emitters[i]) : nullptr;
}

const CapitalShip::DockingPoint* CapitalShip::getDockingPoint(int32_t i) const {
  return i >= 0 && i < dockingPointCount ? &dockingPoints[i] : nullptr;
}

// Counts what is in the tables, including a part marked dead but not yet taken out. alter
// therefore removes the dead first and counts afterwards.
int32_t CapitalShip::countComponents(int32_t category) const {
  const auto count = [category](ChildObject* const* parts, int32_t n) {
    int32_t found = 0;
    for (int32_t i = 0; i < n; ++i) found += parts[i]->getPartKind() == category ? 1 : 0;
    return found;
  };
  if (category >= ChildObject::kBridge && category <= ChildObject::kLauncher) return count(components, componentCount);
  if (category == ChildObject::kGunTurret || category == ChildObject::kMissileTurret) {
    return count(turrets, turretCount);
  }
  if (category == ChildObject::kShieldEmitter) return emitterCount;
  return 0;
}

// Gives the first match in the order of the file, or null when no such part is left.
CapitalShipComponent* CapitalShip::getComponentOfKind(int32_t kind) const {
  if (kind < ChildObject::kBridge || kind > ChildObject::kLauncher) return nullptr;
  for (int32_t i = 0; i < componentCount; ++i) {
    if (components[i]->getPartKind() == kind) return getComponent(i);
  }
  return nullptr;
}

namespace {

// Compares pointers without looking into the object, so null and parts of another ship simply give
// -1.
int32_t indexIn(ChildObject* const* parts, int32_t count, const Object* object) {
  for (int32_t i = 0; i < count; ++i) {
    if (parts[i] == object) return i;
  }
  return -1;
}

}  // namespace

// Starts with the emitters, goes on to the turrets and components, and then circles between those
// two. With one emitter, two turrets and two components, the order from null is E0, T0, T1, C0,
// C1, T0. Null can come back when the next table is empty, and an unknown object leads to the
// first turret.
Object* CapitalShip::nextSubtarget(Object* current) const {
  Object* firstTurret = turretCount > 0 ? turrets[0] : nullptr;
  Object* firstComponent = componentCount > 0 ? components[0] : nullptr;
  if (current == nullptr) {
    if (emitterCount > 0) return emitters[0];
    if (firstTurret != nullptr) return firstTurret;
    return firstComponent;
  }
  if (const int32_t e = indexIn(emitters, emitterCount, current); e >= 0) {
    return e + 1 < emitterCount ? emitters[e + 1] : firstTurret;
  }
  if (const int32_t t = indexIn(turrets, turretCount, current); t >= 0) {
    return t + 1 < turretCount ? turrets[t + 1] : firstComponent;
  }
  if (const int32_t c = indexIn(components, componentCount, current); c >= 0) {
    return c + 1 < componentCount ? components[c + 1] : firstTurret;
  }
  return firstTurret;
}

// Leaves out the emitters and starts at the last component, so that the following call wraps to
// the first turret. With two turrets and two components, the order from null is C1, T0, T1, C0,
// C1.
Object* CapitalShip::nextPartTarget(Object* current) const {
  Object* firstTurret = turretCount > 0 ? turrets[0] : nullptr;
  Object* firstComponent = componentCount > 0 ? components[0] : nullptr;
  if (current == nullptr) {
    if (componentCount > 0) return components[componentCount - 1];
    if (turretCount > 0) return turrets[turretCount - 1];
    return nullptr;
  }
  if (const int32_t t = indexIn(turrets, turretCount, current); t >= 0) {
    return t + 1 < turretCount ? turrets[t + 1] : firstComponent;
  }
  if (const int32_t c = indexIn(components, componentCount, current); c >= 0) {
    return c + 1 < componentCount ? components[c + 1] : firstTurret;
  }
  return firstTurret;
}

Object* CapitalShip::nextComponent(Object* current) const {
  if (componentCount <= 0) return nullptr;
  if (current == nullptr) return components[0];
  const int32_t c = indexIn(components, componentCount, current);
  if (c < 0) return nullptr;
  // The remainder wraps the end to the start: of three components, index 2 is followed by 0.
  return components[(c + 1) % componentCount];
}

Object* CapitalShip::prevComponent(Object* current) const {
  if (componentCount <= 0) return nullptr;
  if (current == nullptr) return components[0];
  const int32_t c = indexIn(components, componentCount, current);
  if (c < 0) return nullptr;
  // Adding the count before subtracting keeps the remainder from going negative: of three
  // components, index 0 gives (0 + 3 - 1) % 3 = 2.
  return components[(c + componentCount - 1) % componentCount];
}

bool CapitalShip::findComponent(const Object* object, int32_t* index) const {
  const int32_t c = indexIn(components, componentCount, object);
  if (c < 0) return false;
  // Written on success alone; after a false answer the caller's index is what it was.
  if (index != nullptr) *index = c;
  return true;
}

int32_t CapitalShip::getStatusId() const { return hitPoints >= maxHitPoints ? kStatusWhole : kStatusDamaged; }

void CapitalShip::replaceByWreck(ChildObject* part) {
  // The explosion, the wreck's look and its transform are taken from the part, so they must come
  // before the delete.
  FlightHooks::createExplosion(part->finalExplosion, part);
  auto* wreck = new (MM_HERE) Object(OBJECT_PLAIN, nullptr, nullptr, 0);
  wreck->setAppearance(part->getDestroyedAppearance());
  wreck->localTransform() = part->getLocal();
  wreck->updateWorldTransform();
  // The wreck is a plain child and enters no part table, so it is neither counted nor offered as a
  // target.
  addChild(wreck, true);
  // The part must leave the child list before it is deleted, or the ship would destroy it a second
  // time. Its table slot is cleared by removeDead.
  removeChild(part);
  delete part;
}

// Deletes the dead parts and closes the gaps while keeping the order. The cursor, where a table
// has one, goes on pointing at the same survivor, or at the next one if its own part died.
void CapitalShip::removeDead(ChildObject** parts, int32_t* count, int32_t* cursor) {
  int32_t removedBeforeCursor = 0;
  for (int32_t i = 0; i < *count; ++i) {
    if (!parts[i]->isDead()) continue;
    replaceByWreck(parts[i]);
    parts[i] = nullptr;
    // Example with parts A, B, C, the cursor on 1 and B dead: the cursor moves to 2 here, one gap
    // lies before it, and it ends on 1, where C now stands. Several dead in a row push it on step
    // by step.
    if (cursor != nullptr && *cursor == i) *cursor = i + 1 < *count ? i + 1 : 0;
  }
  int32_t kept = 0;
  for (int32_t i = 0; i < *count; ++i) {
    if (parts[i] == nullptr) {
      if (cursor != nullptr && i < *cursor) removedBeforeCursor += 1;
      continue;
    }
    parts[kept++] = parts[i];
  }
  // Clears the tail, which would otherwise still hold second copies of the parts moved down.
  for (int32_t i = kept; i < *count; ++i) parts[i] = nullptr;
  *count = kept;
  if (cursor != nullptr) {
    *cursor -= removedBeforeCursor;
    // Covers a cursor left past the end and an empty table, where it rests at 0.
    if (*cursor < 0 || *cursor >= kept) *cursor = 0;
  }
}

// Goes through removeDead, so other dead parts in the same table are removed with it. The part is
// deleted when this returns, and the caller's pointer is no longer valid. A part found in no table
// is left alone.
void CapitalShip::destroyPart(ChildObject* part) {
  if (part == nullptr) return;
  const auto take = [this, part](ChildObject** parts, int32_t* count, int32_t* cursor) {
    const int32_t i = indexIn(parts, *count, part);
    if (i < 0) return false;
    part->setDead(true);
    removeDead(parts, count, cursor);
    return true;
  };
  if (take(turrets, &turretCount, &turretCursor)) return;
  if (take(emitters, &emitterCount, nullptr)) return;
  take(components, &componentCount, nullptr);
}

void CapitalShip::beginFrame(float dt) {
  SpaceObject::beginFrame(dt);
  // The plant is updated before the systems, so they work with its state for this frame. A ship
  // may have no plant.
  if (PowerPlant* plant = getPowerPlant()) plant->update(dt);
  for (int32_t i = 0; i < getSystemCount(); ++i) getSystemAt(i)->update(dt);
}

void CapitalShip::dieWithParts() {
  dead = 1;
  if (SpaceControl* control = getSpaceControl()) {
    control->onDestroyed(nullptr);
    // Suspended after it has been told of the destruction; both calls are skipped for a ship
    // without a control.
    control->setSuspended(true);
  }
  for (ChildObject** parts : {components, turrets, emitters}) {
    // The three arrays have the same element type, so the address tells which count belongs to the
    // one at hand.
    const int32_t count = parts == components ? componentCount : parts == turrets ? turretCount : emitterCount;
    // A part with 50 maximum hit points ends at -50. The parts are not taken out here and stay in
    // the tables when this returns.
    for (int32_t i = 0; i < count; ++i) parts[i]->hitPoints = -parts[i]->maxHitPoints;
  }
}

bool CapitalShip::alter(float dt) {
  for (int32_t i = 0; i < getSystemCount(); ++i) getSystemAt(i)->controlStep(dt);

  // The dead go first, so the turret picked below exists and the cursor fits the shortened table.
  removeDead(turrets, &turretCount, &turretCursor);
  if (turretCount > 0) {
    if (turretCursor < 0 || turretCursor >= turretCount) turretCursor = 0;
    // One turret a step looks for a target, which spreads the cost: with four turrets, each has
    // its turn every fourth step.
    static_cast<Turret*>(turrets[turretCursor])->updateTarget();
    turretCursor = turretCursor + 1 < turretCount ? turretCursor + 1 : 0;
  }
  removeDead(emitters, &emitterCount, nullptr);
  removeDead(components, &componentCount, nullptr);

  if (!dead) {
    // One bridge or one engine is enough to keep the ship alive. The count follows the removal of
    // dead components, so losing the last of them kills the ship in the same step.
    if (countComponents(ChildObject::kBridge) + countComponents(ChildObject::kEngine) > 0) {
      return SpaceObject::alter(dt);
    }
    dieWithParts();
  }
  // Reached by a ship already dead and by one that has just died; it skips SpaceObject::alter and
  // goes on moving.
  return integrate(dt);
}

int32_t CapitalShip::hitTest(CollisionQuery* query) {
  if (query == nullptr || query->other == nullptr) return 0;
  Object* other = query->other;
  const ExtentTree* extent = getExtent();
  if (extent == nullptr) return 0;
  const float dt = query->stepTime;
  Vector start;
  Vector end;
  sweptSegment(this, getVelocity(), other, dt, &start, &end);
  // A negative radius, as for an object without an extent, is taken as 0, which makes the other
  // object a point.
  const float otherRadius = other->getRadius() > 0.0f ? other->getRadius() : 0.0f;
  Vector sphereHit;
  // A coarse test that takes in the other object's radius; a miss here saves asking the children.
  if (!extent->hitsSegment(&start, &end, otherRadius, &sphereHit)) return 0;

  for (int32_t i = 0; i < getChildCount(); ++i) {
    Object* child = getChild(i);
    // A new query for each child, so a child that was missed leaves nothing behind in the caller's
    // query.
    CollisionQuery part;
    part.other = other;
    part.stepTime = dt;
    if (child->hitTest(&part) == 0) continue;
    // The part's own contact: a component has bounced the other already
    // (mode 1), which the collision pass must not undo.
    query->timeOfContact = part.timeOfContact;
    query->mode = part.mode;
    // The search ends at the first child that reports a hit, in child order and not by time of
    // contact; that child, not the ship, is named as the object struck.
    query->firstHit = child;
    query->secondHit = other;
    return 1;
  }

  Vector contact;
  // The hull test uses the path of the other object's centre without its radius, so it is narrower
  // than the test at the top.
  if (!contactInFrame(this, extent, start, end, &contact)) return 0;
  bounceOff(other, contact, dt);
  query->mode = CollisionQuery::kAlreadyResolved;
  if (other->getObjectType() == OBJECT_BULLET) other->deactivate();
  // The hull contact has been dealt with here by the bounce, so the answer is 0 although the other
  // object has been moved.
  return 0;
}

// Running state goes under its own tag, CSHP, apart from the CAPS form of the ship file. Loading
// the state must use the same tag, or saved games would not be found again.
void CapitalShip::save(Iff& iff, bool asChunk) { saveWithSystems(iff, asChunk, kStateChunk, nullptr); }

bool CapitalShip::load(Iff& iff, bool asChunk) { return loadWithSystems(iff, asChunk, kStateChunk, nullptr); }

void CapitalShip::takeDamage(const Vector& hitPoint, const DamageRecord& record) {
  // The control hears of a hit even when its amount is 0 or less; just a positive amount goes on
  // to the hit points.
  if (SpaceControl* control = getSpaceControl()) control->onDamage(record.amount);
  if (record.amount > 0.0f) SpaceObject::takeDamage(hitPoint, record);
}

void CapitalShip::hit(Object* other, const Vector& direction) { strike(other, direction, kRamDamage); }

// The registered functions accept objects of other kinds, so the code behind the hooks can pass
// whatever it has without knowing this class.
void CapitalShip::install() {
  PoweredControl::setDockingPointsHook(dockingPointsOf);
  CCollisionManager::setDockingPriorityHook(dockingPriority);
  FlightHooks::services().nextSubTarget = nextSubTargetOf;
  FlightHooks::services().prevSubTarget = prevSubTargetOf;
}

void CapitalShip::remove() {
  PoweredControl::setDockingPointsHook(nullptr);
  CCollisionManager::setDockingPriorityHook(nullptr);
  // The two sub-target hooks are cleared just when they still hold this file's functions, so a
  // replacement set by someone else stays in place.
  if (FlightHooks::services().nextSubTarget == nextSubTargetOf) FlightHooks::services().nextSubTarget = nullptr;
  if (FlightHooks::services().prevSubTarget == prevSubTargetOf) FlightHooks::services().prevSubTarget = nullptr;
}
