// Formation: the wings ships fly in. A wing is a record named by a wing id
// (the name CRC of the ship it is named after, normally its leader) that
// lists up to ten member ships; member 0 is the leader. Member 0 is null
// while the wing's namesake has not joined yet: such a wing has no leader,
// and its members fly their idle orders until one joins. Every member's
// PoweredControl carries the wing id (0: no wing).
//
// Rules for callers:
// - addToWing with 0 means the wing named after the ship itself; an 11th
//   member is refused with a warning and the ship is left without a wing.
// - removeFromWing leaves the ship's own wing id alone: callers put it in
//   another wing (usually its own, addToWing with 0). A leader leaving hands
//   the wing (and its id) to member 1.
// - getSlotPoints of a missing wing or of a ship that is not in it is fatal;
//   of a leaderless wing it answers false and zero points.
// - Members are not owned; a ship's control leaves its wing when it goes.
//   FormationManager::remove frees every record at the end of a flight.
// Main thread only.
#pragma once

#include <cstdint>

class Object;
class Vector;

namespace Formation {

constexpr int32_t kMaxMembers = 10;

// The name CRC of a ship (0 when it has no name).
uint32_t nameCrc(const Object* ship);

// False when the wing is full (the ship then has no wing).
bool addToWing(uint32_t wingId, Object* ship);
void removeFromWing(uint32_t wingId, Object* ship);

// Member 0, or null (no such wing, or its leader has not joined).
Object* getWingLeader(uint32_t wingId);
bool isWingLeader(const Object* ship);
// True when other leads the ship's wing.
bool hasWingLeader(const Object* ship, const Object* other);
// True when both have powered controls with equal wing ids (also both 0).
bool sameWing(const Object* a, const Object* b);
int32_t getWingSize(uint32_t wingId);
// Member i, or null when i is outside 0 to count - 1.
Object* getWingMember(uint32_t wingId, int32_t i);
// The ship's index in the wing, 0 when absent.
int32_t getMemberIndex(uint32_t wingId, const Object* ship);
// The ship's aim point and slot position (leader-local) in its leader's
// formation; false (points zero) when the wing has no leader yet.
bool getSlotPoints(uint32_t wingId, const Object* ship, Vector& aimPoint, Vector& slotPosition);

// The number of wing records (FormationManager's double-install check).
int32_t getWingCount();
// Frees every record (FormationManager::remove).
void freeWings();

}  // namespace Formation
