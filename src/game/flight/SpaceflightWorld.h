// SpaceflightWorld: everything that exists in a flight. Eight object lists
// with fixed roles, an extra list for the views, the AI queue, the ten
// action-sphere slots and the clocks a flight advances; the flight screen
// installs it when a flight starts, runs update once a frame and removes it
// at the end. Everything that puts an object into the flight goes through
// addObject, everything that takes one out through the remove operations.
//
// Lists (capacity): 0 ships and every other targetable object (200),
// 1 bullets (256), 2 missiles, decoys and capital-ship missiles (200),
// 3 effects (2000), 4 sector lights (10), 5 dormant objects (200), 6 the
// action spheres other than the main one (10), 7 script cameras (10); the
// extra list holds 20. Lists do not own their objects except through the
// deleting operations.
//
// Capacities are checked before anything is inserted: an add that does not
// fit its list, or an object with a control when the AI queue (250) is full,
// is refused with a warning, answers false and changes nothing (the object
// then stays the caller's, who does not keep it in the flight); a move or a
// sphere's activation that does not fit leaves the object where it was.
//
// A world step, in this order: the step counter; the aim error turns; the
// flight, material and mission clocks advance; the AI queue thinks; the
// watch-pointer changed flag is cleared; the AI queue's process pass; its
// end-of-step handover; snapshots of lists 0 to 7 and the extra list; the
// step depth rises; the AI queue's steering; every object of lists 0 to 7
// is altered (inactive ones get inactiveAlter; one that answers false is
// deleted, one removed during the pass is skipped); the field manager on
// lists 0 to 2; the collision pass; the extra list is altered (views move
// after what they look at); the step depth falls.
//
// Each frame runs one step of the frame time (1/32 s for the first), or,
// with the game option "constantModelUpdate", as many steps of exactly
// 1/32 s as the accumulated time (and the pending steps) hold, possibly
// none. The flight screen draws the world through render, which draws the
// views of the extra list.
// Module state, one world per program; main thread only.
#pragma once

#include <cstdint>

class AIQ;
class CActionSphere;
class Camera;
class Cockpit;
class Object;
class ObjectList;

class SpaceflightWorld {
 public:
  enum ListIndex : int32_t {
    kShips = 0,
    kBullets = 1,
    kMissiles = 2,
    kEffects = 3,
    kLights = 4,
    kDormant = 5,
    kSpheres = 6,
    kCameras = 7,
  };
  static constexpr int32_t kListCount = 8;
  static constexpr int32_t kCapacities[kListCount] = {200, 256, 200, 2000, 10, 200, 10, 10};
  static constexpr int32_t kExtraCapacity = 20;
  static constexpr int32_t kSphereSlots = 10;
  static constexpr float kFixedStep = 0.03125f;
  static constexpr int32_t kJumpRenderSkips = 3;

  static void install();
  static void remove();
  static bool isInstalled();

  // This frame's step(s) with Clock::frameTime.
  static void update();
  static void update(float frameTime);
  // One world step.
  static void step(float dt);

  static bool addObject(Object* object, int32_t list);
  static bool addObjectToOwnList(Object* object);
  // True when the object was in that list (and was deleted when asked).
  static bool removeObject(Object* object, int32_t list, bool destroy);
  static bool removeObjectById(uint32_t id, int32_t list, bool destroy);
  static bool removeObjectFromOwnList(Object* object, bool destroy);
  static bool removeObjectByNumber(int32_t number, bool destroy);
  // Out of one list and into another, staying in the AI queue and the
  // registry counts; false (nothing changed, after a warning) when the
  // other list is full.
  static bool moveObject(Object* object, int32_t from, int32_t to);
  // Whether an add to the list would fit.
  static bool hasRoom(int32_t list, bool withControl);
  // Out of the world (AI queue, counts, list, collisions) into the
  // sphere's object list, disabled; false when the sphere is full.
  static bool storeInSphere(Object* object, int32_t list, CActionSphere* sphere, bool wasActive);
  // The object is being destroyed: it leaves the AI queue and the counts
  // if it is still there, so no pass reaches it afterwards.
  static void objectDestroyed(Object* object);
  // In the AI queue and counted by side.
  static bool isCounted(const Object* object);

  // List -1: the object's own list. The first object for null.
  static Object* nextObject(int32_t list, Object* object, bool wrap);
  static Object* prevObject(int32_t list, Object* object, bool wrap);
  // List -1: lists 0 to 7 in order.
  static Object* findObject(uint32_t id, int32_t list);
  static bool addExtraObject(Object* object);
  static void removeExtraObject(Object* object);

  // Draws the active objects of the extra list in list order (nothing while
  // render skips are left, one fewer each call). A camera first gets the
  // field objects it sees; an object that does not draw is switched off,
  // one that does draws the queued debug marks.
  static void render();
  // World lists 0 to 4, then the field manager's visible list (when it is
  // installed), into the camera's lists.
  static void attachCamera(Camera* camera);
  // List 0 as the cockpit's own object list, list 4 (the lights) to the
  // camera that draws its structure.
  static void attachCockpit(Cockpit* cockpit);

  static void buildSpheres();
  static void activateSphere(int32_t index);
  static void deactivateSphere(int32_t index);
  static void setCurrentSphere(int32_t index);
  static void nextSphere();
  static void prevSphere();
  static void clearForJump();

  static float stepLength();
  static void setPendingSteps(int32_t count);

  static ObjectList* getList(int32_t index);
  static ObjectList* getExtraList();
  static AIQ* getAIQ();
  // The sphere of a slot 0 to 9, or null.
  static CActionSphere* getSphere(int32_t slot);
  static int32_t getSphereCount();
  static int32_t getCurrentSphere();
  static uint32_t getStepCounter();
  static int32_t getStepDepth();
  static void raiseStepDepth();
  static void lowerStepDepth();
  static float getAccumulator();
  static int32_t getPendingSteps();
  static int32_t getRenderSkipCount();
  static int32_t getLookupCount();
};
