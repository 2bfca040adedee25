/*
 * Steers a large ship by a formation or idle order and turns hits, death and incoming comms into
 * radio messages. Unless the hold flag is set, each step fills one steering record and makes it
 * current before the base classes run. Hit handling reads the run of hits first and passes the hit
 * to the base class last. Leaving the wing also changes the steering, since the ship then has no
 * leader to follow and drops to the idle order.
 */
#include "game/flight/CapitalShipControl.h"

#include "engine/graphics/Object.h"
#include "engine/graphics/Vector.h"
#include "engine/graphics/Xform.h"
#include "game/flight/AIPriorityList.h"
#include "game/flight/AIRules.h"
#include "game/flight/CapitalShip.h"
#include "game/flight/FlightHooks.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/Formation.h"
#include "game/flight/SpaceObject.h"
#include "game/mission/MessageObject.h"

namespace {

constexpr int32_t kUpAxis = 1;

// Gives a local axis in world space by reading a matrix column; column 1 is m[1], m[5] and m[9].
Vector axisOf(const Object* object, int32_t column) {
  const Xform& w = object->getWorld();
  return Vector(w.m[column], w.m[4 + column], w.m[8 + column]);
}

}  // namespace

void CapitalShipControl::updateWingState() {
  // No target is looked for: a capital ship never hunts.
  aiMode = kWingFormation;
}

void CapitalShipControl::process() {
  updateWingState();
  if (hold != 0) {
    PoweredControl::process();
    return;
  }
  // The call to flyFormation stands last because it also writes and selects the formation order;
  // the earlier tests must pass before it may do so.
  const bool follows = owner != nullptr && owner->isActive() && aiMode == kWingFormation &&
                       !Formation::isWingLeader(owner) && flyFormation();
  if (!follows) {
    getSteering(kIdleSteering).aimPoint = Vector::zero;
    setCurrentSteering(kIdleSteering);
  }
  SpaceControl::process();
  PoweredControl::process();
}

bool CapitalShipControl::flyFormation() {
  const uint32_t wing = getWingId();
  // No wing, or a wing whose namesake has not joined: no leader pose to
  // hold a slot in.
  Object* leader = wing != 0 ? Formation::getWingLeader(wing) : nullptr;
  if (leader == nullptr || leader == owner) return false;
  // A ship taken out of a wing keeps its old wing id until it joins another
  // (Formation::removeFromWing): asking that wing for its slot is fatal.
  bool member = false;
  for (int32_t i = 1; i < Formation::getWingSize(wing) && !member; ++i) member = Formation::getWingMember(wing, i) == owner;
  if (!member) return false;
  Vector aim;
  Vector slot;
  if (!Formation::getSlotPoints(wing, owner, aim, slot)) return false;
  const Xform& frame = leader->getWorld();
  const Xform& own = owner->getWorld();
  SteeringRecord& r = getSteering(kFormationSteering);
  Vector world;
  frame.transformPoint(slot, world);
  // The slot is given in the leader's frame, so it goes through world space into this ship's frame
  // and ends up as an offset from the ship.
  own.inverseTransformPoint(world, r.rangeVector);
  SpaceObject* leaderBody = SpaceObject::from(leader);
  // A velocity has no position, so it is only rotated. A leader that is not a SpaceObject counts
  // as standing still.
  own.inverseRotateVector(leaderBody != nullptr ? leaderBody->getVelocity() : Vector::zero, r.velocity);
  frame.transformPoint(aim, world);
  own.inverseTransformPoint(world, r.aimPoint);
  r.direct = 0;
  // Unlike the range, velocity and aim point, this vector stays in world axes.
  r.up = axisOf(leader, kUpAxis);
  setCurrentSteering(kFormationSteering);
  return true;
}

void CapitalShipControl::onHitBy(SpaceObject* shooter) {
  if (shooter != nullptr && owner != nullptr) {
    const int32_t hits = getRepeatedHits();
    SpaceObject* self = SpaceObject::from(owner);
    const bool last = lastShooterObject() == shooter;
    if (self != nullptr && isFriendly(shooter, self)) {
      if (last && hits == kSecondWarningHits) queueMessage(shooter, kCommFriendlyHitAgain, kUrgentPriority);
      if (last && hits > kTurnOnPlayerHits && shooter == FlightHooks::playerShip()) turnOnPlayer();
      if (last && hits == kFirstWarningHits) queueMessage(shooter, kCommFriendlyHit, kUrgentPriority);
    } else if (last && hits > kHostileHits && shooter->getObjectType() == OBJECT_SHIP) {
      const AIPriorityList* threats = getThreatList();
      const int32_t aiming = threats != nullptr ? threats->getCount() : 0;
      // With three objects aiming, counts 4 to 14 each call for help, 15 stays quiet and 16 calls
      // again. With two or fewer, only a count of 5 gets an answer, the under-fire comm.
      if (aiming > kHelpThreats && hits % kHelpSkip != 0) {
        const bool toss = aiRandom(2) == 0;
        // The wingman call needs a won toss and a wing led by this ship. Otherwise the general
        // call goes out, and only that one sets wantsHelp.
        if (toss && Formation::isWingLeader(owner) && Formation::getWingSize(getWingId()) != 0) {
          sendComm(kCommWingmanHelp, kChatter);
        } else {
          sendComm(kCommHelp, kChatter);
          wantsHelp = 1;
        }
      } else if (hits == kUnderFireHits) {
        sendComm(kCommUnderFire, kUrgentPriority);
      }
    }
  }
  SpaceControl::onHitBy(shooter);
}

void CapitalShipControl::turnOnPlayer() {
  sendComm(kCommTurnOnPlayer, kUrgentPriority);
  status = 1;
  markTurnedOnPlayer();
  leaveWing();
  silent = 1;
}

void CapitalShipControl::leaveWing() {
  Formation::removeFromWing(getWingId(), owner);
  // Removal alone leaves the old wing id in place, so the ship must join again to be rid of it.
  Formation::addToWing(0, owner);
}

void CapitalShipControl::onDestroyed(SpaceObject* killer) {
  PoweredControl::onDestroyed(killer);
  sendComm(kCommDeath, kUrgentPriority);
  silent = 1;
}

int32_t CapitalShipControl::statusComm() const {
  if (owner == nullptr) return kCommFine;
  // The ship's status ids, 45 and 46, are the same numbers as the fine and damaged comms, so the
  // answer is sent unchanged. The two sets must stay equal.
  if (auto* ship = static_cast<CapitalShip*>(owner->asType(OBJECT_CAPITAL_SHIP))) return ship->getStatusId();
  // Another kind of owner (a script may put any powered ship under this
  // control) answers by the same rule.
  const SpaceObject* self = SpaceObject::from(owner);
  return self != nullptr && self->hitPoints < self->maxHitPoints ? kCommDamaged : kCommFine;
}

void CapitalShipControl::handleComm(MessageObject* message) {
  Object* sender = message != nullptr ? message->getSender() : nullptr;
  // A null message also gives a null sender, so this test returns before the category is read.
  if (sender == nullptr || message->category > kLastComm) return;
  switch (message->category) {
    case kCommStatusRequest:
      queueMessage(sender, statusComm(), kOwnPriority);
      break;
    // The ship leaves its wing and falls silent as in turnOnPlayer, but sends no comm of its own
    // and leaves the status byte alone.
    case kCommTurnOnPlayer:
      aiMode = kWingFormation;
      leaveWing();
      silent = 1;
      break;
    case kCommTaunt: {
      SpaceObject* from = SpaceObject::from(sender);
      SpaceObject* self = owner != nullptr ? SpaceObject::from(owner) : nullptr;
      if (aiRandom(10) >= kTauntChance && from != nullptr && self != nullptr && isHostile(from, self)) {
        queueMessage(sender, kCommTaunt, kOwnPriority);
        Object* player = FlightHooks::playerShip();
        // The player gets a copy of the taunt, unless the player is the sender, who already has
        // the reply, or is this ship.
        if (player != nullptr && player != owner && player != sender) queueMessage(player, kCommTaunt, kOwnPriority);
      }
      break;
    }
    default:
      break;
  }
}
