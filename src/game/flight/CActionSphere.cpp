/*
 * Carries out the messages waiting in a sphere's control queue. The active and the inactive update
 * walk that queue the same way, but the first builds ships or puts the sphere to sleep while the
 * second can only wake it, and both finish with Object's own update. Messages are read here
 * without being removed; dropping them is the control's part. Building a ship starts by claiming
 * its record from the control and ends by entering the finished ship into its wing, the registry
 * and the dormant list.
 */
#include "game/flight/CActionSphere.h"

#include "engine/engine/ControlMessageQueue.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/ObjectList.h"
#include "game/flight/CActionSphereControl.h"
#include "game/flight/FighterControl.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/Formation.h"
#include "game/flight/ObjectRegistry.h"
#include "game/flight/Ship.h"
#include "game/flight/SpaceControl.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/mission/CSFProgram.h"
#include "game/mission/Comm.h"
#include "game/mission/PilotTable.h"
#include "game/mission/ScriptResolver.h"
#include "game/mission/StatisticsTracker.h"

CActionSphere::CActionSphere() : SpaceObject(OBJECT_ACTION_SPHERE, nullptr) {
  setListIndex(SpaceflightWorld::kSpheres);
  objects = new (MM_HERE) ObjectList(kObjectCapacity, 0, true, true, "action sphere");
}

CActionSphere::~CActionSphere() {
  objects->clear(false);
  delete objects;
  objects = nullptr;
}

Object* CActionSphere::asType(int32_t code) { return code == OBJECT_ACTION_SPHERE ? this : SpaceObject::asType(code); }

SpaceControl* CActionSphere::getSphereControl() {
  // Any SpaceControl already in place is returned, so repeated calls give the same one. Only a
  // CActionSphereControl can supply creation records, however: under another kind of control
  // createShip ignores its message.
  if (auto* control = dynamic_cast<SpaceControl*>(getControl())) return control;
  auto* control = new (MM_HERE) CActionSphereControl;
  setControl(control);
  return control;
}

bool CActionSphere::alter(float dt) {
  // Without a control or an input queue there is nothing to read, and the installed check is
  // skipped too.
  if (ControlMessageQueue* queue = getControl() != nullptr ? getControl()->getInputQueue() : nullptr) {
    if (!installed) {
      Fatal("DB : CActionSphere::alter (%s) - alter called for uninstalled action sphere", nameOf());
      return Object::alter(dt);
    }
    // The walk goes on after a sleep message, so a creation message queued behind it still builds
    // its ship in this update.
    for (queue->rewind(); !queue->atEnd(); queue->next()) {
      int32_t id = 0;
      float value = 0.0f;
      intptr_t data = 0;
      queue->get(&id, &value, &data);
      if (id == CActionSphereControl::kMessageCreateShip && data != 0) {
        createShip(reinterpret_cast<ShipCreationRecord*>(data));
      } else if (id == kMessageSleep && data == 0 && isActive()) {
        SpaceflightWorld::deactivateSphere(sphereIndex);
      } else if (id == kMessageRemove) {
        Fatal("DB : CActionSphere::alter (%s) - program ended!", nameOf());
        break;
      }
    }
  }
  return Object::alter(dt);
}

bool CActionSphere::inactiveAlter(float dt) {
  if (ControlMessageQueue* queue = getControl() != nullptr ? getControl()->getInputQueue() : nullptr) {
    if (!installed) {
      Fatal("PB : CActionSphere::inactiveAlter (%s) - inactiveAlter called for uninstalled action sphere", nameOf());
      return Object::inactiveAlter(dt);
    }
    for (queue->rewind(); !queue->atEnd(); queue->next()) {
      int32_t id = 0;
      float value = 0.0f;
      intptr_t data = 0;
      queue->get(&id, &value, &data);
      // The messages acted on here all carry zero data. A creation message that holds a record is
      // therefore passed over in silence, and its record is left for the control to free.
      if (data != 0) continue;
      if (id == kMessageWakeUp && !isActive()) {
        SpaceflightWorld::activateSphere(sphereIndex);
      } else if (id == kMessageRemove) {
        Fatal("DB : CActionSphere::inactiveAlter (%s) - program ended!", nameOf());
        break;
      } else if (id == CActionSphereControl::kMessageCreateShip) {
        Fatal("DB : CActionSphere::inactiveAlter (%s) - inactive action sphere cannot create ships!", nameOf());
        break;
      }
    }
  }
  return Object::inactiveAlter(dt);
}

void CActionSphere::createShip(ShipCreationRecord* record) {
  auto* control = dynamic_cast<CActionSphereControl*>(getControl());
  // Only records this sphere's control holds are built, each once; the
  // control frees them when their messages are dropped.
  if (control == nullptr || !control->claimRecord(record)) return;
  // The record holds the script's pilot number; everything after this uses the resolved one.
  const int32_t pilot = resolvePilotNumber(record->pilot);
  if (PilotTable::getPilot(pilot) == nullptr) {
    Fatal("DB : CActionSphere::alter (%s) - pilot %i (from %i) of a created ship does not exist", nameOf(),
          int(pilot), int(record->pilot));
    return;
  }
  // Room is tested before anything is allocated, so a full dormant list leaves nothing to undo.
  if (!SpaceflightWorld::hasRoom(SpaceflightWorld::kDormant, true)) {
    Warning("CActionSphere::alter (%s) - no room for a created ship; none is made\n", nameOf());
    return;
  }
  auto* ship = new (MM_HERE) Ship(record->shipType);
  // The name is given first because the script lookups below pass it along.
  ship->assignSpawnName();
  ship->localTransform() = record->transform;
  ship->updateWorldTransform();
  ship->primaryVduId = record->vduId;
  ship->secondaryVduId = record->vduId;
  ship->sphereIndex = 0;
  ship->wasActive = false;
  ship->deactivate();
  auto* fighter = new (MM_HERE) FighterControl;
  ship->setControl(fighter);
  fighter->setPilotIndex(pilot);
  fighter->commSetId = Comm::loadCommSet(PilotTable::getCommSetName(pilot), pilot);
  // A main function that is not found leaves the ship without a running script, but the ship is
  // still made.
  if (uint32_t* start =
          ScriptResolver::findFunction(record->mainFunction, "main no clue (used NAV_CreateShip)", ship->getName())) {
    fighter->getProgram()->start(start);
  }
  if (record->deathFunction != 0) {
    if (uint32_t* start = ScriptResolver::findFunction(record->deathFunction, "death no clue (used NAV_CreateShip)",
                                                       ship->getName())) {
      // The death script gets a program of its own, separate from the fighter's main one.
      auto* death = new (MM_HERE) CSFProgram;
      death->setOwner(ship);
      death->start(start);
      fighter->setDeathProgram(death);
    }
  }
  // The ship is entered last, when its control, pilot and programs are already in place.
  Formation::addToWing(0, ship);
  ObjectRegistry::add(ship);
  SpaceflightWorld::addObject(ship, SpaceflightWorld::kDormant);
}

const char* CActionSphere::nameOf() const { return getName() != nullptr ? getName() : "(unnamed)"; }

bool CActionSphere::addObject(Object* object) {
  if (object == nullptr) return false;
  // With a capacity of 200, an object arriving at count 199 is the last one taken.
  if (objects->getCount() >= objects->getCapacity()) {
    Warning("CActionSphere::addObject - the sphere %s holds %d objects; %s stays where it is\n",
            getName() != nullptr ? getName() : "(unnamed)", objects->getCount(),
            object->getName() != nullptr ? object->getName() : "(unnamed)");
    return false;
  }
  objects->insert(object);
  return true;
}

void CActionSphere::clearObjects() { objects->clear(false); }

bool CActionSphere::contains(const Vector& point) const {
  Vector centre;
  getWorld().getPosition(centre);
  // The distance is treated as already squared, as in the autopilot's path probe: a radius of 100
  // gives a limit of 10000. A sphere whose radius is still 0 contains nothing.
  return Vector::distance(centre, point) < radius * radius;
}
