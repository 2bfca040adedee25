#include "game/flight/CAutopilotSequence.h"

#include <algorithm>
#include <cmath>

#include "engine/engine/MemoryManager.h"
#include "engine/engine/WatchPointer.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/ObjectList.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "game/flight/AIPriorityList.h"
#include "game/flight/AIRules.h"
#include "game/flight/CActionSphere.h"
#include "game/flight/CFieldManager.h"
#include "game/flight/CSpaceflight.h"
#include "game/flight/Engines.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/Formation.h"
#include "game/flight/PoweredControl.h"
#include "game/flight/PoweredObject.h"
#include "game/flight/Ship.h"
#include "game/flight/ShipHooks.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/flight/TargetPriorityList.h"
#include "platform/win95/Clock.h"
#include "platform/win95/InputMap.h"

namespace {

// The escorts of the running autopilot: made by the constructor, freed by
// the destructor, so the autopilot camera can read them while it runs. The
// world runs on during the cruise, so an escort may be destroyed: each is
// held through a watch pointer (on its Object base).
WatchPointer* escorts = nullptr;
int32_t escortCount = 0;
bool running = false;

Vector positionOf(const Object* object) {
  Vector position;
  object->getWorld().getPosition(position);
  return position;
}

Vector axisOf(const Object* object, int32_t column) {
  const float* m = object->getWorld().m;
  return Vector(m[column], m[4 + column], m[8 + column]);
}

// A radius that never shrinks a reach: objects without extents count as
// points.
float radiusOf(const Object* object) { return std::max(0.0f, object->getRadius()); }

// Adds the offset to the position, in the world's axes (Object::moveBy
// moves along the object's own axes).
void translate(Object* object, const Vector& offset) {
  Xform& local = object->localTransform();
  local.m[3] += offset.x;
  local.m[7] += offset.y;
  local.m[11] += offset.z;
  object->updateWorldTransform();
}

PoweredControl* poweredControl(Object* object) { return dynamic_cast<PoweredControl*>(object->getControl()); }

// Carried by the autopilot this frame: the velocity given and the engines
// told to give no impulse of their own. The forces are cleared first, as
// clearing them also zeroes the velocity.
void carry(PoweredObject* object, const Vector& velocity) {
  object->clearForces();
  object->setVelocity(velocity);
  if (auto* engines = static_cast<Engines*>(object->getSystem(SYSTEM_ENGINES))) engines->setExternallyDriven();
}

// An escort gives up what it was doing and flies in formation (wing state 1).
void enlist(PoweredObject* object, PoweredControl* control, const Vector& velocity) {
  carry(object, velocity);
  if (control->getAttackList() != nullptr) control->getAttackList()->empty();
  if (control->getDefendList() != nullptr) control->getDefendList()->empty();
  if (control->getIgnoreList() != nullptr) control->getIgnoreList()->empty();
  control->getManeuverStack().clear();
  control->aiMode = 1;
  escorts[escortCount++].set(static_cast<Object*>(object));
}

}  // namespace

CAutopilotSequence::CAutopilotSequence() : IoWin("autopilot sequence"), duration(kBaseSeconds) {
  escorts = new (MM_HERE) WatchPointer[kMaxEscorts];
  escortCount = 0;
  if (InputMap* inputMap = CSpaceflight::getInputMap()) inputMap->releaseAll();
  Ship* player = CSpaceflight::getPlayerShip();
  if (player == nullptr) {
    Fatal("CAutopilotSequence::CAutopilotSequence - no player ship\n");
  } else {
    clearPath(player);
    arrangeEscorts(player);
  }
  duration.period = kBaseSeconds + kSecondsPerEscort * float(std::min(escortCount, kMaxEscorts));
  // The sound layer's effect player: the sample at full volume (100).
  ShipHooks::playEffect(kStartSound);
  targetSphere = SpaceflightWorld::getCurrentSphere();
  if (player != nullptr) checkHiddenActionSphereCollision(player);
  running = true;
  CSpaceflight::switchView(CSpaceflight::kAutopilotView, player);
  IoWinManager::push(this);
}

CAutopilotSequence::~CAutopilotSequence() {
  running = false;
  delete[] escorts;
  escorts = nullptr;
  escortCount = 0;
}

IoWinResult CAutopilotSequence::processEvent(IoWinEvent* event) {
  return event != nullptr && event->type == kShutdownEvent ? IWR_DELETE_PASS : IWR_HANDLED;
}

IoWinResult CAutopilotSequence::update() { return advance(Clock::frameTime()); }

IoWinResult CAutopilotSequence::advance(float dt) {
  Ship* player = CSpaceflight::getPlayerShip();
  // The player's ship is gone (destroyed under the autopilot): nothing is
  // left to carry.
  if (player == nullptr) return IWR_DELETE_PASS;
  if (!duration.tick(dt)) {
    cruise(player);
    return IWR_PASS;
  }
  jump(player);
  return IWR_DELETE_PASS;
}

void CAutopilotSequence::draw() { IoWin::draw(); }

bool CAutopilotSequence::isRunning() { return running; }

int32_t CAutopilotSequence::getEscortCount() { return escorts != nullptr ? escortCount : 0; }

PoweredObject* CAutopilotSequence::getEscort(int32_t index) {
  if (escorts == nullptr || index < 0 || index >= escortCount) return nullptr;
  auto* object = static_cast<Object*>(escorts[index].get());
  return object != nullptr ? static_cast<PoweredObject*>(object->asType(OBJECT_POWERED)) : nullptr;
}

bool CAutopilotSequence::isPathBlocked(SpaceObject* ship, ObjectList* list) {
  const Vector start = positionOf(ship);
  const Vector forward = axisOf(ship, 2);
  const float shipRadius = radiusOf(ship);
  for (float travelled = 0.0f; travelled < kProbeReach; travelled += kProbeStep) {
    const Vector probe = start + forward * travelled;
    if (list != nullptr) {
      for (int32_t i = 0; i < list->getCount(); ++i) {
        Object* object = list->get(i);
        // The ship stands in its own list and always covers its own centre.
        if (object == ship) continue;
        const float reach = radiusOf(object) + shipRadius;
        if (Vector::distance(positionOf(object), probe) < reach * reach) return true;
      }
    }
    if (CFieldManager::isInstalled() && CFieldManager::isOccupied(probe, shipRadius)) return true;
  }
  return false;
}

void CAutopilotSequence::clearPath(Ship* player) {
  for (int32_t shift = 0; shift < kMaxPathShifts; ++shift) {
    if (!isPathBlocked(player, SpaceflightWorld::getList(SpaceflightWorld::kShips)) &&
        !isPathBlocked(player, SpaceflightWorld::getList(SpaceflightWorld::kMissiles)))
      return;
    player->move(0.0f, kPathShift, 0.0f);
  }
  // Still blocked: the cruise starts from the last shifted position.
}

void CAutopilotSequence::arrangeEscorts(Ship* player) {
  // A second arrangement (after the jump) lists the escorts afresh.
  escortCount = 0;
  cruiseDirection = axisOf(player, 2);
  cruiseUp = axisOf(player, 1);
  const Vector velocity = cruiseDirection * kSpeed;
  carry(player, velocity);

  ObjectList* ships = SpaceflightWorld::getList(SpaceflightWorld::kShips);
  if (ships == nullptr) return;
  // Wing leaders first, each at its escort offset from the player.
  for (int32_t i = 0; i < ships->getCount() && escortCount < kMaxEscorts; ++i) {
    Object* object = ships->get(i);
    auto* powered = static_cast<PoweredObject*>(object->asType(OBJECT_POWERED));
    if (powered == nullptr || powered == player || !Formation::isWingLeader(powered) ||
        !isFriendly(player, powered))
      continue;
    PoweredControl* control = poweredControl(powered);
    if (control == nullptr || control->getOffset().lengthSquared() == 0.0f) continue;
    powered->localTransform() = player->getWorld();
    powered->updateWorldTransform();
    powered->moveBy(control->getOffset());
    enlist(powered, control, velocity);
  }
  // Then the wing members, each at its slot in its leader's formation. The
  // player may fly in another's wing: it is never moved here.
  for (int32_t i = 0; i < ships->getCount() && escortCount < kMaxEscorts; ++i) {
    Object* object = ships->get(i);
    auto* powered = static_cast<PoweredObject*>(object->asType(OBJECT_POWERED));
    if (powered == nullptr || powered == player || Formation::isWingLeader(powered) ||
        !isFriendly(player, powered))
      continue;
    PoweredControl* control = poweredControl(powered);
    if (control == nullptr || control->getWingId() == 0) continue;
    Object* leader = Formation::getWingLeader(control->getWingId());
    if (leader == nullptr) continue;
    Vector aim;
    Vector slot;
    if (!Formation::getSlotPoints(control->getWingId(), powered, aim, slot)) continue;
    powered->localTransform() = leader->getWorld();
    powered->updateWorldTransform();
    powered->moveBy(slot);
    enlist(powered, control, velocity);
  }
}

void CAutopilotSequence::checkHiddenActionSphereCollision(Ship* player) {
  CActionSphere* target = SpaceflightWorld::getSphere(targetSphere);
  if (target == nullptr) return;
  const Vector start = positionOf(player);
  const Vector toTarget = positionOf(target) - start;
  Vector u = toTarget;
  // A player already at the target's centre has no way to march: nothing
  // can lie across it.
  if (!u.normalize()) return;
  const float distance = std::sqrt(toTarget.lengthSquared());

  // The sphere the player starts in never intercepts it. Sphere numbers are
  // compared with sphere numbers, never with the slots that hold them.
  int32_t startNumber = 0;
  const int32_t count = SpaceflightWorld::getSphereCount();
  for (int32_t slot = 1; slot < count; ++slot) {
    CActionSphere* sphere = SpaceflightWorld::getSphere(slot);
    if (sphere != nullptr && sphere->contains(start)) {
      startNumber = sphere->sphereIndex;
      break;
    }
  }

  Vector point = start;
  for (float marched = 0.0f; marched < distance;) {
    point += u * kSphereMarch;
    marched += kSphereMarch;
    for (int32_t slot = 1; slot < SpaceflightWorld::kSphereSlots; ++slot) {
      CActionSphere* sphere = SpaceflightWorld::getSphere(slot);
      if (sphere == nullptr || sphere->hidden == 0 || sphere->interceptPlayer == 0 ||
          sphere->sphereIndex == startNumber || !sphere->contains(point))
        continue;
      // The slot is what the jump looks the sphere up by; the mission
      // loader gives each sphere its slot's number.
      targetSphere = slot;
      return;
    }
  }
}

void CAutopilotSequence::cruise(Ship* player) {
  player->lookAt(nullptr, &cruiseUp, &cruiseDirection);
  const Vector velocity = cruiseDirection * kSpeed;
  carry(player, velocity);
  for (int32_t i = 0; i < escortCount; ++i) {
    if (PoweredObject* escort = getEscort(i)) carry(escort, velocity);
  }
}

void CAutopilotSequence::jump(Ship* player) {
  CActionSphere* sphere = SpaceflightWorld::getSphere(targetSphere);
  if (sphere != nullptr) {
    const Vector centre = positionOf(sphere);
    const Vector from = positionOf(player);
    Vector d = from - centre;
    // A player at the centre comes out on the sphere's backward axis.
    if (!d.normalize()) d = axisOf(sphere, 2) * -1.0f;
    const Vector arrival = centre + d * sphere->arrivalDistance;
    const Vector offset = arrival - from;
    // The player moves once; the others that belong to no sphere follow.
    translate(player, offset);
    if (ObjectList* ships = SpaceflightWorld::getList(SpaceflightWorld::kShips)) {
      for (int32_t i = 0; i < ships->getCount(); ++i) {
        SpaceObject* object = SpaceObject::from(ships->get(i));
        if (object == nullptr || object == player || object->getObjectType() != OBJECT_SHIP ||
            object->sphereIndex != 0 || !isFriendly(player, object))
          continue;
        translate(object, offset);
      }
    }
  }
  CSpaceflight::switchView(CSpaceflight::kCockpitView, nullptr);
  SpaceflightWorld::clearForJump();
  CSpaceflight::resetAfterJump();
  if (PoweredSystem* guns = player->getSystem(SYSTEM_GUNS)) guns->level = guns->capacity;
  player->resetOrientation();
  arrangeEscorts(player);
}
