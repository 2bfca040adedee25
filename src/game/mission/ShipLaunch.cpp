/*
 * Builds up a ship for a running flight in separate steps that share no state of their own. The
 * order matters in one place: formWing finds the wing by its leader's name, so place must have
 * named the ships first.
 */
#include "game/mission/ShipLaunch.h"

#include "game/flight/Formation.h"
#include "game/flight/ObjectRegistry.h"
#include "game/flight/PoweredControl.h"
#include "game/flight/Ship.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/mission/CSFProgram.h"
#include "game/mission/Comm.h"
#include "game/mission/PilotTable.h"

namespace ShipLaunch {

void place(SpaceObject* object, const char* name, int32_t side, float x, float y, float z, float heading) {
  object->setName(name);
  object->setOrientation(heading, 0.0f, 0.0f);
  object->localTransform().m[3] = x;
  object->localTransform().m[7] = y;
  object->localTransform().m[11] = z;
  object->updateWorldTransform();
  object->setSide(side);
}

// The program is looked up only when start is given, so a control without one can be passed with a
// null start.
void fly(SpaceObject* object, SpaceControl* control, PoweredControl* pilotControl, int32_t pilot, uint32_t* start) {
  object->setControl(control);
  if (pilotControl != nullptr) {
    object->pilotIndex = pilot;
    pilotControl->setPilotIndex(pilot);
    if (Comm::isInstalled()) {
      if (const char* commSet = PilotTable::getCommSetName(pilot))
        pilotControl->commSetId = Comm::loadCommSet(commSet, pilot);
    }
  }
  if (start != nullptr) control->getProgram()->start(start);
}

bool addToFlight(SpaceObject* object) {
  if (!SpaceflightWorld::addObject(object, SpaceflightWorld::kShips)) {
    delete object;
    // The caller's pointer is dead after false. The registry is filled only after the world took
    // the object, so it never holds a deleted one.
    return false;
  }
  ObjectRegistry::add(object);
  return true;
}

void formWing(Ship* const* ships, int32_t count) {
  Ship* leader = nullptr;
  for (int32_t i = 0; i < count; ++i) {
    if (ships[i] == nullptr) continue;
    if (leader == nullptr) {
      leader = ships[i];
      Formation::addToWing(0, leader);
    } else {
      // With {null, A, B}, A opens the wing and B joins under A's name.
      Formation::addToWing(Formation::nameCrc(leader), ships[i]);
    }
  }
}

}  // namespace ShipLaunch
