/*
 * Keeps one module-wide table of entered objects and, apart from it, counters per side and linked
 * lists of ships per type. Until install has run the tables are null and count is 0, so adds are
 * refused and lookups answer null. addAny fills the next slot and the find functions scan from the
 * front, while the world-count functions touch only the counters and lists: entering an object
 * does not count it, and uncounting it leaves its entry.
 */
#include "game/flight/ObjectRegistry.h"

#include <new>

#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/engine/WatchPointer.h"
#include "engine/graphics/Object.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/Ship.h"
#include "game/flight/SpaceObject.h"

namespace ObjectRegistry {

namespace {

// The numbers are copied when the object is entered, so they can still be matched after the object
// is gone.
struct Entry {
  uint32_t id = 0;
  int32_t number = 0;
  int32_t pilot = 0;
  WatchPointer object;
};

struct State {
  Entry* entries = nullptr;
  int32_t capacity = 0;
  int32_t count = 0;
  ShipTypeList* shipTypes = nullptr;
  int32_t sides[kSides] = {};
  bool installed = false;
};

constinit State state{};

bool sideInRange(int32_t side) { return side >= 0 && side < kSides; }

// The -1 for anything that is not a space object fails sideInRange, so no counter is touched.
int32_t sideOf(Object* object) {
  const SpaceObject* space = SpaceObject::from(object);
  return space != nullptr ? space->getSide() : -1;
}

Object* live(int32_t i) { return static_cast<Object*>(state.entries[i].object.get()); }

ShipTypeList* listFor(Object* ship) {
  if (state.shipTypes == nullptr) return nullptr;
  const SpaceObject* space = SpaceObject::from(ship);
  if (space == nullptr) return nullptr;
  // A ship's type is its entry in the ship table (the second TYPE value,
  // which the spiral attack reads as the class), not the type code before
  // it; other objects of kind 29 have only the type code.
  const Ship* fighter = static_cast<const Ship*>(ship->asType(OBJECT_SHIP));
  const int32_t type = fighter != nullptr ? fighter->typeIndex : space->typeCode;
  if (type < 0 || type >= kShipTypes) return nullptr;
  return &state.shipTypes[type];
}

bool inRange(int32_t i) { return state.entries != nullptr && i >= 0 && i < state.count; }

}  // namespace

void install() {
  if (state.installed) remove();
  state.entries = static_cast<Entry*>(MemoryManager::alloc(sizeof(Entry) * kCapacity, MM_HERE));
  state.shipTypes = static_cast<ShipTypeList*>(MemoryManager::alloc(sizeof(ShipTypeList) * kShipTypes, MM_HERE));
  if (state.entries == nullptr || state.shipTypes == nullptr) {
    // Nothing is entered without the tables; lookups answer null.
    MemoryManager::free(state.entries);
    MemoryManager::free(state.shipTypes);
    state.entries = nullptr;
    state.shipTypes = nullptr;
    state.capacity = 0;
    state.count = 0;
    Fatal("ObjectRegistry::install - no memory for %d entries\n", int(kCapacity));
    return;
  }
  // Every slot is constructed here, not on entry, so addAny can set a live WatchPointer and remove
  // can destroy all slots up to capacity, whatever count is.
  for (int32_t i = 0; i < kCapacity; ++i) ::new (&state.entries[i]) Entry;
  state.capacity = kCapacity;
  state.count = 0;
  for (int32_t i = 0; i < kShipTypes; ++i) ::new (&state.shipTypes[i]) ShipTypeList;
  for (int32_t& side : state.sides) side = 0;
  state.installed = true;
}

// Entries need their destructors run before the raw block is freed; list nodes are plain data and
// are just freed. The ships are not touched.
void remove() {
  if (state.entries != nullptr) {
    for (int32_t i = 0; i < state.capacity; ++i) state.entries[i].~Entry();
    MemoryManager::free(state.entries);
    state.entries = nullptr;
  }
  if (state.shipTypes != nullptr) {
    for (int32_t i = 0; i < kShipTypes; ++i) {
      for (ShipNode* node = state.shipTypes[i].head; node != nullptr;) {
        ShipNode* following = node->next;
        MemoryManager::free(node);
        node = following;
      }
    }
    MemoryManager::free(state.shipTypes);
    state.shipTypes = nullptr;
  }
  state.count = 0;
  state.capacity = 0;
  state.installed = false;
}

bool isInstalled() { return state.installed; }

// A repeated object is not detected and takes a second slot; the searches by number and id then
// answer from the earlier one.
bool addAny(Object* object) {
  if (object == nullptr || state.entries == nullptr) return false;
  if (state.count >= state.capacity) {
    Warning("ObjectRegistry::add - the registry is full (%d objects); %s is not entered\n", state.capacity,
            object->getName() != nullptr ? object->getName() : "(unnamed)");
    return false;
  }
  Entry& entry = state.entries[state.count];
  const SpaceObject* space = SpaceObject::from(object);
  entry.id = object->getId();
  entry.number = space != nullptr ? space->objectNumber : 0;
  const int32_t kind = object->getObjectType();
  // Other kinds store 0, which findByExtraId refuses, so they never match a pilot.
  entry.pilot = space != nullptr && (kind == OBJECT_SHIP || kind == OBJECT_CAPITAL_SHIP) ? space->pilotIndex : 0;
  entry.object.set(object);
  state.count += 1;
  return true;
}

bool add(Object* object) {
  if (object == nullptr || object->getObjectType() < kFirstRegisteredKind) return false;
  return addAny(object);
}

// The first entry with the number decides: if its object is gone the answer is null, even when a
// later entry has the same number. Objects that are not space objects carry 0.
Object* findByNumber(int32_t number) {
  for (int32_t i = 0; i < state.count; ++i) {
    if (state.entries[i].number == number) return live(i);
  }
  return nullptr;
}

Object* findById(uint32_t id) {
  for (int32_t i = 0; i < state.count; ++i) {
    if (state.entries[i].id == id) return live(i);
  }
  return nullptr;
}

Object* findByExtraId(int32_t pilotIndex) {
  // Unpiloted objects all carry 0: it names nobody.
  if (pilotIndex == 0) return nullptr;
  for (int32_t i = 0; i < state.count; ++i) {
    // Entries whose object is gone are passed over, so a later entry of the same pilot is still
    // found.
    if (state.entries[i].pilot == pilotIndex && live(i) != nullptr) return live(i);
  }
  return nullptr;
}

void pushShipType(Object* ship) {
  ShipTypeList* list = listFor(ship);
  if (list == nullptr) return;
  auto* node = static_cast<ShipNode*>(MemoryManager::alloc(sizeof(ShipNode), MM_HERE));
  if (node == nullptr) return;
  node->ship = ship;
  node->next = list->head;
  list->head = node;
  list->count += 1;
}

void removeShipType(Object* ship) {
  if (state.shipTypes == nullptr || ship == nullptr) return;
  // A ship uncounted from its base destructor no longer answers as a Ship
  // and so names no type: every list is searched.
  for (int32_t type = 0; type < kShipTypes; ++type) {
    ShipTypeList* list = &state.shipTypes[type];
    // link is the address of the pointer that leads to the current node, so the head and inner
    // nodes are unlinked the same way. After an unlink it stays put, because *link already names
    // the next node; a ship pushed twice loses both nodes.
    for (ShipNode** link = &list->head; *link != nullptr;) {
      ShipNode* node = *link;
      if (node->ship != ship) {
        link = &node->next;
        continue;
      }
      *link = node->next;
      // Moves the stored iterator off the node about to be freed, so a walk that uses it can go
      // on.
      if (list->iterator == node) list->iterator = node->next;
      MemoryManager::free(node);
      list->count -= 1;
    }
  }
}

void addToWorldCounts(Object* object) {
  if (object == nullptr || !state.installed) return;
  const int32_t kind = object->getObjectType();
  // Kind 28 is entered by add but stops here uncounted.
  if (kind <= kFirstRegisteredKind) return;
  const int32_t side = sideOf(object);
  if (sideInRange(side)) state.sides[side] += 1;
  if (kind == OBJECT_SHIP && object->isActive()) pushShipType(object);
}

// The side is read now, not remembered from the add, so a change in between has to go through
// moveSideCount. For a lone ship added on side 3 and moved to 5, counter 3 goes from 1 to 0 and
// counter 5 from 0 to 1; removal brings 5 back to 0.
void removeFromWorldCounts(Object* object) {
  if (object == nullptr || !state.installed) return;
  const int32_t kind = object->getObjectType();
  if (kind == OBJECT_SHIP) removeShipType(object);
  if (kind < OBJECT_SHIP) return;
  const int32_t side = sideOf(object);
  if (sideInRange(side)) state.sides[side] -= 1;
}

void moveSideCount(int32_t oldSide, int32_t newSide) {
  if (!state.installed || !sideInRange(oldSide) || !sideInRange(newSide)) return;
  state.sides[oldSide] -= 1;
  state.sides[newSide] += 1;
}

int32_t getCount() { return state.count; }

uint32_t getEntryId(int32_t i) { return inRange(i) ? state.entries[i].id : 0; }

int32_t getEntryNumber(int32_t i) { return inRange(i) ? state.entries[i].number : 0; }

int32_t getEntryPilot(int32_t i) { return inRange(i) ? state.entries[i].pilot : 0; }

Object* getEntryObject(int32_t i) { return inRange(i) ? live(i) : nullptr; }

int32_t getSideCount(int32_t side) { return sideInRange(side) ? state.sides[side] : 0; }

// The pointer leads into the registry's own table and is valid only until remove or the next
// install.
const ShipTypeList* getShipTypeList(int32_t type) {
  if (state.shipTypes == nullptr || type < 0 || type >= kShipTypes) return nullptr;
  return &state.shipTypes[type];
}

}  // namespace ObjectRegistry
