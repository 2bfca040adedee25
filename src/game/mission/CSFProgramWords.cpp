// The SF_ command set of CSFProgram, in three groups: the words about
// objects, the words about the flight, and the objective words.
#include <algorithm>
#include <cmath>

#include "engine/engine/ControlMessageQueue.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/FloatToInt.h"
#include "engine/graphics/ObjectList.h"
#include "engine/graphics/Vector.h"
#include "game/flight/CProgramCamera.h"
#include "game/flight/CSpaceflight.h"
#include "game/flight/CapitalShip.h"
#include "game/flight/Cargo.h"
#include "game/flight/Control.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/Formation.h"
#include "game/flight/GunSystem.h"
#include "game/flight/Missile.h"
#include "game/flight/MissileSystem.h"
#include "game/flight/ObjectRegistry.h"
#include "game/flight/PlayerControl.h"
#include "game/flight/Ship.h"
#include "game/flight/SpaceControl.h"
#include "game/flight/SpaceObject.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/mission/CSFProgram.h"
#include "game/mission/CampaignHooks.h"
#include "game/mission/StatisticsTracker.h"

namespace {

// The first two are list numbers for SpaceflightWorld::getList; the third is compared with a
// missile's type index.
constexpr int32_t kMineList = 0;
constexpr int32_t kScriptCameraList = 7;
constexpr int32_t kMineMissileType = 0;

// Messages carry a float, so the script's integer is reduced to 1 or 0. A negative flag counts as
// set.
float flagToValue(int32_t flag) { return flag != 0 ? 1.0f : 0.0f; }

// Sends a message through the input queue of the object's control. An object without a control or
// queue, or a null object, gets nothing and no report is made, so the word that posted still
// counts as done.
void post(Object* object, int32_t message, float value) {
  Control* control = object != nullptr ? object->getControl() : nullptr;
  if (control != nullptr && control->getInputQueue() != nullptr) {
    control->getInputQueue()->event(message, value, intptr_t(0));
  }
}

// World position, not the local one. A null object yields the zero vector, so a program without an
// owner reads 0 for its coordinates.
Vector positionOf(const Object* object) {
  Vector position = Vector::zero;
  if (object != nullptr) object->getWorld().getPosition(position);
  return position;
}

// Objects that are not space objects have no hit points and read 0; a destroy word then sends a
// damage of 1.
float hitPointsOf(Object* object) {
  const SpaceObject* space = object != nullptr ? SpaceObject::from(object) : nullptr;
  return space != nullptr ? space->hitPoints : 0.0f;
}

// The length of the velocity vector, so the direction is lost: (3, 4, 0) gives 5.
float speedOf(Object* object) {
  const SpaceObject* space = object != nullptr ? SpaceObject::from(object) : nullptr;
  return space != nullptr ? std::sqrt(space->getVelocity().lengthSquared()) : 0.0f;
}

// Both objects there and active, their distance strictly between the two
// bounds (as squares).
bool withinRange(const Object* a, const Object* b, int32_t low, int32_t high) {
  // Null is accepted because the range words pass registry lookups straight in; for them a missing
  // object is an answer of 0 and not a fatal report.
  if (a == nullptr || b == nullptr || !a->isActive() || !b->isActive()) return false;
  // Vector::distance yields the squared distance. It is compared with squares here, and callers
  // that want the length take the root themselves.
  const float squared = Vector::distance(positionOf(a), positionOf(b));
  // The bounds become floats before they are squared, since an int32_t square overflows above
  // 46340. With bounds 100 and 500, a distance of 300 passes as 10000 < 90000 < 250000, while
  // exactly 500 fails.
  const float lowF = float(low);
  const float highF = float(high);
  return lowF * lowF < squared && squared < highF * highF;
}

// The type asked of asType must match the class in the cast. An object that is no cargo gives null
// there and so reads 0.
int32_t identifiedFlag(Object* object) {
  const auto* cargo = object != nullptr ? static_cast<Cargo*>(object->asType(OBJECT_CARGO)) : nullptr;
  return cargo != nullptr && cargo->isCollected() ? 1 : 0;
}

// Counts for capital ships only; another kind of object, or none, has 0 parts in any category.
int32_t componentCount(Object* object, int32_t category) {
  const auto* ship = object != nullptr ? static_cast<CapitalShip*>(object->asType(OBJECT_CAPITAL_SHIP)) : nullptr;
  return ship != nullptr ? ship->countComponents(category) : 0;
}

// The index comes from a script, so it must pass this test before it reaches getFlag or setFlag.
bool validFlag(int32_t index) { return index >= 0 && index < SpaceObject::kFlagCount; }

}  // namespace

// Words about the owner or a numbered object. word[0] is the command and the operands start at
// word[1]. Answers are left in result, where the script finds them; a word that returns kDone
// without assigning it leaves the previous answer standing.
CSFProgram::Outcome CSFProgram::executeObjectCommand(const CommandWord* word) {
  switch (*word) {
    case kActivateSelf:
    case kDeactivateSelf:
      post(owner, *word == kActivateSelf ? SpaceObject::kMessageWakeUp : SpaceObject::kMessageSleep,
           flagToValue(value(word, 1)));
      return Outcome::kDone;
    case kActivateObject:
    case kDeactivateObject: {
      const bool wake = *word == kActivateObject;
      Object* object =
          requireObject(word, 1,
                        wake ? "DB : CSFProgram::process (%s) - tried to activate a non-existing object"
                             : "DB : CSFProgram::process (%s) - tried to deactivate a non-existing object");
      // A fatal report may return, so the failure has to be passed up. process turns kFailed into
      // fail(), which stops the program.
      if (object == nullptr) return Outcome::kFailed;
      post(object, wake ? SpaceObject::kMessageWakeUp : SpaceObject::kMessageSleep, flagToValue(value(word, 2)));
      return Outcome::kDone;
    }
    case kDestroySelf:
      // The damage is one more than the hit points at the moment of posting: an object with 40 is
      // sent 41. The hit points themselves are not changed here; that is left to whoever handles
      // the message.
      post(owner, SpaceObject::kMessageDamage, hitPointsOf(owner) + 1.0f);
      return Outcome::kDone;
    case kDestroyObject: {
      Object* object = requireObject(word, 1, "DB : CSFProgram::process (%s) - tried to destroy a non-existing object");
      // The order matters: requireActive dereferences the object, and the short circuit keeps a
      // missing one away from it. The same pattern guards the other words that need an active
      // object.
      if (object == nullptr ||
          !requireActive(
              object,
              "DB : CSFProgram::process (%s) - tried to destroy inactive object %s. Do we want to allow this?")) {
        return Outcome::kFailed;
      }
      post(object, SpaceObject::kMessageDamage, hitPointsOf(object) + 1.0f);
      return Outcome::kDone;
    }
    case kIsActive: {
      Object* object = requireObject(
          word, 1, "DB : CSFProgram::process (%s) - tried to check active status on a non-existing object");
      if (object == nullptr) return Outcome::kFailed;
      result = object->isActive() ? 1 : 0;
      return Outcome::kDone;
    }
    case kObjectState: {
      // Looked up directly and not through requireObject, so a script can test with this word
      // whether an object exists before it uses a word that would report a missing one fatally.
      const Object* object = ObjectRegistry::findByNumber(value(word, 1));
      result = object == nullptr ? 0 : object->isActive() ? 2 : 1;
      return Outcome::kDone;
    }
    case kGetX:
    case kGetY:
    case kGetZ: {
      const Vector position = positionOf(owner);
      // The fraction is dropped toward zero, so a coordinate of -12.7 reads -12.
      result = floatToInt(*word == kGetX ? position.x : *word == kGetY ? position.y : position.z);
      return Outcome::kDone;
    }
    case kGetXObj:
    case kGetYObj:
    case kGetZObj: {
      const Object* object =
          requireObject(word, 1,
                        *word == kGetXObj   ? "DB : CSFProgram::process (%s) - SF_GetXObj non-existing object"
                        : *word == kGetYObj ? "DB : CSFProgram::process (%s) - SF_GetYObj non-existing object"
                                            : "DB : CSFProgram::process (%s) - SF_GetZObj non-existing object");
      if (object == nullptr) return Outcome::kFailed;
      const Vector position = positionOf(object);
      result = floatToInt(*word == kGetXObj ? position.x : *word == kGetYObj ? position.y : position.z);
      return Outcome::kDone;
    }
    case kGetDistance: {
      const Object* object =
          requireObject(word, 1, "DB : CSFProgram::process (%s) - tried to get distance to a non-existing object");
      if (object == nullptr) return Outcome::kFailed;
      // The root turns the squared distance into a length before truncation: a squared distance of
      // 90000 answers 300.
      result = floatToInt(std::sqrt(Vector::distance(positionOf(owner), positionOf(object))));
      return Outcome::kDone;
    }
    case kWithinRangeObj:
      // The two objects are interchangeable in the test, so it does not matter that the owner
      // comes second. An owner that is null or inactive gives 0.
      result = withinRange(ObjectRegistry::findByNumber(value(word, 1)), owner, value(word, 2), value(word, 3)) ? 1 : 0;
      return Outcome::kDone;
    case kWithinRangeObjObj:
      result = withinRange(ObjectRegistry::findByNumber(value(word, 1)), ObjectRegistry::findByNumber(value(word, 2)),
                           value(word, 3), value(word, 4))
                   ? 1
                   : 0;
      return Outcome::kDone;
    case kGetVelocity:
      // Without an owner there is nothing to check or name in a report; result keeps its former
      // value. The radius and hit point words do the same.
      if (owner == nullptr) return Outcome::kDone;
      if (!requireActive(owner, "DB : CSFProgram::process (%s) - tried to get velocity of inactive object %s")) {
        return Outcome::kFailed;
      }
      result = floatToInt(speedOf(owner));
      return Outcome::kDone;
    case kGetVelocityObject: {
      Object* object =
          requireObject(word, 1, "DB : CSFProgram::process (%s) - tried to get velocity of a non-existing object");
      if (object == nullptr ||
          !requireActive(object, "DB : CSFProgram::process (%s) - tried to get velocity of inactive object %s")) {
        return Outcome::kFailed;
      }
      result = floatToInt(speedOf(object));
      return Outcome::kDone;
    }
    case kGetRadius:
      if (owner != nullptr) result = floatToInt(owner->getRadius());
      return Outcome::kDone;
    case kGetRadiusObject: {
      const Object* object =
          requireObject(word, 1, "DB : CSFProgram::process (%s) - SF_GetRadiusObject non-existing object");
      if (object == nullptr) return Outcome::kFailed;
      result = floatToInt(object->getRadius());
      return Outcome::kDone;
    }
    case kGetHitPoints:
      // A maximum of 0 would divide by zero; such an object reads 0.
      if (owner != nullptr) {
        // With 45 of 60 hit points the answer is 75. The clamp is needed because kSetHitPoints can
        // store more than the maximum: 90 of 60 would be 150 and is reported as 100.
        result = owner->maxHitPoints > 0.0f
                     ? floatToInt(std::clamp(owner->hitPoints / owner->maxHitPoints * 100.0f, 0.0f, 100.0f))
                     : 0;
      }
      return Outcome::kDone;
    case kSetHitPoints:
    case kAddHitPoints:
    case kSubHitPoints: {
      if (owner == nullptr) return Outcome::kDone;
      // The operand is a percentage of the maximum, not of the present hit points. With a maximum
      // of 200, an operand of 25 makes a share of 50, whether it is set, added or subtracted.
      const float share = owner->maxHitPoints * float(value(word, 1)) * 0.01f;
      if (*word == kSetHitPoints) {
        // Stored without a clamp: 150 percent of a maximum of 200 leaves 300 hit points. A later
        // add or subtract brings the value back into range.
        owner->hitPoints = share;
      } else {
        const float changed = *word == kAddHitPoints ? owner->hitPoints + share : owner->hitPoints - share;
        // With a maximum of 200, adding 50 to 180 stops at 200 and taking 50 from 30 stops at 0.
        // The inner max keeps the upper bound from falling below 0, since std::clamp is undefined
        // when its bounds are reversed.
        owner->hitPoints = std::clamp(changed, 0.0f, std::max(owner->maxHitPoints, 0.0f));
      }
      return Outcome::kDone;
    }
    // The word is recognised only to be refused: it stops the program here and is not handed on to
    // the control.
    case kSetShipDamage:
      Fatal("SF_SetShipDamage is not supported. Tell qelvaro to fix it.");
      return Outcome::kFailed;
    case kGetObjectFlag:
    case kSetObjectFlag: {
      const int32_t index = value(word, 1);
      // Tested before the owner, so a bad index is reported even in a program that has no owner.
      if (!validFlag(index)) {
        Fatal("DB : CSFProgram::process (%s) - %s: object flag %d does not exist", ownerName(),
              *word == kGetObjectFlag ? "SF_GetObjectFlag" : "SF_SetObjectFlag", int(index));
        return Outcome::kFailed;
      }
      if (owner == nullptr) return Outcome::kDone;
      // Flag 3 is the side (a sector's scripts set their ships' sides so).
      if (*word == kGetObjectFlag) {
        result = owner->getFlag(index);
      } else {
        owner->setFlag(index, value(word, 2));
      }
      return Outcome::kDone;
    }
    case kSetObjectFlagObj: {
      SpaceObject* object = SpaceObject::from(ObjectRegistry::findByNumber(value(word, 1)));
      if (object == nullptr) return Outcome::kDone;
      // The index is read only once the object is found. A bad index aimed at a missing object
      // therefore passes without a report, unlike in the owner's own flag words.
      const int32_t index = value(word, 2);
      if (!validFlag(index)) {
        Fatal("DB : CSFProgram::process (%s) - object flag %d of %s does not exist", ownerName(), int(index),
              object->getName() != nullptr ? object->getName() : "(null)");
        return Outcome::kFailed;
      }
      object->setFlag(index, value(word, 3));
      return Outcome::kDone;
    }
    case kIsIdentified:
      result = identifiedFlag(owner);
      return Outcome::kDone;
    case kIsIdentifiedObj: {
      Object* object = requireObject(
          word, 1, "DB : CSFProgram::process (%s) - tried to get identified status of a non-existing object");
      if (object == nullptr ||
          !requireActive(object,
                         "DB : CSFProgram::process (%s) - tried to get identified status of inactive object %s")) {
        return Outcome::kFailed;
      }
      result = identifiedFlag(object);
      return Outcome::kDone;
    }
    case kGetNumComponentParts:
      result = componentCount(owner, value(word, 1));
      return Outcome::kDone;
    case kGetNumComponentPartsObj: {
      Object* object =
          requireObject(word, 1, "DB : CSFProgram::process (%s) - SF_GetNumComponentPartsObj non-existing object");
      if (object == nullptr) return Outcome::kFailed;
      // The object takes the first operand here, so the category moves to the second.
      result = componentCount(object, value(word, 2));
      return Outcome::kDone;
    }
    case kAmIWingLeader:
      // Formation is asked only about powered objects. A script that uses the word on anything
      // else is stopped instead of getting 0.
      if (owner == nullptr || owner->asType(OBJECT_POWERED) == nullptr) {
        Fatal("SF_AmIWingLeader called on object which is not a PoweredObject.  %s\n", ownerName());
        return Outcome::kFailed;
      }
      result = Formation::isWingLeader(owner) ? 1 : 0;
      return Outcome::kDone;
    case kNumBulletsLeft: {
      auto* ship = owner != nullptr ? static_cast<Ship*>(owner->asType(OBJECT_SHIP)) : nullptr;
      if (ship == nullptr) {
        Fatal("SF_NumBulletsLeft:  attempted to use on a non-fighter. [%s]\n", ownerName());
        return Outcome::kFailed;
      }
      auto* guns = static_cast<GunSystem*>(ship->getSystem(SYSTEM_GUNS));
      const int32_t bulletType = value(word, 1);
      // A ship without guns, or without this bullet type, simply has none left. The test also
      // ensures that the selection below is made only for a type the ship has.
      if (guns == nullptr || !guns->hasBulletType(bulletType)) {
        result = 0;
        return Outcome::kDone;
      }
      // The ammunition can be read only for the selected gun, so the type is selected for the
      // moment and the former one put back. Without the last step a mere question from a script
      // would change the ship's weapon.
      const int32_t remembered = guns->getSelectedBulletType();
      guns->selectGunType(bulletType);
      result = guns->getSelectedGunAmmo();
      guns->selectGunType(remembered);
      return Outcome::kDone;
    }
    case kNumMissilesLeft: {
      auto* ship = owner != nullptr ? static_cast<Ship*>(owner->asType(OBJECT_SHIP)) : nullptr;
      if (ship == nullptr) {
        Fatal("SF_NumMissilesLeft:  attempted to use on a non-fighter. [%s]\n", ownerName());
        return Outcome::kFailed;
      }
      // Read without selecting: a selection would make a new targeting
      // missile and drop the lock of the selected type.
      const MissileSystem* missiles = MissileSystem::of(ship);
      const int32_t missileType = value(word, 1);
      // The type must be present before its stock is read; a ship without a missile system or
      // without that type answers 0.
      result = missiles != nullptr && missiles->isPresent(missileType) ? missiles->getRemaining(missileType) : 0;
      return Outcome::kDone;
    }
    case kGetMinMinesAroundObj: {
      const Object* centre = requireObject(
          word, 1, "DB: CSFProgram::process (%s) - SF_GetMinMinesAroundObj was passed a non-existing object");
      if (centre == nullptr) return Outcome::kFailed;
      const float radius = float(value(word, 2));
      const Vector at = positionOf(centre);
      int32_t mines = 0;
      // Without the list there are no mines to count and the answer is 0.
      if (const ObjectList* objects = SpaceflightWorld::getList(kMineList)) {
        for (int32_t i = 0; i < objects->getCount(); ++i) {
          Object* object = objects->get(i);
          // The type test must come before the cast to Missile below, as the list may hold other
          // objects or empty entries.
          if (object == nullptr || object->getObjectType() != OBJECT_MISSILE) continue;
          if (static_cast<Missile*>(object)->getTypeIndex() != kMineMissileType) continue;
          // Both sides are squares, so no root is needed per mine. With a radius of 200 a mine
          // counts below 40000; one at exactly 200 does not, and a radius of 0 finds none. If the
          // centre is itself a mine in this list, it counts too, at distance 0.
          if (Vector::distance(positionOf(object), at) < radius * radius) ++mines;
        }
      }
      result = mines;
      return Outcome::kDone;
    }
    case kGetKiller: {
      // Without an owner or a space control the answer is 0.
      const SpaceControl* control = owner != nullptr ? owner->getSpaceControl() : nullptr;
      result = control != nullptr ? control->getKiller() : 0;
      return Outcome::kDone;
    }
    case kSetPosition:
      if (owner != nullptr) {
        Xform& local = owner->localTransform();
        // Elements 3, 7 and 11 are the translation, the last column of three rows of four; the
        // rotation in the other elements is left alone.
        local.m[3] = float(value(word, 1));
        local.m[7] = float(value(word, 2));
        local.m[11] = float(value(word, 3));
        // The position words read the world transform, so without this update a kGetX right after
        // the move would still answer the old place.
        owner->updateWorldTransform();
      }
      return Outcome::kDone;
    case kSetSphere:
      if (owner != nullptr) {
        // The index is stored before the message is posted, so whoever handles the message finds
        // the new sphere already in place.
        owner->sphereIndex = value(word, 1);
        post(owner, SpaceObject::kMessageReturnToSphere, 1.0f);
      }
      return Outcome::kDone;
    default:
      // No operand has been read at this point, so the word can go on to the next group untouched.
      return Outcome::kNotMine;
  }
}

// Words about the flight as a whole: views, landings, the mission result, the autopilot and the
// player's record. Most work through static functions and use the owner only for its name in
// reports.
CSFProgram::Outcome CSFProgram::executeFlightCommand(const CommandWord* word) {
  switch (*word) {
    case kSetPlayerNav: {
      const int32_t nav = value(word, 1);
      // The lookup serves as the range check. It must precede setCurrentSphere so that a nav
      // number without a sphere is not made the current one.
      if (SpaceflightWorld::getSphere(nav) == nullptr) {
        Fatal("DB : CSFProgram::process (%s) - SF_SetPlayerNav: nav %d does not exist", ownerName(), int(nav));
        return Outcome::kFailed;
      }
      SpaceflightWorld::setCurrentSphere(nav);
      return Outcome::kDone;
    }
    case kSetActiveCamera: {
      const ObjectList* cameras = SpaceflightWorld::getList(kScriptCameraList);
      for (int32_t i = 0; cameras != nullptr && i < cameras->getCount(); ++i) {
        // Entries that are no program cameras come out null and are skipped.
        auto* camera = dynamic_cast<CProgramCamera*>(cameras->get(i));
        if (camera == nullptr || camera->getCameraId() != value(word, 1)) continue;
        // The old views are switched off only after a match, so an unknown id leaves the picture
        // as it is. They go off before the camera comes on, and the first camera with the id ends
        // the search.
        CSpaceflight::deactivateViews();
        camera->activate();
        break;
      }
      return Outcome::kDone;
    }
    case kPlayerSwitchToCam: {
      // The target is the second operand and the view the first. The target is tested first, so
      // when both are wrong its report is the one that appears.
      Object* target =
          requireObject(word, 2, "DB : CSFProgram::process (%s) - SF_PlayerSwitchToCam target does not exist");
      if (target == nullptr ||
          !requireActive(target, "DB : CSFProgram::process (%s) - SF_PlayerSwitchToCam target %s is not alive")) {
        return Outcome::kFailed;
      }
      const int32_t view = value(word, 1);
      // The view number comes from the script and is bounded before switchView gets it; kViewCount
      // itself is already too high.
      if (view < 0 || view >= CSpaceflight::kViewCount) {
        Fatal("DB : CSFProgram::process (%s) - SF_PlayerSwitchToCam: view %d does not exist", ownerName(), int(view));
        return Outcome::kFailed;
      }
      CSpaceflight::switchView(view, target);
      return Outcome::kDone;
    }
    case kExitLand:
    case kExitLandObj: {
      // A named lander shifts the operands by one. kExitLand has the carrier at 1 and the last
      // operand at 2; kExitLandObj has the lander at 1, the carrier at 2 and the last operand at
      // 3.
      const bool named = *word == kExitLandObj;
      Object* lander = owner;
      if (named) {
        lander =
            requireObject(word, 1, "DB : CSFProgram::process (%s) - CMD_SF_ExitLand was passed a non-existing object");
        if (lander == nullptr ||
            !requireActive(lander,
                           "DB : CSFProgram::process (%s) - CMD_SF_ExitLand was passed an inactive object %s")) {
          return Outcome::kFailed;
        }
      }
      // Checked even when the gate is shut, so a wrong carrier is reported whether or not a
      // landing could start.
      Object* carrier = requireObject(
          word, named ? 2 : 1, "DB : CSFProgram::process (%s) - CMD_SF_ExitLand was passed a non-existing object");
      if (carrier == nullptr ||
          !requireActive(carrier, "DB : CSFProgram::process (%s) - CMD_SF_ExitLand was passed an inactive object %s")) {
        return Outcome::kFailed;
      }
      // land tests the gate again; asking here as well avoids the double operand read while no
      // landing can start. A shut gate is no fault and the script goes on.
      if (landingGateOpen()) {
        // The last operand's value is itself an operand: the one that holds
        // the landing's value.
        land(lander, carrier, getInt32FlagValueFromCrc(ScriptOperand(value(word, named ? 3 : 2))));
      }
      return Outcome::kDone;
    }
    case kExit:
      // The flight screen sees the flag in its next update and ends the
      // flight; the mission then goes on with its program.
      CSpaceflight::stopFlight();
      // The word is done but the program is not stopped, so process goes on with the script's next
      // word in the same turn.
      return Outcome::kDone;
    case kSetMissionSuccess:
      // Only the result is set here. A script that also wants the flight to end must run kExit.
      StatisticsTracker::setMissionResult(StatisticsTracker::kResultSuccess);
      return Outcome::kDone;
    case kSetMissionFailure:
      StatisticsTracker::setMissionResult(StatisticsTracker::kResultFailure);
      return Outcome::kDone;
    case kAutopilotResumeNormal:
      CSpaceflight::setAutopilotMode(CSpaceflight::kAutopilotNormal);
      return Outcome::kDone;
    case kAutopilotEnable:
      CSpaceflight::setAutopilotMode(CSpaceflight::kAutopilotAlways);
      return Outcome::kDone;
    case kAutopilotDisable:
      CSpaceflight::setAutopilotMode(CSpaceflight::kAutopilotRefused);
      return Outcome::kDone;
    case kDeathMovieQueueAdd: {
      const int32_t movie = value(word, 1);
      // The hook is optional: when none is set the word is accepted and has no effect.
      if (CampaignHooks::services().deathMovieQueueAdd != nullptr) CampaignHooks::services().deathMovieQueueAdd(movie);
      return Outcome::kDone;
    }
    case kDeathMovieQueueClear:
      if (CampaignHooks::services().deathMovieQueueClear != nullptr) CampaignHooks::services().deathMovieQueueClear();
      return Outcome::kDone;
    case kTestPlayerShotAlignmentFlag: {
      const int32_t side = value(word, 1);
      // Tested before the player's control is looked up, so a bad side is fatal even in a flight
      // without a player.
      if (side < 0 || side >= PlayerControl::kSideCount) {
        Fatal("DB : CSFProgram::process (%s) - SF_TestPlayerShotAlignmentFlag: side %d does not exist", ownerName(),
              int(side));
        return Outcome::kFailed;
      }
      const PlayerControl* control = playerControl();
      result = control != nullptr ? control->getHitsOnSide(side) : 0;
      return Outcome::kDone;
    }
    case kClearPlayerShotAlignment:
      // Does nothing without a player control, as there are no hits to clear.
      if (PlayerControl* control = playerControl()) control->clearHitsPerSide();
      return Outcome::kDone;
    case kIsPlayerTraitor: {
      const PlayerControl* control = playerControl();
      // Without a player control the answer is 0. That does not mean a landing may start, since
      // landingGateOpen refuses in the same situation.
      result = control != nullptr && control->isTraitor() ? 1 : 0;
      return Outcome::kDone;
    }
    // Taken here so that the word does not reach the control. Its operand is not even evaluated.
    case kConsumeOne:
      return Outcome::kDone;
    default:
      return Outcome::kNotMine;
  }
}

// Works in two passes. The first switch only sorts out foreign words; the second calls the tracker
// and notes the word's name for the one report at the end. A new objective word must be entered in
// both switches.
CSFProgram::Outcome CSFProgram::executeObjectiveCommand(const CommandWord* word) {
  using namespace StatisticsTracker;
  switch (*word) {
    case kObjectiveEnable:
    case kObjectiveDisable:
    case kObjectiveSetComplete:
    case kObjectiveSetFailure:
    case kObjectiveSetTotal:
    case kObjectiveIncrementTotal:
    case kObjectiveDecrementTotal:
    case kObjectiveSetTotalNeededForSuccess:
    case kObjectiveIncrementTotalNeededForSuccess:
    case kObjectiveDecrementTotalNeededForSuccess:
    case kObjectiveIncrementCount:
    case kObjectiveDecrementCount:
      break;
    default:
      return Outcome::kNotMine;
  }
  const char* name = nullptr;
  bool known = true;
  // Read only after the first switch, because a word of another set may have no operand at this
  // place.
  const int32_t objective = value(word, 1);
  switch (*word) {
    case kObjectiveEnable:
      // The comma joins two assignments: the name for the report, and the tracker's answer whether
      // the objective exists.
      name = "SF_ObjectiveEnable", known = objectiveEnable(objective);
      break;
    case kObjectiveDisable:
      name = "SF_ObjectiveDisable", known = objectiveDisable(objective);
      break;
    case kObjectiveSetComplete:
      name = "SF_ObjectiveSetComplete", known = objectiveSetComplete(objective);
      break;
    case kObjectiveSetFailure:
      name = "SF_ObjectiveSetFailure", known = objectiveSetFailure(objective);
      break;
    case kObjectiveSetTotal:
      // This word and kObjectiveSetTotalNeededForSuccess take a second operand, the new number;
      // the others need the objective alone.
      name = "SF_ObjectiveSetTotal", known = objectiveSetTotal(objective, value(word, 2));
      break;
    case kObjectiveIncrementTotal:
      name = "SF_ObjectiveIncrementTotal", known = objectiveIncrementTotal(objective);
      break;
    case kObjectiveDecrementTotal:
      name = "SF_ObjectiveDecrementTotal", known = objectiveDecrementTotal(objective);
      break;
    case kObjectiveSetTotalNeededForSuccess:
      name = "SF_ObjectiveSetTotalNeededForSuccess", known = objectiveSetNeeded(objective, value(word, 2));
      break;
    case kObjectiveIncrementTotalNeededForSuccess:
      name = "SF_ObjectiveIncrementTotalNeededForSuccess", known = objectiveIncrementNeeded(objective);
      break;
    case kObjectiveDecrementTotalNeededForSuccess:
      name = "SF_ObjectiveDecrementTotalNeededForSuccess", known = objectiveDecrementNeeded(objective);
      break;
    case kObjectiveIncrementCount:
      name = "SF_ObjectiveIncrementCount", known = objectiveIncrementCount(objective);
      break;
    case kObjectiveDecrementCount:
      name = "SF_ObjectiveDecrementCount", known = objectiveDecrementCount(objective);
      break;
    default:
      // The first switch has let through just the words handled above. A word added there but not
      // here would end up with the control.
      return Outcome::kNotMine;
  }
  if (known) return Outcome::kDone;
  // Each case has set name by now, so the report can tell which word was given the bad objective
  // number.
  Fatal("DB : CSFProgram::process (%s) - %s: objective %d does not exist", ownerName(), name, int(objective));
  return Outcome::kFailed;
}
