/*
 * Loads a ship's missile stocks from its file, tracks lock and refire time, and turns control
 * messages into launches and decoys. The control step sums the owner's queue into a launch and a
 * hold request and then calls the launch code, which needs the ready flag set by the update step,
 * a lock timer at zero and stock of the current type. Each change of type goes through one helper
 * that replaces the targeting missile and restarts the refire timer. With integrity at zero both
 * steps return at once.
 */
#include "game/flight/MissileSystem.h"

#include <climits>
#include <cstdint>

#include "engine/engine/ControlMessageQueue.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Appearance.h"
#include "engine/graphics/Random.h"
#include "game/flight/AIPriorityList.h"
#include "game/flight/Decoy.h"
#include "game/flight/FlightHooks.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/HardpointList.h"
#include "game/flight/Missile.h"
#include "game/flight/Ship.h"
#include "game/flight/ShipHooks.h"
#include "game/flight/SpaceControl.h"
#include "game/flight/SpaceflightWorld.h"

namespace {

constexpr uint32_t kDecoyChunk = iffTag("DECY");
constexpr int32_t kNameRoom = 256;
constexpr int32_t kLocationRoom = 256;
constexpr int32_t kLureScale = 100;

const char* fileNameOf(const Ship* ship) {
  return ship != nullptr && ship->getFileName() != nullptr ? ship->getFileName() : "";
}

// a + b for stocks that are never negative, held at INT32_MAX.
int32_t addClamped(int32_t a, int32_t b) {
  const int64_t sum = int64_t(a) + int64_t(b);
  return sum > INT32_MAX ? INT32_MAX : int32_t(sum);
}

}  // namespace

MissileSystem::MissileSystem() {
  type = SYSTEM_MISSILES;
  refire.period = kNoTypeRefirePeriod;
}

// Reading follows the order of the file: base class, decoys, hardpoint names, then loads, and each
// step relies on the one before leaving the reader at the next chunk. A reported error returns
// early, keeping what was read so far and no selected type.
MissileSystem::MissileSystem(Ship* ship, Iff& iff) : PoweredSystem(iff) {
  owner = ship;
  type = SYSTEM_MISSILES;
  refire.period = kNoTypeRefirePeriod;
  char location[kLocationRoom];
  if (iff.getCurrentTag() != kDecoyChunk || !iff.enterChunk()) {
    Fatal("MissileSystem::MissileSystem - (DB) no CHUNK DECY in ship file %s (%s)", fileNameOf(ship),
          iff.describeLocation(location, kLocationRoom));
    return;
  }
  const int32_t decoys = iff.getChunkBytesLeft() >= 4 ? iff.readInt32() : -1;
  iff.exitChunk();
  if (decoys < 0) {
    Fatal("MissileSystem::MissileSystem - (DB) a decoy count that is missing or negative in ship file %s",
          fileNameOf(ship));
    return;
  }
  decoyCount = decoys;
  readHardpoints(ship, iff);
  int32_t highest = -1;
  while (!iff.atEndOfForm()) {
    if (!iff.enterChunk()) {
      Fatal("MissileSystem::MissileSystem - (DB) a form among the missile loads in ship file %s (%s)",
            fileNameOf(ship), iff.describeLocation(location, kLocationRoom));
      return;
    }
    if (iff.getChunkBytesLeft() < 8) {
      Fatal("MissileSystem::MissileSystem - (DB) a missile load shorter than 8 bytes in ship file %s (%s)",
            fileNameOf(ship), iff.describeLocation(location, kLocationRoom));
      iff.exitChunk();
      return;
    }
    const int32_t missileType = iff.readInt32();
    const int32_t count = iff.readInt32();
    iff.exitChunk();
    if (!valid(missileType)) {
      Fatal("MissileSystem invalid missile type (%i) in ship file", missileType);
      return;
    }
    if (count < 0) {
      Fatal("MissileSystem::MissileSystem - (DB) a negative count (%i) of missile type %i in ship file %s", count,
            missileType, fileNameOf(ship));
      return;
    }
    addMissiles(missileType, count);
    if (missileType > highest) highest = missileType;
  }
  if (highest >= 0) selectMissile(highest);
}

void MissileSystem::readHardpoints(Ship* ship, Iff& iff) {
  char names[2][kNameRoom] = {};
  const bool have = !iff.atEndOfForm() && iff.enterChunk();
  if (have) {
    if (iff.readString(names[0], kNameRoom) == nullptr || iff.readString(names[1], kNameRoom) == nullptr) {
      names[0][0] = '\0';
      names[1][0] = '\0';
    }
    iff.exitChunk();
  }
  const Appearance* appearance = ship != nullptr ? ship->getAppearance() : nullptr;
  const HardpointList* hardpoints = appearance != nullptr ? appearance->getHardpoints() : nullptr;
  Vector* points[2] = {&leftPoint, &rightPoint};
  const char* sides[2] = {"left", "right"};
  for (int32_t i = 0; i < 2; ++i) {
    int32_t index = 0;
    if (hardpoints != nullptr && names[i][0] != '\0' && hardpoints->find(names[i], &index)) {
      const Xform& transform = hardpoints->get(index).transform;
      *points[i] = Vector(transform.m[3], transform.m[7], transform.m[11]);
    } else {
      Warning("MissileSystem %s missile hardpoint missing for object %s!\n", sides[i], fileNameOf(ship));
    }
  }
}

MissileSystem::~MissileSystem() {
  delete targetingMissile;
  targetingMissile = nullptr;
}

int32_t MissileSystem::getRemaining(int32_t missileType) const {
  return valid(missileType) ? addClamped(leftCount[missileType], rightCount[missileType]) : 0;
}

// The old targeting missile goes before the new one is made, so the system never holds two. On
// failure currentType already names the new type while targetingMissile is null, a state that
// fire() refuses. The refire timer restarts, but readyToFire is left alone, so a ready launcher
// stays ready.
bool MissileSystem::makeCurrent(int32_t missileType, const char* fatalText) {
  delete targetingMissile;
  targetingMissile = nullptr;
  currentType = missileType;
  auto* ship = owner != nullptr ? static_cast<SpaceObject*>(owner) : nullptr;
  targetingMissile = new Missile(missileType, ship);
  if (targetingMissile == nullptr) {
    Fatal("%s", fatalText);
    return false;
  }
  refire.period = Missile::getRefireDelay(missileType);
  refire.elapsed = 0.0f;
  return true;
}

bool MissileSystem::selectMissile(int32_t missileType) {
  // Choosing the current type again succeeds even with no stock left, and it keeps the targeting
  // missile with whatever lock it has gained. The range test stops -1 from matching an unset
  // selection.
  if (missileType == currentType && valid(missileType)) return true;
  if (!valid(missileType) || !present[missileType] || getRemaining(missileType) < 1) return false;
  // Without the missile table (Missile::install) there is no type to aim.
  if (Missile::getType(missileType) == nullptr) return false;
  return makeCurrent(missileType, "Unable to create targetting missile for ship during selectMissile.");
}

// Walks the types in a ring: from type 5 it tries 6 to 27, then 0 to 4, and stops on meeting 5
// again. With nothing selected (-1) it tries 0 to 27. When no other type can be used, the
// selection and its lock stay as they are.
void MissileSystem::selectNextMissile() {
  for (int32_t step = 1; step <= kTypeCount; ++step) {
    const int32_t candidate = (currentType + step + kTypeCount) % kTypeCount;
    if (candidate == currentType) return;
    if (hasMissiles(candidate) && Missile::getType(candidate) != nullptr) {
      makeCurrent(candidate, "Unable to create targetting missile for ship during Toggle.");
      return;
    }
  }
}

bool MissileSystem::hasMissiles(int32_t missileType) const {
  return valid(missileType) && present[missileType] && getRemaining(missileType) > 0;
}

// Loads of one type add up, and the left side takes the odd missile of each load. Loads of 3 and 3
// give a capacity of 6, with 4 on the left and 2 on the right.
void MissileSystem::addMissiles(int32_t missileType, int32_t count) {
  if (!valid(missileType) || count < 0) return;
  present[missileType] = 1;
  capacityOf[missileType] = addClamped(capacityOf[missileType], count);
  rightCount[missileType] = addClamped(rightCount[missileType], count / 2);
  leftCount[missileType] = addClamped(leftCount[missileType], count - count / 2);
}

// Splits the whole capacity afresh instead of repeating the loads, so the 4 and 2 from two loads
// of 3 come back as 3 and 3. Decoys are not refilled.
void MissileSystem::reload() {
  for (int32_t i = 0; i < kTypeCount; ++i) {
    if (!present[i]) continue;
    rightCount[i] = capacityOf[i] / 2;
    leftCount[i] = capacityOf[i] - rightCount[i];
  }
}

MissileSystem* MissileSystem::of(Ship* ship) {
  return ship != nullptr ? static_cast<MissileSystem*>(ship->getSystem(SYSTEM_MISSILES)) : nullptr;
}

void MissileSystem::reloadShip(Ship* ship) {
  if (MissileSystem* system = of(ship)) system->reload();
}

void MissileSystem::charge(float dt, float power) { fill(rate(power) * dt); }

// The timer keeps cycling while the launcher is ready. Only a launch clears readyToFire, and it
// restarts the timer too, so the next launch waits a full period.
void MissileSystem::update(float dt) {
  if (integrity <= 0.0f) return;
  refire.elapsed += dt;
  if (refire.elapsed >= refire.period) {
    refire.elapsed = 0.0f;
    readyToFire = 1;
  }
  if (targetingMissile != nullptr) targetingMissile->updateLockStatus(dt);
}

// Launch and hold values are summed over the whole queue and judged after the loop, so a positive
// hold sum blocks a launch wherever it stands in the queue. Decoys and type changes act at once,
// which means a launch in the same step already uses the newly chosen type.
void MissileSystem::controlStep(float dt) {
  if (integrity <= 0.0f) return;
  launchRequest = 0.0f;
  holdRequest = 0.0f;
  Control* control = owner != nullptr ? owner->getControl() : nullptr;
  ControlMessageQueue* queue = control != nullptr ? control->getInputQueue() : nullptr;
  if (queue != nullptr) {
    for (queue->rewind(); !queue->atEnd(); queue->next()) {
      int32_t id = 0;
      float value = 0.0f;
      intptr_t data = 0;
      queue->get(&id, &value, &data);
      switch (id) {
        case kMessageLaunch:
        case kMessageLaunchOther:
          launchRequest += value;
          break;
        case kMessageHold:
          holdRequest += value;
          break;
        case kMessageDecoy:
          if (data == 0) launchDecoy();
          break;
        case kMessageNextType:
          if (data == 0 && value > 0.0f) selectNextMissile();
          break;
        default:
          break;
      }
    }
  }
  if (holdRequest <= 0.0f && launchRequest > 0.0f) fire(dt);
}

void MissileSystem::fire(float) {
  // A system that never had a type selected has no targeting missile and
  // nothing to launch.
  if (!valid(currentType) || targetingMissile == nullptr || owner == nullptr) return;
  if (!readyToFire || targetingMissile->getLockTimer() != 0.0f || getRemaining(currentType) <= 0) return;
  const int32_t missileType = currentType;
  const Xform& frame = owner->getWorld();
  Vector local;
  frame.inverseRotateVector(owner->getVelocity(), local);
  // Works in the ship's own frame: a type without the rear-launch flag keeps only forward speed. A
  // local velocity of (5, 2, 120) becomes (0, 0, 120), and (5, 2, -30) becomes zero, while a
  // flagged type keeps all three parts.
  if ((Missile::getType(missileType) == nullptr ||
       (Missile::getType(missileType)->flags & Missile::kFlagRearLaunch) == 0)) {
    local = Vector(0.0f, 0.0f, local.z > 0.0f ? local.z : 0.0f);
  }
  Vector velocity;
  frame.rotateVector(local, velocity);
  // The fuller side fires and a tie goes to the right, so 3 left and 2 right launch left, right,
  // left, right, left. As the total is above zero here, the chosen side cannot be empty.
  const bool fromLeft = leftCount[missileType] > rightCount[missileType];
  // The stock falls only for a missile that was made.
  Missile* missile = Missile::launch(missileType, owner, velocity, fromLeft ? leftPoint : rightPoint,
                                     Missile::kRollBySide);
  if (missile == nullptr) return;
  if (fromLeft) {
    leftCount[missileType] -= 1;
  } else {
    rightCount[missileType] -= 1;
  }
  if (getRemaining(missileType) <= 0) selectNextMissile();
  readyToFire = 0;
  refire.elapsed = 0.0f;
  Missile::playMissileTypeSound(missile);
}

void MissileSystem::launchDecoy() {
  if (decoyCount < 1 || owner == nullptr) return;
  // A decoy the world cannot take is not thrown.
  if (!SpaceflightWorld::hasRoom(SpaceflightWorld::kMissiles, false)) return;
  const Vector& velocity = owner->getVelocity();
  auto* decoy = new (MM_HERE) Decoy(owner, velocity.x, velocity.y, velocity.z, kDecoyOffset.x, kDecoyOffset.y,
                                    kDecoyOffset.z);
  // The world can still refuse after the room check. The decoy is then deleted here and the count
  // stays, since it falls only for a decoy that joined the world.
  if (!SpaceflightWorld::addObject(decoy, SpaceflightWorld::kMissiles)) {
    delete decoy;
    return;
  }
  decoyCount -= 1;
  for (int32_t i = 0; i < kChaffCount; ++i) FlightHooks::createEffect(kChaffEffect, owner);
  // A ship without a control has no threat list to lure from.
  SpaceControl* control = owner->getSpaceControl();
  AIPriorityList* threats = control != nullptr ? control->getThreatList() : nullptr;
  if (threats != nullptr) {
    // Only the first missile in the threat list gets a chance to be lured: the break ends the walk
    // whether or not the draw succeeds.
    for (const PriorityElement* element = threats->getHead(); element != nullptr; element = element->next) {
      Object* object = AIPriorityList::objectOf(element);
      if (object == nullptr || object->getObjectType() != OBJECT_MISSILE) continue;
      auto* missile = static_cast<Missile*>(object);
      const Missile::Type* record = Missile::getType(missile->getTypeIndex());
      const float susceptibility = record != nullptr ? record->decoySusceptibility : 0.0f;
      // The 64-bit product keeps the scaling from overflowing. A susceptibility of 0.25 gives 25
      // below, which lures the missile when r is 24 or less.
      const int32_t r = int32_t(int64_t(randomNumber()) * kLureScale / kRandomMax);
      if (susceptibility * float(kLureScale) > float(r)) missile->getTarget().setTarget(decoy, false);
      break;
    }
  }
  ShipHooks::playHitSound(kDecoySound, owner);
}
