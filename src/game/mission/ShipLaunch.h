// ShipLaunch: putting a ship into a running flight the way a mission's
// loaders do, for the flights that are built in code (the demo flight, the
// test pages). Each step is its own call, so that a caller can leave one
// out (a capital-ship missile has no pilot, a page keeps its own camera):
// place names and places the object, fly gives it its control with the
// pilot's comm set and starts the control's program, addToFlight puts it
// into world list 0 and the object registry, formWing makes wings.
//
// A control whose program is not started ends its ship at the first step
// (its script has ended), so every ship that should stay needs a start.
// The world must be installed (SpaceflightWorld::install), and the comms
// when a pilot has a comm set. Main thread only.
#pragma once

#include <cstdint>

class Object;
class PoweredControl;
class Ship;
class SpaceControl;
class SpaceObject;

namespace ShipLaunch {

// Name, heading (radians about the up axis, 0 faces +z), position, side.
void place(SpaceObject* object, const char* name, int32_t side, float x, float y, float z, float heading);
// The object's control; the pilot index (with the pilot's comm set, when
// the pilot table names one) for powered controls; the program from start
// when given.
void fly(SpaceObject* object, SpaceControl* control, PoweredControl* pilotControl, int32_t pilot, uint32_t* start);
// Into world list 0, then the object registry (kills are credited and
// scripts find objects by number through it). False when the list is full:
// the object is deleted then.
bool addToFlight(SpaceObject* object);
// A wing of the ships given (nulls skipped): the first one leads, the
// others join its wing.
void formWing(Ship* const* ships, int32_t count);

}  // namespace ShipLaunch
