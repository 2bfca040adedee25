/*
 * Loads the table of missile types and flies the missiles made from it. A launch copies a type's
 * values into a pooled object, takes target, side and pilot from the launcher, and puts the object
 * on the missile list; alter then splits, steers, accelerates, moves, retargets and finally
 * expires it once per step. A missile built from just a type and an owner serves lock tracking
 * instead: updateLockStatus keeps it at the owner and counts down its lock time. The type table,
 * the pool and the live count are shared by all missiles, so install has to run before a launch
 * and remove after the last missile is gone.
 */
#include "game/flight/Missile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryBlockManager.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Appearance.h"
#include "engine/graphics/ObjectList.h"
#include "engine/graphics/Random.h"
#include "game/flight/AIRules.h"
#include "game/flight/Decoy.h"
#include "game/flight/FlightHooks.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/MissileSystem.h"
#include "game/flight/ObjectRegistry.h"
#include "game/flight/PoweredObject.h"
#include "game/flight/Ship.h"
#include "game/flight/SpaceControl.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/flight/ShipHooks.h"
#include "game/frontend/Options.h"
#include "game/mission/StatisticsTracker.h"
#include "platform/win95/DirectSound.h"
#include "platform/win95/Sound.h"

namespace {

constexpr uint32_t kMissForm = iffTag("MISS");
constexpr uint32_t kVersionForm = iffTag("VERI");
constexpr uint32_t kStateChunk = iffTag("MISL");
// The fixed part of a type chunk; the appearance name and a 4-byte scale follow it.
constexpr int32_t kRecordBytes = 100;
// Four fields of 4 bytes: type, roll, launcher id and target id, in the order saveState writes and
// loadState reads them.
constexpr int32_t kStateBytes = 16;
constexpr int32_t kLocationRoom = 256;
constexpr int32_t kNameRoom = 256;
constexpr float kTenth = 0.1f;
constexpr float kDegrees = 0.017453292f;
constexpr float kTwoPi = 6.2831853f;
constexpr int32_t kSoundPriority = 10;
constexpr FileType kSoundType = FT_SOUNDFX;
constexpr int32_t kPlayerSoundFlag = 2;
constexpr int32_t kOtherSoundFlag = 0;
// Flags whose condition the lock has to meet, each raising the need by one.
constexpr int32_t kNeedFlags[] = {Missile::kFlagSeeker, Missile::kFlagRearAspect, Missile::kFlagRange,
                                  Missile::kFlagSpecialTarget, Missile::kFlagComponent};
// The special target: type code 5 with ship type index 16.
constexpr int32_t kSpecialTypeCode = 5;
constexpr int32_t kSpecialShipIndex = 16;
// Behind the target: within 60 degrees of straight behind it.
constexpr float kBehindCosine = -0.5f;
// Below this distance a direction means nothing, so the tests that need one compare the squared
// length with its square before they normalise.
constexpr float kMinDistance = 0.001f;
// The drift of type 26: 90 in 1000 steps, a side push of (r - 500) x k.
constexpr int32_t kDriftChance = 90;
constexpr int32_t kDriftScale = 1000;
constexpr int32_t kDriftCentre = 500;
// The largest push is 500 x 0.199998, just under 100 either way; a draw of 750 gives about 50.
constexpr float kDriftFactor = 0.199998f;
// Self-search: 4 in 10 steps.
constexpr int32_t kSearchChance = 4;
constexpr int32_t kSearchScale = 10;
constexpr float kSplitLift = 2.0f;
constexpr float kUnclampedChange = 0.001f;
// Trail kinds and the effects they ask for.
constexpr int32_t kTrailKinds = 3;
constexpr int32_t kRibbonEffect = 1;
constexpr int32_t kSmokeEffect = 4;
constexpr float kLifetimeDamage = 99999.0f;

constinit MemoryBlockManager* pool = nullptr;
// Null until a table has been read and checked completely, which is what isInstalled reports and
// getType relies on.
constinit Missile::Type* types = nullptr;
constinit int32_t liveCount = 0;
constinit Missile::CameraHooks cameraHooks{};

const char* nameOf(const Object* object) {
  return object != nullptr && object->getName() != nullptr ? object->getName() : "(unnamed)";
}

Vector positionOf(const Object* object) {
  const Xform& w = object->getWorld();
  return Vector(w.m[3], w.m[7], w.m[11]);
}

Vector forwardOf(const Object* object) {
  const Xform& w = object->getWorld();
  return Vector(w.m[2], w.m[6], w.m[10]);
}

Vector centreOf(const Object* object) {
  Vector centre;
  object->getWorld().transformPoint(object->getCenter(), centre);
  return centre;
}

// rand() x scale / 32767, integer division, as every draw of the missile.
int32_t draw(int32_t scale) { return int32_t(int64_t(randomNumber()) * scale / kRandomMax); }

// Built byte by byte, so neither the alignment of p nor the byte order of the machine matters. The
// bytes are widened to unsigned first because shifting a high byte of 0x80 or more as a signed int
// would overflow. The bytes 2C 01 00 00 give 300.
int32_t readLe32(const uint8_t* p) {
  return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}

// The bits are copied rather than converted; reading them through a float pointer would break the
// aliasing rules.
float readLeFloat(const uint8_t* p) {
  const int32_t bits = readLe32(p);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// readTypes also passes a half-filled table here when it gives up, so an entry that was just
// constructed must be as releasable as a finished one.
void freeTypes(Missile::Type* table) {
  if (table == nullptr) return;
  for (int32_t i = 0; i < Missile::kTypeCount; ++i) {
    Missile::Type& type = table[i];
    MemoryManager::free(type.appearanceName);
    Appearance::release(type.appearance);
    delete type.typeSound;
  }
  delete[] table;
}

// The launcher's missile system, or null.
MissileSystem* missileSystemOf(SpaceObject* launcher) {
  auto* powered = launcher != nullptr ? static_cast<PoweredObject*>(launcher->asType(OBJECT_POWERED)) : nullptr;
  return powered != nullptr ? static_cast<MissileSystem*>(powered->getSystem(SYSTEM_MISSILES)) : nullptr;
}

// The launcher's sub-target, else its target.
SpaceObject* aimOf(SpaceObject* launcher) {
  // The sub-target goes first, so a pilot who has picked out a part of a larger object gets a
  // missile aimed at that part.
  if (launcher == nullptr) return nullptr;
  if (SpaceObject* sub = SpaceObject::from(launcher->getTarget().getSubTarget())) return sub;
  return launcher->getTarget().getTarget();
}

bool isSpecialTarget(SpaceObject* object) {
  if (object->typeCode != kSpecialTypeCode) return false;
  auto* ship = static_cast<Ship*>(object->asType(OBJECT_SHIP));
  return ship != nullptr && ship->typeIndex == kSpecialShipIndex;
}

// Checks one record; the text names what is wrong, null when nothing is.
const char* checkRecord(const Missile::Type* table, int32_t index) {
  const Missile::Type& type = table[index];
  const float values[] = {type.speed,    type.lifetime, type.lockRange,   type.yawRate,
                          type.pitchRate, type.mass,    type.acceleration, type.lockTime,
                          type.damage,   type.roll,     type.refireDelay, type.decoySusceptibility,
                          type.seekerCone, type.splitTime, type.appearanceScale};
  // NaN and infinity are refused here because they would slip through the later comparisons and
  // spread into positions and velocities.
  for (float value : values) {
    if (!std::isfinite(value)) return "a value that is not finite";
  }
  for (int32_t explosion : {type.launchExplosion, type.deathExplosion, type.finalExplosion}) {
    if (explosion < 0 || explosion >= Missile::kExplosionTypes) return "an explosion type outside 0..27";
  }
  if (type.trailKind < 0 || type.trailKind >= kTrailKinds) return "a trail kind outside 0..2";
  if (type.subMissileCount < 0 || type.subMissileCount > Missile::kMaxSubMissiles)
    return "a sub-missile count outside 0..200";
  if (type.subMissileCount == 0) return nullptr;
  if (type.splitTime <= 0.0f) return "sub-missiles with a split time of 0 or less";
  // A chain of splits must end: one that comes back to a type splits for
  // ever within one missile's life.
  int32_t next = type.subMissileType;
  // Comparing with index finds a loop through the starting type, and the step limit finds one that
  // bypasses it: 3 to 5 to 7 and back to 5 never meets 3 again. A chain 3 to 5 to 7 where 7 has no
  // sub-missiles returns null at the second step.
  for (int32_t steps = 0; steps <= Missile::kTypeCount; ++steps) {
    if (next < 0 || next >= Missile::kTypeCount) return "a sub-missile type outside 0..27";
    if (next == index) return "a sub-missile chain that leads back to its own type";
    if (table[next].subMissileCount == 0) return nullptr;
    next = table[next].subMissileType;
  }
  return "a sub-missile chain that leads back to its own type";
}

}  // namespace

// The old table is released first, so a failed read leaves no types at all rather than stale ones.
// The new table is filled and checked in a local pointer and published at the very end; on the
// failing paths freeTypes takes back what was already allocated.
bool Missile::readTypes(Iff& iff) {
  freeTypes(types);
  types = nullptr;
  char location[kLocationRoom];
  if (!iff.seek(kMissForm, Iff::kFormOnly | Iff::kEnter)) {
    Fatal("Missile::install - (DB) no FORM MISS (%s)", iff.describeLocation(location, kLocationRoom));
    return false;
  }
  // The version form is optional and its content is not used: entering and leaving it moves the
  // reader on to the first type chunk.
  if (iff.getCurrentTag() == kVersionForm && iff.enterForm()) iff.exitForm();
  auto* table = new Type[kTypeCount];
  for (int32_t i = 0; i < kTypeCount; ++i) {
    Type& type = table[i];
    if (iff.atEndOfForm() || !iff.enterChunk()) {
      Fatal("Missile::install - (DB) \"missile\" holds %d type chunks, not %d (%s)", int(i), int(kTypeCount),
            iff.describeLocation(location, kLocationRoom));
      freeTypes(table);
      return false;
    }
    uint8_t record[kRecordBytes];
    // The least a chunk can hold is 100 + 1 + 4 = 105 bytes: the record, the terminator of an
    // empty name and the scale.
    if (iff.getChunkBytesLeft() < kRecordBytes + 1 + 4) {
      Fatal("Missile::install - (DB) type %d: a record of %d bytes, shorter than its %d and a name and scale (%s)",
            int(i), int(iff.getChunkBytesLeft()), int(kRecordBytes), iff.describeLocation(location, kLocationRoom));
      freeTypes(table);
      return false;
    }
    iff.readBytes(kRecordBytes, record);
    type.unused = readLe32(record + 0);
    type.nameId = readLe32(record + 4);
    type.sound = readLe32(record + 8);
    // Speeds, ranges and accelerations are scaled by a tenth and angles go from degrees to
    // radians: a stored speed of 1000 becomes 100, a stored yaw rate of 90 becomes about 1.571.
    type.speed = readLeFloat(record + 12) * kTenth;
    type.lifetime = readLeFloat(record + 16);
    type.lockRange = readLeFloat(record + 20) * kTenth;
    type.yawRate = readLeFloat(record + 24) * kDegrees;
    type.pitchRate = readLeFloat(record + 28) * kDegrees;
    type.mass = readLeFloat(record + 32);
    type.acceleration = readLeFloat(record + 36) * kTenth;
    type.lockTime = readLeFloat(record + 40);
    type.damage = readLeFloat(record + 44);
    type.roll = readLeFloat(record + 48) * kDegrees;
    type.launchExplosion = readLe32(record + 52);
    type.deathExplosion = readLe32(record + 56);
    type.finalExplosion = readLe32(record + 60);
    type.trailKind = readLe32(record + 64);
    type.flags = readLe32(record + 68);
    type.refireDelay = readLeFloat(record + 72);
    type.decoySusceptibility = readLeFloat(record + 76);
    // The file holds the full opening angle and the table the cosine of half of it, so cone tests
    // need just a dot product. An angle of 60 gives cos 30 = 0.866; a larger cosine means a
    // narrower cone.
    type.seekerCone = std::cos(readLeFloat(record + 80) * kDegrees * 0.5f);
    type.unreadWord = readLe32(record + 84);
    type.subMissileType = readLe32(record + 88);
    type.splitTime = readLeFloat(record + 92);
    type.subMissileCount = readLe32(record + 96);
    char name[kNameRoom];
    // The earlier length check allowed for an empty name, so the room for the scale has to be
    // checked again once the real name has been read.
    if (iff.readString(name, kNameRoom) == nullptr || iff.getChunkBytesLeft() < 4) {
      Fatal("Missile::install - (DB) type %d: no appearance name and scale (%s)", int(i),
            iff.describeLocation(location, kLocationRoom));
      freeTypes(table);
      return false;
    }
    type.appearanceScale = iff.readFloat();
    iff.exitChunk();
    const size_t length = std::strlen(name) + 1;
    type.appearanceName = static_cast<char*>(MemoryManager::alloc(length, MM_HERE));
    std::memcpy(type.appearanceName, name, length);
  }
  // A separate pass, because checkRecord follows sub-missile types to entries that may come later
  // in the table.
  for (int32_t i = 0; i < kTypeCount; ++i) {
    if (const char* fault = checkRecord(table, i)) {
      Fatal("Missile::install - (DB) type %d: %s", int(i), fault);
      freeTypes(table);
      return false;
    }
  }
  iff.exitForm();
  types = table;
  return true;
}

void Missile::installPool() {
  if (pool == nullptr)
    pool = new (MM_HERE) MemoryBlockManager(kPoolName, int32_t(sizeof(Missile)), kBlocksPerChunk, 1, kMaxChunks, 0);
}

void Missile::removePool() {
  delete pool;
  pool = nullptr;
}

// The pool and the decoys are set up before the table is read and stay up if reading fails;
// launches are then refused because getType returns null.
void Missile::install() {
  installPool();
  Decoy::install();
  ShipHooks::services().reloadMissiles = MissileSystem::reloadShip;
  Iff iff(FileName(FT_GAME, kFileName).get(), 0);
  if (!readTypes(iff)) return;
  for (int32_t i = 0; i < kTypeCount; ++i) makeTypeResources(i);
}

// Makes just what is still missing, so preloadType can be called again at little cost, and a sound
// that failed before is tried anew. An index outside the table is ignored.
void Missile::makeTypeResources(int32_t index) {
  Type* type = types != nullptr && index >= 0 && index < kTypeCount ? &types[index] : nullptr;
  if (type == nullptr) return;
  if (type->appearance == nullptr)
    type->appearance = Appearance::loadNamed(type->appearanceName, type->appearanceScale, true);
  if (type->typeSound == nullptr) {
    type->typeSound = new Sound(type->sound, kSoundType, false);
    if (type->typeSound != nullptr) type->typeSound->priority = kSoundPriority;
    // With sound on, a sample that cannot be found is known now, not at the
    // first launch.
    if (type->typeSound == nullptr || (DirectSound::primaryExists() && type->typeSound->getSample() == nullptr)) {
      delete type->typeSound;
      type->typeSound = nullptr;
      Fatal("Missile::playMissileTypeSound no sound for missile type %i", index);
    }
  }
}

// The pool goes last. Missiles have to be deleted before this, because operator delete hands
// nothing back once pool is null.
void Missile::remove() {
  freeTypes(types);
  types = nullptr;
  Decoy::remove();
  if (ShipHooks::services().reloadMissiles == MissileSystem::reloadShip) ShipHooks::services().reloadMissiles = nullptr;
  removePool();
}

bool Missile::isInstalled() { return types != nullptr; }

// The common gate to the table: a missile without a type, a bad index and a missing table all give
// null, which is why callers test the result instead of the index.
const Missile::Type* Missile::getType(int32_t type) {
  if (types == nullptr || type < 0 || type >= kTypeCount) return nullptr;
  return &types[type];
}

void Missile::preloadType(int32_t type) { makeTypeResources(type); }

int32_t Missile::getTypeNameId(int32_t type) {
  const Type* record = getType(type);
  return record != nullptr ? record->nameId : kUnknownTypeNameId;
}

float Missile::getRefireDelay(int32_t type) {
  const Type* record = getType(type);
  return record != nullptr ? record->refireDelay : 0.0f;
}

void Missile::playMissileTypeSound(Missile* missile) {
  if (missile == nullptr) return;
  const Type* record = getType(missile->typeIndex);
  if (record == nullptr || record->typeSound == nullptr) {
    Fatal("Missile::playMissileTypeSound no sound for missile type %i", missile->typeIndex);
    return;
  }
  // Without sound there is no sample to play: the launch is silent.
  if (!DirectSound::primaryExists()) return;
  // The sound is heard from the player's ship; without one the missile serves as both listener and
  // source. Missiles launched by the player's own ship carry a different flag.
  Object* player = FlightHooks::playerShip();
  const int32_t flag = player != nullptr && missile->getLauncher() == player ? kPlayerSoundFlag : kOtherSoundFlag;
  Sound::playAt(record->sound, player != nullptr ? player : missile, missile, flag, 1, kSoundType);
}

int32_t Missile::getCount() { return liveCount; }

int32_t Missile::poolUsedCount() { return pool != nullptr ? pool->getUsedCount() : 0; }

// Being noexcept, a null result makes the new expression yield null without running the
// constructor, which is why launch and split test for it. The size test turns away a derived class
// too large for a block.
void* Missile::operator new(size_t size) noexcept {
  if (pool == nullptr || size > size_t(pool->getBlockSize())) return nullptr;
  return pool->alloc(true);
}

void Missile::operator delete(void* block) {
  if (block != nullptr && pool != nullptr) pool->free(block);
}

float Missile::spinOf(SpaceObject* object) {
  auto* missile = object != nullptr && object->getObjectType() == OBJECT_MISSILE ? static_cast<Missile*>(object)
                                                                                   : nullptr;
  return missile != nullptr ? missile->rollValue : 0.0f;
}

void Missile::setCameraHooks(const CameraHooks& hooks) { cameraHooks = hooks; }

Missile::Missile() : SpaceObject(OBJECT_MISSILE, nullptr) {
  counted = 1;
  liveCount += 1;
}

Missile::Missile(int32_t type) : Missile() { setType(type); }

// Used for lock tracking. It does not go through the default constructor, so it adds nothing to
// liveCount, and the destructor subtracts solely for missiles whose counted flag is set.
Missile::Missile(int32_t type, SpaceObject* owner) : SpaceObject(OBJECT_MISSILE, nullptr) {
  setType(type);
  launcher.set(owner);
  if (owner == nullptr) return;
  getTarget().setTarget(aimOf(owner), false);
  localTransform() = owner->getWorld();
  updateWorldTransform();
  pilotIndex = owner->pilotIndex;
  // The side stays neutral until the lock update sets it.
}

// Builds a missile fired from a ship. setType has already loaded the type's roll, so the roll mode
// adjusts it afterwards: by side, a launch point with x = -2 turns a roll of 0.1 into -0.1, while
// x = 2 keeps it.
Missile::Missile(int32_t type, SpaceObject* owner, const Vector& velocity, const Vector& launchPoint,
                 int32_t rollMode)
    : Missile(type) {
  if (rollMode == kRollNegate || (rollMode == kRollBySide && launchPoint.x < 0.0f)) rollValue = -rollValue;
  if (rollMode == kRollClear) rollValue = 0.0f;
  if (owner == nullptr) return;
  localTransform() = owner->getWorld();
  updateWorldTransform();
  // The offset has to follow the assignment of the owner's transform, which would otherwise
  // overwrite it.
  moveBy(launchPoint);
  const int32_t flags = getTypeFlags();
  const Type* record = getType(typeIndex);
  const float speed = record != nullptr ? record->speed : 0.0f;
  const float direction = (flags & kFlagRearLaunch) != 0 ? -1.0f : 1.0f;
  // The type's speed is added to the given velocity: 50 forward and a type speed of 100 make 150,
  // or -50 for a rear launch, where the missile still faces the way its owner does.
  setVelocity(velocity + forwardOf(owner) * (speed * direction));
  launcher.set(owner);
  takeLauncherAim(owner);
  // Counting comes after takeLauncherAim because that call sets pilotIndex.
  StatisticsTracker::countMissileFired(pilotIndex);
  Object* player = FlightHooks::playerShip();
  SpaceObject* playerShip = SpaceObject::from(player);
  // The camera follows missiles of the player's pilot, unless a sequence is already running. Both
  // hooks may be null: without the first nothing starts, without the second no sequence counts as
  // running.
  if (playerShip != nullptr && playerShip->pilotIndex == owner->pilotIndex && cameraHooks.startSequence != nullptr &&
      (cameraHooks.sequenceRunning == nullptr || !cameraHooks.sequenceRunning())) {
    cameraHooks.startSequence(this);
  }
}

// Builds a sub-missile at its parent's place with the velocity exactly as given. Aim, side and
// pilot come from the original launcher rather than from the parent, so the parent's current
// target is not passed on; if the launcher is gone, just the pilot index is kept.
Missile::Missile(int32_t type, Missile* parentMissile, const Vector& velocity, int32_t rollMode) : Missile(type) {
  if (rollMode == kRollNegate) rollValue = -rollValue;
  if (rollMode == kRollBySide || rollMode == kRollClear) rollValue = 0.0f;
  if (parentMissile == nullptr) return;
  localTransform() = parentMissile->getWorld();
  updateWorldTransform();
  setVelocity(velocity);
  SpaceObject* owner = parentMissile->getLauncher();
  launcher.set(owner);
  if (owner != nullptr) {
    takeLauncherAim(owner);
  } else {
    pilotIndex = parentMissile->pilotIndex;
  }
}

// Reads the type's flags, so setType must have run. A type without the seeker flag starts with no
// target, even if the launcher has one, and a type without the side flag gets the default side.
void Missile::takeLauncherAim(SpaceObject* owner) {
  const int32_t flags = getTypeFlags();
  getTarget().setTarget((flags & kFlagSeeker) != 0 ? aimOf(owner) : nullptr, false);
  setSide((flags & kFlagSide) != 0 ? owner->getSide() : kDefaultSide);
  pilotIndex = owner->pilotIndex;
}

Missile::~Missile() {
  if (counted) liveCount -= 1;
}

Missile* Missile::launch(int32_t type, SpaceObject* owner, const Vector& velocity, const Vector& launchPoint,
                         int32_t rollMode) {
  // Type and room are checked before anything is built, because the constructor already counts the
  // shot and may start a camera sequence. Null tells the caller that nothing was launched.
  if (getType(type) == nullptr || owner == nullptr || !SpaceflightWorld::hasRoom(kMissileList, false)) return nullptr;
  auto* missile = new Missile(type, owner, velocity, launchPoint, rollMode);
  if (missile == nullptr) return nullptr;
  if (!SpaceflightWorld::addObject(missile, kMissileList)) {
    delete missile;
    return nullptr;
  }
  return missile;
}

// Resets the missile to a fresh one of the type, so changes to roll or target state belong after
// it. Clearing started makes the next alter show the launch explosion again. An unknown type
// leaves the missile as it was.
void Missile::setType(int32_t type) {
  const Type* record = getType(type);
  if (record == nullptr) return;
  typeIndex = type;
  setAppearance(record->appearance);
  setMass(record->mass);
  lifetime.period = record->lifetime;
  rollValue = record->roll;
  deathExplosion = record->deathExplosion;
  finalExplosion = record->finalExplosion;
  lockTimer = record->lockTime;
  damage = record->damage;
  splitTimer.period = record->splitTime;
  hitPoints = maxHitPoints;
  lockState = kLockNone;
  started = 0;
}

int32_t Missile::getTypeFlags() const {
  const Type* record = getType(typeIndex);
  return record != nullptr ? record->flags : 0;
}

// With the target facing +z, a missile straight behind it lies in direction -z and gives a dot
// product of -1, which passes; one beside it gives 0 and one ahead 1, which fail. Kinds of object
// not listed have no usable rear and give false.
bool Missile::isBehind(const SpaceObject* object) const {
  switch (object->getObjectType()) {
    case OBJECT_MISSILE:
    case OBJECT_DECOY:
    case OBJECT_CAPSHIP_COMPONENT:
    case OBJECT_SHIELD_EMITTER:
    case OBJECT_SHIP:
    case OBJECT_CAPSHIP_MISSILE:
      break;
    default:
      return false;
  }
  Vector toMissile = positionOf(this) - positionOf(object);
  if (!toMissile.normalize()) return false;
  return forwardOf(object).dot(toMissile) < kBehindCosine;
}

Object* Missile::asType(int32_t code) { return code == OBJECT_MISSILE ? this : SpaceObject::asType(code); }

bool Missile::hostile(const SpaceObject* object) const { return isHostileSide(object->getSide(), getSide()); }

// Measured from the origin of one object to the centre of the other. For a cone of 60 degrees the
// limit is 0.866: a target 20 degrees off the axis gives 0.940 and is inside, one 40 degrees off
// gives 0.766 and is not. Strict decides about a target exactly on the edge.
bool Missile::insideCone(const Object* from, const Vector& forward, const SpaceObject* object, bool strict) const {
  const Type* record = getType(typeIndex);
  if (record == nullptr) return false;
  Vector direction = centreOf(object) - positionOf(from);
  if (direction.lengthSquared() <= kMinDistance * kMinDistance || !direction.normalize()) return false;
  const float cosine = forward.dot(direction);
  return strict ? cosine > record->seekerCone : cosine >= record->seekerCone;
}

// Setting the same target again changes nothing, so repeated calls do not restart a lock in
// progress.
void Missile::setTargetResetLock(Object* object) {
  SpaceObject* candidate = SpaceObject::from(object);
  if (candidate == getTarget().getTarget()) return;
  const Type* record = getType(typeIndex);
  if (record != nullptr) lockTimer = record->lockTime;
  getTarget().setTarget(candidate, false);
}

void Missile::updateLockStatus(float dt) {
  SpaceObject* owner = getLauncher();
  if (owner == nullptr) {
    Fatal("Missile::updateLockStatus updating lock status without an owner.\n");
    return;
  }
  const Type* record = getType(typeIndex);
  if (record == nullptr) return;
  localTransform() = owner->getWorld();
  updateWorldTransform();
  const int32_t flags = record->flags;
  // need counts unmet conditions and has to reach exactly 0. A seeker with rear aspect starts at 1
  // + 2 = 3; missiles in stock, a target in the cone and a position behind it take off one each.
  // If one of them fails, 1 is left and there is no lock.
  int32_t need = 1;
  for (int32_t flag : kNeedFlags) {
    if ((flags & flag) != 0) need += 1;
  }
  // The side condition lowers the need below, so it raises it too: without
  // this a seeking side type locked only on targets that are not hostile
  // and a searching side type never locked.
  if ((flags & kFlagSide) != 0 && (flags & (kFlagSeeker | kFlagSelfSearch)) != 0) need += 1;
  MissileSystem* system = missileSystemOf(owner);
  if (system != nullptr && system->hasMissiles(typeIndex)) need -= 1;
  SpaceObject* candidate = nullptr;
  if ((flags & kFlagSeeker) != 0) {
    candidate = aimOf(owner);
    if (candidate != nullptr) {
      if (insideCone(owner, forwardOf(owner), candidate, true)) need -= 1;
      if ((flags & kFlagRange) != 0 &&
          Vector::distance(positionOf(owner), positionOf(candidate)) <= record->lockRange * record->lockRange)
        need -= 1;
      if ((flags & kFlagSpecialTarget) != 0 && isSpecialTarget(candidate)) need -= 1;
      if ((flags & kFlagRearAspect) != 0 && isBehind(candidate)) need -= 1;
      // This flag asks for a target that is part of another object. One without a parent is
      // dropped altogether, so the missile shows no target instead of an unlockable one.
      if ((flags & kFlagComponent) != 0) {
        if (candidate->getParent() != nullptr) {
          need -= 1;
        } else {
          candidate = nullptr;
        }
      }
      if (candidate != nullptr && (flags & kFlagSide) != 0) {
        setSide(owner->getSide());
        if (hostile(candidate)) need -= 1;
      }
    }
  } else {
    if ((flags & kFlagSelfSearch) != 0 && (flags & kFlagSide) != 0) {
      need -= 1;
      setSide(owner->getSide());
    }
  }
  // A new target starts the lock time from the beginning, so progress made on one target does not
  // carry over to the next.
  if (candidate != getTarget().getTarget()) {
    lockTimer = record->lockTime;
    getTarget().setTarget(candidate, false);
  }
  if (need != 0) {
    lockTimer = record->lockTime;
    lockState = kLockNone;
    return;
  }
  // With a lock time of 2 and steps of 0.5 the timer runs 1.5, 1.0, 0.5, 0 and the fourth step
  // locks. Clamping at 0 makes the exact comparison below reliable. A lock time of 0 locks at
  // once.
  lockTimer = std::max(lockTimer - dt, 0.0f);
  lockState = lockTimer == 0.0f ? kLockLocked : kLockLocking;
}

// Runs after the move in alter, so its choice steers the missile from the next step on. The order
// matters: the present target is tested first, a search fills a gap, and the launcher's cone then
// judges whatever target came out of that.
void Missile::chooseTarget() {
  const int32_t flags = getTypeFlags();
  const Type* record = getType(typeIndex);
  SpaceObject* current = getTarget().getTarget();
  // A decoy that took the missile keeps it.
  if (current != nullptr && current->getObjectType() == OBJECT_DECOY) return;
  if (current != nullptr && (flags & kFlagRearAspect) != 0 && !isBehind(current)) current = nullptr;
  if (current != nullptr && (flags & kFlagSide) != 0 && !hostile(current)) current = nullptr;
  // Searching in about four steps out of ten saves walking the ship list each time and makes the
  // moment of finding a target uneven.
  if (current == nullptr && (flags & kFlagSelfSearch) != 0 && record != nullptr && draw(kSearchScale) < kSearchChance) {
    current = search();
  }
  // Such a missile depends on its launcher to keep the target in view: it loses the target when
  // the launcher is gone or has turned so far that the target leaves the cone. The cone's width is
  // that of the missile's own seeker.
  if ((flags & kFlagLauncherCone) != 0) {
    SpaceObject* owner = getLauncher();
    if (owner == nullptr || current == nullptr) {
      current = nullptr;
    } else {
      Vector direction = positionOf(current) - positionOf(owner);
      if (direction.lengthSquared() > kMinDistance * kMinDistance && direction.normalize() &&
          forwardOf(owner).dot(direction) < record->seekerCone)
        current = nullptr;
    }
  }
  if (current != getTarget().getTarget()) getTarget().setTarget(current, false);
}

// Takes the first ship in list order that passes, not the nearest or the best aligned. The cone is
// measured around the missile's own forward axis, and range is compared squared to save a root.
SpaceObject* Missile::search() const {
  const Type* record = getType(typeIndex);
  ObjectList* objects = SpaceflightWorld::getList(SpaceflightWorld::kShips);
  if (record == nullptr || objects == nullptr) return nullptr;
  const int32_t flags = record->flags;
  const Vector here = positionOf(this);
  const Vector forward = forwardOf(this);
  const float rangeSquared = record->lockRange * record->lockRange;
  for (int32_t i = 0; i < objects->getCount(); ++i) {
    SpaceObject* object = SpaceObject::from(objects->get(i));
    if (object == nullptr || object == this) continue;
    if ((flags & kFlagSide) != 0 && !hostile(object)) continue;
    Vector direction = positionOf(object) - here;
    const float distanceSquared = direction.lengthSquared();
    if (distanceSquared <= kMinDistance * kMinDistance || distanceSquared >= rangeSquared) continue;
    if (!direction.normalize() || forward.dot(direction) < record->seekerCone) continue;
    if ((flags & kFlagRearAspect) != 0 && !isBehind(object)) continue;
    return object;
  }
  return nullptr;
}

// Spreads the sub-missiles evenly on a cone around the parent's axis; the parent itself flies on.
void Missile::split() {
  const Type* record = getType(typeIndex);
  const Type* sub = record != nullptr ? getType(record->subMissileType) : nullptr;
  if (sub == nullptr) return;
  const int32_t n = record->subMissileCount;
  const Vector forward = forwardOf(this);
  for (int32_t i = 0; i < n; ++i) {
    // A full list or pool ends the split: what was made flies on.
    if (!SpaceflightWorld::hasRoom(kMissileList, false)) return;
    auto* child = new Missile(record->subMissileType, this, getVelocity(), 0);
    if (child == nullptr) return;
    const float a = float(i) * kTwoPi / float(n);
    // With four sub-missiles a is 0, 90, 180 and 270 degrees. The sideways part has length 1
    // against 2 forward, so they point atan(1/2), about 27 degrees, off the axis; a larger
    // kSplitLift would narrow the cone.
    const Vector spread(std::cos(a), std::sin(a), kSplitLift);
    child->yaw(spread.heading());
    child->pitch(spread.pitch());
    child->moveBy(Vector(0.0f, 0.0f, child->getRadius()));
    // The added speed points along the parent's axis, not the child's. The children therefore
    // leave together and fan out as their own alter turns the velocity towards their noses.
    child->setVelocity(child->getVelocity() + forward * sub->speed);
    if (!SpaceflightWorld::addObject(child, kMissileList)) {
      delete child;
      return;
    }
  }
}

// Flies one step. Turning comes before the velocity change so that thrust follows the new heading,
// and both come before the base step that moves the missile. False means the missile is finished.
bool Missile::alter(float dt) {
  const Type* record = getType(typeIndex);
  if (record == nullptr) return SpaceObject::alter(dt);
  previousPosition = positionOf(this);
  // Done in the first step rather than in the constructor, so a missile that was built but found
  // no place in the list shows no launch explosion.
  if (!started) {
    started = 1;
    FlightHooks::createExplosion(record->launchExplosion, this);
  }
  if (record->subMissileCount > 0) {
    splitTimer.elapsed += dt;
    // At most one split a step, whatever the step's length.
    if (splitTimer.elapsed >= splitTimer.period) {
      splitTimer.elapsed -= splitTimer.period;
      split();
    }
  }
  // For this one type roughly 9 steps in 100 get a random push, which makes its path wander.
  if (typeIndex == kDriftType && draw(kDriftScale) < kDriftChance) {
    const float k = float(draw(kDriftScale) - kDriftCentre) * kDriftFactor;
    Vector push;
    getWorld().inverseRotateVector(Vector(k, 0.0f, 0.0f), push);
    setVelocity(getVelocity() + push);
  }
  SpaceObject* aim = getTarget().getTarget();
  if ((record->flags & (kFlagSeeker | kFlagSelfSearch)) != 0 && aim != nullptr) {
    Vector local;
    getWorld().inverseTransformPoint(centreOf(aim), local);
    // A target at the missile's own centre gives no direction: no turn.
    float heading = 0.0f;
    float climb = 0.0f;
    if (local.lengthSquared() > 0.0f && std::isfinite(local.lengthSquared())) {
      heading = local.heading();
      climb = local.pitch();
    }
    // The rates are per second, so the turn in one step is limited by its length: 90 degrees per
    // second and a step of 0.05 allow 4.5 degrees. A target 3 degrees off is met exactly, without
    // overshoot.
    const float yawLimit = record->yawRate * dt;
    const float pitchLimit = record->pitchRate * dt;
    yaw(std::clamp(heading, -yawLimit, yawLimit));
    pitch(std::clamp(climb, -pitchLimit, pitchLimit));
  }
  const Vector desired = forwardOf(this) * record->speed;
  Vector change = desired - getVelocity();
  const float length = std::sqrt(change.lengthSquared());
  const float limit = record->acceleration * dt;
  // Velocity moves towards nose direction x speed by at most the acceleration of this step. At 60
  // straight ahead with a speed of 100, an acceleration of 200 and a step of 0.1, the change of 40
  // is cut to 20 and gives 80. The small threshold also keeps the division away from a length near
  // 0.
  if (length > kUnclampedChange && length > limit) change *= limit / length;
  setVelocity(getVelocity() + change);
  const bool keep = SpaceObject::alter(dt);
  // When the base step ends the missile, retargeting, trail and lifetime are skipped.
  if (!keep) return false;
  chooseTarget();
  roll(rollValue);
  if (Options::applied.varMissileTrails != 0) {
    if (record->trailKind == 1) FlightHooks::createEffect(kRibbonEffect, this);
    if (record->trailKind == 2) FlightHooks::createEffect(kSmokeEffect, this);
  }
  lifetime.elapsed += dt;
  if (lifetime.elapsed >= lifetime.period) {
    lifetime.elapsed = 0.0f;
    // Old age ends a missile through the ordinary damage path, with an amount meant to exceed its
    // hit points and with shields left out. No member is touched after the removal from the list.
    DamageRecord end;
    end.amount = kLifetimeDamage;
    end.shieldsApply = 0;
    end.armorApply = 1;
    takeDamage(Vector::zero, end);
    SpaceflightWorld::removeObjectFromOwnList(this, false);
    return false;
  }
  return keep;
}

// Objects that are not space objects are ignored. The victim's control hears the full damage of
// the missile before takeDamage applies shields and armour, and the record names the missile
// itself, not its launcher, as the source.
void Missile::impact(Object* other, const Vector& hitPoint) {
  SpaceObject* victim = SpaceObject::from(other);
  if (victim == nullptr) return;
  DamageRecord record;
  record.amount = damage;
  record.shieldsApply = 1;
  record.armorApply = 1;
  record.source = this;
  if (SpaceControl* control = victim->getSpaceControl()) control->onDamage(damage);
  victim->takeDamage(hitPoint, record);
}

void Missile::hit(Object* other, const Vector& direction) { impact(other, direction); }

// Writes the fields low byte first: type 26 becomes 1A 00 00 00. Launcher and target are stored as
// object ids, with 0 for none, because pointers would mean nothing after loading. The base state
// follows, as loadState expects.
void Missile::saveState(Iff& iff, bool withChunk) {
  uint8_t body[kStateBytes];
  const auto put = [&body](int32_t at, uint32_t value) {
    for (int32_t i = 0; i < 4; ++i) body[at + i] = uint8_t(value >> (8 * i));
  };
  uint32_t rollBits;
  std::memcpy(&rollBits, &rollValue, sizeof rollBits);
  SpaceObject* owner = getLauncher();
  SpaceObject* aim = getTarget().getTarget();
  put(0, uint32_t(typeIndex));
  put(4, rollBits);
  put(8, owner != nullptr ? owner->getId() : 0u);
  put(12, aim != nullptr ? aim->getId() : 0u);
  if (withChunk) {
    iff.insertChunk(kStateChunk, body, kStateBytes);
  } else {
    iff.insertChunkData(body, kStateBytes);
  }
  SpaceObject::save(iff, false);
}

bool Missile::loadState(Iff& iff, bool withChunk) {
  if (withChunk && !iff.seek(kStateChunk, Iff::kChunkOnly | Iff::kEnter)) return false;
  bool read = false;
  if (iff.getChunkBytesLeft() < kStateBytes) {
    Fatal("Missile::loadState (%s) - chunk MISL holds %d bytes, fewer than its %d\n", nameOf(this),
          int(iff.getChunkBytesLeft()), int(kStateBytes));
  } else {
    const int32_t type = iff.readInt32();
    const float roll = iff.readFloat();
    const uint32_t launcherId = iff.readUint32();
    const uint32_t targetId = iff.readUint32();
    // Checked before anything is assigned, so a bad record leaves type, roll, launcher and target
    // untouched.
    if (type < 0 || type >= kTypeCount || !std::isfinite(roll)) {
      Fatal("Missile::loadState (%s) - chunk MISL names missile type %d (types are 0 to %d)\n", nameOf(this),
            int(type), int(kTypeCount - 1));
    } else {
      // A missile that already has a type keeps it, whatever the record says. setType must come
      // before the roll is stored, since it overwrites rollValue with the type's own.
      if (typeIndex < 0) setType(type);
      rollValue = roll;
      if (launcherId == 0) {
        launcher.set(nullptr);
      } else if (getLauncher() == nullptr) {
        launcher.set(SpaceObject::from(ObjectRegistry::findById(launcherId)));
      }
      getTarget().setTarget(targetId != 0 ? SpaceObject::from(ObjectRegistry::findById(targetId)) : nullptr, false);
      read = SpaceObject::load(iff, false);
    }
  }
  // Reached on the failing paths too, so the reader leaves the chunk it entered and the caller can
  // go on with the next one.
  if (withChunk) iff.exitChunk();
  return read;
}
