/*
 * Flies a ship by computer: it keeps a list of targets, moves between wing modes and picks
 * maneuvers to attack, to hold a formation slot or to dodge. In process the wing mode is updated
 * and scan refreshes targets and looks for obstacles; then a running maneuver, an attack or
 * formation flying chooses the steering before PoweredControl::process ends the step. Hits, kills,
 * collisions and comm messages are handled by separate methods that change the same state: aiMode,
 * the attack list, the maneuver stack and damageSum. A change of mode mostly clears the stack too,
 * as a maneuver left there would run on first.
 */
#include "game/flight/FighterControl.h"

#include <cmath>

#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/ExtentTree.h"
#include "engine/graphics/Object.h"
#include "engine/graphics/ObjectList.h"
#include "engine/graphics/Vector.h"
#include "engine/graphics/Xform.h"
#include "game/flight/AIPriorityList.h"
#include "game/flight/AIRules.h"
#include "game/flight/Armor.h"
#include "game/flight/CapitalShip.h"
#include "game/flight/CapitalShipComponent.h"
#include "game/flight/Engines.h"
#include "game/flight/FlightHooks.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/Formation.h"
#include "game/flight/GunSystem.h"
#include "game/flight/Maneuver.h"
#include "game/flight/Missile.h"
#include "game/flight/MissileSystem.h"
#include "game/flight/ObjectRegistry.h"
#include "game/flight/ShieldEmitter.h"
#include "game/flight/ShieldSystem.h"
#include "game/flight/Ship.h"
#include "game/flight/ShipHooks.h"
#include "game/flight/SpaceObject.h"
#include "game/flight/SpaceflightClock.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/flight/TargetPriorityList.h"
#include "game/flight/Turret.h"
#include "game/mission/MessageObject.h"
#include "game/mission/StatisticsTracker.h"

namespace {

constexpr int32_t kRandomPhaseDraw = 1000;
constexpr float kRandomPhaseStep = 0.001f;

// Skill values read here.
constexpr int32_t kSkillReaction = 2;
constexpr int32_t kSkillAim = 3;

// Attack and chase.
constexpr float kBreakOffRange = 1.5f;
constexpr float kFarModeBase = 5.0f;
constexpr float kModeBase = 10.0f;
constexpr float kModeScale = 15.0f;

// The target rebuild: the ship types that hunt and their priorities.
constexpr int32_t kShipPriorityLight = 200;
constexpr int32_t kShipPriorityHeavy = 350;
constexpr int32_t kMinePriority = 375;
constexpr int32_t kMineType = 0;
constexpr int32_t kOtherMineType = 17;

// The wing timer.
constexpr float kLeaderBreakSeconds = 2.0f;
constexpr float kMemberBreakBase = 30.0f;
constexpr int32_t kMemberBreakDraw = 20;
constexpr float kFormUpSeconds = 5.0f;
constexpr int32_t kTargetChatterDraw = 14400;
constexpr int32_t kStatusChatterDraw = 28800;

// Formation flying.
constexpr float kSlotCloseSquared = 400.0f;
constexpr float kSlotLead = 80.0f;
constexpr int32_t kUpAxis = 1;
constexpr int32_t kForwardAxis = 2;

// The look-out.
constexpr float kMineDropRange = 700.0f;
constexpr float kMineDropSkill = 5.0f;
constexpr float kBehindCosine = -0.866025f;
constexpr float kCapitalLookAheadMargin = 20.0f;
constexpr float kMissileEvadeSkill = 60.0f;
constexpr float kMissileEvadeRangeSquared = 250000.0f;
constexpr int32_t kMineDropMessage = PoweredControl::kMessageFireMissile;

// Hits.
constexpr int32_t kFriendlyWarningHits = 3;
constexpr int32_t kTurnOnPlayerHits = 5;  // more than this
constexpr float kTurnOnPlayerDamage = 0.35f;
constexpr int32_t kHostileHits = 4;  // at least
constexpr int32_t kTurretCallHits = 5;
constexpr int32_t kBreakFormationHits = 11;
constexpr float kBreakFormationDamage = 0.25f;
constexpr float kCallForHelpDamage = 0.6f;
constexpr int32_t kAttackerPriority = 10;
constexpr int32_t kPlayerPriority = 100;
constexpr int32_t kPlayerPriorityStep = 50;
constexpr int32_t kPlayerAttackersBelow = 2;
constexpr int32_t kUnderFireThreats = 3;  // fewer than
constexpr float kEvadeEverySkill = 6.0f;
constexpr int32_t kTurnedPriority = 1000;

// Kills and death.
constexpr int32_t kKillBragDraw = 85;  // more than
constexpr int32_t kMissileKillDraw = 2;
constexpr int32_t kDeathChatterDraw = 6;  // at least, of 10
constexpr int32_t kNeutralPlayerSide = 9;

// Comm requests.
constexpr int32_t kHelpPriority = 200;
constexpr int32_t kDefendedHelpPriority = 500;
constexpr int32_t kTauntTargetPriority = 100;
constexpr int32_t kTauntDraw = 5;  // more than, of 10

// Comm numbers.
enum Comm : int32_t {
  kCommKillPraise = 4,
  kCommDeath = 5,
  kCommFriendlyHit = 7,
  kCommFriendlyHitAgain = 8,
  kCommLeaderLost = 11,
  kCommOrderPlayer2 = 18,
  kCommOrderPlayer1 = 19,
  kCommNegative = 20,
  kCommEngageRequest = 21,
  kCommBreakFormation = 22,
  kCommFormUp = 25,
  kCommStatusRequest = 27,
  kCommWingmanHelp = 29,
  kCommBreaking = 30,
  kCommAskBreak = 31,
  kCommCapitalKill = 36,
  kCommHelp = 37,
  kCommHelpComing = 38,
  kCommKill = 40,
  kCommUnderFire = 42,
  kCommTurretHits = 43,
  kCommTurnOnPlayer = 47,
  kCommTaunt = 49,
  kCommThanks = 50,
  kCommAcknowledge = 56,
  kCommPlayerOrder = 58,
  kCommStatusCheck = 59,
  kCommSpeakAgain = 60,
};
constexpr int32_t kUrgent = 280;
constexpr int32_t kChatter = 1;

// The transform is stored in rows of four, so the fourth column (elements 3, 7 and 11) is the
// world position.
Vector positionOf(const Object* object) {
  const Xform& w = object->getWorld();
  return Vector(w.m[3], w.m[7], w.m[11]);
}

// Columns 0 to 2 of the same matrix are the object's own axes in world space; this code uses
// column 1 as up and column 2 as forward.
Vector axisOf(const Object* object, int32_t column) {
  const Xform& w = object->getWorld();
  return Vector(w.m[column], w.m[4 + column], w.m[8 + column]);
}

Vector velocityOf(Object* object) {
  SpaceObject* space = object != nullptr ? SpaceObject::from(object) : nullptr;
  return space != nullptr ? space->getVelocity() : Vector::zero;
}

bool isKind(Object* object, int32_t kind) { return object != nullptr && object->asType(kind) != nullptr; }

Ship* shipOf(Object* object) { return object != nullptr ? static_cast<Ship*>(object->asType(OBJECT_SHIP)) : nullptr; }

// Null for an object that is not powered, has no control, or has a control of another class, so
// callers must test the result.
PoweredControl* poweredControlOf(Object* object) {
  if (object == nullptr || object->asType(OBJECT_POWERED) == nullptr) return nullptr;
  return dynamic_cast<PoweredControl*>(object->getControl());
}

// Missiles answer no type query of their own: their object type tells them.
Missile* missileOf(Object* object) {
  return object != nullptr && object->getObjectType() == OBJECT_MISSILE ? static_cast<Missile*>(object) : nullptr;
}

bool isMineType(int32_t type) { return type == kMineType || type == kOtherMineType; }

Control* makeDefaultControl() { return new (MM_HERE) FighterControl; }

}  // namespace

void FighterControl::install() { ShipHooks::services().defaultControl = makeDefaultControl; }

void FighterControl::remove() {
  ShipHooks::Services& hooks = ShipHooks::services();
  // Cleared only while it is still this class's own function, so that a default control installed
  // later by someone else survives.
  if (hooks.defaultControl == makeDefaultControl) hooks.defaultControl = nullptr;
}

FighterControl::FighterControl(Object* owner) : PoweredControl(owner) {
  // Each pilot starts at a random point of its timer periods, so that ships made in the same step
  // do not all do their look-out in the same later step. A draw of 250 starts the timer a quarter
  // of the way through. The subtraction below keeps the start under one full period.
  spareTimer.elapsed = float(aiRandom(kRandomPhaseDraw)) * kRandomPhaseStep * kSpareTimerPeriod;
  if (spareTimer.elapsed >= kSpareTimerPeriod) spareTimer.elapsed -= kSpareTimerPeriod;
  lookoutTimer.elapsed = float(aiRandom(kRandomPhaseDraw)) * kRandomPhaseStep * kLookoutPeriod;
  if (lookoutTimer.elapsed >= kLookoutPeriod) lookoutTimer.elapsed -= kLookoutPeriod;
}

FighterControl::~FighterControl() {
  getManeuverStack().clear();
  avoided.set(nullptr);
}

// --- the step ---------------------------------------------------------------

void FighterControl::process() {
  // Runs also for a held pilot, but the timers below do not advance then, so a wing mode cannot
  // run out its time while hold is set.
  updateWingState();
  if (hold != 0) {
    PoweredControl::process();
    return;
  }
  const float dt = getStepTime();
  targetKeepTimer.elapsed += dt;
  rebuildTimer.elapsed += dt;
  attackModeTimer.elapsed += dt;
  modeTimer.elapsed += dt;
  spareTimer.elapsed += dt;
  lookoutTimer.elapsed += dt;
  // Comes before the stack is looked at, so a dodge chosen by the look-out can already fly in this
  // step.
  scan(SpaceflightClock::getTime());

  const bool active = owner != nullptr && owner->isActive();
  ManeuverStack& stack = getManeuverStack();
  // The script gets one turn per step, also in a step whose maneuver ends
  // (the design gave it a second one then, which ran its waits double).
  bool scriptRan = false;
  // A maneuver is in progress. The script runs first with the idle steering record, then the
  // maneuver with its own, and the one set last stays current.
  if (active && !stack.isEmpty()) {
    getSteering(kIdleSteering).aimPoint = Vector::zero;
    setCurrentSteering(kIdleSteering);
    SpaceControl::process();
    scriptRan = true;
    getSteering(kManeuverSteering).aimPoint = Vector::zero;
    setCurrentSteering(kManeuverSteering);
    runManeuver(dt);
  }
  // Tested again instead of using an else, because runManeuver may just have emptied the stack;
  // the ship then picks its next action in the same step instead of drifting for one.
  if (stack.isEmpty()) {
    getSteering(kIdleSteering).aimPoint = Vector::zero;
    setCurrentSteering(kIdleSteering);
    if (!scriptRan) SpaceControl::process();
    if (owner != nullptr && owner->isActive()) {
      // A pilot ordered to attack nothing is put back into formation mode here, whatever a message
      // or a hit made of its mode since the last step.
      if (attackNothing != 0 && aiMode != kWingFormation) {
        aiMode = kWingFormation;
        stack.clear();
      }
      if (aiMode == kWingFree) {
        SpaceObject* self = SpaceObject::from(owner);
        TargetPriorityList* targets = getAttackList();
        SpaceObject* target = self != nullptr ? self->getTarget().getTarget() : nullptr;
        // The target is kept only while the keep time runs and the attack list still gives it a
        // priority. Setting the keep timer to its period or dropping the target from the list
        // therefore forces a new choice.
        const bool keep = target != nullptr && targetKeepTimer.elapsed < targetKeepTimer.period && targets != nullptr &&
                          targets->getPriority(target) != 0;
        if (!keep && self != nullptr && targets != nullptr) {
          target = SpaceObject::from(targets->chooseTarget());
          self->getTarget().setTarget(target, false);
          targetKeepTimer.elapsed = 0.0f;
        }
        if (target != nullptr) {
          getSteering(kManeuverSteering).aimPoint = Vector::zero;
          setCurrentSteering(kManeuverSteering);
          attack(target);
          PoweredControl::process();
          return;
        }
      } else {
        // Reached in every mode except kWingFree: a ship that has seen targets, or has run out of
        // them, still holds its slot until the mode changes.
        flyFormation();
      }
    }
  }
  PoweredControl::process();
}

void FighterControl::flyFormation() {
  // The leader has no slot to hold, so the idle steering that the script filled stays in force for
  // it. The rest of the wing follows where that takes it.
  if (Formation::isWingLeader(owner)) return;
  const uint32_t wing = getWingId();
  // No wing, or a wing whose namesake has not joined: there is no leader
  // pose to hold a slot in, so the script's order stays.
  Object* leader = wing != 0 ? Formation::getWingLeader(wing) : nullptr;
  if (leader == nullptr || leader == owner) return;
  // A ship taken out of a wing keeps the old id until it joins another;
  // asking that wing for a slot would be fatal.
  bool member = false;
  // Starts at 1 because index 0 is the leader, which the test above has already ruled out.
  for (int32_t i = 1; i < Formation::getWingSize(wing) && !member; ++i) {
    member = Formation::getWingMember(wing, i) == owner;
  }
  Vector aim;
  Vector slot;
  if (!member || !Formation::getSlotPoints(wing, owner, aim, slot)) return;
  const Xform& frame = leader->getWorld();
  const Xform& own = owner->getWorld();
  SteeringRecord& r = getSteering(kFormationSteering);
  Vector world;
  // The slot is given in the leader's frame. It goes to world space first and then into this
  // ship's own frame, where the steering record wants its range and aim.
  frame.transformPoint(slot, world);
  Vector aimWorld = world;
  own.inverseTransformPoint(world, r.rangeVector);
  // Close to the slot the ship looks ahead of the leader instead of at the
  // slot, so that it does not turn about a point it sits on.
  if (r.rangeVector.lengthSquared() < kSlotCloseSquared) aimWorld += axisOf(leader, kForwardAxis) * kSlotLead;
  own.inverseTransformPoint(aimWorld, r.aimPoint);
  // The leader's velocity is turned into this ship's frame, whereas the up vector below stays in
  // world space.
  own.inverseRotateVector(velocityOf(leader), r.velocity);
  r.up = axisOf(leader, kUpAxis);
  r.direct = 0;
  setCurrentSteering(kFormationSteering);
}

// Switches between two maneuver lists: attackMode 1 flies kListAttack and any other value
// kListChase. Distance, time and the pilot's state decide on the switch, and the timer keeps it
// from flipping in every step. Expects to be called once per step with an empty stack, as process
// does.
void FighterControl::attack(SpaceObject* target) {
  if (target == nullptr || owner == nullptr) return;
  const float c = currentProtection();
  const float a = maximumProtection();
  // A ship without any protection counts as spent.
  const float share = a > 0.0f ? c / a : 0.0f;
  const float skill = skillFactor(kSkillReaction);
  Vector p;
  // The owner's place as seen from the target: p.z above 0 means that this ship is in front of the
  // target's nose.
  static_cast<Object*>(target)->getWorld().inverseTransformPoint(positionOf(owner), p);
  const float d = std::sqrt(p.lengthSquared());
  PoweredObject* powered = static_cast<PoweredObject*>(owner->asType(OBJECT_POWERED));
  const GunSystem* guns = powered != nullptr ? static_cast<GunSystem*>(powered->getSystem(SYSTEM_GUNS)) : nullptr;
  const float range = guns != nullptr ? guns->getRange() : kRangeWithoutGuns;

  // Out of reach the pilot goes back to attacking, and the timer restarts in every such step, so
  // the period counts from the moment it is within 1.5 times gun range again. With skill 0.5 and
  // share 0.8 the period is 5 + 15 * 0.5 * 0.8 = 11 seconds.
  if (d > kBreakOffRange * range) {
    attackMode = 1;
    attackModeTimer.period = kFarModeBase + kModeScale * skill * share;
    attackModeTimer.elapsed = 0.0f;
  } else if (attackModeTimer.elapsed >= attackModeTimer.period) {
    const AIPriorityList* threats = getThreatList();
    // Leaves the attack only if the ship is in front of its target and something threatens it. If
    // not, the timer stays expired and the test is made again in the next step.
    if (attackMode == 1 && p.z > 0.0f && threats != nullptr && threats->getCount() > 0) {
      attackMode = 0;
      // The period grows as protection and skill fall: share 0.8 and skill 0.5 give 10 + 15 * 0.2
      // * 0.5 = 11.5 seconds, share 0.2 gives 16.
      attackModeTimer.period = kModeBase + kModeScale * (1.0f - share) * (1.0f - skill);
      attackModeTimer.elapsed = 0.0f;
    } else if (attackMode == 0) {
      attackMode = 1;
      attackModeTimer.period = kModeBase + kModeScale * skill * share;
      attackModeTimer.elapsed = 0.0f;
    }
  }
  chooseManeuver(attackMode == 1 ? kListAttack : kListChase, target);
  setCurrentSteering(kManeuverSteering);
}

// --- targets ----------------------------------------------------------------

void FighterControl::rebuildTargets() {
  // Adds to the attack list what is hostile now, then moves the wing mode according to whether the
  // list is empty. Except under an attack-nothing order, entries already there are not removed
  // here, so targets added by hits or messages stay.
  TargetPriorityList* targets = getAttackList();
  if (targets == nullptr || owner == nullptr) return;
  if (attackNothing != 0) {
    targets->empty();
  } else {
    Ship* self = shipOf(owner);
    // The ship's type code decides what it hunts. An owner that is no ship gets -1, which matches
    // none of the cases, so of the objects gathered here it receives mines only.
    const int32_t n = self != nullptr ? self->typeCode : -1;
    ObjectList* ships = SpaceflightWorld::getList(SpaceflightWorld::kShips);
    for (int32_t i = 0; ships != nullptr && i < ships->getCount(); ++i) {
      Object* object = ships->get(i);
      if (object == nullptr || object == owner || !hostileToOwner(object)) continue;
      if (isKind(object, OBJECT_SHIP)) {
        // A ship already listed keeps its priority, which a call for help or a hit may have
        // raised.
        if (targets->getPriority(object) != 0) continue;
        if (n == 2 || n == 3 || n == 8) targets->add(object, kShipPriorityLight);
        if (n == 10) targets->add(object, kShipPriorityHeavy);
      } else if (auto* capital = static_cast<CapitalShip*>(object->asType(OBJECT_CAPITAL_SHIP))) {
        addCapitalShipParts(capital, n);
      }
    }
    // Mines are missiles: they live in the missile list, not with the ships.
    ObjectList* missiles = attackMines != 0 ? SpaceflightWorld::getList(SpaceflightWorld::kMissiles) : nullptr;
    for (int32_t i = 0; missiles != nullptr && i < missiles->getCount(); ++i) {
      Object* object = missiles->get(i);
      auto* missile = missileOf(object);
      if (missile != nullptr && isMineType(missile->getTypeIndex()) && hostileToOwner(missile)) {
        targets->add(missile, kMinePriority);
      }
    }
  }

  if (targets->getCount() == 0) {
    ++idleCount;
    // Passes without a target, times the rebuild period, stand for the seconds spent idle. Only
    // the two modes that were busy with targets fall back; a ship in formation just goes on
    // counting, which the script's attack order also reads.
    if ((aiMode == kWingFree || aiMode == kWingTargetsSeen) && float(idleCount) * kRebuildPeriod > kIdleSeconds) {
      aiMode = kWingNoTargets;
      modeTimer.period = kFormUpSeconds;
      modeTimer.elapsed = 0.0f;
    }
    return;
  }
  idleCount = 0;
  // The first target seen does not break the formation at once. The leader waits 2 seconds and a
  // member 30 plus a random part, so normally the leader's break message reaches the members
  // before their own time is up.
  if (aiMode == kWingFormation) {
    setCurrentManeuverList(kListAttack);
    getManeuverStack().clear();
    aiMode = kWingTargetsSeen;
    modeTimer.period = wingLeader() ? kLeaderBreakSeconds : kMemberBreakBase + float(aiRandom(kMemberBreakDraw));
    // Targets came back before the wing had formed up again, so the ship returns straight to free
    // fighting without another wait.
    modeTimer.elapsed = 0.0f;
  } else if (aiMode == kWingNoTargets) {
    setCurrentManeuverList(kListAttack);
    getManeuverStack().clear();
    damageSum = 0.0f;
    aiMode = kWingFree;
  }
}

// Offers the parts of a capital ship as separate targets, never the ship itself. Which parts
// count, and how they rank against the 200 or 350 given to fighters, depends on the hunter's type
// code n: for type 2 emitters (350) stand above components (300), for types 3 and 8 both emitters
// and turrets stay below fighters, and type 10 puts turrets first at 450. A priority left at 0
// leaves that kind of part out, and any other code adds nothing.
void FighterControl::addCapitalShipParts(CapitalShip* capital, int32_t n) {
  TargetPriorityList* targets = getAttackList();
  int32_t componentPriority = 0;
  int32_t turretPriority = 0;
  int32_t emitterPriority = 0;
  if (n == 2) {
    componentPriority = 300;
    emitterPriority = 350;
  } else if (n == 3 || n == 8) {
    turretPriority = 50;
    emitterPriority = 125;
  } else if (n == 10) {
    componentPriority = 300;
    turretPriority = 450;
    emitterPriority = 400;
  }
  if (componentPriority != 0) {
    for (int32_t i = 0; i < capital->getComponentCount(); ++i) {
      targets->add(static_cast<Object*>(capital->getComponent(i)), componentPriority);
    }
  }
  if (turretPriority != 0) {
    for (int32_t i = 0; i < capital->getTurretCount(); ++i) {
      targets->add(static_cast<Object*>(capital->getTurret(i)), turretPriority);
    }
  }
  if (emitterPriority != 0) {
    for (int32_t i = 0; i < capital->getEmitterCount(); ++i) {
      targets->add(static_cast<Object*>(capital->getEmitter(i)), emitterPriority);
    }
  }
}

// --- wing state -------------------------------------------------------------

void FighterControl::updateWingState() {
  SpaceObject* self = owner != nullptr ? SpaceObject::from(owner) : nullptr;
  // Uses the timer as the previous step left it, since process advances the timers only after this
  // call.
  const bool timeUp = modeTimer.elapsed >= modeTimer.period;
  switch (aiMode) {
    case kWingFree:
      // Drawn anew in every step, so the chatter is rare: one value out of 14400 here and out of
      // 28800 for the leader's status request.
      if (self != nullptr && self->getTarget().getTarget() != nullptr && aiRandom(kTargetChatterDraw) == 1) {
        commOnce(kCommTaunt);
      }
      if (aiRandom(kStatusChatterDraw) == 1 && wingLeader() && wingSize() > 1) commOnce(kCommStatusRequest);
      break;
    case kWingTargetsSeen:
      if (!timeUp) break;
      // A member may not break by itself when its time is up: it asks, then waits another 30
      // seconds or more. The leader goes free and tells the wing, and the members follow in
      // handleComm.
      if (!wingLeader()) {
        sendComm(kCommAskBreak, kChatter);
        modeTimer.period = kMemberBreakBase + float(aiRandom(kMemberBreakDraw));
        modeTimer.elapsed = 0.0f;
      } else {
        aiMode = kWingFree;
        if (wingSize() > 1) commOnce(kCommBreakFormation);
      }
      break;
    case kWingNoTargets:
      if (!timeUp) break;
      // Only the leader goes back to formation mode by timer. Members start their 5 seconds again
      // and wait for the form-up message, which is sent only if the first member is out of targets
      // too.
      if (wingLeader()) {
        aiMode = kWingFormation;
        PoweredControl* first = wingSize() > 1 ? poweredControlOf(Formation::getWingMember(getWingId(), 1)) : nullptr;
        if (first != nullptr && first->aiMode == kWingNoTargets) commOnce(kCommFormUp);
      }
      modeTimer.period = kFormUpSeconds;
      modeTimer.elapsed = 0.0f;
      break;
    default:
      break;
  }
}

// --- the look-out -----------------------------------------------------------

void FighterControl::scan(float) {
  // Targets are refreshed even for an inactive pilot or one that ignores collisions; only the
  // look-out below is skipped for those.
  if (rebuildTimer.elapsed >= rebuildTimer.period) {
    rebuildTargets();
    rebuildTimer.elapsed = 0.0f;
  }
  if (owner == nullptr || !owner->isActive() || ignoreCollisions != 0) return;
  if (lookoutTimer.elapsed < lookoutTimer.period) return;
  lookOut();
  lookoutTimer.elapsed = 0.0f;
}

// Looks for things to dodge, first among ships and capital ships, then among the missiles
// threatening this one. The first ship found to be in the way ends the first search, but the
// missile search still runs and may choose another maneuver after it.
void FighterControl::lookOut() {
  avoided.set(nullptr);
  SpaceObject* self = SpaceObject::from(owner);
  if (self == nullptr) return;
  TargetPriorityList* targets = getAttackList();
  MissileSystem* missiles = MissileSystem::of(shipOf(owner));
  const bool minesAboard =
      missiles != nullptr && (missiles->getLeft(kMineType) != 0 || missiles->getRight(kMineType) != 0 ||
                              missiles->getLeft(kOtherMineType) != 0 || missiles->getRight(kOtherMineType) != 0);
  // How far the ship runs before it can stop, and its own size.
  Engines* engines = getEngines();
  // Stopping distance is speed squared over twice the acceleration: at speed 200 and acceleration
  // 100 it is 40000 / 200 = 200 units, to which the ship's own radius is added. Without engines or
  // acceleration only the radius remains.
  const float acceleration =
      engines != nullptr && engines->current != nullptr ? (*engines->current)[Engines::kAcceleration] : 0.0f;
  const float speedSquared = self->getVelocity().lengthSquared();
  const float lookAhead = (acceleration > 0.0f ? speedSquared / (2.0f * acceleration) : 0.0f) + owner->getRadius();
  const Vector here = positionOf(owner);
  const Vector forward = axisOf(owner, kForwardAxis);

  bool chosen = false;
  ObjectList* ships = SpaceflightWorld::getList(SpaceflightWorld::kShips);
  for (int32_t i = 0; ships != nullptr && i < ships->getCount() && !chosen; ++i) {
    Object* object = ships->get(i);
    if (object == nullptr || object == owner) continue;
    // Anything on the attack list is no obstacle, or the pilot would turn away from the target it
    // is closing on.
    if (targets != nullptr && targets->getPriority(object) != 0) continue;
    if (isKind(object, OBJECT_SHIP)) {
      Vector u = positionOf(object) - here;
      const float distance = std::sqrt(u.lengthSquared());
      // The guard avoids a division by zero for two ships at the same point; u is then a zero
      // vector, f is 0 and neither test on f passes.
      if (distance > 0.0f) u *= 1.0f / distance;
      const float f = u.dot(forward);
      if (getCurrentManeuverList() == kListAvoidFighter) {
        SpaceObject* other = SpaceObject::from(object);
        // While already dodging a fighter, the pilot may drop a mine on a hostile pursuer. The
        // pursuer must be within 700 units and, by the cosine of -0.866, inside a cone of 30
        // degrees around the tail. A skill factor of 1 passes draws below 5.
        if (minesAboard && float(aiRandom(100)) < kMineDropSkill * skillFactor(kSkillAim) &&
            distance < kMineDropRange && other != nullptr && isHostile(other, self) && f < kBehindCosine) {
          // Takes the first mine type and falls back to the other; minesAboard has made sure that
          // missiles is not null. Any target lock is taken off before the fire message is posted.
          if (!missiles->selectMissile(kMineType)) missiles->selectMissile(kOtherMineType);
          if (Missile* prepared = missiles->getTargetingMissile()) prepared->setTargetResetLock(nullptr);
          post(kMineDropMessage, 1.0f);
        }
      } else {
        // The relative speed is added to the distance as it stands, which amounts to looking one
        // second ahead. It has no sign, so f above 0 is what limits the dodge to ships in front.
        const float closing = std::sqrt((self->getVelocity() - velocityOf(object)).lengthSquared());
        if (distance < closing + object->getRadius() + lookAhead && f > 0.0f) {
          chooseManeuver(kListAvoidFighter, SpaceObject::from(object));
          chosen = true;
        }
      }
    } else if (isKind(object, OBJECT_CAPITAL_SHIP) && getCurrentManeuverList() != kListAvoidCapital) {
      const float radius = object->getRadius();
      if (Vector::distance(here, positionOf(object)) < radius * radius) avoided.set(object);
      // Tests the straight path ahead, from the ship to its stopping distance plus 20 units,
      // against the capital ship's extents.
      if (segmentHits(object, here, here + forward * (lookAhead + kCapitalLookAheadMargin))) {
        chooseManeuver(kListAvoidCapital, SpaceObject::from(object));
        chosen = true;
      }
    }
  }

  const AIPriorityList* threats = getThreatList();
  for (const PriorityElement* e = threats != nullptr ? threats->getHead() : nullptr; e != nullptr; e = e->next) {
    Object* object = AIPriorityList::objectOf(e);
    auto* missile = missileOf(object);
    // Mines are missiles by object type but are not dodged here, as this maneuver list is meant
    // for missiles proper.
    if (missile == nullptr || isMineType(missile->getTypeIndex())) continue;
    // The draw is repeated for each missile at each look-out, so a missile ignored now may still
    // be dodged later. A skill factor of 0.5 passes draws below 30.
    if (float(aiRandom(100)) < kMissileEvadeSkill * skillFactor(kSkillReaction) &&
        Vector::distance(here, positionOf(missile)) < kMissileEvadeRangeSquared) {
      chooseManeuver(kListMissile, missile);
      break;
    }
  }
}

// Whether the segment, given in world space, meets the object's extents. Both ends are brought
// into the object's frame, where the extents are defined; an object without extents is never hit.
bool FighterControl::segmentHits(Object* object, const Vector& from, const Vector& to) {
  const ExtentTree* extent = object->getExtent();
  if (extent == nullptr) return false;
  const Xform& frame = object->getWorld();
  Vector a;
  Vector b;
  frame.inverseTransformPoint(from, a);
  frame.inverseTransformPoint(to, b);
  Vector hit;
  // With a tree the exact test takes the points as they are; without one the simple test below
  // wants them relative to the extent centre.
  if (extent->root != nullptr) return extent->intersectSegment(&a, &b, &hit, nullptr, nullptr);
  const Vector ra = a - extent->center;
  const Vector rb = b - extent->center;
  return extent->hitsSegment(&ra, &rb, 0.0f, &hit);
}

// --- protection -------------------------------------------------------------

float FighterControl::currentProtection() const {
  // Adds up hull, the four armour sides and both shield halves. maximumProtection must sum the
  // same parts, as attack divides one by the other.
  SpaceObject* self = owner != nullptr ? SpaceObject::from(owner) : nullptr;
  if (self == nullptr) return 0.0f;
  float c = self->hitPoints;
  if (Ship* ship = shipOf(owner)) {
    if (const Armor* armor = ship->getArmor())
      c += armor->getFront() + armor->getRear() + armor->getLeft() + armor->getRight();
    if (const ShieldSystem* shields = ship->getShields()) c += shields->frontLevel + shields->rearLevel;
  }
  return c;
}

float FighterControl::maximumProtection() const {
  SpaceObject* self = owner != nullptr ? SpaceObject::from(owner) : nullptr;
  if (self == nullptr) return 0.0f;
  float a = self->maxHitPoints;
  if (Ship* ship = shipOf(owner)) {
    if (const Armor* armor = ship->getArmor()) {
      a += armor->getFrontMax() + armor->getRearMax() + armor->getLeftMax() + armor->getRightMax();
    }
    if (const ShieldSystem* shields = ship->getShields()) a += shields->totalCapacity;
  }
  return a;
}

// Compares the damage gathered since the last reset with a share of the full protection, and a
// lower skill raises the limit. With 1000 points in all and a factor of 0.6 the limit is 600 at
// skill 1 and 900 at skill 0.5. Reactions set damageSum back to 0, so that the same damage does
// not set them off again.
bool FighterControl::isBadlyDamaged(float factor) const {
  return damageSum > (2.0f - skillFactor(kSkillReaction)) * maximumProtection() * factor;
}

// --- reactions --------------------------------------------------------------

void FighterControl::onDamage(float amount) {
  damageSum += amount;
  PoweredControl::onDamage(amount);
}

void FighterControl::onHitBy(SpaceObject* shooter) {
  SpaceObject* self = owner != nullptr ? SpaceObject::from(owner) : nullptr;
  if (shooter != nullptr && self != nullptr) {
    // The count and the last shooter are read before the base class is told of this hit at the end
    // of the method.
    const int32_t hits = getRepeatedHits();
    const bool last = shooter->pilotIndex == getLastShooter();
    Object* player = FlightHooks::playerShip();
    // A friend is warned in stages: a first message for a new shooter, a sharper one at 3 hits in
    // a row, and beyond 5 hits with heavy damage the pilot turns on him, but only if he is the
    // player.
    if (isFriendly(shooter, self)) {
      if (last && hits == kFriendlyWarningHits && !isCommQueued(kCommFriendlyHit)) {
        queueMessage(shooter, kCommFriendlyHitAgain, kUrgent);
      }
      if (last && isBadlyDamaged(kTurnOnPlayerDamage) && hits > kTurnOnPlayerHits && shooter == player) {
        sendComm(kCommTurnOnPlayer, kUrgent);
        status = 1;
        markTurnedOnPlayer();
        turnOnPlayer();
      }
      if (!last && !isCommQueued(kCommFriendlyHit)) queueMessage(shooter, kCommFriendlyHit, kChatter);
    } else if (last && hits >= kHostileHits) {
      if (isKind(shooter, OBJECT_TURRET)) {
        if (hits == kTurretCallHits) commOnce(kCommTurretHits);
      } else if (isKind(shooter, OBJECT_SHIP)) {
        reactToAttacker(shooter, hits, player);
      }
    }
  }
  SpaceControl::onHitBy(shooter);
}

// Answers repeated hostile fire in three steps: take the attacker on, call for help, or dodge. The
// last two exclude each other, and a reset of damageSum in the first part keeps the call for help
// from following in the same call, as its limit is then not reached.
void FighterControl::reactToAttacker(SpaceObject* shooter, int32_t hits, Object* player) {
  TargetPriorityList* targets = getAttackList();
  ManeuverStack& stack = getManeuverStack();
  // A pilot told to ignore collisions or to attack nothing keeps to its
  // orders: it neither takes the attacker on nor breaks formation.
  if (ignoreCollisions == 0 && attackNothing == 0 && targets != nullptr) {
    // A low priority of 10 puts the attacker on the list without displacing the targets chosen by
    // type. One that is listed already keeps its rank.
    if (targets->getPriority(shooter) == 0) targets->add(shooter, kAttackerPriority);
    if (aiMode != kWingFree && (hits >= kBreakFormationHits || isBadlyDamaged(kBreakFormationDamage))) {
      aiMode = kWingFree;
      stack.clear();
      sendComm(kCommBreaking, kChatter);
      damageSum = 0.0f;
    }
    // Only while fewer than two are after the player does this pilot join in, which keeps the
    // whole enemy side from turning on him at once. His priority is set 50 above the entry at the
    // head of the list: a head of 350 gives 400.
    if (shooter == player && TargetPriorityList::attackersOf(player) < kPlayerAttackersBelow) {
      targetKeepTimer.elapsed = 0.0f;
      const PriorityElement* head = targets->getHead();
      targets->add(player, head == nullptr ? kPlayerPriority : head->priority + kPlayerPriorityStep);
      stack.clear();
      setCurrentManeuverList(kListAttack);
      damageSum = 0.0f;
    }
  }
  if (isBadlyDamaged(kCallForHelpDamage)) {
    damageSum = 0.0f;
    const AIPriorityList* threats = getThreatList();
    const int32_t aiming = threats != nullptr ? threats->getCount() : 0;
    // With fewer than three threats and free to fight, the pilot only reports being under fire.
    // Otherwise it asks for help, and wantsHelp stays set until a helper answers in handleComm.
    if (attackNothing == 0 && ignoreCollisions == 0 && aiming < kUnderFireThreats) {
      commOnce(kCommUnderFire);
    } else {
      if (aiRandom(2) == 0 && Formation::isWingLeader(owner) && wingSize() != 0) {
        sendComm(kCommWingmanHelp, kChatter);
      } else {
        commOnce(kCommHelp);
      }
      wantsHelp = 1;
    }
  } else if (ignoreCollisions == 0) {
    // Dodges on every nth hit: a skill factor of 0.5 gives 1 + 3 = 4, so hits 4, 8 and 12 trigger
    // it.
    const int32_t every = 1 + int32_t(kEvadeEverySkill * skillFactor(kSkillReaction));
    if (every > 0 && hits % every == 0) {
      chooseManeuver(kListGuns, shooter);
      damageSum = 0.0f;
    }
  }
}

void FighterControl::onCollision(Object* other) {
  if (ignoreCollisions != 0 || other == nullptr) return;
  if (isKind(other, OBJECT_SHIP)) {
    chooseManeuver(kListAvoidFighter, SpaceObject::from(other));
  } else if (isKind(other, OBJECT_CAPITAL_SHIP) || other->getParent() != nullptr) {
    chooseManeuver(kListAvoidCapital, SpaceObject::from(other));
  }
}

void FighterControl::onTargetHit(Object* victim) {
  if (ignoreCollisions != 0 || victim == nullptr || !isKind(victim, OBJECT_SHIP)) return;
  // Having hit a friendly ship, the pilot starts a maneuver that takes it off its present course
  // of fire.
  if (friendlyToOwner(victim)) chooseManeuver(kListGuns, SpaceObject::from(victim));
}

void FighterControl::onKill(SpaceObject* victim) {
  SpaceObject* self = owner != nullptr ? SpaceObject::from(owner) : nullptr;
  if (victim != nullptr && self != nullptr) {
    // Kills are counted for powered victims only, friendly ones included; a missile shot down
    // never reaches the statistics.
    if (isKind(victim, OBJECT_POWERED)) {
      commOnce(isKind(victim, OBJECT_CAPITAL_SHIP) ? kCommCapitalKill : kCommKill);
      if (isHostile(victim, self) && aiRandom(100) > kKillBragDraw) {
        SpaceObject* friendly = pickFriendlyShip();
        if (friendly != nullptr && friendly != victim && !isCommQueued(kCommKillPraise)) {
          queueMessage(friendly, kCommKillPraise, kChatter);
        }
      }
      StatisticsTracker::countKill(getPilotIndex());
    } else if (Missile* missile = missileOf(victim)) {
      // A missile shot down may earn its hostile launcher a taunt, on one value out of ten, but
      // never in the name of the player's own ship.
      SpaceObject* launcher = missile->getLauncher();
      if (launcher != nullptr && isHostile(launcher, self) && aiRandom(10) == kMissileKillDraw &&
          owner != FlightHooks::playerShip()) {
        commOnce(kCommTaunt);
      }
    }
  }
  SpaceControl::onKill(victim);
}

void FighterControl::onDestroyed(SpaceObject* killer) {
  // Dying takes the ship out of its wing: note the leader first.
  const uint32_t wing = getWingId();
  Object* leader = wing != 0 ? Formation::getWingLeader(wing) : nullptr;
  PoweredControl::onDestroyed(killer);
  SpaceObject* self = owner != nullptr ? SpaceObject::from(owner) : nullptr;
  SpaceObject* player = FlightHooks::playerShip() != nullptr ? SpaceObject::from(FlightHooks::playerShip()) : nullptr;
  // A hostile killer gives the dying pilot a last message on draws of 6 and up. If the draw fails,
  // the second case can still send it, urgently, when the killer is on the player's side and the
  // player's side is not 9.
  if (self != nullptr && killer != nullptr && isHostile(self, killer) && aiRandom(10) >= kDeathChatterDraw) {
    sendComm(kCommDeath, kChatter);
  } else if (player != nullptr && killer != nullptr && isFriendly(player, killer) &&
             player->getSide() != kNeutralPlayerSide) {
    sendComm(kCommDeath, kUrgent);
  }
  silent = 1;
  if (leader != nullptr && leader != owner) {
    // The message is spoken by the leader when a member of its wing dies, not by the members when
    // they lose their leader.
    if (PoweredControl* leaderControl = poweredControlOf(leader)) leaderControl->sendComm(kCommLeaderLost, kUrgent);
  }
}

// Makes the pilot an enemy of the player for good reason or by message: onHitBy and handleComm
// both end up here. The orders that would hold it back are cleared first, because process would
// otherwise return it to formation and the look-out would stay off.
void FighterControl::turnOnPlayer() {
  aiMode = kWingFree;
  ignoreCollisions = 0;
  attackNothing = 0;
  attackMines = 0;
  // The old wing id is read for the removal before the ship is put into wing 0, which this class
  // treats as no wing.
  Formation::removeFromWing(getWingId(), owner);
  Formation::addToWing(0, owner);
  getManeuverStack().clear();
  damageSum = 0.0f;
  if (TargetPriorityList* targets = getAttackList()) {
    targets->empty();
    // The list is emptied first, so the player is the only target. Later rebuilds may add others,
    // but 1000 is above every priority they give.
    targets->add(FlightHooks::playerShip(), kTurnedPriority);
  }
  silent = 1;
}

// --- comms ------------------------------------------------------------------

void FighterControl::commOnce(int32_t category) {
  // The queue check keeps a reaction that repeats in each step from filling the queue with the
  // same message.
  if (!isCommQueued(category)) sendComm(category, kChatter);
}

// As commOnce, but addressed to one object. A second sender of the same request gets no reply
// while the first reply is still queued.
void FighterControl::replyOnce(Object* sender, int32_t category, int32_t priority) {
  if (sender != nullptr && !isCommQueued(category)) queueMessage(sender, category, priority);
}

// Reacts to one message from another pilot. Replies go back to the sender, and orders change
// aiMode together with the maneuver stack, so that the new mode counts from the next step. Several
// cases work without a sender and only leave out the reply.
void FighterControl::handleComm(MessageObject* message) {
  if (message == nullptr || owner == nullptr) return;
  Object* sender = message->getSender();
  SpaceObject* from = sender != nullptr ? SpaceObject::from(sender) : nullptr;
  SpaceObject* self = SpaceObject::from(owner);
  TargetPriorityList* targets = getAttackList();
  ManeuverStack& stack = getManeuverStack();
  switch (message->category) {
    case kCommEngageRequest:
    case kCommWingmanHelp: {
      if (from == nullptr) break;
      // The help asked for is against whatever the sender is aiming at now; without a target, or
      // with one that is not hostile or is on the ignore list, the answer is negative.
      SpaceObject* target = from->getTarget().getTarget();
      const AIPriorityList* ignored = getIgnoreList();
      if (target != nullptr && self != nullptr && isHostile(target, self) &&
          (ignored == nullptr || ignored->getPriority(target) == 0) && attackNothing == 0) {
        if (aiMode != kWingFree) {
          queueMessage(sender, kCommBreaking, kUrgent);
          aiMode = kWingFree;
          stack.clear();
        } else {
          replyOnce(sender, kCommAcknowledge, kUrgent);
        }
        // Raises the target by 200 over its present rank: a fighter at 200 goes to 400, an
        // unlisted target to 200. Repeated requests go on raising it.
        if (targets != nullptr) targets->add(target, targets->getPriority(target) + kHelpPriority);
      } else {
        replyOnce(sender, kCommNegative, kUrgent);
      }
      break;
    }
    case kCommBreakFormation:
      // Only a pilot that has seen targets itself breaks now. One already free just confirms, and
      // one still in formation or out of targets refuses.
      if (aiMode == kWingTargetsSeen) {
        replyOnce(sender, kCommBreaking, kUrgent);
        aiMode = kWingFree;
        stack.clear();
      } else if (aiMode == kWingFree) {
        replyOnce(sender, kCommAcknowledge, kUrgent);
      } else {
        replyOnce(sender, kCommNegative, kChatter);
      }
      break;
    case kCommFormUp:
      // Obeyed in any mode. If targets are still listed, the next rebuild starts the waiting time
      // before the next break, so the order is not undone at once.
      aiMode = kWingFormation;
      replyOnce(sender, kCommAcknowledge, kUrgent);
      stack.clear();
      break;
    case kCommStatusRequest:
      if (Ship* ship = shipOf(owner)) replyOnce(sender, ship->getDamageReportComm(), kUrgent);
      break;
    case kCommAskBreak:
      // Answers the request with the break order itself, which sets free the members that are
      // waiting for it.
      if (sender != nullptr) sendComm(kCommBreakFormation, kChatter);
      break;
    case kCommHelp: {
      PoweredControl* asking = sender != owner ? poweredControlOf(sender) : nullptr;
      // wantsHelp works as a token: the first pilot that agrees to help clears it below, and those
      // who handle the same call later find it 0 and stay out.
      if (asking == nullptr || asking->wantsHelp == 0 || attackNothing != 0 || self == nullptr) break;
      const AIPriorityList* defended = getDefendList();
      int32_t bonus = 0;
      // Being on the defend list counts more than sharing a wing, and the two do not add up. A
      // sender that is neither gets no answer and keeps its request open for others.
      if (defended != nullptr && defended->getPriority(sender) != 0) {
        bonus = kDefendedHelpPriority;
      } else if (Formation::sameWing(sender, owner)) {
        bonus = kHelpPriority;
      }
      if (bonus == 0) break;
      const AIPriorityList* threats = asking->getThreatList();
      // Every hostile threat of the asking ship is raised on this pilot's list, so the choice
      // among them is left to chooseTarget.
      for (const PriorityElement* e = threats != nullptr ? threats->getHead() : nullptr; e != nullptr; e = e->next) {
        SpaceObject* attacker = SpaceObject::from(AIPriorityList::objectOf(e));
        if (attacker != nullptr && attacker != owner && isHostile(attacker, self) && targets != nullptr) {
          targets->add(attacker, targets->getPriority(attacker) + bonus);
        }
      }
      replyOnce(sender, kCommHelpComing, kUrgent);
      asking->wantsHelp = 0;
      break;
    }
    case kCommHelpComing:
      if (sender != nullptr) queueMessage(sender, kCommThanks, kChatter);
      break;
    case kCommTurnOnPlayer:
      turnOnPlayer();
      break;
    case kCommTaunt:
      // Draws of 6 and up take the bait: the pilot answers and lists the sender at 100, unless it
      // already ranks somewhere.
      if (from != nullptr && self != nullptr && aiRandom(10) > kTauntDraw && isHostile(from, self)) {
        replyOnce(sender, kCommTaunt, kChatter);
        if (targets != nullptr && targets->getPriority(from) == 0) targets->add(from, kTauntTargetPriority);
      }
      break;
    case kCommPlayerOrder:
      // The player's order slots come with the player's control; until then
      // every pilot answers as in a mode without orders.
      replyOnce(sender, kCommNegative, kUrgent);
      break;
    case kCommStatusCheck: {
      const PoweredControl* other = poweredControlOf(sender);
      if (sender == nullptr) break;
      if (other != nullptr && other->status != 0) {
        replyOnce(sender, kCommAcknowledge, kUrgent);
        silent = 1;
      } else {
        replyOnce(sender, kCommNegative, kUrgent);
      }
      break;
    }
    case kCommSpeakAgain:
      if (sender == nullptr) break;
      replyOnce(sender, kCommAcknowledge, kUrgent);
      silent = 0;
      break;
    default:
      break;
  }
}

// --- script words -----------------------------------------------------------

bool FighterControl::doCmd(const CommandWord* word) {
  switch (*word) {
    case kAttackEnemies:
      // The first call only starts the count and answers false. Later calls answer true once no
      // target has been listed for longer than kIdleSeconds; a rebuild that finds one sets
      // idleCount back to 0 and so prolongs the wait.
      if (attackEnemiesRunning == 0) {
        idleCount = 0;
        attackEnemiesRunning = 1;
        return false;
      }
      return float(idleCount) * kRebuildPeriod > kIdleSeconds;
    case kIgnoreCollisions:
      ignoreCollisions = operand(word, 1) != 0 ? 1 : 0;
      return true;
    case kAttackMines:
      // Takes no operand, so the script can only switch this on; turnOnPlayer switches it off
      // again.
      attackMines = 1;
      return true;
    case kAttackNothing:
      attackNothing = operand(word, 1) != 0 ? 1 : 0;
      return true;
    case kReplenish:
      if (Ship* ship = shipOf(owner)) ship->replenishMissilesAndFuel();
      return true;
    case kReplenishMissilesAndFuelObj: {
      Object* object = ObjectRegistry::findByNumber(operand(word, 1));
      if (object == nullptr) {
        Fatal(
            "DB: FighterControl::doCmd (%s) - AI_ReplenishMissilesAndFuelObj "
            "was passed a non-existing object",
            ownerName());
        // Should the fatal report return, the word counts as done, so the script does not stay on
        // it.
        return true;
      }
      if (Ship* ship = shipOf(object)) ship->replenishMissilesAndFuel();
      return true;
    }
    default:
      return PoweredControl::doCmd(word);
  }
}

void FighterControl::resetWait() {
  PoweredControl::resetWait();
  // Without this the next attack order would be taken for one in progress and could end at once on
  // the old idle count.
  attackEnemiesRunning = 0;
}

// --- helpers ----------------------------------------------------------------

bool FighterControl::wingLeader() const { return Formation::isWingLeader(owner); }

// Wing id 0 means no wing and counts as size 0, without asking Formation about it.
int32_t FighterControl::wingSize() const { return getWingId() != 0 ? Formation::getWingSize(getWingId()) : 0; }

// False when either side is missing or is not a space object, so a false answer does not mean
// friendly. friendlyToOwner follows the same rule.
bool FighterControl::hostileToOwner(Object* object) const {
  SpaceObject* other = object != nullptr ? SpaceObject::from(object) : nullptr;
  SpaceObject* self = owner != nullptr ? SpaceObject::from(owner) : nullptr;
  return other != nullptr && self != nullptr && isHostile(other, self);
}

bool FighterControl::friendlyToOwner(Object* object) const {
  SpaceObject* other = object != nullptr ? SpaceObject::from(object) : nullptr;
  SpaceObject* self = owner != nullptr ? SpaceObject::from(owner) : nullptr;
  return other != nullptr && self != nullptr && isFriendly(other, self);
}
