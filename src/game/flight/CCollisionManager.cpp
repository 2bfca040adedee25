/*
 * Finds the contacts among ships, bullets and missiles over one flight step and answers each with
 * a game effect and a bounce. processLists sweeps boxes around the moving spheres to skip pairs
 * that cannot touch, then hands the rest in plain loop order to pairStep, which asks canCollide
 * and the object's hitTest. The contact is kept in module state, where resolve reads it to move
 * both objects to the contact, run the routine for their types and share out the velocities.
 * Inactive bullets and missiles are removed after the loops. install must run first, since it
 * fills the routine table.
 */
#include "game/flight/CCollisionManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "engine/engine/MemoryBlockManager.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/ObjectList.h"
#include "engine/graphics/Vector.h"
#include "engine/graphics/Xform.h"
#include "game/flight/Bullet.h"
#include "game/flight/CapitalShipComponent.h"
#include "game/flight/CollisionQuery.h"
#include "game/flight/DamageRecord.h"
#include "game/flight/FlightHooks.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/Missile.h"
#include "game/flight/ObjectRegistry.h"
#include "game/flight/PhysicalObject.h"
#include "game/flight/SpaceControl.h"
#include "game/flight/SpaceObject.h"
#include "game/flight/SpaceflightWorld.h"

namespace {

using CollisionRoutine = CCollisionManager::CollisionRoutine;

constexpr int32_t kTypes = CCollisionManager::kTypeCount;
constexpr int32_t kTestedLists = 3;
constexpr int32_t kPhases = 4;

// Everything the static methods share. The docking hook keeps its value through install and
// remove, while each install switches the broad phase on again.
struct ModuleState {
  bool installed = false;
  CollisionRoutine table[kTypes * kTypes] = {};
  MemoryBlockManager* structPool = nullptr;
  MemoryBlockManager* itemPool = nullptr;
  CCollisionManager::LastContact last;
  CCollisionManager::DockingPriority docking = nullptr;
  bool broadPhase = true;
  // Set while the pair loops run; a list change then makes the broad
  // phase's indices stale.
  bool inPass = false;
  bool listsChanged = false;
  int32_t pairSteps = 0;
  int32_t hitTests = 0;
};

// constinit has the state ready before any dynamic initialisation, so a value set from another
// static constructor cannot be wiped afterwards.
constinit ModuleState state{};

// ---------------------------------------------------------------------------
// Objects

bool isFixedPart(const Object* object) {
  // Parts that resolve leaves in place: the other object of the pair takes the whole response.
  const int32_t type = object->getObjectType();
  return type == OBJECT_CAPSHIP_COMPONENT || type == OBJECT_SHIELD_EMITTER || type == OBJECT_TURRET;
}

PhysicalObject* bodyOf(Object* object) { return static_cast<PhysicalObject*>(object->asType(OBJECT_PHYSICAL)); }

// An object that is not physical counts as standing still, and as massless in massOf, so resolve
// needs no special case for it.
Vector velocityOf(Object* object) {
  PhysicalObject* body = bodyOf(object);
  return body != nullptr ? body->getVelocity() : Vector::zero;
}

float massOf(Object* object) {
  PhysicalObject* body = bodyOf(object);
  return body != nullptr ? body->getMass() : 0.0f;
}

void setVelocity(Object* object, const Vector& velocity) {
  if (PhysicalObject* body = bodyOf(object)) body->setVelocity(velocity);
}

// The world position of the extent centre.
Vector centreOf(const Object* object) {
  Vector centre;
  object->getWorld().transformPoint(object->getCenter(), centre);
  return centre;
}

// Changes only the translation, elements 3, 7 and 11. The world transform is rebuilt at once
// because centreOf and contactNormal read it.
void translate(Object* object, const Vector& offset) {
  Xform& local = object->localTransform();
  local.m[3] += offset.x;
  local.m[7] += offset.y;
  local.m[11] += offset.z;
  object->updateWorldTransform();
}

// The direction as a unit vector. Centres that coincide have no direction:
// the relative motion stands in for it, and two objects at rest in one
// place take the forward axis, so no normal is ever zero or NaN.
Vector unitDirection(const Vector& direction, const Vector& fallback) {
  Vector unit = direction;
  if (unit.normalize()) return unit;
  unit = fallback;
  if (unit.normalize()) return unit;
  return Vector::unitZ;
}

// A projectile names its pilot by number and not by pointer, so a shooter that is gone gives null
// instead of a stale address. Callers must check.
SpaceObject* shooterOf(const SpaceObject* projectile) {
  return SpaceObject::from(ObjectRegistry::findByExtraId(projectile->pilotIndex));
}

// Both objects must be non-null. Either may lack a control and then hears nothing.
void notifyHit(SpaceObject* victim, SpaceObject* shooter) {
  if (SpaceControl* control = victim->getSpaceControl()) control->onHitBy(shooter);
  if (SpaceControl* control = shooter->getSpaceControl()) control->onTargetHit(victim);
}

// The shield flag is off and the armour flag on. The position is Vector::zero, as no contact point
// is passed in.
void damage(SpaceObject* victim, float amount, SpaceObject* source) {
  DamageRecord record;
  record.amount = amount;
  record.shieldsApply = 0;
  record.armorApply = 1;
  record.third = 0;
  record.source = source;
  victim->takeDamage(Vector::zero, record);
}

// ---------------------------------------------------------------------------
// Routines: the object with the smaller type code first.

void emptyRoutine(Object*, Object*, Vector&) {}

// The missile takes kill damage directly instead of going through bullet->hit, and only the
// shooter is told of the hit.
void bulletMissile(Object* first, Object* second, Vector&) {
  SpaceObject* bullet = SpaceObject::from(first);
  SpaceObject* missile = SpaceObject::from(second);
  if (bullet == nullptr || missile == nullptr) return;
  // The shooter may be gone while its bullets fly on.
  if (SpaceObject* shooter = shooterOf(bullet)) {
    if (SpaceControl* control = shooter->getSpaceControl()) control->onTargetHit(missile);
  }
  damage(missile, CCollisionManager::kKillDamage, bullet);
  bullet->deactivate();
}

// Decoys and field objects.
void bulletHits(Object* first, Object* second, Vector& normal) {
  SpaceObject* bullet = SpaceObject::from(first);
  if (bullet == nullptr) return;
  bullet->hit(second, normal);
  bullet->deactivate();
}

void bulletShip(Object* first, Object* second, Vector& normal) {
  SpaceObject* bullet = SpaceObject::from(first);
  SpaceObject* ship = SpaceObject::from(second);
  if (bullet == nullptr || ship == nullptr) return;
  bullet->hit(ship, normal);
  if (SpaceObject* shooter = shooterOf(bullet)) notifyHit(ship, shooter);
  bullet->deactivate();
}

void missileMissile(Object* first, Object* second, Vector&) {
  SpaceObject* one = SpaceObject::from(first);
  SpaceObject* other = SpaceObject::from(second);
  if (one == nullptr || other == nullptr) return;
  damage(one, CCollisionManager::kMutualDamage, other);
  damage(other, CCollisionManager::kMutualDamage, one);
  one->deactivate();
  other->deactivate();
}

// Only the missile is deactivated; whether the decoy goes too is left to the damage it takes.
void missileDecoy(Object* first, Object* second, Vector&) {
  SpaceObject* missile = SpaceObject::from(first);
  SpaceObject* decoy = SpaceObject::from(second);
  if (missile == nullptr || decoy == nullptr) return;
  damage(missile, CCollisionManager::kMutualDamage, decoy);
  damage(decoy, CCollisionManager::kMutualDamage, missile);
  missile->deactivate();
}

// Also serves cargo and OBJECT_CAPSHIP_MISSILE as the second object. hit comes first, while the
// missile is still whole, and the kill damage then spends it.
void missileField(Object* first, Object* second, Vector& normal) {
  SpaceObject* missile = SpaceObject::from(first);
  SpaceObject* field = SpaceObject::from(second);
  if (missile == nullptr || field == nullptr) return;
  missile->hit(field, normal);
  damage(missile, CCollisionManager::kKillDamage, field);
  missile->deactivate();
}

void missileShip(Object* first, Object* second, Vector& normal) {
  SpaceObject* missile = SpaceObject::from(first);
  SpaceObject* ship = SpaceObject::from(second);
  if (missile == nullptr || ship == nullptr) return;
  missile->hit(ship, normal);
  if (SpaceObject* shooter = shooterOf(missile)) notifyHit(ship, shooter);
  damage(missile, CCollisionManager::kKillDamage, ship);
  missile->deactivate();
}

// The normal points from second towards first, so second receives it reversed. Both objects react
// before either control is told.
void shipShip(Object* first, Object* second, Vector& normal) {
  Vector reversed = normal;
  reversed.negate();
  first->onCollision(second, &normal);
  second->onCollision(first, &reversed);
  if (SpaceObject* ship = SpaceObject::from(first)) {
    if (SpaceControl* control = ship->getSpaceControl()) control->onCollision(second);
  }
  if (SpaceObject* ship = SpaceObject::from(second)) {
    if (SpaceControl* control = ship->getSpaceControl()) control->onCollision(first);
  }
}

// Capital-ship parts: the ship is the victim that hears of the hit.
SpaceObject* parentOf(Object* part) {
  // An object that is not a fixed part gives null without a cast, and the callers then send no
  // notice.
  auto* child = isFixedPart(part) ? dynamic_cast<ChildObject*>(part) : nullptr;
  return child != nullptr ? SpaceObject::from(child->getParentShip()) : nullptr;
}

// Bullets do no damage to components: the ship only hears of the hit.
void bulletComponent(Object* first, Object* second, Vector&) {
  SpaceObject* bullet = SpaceObject::from(first);
  if (bullet == nullptr) return;
  SpaceObject* victim = parentOf(second);
  SpaceObject* shooter = shooterOf(bullet);
  if (shooter != nullptr && victim != nullptr) notifyHit(victim, shooter);
  bullet->deactivate();
}

// Shield emitters and turrets.
void bulletPart(Object* first, Object* second, Vector& normal) {
  SpaceObject* bullet = SpaceObject::from(first);
  if (bullet == nullptr) return;
  SpaceObject* victim = parentOf(second);
  SpaceObject* shooter = shooterOf(bullet);
  if (shooter != nullptr && victim != nullptr) notifyHit(victim, shooter);
  bullet->hit(second, normal);
  bullet->deactivate();
}

void bulletCapshipMissile(Object* first, Object* second, Vector& normal) {
  SpaceObject* bullet = SpaceObject::from(first);
  if (bullet == nullptr) return;
  bullet->hit(second, normal);
  if (SpaceObject* shooter = shooterOf(bullet)) {
    if (SpaceControl* control = shooter->getSpaceControl()) control->onTargetHit(second);
  }
  bullet->deactivate();
}

// A missile that may strike components hurts one only while its shield
// emitter is gone; the missile is spent either way.
// Only a real missile has a type and a launcher to ask.
bool launcherExists(SpaceObject* projectile) {
  auto* missile = dynamic_cast<Missile*>(projectile);
  return missile == nullptr || missile->getLauncher() != nullptr;
}

void missileComponent(Object* first, Object* second, Vector& normal) {
  SpaceObject* missile = SpaceObject::from(first);
  auto* component = static_cast<CapitalShipComponent*>(second->asType(OBJECT_CAPSHIP_COMPONENT));
  if (missile == nullptr || component == nullptr) return;
  auto* typed = dynamic_cast<Missile*>(missile);
  // An object that only carries the missile type code has no flags, so it is spent on a component
  // without hurting it.
  const int32_t flags = typed != nullptr ? typed->getTypeFlags() : 0;
  if (!component->hasEmitter() && (flags & Missile::kFlagComponent) != 0) missile->hit(component, normal);
  if (launcherExists(missile)) {
    SpaceObject* shooter = shooterOf(missile);
    SpaceObject* victim = parentOf(component);
    if (shooter != nullptr && victim != nullptr) notifyHit(victim, shooter);
  }
  // One point more than the missile has left: 40 hit points take 41 damage.
  damage(missile, missile->hitPoints + 1.0f, component);
  missile->deactivate();
}

// Shield emitters and turrets.
void missilePart(Object* first, Object* second, Vector& normal) {
  SpaceObject* missile = SpaceObject::from(first);
  SpaceObject* part = SpaceObject::from(second);
  if (missile == nullptr || part == nullptr) return;
  missile->hit(part, normal);
  if (launcherExists(missile)) {
    SpaceObject* shooter = shooterOf(missile);
    SpaceObject* victim = parentOf(part);
    if (shooter != nullptr && victim != nullptr) notifyHit(victim, shooter);
  }
  damage(missile, CCollisionManager::kKillDamage, part);
  missile->deactivate();
}

void shipCapshipMissile(Object* first, Object* second, Vector& normal) {
  SpaceObject* ship = SpaceObject::from(first);
  SpaceObject* capshipMissile = SpaceObject::from(second);
  if (ship == nullptr || capshipMissile == nullptr) return;
  Vector reversed = normal;
  reversed.negate();
  ship->onCollision(capshipMissile, &normal);
  capshipMissile->hit(ship, reversed);
  if (SpaceControl* control = ship->getSpaceControl()) control->onCollision(capshipMissile);
}

// Unlike the other missile routines this one does not deactivate the missile; it gets kill damage,
// and its own damage handling decides what follows.
void capitalShipCapshipMissile(Object* first, Object* second, Vector& normal) {
  SpaceObject* capitalShip = SpaceObject::from(first);
  SpaceObject* capshipMissile = SpaceObject::from(second);
  if (capitalShip == nullptr || capshipMissile == nullptr) return;
  capshipMissile->hit(capitalShip, normal);
  if (SpaceControl* control = capitalShip->getSpaceControl()) control->onHitBy(capshipMissile);
  damage(capshipMissile, CCollisionManager::kKillDamage, capitalShip);
}

bool validType(int32_t type) { return type >= 0 && type < kTypes; }

// Fills both halves of the square table, so it does not matter in which order a pair is named.
void setPair(int32_t a, int32_t b, CollisionRoutine routine) {
  state.table[a * kTypes + b] = routine;
  state.table[b * kTypes + a] = routine;
}

// Null for a type outside the table, and for each pair once remove has cleared the table; dispatch
// then does nothing.
CollisionRoutine routineOf(int32_t a, int32_t b) {
  if (!validType(a) || !validType(b)) return nullptr;
  return state.table[std::max(a, b) * kTypes + std::min(a, b)];
}

// ---------------------------------------------------------------------------
// The pair step

// Step 6 of the response: the unit vector from q's centre towards p's, in
// p's frame.
Vector contactNormal(const Object* p, const Vector& cp, const Vector& cq, const Vector& vp, const Vector& vq) {
  const Vector world = unitDirection(cp - cq, vq - vp);
  Vector local;
  p->getWorld().inverseRotateVector(world, local);
  return local;
}

void dispatch(Object* p, Object* q, Vector normal) {
  const int32_t typeP = p->getObjectType();
  const int32_t typeQ = q->getObjectType();
  CollisionRoutine routine = routineOf(typeP, typeQ);
  if (routine == nullptr) return;
  // The normal comes in pointing from q towards p. Routines get it pointing from their second
  // argument towards their first, so swapping the two also flips it. Equal types take the swapped
  // branch.
  if (typeP < typeQ) {
    routine(p, q, normal);
  } else {
    normal.negate();
    routine(q, p, normal);
  }
}

// Moves, dispatches and bounces; false when the pair had overlapped before
// the step and nothing happened.
bool resolve(Object* p, Object* q, float dt);

// One pair of the loops; true when the pair was resolved (its objects may
// have moved or changed).
bool pairStep(Object* a, Object* b, float dt) {
  // Counted ahead of the filters, so pairSteps minus hitTests is the number of pairs turned away
  // before the hit test.
  ++state.pairSteps;
  if (a->getObjectType() == OBJECT_PLAIN || b->getObjectType() == OBJECT_PLAIN) {
    Fatal("CCollisionManager::handleCollision - obj1 is a base object\n");
    return false;
  }
  if (!CCollisionManager::canCollide(a, b)) return false;
  CollisionQuery query{};
  query.other = b;
  query.stepTime = dt;
  ++state.hitTests;
  // As the scene object's base answers: the low byte decides.
  if ((a->hitTest(&query) & 0xff) == 0) return false;
  // Stored before resolve runs because resolve takes the time and mode from here and not from its
  // arguments.
  state.last.timeOfContact = query.timeOfContact;
  state.last.firstHit = query.firstHit;
  state.last.secondHit = query.secondHit;
  state.last.mode = query.mode;
  if (query.firstHit == nullptr || query.secondHit == nullptr) return false;
  // The response goes to the objects the query names, which need not be a and b themselves.
  return resolve(query.firstHit, query.secondHit, dt);
}

// The clean-up of a tested list: inactive objects go, missiles exploding.
void cleanUp(ObjectList* list) {
  int32_t index = 0;
  // The index stays put after a removal, because the next object has moved into the freed place.
  while (index < list->getCount()) {
    Object* object = list->get(index);
    if (object->isActive()) {
      ++index;
      continue;
    }
    if (object->getObjectType() == OBJECT_MISSILE) {
      SpaceObject* missile = SpaceObject::from(object);
      // The explosion is built from the missile, so it has to come before the removal.
      FlightHooks::createExplosion(missile->finalExplosion, missile);
    }
    // An object the list cannot find would otherwise be met again forever.
    if (!list->remove(object, true, true)) ++index;
  }
}

// ---------------------------------------------------------------------------
// Broad phase
//
// The hit test accepts a pair when b's sphere, moved relative to a over the
// step, comes within the sum of the radii of a's extent centre: at some
// moment s of the step the two spheres, each at its own place then (its
// centre moved back along its velocity), overlap. Each of those places lies
// on the segment from (centre - velocity x dt) to centre, so the boxes
// around the two swept spheres overlap on every axis. The boxes are padded
// for rounding (the hit test works in a's frame) and for rotations that
// drifted from orthonormal; a rotation that drifted further is not bounded.

constexpr float kRigidTolerance = 0.01f;    // |R^T R - I|, Frobenius
// A rotation that passes rigid can stretch a length by about half a percent (the square root of
// 1.01 is about 1.005), which is well inside these 2 percent.
constexpr float kRadiusSlack = 0.02f;       // of the radius and of the centre's offset
constexpr float kRoundingSlack = 1.0e-4f;   // of the largest coordinate
constexpr float kAbsoluteSlack = 1.0e-3f;

// Covers the path of one bounding sphere over the step. index is the object's place in its list,
// which sorting the boxes would otherwise lose.
struct Box {
  float lo[3];
  float hi[3];
  int32_t index;
};

struct Scratch {
  // List lengths at build time; filteredPhase compares them with the current ones to notice that
  // places have shifted.
  int32_t counts[kTestedLists] = {};
  std::vector<Box> boxes[kTestedLists];
  // Objects in every pair: not bounded, or moved by a response this pass.
  std::vector<uint64_t> always[kTestedLists];
  // Per phase the kept pairs as (i << 32) | j, sorted.
  std::vector<uint64_t> pairs[kPhases];
  int32_t axis = 0;
};

Scratch& scratch() {
  // Kept between steps so that the vectors reuse their memory instead of allocating afresh.
  static Scratch instance;
  return instance;
}

bool rigid(const Xform& world) {
  const float* m = world.m;
  float error = 0.0f;
  for (int32_t i = 0; i < 3; ++i) {
    for (int32_t j = i; j < 3; ++j) {
      const float dot = m[i] * m[j] + m[4 + i] * m[4 + j] + m[8 + i] * m[8 + j];
      const float off = dot - (i == j ? 1.0f : 0.0f);
      // The product is symmetric, so only its upper half is computed and each term off the
      // diagonal counts twice. A uniform scale of 1.01 gives 0.0201 in each diagonal term and a
      // sum of about 0.0012, above the limit of 0.0001, so it is not rigid.
      error += (i == j ? 1.0f : 2.0f) * off * off;
    }
  }
  return error <= kRigidTolerance * kRigidTolerance;  // false for NaN
}

// False when the object must take part in every pair.
bool boundObject(Object* object, float dt, Box& box) {
  // false is the careful answer: the object gets no box and is tried against everything, which
  // costs time but loses no contact.
  switch (object->getObjectType()) {
    case OBJECT_PLAIN:  // reaches the fatal report in its first pair
    case OBJECT_CAPSHIP_COMPONENT:
    case OBJECT_SHIELD_EMITTER:
    case OBJECT_TURRET:
    case OBJECT_CAPITAL_SHIP:
      return false;
    default:
      break;
  }
  SpaceObject* space = SpaceObject::from(object);
  if (space == nullptr || !rigid(object->getWorld())) return false;
  const Vector end = centreOf(object);
  // Positions are those at the end of the step, so the sweep starts behind them: at x = 100 with
  // velocity 60 and a step of 0.1 s it starts at 94.
  const Vector start = end - space->getVelocity() * dt;
  const float radius = std::max(object->getRadius(), 0.0f);
  const Vector& offset = object->getCenter();
  float largest = 0.0f;
  for (float value : {end.x, end.y, end.z, start.x, start.y, start.z}) largest = std::max(largest, std::fabs(value));
  // Radius 10, no centre offset and a largest coordinate of 5000 give 10.2 + 0 + 0.5 + 0.001 =
  // 10.701. The third term grows with the distance from the origin because the spacing of floats
  // does.
  const float reach = radius * (1.0f + kRadiusSlack) +
                      kRadiusSlack * (std::fabs(offset.x) + std::fabs(offset.y) + std::fabs(offset.z)) +
                      kRoundingSlack * largest + kAbsoluteSlack;
  const float ends[2][3] = {{start.x, start.y, start.z}, {end.x, end.y, end.z}};
  for (int32_t k = 0; k < 3; ++k) {
    // start is derived from end, so a NaN in the position or the velocity always shows in ends[0].
    // std::min and std::max return their first argument when a comparison with NaN fails, which
    // carries it into the box for the finite test to catch. Swapping the arguments could hide it.
    box.lo[k] = std::min(ends[0][k], ends[1][k]) - reach;
    box.hi[k] = std::max(ends[0][k], ends[1][k]) + reach;
    // NaN and infinities never reach the sort.
    if (!std::isfinite(box.lo[k]) || !std::isfinite(box.hi[k])) return false;
  }
  return true;
}

void setBit(std::vector<uint64_t>& bits, int32_t index) {
  // Index 70 is bit 6 of word 1. An index past the built size is dropped; the set does not grow.
  const size_t word = size_t(index) >> 6;
  if (word < bits.size()) bits[word] |= uint64_t(1) << (index & 63);
}

bool testBit(const std::vector<uint64_t>& bits, int32_t index) {
  const size_t word = size_t(index) >> 6;
  return word < bits.size() && (bits[word] >> (index & 63)) & 1u;
}

// The first set bit at from or after, or limit.
int32_t nextBit(const std::vector<uint64_t>& bits, int32_t from, int32_t limit) {
  size_t word = size_t(from) >> 6;
  if (word >= bits.size()) return limit;
  // Masks off the bits below from, in the first word only. With bits 3 and 130 set and from at 70,
  // word 1 is empty and word 2 gives 130.
  uint64_t value = bits[word] & (~uint64_t(0) << (from & 63));
  for (;;) {
    // The last word can reach past the end of the list, hence the clamp to limit.
    if (value != 0) return std::min(int32_t(word * 64 + size_t(std::countr_zero(value))), limit);
    if (++word >= bits.size()) return limit;
    value = bits[word];
  }
}

// The sweep has already settled the given axis, so only the other two are compared. Boxes that
// just touch count as overlapping.
bool overlapsBesides(const Box& a, const Box& b, int32_t axis) {
  for (int32_t k = 0; k < 3; ++k) {
    if (k == axis) continue;
    if (a.hi[k] < b.lo[k] || b.hi[k] < a.lo[k]) return false;
  }
  return true;
}

// With i in the high half, plain integer order is the order of the nested loops: (1, 9) sorts
// before (2, 3).
uint64_t pairKey(int32_t i, int32_t j) { return (uint64_t(uint32_t(i)) << 32) | uint32_t(j); }

void selfPairs(const std::vector<Box>& boxes, int32_t axis, std::vector<uint64_t>& out) {
  for (size_t k = 0; k < boxes.size(); ++k) {
    // The boxes must be sorted by lo: the first one that starts beyond the end of box k then rules
    // out all that follow it.
    for (size_t m = k + 1; m < boxes.size() && boxes[m].lo[axis] <= boxes[k].hi[axis]; ++m) {
      if (!overlapsBesides(boxes[k], boxes[m], axis)) continue;
      // Sweep order is not list order. The smaller index goes first because the loop over a single
      // list visits only j above i.
      out.push_back(pairKey(std::min(boxes[k].index, boxes[m].index), std::max(boxes[k].index, boxes[m].index)));
    }
  }
}

// Pairs of a box of the first set with one of the second, the first's index
// first; each pair is found once, from the box that starts first.
void crossPairs(const std::vector<Box>& first, const std::vector<Box>& second, int32_t axis,
                std::vector<uint64_t>& out) {
  size_t f = 0;
  size_t s = 0;
  while (f < first.size() && s < second.size()) {
    // A box is passed once it has been compared with the boxes of the other set still waiting, so
    // no pair is left when one set runs out. With a first box from 0 to 5 and second boxes
    // starting at 3 and 6, the scan tests the one at 3 and stops at 6.
    if (first[f].lo[axis] <= second[s].lo[axis]) {
      for (size_t k = s; k < second.size() && second[k].lo[axis] <= first[f].hi[axis]; ++k) {
        if (overlapsBesides(first[f], second[k], axis)) out.push_back(pairKey(first[f].index, second[k].index));
      }
      ++f;
    } else {
      for (size_t k = f; k < first.size() && first[k].lo[axis] <= second[s].hi[axis]; ++k) {
        if (overlapsBesides(first[k], second[s], axis)) out.push_back(pairKey(first[k].index, second[s].index));
      }
      ++s;
    }
  }
}

void buildBroadPhase(ObjectList* const lists[kTestedLists], float dt) {
  Scratch& data = scratch();
  float low[3] = {INFINITY, INFINITY, INFINITY};
  float high[3] = {-INFINITY, -INFINITY, -INFINITY};
  for (int32_t l = 0; l < kTestedLists; ++l) {
    const int32_t count = lists[l]->getCount();
    data.counts[l] = count;
    data.boxes[l].clear();
    // Rounds up to whole words, so 65 objects take 2, and clears the marks of the previous step.
    data.always[l].assign((size_t(count) + 63) / 64, 0);
    for (int32_t i = 0; i < count; ++i) {
      Box box;
      if (!boundObject(lists[l]->get(i), dt, box)) {
        setBit(data.always[l], i);
        continue;
      }
      box.index = i;
      for (int32_t k = 0; k < 3; ++k) {
        const float middle = 0.5f * (box.lo[k] + box.hi[k]);
        low[k] = std::min(low[k], middle);
        high[k] = std::max(high[k], middle);
      }
      data.boxes[l].push_back(box);
    }
  }
  // Sweep along the axis of the widest spread, where the fewest boxes
  // overlap by chance.
  int32_t axis = 0;
  for (int32_t k = 1; k < 3; ++k) {
    // When no object has a box, each spread is minus infinity, the comparison fails and axis 0
    // stays.
    if (high[k] - low[k] > high[axis] - low[axis]) axis = k;
  }
  data.axis = axis;
  for (std::vector<Box>& boxes : data.boxes) {
    std::sort(boxes.begin(), boxes.end(), [axis](const Box& a, const Box& b) {
      // Equal starts fall back on the list index, which keeps the order repeatable although
      // std::sort is not stable.
      return a.lo[axis] < b.lo[axis] || (a.lo[axis] == b.lo[axis] && a.index < b.index);
    });
  }
  for (std::vector<uint64_t>& pairs : data.pairs) pairs.clear();
  // The four sets line up with the four filteredPhase calls in processLists, and the list named
  // first supplies i. Changing the order here means changing it there.
  selfPairs(data.boxes[CCollisionManager::kShipList], axis, data.pairs[0]);
  crossPairs(data.boxes[CCollisionManager::kShipList], data.boxes[CCollisionManager::kBulletList], axis,
             data.pairs[1]);
  crossPairs(data.boxes[CCollisionManager::kShipList], data.boxes[CCollisionManager::kMissileList], axis,
             data.pairs[2]);
  crossPairs(data.boxes[CCollisionManager::kMissileList], data.boxes[CCollisionManager::kBulletList], axis,
             data.pairs[3]);
  // Needed because the cursor in filteredPhase only moves forward.
  for (std::vector<uint64_t>& pairs : data.pairs) std::sort(pairs.begin(), pairs.end());
}

// One phase with the broad phase: the all-pairs loop over i and j, skipping
// the js that neither the kept pairs nor the always-sets name.
void filteredPhase(ObjectList* first, int32_t firstIndex, ObjectList* second, int32_t secondIndex,
                   const std::vector<uint64_t>& pairs, float dt) {
  Scratch& data = scratch();
  const bool same = first == second;
  const int32_t firstCount = first->getCount();
  const int32_t secondCount = second->getCount();
  if (same ? firstCount < 2 : (firstCount == 0 || secondCount == 0)) return;
  // A length that differs from the one at build time means that indices may no longer match the
  // boxes, so the pairs still to come are all tried. The flag stays set for the remaining phases
  // of the pass.
  if (firstCount != data.counts[firstIndex] || secondCount != data.counts[secondIndex]) state.listsChanged = true;
  const int32_t lastI = same ? firstCount - 1 : firstCount;
  size_t cursor = 0;
  for (int32_t i = 0; i < lastI; ++i) {
    if (i >= first->getCount()) break;
    while (cursor < pairs.size() && int32_t(pairs[cursor] >> 32) < i) ++cursor;
    int32_t j = same ? i + 1 : 0;
    for (;;) {
      int32_t next = j;
      // Asked again for each j, because a response in this very row can mark i or change a list.
      // When the test fails, next stays at j and the rest of the row is tried pair by pair.
      if (!state.listsChanged && !testBit(data.always[firstIndex], i)) {
        while (cursor < pairs.size() && int32_t(pairs[cursor] >> 32) == i && int32_t(uint32_t(pairs[cursor])) < j) {
          ++cursor;
        }
        // Takes the nearer of the next kept pair and the next marked j. With kept pairs (2, 5) and
        // (2, 9) and j 7 marked, row 2 visits 5, 7 and 9. If the pair with 5 is resolved, the row
        // goes on with 6, 7, 8 and so on.
        next = secondCount;
        if (cursor < pairs.size() && int32_t(pairs[cursor] >> 32) == i) next = int32_t(uint32_t(pairs[cursor]));
        next = std::min(next, nextBit(data.always[secondIndex], j, secondCount));
      }
      if (next >= secondCount || next >= second->getCount()) break;
      if (pairStep(first->get(i), second->get(next), dt)) {
        // A resolved object may have left its box, so both are tried against everything from here
        // on, in the later phases too. Pairs already passed over are not visited again, just as in
        // the plain loops.
        setBit(data.always[firstIndex], i);
        setBit(data.always[secondIndex], next);
      }
      j = next + 1;
    }
  }
}

void plainPhase(ObjectList* first, ObjectList* second, float dt) {
  if (first == second) {
    CCollisionManager::handleCollision(first, dt);
  } else {
    CCollisionManager::handleCollision(first, second, dt);
  }
}

}  // namespace

// Only registers the entry points; process still does nothing until install has run.
void CCollisionManager::installHooks() {
  FlightHooks::Services& hooks = FlightHooks::services();
  hooks.collisionInstall = install;
  hooks.collisionRemove = remove;
  hooks.collisionProcess = process;
  hooks.collisionAddObject = addObject;
  hooks.collisionRemoveObject = removeObject;
}

void CCollisionManager::install() {
  // Without this a second install would lose the pointers to the first pair of pools and leak
  // them.
  if (state.installed) remove();
  // A pair without an entry of its own, such as a ship and a field object, is still moved and
  // bounced by resolve; it only lacks an effect of its type.
  for (CollisionRoutine& routine : state.table) routine = emptyRoutine;
  setPair(OBJECT_BULLET, OBJECT_MISSILE, bulletMissile);
  setPair(OBJECT_BULLET, OBJECT_DECOY, bulletHits);
  setPair(OBJECT_BULLET, OBJECT_FIELD, bulletHits);
  setPair(OBJECT_BULLET, OBJECT_SHIP, bulletShip);
  setPair(OBJECT_MISSILE, OBJECT_MISSILE, missileMissile);
  setPair(OBJECT_MISSILE, OBJECT_DECOY, missileDecoy);
  setPair(OBJECT_MISSILE, OBJECT_FIELD, missileField);
  setPair(OBJECT_MISSILE, OBJECT_SHIP, missileShip);
  setPair(OBJECT_SHIP, OBJECT_SHIP, shipShip);
  setPair(OBJECT_BULLET, OBJECT_CAPSHIP_COMPONENT, bulletComponent);
  setPair(OBJECT_BULLET, OBJECT_SHIELD_EMITTER, bulletPart);
  setPair(OBJECT_BULLET, OBJECT_TURRET, bulletPart);
  setPair(OBJECT_BULLET, OBJECT_CARGO, bulletHits);
  setPair(OBJECT_BULLET, OBJECT_CAPSHIP_MISSILE, bulletCapshipMissile);
  setPair(OBJECT_MISSILE, OBJECT_CAPSHIP_COMPONENT, missileComponent);
  setPair(OBJECT_MISSILE, OBJECT_SHIELD_EMITTER, missilePart);
  setPair(OBJECT_MISSILE, OBJECT_TURRET, missilePart);
  setPair(OBJECT_MISSILE, OBJECT_CARGO, missileField);
  setPair(OBJECT_MISSILE, OBJECT_CAPSHIP_MISSILE, missileField);
  setPair(OBJECT_SHIP, OBJECT_CAPSHIP_MISSILE, shipCapshipMissile);
  setPair(OBJECT_CAPITAL_SHIP, OBJECT_CAPSHIP_MISSILE, capitalShipCapshipMissile);
  // The manager owns both pools. remove deletes them, so pointers taken from the getters must not
  // be kept past it.
  state.structPool = new (MM_HERE) MemoryBlockManager(kScheduleStructPool, kScheduleStructSize, kPoolBlocksPerChunk,
                                                      kPoolInitialChunks, kPoolMaxChunks, 0);
  state.itemPool = new (MM_HERE) MemoryBlockManager(kScheduleItemPool, kScheduleItemSize, kPoolBlocksPerChunk,
                                                    kPoolInitialChunks, kPoolMaxChunks, 0);
  state.last = LastContact{};
  state.broadPhase = true;
  state.inPass = false;
  state.installed = true;
}

// A second call returns at once. After it getRoutine answers null even for valid types, which get
// at least emptyRoutine while the manager is installed.
void CCollisionManager::remove() {
  if (!state.installed) return;
  delete state.structPool;
  state.structPool = nullptr;
  delete state.itemPool;
  state.itemPool = nullptr;
  for (CollisionRoutine& routine : state.table) routine = nullptr;
  state.last = LastContact{};
  state.installed = false;
}

bool CCollisionManager::isInstalled() { return state.installed; }

MemoryBlockManager* CCollisionManager::getScheduleStructPool() { return state.structPool; }

MemoryBlockManager* CCollisionManager::getScheduleItemPool() { return state.itemPool; }

// Matters only while the pair loops run. Additions to other lists leave the indices of the three
// tested lists valid, so they are ignored.
void CCollisionManager::addObject(Object*, int32_t list) {
  if (state.inPass && list >= kShipList && list <= kMissileList) state.listsChanged = true;
}

// No list is named here, so any removal reported during a pass counts as a change.
void CCollisionManager::removeObject(Object*) {
  if (state.inPass) state.listsChanged = true;
}

void CCollisionManager::process(float dt) {
  // The world must be installed as well, because the three lists come from it. processLists needs
  // only the manager.
  if (!state.installed || !SpaceflightWorld::isInstalled()) return;
  processLists(SpaceflightWorld::getList(kShipList), SpaceflightWorld::getList(kBulletList),
               SpaceflightWorld::getList(kMissileList), dt);
}

void CCollisionManager::processLists(ObjectList* ships, ObjectList* bullets, ObjectList* missiles, float dt) {
  if (!state.installed) return;
  state.pairSteps = 0;
  state.hitTests = 0;
  // Set before the boxes are built and cleared after the last phase, so a change reported by
  // addObject or removeObject in between is noticed.
  state.inPass = true;
  state.listsChanged = false;
  if (state.broadPhase) {
    ObjectList* const lists[kTestedLists] = {ships, bullets, missiles};
    buildBroadPhase(lists, dt);
    const Scratch& data = scratch();
    // The phases run in the same order as in the plain branch, so responses that depend on earlier
    // ones follow the same sequence. Only the ships are tested within their own list.
    filteredPhase(ships, kShipList, ships, kShipList, data.pairs[0], dt);
    filteredPhase(ships, kShipList, bullets, kBulletList, data.pairs[1], dt);
    filteredPhase(ships, kShipList, missiles, kMissileList, data.pairs[2], dt);
    filteredPhase(missiles, kMissileList, bullets, kBulletList, data.pairs[3], dt);
  } else {
    plainPhase(ships, ships, dt);
    plainPhase(ships, bullets, dt);
    plainPhase(ships, missiles, dt);
    plainPhase(missiles, bullets, dt);
  }
  // Cleared before the clean-up, whose removals no longer concern the indices. Removing objects
  // inside the loops would shift the places they count on. The ship list is not cleaned here.
  state.inPass = false;
  cleanUp(bullets);
  cleanUp(missiles);
}

void CCollisionManager::handleCollision(ObjectList* list, float dt) {
  // The count is fixed at the start, so objects that a response appends are not paired in this
  // call.
  const int32_t count = list->getCount();
  if (count < 2) return;
  for (int32_t i = 0; i < count - 1; ++i) {
    for (int32_t j = i + 1; j < count; ++j) {
      // A list that shrank under a response has nothing at the old places.
      if (j >= list->getCount()) break;
      pairStep(list->get(i), list->get(j), dt);
    }
  }
}

void CCollisionManager::handleCollision(ObjectList* first, ObjectList* second, float dt) {
  // Otherwise each object would meet itself and each pair would come up twice.
  if (first == second) {
    handleCollision(first, dt);
    return;
  }
  const int32_t firstCount = first->getCount();
  const int32_t secondCount = second->getCount();
  if (firstCount == 0 || secondCount == 0) return;
  for (int32_t i = 0; i < firstCount; ++i) {
    for (int32_t j = 0; j < secondCount; ++j) {
      if (i >= first->getCount() || j >= second->getCount()) break;
      pairStep(first->get(i), second->get(j), dt);
    }
  }
}

bool CCollisionManager::canCollide(Object* a, Object* b) {
  SpaceObject* first = SpaceObject::from(a);
  SpaceObject* second = SpaceObject::from(b);
  if (first == nullptr || second == nullptr) return false;
  // One object without the flag is enough to rule the pair out.
  if (first->getFlag(SpaceObject::kFlagCollides) == 0 || second->getFlag(SpaceObject::kFlagCollides) == 0) {
    return false;
  }
  // Concerns only objects of type OBJECT_SHIP that have a control, and only once a hook is set. It
  // is asked both ways because either object can be the docking ship.
  const auto docked = [](SpaceObject* ship, const Object* other) {
    if (ship->getObjectType() != OBJECT_SHIP || ship->getControl() == nullptr || state.docking == nullptr) {
      return false;
    }
    SpaceControl* control = ship->getSpaceControl();
    return control != nullptr && state.docking(control, other) != 0;
  };
  if (docked(first, b) || docked(second, a)) return false;
  // The real classes answer who fired them; an object that only carries a
  // projectile's type code has no shooter to spare.
  const auto firedBy = [](Object* projectile, const Object* other) {
    if (projectile->getObjectType() == OBJECT_BULLET) {
      const auto* bullet = dynamic_cast<Bullet*>(projectile);
      // A turret's shots leave from inside its carrier's extents.
      const Object* shooter = bullet != nullptr ? bullet->getShooter() : nullptr;
      return shooter != nullptr && (shooter == other || shooter->getParent() == other);
    }
    if (projectile->getObjectType() == OBJECT_MISSILE) {
      const auto* missile = dynamic_cast<Missile*>(projectile);
      // A missile spares its launcher alone, while a bullet spares the shooter's parent as well.
      return missile != nullptr && static_cast<const Object*>(missile->getLauncher()) == other;
    }
    return false;
  };
  if (firedBy(a, b) || firedBy(b, a)) return false;
  const int32_t typeA = a->getObjectType();
  const int32_t typeB = b->getObjectType();
  const bool bulletAndMissile =
      (typeA == OBJECT_BULLET && typeB == OBJECT_MISSILE) || (typeA == OBJECT_MISSILE && typeB == OBJECT_BULLET);
  // Equal pilot numbers mean one pilot fired both, so bullets pass through that pilot's own
  // missiles.
  return !(bulletAndMissile && first->pilotIndex == second->pilotIndex);
}

// The contact time and mode come from the last stored contact and not from the arguments, so that
// contact has to belong to this pair.
void CCollisionManager::resolveCollision(Object* p, Object* q, float dt) { resolve(p, q, dt); }

namespace {

bool resolve(Object* p, Object* q, float dt) {
  // The contact time is relative to the end of the step. At t = -0.02 s a velocity of 50 puts the
  // object 1 unit back, and the factor -t further down carries it on for the same 0.02 s with its
  // new velocity.
  const float t = state.last.timeOfContact;
  // Both velocities are read before dispatch, so the bounce follows from the motion that led to
  // the contact, whatever a routine does to the velocities meanwhile.
  const Vector vp = velocityOf(p);
  const Vector vq = velocityOf(q);
  Vector cp = centreOf(p);
  Vector cq = centreOf(q);
  // In this mode only the routine runs: resolve moves nothing and changes no velocity, yet the
  // pair counts as resolved.
  if (state.last.mode == CollisionQuery::kAlreadyResolved) {
    dispatch(p, q, contactNormal(p, cp, cq, vp, vq));
    return true;
  }
  // Already overlapping at the start of the step: a contact that this step
  // did not make.
  const Vector separation = (cp - vp * dt) - (cq - vq * dt);
  const float reach = p->getRadius() + q->getRadius();
  // Comparing squares avoids a root. Radii 10 and 5 give 225, so centres that began 14 apart (196)
  // are left alone, while centres 15 apart go on.
  if (separation.lengthSquared() < reach * reach) return false;
  const bool fixedP = isFixedPart(p);
  const bool fixedQ = isFixedPart(q);
  const Vector backP = vp * t;
  const Vector backQ = vq * t;
  cp += backP;
  cq += backQ;
  if (!fixedP) translate(p, backP);
  if (!fixedQ) translate(q, backQ);
  // Runs with the free objects at the point of contact, before the bounce carries them on, so a
  // routine sees the positions at which they met.
  dispatch(p, q, contactNormal(p, cp, cq, vp, vq));
  if (fixedP || fixedQ) {
    // The free one is pushed out by its radius and sent back; two fixed
    // parts stay as they are.
    Object* free = fixedP ? q : p;
    if (isFixedPart(free)) return true;
    const Vector& fixedCentre = fixedP ? cp : cq;
    const Vector& freeCentre = fixedP ? cq : cp;
    const Vector& freeVelocity = fixedP ? vq : vp;
    const Vector& fixedVelocity = fixedP ? vp : vq;
    const Vector out = unitDirection(freeCentre - fixedCentre, fixedVelocity - freeVelocity);
    translate(free, out * free->getRadius());
    Vector reversed = freeVelocity;
    reversed.negate();
    setVelocity(free, reversed);
    return true;
  }
  // Only the part of each velocity along this line changes; the part across it is kept.
  const Vector n = unitDirection(cq - cp, vp - vq);
  const float mp = massOf(p);
  const float mq = massOf(q);
  const float total = mp + mq;
  Vector vp2 = vp;
  Vector vq2 = vq;
  // Masses that sum to nothing (or to no number) have no share to divide.
  if (std::fabs(total) > 0.0f) {
    const Vector up = n * vp.dot(n);
    const Vector uq = n * vq.dot(n);
    // An elastic collision along n, which keeps momentum and energy. With masses 1 and 3, p moving
    // at 8 and q at rest, p gets 8 x (-2/4) = -4 and q gets 8 x (2/4) = 4. Equal masses swap their
    // parts.
    vp2 = vp - up + up * ((mp - mq) / total) + uq * (2.0f * mq / total);
    vq2 = vq - uq + up * (2.0f * mp / total) + uq * ((mq - mp) / total);
  }
  translate(p, vp2 * -t);
  translate(q, vq2 * -t);
  // A missile is shifted like any other object but keeps the velocity it had.
  if (p->getObjectType() != OBJECT_MISSILE) setVelocity(p, vp2);
  if (q->getObjectType() != OBJECT_MISSILE) setVelocity(q, vq2);
  return true;
}

}  // namespace

CCollisionManager::CollisionRoutine CCollisionManager::getRoutine(int32_t typeA, int32_t typeB) {
  return routineOf(typeA, typeB);
}

// A reference into the module state: the next hit that pairStep finds overwrites it, and remove
// resets it.
const CCollisionManager::LastContact& CCollisionManager::getLastContact() { return state.last; }

// Null turns the docking test in canCollide off.
void CCollisionManager::setDockingPriorityHook(DockingPriority hook) { state.docking = hook; }

// Read once at the start of processLists, so a change during a pass waits for the next one.
void CCollisionManager::setBroadPhase(bool on) { state.broadPhase = on; }

bool CCollisionManager::getBroadPhase() { return state.broadPhase; }

// Starts again at 0 with each processLists; direct calls of handleCollision add to it.
int32_t CCollisionManager::getPairStepCount() { return state.pairSteps; }

int32_t CCollisionManager::getHitTestCount() { return state.hitTests; }
