/*
 * Groups barrels by bullet type into guns, meters their energy and refire time, and turns control
 * messages into bullets. Each step, processControls has readMessages sum the trigger and release
 * values and change the selection, then calls fireCharged or fire, which spawn through fireBarrel;
 * updateGlow then uses up the firedThisStep mark. update runs the refire timers separately: it
 * sets ready, a shot clears it, and fire passes over a gun that is not ready. The records below
 * gunCount stay packed, and linked, selected and salvo decide which barrels fire and how long a
 * gun's period is.
 */
#include "game/flight/GunSystem.h"

#include <algorithm>

#include "engine/engine/ControlMessageQueue.h"
#include "engine/engine/Iff.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Appearance.h"
#include "engine/graphics/AppearanceInstance.h"
#include "engine/graphics/Random.h"
#include "game/flight/Bullet.h"
#include "game/flight/Control.h"
#include "game/flight/HardpointList.h"
#include "game/flight/PoweredObject.h"

namespace {

// Sizes the location text of the reports and also the hardpoint name buffer in readBarrel.
constexpr int32_t kLocationRoom = 256;
// A barrel chunk: bullet type, ammunition and at least the name's NUL.
constexpr int32_t kBarrelBytes = 4 + 4 + 1;

}  // namespace

GunSystem::GunSystem(PoweredObject* newOwner) {
  owner = newOwner;
  type = SYSTEM_GUNS;
}

// The base constructor takes the system chunk first, so the loop meets only barrel chunks. When a
// barrel fails, reading ends there and the barrels added before it stay.
GunSystem::GunSystem(PoweredObject* newOwner, Iff& iff, const char* objectName) : PoweredSystem(iff) {
  owner = newOwner;
  type = SYSTEM_GUNS;
  while (!iff.atEndOfForm()) {
    if (!iff.enterChunk()) {
      char location[kLocationRoom];
      Fatal("GunSystem::GunSystem - (DB) a barrel that is not a chunk (%s)",
            iff.describeLocation(location, kLocationRoom));
      return;
    }
    if (!readBarrel(iff, objectName)) return;
    iff.exitChunk();
  }
  drawsEnergy = 1;
}

bool GunSystem::readBarrel(Iff& iff, const char* objectName) {
  // Checked before any read, so that both numbers and at least an empty name lie inside the chunk.
  if (iff.getChunkBytesLeft() < kBarrelBytes) {
    char location[kLocationRoom];
    Fatal("GunSystem::GunSystem - (DB) a barrel chunk of %d bytes, fewer than its %d (%s)", iff.getChunkBytesLeft(),
          kBarrelBytes, iff.describeLocation(location, kLocationRoom));
    return false;
  }
  const int32_t bulletType = iff.readInt32();
  const int32_t ammunition = iff.readInt32();
  // Only the upper bound is tested, because a negative type is let through on purpose.
  if (bulletType >= Bullet::kTypeCount) {
    Fatal("GunSystem::GunSystem invalid bullet type");
    return false;
  }
  char name[kLocationRoom];
  if (iff.readString(name, kLocationRoom) == nullptr) return false;
  const Appearance* appearance = owner != nullptr ? owner->getAppearance() : nullptr;
  const HardpointList* hardpoints = appearance != nullptr ? appearance->getHardpoints() : nullptr;
  int32_t index = 0;
  // Starts at the fallback place, so a missing appearance, a missing list and an unknown name all
  // end the same way without a branch of their own.
  Vector at(kMissingHardpointX, 0.0f, 0.0f);
  if (hardpoints != nullptr && hardpoints->find(name, &index)) {
    const Xform& transform = hardpoints->get(index).transform;
    // Only the translation is copied, from the last column of the 3 by 4 transform; the barrel
    // keeps nothing of the hardpoint's rotation.
    at = Vector(transform.m[3], transform.m[7], transform.m[11]);
  } else {
    Warning("GunSystem::GunSystem gun hardpoint missing for object %s!\n", objectName != nullptr ? objectName : "");
  }
  addGun(bulletType, ammunition, at.x, at.y, at.z);
  return true;
}

// ---- energy and timers ------------------------------------------------------

void GunSystem::charge(float dt, float power) { fill(rate(power) * dt); }

// A destroyed system stops its timers, so no gun becomes ready. Time past the period is dropped,
// not carried over: with a period of 0.25 and steps of 0.1 the gun is ready on the third step and
// the timer restarts at 0, not at 0.05. The timer keeps cycling while the gun is ready.
void GunSystem::update(float dt) {
  if (integrity <= 0.0f) return;
  for (int32_t i = 0; i < gunCount; ++i) {
    Gun& gun = guns[i];
    gun.refire.elapsed += dt;
    if (gun.refire.elapsed >= gun.refire.period) {
      gun.refire.elapsed = 0.0f;
      gun.ready = 1;
    }
  }
}

// A system that draws no energy, or a shot that costs nothing, succeeds without touching the
// level. Otherwise the cost is all or nothing, so a refused shot leaves the level as it was.
bool GunSystem::drawShot(float amount) {
  if (!drawsEnergy || amount <= 0.0f) return true;
  if (level < amount) return false;
  level -= amount;
  return true;
}

// ---- barrels and modes ------------------------------------------------------

void GunSystem::addGun(int32_t bulletType, int32_t ammunition, float x, float y, float z) {
  // There is one gun per bullet type. Two calls for type 4 with 10 rounds each give one gun with
  // two barrels and 20 rounds, not two guns.
  for (int32_t i = 0; i < gunCount; ++i) {
    Gun& gun = guns[i];
    if (gun.bulletType != bulletType) continue;
    // A seventh barrel of one type has no room: it is dropped.
    if (gun.barrelCount >= kMaxBarrels) return;
    gun.barrels[gun.barrelCount] = Vector(x, y, z);
    gun.barrelCount += 1;
    // The file's counts are summed as they come: a sum past the int32 range
    // stays at its end instead of wrapping into an empty (or full) gun.
    gun.ammunition = int32_t(std::clamp(int64_t(gun.ammunition) + ammunition, int64_t(INT32_MIN), int64_t(INT32_MAX)));
    // In salvo the period covers the whole volley, so it must grow with each barrel: a delay of
    // 0.2 becomes 0.6 at the third barrel.
    if (salvo) gun.refire.period = Bullet::getRefireDelay(bulletType) * float(gun.barrelCount);
    return;
  }
  Gun* gun;
  if (gunCount < kMaxGuns) {
    gun = &guns[gunCount];
    gunCount += 1;
  } else {
    // A seventh bullet type finds no free record and replaces one of the six at random; gunCount
    // stays at six.
    gun = &guns[randomNumber() % kMaxGuns];
  }
  *gun = Gun{};
  // The cleared record has ready at 0, so update must run the timer out once before the first
  // shot.
  gun->bulletType = bulletType;
  gun->barrelCount = 1;
  gun->barrels[0] = Vector(x, y, z);
  gun->nextBarrel = 0;
  gun->ammunition = ammunition;
  // Right in salvo as well, since one barrel makes the volley period equal to the plain delay.
  gun->refire.period = Bullet::getRefireDelay(bulletType);
}

// Coordinates are compared exactly, so the caller must pass the same values it gave to addGun. The
// search runs from the last barrel down, so of several barrels at one place the newest goes first.
bool GunSystem::removeBarrel(int32_t bulletType, float x, float y, float z) {
  const Vector at(x, y, z);
  for (int32_t i = 0; i < gunCount; ++i) {
    Gun& gun = guns[i];
    if (gun.bulletType != bulletType) continue;
    int32_t barrel = gun.barrelCount - 1;
    while (barrel >= 0 && !(gun.barrels[barrel].x == at.x && gun.barrels[barrel].y == at.y &&
                            gun.barrels[barrel].z == at.z)) {
      --barrel;
    }
    if (barrel < 0) return false;
    for (int32_t b = barrel; b + 1 < gun.barrelCount; ++b) gun.barrels[b] = gun.barrels[b + 1];
    gun.barrelCount -= 1;
    if (gun.barrelCount > 0) {
      // The removed barrel may have been the one due next; the index has to stay below
      // barrelCount.
      if (gun.nextBarrel >= gun.barrelCount) gun.nextBarrel = 0;
      if (salvo) gun.refire.period = Bullet::getRefireDelay(bulletType) * float(gun.barrelCount);
      return true;
    }
    // Closes the gap so that the live guns stay packed below gunCount, then clears the vacated
    // last record.
    for (int32_t g = i; g + 1 < gunCount; ++g) guns[g] = guns[g + 1];
    gunCount -= 1;
    guns[gunCount] = Gun{};
    // Keeps the selection on the same gun after the shift: with gun 3 selected, removing gun 1
    // moves it to index 2.
    if (selected == i) {
      selected = 0;
    } else if (selected > i) {
      selected -= 1;
    }
    return true;
  }
  return false;
}

// An unchanged value returns early, so repeated calls do not restart the refire timers. On a
// change ready is left alone, so a gun that was ready can still fire at once.
void GunSystem::setSalvo(bool value) {
  const uint8_t newSalvo = value ? 1 : 0;
  if (newSalvo == salvo) return;
  salvo = newSalvo;
  for (int32_t i = 0; i < gunCount; ++i) {
    Gun& gun = guns[i];
    const float delay = Bullet::getRefireDelay(gun.bulletType);
    gun.refire.period = salvo ? delay * float(gun.barrelCount) : delay;
    gun.refire.elapsed = 0.0f;
  }
}

// Linked fire shoots all barrels of a gun together, so it needs the longer salvo periods. Going
// single starts again at the first gun, in salvo if its type is charged and otherwise as
// salvoPreference says. An unknown mode changes nothing.
void GunSystem::selectMode(int32_t mode) {
  if (mode == kModeLinked) {
    selected = 0;
    linked = 1;
    setSalvo(true);
  } else if (mode == kModeSingle) {
    linked = 0;
    selected = 0;
    guns[0].nextBarrel = 0;
    if (gunCount > 0 && Bullet::getChargeValue(guns[0].bulletType) > 0.0f)
      setSalvo(true);
    else
      setSalvo(salvoPreference != 0);
  }
}

void GunSystem::toggleLinked() { selectMode(linked ? kModeSingle : kModeLinked); }

bool GunSystem::selectGunType(int32_t bulletType) {
  for (int32_t i = 0; i < gunCount; ++i) {
    if (guns[i].bulletType != bulletType) continue;
    // The gun being left starts from its first barrel when it is next selected.
    if (selected >= 0 && selected < kMaxGuns) guns[selected].nextBarrel = 0;
    selected = i;
    // Here salvo follows the bullet type alone; salvoPreference is not consulted.
    setSalvo(Bullet::getChargeValue(bulletType) > 0.0f);
    return true;
  }
  return false;
}

bool GunSystem::hasBulletType(int32_t bulletType) const {
  for (int32_t i = 0; i < gunCount; ++i) {
    if (guns[i].bulletType == bulletType) return true;
  }
  return false;
}

void GunSystem::limitToFirstGun() {
  // A system without guns keeps none: an empty record would be a gun of
  // no type.
  gunCount = std::min(gunCount, 1);
  // The old selection may have pointed at one of the guns just dropped.
  selected = 0;
}

bool GunSystem::isGunSelected(int32_t index) const { return linked || selected == index; }

// Gives -1 when no gun is selected.
int32_t GunSystem::getSelectedBulletType() const {
  return selected >= 0 && selected < gunCount ? guns[selected].bulletType : -1;
}

int32_t GunSystem::getFireMode() const {
  if (salvo) return kFireSalvo;
  return linked ? kFireLinked : kFireSingle;
}

// Gives -1 when no single gun's count applies: without guns, while linked, or with the selection
// out of range.
int32_t GunSystem::getSelectedGunAmmo() const {
  if (gunCount == 0 || linked || selected < 0 || selected >= gunCount) return -1;
  return guns[selected].ammunition;
}

// Turns the velocity into the owner's own frame, where z points forward. A local velocity of (5,
// 0, 30) gives 30, and one of (0, 0, -10) gives 0.
float GunSystem::ownForwardSpeed() const {
  if (owner == nullptr) return 0.0f;
  Vector local;
  owner->getWorld().inverseRotateVector(owner->getVelocity(), local);
  return std::max(local.z, 0.0f);
}

// Sideways and vertical drift is left out, so the ship's motion adds to a bullet only along the
// nose.
Vector GunSystem::shooterVelocity() const {
  if (owner == nullptr) return Vector::zero;
  Vector forward;
  owner->getWorld().getForward(forward);
  return forward * ownForwardSpeed();
}

// While linked, the fastest gun counts.
float GunSystem::getProjectileSpeed() const {
  if (gunCount == 0) return 0.0f;
  float s = 0.0f;
  if (linked) {
    s = Bullet::getSpeed(guns[0].bulletType);
    for (int32_t i = 1; i < gunCount; ++i) s = std::max(s, Bullet::getSpeed(guns[i].bulletType));
  } else {
    s = Bullet::getSpeed(getSelectedBulletType());
  }
  // The ship's speed is added only to a bullet that moves by itself: 400 at a forward speed of 50
  // gives 450, but 0 stays 0.
  return s > 0.0f ? s + ownForwardSpeed() : s;
}

float GunSystem::getLifetime() const {
  if (gunCount == 0) return 0.0f;
  if (!linked) return Bullet::getLifetime(getSelectedBulletType());
  float longest = Bullet::getLifetime(guns[0].bulletType);
  for (int32_t i = 1; i < gunCount; ++i) longest = std::max(longest, Bullet::getLifetime(guns[i].bulletType));
  return longest;
}

// Distance is bullet speed plus forward speed, times lifetime: (400 + 50) x 2 = 900. While linked,
// the types that linked fire passes over are left out here too, so the result is 0 when no other
// gun remains.
float GunSystem::getRange() const {
  if (gunCount == 0) return 0.0f;
  const float forward = ownForwardSpeed();
  auto rangeOf = [forward](int32_t bulletType) {
    return (Bullet::getSpeed(bulletType) + forward) * Bullet::getLifetime(bulletType);
  };
  if (!linked) return rangeOf(getSelectedBulletType());
  float longest = 0.0f;
  for (int32_t i = 0; i < gunCount; ++i) {
    const int32_t bulletType = guns[i].bulletType;
    if (Bullet::getChargeValue(bulletType) > 0.0f || Bullet::getFixedDamage(bulletType) != 0) continue;
    longest = std::max(longest, rangeOf(bulletType));
  }
  return longest;
}

// The test avoids a division by zero for a system without a maximum.
float GunSystem::getHealthFraction() const { return maxIntegrity != 0.0f ? integrity / maxIntegrity : 0.0f; }

// ---- firing -----------------------------------------------------------------

Bullet* GunSystem::fireBarrel(const Gun& gun, int32_t barrel, float energy) {
  Bullet* bullet = Bullet::spawn(gun.bulletType, energy, owner, shooterVelocity(), gun.barrels[barrel],
                                 Bullet::kSpinBySide);
  // Set even when no bullet came back, so the glow follows the attempt.
  firedThisStep = 1;
  return bullet;
}

// Linked mode handles each gun on its own: one that is not ready or lacks energy is passed over
// and the later ones still get their turn. Single mode handles the selected gun only, and there a
// charged type gathers energy instead of shooting.
void GunSystem::fire(float dt) {
  if (gunCount == 0) return;
  if (linked) {
    for (int32_t i = 0; i < gunCount; ++i) {
      Gun& gun = guns[i];
      const int32_t bulletType = gun.bulletType;
      if (Bullet::getTypeEntry(bulletType) == nullptr || !gun.ready) continue;
      if (Bullet::getChargeValue(bulletType) > 0.0f || Bullet::getFixedDamage(bulletType) != 0) continue;
      // The volley is paid for as a whole: four barrels at 5 each need 20, so at a level of 18
      // none of them fires.
      const float energy = Bullet::getEnergyPerShot(bulletType) * float(gun.barrelCount);
      if (!drawShot(energy)) continue;
      Bullet* last = nullptr;
      for (int32_t b = 0; b < gun.barrelCount; ++b) {
        if (Bullet* bullet = fireBarrel(gun, b, energy / float(gun.barrelCount))) last = bullet;
      }
      // Cleared only after the energy was granted, so a refused gun can try again next step. The
      // timer must be zeroed too, because it went on cycling while the gun was ready and could
      // otherwise end its period too soon.
      gun.ready = 0;
      gun.refire.elapsed = 0.0f;
      Bullet::playFireSound(last);
    }
    return;
  }
  if (selected < 0 || selected >= gunCount) return;
  Gun& gun = guns[selected];
  const int32_t bulletType = gun.bulletType;
  if (Bullet::getTypeEntry(bulletType) == nullptr || !gun.ready || gun.barrelCount <= 0) return;
  const int32_t n = salvo ? gun.barrelCount : 1;
  const float needed = Bullet::getEnergyPerShot(bulletType) * float(n);
  const float chargeValue = Bullet::getChargeValue(bulletType);
  // Gathers at needed / chargeValue a second, so with enough energy a full charge takes
  // chargeValue seconds: 20 needed at a value of 2 adds 1 in a step of 0.1. The sum stops at
  // needed, and ready stays set so that gathering can go on next step.
  if (chargeValue > 0.0f) {
    const float drawn = drawsEnergy ? drawUpTo(needed / chargeValue * dt) : needed / chargeValue * dt;
    chargeHeld = std::min(chargeHeld + drawn, needed);
    return;
  }
  const bool fixed = Bullet::getFixedDamage(bulletType) != 0;
  // Tested before drawShot, so an empty gun costs no energy.
  if (fixed && gun.ammunition <= 0) return;
  if (!drawShot(needed)) return;
  Bullet* last = nullptr;
  for (int32_t k = 0; k < n; ++k) {
    if (fixed) {
      // Each barrel uses one round, so a salvo of three barrels with two rounds left stops after
      // two.
      if (gun.ammunition <= 0) break;
      gun.ammunition -= 1;
    }
    // Wraps round the barrels: with three barrels and nextBarrel 2, a salvo fires 2, 0, 1.
    if (Bullet* bullet = fireBarrel(gun, (gun.nextBarrel + k) % gun.barrelCount, needed / float(n))) last = bullet;
  }
  gun.nextBarrel = (gun.nextBarrel + 1) % gun.barrelCount;
  gun.ready = 0;
  gun.refire.elapsed = 0.0f;
  Bullet::playFireSound(last);
}

// The energy was taken while the charge was gathered, so nothing is drawn here. The held charge is
// shared equally: 30 over three barrels gives 10 each. Zeroing it at the end keeps a second
// release from firing it again.
void GunSystem::fireCharged() {
  if (chargeHeld <= 0.0f || selected < 0 || selected >= gunCount) return;
  Gun& gun = guns[selected];
  if (Bullet::getTypeEntry(gun.bulletType) == nullptr || gun.barrelCount <= 0) return;
  const int32_t n = salvo ? gun.barrelCount : 1;
  for (int32_t k = 0; k < n; ++k) fireBarrel(gun, (gun.nextBarrel + k) % gun.barrelCount, chargeHeld / float(n));
  gun.nextBarrel = (gun.nextBarrel + 1) % gun.barrelCount;
  gun.ready = 0;
  gun.refire.elapsed = 0.0f;
  chargeHeld = 0.0f;
}

// ---- the step ---------------------------------------------------------------

void GunSystem::processControls(float dt) {
  // The sums hold one step's messages only; without the reset an old trigger would keep firing.
  triggerSum = 0.0f;
  releaseSum = 0.0f;
  if (integrity > 0.0f) {
    // Read before firing, so a change of selection already applies to this step's shot. A release
    // wins over a trigger in the same step.
    readMessages();
    if (releaseSum > 0.0f)
      fireCharged();
    else if (triggerSum > 0.0f)
      fire(dt);
  }
  updateGlow();
}

void GunSystem::readMessages() {
  Control* control = owner != nullptr ? owner->getControl() : nullptr;
  ControlMessageQueue* queue = control != nullptr ? control->getInputQueue() : nullptr;
  if (queue == nullptr) return;
  for (queue->rewind(); !queue->atEnd(); queue->next()) {
    int32_t id = 0;
    float value = 0.0f;
    intptr_t data = 0;
    queue->get(&id, &value, &data);
    switch (id) {
      case kMessageTrigger:
      case kMessageTrigger2: triggerSum += value; break;
      case kMessageRelease: releaseSum += value; break;
      case kMessageNextGun:
        // This break leaves the switch, not the loop, so the remaining messages are still read.
        if (data != 0 || value <= 0.0f) break;
        if (linked) {
          selectMode(kModeSingle);
        } else {
          guns[selected].nextBarrel = 0;
          selected += 1;
          // With three guns the presses go 0, 1, 2, linked, and then back to 0 through the linked
          // branch above.
          if (selected >= gunCount)
            selectMode(kModeLinked);
          else
            setSalvo(Bullet::getChargeValue(guns[selected].bulletType) > 0.0f);
        }
        break;
      case kMessageLinkAll:
        if (data == 0 && value > 0.0f && !linked) selectMode(kModeLinked);
        break;
      case kMessageSalvoToggle:
        if (data != 0) break;
        salvoPreference = salvoPreference ? 0 : 1;
        // While linked or on a charged type the new preference is only remembered; selectMode
        // applies it on going single.
        if (!linked && Bullet::getChargeValue(getSelectedBulletType()) <= 0.0f) setSalvo(salvoPreference != 0);
        break;
      default: break;
    }
  }
}

void GunSystem::updateGlow() {
  auto* instance = owner != nullptr ? dynamic_cast<AppearanceInstance*>(owner->getAppearance()) : nullptr;
  if (instance == nullptr) return;
  if (firedThisStep) {
    firedThisStep = 0;
    glow = kGlowAfterShot;
  } else {
    // Rises by steps, not by time: from 0.25 it takes 12 steps without a shot to reach 1.
    glow = std::min(glow + kGlowStep, kGlowMax);
  }
  instance->intensity[0] = glow;
}
