// ObjectRegistry: the flight's directory of mission objects. Every object of
// kind 28 and above that a mission loader makes (action spheres, ships,
// cargo, capital ships and their missiles, buoys) is entered once with its
// id, its mission object number and, for ships and capital ships, its pilot
// index; scripts find objects by number, damage finds the shooter of a
// projectile by pilot index. Entries stay for the whole flight: a destroyed
// object's entry keeps its numbers with a cleared watch pointer.
//
// Beside the entries the registry counts, per side 0 to 14, the registered
// objects with a control that are in the world lists (dormant ones
// included), and keeps per ship type (0 to 28: a Ship's entry in the ship
// table, Ship::typeIndex) the active ships in the world. The flight world keeps both up to date as objects come and go.
//
// Limits, checked before anything is stored: 256 entries (a further add is
// refused with a warning and answers false; the caller then does not make
// the object); sides outside 0 to 14 and ship types outside 0 to 28 change
// no counter and no list; entry indices are checked. Pilot index 0 means
// "no pilot": findByExtraId(0) answers null. Lookups answer null when
// nothing matches. Module state, installed with the flight world; main
// thread only.
#pragma once

#include <cstdint>

class Object;
class SpaceObject;

namespace ObjectRegistry {

constexpr int32_t kCapacity = 256;
constexpr int32_t kShipTypes = 29;
constexpr int32_t kSides = 15;
// Objects of this kind and above are entered by add.
constexpr int32_t kFirstRegisteredKind = 28;

struct ShipNode {
  Object* ship;
  ShipNode* next;
};

struct ShipTypeList {
  ShipNode* head = nullptr;
  int32_t count = 0;
  ShipNode* iterator = nullptr;
};

// A second install frees the first.
void install();
void remove();
bool isInstalled();

// Objects of kind 28 and above (others are ignored and answer false).
bool add(Object* object);
// The same without the kind test.
bool addAny(Object* object);

Object* findByNumber(int32_t number);
Object* findById(uint32_t id);
// The first entry of that pilot whose object still exists; null for 0.
Object* findByExtraId(int32_t pilotIndex);

// For kinds above 28: the side's counter grows; an active ship also goes to
// the front of its type's list.
void addToWorldCounts(Object* object);
// A ship leaves its type's list; kinds 29 and above uncount their side.
void removeFromWorldCounts(Object* object);
void pushShipType(Object* ship);
void removeShipType(Object* ship);
// Moves one count from the old side to the new (SpaceObject::setSide).
void moveSideCount(int32_t oldSide, int32_t newSide);

int32_t getCount();
// Entry i's fields (0 to count - 1; anything else answers 0 or null).
uint32_t getEntryId(int32_t i);
int32_t getEntryNumber(int32_t i);
int32_t getEntryPilot(int32_t i);
Object* getEntryObject(int32_t i);
// The counter of a side (0 outside 0 to 14).
int32_t getSideCount(int32_t side);
// The list of a ship type (null outside 0 to 28 or when not installed).
const ShipTypeList* getShipTypeList(int32_t type);

}  // namespace ObjectRegistry
