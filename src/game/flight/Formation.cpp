/*
 * Keeps the wings as a linked list of heap records, each with an id and its members in slot order,
 * and copies the id into each member's PoweredControl. Queries that start from a ship read the id
 * from its control and look the record up, so record and control have to change together;
 * addToWing and removeFromWing do that through setControlWing. getSlotPoints joins the two halves
 * of formation flying: the member's index here selects the point in FormationManager's table for
 * the leader's formation.
 */
#include "game/flight/Formation.h"

#include "engine/engine/Crc.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Object.h"
#include "engine/graphics/Vector.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/FormationManager.h"
#include "game/flight/PoweredControl.h"
#include "game/flight/Ship.h"

namespace Formation {

namespace {

struct Wing {
  uint32_t id = 0;
  // Slots in use from 0 up, an empty leader slot included, so a leaderless wing with one follower
  // has a count of 2.
  int32_t count = 0;
  Object* members[kMaxMembers] = {};
  Wing* next = nullptr;
};

// The comm a new leader sends (at the template's own priority).
constexpr int32_t kTakingLeadComm = 48;

// Newest first.
constinit Wing* wings = nullptr;

PoweredControl* controlOf(const Object* ship) {
  // The dynamic_cast gives null for a missing control as well as for one of another kind, so
  // callers need a single test.
  return ship != nullptr ? dynamic_cast<PoweredControl*>(ship->getControl()) : nullptr;
}

Wing* find(uint32_t id) {
  for (Wing* wing = wings; wing != nullptr; wing = wing->next) {
    if (wing->id == id) return wing;
  }
  return nullptr;
}

int32_t indexIn(const Wing& wing, const Object* ship) {
  for (int32_t i = 0; i < wing.count; ++i) {
    if (wing.members[i] == ship) return i;
  }
  return -1;
}

void setControlWing(Object* ship, uint32_t id) {
  if (PoweredControl* control = controlOf(ship)) control->setWingId(id);
}

void unlink(Wing* gone) {
  // Walks the links rather than the records, so the head and a later record are taken out by the
  // same assignment.
  for (Wing** link = &wings; *link != nullptr; link = &(*link)->next) {
    if (*link == gone) {
      *link = gone->next;
      delete gone;
      return;
    }
  }
}

// A wing whose only slot left is an empty leader slot has no members.
bool isEmpty(const Wing& wing) { return wing.count == 0 || (wing.count == 1 && wing.members[0] == nullptr); }

// The leader's formation, from its ship file; capital ships and others
// without one fly formation 0.
int32_t formationIndexOf(const Object* leader) {
  const Ship* ship = static_cast<const Ship*>(const_cast<Object*>(leader)->asType(OBJECT_SHIP));
  return ship != nullptr ? ship->formationClass : 0;
}

const char* nameOf(const Object* ship) { return ship->getName() != nullptr ? ship->getName() : "(unnamed)"; }

}  // namespace

uint32_t nameCrc(const Object* ship) {
  // 0 doubles as the "no wing" id, which is what a ship without a name gets.
  return ship != nullptr && ship->getName() != nullptr ? crcString(ship->getName()) : 0;
}

bool addToWing(uint32_t wingId, Object* ship) {
  if (ship == nullptr) return false;
  const uint32_t own = nameCrc(ship);
  // A ship named Alpha calling with 0 gets the CRC of "Alpha" as its wing, the same id its
  // followers pass to join it.
  const uint32_t id = wingId != 0 ? wingId : own;
  Wing* wing = find(id);
  if (wing == nullptr) {
    wing = new (MM_HERE) Wing;
    wing->id = id;
    // Named after someone else: the leader slot waits for its namesake.
    wing->count = id == own ? 1 : 2;
    // A count of 1 puts the ship in slot 0 as leader; a count of 2 puts it in slot 1 and leaves
    // slot 0 null.
    wing->members[wing->count - 1] = ship;
    wing->next = wings;
    wings = wing;
  } else if (indexIn(*wing, ship) >= 0) {
    // Already a member: nothing moves.
  } else if (id == own && wing->members[0] == nullptr) {
    // The namesake fills a slot that is already counted, so the count stays. This case comes
    // before the full test, so a wing with nine followers and no leader still takes its leader.
    wing->members[0] = ship;
  } else if (wing->count >= kMaxMembers) {
    Warning("Formation::addToWing - wing %x is full, %s is not added\n", unsigned(id), nameOf(ship));
    setControlWing(ship, 0);
    return false;
  } else {
    wing->members[wing->count++] = ship;
  }
  // Reached for a present member too, which brings its control's id back in line with the record.
  setControlWing(ship, id);
  return true;
}

void removeFromWing(uint32_t wingId, Object* ship) {
  Wing* wing = ship != nullptr ? find(wingId) : nullptr;
  if (wing == nullptr) return;
  const int32_t index = indexIn(*wing, ship);
  if (index < 0) return;
  // With A, B and C in the wing and A leaving, the id becomes B's name CRC, and the shift below
  // makes B member 0 and C member 1.
  if (index == 0 && wing->count > 1) {
    // Member 1 takes the wing over under its own name, and says so.
    wing->id = nameCrc(wing->members[1]);
    if (PoweredControl* control = controlOf(wing->members[1])) control->sendComm(kTakingLeadComm, 0);
  }
  // Closing the gap keeps the order of the others, but each member behind the leaver moves up one
  // index and so flies another slot.
  for (int32_t i = index; i + 1 < wing->count; ++i) wing->members[i] = wing->members[i + 1];
  wing->count -= 1;
  wing->members[wing->count] = nullptr;
  // Also true when the last follower leaves a wing whose leader never joined: the count is then 1
  // and slot 0 is null.
  if (isEmpty(*wing)) {
    unlink(wing);
    return;
  }
  // Needed after a change of leader, since the members' controls still hold the old id.
  for (int32_t i = 0; i < wing->count; ++i) setControlWing(wing->members[i], wing->id);
}

Object* getWingLeader(uint32_t wingId) {
  const Wing* wing = find(wingId);
  return wing != nullptr ? wing->members[0] : nullptr;
}

bool isWingLeader(const Object* ship) {
  if (ship == nullptr) return false;
  for (const Wing* wing = wings; wing != nullptr; wing = wing->next) {
    if (wing->members[0] == ship) return true;
  }
  return false;
}

bool hasWingLeader(const Object* ship, const Object* other) {
  const PoweredControl* control = controlOf(ship);
  // Null is refused here, as it would otherwise equal the empty leader slot and answer true.
  if (control == nullptr || other == nullptr) return false;
  return getWingLeader(control->getWingId()) == other;
}

bool sameWing(const Object* a, const Object* b) {
  const PoweredControl* first = controlOf(a);
  const PoweredControl* second = controlOf(b);
  return first != nullptr && second != nullptr && first->getWingId() == second->getWingId();
}

int32_t getWingSize(uint32_t wingId) {
  const Wing* wing = find(wingId);
  return wing != nullptr ? wing->count : 0;
}

Object* getWingMember(uint32_t wingId, int32_t i) {
  const Wing* wing = find(wingId);
  if (wing == nullptr || i < 0 || i >= wing->count) return nullptr;
  return wing->members[i];
}

int32_t getMemberIndex(uint32_t wingId, const Object* ship) {
  const Wing* wing = find(wingId);
  const int32_t index = wing != nullptr ? indexIn(*wing, ship) : -1;
  // The leader and an absent ship both give 0, so this cannot serve as a membership test.
  return index > 0 ? index : 0;
}

bool getSlotPoints(uint32_t wingId, const Object* ship, Vector& aimPoint, Vector& slotPosition) {
  // Cleared first, so every false return below leaves both points at zero.
  aimPoint = Vector::zero;
  slotPosition = Vector::zero;
  const Wing* wing = find(wingId);
  if (wing == nullptr) {
    Fatal("Requested objectPosition for null formation.");
    return false;
  }
  const int32_t index = indexIn(*wing, ship);
  if (index < 0) {
    Fatal("Could not locate object on formation.");
    return false;
  }
  // Has to come before formationIndexOf, which calls through the leader pointer without a test.
  if (wing->members[0] == nullptr) return false;
  // The ship file's word is not checked when the ship is read.
  const int32_t formation = formationIndexOf(wing->members[0]);
  const FormationManager::FormationEntry* entry = FormationManager::getFormation(formation);
  if (entry == nullptr) {
    Fatal("Formation::getSlotPoints - %s flies formation %d, outside 0..%d", nameOf(wing->members[0]),
          int(formation), int(FormationManager::kFormationCount - 1));
    return false;
  }
  aimPoint = entry->aimPoints[index];
  slotPosition = entry->slotPositions[index];
  return true;
}

int32_t getWingCount() {
  int32_t count = 0;
  for (const Wing* wing = wings; wing != nullptr; wing = wing->next) ++count;
  return count;
}

void freeWings() {
  while (wings != nullptr) {
    // The link is read before the delete, as it lies in the record being freed.
    Wing* next = wings->next;
    delete wings;
    wings = next;
  }
}

}  // namespace Formation
