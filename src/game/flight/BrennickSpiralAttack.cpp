/*
 * Flies an attack by three ships of one class: a leader gathers two partners into its wing, flies
 * off, turns in and spirals at the target while they circle with it. Each ship runs its own
 * instance, and phase tells both its role and its step. The leader forces the maneuver on the
 * partners with itself as their target, which is how init recognises them, and later moves them
 * from formation to joining. Since init locks the maneuver stack, the way out is end(), which
 * releases the whole wing; update itself returns false on every path.
 */
#include "game/flight/BrennickSpiralAttack.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "engine/engine/Reporters.h"
#include "engine/graphics/Object.h"
#include "game/flight/AIPriorityList.h"
#include "game/flight/AttackManeuvers.h"
#include "game/flight/FighterControl.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/Formation.h"
#include "game/flight/GunSystem.h"
#include "game/flight/ObjectRegistry.h"
#include "game/flight/PoweredControl.h"
#include "game/flight/Ship.h"
#include "game/flight/SpaceObject.h"
#include "game/flight/Target.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr int32_t kAttackList = Maneuver::kListAttack;
constexpr int32_t kEndingList = Maneuver::kListAvoidFighter;
// The partners' member indices in the leader's wing.
constexpr int32_t kFirstPartner = 1;
// These indices hold because initLeader empties the wing down to the leader before adding the
// partners, and update ends the attack once index 0 is no longer the leader.
constexpr int32_t kLastPartner = 2;

Vector positionOf(const Xform& x) { return Vector(x.m[3], x.m[7], x.m[11]); }
Vector upOf(const Xform& x) { return Vector(x.m[1], x.m[5], x.m[9]); }
Vector forwardOf(const Xform& x) { return Vector(x.m[2], x.m[6], x.m[10]); }

// The pose moved along its own up axis.
void moveUp(Xform& x, float distance) {
  x.m[3] += distance * x.m[1];
  x.m[7] += distance * x.m[5];
  x.m[11] += distance * x.m[9];
}

PoweredControl* poweredOf(const Object* ship) {
  return ship != nullptr ? dynamic_cast<PoweredControl*>(ship->getControl()) : nullptr;
}

Ship* shipOf(Object* object) {
  return object != nullptr ? static_cast<Ship*>(object->asType(OBJECT_SHIP)) : nullptr;
}

Vector velocityOf(Object* object) {
  SpaceObject* space = SpaceObject::from(object);
  return space != nullptr ? space->getVelocity() : Vector::zero;
}

}  // namespace

Ship* BrennickSpiralAttack::getLeader() const { return shipOf(static_cast<Object*>(leader.get())); }

// Looks at the top of the stack only, so a ship with another maneuver above this one yields null.
// Callers use the result to reach into a wingmate's instance.
BrennickSpiralAttack* BrennickSpiralAttack::runningOn(const Object* ship) {
  PoweredControl* powered = poweredOf(ship);
  Maneuver* top = powered != nullptr ? powered->getManeuverStack().topManeuver() : nullptr;
  if (top == nullptr || std::strcmp(top->getName(), kName) != 0) return nullptr;
  return dynamic_cast<BrennickSpiralAttack*>(top);
}

// An empty stack counts as free. A ship already flying this attack does not, so two leaders cannot
// claim the same partner once it has been forced.
bool BrennickSpiralAttack::isFree(const Object* ship) {
  PoweredControl* powered = poweredOf(ship);
  if (powered == nullptr || powered->aiMode != FighterControl::kWingFree) return false;
  const Maneuver* top = powered->getManeuverStack().topManeuver();
  return top == nullptr || std::strcmp(top->getName(), kName) != 0;
}

// Uses the same class list and the same isFree test as the partner search in initLeader, which is
// fatal when it finds fewer than two. Keep the two in step.
bool BrennickSpiralAttack::isApplicable(SpaceObject*, float, float, float, float) {
  if (owner == nullptr || !Formation::isWingLeader(owner)) return false;
  const ObjectRegistry::ShipTypeList* list = ObjectRegistry::getShipTypeList(kClass);
  int32_t free = 0;
  for (const ObjectRegistry::ShipNode* node = list != nullptr ? list->head : nullptr; node != nullptr;
       node = node->next) {
    if (node->ship != static_cast<Object*>(owner) && isFree(node->ship)) ++free;
  }
  return free >= 2;
}

void BrennickSpiralAttack::init(SpaceObject* newTarget, SteeringRecord* record, void* data) {
  Maneuver::init(newTarget, record, data);
  phase = 0;
  timer = Timer{};
  leader.set(nullptr);
  gunAdded = 0;
  displacedSlot = -1;
  const GunSystem* gunSystem = guns();
  // Read before initLeader adds and selects its own gun type, because restoreGuns selects this one
  // again at the end.
  savedBulletType = gunSystem != nullptr ? gunSystem->getSelectedBulletType() : -1;
  // Marks the guns as still to be restored; restoreGuns clears it, so a second call does nothing.
  engaged = 1;
  if (PoweredControl* powered = control()) powered->getManeuverStack().lock();

  // A class-7 ship as the target is the leader that forced this partner.
  Ship* given = shipOf(newTarget);
  if (given != nullptr && given->typeIndex == kClass) {
    // On failure initPartner has already run end(), so initEnd must not fill the ignore list
    // again.
    if (!initPartner(given)) return;
  } else {
    initLeader(newTarget);
  }
  initEnd();
}

void BrennickSpiralAttack::steerAway(const Vector& v, float speed) {
  SteeringRecord& r = record();
  r.direct = 0;
  r.aimPoint = v * kAwayFactor;
  r.rangeVector = Vector::unitZ;
  r.velocity = Vector(0.0f, 0.0f, speed);
  r.up = ownerUp();
}

// Sets up the guns first, then picks the partners, rebuilds the wing and only then forces the
// maneuver on them.
void BrennickSpiralAttack::initLeader(SpaceObject* newTarget) {
  leader.set(static_cast<Object*>(owner));
  phase = kPhaseGather;
  SteeringRecord& r = record();
  const Vector away = localCenter(owner, newTarget) * kAwayFactor;
  r.direct = 0;
  r.aimPoint = away;
  r.rangeVector = away;
  r.velocity = Vector(0.0f, 0.0f, 0.5f * availableSpeed());
  r.up = ownerUp();

  if (GunSystem* gunSystem = guns()) {
    // What addGun did decides what the ending takes off again: a barrel on
    // a gun of the type the ship had, or a gun of its own.
    const auto barrelsOfType = [gunSystem]() {
      int32_t barrels = 0;
      for (int32_t i = 0; i < gunSystem->getGunCount(); ++i) {
        if (gunSystem->getGun(i).bulletType == kBulletType) barrels += gunSystem->getGun(i).barrelCount;
      }
      return barrels;
    };
    // Counting barrels before and after shows whether addGun did anything: 0 then 1 sets gunAdded,
    // while an unchanged count leaves it 0 and nothing is taken off later.
    const int32_t before = barrelsOfType();
    // A full system gives one of its guns up to the new one.
    const bool full = before == 0 && gunSystem->getGunCount() >= GunSystem::kMaxGuns;
    // The copies must be made before addGun, which may overwrite a slot. If slot 2 then holds the
    // new type, displacedSlot becomes 2 and displaced gets the old gun from kept[2].
    GunSystem::Gun kept[GunSystem::kMaxGuns];
    for (int32_t i = 0; full && i < GunSystem::kMaxGuns; ++i) kept[i] = gunSystem->getGun(i);
    gunSystem->addGun(kBulletType, 0, kGunX, kGunY, kGunZ);
    gunAdded = barrelsOfType() > before ? 1 : 0;
    for (int32_t i = 0; full && i < GunSystem::kMaxGuns; ++i) {
      if (gunSystem->getGun(i).bulletType == kBulletType) {
        displacedSlot = i;
        displaced = kept[i];
      }
    }
    gunSystem->selectMode(GunSystem::kModeSingle);
    gunSystem->selectGunType(kBulletType);
  }

  // The two nearest free class-7 ships (by squared distance).
  Object* partners[2] = {};
  float distances[2] = {};
  const Vector here = positionOf(owner->getWorld());
  const ObjectRegistry::ShipTypeList* list = ObjectRegistry::getShipTypeList(kClass);
  for (const ObjectRegistry::ShipNode* node = list != nullptr ? list->head : nullptr; node != nullptr;
       node = node->next) {
    Object* candidate = node->ship;
    if (candidate == static_cast<Object*>(owner) || !isFree(candidate)) continue;
    const float d = Vector::distance(here, positionOf(candidate->getWorld()));
    // Keeps the two smallest distances in order, moving the first down before replacing it.
    // Distances 900, 400, 600 give (900), then (400, 900), then (400, 600).
    if (partners[0] == nullptr || d < distances[0]) {
      partners[1] = partners[0];
      distances[1] = distances[0];
      partners[0] = candidate;
      distances[0] = d;
    } else if (partners[1] == nullptr || d < distances[1]) {
      partners[1] = candidate;
      distances[1] = d;
    }
  }
  // The second place is filled only after the first, so this one test covers both no partner and a
  // single one.
  if (partners[1] == nullptr) {
    Fatal("Spiral Attack for Brennick could not find two accomplices in INIT, but found two in EVAL.\n");
    return;
  }

  PoweredControl* own = control();
  if (own == nullptr) return;
  // Only a wing leader may start the attack; one that was handed it by the
  // chooser's fallback forms a wing of its own instead of filling wing 0.
  if (!Formation::isWingLeader(owner)) {
    if (own->getWingId() != 0) Formation::removeFromWing(own->getWingId(), owner);
    Formation::addToWing(0, owner);
  }
  // Read only after the possible move above, since addToWing may have given the owner another
  // wing.
  const uint32_t wingId = own->getWingId();
  // The members are copied out first because removing them changes the wing that the loop walks.
  // The owner stays, which leaves it at the front for the partners to line up behind.
  Object* others[Formation::kMaxMembers] = {};
  int32_t otherCount = 0;
  for (int32_t i = 0; i < Formation::getWingSize(wingId); ++i) {
    Object* member = Formation::getWingMember(wingId, i);
    if (member != nullptr && member != static_cast<Object*>(owner)) others[otherCount++] = member;
  }
  for (int32_t i = 0; i < otherCount; ++i) {
    Formation::removeFromWing(wingId, others[i]);
    Formation::addToWing(0, others[i]);
  }
  // Both partners join before either is forced into the maneuver: initEnd walks the wing to fill
  // the ignore list, and update ends the attack when the wing does not have kWingSize members.
  for (Object* partner : partners) {
    if (PoweredControl* theirs = poweredOf(partner)) Formation::removeFromWing(theirs->getWingId(), partner);
    Formation::addToWing(wingId, partner);
  }
  for (Object* partner : partners) {
    // Passing the owner as the target is the signal that sends the partner's init to initPartner.
    if (PoweredControl* theirs = poweredOf(partner)) theirs->ForceManeuver(kName, kAttackList, owner);
  }
  // Done before update starts asking isBadlyDamaged, which would end the attack for all three.
  for (Object* ship : {partners[0], partners[1], static_cast<Object*>(owner)}) {
    if (auto* fighter = dynamic_cast<FighterControl*>(ship->getControl())) fighter->resetDamage();
  }
}

bool BrennickSpiralAttack::initPartner(Ship* leaderShip) {
  leader.set(static_cast<Object*>(leaderShip));
  const Maneuver* leading = poweredOf(leaderShip) != nullptr
                                ? poweredOf(leaderShip)->getManeuverStack().topManeuver()
                                : nullptr;
  SpaceObject* leaderTarget = leading != nullptr ? leading->getTarget() : nullptr;
  // The forced target was the leader, so it is replaced with what the leader is attacking. This
  // comes before the check below because end() hands getTarget() on to the ending maneuver.
  target.set(leaderTarget != nullptr ? static_cast<Object*>(leaderTarget) : nullptr);
  if (leading == nullptr || std::strcmp(leading->getName(), kName) != 0) {
    end();
    return false;
  }
  phase = kPhaseFormation;
  SteeringRecord& r = record();
  r.direct = 0;
  r.aimPoint = Vector::zero;
  r.rangeVector = Vector::zero;
  r.velocity = Vector::zero;
  r.up = Vector::zero;
  return true;
}

// Puts the wingmates and the target on this ship's ignore list. end() takes the same entries off,
// so anything added here needs its removal there.
void BrennickSpiralAttack::initEnd() {
  PoweredControl* own = control();
  if (own == nullptr) return;
  const uint32_t wingId = own->getWingId();
  for (int32_t i = 0; i < Formation::getWingSize(wingId); ++i) {
    Object* member = Formation::getWingMember(wingId, i);
    if (member != nullptr && member != static_cast<Object*>(owner)) own->addToIgnoreList(member);
  }
  SpaceObject* t = getTarget();
  owner->getTarget().setTarget(t, false);
  if (t != nullptr) own->addToIgnoreList(static_cast<Object*>(t));
}

// Gives the share of the remaining way to cover in this step, which spreads a movement evenly over
// the timer. With 0.5 s left and steps of 0.1 s it returns 1/5, 1/4, 1/3, 1/2 and then 1. Call it
// before the timer is advanced, since it works from the time left at the start of the step.
float BrennickSpiralAttack::fraction(float dt) const {
  const float left = timer.period - timer.elapsed;
  // A timer at (or past) its end has the whole way to go in this step.
  if (!(left > dt)) return 1.0f;
  return dt / left;
}

// Position, target velocity and result are all in the owner's frame. The aim starts as the
// target's own position, and without a control the skill is 1.
Vector BrennickSpiralAttack::leadPoint(const Vector& v, const Vector& targetVelocity) const {
  Vector aim = v;
  const GunSystem* gunSystem = guns();
  const PoweredControl* powered = control();
  const float skill = powered != nullptr ? powered->skillFactor(kSkillLead) : 1.0f;
  const float speed = gunSystem != nullptr ? gunSystem->getProjectileSpeed() : 0.0f;
  owner->getTarget().interceptTime(speed, 0.0f, v, targetVelocity, aim, Target::kIterations, Target::kTolerance,
                                   skill);
  return aim;
}

// The circle's centre lies kRadius above the leader. Going up to it, turning by the member's angle
// and coming back down lands on the circle, with the ship's up toward the centre: half a turn
// would put it 2 x kRadius above the leader, upside down. Index 0 gives the leader's own place.
// The leader must not be null; update checks that before any phase runs.
Xform BrennickSpiralAttack::placeOnCircle() const {
  Object* lead = static_cast<Object*>(leader.get());
  Xform place = lead->getWorld();
  const PoweredControl* powered = control();
  const int32_t index = powered != nullptr ? Formation::getMemberIndex(powered->getWingId(), owner) : 0;
  moveUp(place, kRadius);
  place.rotateZ(kPlaceAngle * float(index));
  moveUp(place, -kRadius);
  return place;
}

void BrennickSpiralAttack::flyFormation() {
  Object* lead = static_cast<Object*>(leader.get());
  const PoweredControl* powered = control();
  if (lead == nullptr || powered == nullptr) return;
  Vector aimPoint;
  Vector slot;
  Formation::getSlotPoints(powered->getWingId(), owner, aimPoint, slot);
  const Xform& own = owner->getWorld();
  const Xform& theirs = lead->getWorld();
  Vector world;
  theirs.transformPoint(slot, world);
  Vector aimWorld = world;
  SteeringRecord& r = record();
  own.inverseTransformPoint(world, r.rangeVector);
  // Close to the slot its direction is too short to steer by, so the aim moves ahead along the
  // leader's nose and the ship lines up with the leader. The range vector still points at the slot
  // itself.
  if (r.rangeVector.lengthSquared() < kCloseRangeSquared) aimWorld += forwardOf(theirs) * kCloseAimShift;
  own.inverseTransformPoint(aimWorld, r.aimPoint);
  own.inverseRotateVector(velocityOf(lead), r.velocity);
  r.up = upOf(theirs);
  r.direct = 0;
}

bool BrennickSpiralAttack::update(float dt) {
  if (owner == nullptr) return false;
  PoweredControl* own = control();
  SpaceObject* t = getTarget();
  const GunSystem* gunSystem = guns();
  const float gunRange = gunSystem != nullptr ? gunSystem->getRange() : 0.0f;
  const Vector v = localCenter(owner, t);
  const float range = std::sqrt(v.lengthSquared());
  Vector targetVelocity;
  if (t != nullptr) owner->getWorld().inverseRotateVector(t->getVelocity(), targetVelocity);
  const auto* fighter = dynamic_cast<const FighterControl*>(owner->getControl());
  const uint32_t wingId = own != nullptr ? own->getWingId() : 0;
  // A ship taken out of the wing keeps the wing's id: it is not flying in
  // it any more (and has no slot to ask for); nor is a wing that another
  // ship than the attack's leader leads.
  bool member = false;
  for (int32_t i = 0; i < Formation::getWingSize(wingId); ++i) {
    member = member || Formation::getWingMember(wingId, i) == static_cast<Object*>(owner);
  }
  const bool led = leader.get() != nullptr && Formation::getWingMember(wingId, 0) == leader.get();
  // The tests run before the phases, so these rely on a target, a wing of the right size and a
  // leader. The negated comparison also ends the attack when the range is not a number.
  if (t == nullptr || !(range > kBreakOffShare * gunRange) ||
      (fighter != nullptr && fighter->isBadlyDamaged(kDamageFactor)) || Formation::getWingSize(wingId) != kWingSize ||
      !member || !led) {
    end();
    return false;
  }

  const Xform& world = owner->getWorld();
  SteeringRecord& r = record();
  // The leader goes through gather, wait, roll, turn in and spiral; a partner through formation,
  // join start, join and hold. With direct set to 1, the range vector and aim are in the ship's
  // frame, but velocity and up are in world axes.
  switch (phase) {
    case kPhaseGather: {
      steerAway(v, 0.5f * availableSpeed());
      const Vector here = positionOf(world);
      bool gathered = true;
      for (int32_t i = kFirstPartner; i <= kLastPartner; ++i) {
        const Object* partner = Formation::getWingMember(wingId, i);
        // Both partners have to be near in the same step; a missing one counts as not gathered.
        gathered = gathered && partner != nullptr &&
                   (positionOf(partner->getWorld()) - here).lengthSquared() < kGatherRangeSquared;
      }
      if (gathered) {
        phase = kPhaseWait;
        timer = Timer{kWaitSeconds, Timer::kPeriod};
      }
      break;
    }
    case kPhaseWait:
      steerAway(v, 0.5f * availableSpeed());
      if (ManeuverTimer::advance(timer, dt)) {
        phase = kPhaseRoll;
        timer = Timer{kRollSeconds, Timer::kPeriod};
        for (int32_t i = kFirstPartner; i <= kLastPartner; ++i) {
          BrennickSpiralAttack* partner = runningOn(Formation::getWingMember(wingId, i));
          // Only a partner still in formation is moved on, and it starts its own join timer in its
          // next update.
          if (partner != nullptr && partner->phase == kPhaseFormation) partner->phase = kPhaseJoinStart;
        }
        // The pose is taken once, half a turn over, so that the roll has a fixed goal; taken on
        // each step, it would turn away along with the ship.
        saved = world;
        saved.rotateZ(kPi);
      }
      break;
    case kPhaseRoll:
      steerAway(v, availableSpeed());
      r.up = upOf(saved);
      if (ManeuverTimer::advance(timer, dt)) {
        phase = kPhaseTurnIn;
        timer = Timer{kTurnInSeconds, Timer::kPeriod};
      }
      break;
    case kPhaseTurnIn: {
      const Vector lead = leadPoint(v, targetVelocity);
      // Turns part of the way to the lead point on each step: with a heading of 0.6 left and a
      // fraction of 0.25 it turns 0.15 now. The last step takes all that is left.
      const float f = fraction(dt);
      saved = world;
      saved.rotateY(f * lead.heading());
      saved.rotateX(f * lead.pitch());
      r.direct = 1;
      world.inverseTransformPoint(positionOf(saved), r.rangeVector);
      world.inverseRotateVector(forwardOf(saved), r.aimPoint);
      r.velocity = forwardOf(saved) * availableSpeed();
      r.up = upOf(saved);
      // The spiral gets no timer: it goes on until one of the tests at the top of update ends the
      // attack.
      if (ManeuverTimer::advance(timer, dt)) phase = kPhaseSpiral;
      break;
    }
    case kPhaseSpiral: {
      saved = world;
      // The same up, turn and down as in placeOnCircle, with the angle flown in this step. For an
      // angle a the ship moves kRadius x sin a sideways and kRadius x (1 - cos a) toward the
      // centre.
      moveUp(saved, kRadius);
      saved.rotateZ(dt * kSpiralRate);
      moveUp(saved, -kRadius);
      r.direct = 1;
      world.inverseTransformPoint(positionOf(saved), r.rangeVector);
      r.aimPoint = leadPoint(v, targetVelocity);
      r.velocity = forwardOf(world) * availableSpeed();
      r.up = upOf(saved);
      if (gunRange > range && own != nullptr && gunSystem != nullptr) {
        const float skill = own->skillFactor(kSkillAim);
        const Vector position = r.aimPoint;
        owner->getTarget().interceptTime(gunSystem->getProjectileSpeed(), 0.0f, position, r.velocity, r.aimPoint,
                                         Target::kIterations, Target::kTolerance, skill);
        // The cosine of the aim off the nose, as the attack maneuver fires.
        Vector aim = r.aimPoint;
        own->fireWeapons(aim.normalize() ? aim.z : 0.0f, range, t);
      }
      break;
    }
    case kPhaseFormation:
      flyFormation();
      break;
    case kPhaseJoinStart:
      // Writes no steering, so the record keeps the last formation values for this one step.
      phase = kPhaseJoin;
      timer = Timer{kJoinSeconds, Timer::kPeriod};
      break;
    case kPhaseJoin: {
      // Worked out afresh on each step because the leader keeps moving. The fraction applies to
      // what is left: 60 units to go at 0.2 is a step of 12, and at the timer's end the fraction
      // is 1.
      const Xform place = placeOnCircle();
      const float f = fraction(dt);
      const Vector step = (positionOf(place) - positionOf(world)) * f;
      working = world;
      working.m[3] += step.x;
      working.m[7] += step.y;
      working.m[11] += step.z;
      Vector forward;
      world.inverseRotateVector(forwardOf(place), forward);
      working.rotateY(f * forward.heading());
      working.rotateX(f * forward.pitch());
      Vector up;
      world.inverseRotateVector(upOf(place), up);
      // Rolls by a share of the angle between the ship's up and the wanted one. An up already
      // straight above gives atan2(0, 1) = 0 and no roll.
      working.rotateZ(-f * std::atan2(up.x, up.y));
      r.direct = 1;
      // The step is a difference of two positions, so it is rotated only; transforming it as a
      // point would subtract the ship's position as well.
      world.inverseRotateVector(step, r.rangeVector);
      r.up = upOf(working);
      world.inverseRotateVector(forwardOf(working), r.aimPoint);
      r.velocity = velocityOf(static_cast<Object*>(leader.get()));
      if (ManeuverTimer::advance(timer, dt)) phase = kPhaseHold;
      break;
    }
    case kPhaseHold: {
      // The leader's spiral also turns about a point kRadius above it, so this finds the same
      // centre and the partners go round with the leader.
      const Xform place = placeOnCircle();
      r.direct = 1;
      world.inverseTransformPoint(positionOf(place), r.rangeVector);
      world.inverseRotateVector(forwardOf(place), r.aimPoint);
      r.velocity = velocityOf(static_cast<Object*>(leader.get()));
      r.up = upOf(place);
      break;
    }
    default:
      break;
  }
  return false;
}

// May be called by a wingmate's end() as well as by the ship's own, so it has to work from this
// instance's saved state alone.
void BrennickSpiralAttack::restoreGuns() {
  if (engaged == 0) return;
  engaged = 0;
  GunSystem* gunSystem = guns();
  if (gunSystem == nullptr) return;
  // A displaced gun is tested first because gunAdded is set in that case too. Putting the old gun
  // back already removes the new one, and taking off a barrel as well would be one change too
  // many.
  if (displacedSlot >= 0 && displacedSlot < gunSystem->getGunCount()) {
    gunSystem->gunAt(displacedSlot) = displaced;
  } else if (gunAdded != 0) {
    gunSystem->removeBarrel(kBulletType, kGunX, kGunY, kGunZ);
  }
  gunAdded = 0;
  displacedSlot = -1;
  // Comes last, when the ship's own guns are back in place to be selected.
  gunSystem->selectGunType(savedBulletType);
}

// Ends the attack for the whole wing, whichever ship calls it.
void BrennickSpiralAttack::end() {
  PoweredControl* own = control();
  SpaceObject* t = getTarget();
  // The members are gathered before anything is changed, so the loop below does not depend on the
  // wing staying as it is. The extra place is for an owner that has left a full wing.
  Object* members[Formation::kMaxMembers + 1] = {};
  int32_t count = 0;
  const uint32_t wingId = own != nullptr ? own->getWingId() : 0;
  for (int32_t i = 0; i < Formation::getWingSize(wingId); ++i) {
    if (Object* member = Formation::getWingMember(wingId, i)) members[count++] = member;
  }
  // A ship that has left the wing still has to be let go.
  bool self = false;
  for (int32_t i = 0; i < count; ++i) self = self || members[i] == static_cast<Object*>(owner);
  if (!self && owner != nullptr) members[count++] = owner;

  for (int32_t i = 0; i < count; ++i) {
    Object* member = members[i];
    PoweredControl* theirs = poweredOf(member);
    if (theirs == nullptr) continue;
    // The member's own instance: this one, or the one on top of its stack.
    BrennickSpiralAttack* instance = member == static_cast<Object*>(owner) ? this : runningOn(member);
    // Must come before ForceManeuver, because runningOn finds a wingmate's instance only while it
    // is on top of the stack.
    if (instance != nullptr) instance->restoreGuns();
    AIPriorityList* ignored = theirs->getIgnoreList();
    if (ignored != nullptr && t != nullptr) ignored->removeObject(static_cast<Object*>(t));
    // Undoes the lock from init, and has to come before the ending maneuver is forced onto the
    // stack.
    theirs->getManeuverStack().unlock();
    for (int32_t j = 0; j < count; ++j) {
      if (j != i && ignored != nullptr) ignored->removeObject(members[j]);
    }
    theirs->ForceManeuver(kEndingName, kEndingList, t);
  }
}
