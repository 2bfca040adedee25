// CCollisionManager: finds and resolves the collisions of flight objects once
// per world step. The pass tests the pairs of world list 0 with itself, list
// 0 with list 1 (bullets), list 0 with list 2 (missiles, decoys, colliding
// field objects) and list 2 with list 1, in that order, each as i over the
// first list and j over the second in list order. For every pair that may
// collide (canCollide) the first object's hit test runs; a hit moves the two
// back to the moment of contact, runs the response routine of the two type
// codes (a 42 x 42 table, the object with the smaller code first) and
// bounces them. Then the inactive objects of lists 1 and 2 are destroyed,
// a missile exploding first.
//
// Rules callers rely on:
// - The world reaches the module through the collision hooks of
//   FlightHooks, which installHooks fills (Game::init, and tests before the
//   world is installed); install and remove run from the world's install and
//   remove through them.
// - A plain Object (type 1) in a tested list is fatal.
// - A broad phase (the bounding spheres swept over the step, sorted along
//   one axis) drops only pairs that the hit test would refuse, and the kept
//   pairs run in exactly the order of the all-pairs loops, so the results
//   are the same bit for bit. Objects it cannot bound (not finite, capital
//   ships and their parts, whose hit tests are their own, transforms that
//   are not rigid) take part in every pair; an object that a response moved
//   or touched takes part in every later pair of the pass; a list that
//   changes during the pass turns the rest of the pass into the plain loops.
// - The docking rule of canCollide reads the third priority list of a
//   ship's control through a hook that the AI control installs; without it
//   the rule lets every pair through.
// Module state; main thread only, inside the world step.
#pragma once

#include <cstdint>

class MemoryBlockManager;
class Object;
class ObjectList;
class SpaceControl;
class Vector;

class CCollisionManager {
 public:
  static constexpr int32_t kTypeCount = 42;
  // Damage of a projectile that is destroyed by what it met, and of two
  // projectiles that destroy each other.
  static constexpr float kKillDamage = 99999.0f;
  static constexpr float kMutualDamage = 100000.0f;

  // The two schedule pools; the pass takes no blocks from them. Their
  // records are 12 and 28 bytes, rounded up to 8 so every block is aligned.
  static constexpr const char* kScheduleStructPool = "ScheduleStruct MBM";
  static constexpr const char* kScheduleItemPool = "ScheduleItem MBM";
  static constexpr int32_t kScheduleStructSize = 16;
  static constexpr int32_t kScheduleItemSize = 32;
  static constexpr int32_t kPoolBlocksPerChunk = 1024;
  static constexpr int32_t kPoolInitialChunks = 1;
  static constexpr int32_t kPoolMaxChunks = 4;

  // World lists the pass reads.
  static constexpr int32_t kShipList = 0;
  static constexpr int32_t kBulletList = 1;
  static constexpr int32_t kMissileList = 2;

  // A response: the object with the smaller type code first; the normal
  // points from the second towards the first, in the frame of the object
  // whose hit test found the contact.
  using CollisionRoutine = void (*)(Object* first, Object* second, Vector& normal);

  // The priority of the other object in the third priority list of the
  // control (the capital ship a docking ship docks with); 0 when absent.
  using DockingPriority = int32_t (*)(SpaceControl* control, const Object* other);

  // What the last successful hit test reported.
  struct LastContact {
    float timeOfContact = 0.0f;
    Object* firstHit = nullptr;
    Object* secondHit = nullptr;
    int32_t mode = 0;
  };

  // Fills the collision hooks of FlightHooks with this module.
  static void installHooks();

  // The routine table and the two pools (world install).
  static void install();
  static void remove();
  static bool isInstalled();
  static MemoryBlockManager* getScheduleStructPool();
  static MemoryBlockManager* getScheduleItemPool();

  // The world's notices of objects entering and leaving its lists.
  static void addObject(Object* object, int32_t list);
  static void removeObject(Object* object);

  // The pass of one world step over the world's lists 0, 1 and 2.
  static void process(float dt);
  // The same pass over three given lists (the bench runs larger lists than
  // the world holds).
  static void processLists(ObjectList* ships, ObjectList* bullets, ObjectList* missiles, float dt);
  // The all-pairs loops: one list with itself, and a list against another
  // (the same list twice runs the one-list form).
  static void handleCollision(ObjectList* list, float dt);
  static void handleCollision(ObjectList* first, ObjectList* second, float dt);
  static bool canCollide(Object* a, Object* b);
  // Moves, dispatches and bounces the pair of the last contact.
  static void resolveCollision(Object* p, Object* q, float dt);

  // The routine of two type codes (null outside 0..41 or before install).
  static CollisionRoutine getRoutine(int32_t typeA, int32_t typeB);
  static const LastContact& getLastContact();
  static void setDockingPriorityHook(DockingPriority hook);

  // The broad phase in front of the pair tests is on after install; off,
  // process runs the plain all-pairs loops (tests compare the two).
  static void setBroadPhase(bool on);
  static bool getBroadPhase();
  // Pair steps and hit tests of the last pass (tests and the bench).
  static int32_t getPairStepCount();
  static int32_t getHitTestCount();
};
