/*
 * Executes the NAV_ script words and keeps the ship-creation records they produce. A word either
 * changes a sphere or the mission at once, or posts a message to the control's own queue for the
 * sphere's update to act on. A creation record enters the pending chain and the queue together, is
 * claimed by the sphere, and is unlinked and deleted in think. The queue carries bare pointers, so
 * the chain is what tells whether a record still exists and whether it has been used.
 */
#include "game/flight/CActionSphereControl.h"

#include "engine/engine/ControlMessageQueue.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Random.h"
#include "game/flight/CActionSphere.h"
#include "game/flight/CapitalShip.h"
#include "game/flight/CapitalShipComponent.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/ObjectRegistry.h"
#include "game/flight/Ship.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/mission/CMission.h"
#include "game/mission/CProgram.h"
#include "game/mission/CSFProgram.h"

namespace {

constexpr ScriptOperand kResultRegister = 0;

void freeChain(ShipCreationRecord* record) {
  while (record != nullptr) {
    // The link is read before the delete, as the record is gone afterwards.
    ShipCreationRecord* next = record->next;
    delete record;
    record = next;
  }
}

}  // namespace

CActionSphereControl::~CActionSphereControl() {
  freeChain(pending);
  pending = nullptr;
}

CActionSphere* CActionSphereControl::sphere() const {
  // Null without an owner. The owner is asked for its action sphere form rather than cast
  // directly, so callers must be ready for null.
  return owner != nullptr ? static_cast<CActionSphere*>(owner->asType(OBJECT_ACTION_SPHERE)) : nullptr;
}

const char* CActionSphereControl::sphereName() const { return ownerName(); }

CActionSphere* CActionSphereControl::nav(int32_t n, const char* command) {
  CActionSphere* target = SpaceflightWorld::getSphere(n);
  if (target == nullptr || !target->installed) {
    // Callers still test the result, because the null return below is reached if the report comes
    // back.
    Fatal("DB : CActionSphereControl::doCmd (%s) : %s - nav %i does not exist", sphereName(), command, int(n));
    return nullptr;
  }
  return target;
}

bool CActionSphereControl::shipTypeKnown(int32_t type, const char* command) {
  // A type counts as known when the ship table has a file name for it.
  if (Ship::getTypeFileName(type) != nullptr) return true;
  Fatal("DB : CActionSphereControl::doCmd (%s) : %s - ship type %i does not exist", sphereName(), command, int(type));
  return false;
}

bool CActionSphereControl::takeRecord(ShipCreationRecord* record) {
  // The loop holds the address of the link, not the record, so the head needs no special case. In
  // a chain C, B, A, removing B writes A into C's next, while removing C writes B into pending.
  for (ShipCreationRecord** link = &pending; *link != nullptr; link = &(*link)->next) {
    if (*link != record) continue;
    *link = record->next;
    record->next = nullptr;
    return true;
  }
  return false;
}

bool CActionSphereControl::claimRecord(ShipCreationRecord* record) {
  // The pointer is only compared until a match is found, so an address that is not in the chain is
  // never read through.
  for (ShipCreationRecord* r = pending; r != nullptr; r = r->next) {
    if (r != record) continue;
    // A message can still be in the queue when the sphere reads it again; the flag keeps that
    // second reading from building a second ship.
    if (r->built) return false;
    r->built = 1;
    return true;
  }
  return false;
}

int32_t CActionSphereControl::getPendingCount() const {
  int32_t count = 0;
  for (const ShipCreationRecord* record = pending; record != nullptr; record = record->next) ++count;
  return count;
}

void CActionSphereControl::think(float dt) {
  // The frozen set is dropped now, and the records of its messages with it
  // (an inactive sphere's too, which it never built). Without a mark
  // nothing is dropped.
  ControlMessageQueue& queue = getFirstQueue();
  for (queue.rewind(); queue.getMark() >= 0 && !queue.atEnd(); queue.next()) {
    int32_t id = 0;
    intptr_t data = 0;
    queue.get(&id, static_cast<float*>(nullptr), &data);
    // The data is a record pointer only under this message id, so the id is tested before the
    // cast.
    if (id != kMessageCreateShip || data == 0) continue;
    auto* record = reinterpret_cast<ShipCreationRecord*>(data);
    // Deleting depends on the unlinking having succeeded, so a record named by two messages is
    // freed once.
    if (takeRecord(record)) delete record;
  }
  // This must come last: once the messages are dropped, nothing here would lead to their records,
  // and they would stay in the chain until the control is destroyed.
  SpaceControl::think(dt);
}

void CActionSphereControl::post(ShipCreationRecord* record) {
  // Records are put in front, so the chain runs newest first. The order in which ships are built
  // comes from the queue, not from here.
  record->next = pending;
  pending = record;
  getInputQueue()->event(kMessageCreateShip, 1.0f, static_cast<void*>(record));
}

ShipCreationRecord* CActionSphereControl::makeRecord(const CommandWord* word, const char* command) {
  const int32_t type = operand(word, 1);
  // The type is checked before the allocation, so a refused command has no record to free.
  if (!shipTypeKnown(type, command)) return nullptr;
  auto* record = new (MM_HERE) ShipCreationRecord;
  record->shipType = type;
  record->pilot = operand(word, 2);
  record->vduId = operand(word, 3);
  record->mainFunction = uint32_t(word[4]);
  // The script's "none" value is folded into 0, which is the only value the sphere tests: an
  // operand of 11 becomes 0, and others are kept as they are.
  record->deathFunction = uint32_t(word[5]) == kNoDeathFunction ? 0u : uint32_t(word[5]);
  return record;
}

void CActionSphereControl::createShip(const CommandWord* word) {
  ShipCreationRecord* record = makeRecord(word, "CMD_NAV_CreateShip");
  if (record == nullptr) return;
  // The ship starts unrotated. Elements 3, 7 and 11 are the translation, so operands 100, -50,
  // 2000 land there as x, y and z.
  record->transform = Xform::identity;
  record->transform.m[3] = float(operand(word, 6));
  record->transform.m[7] = float(operand(word, 7));
  record->transform.m[11] = float(operand(word, 8));
  post(record);
}

void CActionSphereControl::createShipLaunch(const CommandWord* word) {
  // The carrier's number stands where the plain form of the command has x.
  const int32_t number = operand(word, 6);
  Object* found = ObjectRegistry::findByNumber(number);
  if (found == nullptr) {
    Warning("NAV_CreateShipLaunch (%s) - capital ship does not exist to launch from\n", sphereName());
    return;
  }
  auto* carrier = static_cast<CapitalShip*>(found->asType(OBJECT_CAPITAL_SHIP));
  if (carrier == nullptr) {
    Warning("NAV_CreateShipLaunch (%s) - object %s is not a capital ship\n", sphereName(),
            found->getName() != nullptr ? found->getName() : "(unnamed)");
    return;
  }
  const int32_t bays = carrier->countComponents(ChildObject::kLauncher);
  if (bays <= 0) return;
  // The pick is an index among the launchers alone, not among all components.
  int32_t pick = randomNumber() % bays;
  CapitalShipComponent* bay = nullptr;
  for (int32_t i = 0; i < carrier->getComponentCount(); ++i) {
    CapitalShipComponent* component = carrier->getComponent(i);
    if (component == nullptr || component->getPartKind() != ChildObject::kLauncher) continue;
    // Counts down over launchers only. With three launchers and a pick of 1, the first lowers it
    // to 0 and the second is taken.
    if (pick-- == 0) {
      bay = component;
      break;
    }
  }
  if (bay == nullptr) return;
  // The record is made only after a bay is found, so the early returns above leave nothing to
  // free.
  ShipCreationRecord* record = makeRecord(word, "CMD_NAV_CreateShipLaunch");
  if (record == nullptr) return;
  // The ship takes the bay's orientation, but its position is replaced by the bay's centre carried
  // into world space, since the part's origin need not be its centre.
  record->transform = bay->getWorld();
  Vector centre;
  bay->getWorld().transformPoint(bay->getCenter(), centre);
  record->transform.m[3] = centre.x;
  record->transform.m[7] = centre.y;
  record->transform.m[11] = centre.z;
  post(record);
}

bool CActionSphereControl::doCmd(const CommandWord* word) {
  CActionSphere* self = sphere();
  switch (*word) {
    case kWithinSphere: {
      Object* object = ObjectRegistry::findByNumber(operand(word, 1));
      bool inside = false;
      // A missing or inactive object is no error here: the script still gets an answer, 0.
      if (object != nullptr && object->isActive() && self != nullptr) {
        Vector position;
        object->getWorld().getPosition(position);
        inside = self->contains(position);
      }
      getProgram()->setInt32FlagValueFromCrc(kResultRegister, inside ? 1 : 0);
      return true;
    }
    case kHideSelf:
    case kShowSelf:
      if (self != nullptr) self->hidden = *word == kHideSelf ? 1 : 0;
      return true;
    case kHideNav:
    case kShowNav: {
      const bool hide = *word == kHideNav;
      if (CActionSphere* target = nav(operand(word, 1), hide ? "CMD_NAV_HideNav" : "CMD_NAV_ShowNav")) {
        target->hidden = hide ? 1 : 0;
      }
      return true;
    }
    case kActivateSelf:
    case kDeactivateSelf:
      // Nothing changes until the sphere's update reads the message. The data must be zero, as
      // both updates act on these ids only then.
      getInputQueue()->event(*word == kActivateSelf ? SpaceObject::kMessageWakeUp : SpaceObject::kMessageSleep, 1.0f,
                             intptr_t(0));
      return true;
    case kActivateNav:
      Fatal("CActionSphereControl::doCmd (%s) - CMD_NAV_ActivateNav not supported. Tell qelvaro to fix it",
            sphereName());
      return true;
    case kDeactivateNav:
      Fatal("CActionSphereControl::doCmd (%s) - CMD_NAV_DeactivateNav not supported. Tell qelvaro to fix it",
            sphereName());
      return true;
    case kSetPlayerNav: {
      const int32_t n = operand(word, 1);
      if (nav(n, "CMD_NAV_SetPlayerNav") != nullptr) SpaceflightWorld::setCurrentSphere(n);
      return true;
    }
    case kSetInterceptPlayer:
      // Any non-zero operand is stored as 1.
      if (self != nullptr) self->interceptPlayer = operand(word, 1) != 0 ? 1 : 0;
      return true;
    case kSetInterceptPlayerNav: {
      CActionSphere* target = nav(operand(word, 1), "CMD_NAV_SetInterceptPlayerNav");
      const int32_t value = operand(word, 2);
      if (target != nullptr) target->interceptPlayer = value != 0 ? 1 : 0;
      return true;
    }
    case kSetEjectSequence:
      // This value belongs to the mission as a whole, not to this sphere.
      CMission::ejectSequence = operand(word, 1);
      return true;
    case kCreateShip:
      createShip(word);
      return true;
    case kCreateShipLaunch:
      createShipLaunch(word);
      return true;
    default:
      return SpaceControl::doCmd(word);
  }
}
