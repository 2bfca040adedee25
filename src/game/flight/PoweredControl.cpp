/*
 * Flies and fights for a powered object by turning goals into queued control messages. The goto,
 * face and dock calls fill the idle steering record in the owner's frame; process steers by the
 * record currentSteering points to, and the pending flags steer leaves there tell a later call
 * whether the order is done. Maneuvers are given a record of their own, selected while they run.
 * think must run regularly, since it refreshes the cached engines and advances the timers that
 * hold fireWeapons back, while the pilot's words scale skill, talk and turning.
 */
#include "game/flight/PoweredControl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/engine/ControlMessageQueue.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/ObjectList.h"
#include "engine/graphics/Random.h"
#include "game/flight/AIPriorityList.h"
#include "game/flight/AIRules.h"
#include "game/flight/Engines.h"
#include "game/flight/Formation.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/GunSystem.h"
#include "game/flight/Maneuver.h"
#include "game/flight/Missile.h"
#include "game/flight/MissileSystem.h"
#include "game/flight/PilotData.h"
#include "game/flight/PoweredObject.h"
#include "game/flight/ShieldSystem.h"
#include "game/flight/Ship.h"
#include "game/flight/SpaceObject.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/flight/TargetPriorityList.h"
#include "game/frontend/Options.h"
#include "game/mission/PilotTable.h"

namespace {

Ship* shipOf(Object* object) { return object != nullptr ? static_cast<Ship*>(object->asType(OBJECT_SHIP)) : nullptr; }

PoweredObject* poweredOf(Object* object) {
  return object != nullptr ? static_cast<PoweredObject*>(object->asType(OBJECT_POWERED)) : nullptr;
}

// The cast to System is unchecked, so the type passed must be the one that belongs to that class.
template <typename System>
System* systemOf(Object* object, SystemType type) {
  PoweredObject* powered = poweredOf(object);
  return powered != nullptr ? static_cast<System*>(powered->getSystem(type)) : nullptr;
}

float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// A weapon timer's period: 0.5 s and a random share of a second.
constexpr float kTimerBase = 0.5f;
constexpr float kTimerSpread = 0.001f;
constexpr int32_t kTimerDraw = 1000;

// The skill formulas' constants.
constexpr float kDifficultyShare = 0.1f;
constexpr float kWordShare = 0.02f;
constexpr float kWordScale = 10.0f;
constexpr float kChattinessShare = 0.2f;
constexpr float kAuthorityBase = 0.5f;
constexpr float kAuthorityWordShare = 0.01f;
constexpr float kBestAuthority = 1.0f;
constexpr int32_t kChattinessWord = 1;
constexpr int32_t kAuthorityWord = 2;
constexpr int32_t kSkillWord = 3;
constexpr float kGunTimerScale = 2.0f;
constexpr float kMissileTimerBase = 20.0f;
constexpr float kMissileTimerScale = 100.0f;

// Shared by all controls. While it is null dockTo finds no docking points and ends in Fatal.
PoweredControl::DockingPoints dockingPointsHook = nullptr;

}  // namespace

void PoweredControl::setDockingPointsHook(DockingPoints hook) { dockingPointsHook = hook; }

namespace {
// These two belong to the whole program rather than to one control, so they outlive any ship until
// resetFlightWords clears them.
int32_t friendlyFireState = 0;
int32_t sharedPilotMode = 0;
}  // namespace

int32_t PoweredControl::getFriendlyFireState() { return friendlyFireState; }
int32_t PoweredControl::getSharedPilotMode() { return sharedPilotMode; }

void PoweredControl::markTurnedOnPlayer() {
  friendlyFireState = kFriendlyFireTurned;
  sharedPilotMode = kPilotModeFirstOrder;
}

void PoweredControl::resetFlightWords() {
  friendlyFireState = 0;
  sharedPilotMode = 0;
}

PoweredControl::PoweredControl(Object* initialOwner) : SpaceControl(initialOwner) {
  // A draw of 250 gives a period of 0.75. Skill leaves the periods alone; think changes how fast
  // the elapsed time grows instead.
  missileTimer.period = kTimerBase + float(aiRandom(kTimerDraw)) * kTimerSpread;
  gunTimer.period = kTimerBase + float(aiRandom(kTimerDraw)) * kTimerSpread;
  // A new powered ship starts at full throttle.
  getFirstQueue().event(kMessageThrottleSet, kStartThrottle, intptr_t(0));
}

// The attack, defend and ignore lists are owned here, so they are emptied and deleted; any of them
// may be null if no owner was ever set.
PoweredControl::~PoweredControl() {
  Formation::removeFromWing(wingId, owner);
  wingId = 0;
  deleteComms();
  for (AIPriorityList* list : {static_cast<AIPriorityList*>(attackList), defendList, ignoreList}) {
    if (list == nullptr) continue;
    list->empty();
    delete list;
  }
  maneuverStack.unlockAndClear();
}

// The threat list marks the first assignment: it is looked at before the base call and must exist
// after it. The three lists are therefore made once, and a call that leaves no threat list makes
// none, which is why their users check for null.
void PoweredControl::SetOwner(Object* object) {
  const bool first = getThreatList() == nullptr;
  SpaceControl::SetOwner(object);
  if (!first || getThreatList() == nullptr) return;
  attackList = new (MM_HERE) TargetPriorityList(object);
  defendList = new (MM_HERE) AIPriorityList(object);
  ignoreList = new (MM_HERE) AIPriorityList(object);
}

// An index out of range is reported and leaves the old one in place. A valid one is copied to the
// owner too, so both name the same pilot.
void PoweredControl::setPilotIndex(int32_t i) {
  if (i < kFirstPilot || i > kLastPilot) {
    Fatal("DB: PoweredControl::setPilotIndex - pilot index out of range for %s", ownerName());
    return;
  }
  pilotIndex = i;
  if (SpaceObject* space = owner != nullptr ? SpaceObject::from(owner) : nullptr) space->pilotIndex = i;
}

void PoweredControl::think(float dt) {
  SpaceControl::think(dt);
  for (AIPriorityList* list : {static_cast<AIPriorityList*>(attackList), defendList, ignoreList}) {
    if (list != nullptr) list->purge();
  }
  // Looked up again each time because steer, the goto calls and onDestroyed use this pointer
  // without asking the owner for its present system.
  engines = systemOf<Engines>(owner, SYSTEM_ENGINES);
  // A smaller f fills the timers faster. With f = 0.5 the gun timer grows at full speed and the
  // missile timer at 1/70, so a period of 0.75 lasts 0.75 s for guns and 52.5 s for missiles.
  const float f = skillF();
  gunTimer.elapsed += dt / (kGunTimerScale * f);
  missileTimer.elapsed += dt / (kMissileTimerBase + kMissileTimerScale * f);
}

// Without a pilot, a record or a valid word the result is 0, which drops the word's term from the
// formulas that use it.
int32_t PoweredControl::pilotWord(int32_t i) const {
  if (pilotIndex <= 0 || i < 0 || i >= PilotData::kIdCount) return 0;
  const PilotData* pilot = PilotTable::getPilot(pilotIndex);
  return pilot != nullptr ? pilot->ids[i] : 0;
}

float PoweredControl::skillFactor(int32_t i) const {
  // A ship that represents no pilot of the table aims as the best.
  if (pilotIndex <= 0 || PilotTable::getPilot(pilotIndex) == nullptr) return 1.0f;
  // Difficulty 1 and a word of 3 give 0.1 + 0.06 * 9.9 = 0.694. The word counts for slightly less
  // as the difficulty rises, while the base grows.
  const float d = float(Options::applied.varDifficultySetting);
  return kDifficultyShare * d + kWordShare * float(pilotWord(i)) * (kWordScale - kDifficultyShare * d);
}

float PoweredControl::skillF() const {
  // f = 1 - skill; at difficulty 2 a skill word above 4 made it 0 or less,
  // which stopped the weapon timers or ran them backwards.
  return std::max(1.0f - skillFactor(kSkillWord), kMinSkillFactor);
}

float PoweredControl::chattinessChance() const { return kChattinessShare * float(pilotWord(kChattinessWord)); }

// The limit steer puts on yaw and pitch. Difficulty 1 and a word of 3 give 0.55 + 0.03 * 9.9 =
// 0.847; a ship without a pilot record gets 1.
float PoweredControl::turnAuthority() const {
  if (pilotIndex <= 0 || PilotTable::getPilot(pilotIndex) == nullptr) return kBestAuthority;
  const float d = float(Options::applied.varDifficultySetting);
  return kAuthorityBase * (1.0f + kDifficultyShare * d) +
         kAuthorityWordShare * float(pilotWord(kAuthorityWord)) * (kWordScale - kDifficultyShare * d);
}

// Guns and missiles are decided separately in one call, both only when the aim is good enough; a
// NaN cosine fails the test as well. Each part posts at most one shot, and only the missile part
// needs a target.
void PoweredControl::fireWeapons(float aimCosine, float distance, SpaceObject* target) {
  if (!(aimCosine >= kAimCosine)) return;
  const GunSystem* guns = systemOf<GunSystem>(owner, SYSTEM_GUNS);
  const float gunRange = guns != nullptr ? guns->getRange() : kRangeWithoutGuns;
  // The timer restarts only when the trigger is posted, so a shot that is due waits for the target
  // to come into range instead of being lost.
  if (gunTimer.elapsed >= gunTimer.period && distance < gunRange &&
      (target == nullptr || static_cast<Object*>(target)->getObjectType() != kUntargetableKind)) {
    post(kMessageTrigger, 1.0f);
    gunTimer.elapsed = 0.0f;
  }

  MissileSystem* missiles = systemOf<MissileSystem>(owner, SYSTEM_MISSILES);
  if (target == nullptr || missiles == nullptr) return;
  const int32_t type = missiles->getCurrentType();
  // Leaving here does not touch the timer, so a launch that is due can follow as soon as there is
  // stock and fewer missiles are in flight.
  if (missiles->getRemaining(type) <= 0 || Missile::getCount() > kMaxMissilesInFlight) return;
  // A target with a parent is treated as a part of something larger: missiles at it neither wait
  // for the timer nor restart it.
  const bool part = static_cast<Object*>(target)->getParent() != nullptr;
  if (!part && missileTimer.elapsed < missileTimer.period) return;
  const Missile::Type* record = Missile::getType(type);
  const Missile* targeting = missiles->getTargetingMissile();
  // Only a type with a lock time, and a targeting missile to do the locking, makes the launch
  // wait.
  if (targeting != nullptr && record != nullptr && record->lockTime > 0.0f &&
      (targeting->getLockTimer() > 0.0f || targeting->getLockState() != Missile::kLockLocked)) {
    return;  // waiting for the lock keeps the timer running
  }
  if (record == nullptr || distance >= record->lockRange || type == kNoMissileSlot || type == kOtherNoMissileSlot) {
    // Unlike the wait for a lock, being out of range or on an empty slot costs a full period
    // before the next try.
    if (!part) missileTimer.elapsed = 0.0f;
    return;
  }
  static constexpr int32_t kCalloutTypes[] = {3, 5, 6, 11, 13, 15, 16, 21, 22, 23};
  bool loud = false;
  for (int32_t t : kCalloutTypes) loud = loud || t == type;
  const float chattiness = float(pilotWord(kChattinessWord));
  // The draw is out of 50. A chattiness word of 5 sets the limit to 20 for the listed types, 15
  // for a part and 10 for other targets.
  const float draw = float(aiRandom(50));
  if (loud ? draw < 4.0f * chattiness : draw < (part ? 3.0f : 2.0f) * chattiness)
    sendComm(loud ? kCommMissileCallout : kCommLaunchCallout, 1);
  post(kMessageFireMissile, 1.0f);
  if (!part) missileTimer.elapsed = 0.0f;
}

void PoweredControl::chooseWeapons() {
  const float d = float(Options::applied.varDifficultySetting);
  // This exceeds 0 only when the skill factor exceeds 1: 1.18 gives 3.6, so draws up to 3 out of
  // 3200 change the weapon. At 0.694 it is about -6.1 and no draw passes, which leaves the change
  // to spent ammunition or an empty slot.
  const float factor = (skillFactor(kSkillWord) - 1.0f) * 20.0f;
  if (const GunSystem* guns = systemOf<GunSystem>(owner, SYSTEM_GUNS)) {
    if (float(aiRandom(3200)) <= factor || guns->getSelectedGunAmmo() == 0) {
      const float s = float(pilotWord(kSkillWord));
      // The threshold out of 100 at difficulty 1 and a skill word of 3 is 3.5 + 2.1 * 9.9 = 24.29;
      // below it the gun mode changes, otherwise the next gun is chosen.
      const bool mode = float(aiRandom(100)) < 3.5f * d + 0.7f * s * (kWordScale - kDifficultyShare * d);
      post(mode ? kMessageGunMode : kMessageNextGun, 1.0f);
    }
  }
  if (const MissileSystem* missiles = systemOf<MissileSystem>(owner, SYSTEM_MISSILES)) {
    const int32_t type = missiles->getCurrentType();
    // The conversion cuts toward zero, so a factor of -0.5 becomes 0 and a draw of 0 still
    // switches, which the gun test above would refuse.
    if (aiRandom(3200) <= int32_t(factor) || type == kNoMissileSlot || type == kOtherNoMissileSlot ||
        missiles->getRemaining(type) <= 0) {
      post(kMessageNextMissile, 1.0f);
    }
  }
}

// Control output goes through the second queue; the constructor's opening throttle is the one
// message here that uses the first.
void PoweredControl::post(int32_t id, float value) { getSecondQueue().event(id, value, intptr_t(0)); }

// The maneuver is initialised only if the stack took it, because init needs the data slot that
// belongs to the new top. The maneuver record becomes the current one either way.
bool PoweredControl::start(Maneuver* maneuver, int32_t list, SpaceObject* target) {
  const bool pushed = maneuverStack.push(maneuver, nullptr);
  if (pushed) {
    currentManeuverList = list;
    maneuver->init(target, &steering[kManeuverSteering], maneuverStack.topData());
  }
  currentSteering = &steering[kManeuverSteering];
  return pushed;
}

// Clearing comes before the list is checked, so a ship with nothing in this list returns false
// with its former maneuver already gone, except when evading a missile.
bool PoweredControl::chooseManeuver(int32_t list, SpaceObject* target) {
  Ship* ship = shipOf(owner);
  if (ship == nullptr || list < 0 || list >= Ship::kManeuverLists) return false;
  // Evading a missile interrupts what runs; everything else replaces it.
  if (list != Maneuver::kListMissile) maneuverStack.clear();
  const Ship::ManeuverList& maneuvers = ship->getManeuvers(list);
  const int32_t n = maneuvers.count;
  // The first entry must exist because it is the fallback when no maneuver is applicable.
  if (n <= 0 || maneuvers.maneuvers[0] == nullptr) return false;

  const Vector v = Maneuver::localCenter(owner, target);
  const float range = std::sqrt(v.lengthSquared());
  Maneuver* chosen = nullptr;
  for (int32_t i = 0; i < n; ++i) {
    Maneuver* candidate = maneuvers.maneuvers[i];
    if (candidate == nullptr || !candidate->isApplicable(target, range, v.x, v.y, v.z)) continue;
    // The first applicable maneuver is taken and each later one replaces it with a chance of 1 in
    // n, where n counts the whole list. With four, all applicable, the chances are about 42, 14,
    // 19 and 25 percent in list order.
    if (chosen == nullptr || aiRandom(n) == n - 1) chosen = candidate;
  }
  if (chosen == nullptr) chosen = maneuvers.maneuvers[0];
  return start(chosen, list, target);
}

// Picks by name and does not ask whether the maneuver is applicable. When several entries share
// the name the first one is used.
void PoweredControl::ForceManeuver(const char* name, int32_t list, SpaceObject* target) {
  Ship* ship = shipOf(owner);
  if (list != Maneuver::kListMissile) maneuverStack.clear();
  if (ship != nullptr && name != nullptr && list >= 0 && list < Ship::kManeuverLists) {
    const Ship::ManeuverList& maneuvers = ship->getManeuvers(list);
    for (int32_t i = 0; i < maneuvers.count; ++i) {
      Maneuver* candidate = maneuvers.maneuvers[i];
      if (candidate != nullptr && std::strcmp(candidate->getName(), name) == 0) {
        start(candidate, list, target);
        break;
      }
    }
  }
  // Testing the stack rather than the search result also catches a maneuver that was found but
  // that an empty stack refused.
  if (maneuverStack.isEmpty()) {
    Fatal("ForceManeuver(%s,List=%d,targ=%x) failed to find maneuver on ship %s.\n", name != nullptr ? name : "",
          int(list), unsigned(target != nullptr ? static_cast<Object*>(target)->getId() : 0u), ownerName());
  }
}

// Returns whether a maneuver had the step, so it is true even when that maneuver ended in it.
// False means the stack was empty and the caller has to choose something.
bool PoweredControl::runManeuver(float dt) {
  Maneuver* top = maneuverStack.topManeuver();
  if (top == nullptr) return false;
  currentSteering = &steering[kManeuverSteering];
  if (top->update(dt)) {
    maneuverStack.pop();
    // A part left behind by a composite starts when it reaches the top.
    if (maneuverStack.topData() != nullptr) {
      // What pop uncovers is initialised against the ship's present target, which may differ from
      // the one it was chosen for.
      auto* space = owner != nullptr ? SpaceObject::from(owner) : nullptr;
      SpaceObject* current = space != nullptr ? space->getTarget().getTarget() : nullptr;
      maneuverStack.topManeuver()->init(current, &steering[kManeuverSteering], maneuverStack.topData());
    }
  }
  return true;
}

namespace {

// The matrix is stored by rows with the translation in the fourth column, so an axis is a column
// too: the up axis is m[1], m[5] and m[9].
Vector positionOf(const Object* object) {
  const Xform& w = object->getWorld();
  return Vector(w.m[3], w.m[7], w.m[11]);
}
Vector axisOf(const Object* object, int32_t column) {
  const Xform& w = object->getWorld();
  return Vector(w.m[column], w.m[4 + column], w.m[8 + column]);
}
constexpr int32_t kUpAxis = 1;
constexpr int32_t kForwardAxis = 2;

Vector velocityOf(Object* object) {
  SpaceObject* space = object != nullptr ? SpaceObject::from(object) : nullptr;
  return space != nullptr ? space->getVelocity() : Vector::zero;
}

// Zero along +z and growing toward +x: (1, 0, 1) gives a quarter of pi.
float headingOf(const Vector& v) { return std::atan2(v.x, v.z); }
// Positive means below the nose: (0, -1, 1) gives a quarter of pi.
float pitchOf(const Vector& v) { return std::atan2(-v.y, std::sqrt(v.x * v.x + v.z * v.z)); }

bool isZero(const Vector& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

}  // namespace

// Messages between pilots keep running after death; only the steering stops.
void PoweredControl::process() {
  commStep(getStepTime());
  if (dead == 0) {
    steer(*currentSteering);
  }
}

void PoweredControl::applySteering() {
  receiveComms();
  SteeringRecord& r = *currentSteering;
  // A direct record places the owner without thrust: rangeVector serves as a displacement and
  // velocity is handed over as it stands. steer leaves such records alone, so the two ways of
  // moving do not mix.
  if (r.direct != 0 && owner != nullptr) {
    owner->yaw(headingOf(r.aimPoint));
    owner->pitch(pitchOf(r.aimPoint));
    Vector up;
    // The up vector is brought into the owner's frame after yaw and pitch, since the roll still
    // needed depends on them.
    owner->getWorld().inverseRotateVector(r.up, up);
    owner->roll(-std::atan2(up.x, up.y));
    owner->moveBy(r.rangeVector);
    if (SpaceObject* space = SpaceObject::from(owner)) space->setVelocity(r.velocity);
  }
  SpaceControl::applySteering();
}

void PoweredControl::resetWait() {
  SpaceControl::resetWait();
  // With the flags raised, a new order cannot count as finished on what steer found for the last
  // one. Docking also starts over from its first state.
  currentSteering->turnPending = 1;
  currentSteering->speedPending = 1;
  dockState = 0;
  dockDuration = 0.0f;
  dockElapsed = 0.0f;
}

// Sends the dying object into a tumble, then takes the control out of flight. The base class is
// told last, when the steering, the wing and the mode have already been changed.
void PoweredControl::onDestroyed(SpaceObject* killer) {
  if (SpaceObject* space = owner != nullptr ? SpaceObject::from(owner) : nullptr) {
    const float top = engines != nullptr ? engines->availableSpeed : 0.0f;
    const float speed = std::sqrt(space->getVelocity().lengthSquared());
    const float s = top > 0.0f ? clampf(speed / top, 0.0f, 1.0f) : 0.0f;
    const float torque =
        engines != nullptr && engines->current != nullptr ? (*engines->current)[Engines::kAngularAcceleration] : 0.0f;
    const float inertia = space->getInertia();
    // Without inertia there is nothing to spin (and nothing to divide by).
    const float spin = inertia > 0.0f ? std::cbrt(s * torque / inertia) : 0.0f;
    const float u1 = 2.0f * float(randomNumber()) / 32767.0f - 1.0f;
    const float u2 = 2.0f * float(randomNumber()) / 32767.0f - 1.0f;
    // The terms with the present rates oppose the existing rotation. Pitch and yaw then get a
    // random share of the spin in either direction; roll gets none.
    space->addTorque(Vector(-inertia * space->getPitchRate() + inertia * spin * u1,
                            -inertia * space->getYawRate() + inertia * spin * u2, -inertia * space->getRollRate()));
    // The design zeroed the shields of every dying ship through the system
    // pointer, also of ships that carry none.
    if (auto* shields = systemOf<ShieldSystem>(owner, SYSTEM_SHIELDS)) {
      shields->frontLevel = 0.0f;
      shields->rearLevel = 0.0f;
    }
  }
  dead = 1;
  // applySteering still uses this pointer after death, so it goes to the idle record, and clearing
  // direct keeps a leftover maneuver from placing the wreck.
  currentSteering = &steering[kIdleSteering];
  for (SteeringRecord& r : steering) r.direct = 0;
  Formation::removeFromWing(wingId, owner);
  Formation::addToWing(0, owner);
  aiMode = kAiModeStart;
  SpaceControl::onDestroyed(killer);
}

// Turns one record into throttle, afterburner, yaw, pitch and sometimes roll messages, then stores
// whether turning and speed are still pending. Range, velocity and aim point are all read in the
// owner's frame, where +z is the nose.
void PoweredControl::steer(SteeringRecord& r) {
  // A zero aim point means there is nothing to steer for. The speed stays pending, so no order
  // ends because of it.
  if (r.direct != 0 || isZero(r.aimPoint)) {
    r.speedPending = 1;
    return;
  }
  SpaceObject* space = owner != nullptr ? SpaceObject::from(owner) : nullptr;
  if (space == nullptr) return;
  uint8_t speedPending = 1;
  // Without engines or a performance set these values become 0, and the guards further down keep
  // them out of the divisions.
  const Engines::PerformanceSet* set = engines != nullptr ? engines->current : nullptr;
  const float t0 = set != nullptr ? (*set)[Engines::kAcceleration] : 0.0f;
  const float t1 = set != nullptr ? (*set)[Engines::kAngularAcceleration] : 0.0f;
  const float v7 = set != nullptr ? (*set)[Engines::kAfterburnerSpeed] : 0.0f;
  const float top = engines != nullptr ? engines->availableSpeed : 0.0f;
  const float mass = space->getMass();
  const float inertia = space->getInertia();

  const float x = std::sqrt(r.rangeVector.lengthSquared());
  Vector v;
  owner->getWorld().inverseRotateVector(space->getVelocity(), v);
  const float h = headingOf(r.aimPoint);
  const float p = pitchOf(r.aimPoint);
  // The cosine between the nose and the range vector. The limits used below, 0.97, 0.94 and
  // 0.7071, are about 14, 20 and 45 degrees.
  const float c = x > 0.0f ? r.rangeVector.z / x : 0.0f;
  const float vz = r.velocity.z;

  // Distances over the deceleration 2 T0 / m; no thrust or no mass drops them.
  const float decel = mass > 0.0f && t0 > 0.0f ? 2.0f * t0 / mass : 0.0f;
  const float error = v.z - vz;
  // The distance needed to match the target's forward speed. T0 = 100 and mass 2 make decel 100,
  // so a difference of 20 needs 400 / 100 = 4, plus the margin.
  const float stop = (decel > 0.0f ? std::fabs(error * error) / decel : 0.0f) + kStopMargin;
  const float peak = std::max(v7, top);
  // The distance for going from the highest speed to 1.25 times the target's. With decel 100, peak
  // 100 and vz = 40 it is |2500 - 10000| / 100 = 75.
  const float slow = decel > 0.0f ? std::fabs(1.25f * vz * 1.25f * vz - peak * peak) / decel : 0.0f;
  // The angle the rate needs to stop; no torque drops it.
  const auto stopAngle = [&](float rate) { return t1 > 0.0f ? rate * rate * inertia / (2.0f * t1) : 0.0f; };

  uint8_t turnPending = 0;
  // A turn is pending while the remaining angle is larger than the one the present rate needs to
  // stop, plus the margin.
  if (stopAngle(space->getYawRate()) + kTurnMargin < std::fabs(h)) turnPending = 1;
  if (stopAngle(space->getPitchRate()) + kTurnMargin < std::fabs(p)) turnPending = 1;
  // Roll is matched only once the range vector lies close enough to the nose; outside that cone no
  // roll message is posted.
  if (c > kRollCosine) {
    Vector up;
    owner->getWorld().inverseRotateVector(r.up, up);
    const float roll = -std::atan2(up.x, up.y);
    post(kMessageRoll, clampf(kAxisGain * roll, -1.0f, 1.0f));
    if (stopAngle(space->getRollRate()) + kTurnMargin < std::fabs(roll)) turnPending = 1;
  }

  float target = 0.0f;
  float gain = 1.0f;
  float afterburner = 0.0f;
  if (x < stop && vz >= 0.0f) {
    // Close to a target that is not coming nearer: match its speed and halve the turning. The
    // afterburner helps only when the target outruns normal top speed.
    target = std::min(top, vz);
    gain = 0.5f;
    if (vz > top && v.z < vz) afterburner = 1.0f;
    if (std::fabs(vz - v.z) < kSpeedMatch) speedPending = 0;
  } else if (vz < 0.0f && c >= 0.0f) {
    // The target is ahead and moving against the nose, so full throttle closes the gap. Near it
    // the turning is doubled; farther out the afterburner burns if the nose is well on it.
    target = top;
    if (x < slow) {
      gain = 2.0f;
    } else if (c > 0.97f) {
      afterburner = 1.0f;
    }
  } else if (vz < 0.0f) {
    // The target is behind and moving backwards. The negative speed is clamped to 0 below, so the
    // ship cuts its throttle and turns at double gain.
    target = 0.75f * vz;
    gain = 2.0f;
  } else if (c <= 0.7071f) {
    // More than 45 degrees off the nose, staying below the target's speed keeps the turn tight: vz
    // = 40 asks for 30.
    target = 0.75f * vz;
  } else {
    target = top;
    // Within the slowing distance the afterburner goes out once the ship flies at 1.25 times the
    // target's speed: for vz = 40, from 50 on.
    if (c > 0.94f && !(x < slow && 1.25f * vz <= v.z)) afterburner = 1.0f;
  }
  const float throttle = top > 0.0f ? clampf(clampf(target, 0.0f, top) / top, 0.0f, 1.0f) : 0.0f;
  post(kMessageThrottleSet, throttle);
  post(kMessageAfterburner, afterburner);
  const float k = turnAuthority();
  // The gain comes after the clamp, so it scales the limit as well: an authority of 0.8 becomes
  // 0.4 at half gain and 1.6 at double gain.
  post(kMessageYaw, clampf(kAxisGain * h, -k, k) * gain);
  post(kMessagePitch, clampf(kAxisGain * p, -k, k) * gain);
  r.turnPending = turnPending;
  r.speedPending = speedPending;
}

// The flags come from the last steer that used the idle record, not from the order just written,
// so an arrival is noticed a step later.
bool PoweredControl::reached() const {
  const SteeringRecord& r = steering[kIdleSteering];
  return r.turnPending == 0 && r.speedPending == 0;
}

// Turns toward a world point without travelling. Zero range and velocity put steer in its close
// case with a wanted speed of 0, so the throttle is cut during the turn. A missing object counts
// as done.
bool PoweredControl::face(Object* object, const Vector& worldPoint, float shorten) {
  if (object == nullptr || owner == nullptr) return true;
  SteeringRecord& r = steering[kIdleSteering];
  r.rangeVector = Vector::zero;
  r.velocity = Vector::zero;
  Vector aim;
  owner->getWorld().inverseTransformPoint(worldPoint, aim);
  const float distance = std::sqrt(aim.lengthSquared());
  // The direction is kept while the length shrinks: distance 100 with 30 to shorten scales by 0.7.
  // At distance 20 the factor is -0.5 and the aim points away from the object.
  if (shorten != 0.0f && distance > 0.0f) aim *= (distance - shorten) / distance;
  r.aimPoint = aim;
  r.up = axisOf(object, kUpAxis);
  // The aim has flipped in this case, so a positive z means the object lies behind the nose.
  if (shorten != 0.0f && distance - shorten < 0.0f && aim.z > 0.0f) return true;
  return reached();
}

bool PoweredControl::faceObjRange(Object* object, float d) {
  if (object == nullptr || owner == nullptr) return true;
  return face(object, positionOf(object), d);
}

bool PoweredControl::faceObjRelWorld(Object* object, const Vector& worldOffset) {
  if (object == nullptr) return true;
  return face(object, positionOf(object) + worldOffset, 0.0f);
}

bool PoweredControl::faceObjRelFrame(Object* object, const Vector& framePoint) {
  return faceObjRelFrameWorld(object, framePoint, Vector::zero);
}

// framePoint turns with the object, while worldOffset keeps its direction in the world.
bool PoweredControl::faceObjRelFrameWorld(Object* object, const Vector& framePoint, const Vector& worldOffset) {
  if (object == nullptr) return true;
  Vector point;
  object->getWorld().transformPoint(framePoint, point);
  return face(object, point + worldOffset, 0.0f);
}

// Orders a flight to a world point that moves with the object's velocity. It must be called again
// every step, because the record is in the owner's frame and goes stale as the owner turns.
bool PoweredControl::gotoPoint(Object* object, const Vector& worldPoint, bool frameAim) {
  if (object == nullptr || owner == nullptr) return true;
  SpaceObject* space = SpaceObject::from(owner);
  SteeringRecord& r = steering[kIdleSteering];
  const Xform& w = owner->getWorld();
  w.inverseTransformPoint(worldPoint, r.rangeVector);
  w.inverseRotateVector(velocityOf(object), r.velocity);
  const float speed = kInterceptShare * (engines != nullptr ? engines->availableSpeed : 0.0f);
  r.aimPoint = r.rangeVector;
  // Without speed there is no intercept to solve: aim at the point itself.
  if (space != nullptr && speed > 0.0f) {
    space->getTarget().interceptTime(speed, 0.0f, r.rangeVector, r.velocity, r.aimPoint, Target::kIterations,
                                     Target::kTolerance, 1.0f);
  }
  // At the point itself the range is nearly zero and this shift decides the aim. It lines the ship
  // up with the object's forward axis, or holds its own heading, and keeps the aim from being the
  // zero vector that steer ignores.
  const float shift = r.rangeVector.lengthSquared() < kCloseRangeSquared ? kCloseAimShift : 1.0f;
  if (frameAim) {
    Vector forward;
    w.inverseRotateVector(axisOf(object, kForwardAxis), forward);
    r.aimPoint += forward * shift;
    r.up = axisOf(object, kUpAxis);
  } else {
    r.aimPoint.z += shift;
    r.up = axisOf(owner, kUpAxis);
  }
  return reached();
}

bool PoweredControl::gotoObjRange(Object* object, float d) {
  if (object == nullptr || owner == nullptr) return true;
  SpaceObject* space = SpaceObject::from(owner);
  SteeringRecord& r = steering[kIdleSteering];
  const Xform& w = owner->getWorld();
  w.inverseTransformPoint(positionOf(object), r.rangeVector);
  w.inverseRotateVector(velocityOf(object), r.velocity);
  const float speed = kInterceptShare * (engines != nullptr ? engines->availableSpeed : 0.0f);
  r.aimPoint = r.rangeVector;
  if (space != nullptr && speed > 0.0f) {
    space->getTarget().interceptTime(speed, 0.0f, r.rangeVector, r.velocity, r.aimPoint, Target::kIterations,
                                     Target::kTolerance, 1.0f);
  }
  r.up = axisOf(owner, kUpAxis);
  const float distance = std::sqrt(r.rangeVector.lengthSquared());
  // Being closer than d with the aim ahead is enough; the turn and speed flags are then not asked.
  if (distance - d < 0.0f && r.aimPoint.z > 0.0f) return true;
  return reached();
}

bool PoweredControl::gotoObjRelWorld(Object* object, const Vector& worldOffset) {
  if (object == nullptr) return true;
  return gotoPoint(object, positionOf(object) + worldOffset, false);
}

bool PoweredControl::gotoObjRelFrame(Object* object, const Vector& framePoint) {
  return gotoObjRelFrameWorld(object, framePoint, Vector::zero);
}

bool PoweredControl::gotoObjRelFrameWorld(Object* object, const Vector& framePoint, const Vector& worldOffset) {
  if (object == nullptr) return true;
  Vector point;
  object->getWorld().transformPoint(framePoint, point);
  return gotoPoint(object, point + worldOffset, true);
}

// Covers the share a of the remaining way by moving the owner directly. The point, the look point
// and the up point are all positions in the capital ship's frame, so the owner follows a ship that
// moves or turns.
void PoweredControl::dockStep(Object* capitalShip, const Vector& point, const Vector& up, const Vector& look, float a) {
  const Xform& cw = capitalShip->getWorld();
  Vector target;
  cw.transformPoint(point, target);
  const Vector here = positionOf(owner);
  Xform& local = owner->localTransform();
  // The difference is in world axes but is added to the local translation, which relies on the
  // owner's parent having no rotation.
  local.m[3] += (target.x - here.x) * a;
  local.m[7] += (target.y - here.y) * a;
  local.m[11] += (target.z - here.z) * a;
  // The world transform has to be current here, since the look and up points are measured from the
  // new position.
  owner->updateWorldTransform();
  Vector lookWorld;
  Vector lookLocal;
  cw.transformPoint(look, lookWorld);
  owner->getWorld().inverseTransformPoint(lookWorld, lookLocal);
  owner->yaw(a * headingOf(lookLocal));
  owner->pitch(a * pitchOf(lookLocal));
  Vector upWorld;
  Vector upLocal;
  cw.transformPoint(up, upWorld);
  owner->getWorld().inverseTransformPoint(upWorld, upLocal);
  owner->roll(-a * headingOf(upLocal));
  owner->updateWorldTransform();
  SteeringRecord& r = steering[kIdleSteering];
  owner->getWorld().inverseRotateVector(velocityOf(capitalShip), r.velocity);
  r.direct = 0;
  // The zero aim point makes steer return early, so no throttle or turn message works against the
  // placement above.
  r.aimPoint = Vector::zero;
  r.turnPending = 1;
}

// Called every step until it returns true, with the progress kept in dockState. State 1 flies to
// the approach point, 2 glides to the first point in t1, 3 holds there for t2, and 4 glides to the
// second point in t3. Bad arguments also return true, so a failed docking does not block the
// caller.
bool PoweredControl::dockTo(Object* capitalShip, int32_t dockingPoint, float t1, float t2, float t3) {
  // A capital ship that is gone ends the docking: the design waited for ever.
  if (capitalShip == nullptr || owner == nullptr) {
    dockState = 0;
    return true;
  }
  if (capitalShip->getObjectType() != OBJECT_CAPITAL_SHIP) {
    Fatal("Attempted to dock with non-capital ship class object.  [%s]\n", ownerName());
    return true;
  }
  int32_t count = 0;
  const DockingPoint* points = dockingPointsHook != nullptr ? dockingPointsHook(capitalShip, &count) : nullptr;
  if (points == nullptr || dockingPoint < 0 || dockingPoint >= count) {
    Fatal("Requested a bogus docking point number. #=%d, On capship [%s]\n", int(dockingPoint), capitalShip->getName());
    return true;
  }
  const DockingPoint& dock = points[dockingPoint];
  SteeringRecord& r = steering[kIdleSteering];
  const float dt = getStepTime();
  switch (dockState) {
    case 0:
      addToIgnoreList(capitalShip);
      dockState = 1;
      [[fallthrough]];
    case 1: {
      const Xform& w = owner->getWorld();
      Vector approach;
      capitalShip->getWorld().transformPoint(dock.approach, approach);
      w.inverseRotateVector(velocityOf(capitalShip), r.velocity);
      w.inverseTransformPoint(approach, r.rangeVector);
      Vector forward;
      w.inverseRotateVector(axisOf(capitalShip, kForwardAxis), forward);
      // The added forward axis lines the ship up with the capital ship on arrival, as in
      // gotoPoint.
      r.aimPoint = r.rangeVector + forward;
      r.up = axisOf(capitalShip, kUpAxis);
      if (reached()) {
        dockState = 2;
        dockDuration = t1;
        dockElapsed = 0.0f;
        r.turnPending = 1;
      }
      return false;
    }
    case 2:
    case 3:
    case 4: {
      // The hold keeps the full share, which pins the owner to the first point while the capital
      // ship moves.
      float a = 1.0f;
      if (dockState != 3) {
        // The rest of the phase in this step; a phase already over (or of
        // no length) finishes the way at once.
        const float left = dockDuration - dockElapsed;
        // Dividing by the time left gives even steps: with 1 s and dt = 0.1 the shares are 0.1,
        // then 0.1 / 0.9, and so on, each a tenth of the whole way. The last is 1 and lands
        // exactly on the point.
        a = left > dt && left > 0.0f ? dt / left : 1.0f;
      }
      if (dockState == 4) {
        dockStep(capitalShip, dock.second, dock.secondUp, dock.secondLook, a);
      } else {
        dockStep(capitalShip, dock.first, dock.firstUp, dock.firstLook, a);
      }
      dockElapsed += dt;
      if (dockElapsed >= dockDuration) {
        dockElapsed -= dockDuration;
        if (dockState == 4) {
          if (ignoreList != nullptr) ignoreList->removeObject(capitalShip);
          dockState = 0;
          return true;
        }
        // This is the length of the phase about to begin: the hold after state 2, the second glide
        // after state 3.
        dockDuration = dockState == 2 ? t2 : t3;
        // Time past the end of a phase is not carried over, so the next one starts at its full
        // length.
        dockElapsed = 0.0f;
        ++dockState;
      }
      return false;
    }
    default:
      dockState = 0;
      return true;
  }
}

void PoweredControl::throttleToSpeed(float speed) {
  const float top = engines != nullptr ? engines->availableSpeed : 0.0f;
  // Without engines or available speed the throttle goes to 0 instead of dividing by zero.
  throttleToFraction(top > 0.0f ? speed / top : 0.0f);
}

void PoweredControl::throttleToFraction(float fraction) { post(kMessageThrottleSet, clampf(fraction, 0.0f, 1.0f)); }

void PoweredControl::addToAttackList(Object* object, int32_t priority) {
  // A priority of 0 adds nothing, and the owner never gets onto its own lists.
  if (attackList != nullptr && object != nullptr && object != owner && priority != 0) attackList->add(object, priority);
}

void PoweredControl::addToDefendList(Object* object, int32_t priority) {
  if (defendList != nullptr && object != nullptr && object != owner && priority != 0) defendList->add(object, priority);
}

void PoweredControl::addToIgnoreList(Object* object) {
  if (ignoreList != nullptr && object != nullptr && object != owner) ignoreList->add(object, 1);
}

// Clears the object from the attack, defend and ignore lists; the threat list is not touched here.
void PoweredControl::removeFromLists(Object* object) {
  for (AIPriorityList* list : {static_cast<AIPriorityList*>(attackList), defendList, ignoreList}) {
    if (list != nullptr) list->removeObject(object);
  }
}

// Returns a powered ship of a friendly side other than the owner, or null when there is none. One
// pass with random replacement is enough, and later wing leaders are preferred.
SpaceObject* PoweredControl::pickFriendlyShip() const {
  SpaceObject* self = owner != nullptr ? SpaceObject::from(owner) : nullptr;
  ObjectList* ships = SpaceflightWorld::getList(SpaceflightWorld::kShips);
  if (self == nullptr || ships == nullptr) return nullptr;
  SpaceObject* chosen = nullptr;
  bool leaderSeen = false;
  for (int32_t i = 0; i < ships->getCount(); ++i) {
    Object* object = ships->get(i);
    if (object == nullptr || object == owner || poweredOf(object) == nullptr) continue;
    SpaceObject* candidate = SpaceObject::from(object);
    if (candidate == nullptr || !isFriendlySide(self->getSide(), candidate->getSide())) continue;
    if (chosen == nullptr) {
      // The first candidate is the fallback. It does not set leaderSeen even if it leads a wing,
      // so others can still replace it.
      chosen = candidate;
      continue;
    }
    if (Formation::isWingLeader(object)) {
      leaderSeen = true;
      // A leader takes over in half of the draws. From the first one met here on, ships that lead
      // no wing are passed over, whether or not that leader was chosen.
      if (aiRandom(50) < 25) chosen = candidate;
    } else if (!leaderSeen && aiRandom(75) < 33) {
      chosen = candidate;
    }
  }
  return chosen;
}
