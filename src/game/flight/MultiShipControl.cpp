/*
 * Steers a ship that carries other ships and brings them into the world. The kind read by the
 * constructor chooses the path: a carrier launches three ships once its watched missile slot is
 * empty or when it is destroyed, while a mother keeps seven orbiting children and lets them go at
 * her death. Both paths store the craft in one held array, which the next think empties into the
 * registry and the world. Script CRCs must reach a carrier before it launches, but a mother after
 * she is bound, because her children take a program only at the moment it is attached.
 */
#include "game/flight/MultiShipControl.h"

#include <cmath>

#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/AppearanceInstance.h"
#include "engine/graphics/ObjectList.h"
#include "engine/graphics/Random.h"
#include "game/flight/AIPriorityList.h"
#include "game/flight/AIRules.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/Formation.h"
#include "game/flight/GunSystem.h"
#include "game/flight/Missile.h"
#include "game/flight/MissileSystem.h"
#include "game/flight/ObjectRegistry.h"
#include "game/flight/Ship.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/mission/CSFProgram.h"
#include "game/mission/Comm.h"
#include "game/mission/PilotTable.h"
#include "game/mission/ScriptResolver.h"
#include "game/mission/StatisticsTracker.h"

namespace {

constexpr uint32_t kMultiShipForm = iffTag("MSMS");
constexpr int32_t kLocationRoom = 256;
constexpr float kTwoPi = 6.2831853f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kRandomScale = 0.0001f;
constexpr int32_t kAngleSteps = 10000;
constexpr int32_t kRateSteps = 11000;
constexpr float kGrowthScale = 100.0f;
// Kinds 1 and 2: a burst when the draw out of 15 is 8, their weapon when
// the draw out of 100 passes 95.
constexpr int32_t kTriggerDraw = 15;
constexpr int32_t kTriggerHit = 8;
constexpr int32_t kLaunchDraw = 100;
constexpr int32_t kLaunchAbove = 95;

const char* labelOf(const Object* object) {
  return object != nullptr && object->getName() != nullptr ? object->getName() : "(unnamed)";
}

// A random angle in [0, 2 pi), a growth speed and a turn rate, each with the
// design's integer steps.
float randomAngle() { return float(randomNumber() * kAngleSteps / kRandomMax) * kTwoPi * kRandomScale; }
// The 11000 steps let growth and turn rate reach 1.1 times their scale. A draw at half of
// kRandomMax gives 5500 steps, so a growth of 55 units a second.
float randomGrowth() { return float(randomNumber() * kRateSteps / kRandomMax) * kGrowthScale * kRandomScale; }
float randomRate() { return float(randomNumber() * kRateSteps / kRandomMax) * kHalfPi * kRandomScale; }
float randomSign() { return randomNumber() <= kRandomMax / 2 ? 1.0f : -1.0f; }

GunSystem* gunsOf(Ship* ship) {
  return ship != nullptr ? static_cast<GunSystem*>(ship->getSystem(SYSTEM_GUNS)) : nullptr;
}

Ship* shipOf(Object* object) { return object != nullptr ? static_cast<Ship*>(object->asType(OBJECT_SHIP)) : nullptr; }

}  // namespace

MultiShipControl::MultiShipControl(const char* shipFileName, Object* initialOwner) : FighterControl(initialOwner) {
  const char* file = shipFileName != nullptr ? shipFileName : "";
  Iff iff(FileName(FT_SHIPS, file).get(), 0);
  char location[kLocationRoom];
  if (!iff.enterForm()) {
    Fatal("MultiShipControl - (DB) %s holds no FORM (%s)", file, iff.describeLocation(location, kLocationRoom));
    return;
  }
  if (!iff.seek(kMultiShipForm, Iff::kFormOnly | Iff::kEnter)) {
    Fatal("MultiShipControl - (DB) %s has no FORM MSMS (%s)", file, iff.describeLocation(location, kLocationRoom));
    return;
  }
  if (!iff.enterChunk()) {
    Fatal("MultiShipControl - (DB) the FORM MSMS of %s holds no chunk (%s)", file,
          iff.describeLocation(location, kLocationRoom));
    return;
  }
  const int32_t readKind = iff.readInt32();
  const int32_t readType = iff.readInt32();
  iff.exitChunk();
  if (readKind < kFirstCarrierKind || readKind > kMotherShipKind) {
    Fatal("MultiShipControl - (DB) %s: multi-ship kind %d is not 0..3", file, int(readKind));
    return;
  }
  // Sub-ships and skerrits are made by type number: one outside the table
  // would be found only when they are launched, deep in a flight.
  if (Ship::getTypeFileName(readType) == nullptr) {
    Fatal("MultiShipControl - (DB) %s: spawn type %d is not in the ship table", file, int(readType));
    return;
  }
  // Set only after both checks, so a file that fails leaves the defaults, kind 0 and type 0.
  kind = readKind;
  spawnType = readType;
}

MultiShipControl::~MultiShipControl() {
  // Held skerrits never reached the world: they are still ours.
  for (int32_t i = 0; i < heldCount; ++i) {
    delete held[i];
    held[i] = nullptr;
  }
  heldCount = 0;
}

Ship* MultiShipControl::getSubShip(int32_t index) const {
  if (index < 0 || index >= kSubShipCount) return nullptr;
  return static_cast<Ship*>(static_cast<Object*>(subShips[index].ship.get()));
}

void MultiShipControl::SetOwner(Object* object) {
  // The base binding comes first because makeSubShips reads owner for the radius, the side and the
  // parent link.
  FighterControl::SetOwner(object);
  if (kind == kMotherShipKind && object != nullptr) makeSubShips();
}

void MultiShipControl::think(float dt) {
  joinHeld();
  FighterControl::think(dt);
}

uint32_t* MultiShipControl::findFunction(uint32_t crc, const char* objectName) {
  return ScriptResolver::findFunction(crc, ScriptResolver::nameOf(crc), objectName);
}

FighterControl* MultiShipControl::crewFor(Ship* craft) {
  auto* control = new (MM_HERE) FighterControl;
  craft->setControl(control);
  // The handover makes the new control's start throttle readable in the
  // craft's first step.
  control->endStep();
  control->setPilotIndex(resolvePilotNumber(kSpawnPilot));
  return control;
}

void MultiShipControl::makeSubShips() {
  const float radius = owner->getRadius();
  for (int32_t i = 0; i < kSubShipCount; ++i) {
    auto* sub = new (MM_HERE) Ship(spawnType);
    // Released craft fight for the ship that carried them until a script
    // says otherwise.
    if (const SpaceObject* mother = SpaceObject::from(owner)) sub->setSide(mother->getSide());
    sub->primaryVduId = primaryVduId;
    sub->secondaryVduId = secondaryVduId;
    sub->sphereIndex = 0;
    sub->wasActive = true;
    sub->activate();
    sub->assignSpawnName();
    crewFor(sub);
    owner->addChild(sub, true);
    // steerSubShips places each child along its own turned axis, so random starting angles spread
    // the seven around the mother instead of stacking them in one place.
    sub->yaw(randomAngle());
    sub->pitch(randomAngle());
    sub->roll(randomAngle());
    SubShip& record = subShips[i];
    record.ship.set(static_cast<Object*>(sub));
    record.growth = randomGrowth() * randomSign();
    record.yawRate = randomRate() * randomSign();
    record.pitchRate = randomRate() * randomSign();
    record.rollRate = randomRate() * randomSign();
    record.radius = radius;
    if (GunSystem* guns = gunsOf(sub)) guns->drawsEnergy = 0;
  }
  subShipCount = kSubShipCount;
  currentSubShip = 0;
}

// A carrier only stores the CRC and looks the function up at launch. A mother starts it at once on
// the children she has, so this has to follow SetOwner: before it subShipCount is 0 and the loop
// does nothing, and makeSubShips does not read the stored CRC.
void MultiShipControl::attachSkerritProgram(uint32_t functionCrc) {
  skerritProgram = functionCrc;
  if (kind != kMotherShipKind) return;
  for (int32_t i = 0; i < subShipCount; ++i) {
    Ship* sub = getSubShip(i);
    auto* control = sub != nullptr ? sub->getSpaceControl() : nullptr;
    if (control == nullptr) continue;
    uint32_t* image = findFunction(functionCrc, labelOf(sub));
    if (image == nullptr) {
      Fatal("Could not find skerrit's program");
      return;
    }
    control->getProgram()->setOwner(sub);
    control->getProgram()->start(image);
  }
}

// Zero stands for no death program, here and in launchSkerrits, but passing it does not take away
// one that a child already has. Each child gets a CSFProgram of its own, since the program is tied
// to one owner.
void MultiShipControl::attachSkerritDeathProgram(uint32_t functionCrc) {
  skerritDeathProgram = functionCrc;
  if (kind != kMotherShipKind || functionCrc == 0) return;
  for (int32_t i = 0; i < subShipCount; ++i) {
    Ship* sub = getSubShip(i);
    auto* control = sub != nullptr ? sub->getSpaceControl() : nullptr;
    if (control == nullptr) continue;
    uint32_t* image = findFunction(functionCrc, labelOf(sub));
    if (image == nullptr) {
      Fatal("Could not find skerrit's death program");
      return;
    }
    auto* program = new (MM_HERE) CSFProgram;
    program->setOwner(sub);
    program->start(image);
    control->setDeathProgram(program);
  }
}

// Children took a copy of the id when they were made, so a change has to be passed on to each. A
// carrier's skerrits read the stored value at launch.
void MultiShipControl::setPrimaryVDUId(int32_t id) {
  primaryVduId = id;
  if (kind != kMotherShipKind) return;
  for (int32_t i = 0; i < subShipCount; ++i) {
    if (Ship* sub = getSubShip(i)) sub->primaryVduId = id;
  }
}

void MultiShipControl::setSecondaryVDUId(int32_t id) {
  secondaryVduId = id;
  if (kind != kMotherShipKind) return;
  for (int32_t i = 0; i < subShipCount; ++i) {
    if (Ship* sub = getSubShip(i)) sub->secondaryVduId = id;
  }
}

// Kinds 1 and 2 watch a fixed slot whatever is selected. For kind 0, MissileSystem::fire moves the
// selection on when a type runs out, so firing empties the watched slot only once no other
// selectable type has stock.
bool MultiShipControl::watchedSlotEmpty() const {
  Ship* ship = shipOf(owner);
  MissileSystem* missiles = ship != nullptr ? MissileSystem::of(ship) : nullptr;
  if (missiles == nullptr) return true;
  int32_t slot = missiles->getCurrentType();
  if (kind == kTorpedoCarrierKind) slot = kTorpedoSlot;
  if (kind == kMineCarrierKind) slot = kMineSlot;
  // No selected type (-1) reads as an empty slot.
  return missiles->getRemaining(slot) <= 0;
}

void MultiShipControl::applySteering() {
  const float dt = getStepTime();
  if (kind == kMotherShipKind) {
    steerSubShips(dt);
  } else if (watchedSlotEmpty()) {
    // launchSkerrits counts skerritsLeft down to 0, which keeps the launch and the change of
    // appearance from repeating in later steps. The branch excludes kind 3, so kind is a valid
    // index into the three appearances.
    if (skerritsLeft > 0) {
      launchSkerrits();
      owner->setAppearance(new (MM_HERE) AppearanceInstance(kSpentAppearances[kind], 1.0f));
    }
    if (!isDead()) {
      // Counts only in steps where the slot reads empty, so restocking it pauses the countdown
      // without resetting it. With steps of 0.05 s the damage falls after about 300 of them.
      selfDestructTimer.elapsed += dt;
      if (selfDestructTimer.elapsed >= selfDestructTimer.period) {
        selfDestructTimer.elapsed -= selfDestructTimer.period;
        if (SpaceObject* self = SpaceObject::from(owner)) {
          DamageRecord record;
          record.amount = kUnlimitedDamage;
          record.source = self;
          self->takeDamage(Vector::zero, record);
        }
      }
    }
  }
  FighterControl::applySteering();
}

void MultiShipControl::fireSubShipGuns(Ship* sub, float dt) {
  GunSystem* guns = gunsOf(sub);
  SpaceObject* mother = SpaceObject::from(owner);
  ObjectList* ships = SpaceflightWorld::getList(SpaceflightWorld::kShips);
  if (guns == nullptr || mother == nullptr || ships == nullptr) return;
  const float range = guns->getRange();
  Vector center;
  sub->getWorld().transformPoint(sub->getCenter(), center);
  Vector forward;
  sub->getWorld().getForward(forward);
  for (int32_t i = 0; i < ships->getCount(); ++i) {
    SpaceObject* other = SpaceObject::from(ships->get(i));
    if (other == nullptr || other == mother || !other->isHostileTo(mother)) continue;
    Vector position;
    other->getWorld().getPosition(position);
    Vector toward(position.x - center.x, position.y - center.y, position.z - center.z);
    const float distance = std::sqrt(toward.lengthSquared());
    // Written as negated tests so that a NaN distance is skipped as well. The lower bound also
    // keeps the division below away from a zero distance.
    if (!(distance > kMinTargetDistance) || !(distance < range)) continue;
    // The dot product over the distance is the cosine of the angle off the nose. A target 100
    // ahead and 50 aside gives 0.894 and is fired at; at 60 aside it gives 0.857 and is passed
    // over.
    if (toward.dot(forward) / distance > kGunCosine) {
      guns->fire(dt);
      return;
    }
  }
}

void MultiShipControl::steerSubShips(float dt) {
  if (subShipCount <= 0) return;
  if (Ship* current = getSubShip(currentSubShip)) fireSubShipGuns(current, dt);
  currentSubShip = (currentSubShip + 1) % subShipCount;
  const float motherRadius = owner->getRadius();
  for (int32_t i = 0; i < subShipCount; ++i) {
    Ship* sub = getSubShip(i);
    if (sub == nullptr) continue;
    SubShip& record = subShips[i];
    // The radius is held between one and 3.5 mother radii. With a mother radius of 40, a growth of
    // 50 takes 2 s from 40 to 140 and then stays there, while a negative growth never leaves 40.
    record.radius += record.growth * dt;
    if (record.radius > kMaxOrbitFactor * motherRadius) record.radius = kMaxOrbitFactor * motherRadius;
    if (record.radius < motherRadius) record.radius = motherRadius;
    // Each step the orbit starts again from the mother's centre along the
    // sub-ship's turned axes, so the radius alone sets the distance.
    Xform& local = sub->localTransform();
    local.m[3] = 0.0f;
    local.m[7] = 0.0f;
    local.m[11] = 0.0f;
    sub->updateWorldTransform();
    sub->yaw(record.yawRate * dt);
    sub->pitch(record.pitchRate * dt);
    sub->roll(record.rollRate * dt);
    sub->move(0.0f, 0.0f, record.radius);
    if (GunSystem* guns = gunsOf(sub)) guns->update(dt);
  }
}

// Kinds 1 and 2 ignore the aim, distance and target handed in. The two draws are separate, so one
// call can post both a trigger and a missile message.
void MultiShipControl::fireWeapons(float aimCosine, float distance, SpaceObject* target) {
  if (kind == kFirstCarrierKind || kind == kMotherShipKind) {
    PoweredControl::fireWeapons(aimCosine, distance, target);
    return;
  }
  if (aiRandom(kTriggerDraw) == kTriggerHit) post(kMessageTrigger, 1.0f);
  if (aiRandom(kLaunchDraw) <= kLaunchAbove) return;
  if (kind == kMineCarrierKind) {
    post(kMessageFireMissile, 1.0f);
    return;
  }
  // Kind 1 launches only a locked guided weapon.
  Ship* ship = shipOf(owner);
  MissileSystem* missiles = ship != nullptr ? MissileSystem::of(ship) : nullptr;
  const Missile* targeting = missiles != nullptr ? missiles->getTargetingMissile() : nullptr;
  const Missile::Type* type = missiles != nullptr ? Missile::getType(missiles->getCurrentType()) : nullptr;
  // A lock time above zero marks a type that needs a lock. The timer must have run out and the
  // state must be locked before the message is posted.
  if (targeting != nullptr && type != nullptr && type->lockTime > 0.0f && targeting->getLockTimer() <= 0.0f &&
      targeting->getLockState() == Missile::kLockLocked) {
    post(kMessageFireMissile, 1.0f);
  }
}

// Craft leave before the base class handles the death, while the owner's transform, velocity and
// children can still be used. A carrier that launched earlier has skerritsLeft at 0 and goes
// straight on to the base class.
void MultiShipControl::onDestroyed(SpaceObject* killer) {
  if (kind == kMotherShipKind) {
    releaseSubShips();
  } else if (skerritsLeft > 0) {
    launchSkerrits();
    owner->setAppearance(new (MM_HERE) AppearanceInstance(kSpentAppearances[kind], 1.0f));
  }
  PoweredControl::onDestroyed(killer);
}

void MultiShipControl::launchSkerrits() {
  SpaceObject* mother = SpaceObject::from(owner);
  if (mother == nullptr) return;
  while (skerritsLeft > 0) {
    auto* skerrit = new (MM_HERE) Ship(spawnType);
    skerrit->setSide(mother->getSide());
    addToIgnoreList(skerrit);
    skerrit->assignSpawnName();
    skerrit->localTransform() = mother->getWorld();
    skerrit->updateWorldTransform();
    skerrit->setVelocity(mother->getVelocity());
    // Turned about the carrier's axis by a third of a turn per skerrit
    // still aboard, then pushed out along its own up axis.
    skerrit->roll(-kSkerritSpacing * float(skerritsLeft));
    skerrit->move(0.0f, kSkerritOffset, 0.0f);
    skerrit->primaryVduId = primaryVduId;
    skerrit->secondaryVduId = secondaryVduId;
    skerrit->sphereIndex = 0;
    skerrit->wasActive = true;
    skerrit->activate();
    FighterControl* control = crewFor(skerrit);
    // Needs the pilot index that crewFor has just set, as the comm set is chosen by pilot.
    control->commSetId =
        Comm::loadCommSet(PilotTable::getCommSetName(control->getPilotIndex()), control->getPilotIndex());
    // Until it is stored in held, the skerrit belongs to this function, so each failure below
    // deletes it and leaves skerritsLeft as it was.
    uint32_t* image = findFunction(skerritProgram, labelOf(skerrit));
    if (image == nullptr) {
      Fatal("Could not find sub-ship program when spawning from multiship %s", labelOf(mother));
      delete skerrit;
      return;
    }
    control->getProgram()->start(image);
    if (skerritDeathProgram != 0) {
      uint32_t* deathImage = findFunction(skerritDeathProgram, labelOf(skerrit));
      if (deathImage == nullptr) {
        Fatal("Could not find sub-ship death program when spaning from %s", labelOf(mother));
        delete skerrit;
        return;
      }
      auto* program = new (MM_HERE) CSFProgram;
      program->setOwner(skerrit);
      program->start(deathImage);
      control->setDeathProgram(program);
    }
    Formation::addToWing(0, skerrit);
    // Registered and put into the world at the next think (see joinHeld).
    held[heldCount++] = skerrit;
    skerritsLeft -= 1;
  }
}

void MultiShipControl::joinHeld() {
  for (int32_t i = 0; i < heldCount; ++i) {
    Ship* skerrit = held[i];
    // The entry is cleared before the craft is offered, as from here either the world takes it or
    // it is deleted on the spot. The world is asked only if the registry accepted it.
    held[i] = nullptr;
      // A full registry or world refuses it with a warning; it is then ours
    // to delete, as a craft never made.
    if (!ObjectRegistry::add(skerrit) || !SpaceflightWorld::addObjectToOwnList(skerrit)) delete skerrit;
  }
  heldCount = 0;
}

void MultiShipControl::releaseSubShips() {
  for (int32_t i = 0; i < subShipCount; ++i) {
    Ship* sub = getSubShip(i);
    // subShipCount keeps its value, and the cleared records make getSubShip return null, so later
    // steering skips them and a second call releases nothing twice.
    subShips[i].ship.set(nullptr);
    if (sub == nullptr) continue;
    if (GunSystem* guns = gunsOf(sub)) guns->drawsEnergy = 1;
    // Out of the mother at once, so that it no longer dies with her; into
    // the world with the skerrits, at the next think.
    owner->removeChild(sub);
    Formation::addToWing(0, sub);
    held[heldCount++] = sub;
  }
}
