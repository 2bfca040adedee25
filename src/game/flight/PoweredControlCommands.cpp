// The AI_ command set of powered ships: PoweredControl::doCmd. Operands are
// script values and untrusted: object numbers that name nothing make the
// order words complete at once and the list words do nothing; missile and
// bullet types outside their tables fire nothing; a zero list priority adds
// nothing (the list would report it fatally).
#include "game/flight/PoweredControl.h"

#include "engine/engine/Reporters.h"
#include "game/flight/AIPriorityList.h"
#include "game/flight/Bullet.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/Formation.h"
#include "game/flight/GunSystem.h"
#include "game/flight/MissileSystem.h"
#include "game/flight/ObjectRegistry.h"
#include "game/flight/PoweredObject.h"
#include "game/flight/Ship.h"
#include "game/flight/TargetPriorityList.h"

namespace {

constexpr CommandWord kFaceObjRelWorld = 0x00474710;
constexpr CommandWord kFaceObjRange = 0x01aa4908;
constexpr CommandWord kResumeComms = 0x05dd9800;
constexpr CommandWord kAddToWing = 0x19640f04;
constexpr CommandWord kClearAttackList = 0x2887b000;
constexpr CommandWord kAddToDefendList = 0x2eab0508;
constexpr CommandWord kSetOffset = 0x2f9b960c;
constexpr CommandWord kGotoObjRelWorld = 0x51648110;
constexpr CommandWord kClearIgnoreList = 0x64e3b700;
constexpr CommandWord kRemoveFromDefendList = 0x683ba904;
constexpr CommandWord kEngageVorlBooster = 0x6f427000;
constexpr CommandWord kFireBullet = 0x7e75cd04;
constexpr CommandWord kClearDefendList = 0x810abb00;
constexpr CommandWord kFireMissile = 0x83596f04;
constexpr CommandWord kAddToAttackList = 0x87260e08;
constexpr CommandWord kRemoveFromWing = 0x8b4e5800;
constexpr CommandWord kRemoveFromIgnoreList = 0x8dd2a504;
constexpr CommandWord kFaceObjRelFrame = 0x8fc86a10;
constexpr CommandWord kSendSpecialComm = 0x90fc0708;
constexpr CommandWord kGotoObjRange = 0x98253e08;
constexpr CommandWord kSetThrottle = 0xa4145b04;
constexpr CommandWord kEngageTirrelBooster = 0xad4bc300;
constexpr CommandWord kSendComm = 0xad933f04;
constexpr CommandWord kSendSpecialCommFrom = 0xbaaab50c;
constexpr CommandWord kRemoveFromAttackList = 0xc1b6a204;
constexpr CommandWord kFaceObjRelFrameWorld = 0xc76c201c;
constexpr CommandWord kAddToIgnoreList = 0xcb420908;
constexpr CommandWord kDockTo = 0xcbc66714;
constexpr CommandWord kGotoObjRelFrameWorld = 0xcbd7841c;
constexpr CommandWord kGotoObjRelFrame = 0xdeebac10;
constexpr CommandWord kMuteComms = 0xe0e9b800;
constexpr CommandWord kDisengageVorlBooster = 0xe54c2700;

constexpr float kPercent = 0.01f;

PoweredObject* poweredOwner(Object* object) {
  return object != nullptr ? static_cast<PoweredObject*>(object->asType(OBJECT_POWERED)) : nullptr;
}

}  // namespace

Object* PoweredControl::objectOperand(const CommandWord* word, int32_t index) {
  return ObjectRegistry::findByNumber(operand(word, index));
}

int32_t PoweredControl::ownerShipType() const {
  Ship* ship = owner != nullptr ? static_cast<Ship*>(owner->asType(OBJECT_SHIP)) : nullptr;
  return ship != nullptr ? ship->typeIndex : -1;
}

bool PoweredControl::requireShipType(int32_t type, const char* message) {
  if (ownerShipType() == type) return true;
  Fatal(message, ownerName());
  return false;
}

bool PoweredControl::doCmd(const CommandWord* word) {
  const auto vectorAt = [&](int32_t first) {
    return Vector(float(operand(word, first)), float(operand(word, first + 1)), float(operand(word, first + 2)));
  };
  switch (*word) {
    case kFaceObjRelWorld:
      return faceObjRelWorld(objectOperand(word, 1), vectorAt(2));
    case kFaceObjRange:
      return faceObjRange(objectOperand(word, 1), float(operand(word, 2)));
    case kFaceObjRelFrame:
      return faceObjRelFrame(objectOperand(word, 1), vectorAt(2));
    case kFaceObjRelFrameWorld:
      return faceObjRelFrameWorld(objectOperand(word, 1), vectorAt(2), vectorAt(5));
    case kGotoObjRange:
      return gotoObjRange(objectOperand(word, 1), float(operand(word, 2)));
    case kGotoObjRelWorld:
      return gotoObjRelWorld(objectOperand(word, 1), vectorAt(2));
    case kGotoObjRelFrame:
      return gotoObjRelFrame(objectOperand(word, 1), vectorAt(2));
    case kGotoObjRelFrameWorld:
      return gotoObjRelFrameWorld(objectOperand(word, 1), vectorAt(2), vectorAt(5));
    case kDockTo:
      return dockTo(objectOperand(word, 1), operand(word, 2), float(operand(word, 3)), float(operand(word, 4)),
                    float(operand(word, 5)));

    case kResumeComms:
      setMuted(false);
      return true;
    case kMuteComms:
      setMuted(true);
      return true;
    case kSendComm:
      sendComm(operand(word, 1), kScriptCommPriority);
      return true;
    case kSendSpecialComm:
      sendSpecialComm(operand(word, 1), operand(word, 2));
      return true;
    case kSendSpecialCommFrom:
      sendSpecialCommFrom(operand(word, 1), operand(word, 2), operand(word, 3));
      return true;

    case kAddToWing: {
      const int32_t leader = operand(word, 1);
      Object* leaderObject = objectOperand(word, 1);
      if (!Formation::isWingLeader(leaderObject)) {
        Fatal("AI_AddToWing: CRC %x is not defined as a wing leader in %s's program.\n", unsigned(leader), ownerName());
        return true;
      }
      // The wing the leader leads (its id follows hand-overs).
      const auto* leaderControl = dynamic_cast<PoweredControl*>(leaderObject->getControl());
      const uint32_t wing =
          leaderControl != nullptr ? leaderControl->getWingId() : Formation::nameCrc(leaderObject);
      if (wing == getWingId()) return true;  // already flying in it
      Formation::removeFromWing(getWingId(), owner);
      Formation::addToWing(wing, owner);
      return true;
    }
    case kRemoveFromWing:
      if (getWingId() == 0) {
        Fatal("AI_RemoveFromWing: object not on a formation. [%s]", ownerName());
        return true;
      }
      Formation::removeFromWing(getWingId(), owner);
      Formation::addToWing(0, owner);
      return true;

    case kClearAttackList:
      if (getAttackList() != nullptr) getAttackList()->empty();
      return true;
    case kClearDefendList:
      if (getDefendList() != nullptr) getDefendList()->empty();
      return true;
    case kClearIgnoreList:
      if (getIgnoreList() != nullptr) getIgnoreList()->empty();
      return true;
    case kAddToAttackList:
      addToAttackList(objectOperand(word, 1), operand(word, 2));
      return true;
    case kAddToDefendList:
      addToDefendList(objectOperand(word, 1), operand(word, 2));
      return true;
    case kAddToIgnoreList:
      // The second operand is not read: the priority is always 1.
      addToIgnoreList(objectOperand(word, 1));
      return true;
    case kRemoveFromAttackList:
      if (getAttackList() != nullptr) getAttackList()->removeObject(objectOperand(word, 1));
      return true;
    case kRemoveFromDefendList:
      if (getDefendList() != nullptr) getDefendList()->removeObject(objectOperand(word, 1));
      return true;
    case kRemoveFromIgnoreList:
      if (getIgnoreList() != nullptr) getIgnoreList()->removeObject(objectOperand(word, 1));
      return true;

    case kSetOffset:
      offset = vectorAt(1);
      return true;
    case kSetThrottle:
      throttleToFraction(float(operand(word, 1)) * kPercent);
      return true;

    case kEngageVorlBooster:
      if (requireShipType(kVorlType, "Attempted to AI_EngageVorlBooster in a non-vorl.  [%s]\n")) {
        post(kMessageBoosterOn, 1.0f);
      }
      return true;
    case kDisengageVorlBooster:
      if (requireShipType(kVorlType, "Attempted to AI_DisengageVorlBooster in a non-vorl.  [%s]\n")) {
        post(kMessageBoosterOff, 1.0f);
      }
      return true;
    case kEngageTirrelBooster:
      if (requireShipType(kTirrelType, "Attempted to AI_EngageTirrelBooster in a non-tirrel.  [%s]\n")) {
        post(kMessageBoosterOn, 1.0f);
      }
      return true;

    case kFireBullet: {
      const int32_t type = operand(word, 1);
      PoweredObject* powered = poweredOwner(owner);
      auto* guns = powered != nullptr ? static_cast<GunSystem*>(powered->getSystem(SYSTEM_GUNS)) : nullptr;
      if (guns != nullptr && type >= 0 && type < Bullet::kTypeCount && guns->selectGunType(type)) {
        post(kMessageTrigger, 1.0f);
      }
      return true;
    }
    case kFireMissile: {
      const int32_t type = operand(word, 1);
      PoweredObject* powered = poweredOwner(owner);
      auto* missiles = powered != nullptr ? static_cast<MissileSystem*>(powered->getSystem(SYSTEM_MISSILES)) : nullptr;
      // The design also zeroed the targeting missile's lock countdown here,
      // so that a scripted launch never waits for a lock; the missile offers
      // no way to do that yet, and the launch message goes out all the same.
      if (missiles != nullptr && type >= 0 && type < MissileSystem::kTypeCount && missiles->selectMissile(type)) {
        post(kMessageFireMissile, 1.0f);
      }
      return true;
    }

    default:
      return SpaceControl::doCmd(word);
  }
}
