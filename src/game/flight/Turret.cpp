/*
 * Runs a gun or missile mount on a carrier, built either from the carrier's file or by code.
 * updateTarget picks a target and has to be called apart from alter, which recharges the weapon,
 * drops a target that is out of range and aims by mount kind. The aiming methods turn the parts at
 * a limited rate and, once on target, fire through spawnBullet or launchMissile. Firing positions
 * are passed in the turret's frame, and the pose is rebuilt from stored rest transforms plus the
 * current yaw and pitch, so turning errors do not add up.
 */
#include "game/flight/Turret.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Appearance.h"
#include "game/flight/AIRules.h"
#include "game/flight/Bullet.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/HardpointList.h"
#include "game/flight/Missile.h"

namespace {

constexpr uint32_t kFixedForm = iffTag("FIXD");
constexpr uint32_t kMovableForm = iffTag("MOVS");
constexpr uint32_t kConeChunk = iffTag("CONE");
constexpr uint32_t kLimitChunk = iffTag("LIMT");
constexpr uint32_t kBarrelChunk = iffTag("BARL");

bool validKind(int32_t kind) { return kind == ChildObject::kGunTurret || kind == ChildObject::kMissileTurret; }

// The name of the carrier's file for reports, else where the Iff stands.
struct FileLabel {
  char text[Turret::kNameRoom];
  // Copies the text into the label's own buffer, cut to kNameRoom, so it stays valid for the
  // reports of the whole constructor.
  FileLabel(Iff& iff, const char* fileName) {
    if (fileName != nullptr) {
      std::snprintf(text, sizeof text, "%s", fileName);
    } else {
      iff.describeLocation(text, int32_t(sizeof text));
    }
  }
};

Vector positionOf(const Xform& transform) { return Vector(transform.m[3], transform.m[7], transform.m[11]); }

}  // namespace

Turret::Turret(int32_t turretType, Iff& iff, Object* carrier, const char* fileName)
    : ChildObject(OBJECT_TURRET, turretType, iff, carrier, fileName) {
  const FileLabel label(iff, fileName);
  if (!validKind(turretType)) {
    Fatal("Turret::Turret %s: not a valid turret type!", label.text);
    return;
  }
  // The rest pose left by the base constructor; aimMovable and reset go back to it.
  baseTransform = getLocal();
  owner.set(carrier);
  setMass(kMass);
  readMount(iff, label.text);
}

Turret::Turret(int32_t turretType, Object* carrier, int32_t type) : ChildObject(OBJECT_TURRET, turretType) {
  if (!validKind(turretType)) {
    Fatal("Turret::Turret not a valid turret type!");
    return;
  }
  // The same number is a bullet type or a missile type, depending on the kind, and each has its
  // own range.
  if (turretType == kGunTurret) {
    if (type < 0 || type >= Bullet::kTypeCount) {
      Fatal("Turret::Turret bad bullet type %d", type);
      return;
    }
    bulletType = type;
  } else {
    if (type < 0 || type >= Missile::kTypeCount) {
      Fatal("Turret::Turret bad missile type %d", type);
      return;
    }
    missileType = type;
  }
  setParentShip(carrier);
  owner.set(carrier);
  setMass(kMass);
  hitPoints = kCodeHitPoints;
  maxHitPoints = kCodeHitPoints;
  // No cone: the platform's gun fires all round.
  mountKind = kMountFixed;
  // This is the cosine of 180 degrees. The dot product of two unit vectors does not go below it,
  // so the cone test in aimFixed lets each direction pass.
  coneCosine = -1.0f;
  baseTransform = getLocal();
  takeTypeValues();
}

Turret::~Turret() {
  // Pairs with the load in makeBarrel.
  Appearance::release(barrelAppearance);
  barrelAppearance = nullptr;
  owner.set(nullptr);
}

Object* Turret::asType(int32_t code) { return code == OBJECT_TURRET ? this : SpaceObject::asType(code); }

// Reads the weapon type and then the optional mount from the current form. False means an error
// was reported; a turret without a mount is valid and answers true. Each way out leaves the chunk
// or form it entered, so the caller's reader stays at its own level.
bool Turret::readMount(Iff& iff, const char* fileName) {
  // The type chunk is the next chunk, whatever its tag.
  bool entered = false;
  // A broken block header ends the walk (skip moves nowhere then).
  while (!iff.atEndOfForm() && !(entered = iff.enterChunk()) && iff.skip(1)) {
  }
  if (!entered) {
    Fatal("Turret::Turret %s: (DB) no bullet or missile type", fileName);
    return false;
  }
  const int32_t type = iff.readInt32();
  iff.exitChunk();
  if (getPartKind() == kGunTurret) {
    if (type < 0 || type >= Bullet::kTypeCount) {
      Fatal("Turret::Turret %s: (DB) bullet type %d out of range", fileName, type);
      return false;
    }
    bulletType = type;
  } else {
    if (type < 0 || type >= Missile::kTypeCount) {
      Fatal("Turret::Turret %s: (DB) missile type %d out of range", fileName, type);
      return false;
    }
    missileType = type;
  }
  // Has to follow the range check, since it looks the type up in the weapon's table.
  takeTypeValues();

  // The mount is the next FORM; none, or another kind, is no mount.
  entered = false;
  while (!iff.atEndOfForm() && !(entered = iff.enterForm()) && iff.skip(1)) {
  }
  // Stays so when no known mount follows: alter then calls neither aiming method.
  mountKind = kMountNone;
  if (!entered) return true;
  if (iff.getFormType() != kFixedForm && iff.getFormType() != kMovableForm) {
    iff.exitForm();
    return true;
  }
  char barrelName[kNameRoom] = {};
  bool haveBarrel = false;
  if (iff.getFormType() == kFixedForm) {
    mountKind = kMountFixed;
    if (!iff.seek(kConeChunk, Iff::kChunkOnly | Iff::kEnter)) {
      Fatal("Turret::Turret %s: (DB) FIXD without CHUNK CONE", fileName);
      iff.exitForm();
      return false;
    }
    const float degrees = iff.readFloat();
    iff.exitChunk();
    // A NaN cosine would make the cone test false for each direction, and the turret would fire
    // all round.
    if (!std::isfinite(degrees)) {
      Fatal("Turret::Turret %s: (DB) a cone angle that is not finite", fileName);
      iff.exitForm();
      return false;
    }
    // The angle runs from the hardpoint's axis to the edge of the cone: 60 degrees gives 0.5 and a
    // cone 120 degrees wide.
    coneCosine = std::cos(degrees * kDegreesToRadians);
    // A fixed mount may do without a barrel, and an empty name counts as none. aimFixed then fires
    // straight from the hardpoint.
    if (iff.seek(kBarrelChunk, Iff::kChunkOnly | Iff::kEnter)) {
      haveBarrel = iff.readString(barrelName, kNameRoom) != nullptr && barrelName[0] != 0;
      iff.exitChunk();
    }
  } else {
    mountKind = kMountMovable;
    if (!iff.seek(kLimitChunk, Iff::kChunkOnly | Iff::kEnter)) {
      Fatal("Turret::Turret %s: (DB) MOVS without CHUNK LIMT", fileName);
      iff.exitForm();
      return false;
    }
    const float first = iff.readFloat();
    const float second = iff.readFloat();
    const float third = iff.readFloat();
    iff.exitChunk();
    // Comparisons with a NaN limit are false, so such a turret would not turn at all.
    if (!std::isfinite(first) || !std::isfinite(second) || !std::isfinite(third)) {
      Fatal("Turret::Turret %s: (DB) limits that are not finite", fileName);
      iff.exitForm();
      return false;
    }
    // The file gives sizes without sign: 30, 45 and 60 allow a yaw from -30 to 45 degrees and a
    // pitch from -60 to 0, kept in radians.
    yawMin = -first * kDegreesToRadians;
    yawMax = second * kDegreesToRadians;
    pitchMin = -third * kDegreesToRadians;
    pitchMax = 0.0f;
    // Required here, unlike in a fixed mount, but an empty name still passes and leaves the turret
    // without a barrel.
    if (!iff.seek(kBarrelChunk, Iff::kChunkOnly | Iff::kEnter)) {
      Fatal("Turret::Turret %s: (DB) MOVS without CHUNK BARL", fileName);
      iff.exitForm();
      return false;
    }
    haveBarrel = iff.readString(barrelName, kNameRoom) != nullptr && barrelName[0] != 0;
    iff.exitChunk();
  }
  iff.exitForm();
  if (haveBarrel) makeBarrel(barrelName, fileName);
  return true;
}

// Derives the refire delay and the range from the type already stored. A bullet reaches speed
// times lifetime: 500 units a second for 2 s make 1000.
void Turret::takeTypeValues() {
  if (getPartKind() == kGunTurret) {
    refireDelay = Bullet::getRefireDelay(bulletType);
    range = Bullet::getSpeed(bulletType) * Bullet::getLifetime(bulletType);
  } else {
    refireDelay = Missile::getRefireDelay(missileType);
    // A lock range, so the missile turret keeps what it can reach.
    const Missile::Type* record = Missile::getType(missileType);
    range = record != nullptr ? record->lockRange : 0.0f;
  }
}

// Hangs the barrel on the first hardpoint of the turret's appearance. The barrel's own hardpoints
// are the muzzles.
void Turret::makeBarrel(const char* appearanceName, const char* fileName) {
  const Appearance* look = getAppearance();
  const HardpointList* hardpoints = look != nullptr ? look->getHardpoints() : nullptr;
  if (hardpoints == nullptr || hardpoints->getCount() <= 0) {
    Fatal("Turret::Turret %s: (DB) barrel %s on a turret without hardpoints", fileName, appearanceName);
    return;
  }
  barrelAppearance = Appearance::loadNamed(appearanceName, 1.0f, true);
  barrel = new (MM_HERE) Object(OBJECT_PLAIN, nullptr, nullptr, 0);
  barrel->setName(kBarrelName);
  barrel->setAppearance(barrelAppearance);
  // Kept as the barrel's rest placement, from which each aiming step starts again.
  barrelMount = hardpoints->get(0).transform;
  // A root object's local placement becomes its placement in the turret.
  barrel->localTransform() = barrelMount;
  addChild(barrel, true);
  const HardpointList* muzzles = barrelAppearance != nullptr ? barrelAppearance->getHardpoints() : nullptr;
  muzzleCount = muzzles != nullptr ? muzzles->getCount() : 0;
}

// Without hardpoints the identity stands in, so shots leave from the turret's origin along its
// forward axis.
const Xform& Turret::firstHardpoint() const {
  const Appearance* look = getAppearance();
  const HardpointList* hardpoints = look != nullptr ? look->getHardpoints() : nullptr;
  if (hardpoints == nullptr || hardpoints->getCount() <= 0) return Xform::identity;
  return hardpoints->get(0).transform;
}

// Takes the object's centre into the world, so aim and range go by the middle of the body and not
// by its origin. The object must not be null.
Vector Turret::centreOf(const Object* object) {
  Vector centre;
  object->getWorld().transformPoint(object->getCenter(), centre);
  return centre;
}

// A turret without a carrier finds nothing hostile, which keeps both aiming methods from firing.
bool Turret::hostile(const SpaceObject* target) const {
  const SpaceObject* carrier = SpaceObject::from(getOwner());
  return carrier != nullptr && target != nullptr && isHostile(target, carrier);
}

bool Turret::outOfRange(const SpaceObject* target) const {
  const Vector offset = centreOf(target) - centreOf(this);
  // Comparing squares saves the root; a target at exactly the range still counts as reachable.
  return offset.lengthSquared() > range * range;
}

void Turret::updateTarget() {
  // A target still held is kept, so a nearer enemy does not pull the turret away. The negated test
  // also stops on hit points that are NaN.
  if (!(hitPoints > 0.0f) || getTarget().getTarget() != nullptr) return;
  // The carrier's side, also before the part's first update copies it: a
  // turret of no side would take friends for enemies.
  if (const SpaceObject* carrier = SpaceObject::from(getOwner())) setSide(carrier->getSide());
  getTarget().selectNearestLivingHostile();
  SpaceObject* picked = getTarget().getTarget();
  if (picked == nullptr) return;
  // A pick out of reach, or the carrier itself, is dropped and leaves the turret idle until the
  // next call.
  if (outOfRange(picked) || static_cast<Object*>(picked) == getOwner()) getTarget().setTarget(nullptr, false);
}

bool Turret::alter(float dt) {
  if (hitPoints > 0.0f) {
    refireElapsed += dt;
    if (refireElapsed >= refireDelay) {
      // Keeps the surplus: with a delay of 0.5 s and 0.55 s elapsed, 0.05 s count toward the next
      // charge. Charges do not pile up, as ready is just a flag.
      refireElapsed -= refireDelay;
      ready = 1;
    }
    SpaceObject* target = getTarget().getTarget();
    // Asked at each step, because the target and the carrier move after the choice.
    if (target != nullptr && (outOfRange(target) || static_cast<Object*>(target) == getOwner())) {
      getTarget().setTarget(nullptr, false);
      target = nullptr;
    }
    if (target != nullptr) {
      if (mountKind == kMountFixed) aimFixed(target, dt);
      if (mountKind == kMountMovable) aimMovable(target, dt);
    }
  }
  return ChildObject::alter(dt);
}

// Goes at most kTurnRate * dt toward the wanted angle. With 0.02 allowed, 0 moves to 0.02 on the
// way to 0.5, while 0.49 lands on 0.5 exactly and does not swing past it.
float Turret::turnToward(float current, float wanted, float dt) {
  const float most = kTurnRate * dt;
  const float difference = wanted - current;
  if (difference > most) return current + most;
  if (difference < -most) return current - most;
  return wanted;
}

// The turret body stays still in this mount. A target inside the cone is followed by the barrel,
// or shot at directly when there is none.
void Turret::aimFixed(SpaceObject* target, float dt) {
  const Xform& hardpoint = firstHardpoint();
  Vector local;
  getWorld().inverseTransformPoint(centreOf(target), local);
  Vector direction = local - positionOf(hardpoint);
  // A target exactly at the hardpoint gives no direction to aim along.
  if (!direction.normalize()) return;
  const Vector axis(hardpoint.m[2], hardpoint.m[6], hardpoint.m[10]);
  // With a cone cosine of 0.5, a target 70 degrees off the axis has a dot product of about 0.34
  // and is ignored.
  if (direction.dot(axis) < coneCosine) return;
  if (barrel == nullptr) {
    if (!ready || !hostile(target)) return;
    // Straight at the target; any up axis at right angles to it will do.
    Vector up;
    Vector::perpendicular(up, direction);
    up.normalize();
    Xform shot;
    shot.lookAt(nullptr, &up, &direction, true);
    shot.m[3] = hardpoint.m[3];
    shot.m[7] = hardpoint.m[7];
    shot.m[11] = hardpoint.m[11];
    // fireSingle does not touch the charge, so it is used up here as fire does for the other
    // cases.
    refireElapsed = 0.0f;
    ready = 0;
    fireSingle(shot);
    return;
  }
  // Back to rest first, so that the heading and pitch below are measured from the mount and
  // compare with currentYaw and currentPitch.
  barrel->localTransform() = barrelMount;
  barrel->updateWorldTransform();
  Vector inBarrel;
  barrel->getWorld().inverseTransformPoint(centreOf(target), inBarrel);
  // The errors are taken before the turn, so the fire test judges how far off the barrel was when
  // the step began.
  const float yawError = inBarrel.heading() - currentYaw;
  const float pitchError = inBarrel.pitch() - currentPitch;
  currentYaw = turnToward(currentYaw, inBarrel.heading(), dt);
  currentPitch = turnToward(currentPitch, inBarrel.pitch(), dt);
  barrel->rotate(currentYaw, currentPitch, 0.0f);
  if (ready && std::fabs(yawError) < kAimTolerance && std::fabs(pitchError) < kAimTolerance && hostile(target)) {
    fire();
  }
}

// Splits the aim: the turret body yaws and the barrel pitches, each within the limits from the
// file.
void Turret::aimMovable(SpaceObject* target, float dt) {
  // Both parts return to rest so that the angles are measured from the base pose. They are turned
  // again further down.
  localTransform() = baseTransform;
  updateWorldTransform();
  if (barrel != nullptr) {
    barrel->localTransform() = barrelMount;
    barrel->updateWorldTransform();
  }
  // A difference not computed this step never passes the fire test.
  float yawError = FLT_MAX;
  float pitchError = FLT_MAX;
  Vector inTurret;
  getWorld().inverseTransformPoint(centreOf(target), inTurret);
  const float heading = inTurret.heading();
  // Outside the yaw limits neither angle changes, and the errors stay at FLT_MAX, so the turret
  // holds its last pose and does not fire.
  if (heading >= yawMin && heading <= yawMax) {
    yawError = heading - currentYaw;
    currentYaw = turnToward(currentYaw, heading, dt);
    Vector inBarrel;
    // Without a barrel the pitch is still followed for the fire test, measured in the turret's own
    // frame.
    const Object* frame = barrel != nullptr ? barrel : this;
    frame->getWorld().inverseTransformPoint(centreOf(target), inBarrel);
    const float pitch = inBarrel.pitch();
    if (pitch >= pitchMin && pitch <= pitchMax) {
      pitchError = pitch - currentPitch;
      currentPitch = turnToward(currentPitch, pitch, dt);
    }
  }
  // Runs for a target outside the limits too; without it the turret would snap to its rest pose.
  if (currentYaw != 0.0f) yaw(currentYaw);
  if (barrel != nullptr && currentPitch != 0.0f) barrel->pitch(currentPitch);
  if (ready && std::fabs(yawError) < kAimTolerance && std::fabs(pitchError) < kAimTolerance && hostile(target)) {
    fire();
  }
}

void Turret::fire() {
  // The charge is spent before anything is spawned, so a volley that yields no shot also waits the
  // full delay.
  refireElapsed = 0.0f;
  ready = 0;
  if (getPartKind() == kMissileTurret) {
    // One missile a volley, from the first muzzle when there is one.
    Xform from = barrel != nullptr ? barrel->getLocal() : firstHardpoint();
    const HardpointList* muzzles = barrelAppearance != nullptr ? barrelAppearance->getHardpoints() : nullptr;
    if (barrel != nullptr && muzzles != nullptr && muzzles->getCount() > 0) {
      // Barrel placement times muzzle placement gives the muzzle in the turret's frame. Without
      // muzzles the barrel's own placement serves.
      from.multiply(barrel->getLocal(), muzzles->get(0).transform);
    }
    fireSingle(from);
    return;
  }
  // Bullets of a volley need muzzles; a gun without a barrel fires through fireSingle from
  // aimFixed.
  if (barrel == nullptr || barrelAppearance == nullptr) return;
  const HardpointList* muzzles = barrelAppearance->getHardpoints();
  if (muzzles == nullptr) return;
  Bullet* last = nullptr;
  for (int32_t i = 0; i < muzzles->getCount(); ++i) {
    // The muzzle in the turret's frame: through the barrel's placement.
    Xform muzzle;
    muzzle.multiply(barrel->getLocal(), muzzles->get(i).transform);
    // A spawn may yield nothing, so the last bullet that does exist is kept to carry the sound.
    if (Bullet* bullet = spawnBullet(muzzle)) last = bullet;
  }
  // One sound for the volley.
  if (last != nullptr) Bullet::playFireSound(last);
}

void Turret::fireSingle(const Xform& transform) {
  if (getPartKind() == kMissileTurret) {
    launchMissile(transform);
    return;
  }
  if (Bullet* bullet = spawnBullet(transform)) Bullet::playFireSound(bullet);
}

Bullet* Turret::spawnBullet(const Xform& transform) {
  const SpaceObject* carrier = SpaceObject::from(getOwner());
  // Under the carrier's pilot, whose registry entry names the shooter of
  // hits and kills; the turret itself is no registered object.
  if (carrier != nullptr) pilotIndex = carrier->pilotIndex;
  // Bullets inherit the carrier's motion; the turret's own velocity is used just when there is no
  // carrier.
  const Vector velocity = carrier != nullptr ? carrier->getVelocity() : getVelocity();
  // The type's energy per shot: the full damage of the type.
  return Bullet::spawn(bulletType, Bullet::getEnergyPerShot(bulletType), this, velocity, transform,
                       Bullet::kSpinBySide);
}

// Launches from the carrier and then moves the missile to the muzzle and points it anew. Needs
// both a carrier and a target.
void Turret::launchMissile(const Xform& transform) {
  SpaceObject* carrier = SpaceObject::from(getOwner());
  SpaceObject* target = getTarget().getTarget();
  if (carrier == nullptr || target == nullptr) return;
  Missile* missile = Missile::launch(missileType, carrier, carrier->getVelocity(), Vector::zero, 0);
  if (missile == nullptr) return;
  // The launch placed it at the carrier along the carrier's nose: it leaves
  // the turret's muzzle instead, toward the turret's own target.
  Xform placement;
  // Takes the muzzle from the turret's frame into the world.
  placement.multiply(getWorld(), transform);
  const Vector start = positionOf(placement);
  Vector direction = centreOf(target) - start;
  // A target right at the muzzle gives no direction, so the muzzle's forward axis is used.
  if (!direction.normalize()) placement.getForward(direction);
  Vector up;
  Vector::perpendicular(up, direction);
  up.normalize();
  placement.lookAt(nullptr, &up, &direction, true);
  missile->localTransform() = placement;
  missile->updateWorldTransform();
  const Missile::Type* record = Missile::getType(missileType);
  const float speed = record != nullptr ? record->speed : 0.0f;
  // A missile launched to the rear gets its own speed against its direction: with speed 400 it
  // starts at the carrier's velocity minus 400 along the aim.
  const float sense = (missile->getTypeFlags() & Missile::kFlagRearLaunch) != 0 ? -1.0f : 1.0f;
  missile->setVelocity(carrier->getVelocity() + direction * (speed * sense));
  missile->getTarget().setTarget(target, false);
}

// Forgets the target, empties the charge and puts both parts at rest. The first shot afterwards
// needs the full refire delay again.
void Turret::reset() {
  getTarget().setTarget(nullptr, false);
  refireElapsed = 0.0f;
  ready = 0;
  currentYaw = 0.0f;
  currentPitch = 0.0f;
  localTransform() = baseTransform;
  updateWorldTransform();
  if (barrel != nullptr) {
    barrel->localTransform() = barrelMount;
    barrel->updateWorldTransform();
  }
}
