/*
 * Combines a buoy with one child gun turret and adds the turret's upkeep to the buoy's step. The
 * constructor makes the turret; alter either deletes it when its hit points are used up or has it
 * pick a target, then runs the buoy's own step. Save and load wrap only the buoy's state, so no
 * turret state is written here.
 */
#include "game/flight/TurretPlatform.h"

#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "game/flight/ChildObject.h"
#include "game/flight/Turret.h"

namespace {

constexpr uint32_t kStateChunk = iffTag("TBOY");

}  // namespace

TurretPlatform::TurretPlatform() {
  turret = new (MM_HERE) Turret(ChildObject::kGunTurret, this, kBulletType);
  // The turret sits at the platform's origin.
  addChild(turret, true);
}

// The turret, a child, goes with the platform.
TurretPlatform::~TurretPlatform() { turret = nullptr; }

void TurretPlatform::beginFrame(float) {}

bool TurretPlatform::inactiveAlter(float) { return false; }

bool TurretPlatform::alter(float dt) {
  if (turret != nullptr && turret->hitPoints <= 0.0f) {
    // Unlinked before deletion so the child list keeps no dangling pointer; the nulled member then
    // skips the targeting below.
    removeChild(turret);
    delete turret;
    turret = nullptr;
  }
  if (turret != nullptr) turret->updateTarget();
  return JumpBuoy::alter(dt);
}

void TurretPlatform::save(Iff& iff, bool asChunk) {
  if (asChunk) iff.insertChunk(kStateChunk, nullptr, 0);
  JumpBuoy::save(iff, false);
}

bool TurretPlatform::load(Iff& iff, bool asChunk) {
  // A failed seek returns before exitChunk, which must pair with an entered chunk.
  if (asChunk && !iff.seek(kStateChunk, Iff::kChunkOnly | Iff::kEnter)) return false;
  const bool read = JumpBuoy::load(iff, false);
  if (asChunk) iff.exitChunk();
  return read;
}

void TurretPlatform::takeDamage(const Vector& hitPoint, const DamageRecord& record) {
  SpaceObject::takeDamage(hitPoint, record);
}
