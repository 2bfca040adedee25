/*
 * Holds the table of bullet types and the pool that bullets are allocated from, and makes, flies,
 * saves and reloads single bullets. Installing fills both from the data file and must come before
 * a bullet is made, since the constructors and operator new depend on them. Spawning runs a
 * constructor that takes speed, life, damage and shape from the table, then hands the bullet to a
 * world list. From then on alter ages and moves it until its life is over, and hit turns its
 * stored damage into a damage record for the victim.
 */
#include "game/flight/Bullet.h"

#include <cmath>
#include <cstring>

#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryBlockManager.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Appearance.h"
#include "engine/graphics/ExtentTree.h"
#include "engine/graphics/QuadAppear.h"
#include "game/flight/FlightHooks.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/ObjectRegistry.h"
#include "game/flight/SpaceControl.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/mission/StatisticsTracker.h"
#include "platform/win95/Sound.h"

namespace {

constexpr uint32_t kBulletForm = iffTag("BULL");
constexpr uint32_t kVersionForm = iffTag("VERI");
// Same tag as kBulletForm. The two are told apart by the seek flags: readTable asks for a form,
// load for a chunk.
constexpr uint32_t kStateChunk = iffTag("BULL");
constexpr int32_t kLocationRoom = 256;
// The fixed part of an entry: thirteen 4-byte values up to the appearance
// kind.
constexpr int32_t kEntryBytes = 13 * 4;
// Chunk BULL: type, shooter id, damage.
constexpr int32_t kStateBytes = 12;

// Install sets the pool and the table together and remove clears both. A null pointer in either
// one is how the rest of the code recognises that nothing is installed.
constinit MemoryBlockManager* pool = nullptr;
constinit Bullet::Type* types = nullptr;
using ListenerHook = Object* (*)();
constinit ListenerHook listenerHook = nullptr;

// Fatal can return to its caller, so each use of this is followed by a return that stops the
// reading.
void failAt(const Iff& iff, const char* what, int32_t entry) {
  char location[kLocationRoom];
  Fatal("Bullet::install - (DB) %s in entry %d (%s)", what, entry, iff.describeLocation(location, kLocationRoom));
}

bool finite(float value) { return std::isfinite(value); }

// Chunk values are little-endian whatever the machine.
void putLe32(uint8_t* out, uint32_t bits) {
  // Writes the lowest byte first by shifting, so 0x01020304 gives 04 03 02 01 on a machine of
  // either byte order.
  for (int32_t i = 0; i < 4; ++i) out[i] = uint8_t(bits >> (8 * i));
}

// Reads one entry of the entered chunk; false after a fatal report (the
// entry then keeps no appearance).
bool readEntry(Iff& iff, int32_t i, Bullet::Type& type) {
  // Checked once for the whole fixed part, so the 13 reads down to the appearance kind need no
  // checks of their own. What follows the kind varies in length and is checked in its branch.
  if (iff.getChunkBytesLeft() < kEntryBytes) {
    failAt(iff, "an entry shorter than its 13 values", i);
    return false;
  }
  type.number = iff.readInt32();
  // The table is indexed by type number, so an entry out of order would give a gun the values of
  // another bullet.
  if (type.number != i) {
    Fatal("Bullet::install bullet entry %i in BULLET.IFF does not match up with BULLET.DEF", i);
    return false;
  }
  type.nameId = iff.readInt32();
  type.sampleNumber = iff.readInt32();
  type.speed = iff.readFloat() * Bullet::kSpeedScale;
  // Speed and range take the same scale, which cancels in the lifetime. A speed of 1000 and a
  // range of 5000 become 100 and 500, and 500 / 100 gives 5 seconds.
  const float range = iff.readFloat() * Bullet::kSpeedScale;
  type.chargeValue = iff.readFloat();
  type.energyPerShot = iff.readFloat();
  type.damage = iff.readFloat();
  type.refireDelay = iff.readFloat();
  type.fixedDamage = iff.readInt32();
  // The flags are not among the file's values. With 0 here, hit leaves both shields and armor in
  // force.
  type.damageFlags = 0;
  type.spinRate = iff.readFloat() * Bullet::kDegreesToRadians;
  type.worldList = iff.readInt32();
  // A bullet divides its range by the speed and goes into its list: both
  // must be sound before a bullet is made.
  if (!(type.speed > 0.0f) || !finite(type.speed)) {
    // The test is written as not above 0 so that a NaN, for which every comparison is false, is
    // refused too.
    failAt(iff, "a speed that is not above 0", i);
    return false;
  }
  if (type.worldList < 0 || type.worldList > Bullet::kMaxWorldList) {
    failAt(iff, "a world list outside 0..7", i);
    return false;
  }
  if (!finite(range) || !finite(type.chargeValue) || !finite(type.energyPerShot) || !finite(type.damage) ||
      !finite(type.refireDelay) || !finite(type.spinRate) || range < 0.0f || type.energyPerShot < 0.0f ||
      type.chargeValue < 0.0f || type.refireDelay < 0.0f) {
    // Zero passes for range, charge, energy per shot and refire delay, and setUp has its own
    // branch for a type without energy per shot. Damage and spin rate may be negative but must be
    // finite.
    failAt(iff, "a value that is negative or not finite", i);
    return false;
  }
  type.lifetime = range / type.speed;
  type.appearanceKind = iff.readInt32();
  if (type.appearanceKind == Bullet::kAppearanceNamed) {
    // The least that can follow is an empty name's end byte and a 4-byte scale. The name's real
    // length is known only after reading it, hence the second check before the scale.
    if (iff.getChunkBytesLeft() < 1 + 4) {
      failAt(iff, "a named appearance without its name and scale", i);
      return false;
    }
    // The entry owns this string, and releaseEntry frees it. It is kept after loading because
    // preloadType needs the name to load an appearance that is still null.
    type.appearanceName = iff.readString(nullptr);
    if (type.appearanceName == nullptr) return false;
    if (iff.getChunkBytesLeft() < 4) {
      failAt(iff, "a named appearance without its scale", i);
      return false;
    }
    type.appearanceScale = iff.readFloat();
    if (!finite(type.appearanceScale) || type.appearanceScale <= 0.0f) {
      failAt(iff, "an appearance scale that is not above 0", i);
      return false;
    }
    type.appearance = Appearance::loadNamed(type.appearanceName, type.appearanceScale, true);
  } else if (type.appearanceKind == Bullet::kAppearanceQuad) {
    if (iff.getChunkBytesLeft() < 8) {
      failAt(iff, "a quad appearance without its material and size", i);
      return false;
    }
    type.materialId = iff.readUint32();
    const float size = iff.readFloat();
    if (!finite(size) || size <= 0.0f) {
      failAt(iff, "a quad size that is not above 0", i);
      return false;
    }
    // The file gives the full width, while the quad and its extents take a radius: a size of 4 is
    // stored as 2.
    const float r = size * 0.5f;
    type.appearanceScale = r;
    auto* quad = new CQuadAppear(int32_t(type.materialId), r);
    if (quad == nullptr) return false;
    quad->orientation = CQuadAppear::kScreenAligned;
    quad->setExtents(new (MM_HERE) ExtentTree(&Vector::zero, r));
    // The table holds its own reference, which releaseEntry gives back.
    type.appearance = Appearance::addRef(quad);
  } else {
    Fatal("Bullet::install - unknown bullet appearance type for bullet %i", i);
    return false;
  }
  return true;
}

// Clears each pointer after letting it go. Remove also runs on a table that was only partly read,
// where the entries not reached still have their null defaults.
void releaseEntry(Bullet::Type& type) {
  Appearance::release(type.appearance);
  type.appearance = nullptr;
  MemoryManager::free(type.appearanceName);
  type.appearanceName = nullptr;
  delete type.fireSound;
  type.fireSound = nullptr;
}

void makeFireSound(Bullet::Type& type) {
  // The null test keeps one sound per type, since both readTable and preloadType come through
  // here.
  if (type.fireSound == nullptr) type.fireSound = new Sound(type.sampleNumber, FT_SOUNDFX, false);
}

// FORM BULL: an optional FORM VERI passed over whole, then the 23 entries.
bool readTable(Iff& iff) {
  // The caller may pass a file that was already read from, so the search starts at its beginning.
  iff.goToTop();
  if (!iff.seek(kBulletForm, Iff::kFormOnly | Iff::kEnter)) {
    char location[kLocationRoom];
    Fatal("Bullet::install - (DB) no FORM BULL (%s)", iff.describeLocation(location, kLocationRoom));
    return false;
  }
  if (iff.getCurrentTag() == kVersionForm && iff.enterForm()) iff.exitForm();
  for (int32_t i = 0; i < Bullet::kTypeCount; ++i) {
    if (!iff.enterChunk()) {
      failAt(iff, "a missing entry", i);
      return false;
    }
    // Leaves with the chunk and form still entered. The false result makes install drop the whole
    // table.
    if (!readEntry(iff, i, types[i])) return false;
    makeFireSound(types[i]);
    iff.exitChunk();
  }
  iff.exitForm();
  return true;
}

}  // namespace

// ---- the type table ---------------------------------------------------------

void Bullet::install() {
  Iff iff(FileName(FT_GAME, kFileName).get(), 0);
  install(iff);
}

bool Bullet::install(Iff& iff) {
  // A second install replaces the first, so the old pool and table are released before their
  // pointers are overwritten.
  if (types != nullptr || pool != nullptr) remove();
  // 4 chunks of 256 blocks give the limit of 1024 bullets, each block exactly the size of a
  // Bullet.
  pool = new (MM_HERE) MemoryBlockManager(kPoolName, int32_t(sizeof(Bullet)), kBlocksPerChunk, 1, kMaxChunks, 0);
  types = new (MM_HERE) Type[kTypeCount];
  if (!readTable(iff)) {
    // A table cut short would leave types without a speed or a shape.
    remove();
    return false;
  }
  return true;
}

void Bullet::remove() {
  // Bullets live in the pool's blocks, so they should be gone before this runs. Once the pool is
  // null, operator delete does nothing.
  delete pool;
  pool = nullptr;
  if (types == nullptr) return;
  for (int32_t i = 0; i < kTypeCount; ++i) releaseEntry(types[i]);
  delete[] types;
  types = nullptr;
}

bool Bullet::isInstalled() { return types != nullptr; }

int32_t Bullet::poolUsedCount() { return pool != nullptr ? pool->getUsedCount() : 0; }

// Declared noexcept, so a null result makes the new expression skip the constructor and yield
// null, which spawn tests. A class larger than the pool's block is refused here.
void* Bullet::operator new(size_t size) noexcept {
  if (pool == nullptr || size > size_t(pool->getBlockSize())) {
    Fatal("Bullet::operator new - no pool for %d bytes", int32_t(size));
    return nullptr;
  }
  return pool->alloc(false);
}

void Bullet::operator delete(void* block) {
  if (block != nullptr && pool != nullptr) pool->free(block);
}

// The range check that the value getters rely on. It also covers type -1, the state of a bullet
// whose setup failed.
const Bullet::Type* Bullet::getTypeEntry(int32_t type) {
  if (types == nullptr || type < 0 || type >= kTypeCount) return nullptr;
  return &types[type];
}

int32_t Bullet::getFixedDamage(int32_t type) {
  const Type* entry = getTypeEntry(type);
  return entry != nullptr ? entry->fixedDamage : 0;
}
int32_t Bullet::getTypeNameId(int32_t type) {
  const Type* entry = getTypeEntry(type);
  return entry != nullptr ? entry->nameId : kDefaultNameId;
}
float Bullet::getChargeValue(int32_t type) {
  const Type* entry = getTypeEntry(type);
  return entry != nullptr ? entry->chargeValue : 0.0f;
}
float Bullet::getEnergyPerShot(int32_t type) {
  const Type* entry = getTypeEntry(type);
  return entry != nullptr ? entry->energyPerShot : 0.0f;
}
float Bullet::getRefireDelay(int32_t type) {
  const Type* entry = getTypeEntry(type);
  return entry != nullptr ? entry->refireDelay : 0.0f;
}
// A caller that divides by the speed must allow for the 0 that an unknown type gives.
float Bullet::getSpeed(int32_t type) {
  const Type* entry = getTypeEntry(type);
  return entry != nullptr ? entry->speed : 0.0f;
}
float Bullet::getLifetime(int32_t type) {
  const Type* entry = getTypeEntry(type);
  return entry != nullptr ? entry->lifetime : 0.0f;
}

// Passing null puts the player's ship back as the listener.
void Bullet::setListenerHook(Object* (*listener)()) { listenerHook = listener; }

void Bullet::playFireSound(Bullet* bullet) {
  if (bullet == nullptr) return;
  const Type* entry = getTypeEntry(bullet->type);
  // The stored sound only serves as a test here; the playing itself goes by the sample number.
  if (entry == nullptr || entry->fireSound == nullptr) return;
  Object* listener = listenerHook != nullptr ? listenerHook() : FlightHooks::playerShip();
  if (listener == nullptr) return;
  // The player's own shots get priority 2, others 0. Without the null test, a bullet with no
  // shooter would match a missing player ship.
  const int32_t priority = bullet->getShooter() != nullptr && bullet->getShooter() == FlightHooks::playerShip() ? 2 : 0;
  Sound::playAt(entry->sampleNumber, listener, bullet, priority, 1, FT_SOUNDFX);
}

void Bullet::preloadType(int32_t type) {
  if (types == nullptr || type < 0 || type >= kTypeCount) return;
  Type& entry = types[type];
  // Only a named appearance can be loaded again, because the table keeps its name and scale.
  if (entry.appearance == nullptr && entry.appearanceKind == kAppearanceNamed && entry.appearanceName != nullptr)
    entry.appearance = Appearance::loadNamed(entry.appearanceName, entry.appearanceScale, true);
  makeFireSound(entry);
}

// ---- a bullet ---------------------------------------------------------------

Bullet::Bullet() : SpaceObject(OBJECT_BULLET, nullptr) { setListIndex(kWorldList); }

Bullet::Bullet(int32_t newType, float energy, SpaceObject* from, const Vector& shooterVelocity, const Vector& offset,
               int32_t spinMode)
    : SpaceObject(OBJECT_BULLET, nullptr) {
  setListIndex(kWorldList);
  // After a bad type the bullet keeps type -1, which spawn takes as the sign to delete it.
  if (!setUp(newType, energy, spinMode, offset.x)) return;
  if (from != nullptr) {
    // The shooter's frame has to be in place before moveBy, as the offset is given in that frame.
    // The forward direction is read afterwards from the same frame.
    localTransform() = from->getWorld();
    updateWorldTransform();
  }
  shooter.set(static_cast<Object*>(from));
  moveBy(offset);
  Vector forward;
  getWorld().getForward(forward);
  // The shooter's motion is added to the type's speed: a bullet of speed 100 from a ship moving at
  // 30 the same way flies at 130.
  setVelocity(forward * types[type].speed + shooterVelocity);
  finish(from);
}

Bullet::Bullet(int32_t newType, float energy, SpaceObject* turret, const Vector& shooterVelocity,
               const Xform& hardpoint, int32_t spinMode)
    : SpaceObject(OBJECT_BULLET, nullptr) {
  setListIndex(kWorldList);
  if (!setUp(newType, energy, spinMode, hardpoint.m[3])) return;
  // Without a turret the hardpoint itself serves as the world placement.
  const Xform& frame = turret != nullptr ? turret->getWorld() : Xform::identity;
  localTransform().multiply(frame, hardpoint);
  updateWorldTransform();
  shooter.set(static_cast<Object*>(turret));
  Vector forward;
  getWorld().getForward(forward);
  setVelocity(forward * types[type].speed + shooterVelocity);
  finish(turret);
}

Bullet::~Bullet() = default;

Object* Bullet::asType(int32_t code) { return code == OBJECT_BULLET ? this : SpaceObject::asType(code); }

// Runs first in both firing constructors. Nothing in the bullet is taken from the table until the
// type has passed the check, so a failure leaves the type at -1.
bool Bullet::setUp(int32_t newType, float energy, int32_t spinMode, float sideX) {
  if (getTypeEntry(newType) == nullptr) {
    Fatal("Bullet::init bad bullet type %d", newType);
    return false;
  }
  takeType(newType);
  const Type& entry = types[newType];
  float spin = entry.spinRate;
  // By side, guns left and right of the centre spin in opposite directions: with a rate of 2, an x
  // of -1 gives -2 and an x of 1 gives 2. An x of exactly 0 keeps the type's sign.
  if (spinMode == kSpinReversed || (spinMode == kSpinBySide && sideX < 0.0f)) spin = -spin;
  if (spinMode == kSpinNone) spin = 0.0f;
  setRates(0.0f, 0.0f, spin);
  // A type that draws no energy per shot has nothing to scale by: full damage.
  if (entry.fixedDamage != 0 || entry.energyPerShot <= 0.0f)
    damage = entry.damage;
  else
    damage = energy / entry.energyPerShot * entry.damage;
  return true;
}

// Indexes the table without a check, so setUp and load test the type beforehand. The list index
// set here replaces the default one from the constructor.
void Bullet::takeType(int32_t newType) {
  type = newType;
  const Type& entry = types[newType];
  setAppearance(entry.appearance);
  life.period = entry.lifetime;
  life.elapsed = 0.0f;
  setListIndex(entry.worldList);
}

void Bullet::finish(SpaceObject* from) {
  setMass(kMass);
  pilotIndex = from != nullptr ? from->pilotIndex : 0;
  StatisticsTracker::countBulletFired(pilotIndex);
  setWatched(false);
}

Bullet* Bullet::spawn(int32_t type, float energy, SpaceObject* shooter, const Vector& shooterVelocity,
                      const Vector& offset, int32_t spinMode) {
  auto* bullet = new Bullet(type, energy, shooter, shooterVelocity, offset, spinMode);
  if (bullet == nullptr) return nullptr;
  // A refused bullet belongs to no list, so it is deleted here. After a success the world list
  // holds it too, and the caller must not assume sole ownership of the pointer.
  if (bullet->type < 0 || !SpaceflightWorld::addObject(bullet, bullet->getListIndex())) {
    delete bullet;
    return nullptr;
  }
  return bullet;
}

Bullet* Bullet::spawn(int32_t type, float energy, SpaceObject* turret, const Vector& shooterVelocity,
                      const Xform& hardpoint, int32_t spinMode) {
  auto* bullet = new Bullet(type, energy, turret, shooterVelocity, hardpoint, spinMode);
  if (bullet == nullptr) return nullptr;
  if (bullet->type < 0 || !SpaceflightWorld::addObject(bullet, bullet->getListIndex())) {
    delete bullet;
    return nullptr;
  }
  return bullet;
}

bool Bullet::alter(float dt) {
  life.elapsed += dt;
  // The age is tested before moving, so a bullet does not move in the step that ends its life. A
  // lifetime of 0 ends at the first call.
  if (life.elapsed >= life.period) {
    life.elapsed = 0.0f;
    return false;
  }
  return integrate(dt);
}

void Bullet::hit(Object* other, const Vector& direction) {
  SpaceObject* victim = SpaceObject::from(other);
  if (victim == nullptr) return;
  const Type* entry = getTypeEntry(type);
  const int32_t flags = entry != nullptr ? entry->damageFlags : 0;
  DamageRecord record;
  record.amount = damage;
  record.shieldsApply = (flags & kNoShields) == 0 ? 1 : 0;
  record.armorApply = (flags & kNoArmor) == 0 ? 1 : 0;
  record.third = 0;
  record.source = this;
  // The victim's control hears of the full amount, before takeDamage deals with shields and armor.
  if (SpaceControl* control = victim->getSpaceControl()) control->onDamage(record.amount);
  victim->takeDamage(direction, record);
}

void Bullet::save(Iff& iff, bool asChunk) {
  if (asChunk) iff.insertChunk(kStateChunk, nullptr, 0);
  uint8_t bytes[kStateBytes];
  const Object* from = getShooter();
  uint32_t damageBits;
  // Copies the float's bits unchanged, so the damage comes back exactly as it was.
  std::memcpy(&damageBits, &damage, sizeof damageBits);
  putLe32(bytes, uint32_t(type));
  putLe32(bytes + 4, from != nullptr ? from->getId() : 0u);
  putLe32(bytes + 8, damageBits);
  // The 12 bytes must come before the space object's part, because load reads them in that order.
  iff.insertChunkData(bytes, kStateBytes);
  SpaceObject::save(iff, false);
}

bool Bullet::load(Iff& iff, bool asChunk) {
  if (asChunk && !iff.seek(kStateChunk, Iff::kChunkOnly | Iff::kEnter)) return false;
  bool read = true;
  // A bullet that already has a type is left as it is, and the call still succeeds.
  if (type < 0) {
    if (iff.getChunkBytesLeft() < kStateBytes) {
      Fatal("Bullet::load - chunk BULL holds %d bytes, fewer than its %d\n", iff.getChunkBytesLeft(), kStateBytes);
      read = false;
    } else {
      const int32_t newType = iff.readInt32();
      const int32_t shooterId = iff.readInt32();
      const float newDamage = iff.readFloat();
      // All three values are read and checked before any is stored, so a bad chunk leaves the type
      // at -1.
      if (getTypeEntry(newType) == nullptr) {
        Fatal("Bullet::load - bad bullet type %d\n", newType);
        read = false;
      } else if (!std::isfinite(newDamage)) {
        Fatal("Bullet::load - a damage that is not finite\n");
        read = false;
      } else {
        // The age is not among the saved values, and takeType sets it to 0, so a loaded bullet
        // starts a full lifetime.
        takeType(newType);
        damage = newDamage;
        // Id 0 stands for no shooter. Any other id is looked up now, so the shooter has to be in
        // the registry before its bullets are loaded.
        shooter.set(shooterId != 0 ? ObjectRegistry::findById(uint32_t(shooterId)) : nullptr);
        read = SpaceObject::load(iff, false);
      }
    }
  }
  // Failures set a flag instead of returning at once, so that the chunk is left on those paths
  // too.
  if (asChunk) iff.exitChunk();
  return read;
}
