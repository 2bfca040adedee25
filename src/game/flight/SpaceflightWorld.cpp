/*
 * Keeps a flight's objects in one module-wide state and holds the object lists, the collision
 * bookkeeping, the AI queue and the registry counts in agreement as objects enter, move and leave.
 * addObject fills these records, removeObject and storeInSphere empty them again, and moveObject
 * changes only the list and the collision entry. update turns frame time into calls of step, which
 * lets the AI think before any object is altered. Spheres hold objects outside the world lists
 * until activateSphere puts them in, and deactivateSphere gathers them again by their sphereIndex.
 * Between remove and the next install the guarded operations do nothing or answer false or null.
 */
#include "game/flight/SpaceflightWorld.h"

#include <initializer_list>

#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "engine/engine/Reporters.h"
#include "engine/engine/WatchPointer.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/DebugPrim.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/ObjectList.h"
#include "game/flight/AIQ.h"
#include "game/flight/CActionSphere.h"
#include "game/flight/CFieldManager.h"
#include "game/flight/FlightHooks.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/ObjectRegistry.h"
#include "game/flight/SpaceObject.h"
#include "game/flight/SpaceflightClock.h"
#include "game/flight/Target.h"
#include "game/frontend/Cockpit.h"
#include "game/mission/CMcp.h"
#include "game/mission/CProgram.h"
#include "game/mission/MissionClock.h"
#include "platform/win95/Clock.h"

namespace {

constexpr const char* kListNames[SpaceflightWorld::kListCount] = {
    "world list 0 (ships)",  "world list 1 (bullets)", "world list 2 (missiles)", "world list 3 (effects)",
    "world list 4 (lights)", "world list 5 (dormant)", "world list 6 (spheres)",  "world list 7 (cameras)",
};

struct WorldState {
  ObjectList* lists[SpaceflightWorld::kListCount] = {};
  ObjectList* extra = nullptr;
  AIQ* aiq = nullptr;
  CActionSphere* spheres[SpaceflightWorld::kSphereSlots] = {};
  // Includes slot 0, even after buildSpheres has deleted the main sphere and nulled its slot, so
  // the other spheres stand in slots 1 to sphereCount - 1.
  int32_t sphereCount = 0;
  int32_t currentSphere = 0;
  uint32_t stepCounter = 0;
  int32_t stepDepth = 0;
  float accumulator = 0.0f;
  int32_t pendingSteps = 0;
  int32_t renderSkips = 0;
  int32_t lookups = 0;
  bool installed = false;
};

// Constant initialisation makes this valid before any dynamic initialiser runs, with the installed
// flag down.
constinit WorldState world{};

// The warnings print this with %s, which must not receive a null pointer, so both a null object
// and one without a name get a substitute text.
const char* nameOf(const Object* object) {
  return object != nullptr && object->getName() != nullptr ? object->getName() : "(unnamed)";
}

bool validList(int32_t list) { return list >= 0 && list < SpaceflightWorld::kListCount; }

// Looks for this very object, not merely its id. The search lands on one entry with the id, and
// the two walks compare pointers downwards and upwards until the id changes. With ids 3, 7, 7, 7
// and a hit at index 2, the first loop tries 2 and 1, the second tries 3.
bool inList(const ObjectList& list, const Object* object) {
  int32_t index = 0;
  if (!list.search(object->getId(), &index)) return false;
  // Equal ids stand together.
  for (int32_t i = index; i >= 0 && list.get(i)->getId() == object->getId(); --i) {
    if (list.get(i) == object) return true;
  }
  for (int32_t i = index + 1; i < list.getCount() && list.get(i)->getId() == object->getId(); ++i) {
    if (list.get(i) == object) return true;
  }
  return false;
}

// The collision service is optional: without the hook an object still enters its list and simply
// takes no part in a collision pass.
void collisionAdd(Object* object, int32_t list) {
  if (FlightHooks::services().collisionAddObject != nullptr) FlightHooks::services().collisionAddObject(object, list);
}

void collisionForget(Object* object) {
  if (FlightHooks::services().collisionRemoveObject != nullptr) FlightHooks::services().collisionRemoveObject(object);
}

void callHook(void (*hook)()) {
  if (hook != nullptr) hook();
}

// Leaves the AI queue and the registry's counts, which go together.
void uncount(Object* object) {
  // Membership in the AI queue is the mark of a counted object, so a repeated call stops here and
  // the counts are lowered once only.
  if (world.aiq == nullptr || !world.aiq->contains(object)) return;
  world.aiq->removeFromAIQ(object);
  ObjectRegistry::removeFromWorldCounts(object);
}

// The objects a sphere holds, which belong to the flight: deleted with it.
void deleteHeldObjects(CActionSphere* sphere) {
  ObjectList& held = sphere->getObjects();
  // Each object is taken out of the list before its delete, so the list holds no pointer to it
  // while its destructor runs.
  while (held.getCount() > 0) {
    Object* object = held.get(held.getCount() - 1);
    held.remove(object, false, false);
    delete object;
  }
}

}  // namespace

// A world that is still installed is taken down first, so its lists, queue and spheres are not
// leaked. The installed flag rises only after all of them exist; until then addObject and the
// other guarded calls refuse.
void SpaceflightWorld::install() {
  if (world.installed) remove();
  world.stepCounter = 0;
  SpaceflightClock::reset();
  world.accumulator = 0.0f;
  world.pendingSteps = 0;
  world.renderSkips = 0;
  world.stepDepth = 0;
  MissionClock::set(0.0f);
  for (int32_t i = 0; i < kListCount; ++i) {
    world.lists[i] = new (MM_HERE) ObjectList(kCapacities[i], 0, true, true, kListNames[i]);
  }
  world.extra = new (MM_HERE) ObjectList(kExtraCapacity, 0, true, true, "world extra list");
  world.aiq = new (MM_HERE) AIQ;
  const FlightHooks::Services& hooks = FlightHooks::services();
  callHook(hooks.formationInstall);
  callHook(hooks.debugPrimInstall);
  callHook(hooks.collisionInstall);
  // Every slot gets a sphere in advance, so a mission can fill any of them; buildSpheres later
  // deletes the ones outside the used run.
  for (CActionSphere*& sphere : world.spheres) sphere = new (MM_HERE) CActionSphere;
  world.currentSphere = 0;
  world.sphereCount = 0;
  ObjectRegistry::install();
  world.lookups = 0;
  world.installed = true;
  // SYS_Clock reads the flight clock.
  CProgram::setFlightClock(SpaceflightClock::getTime);
}

void SpaceflightWorld::remove() {
  if (!world.installed) return;
  // Persistent objects must leave the ship, dormant and sphere lists before the deletions below,
  // which would otherwise destroy them with the rest.
  CMcp::detachPersistentObjects(*world.lists[kShips]);
  CMcp::detachPersistentObjects(*world.lists[kDormant]);
  for (CActionSphere* sphere : world.spheres) {
    if (sphere != nullptr) CMcp::detachPersistentObjects(sphere->getObjects());
  }
  for (CActionSphere*& sphere : world.spheres) {
    if (sphere == nullptr) continue;
    deleteHeldObjects(sphere);
    // The spheres in list 6 go with it.
    if (!inList(*world.lists[kSpheres], sphere)) delete sphere;
    sphere = nullptr;
  }
  // The lists are cleared while the registry and the AI queue still exist, because an object that
  // reports its end through objectDestroyed is taken out of both.
  for (ObjectList*& list : world.lists) {
    list->clear(true);
    delete list;
    list = nullptr;
  }
  delete world.extra;
  world.extra = nullptr;
  ObjectRegistry::remove();
  const FlightHooks::Services& hooks = FlightHooks::services();
  callHook(hooks.formationRemove);
  callHook(hooks.debugPrimRemove);
  delete world.aiq;
  world.aiq = nullptr;
  callHook(hooks.collisionRemove);
  SpaceflightClock::stop();
  world.sphereCount = 0;
  world.currentSphere = 0;
  // Lowered last, since objectDestroyed ignores its call once this flag is down.
  world.installed = false;
}

bool SpaceflightWorld::isInstalled() { return world.installed; }

void SpaceflightWorld::update() { update(Clock::frameTime()); }

void SpaceflightWorld::update(float frameTime) {
  if (!world.installed) return;
  const float length = world.stepCounter == 0 ? kFixedStep : frameTime;
  if (!gameOptions.constantModelUpdate) {
    step(length);
    return;
  }
  // Pending steps are used up once and added to the whole steps found in the accumulator; the rest
  // waits for the next frame. With 0.02 s left over and a frame of 0.05 s, the sum of 0.07 s gives
  // two steps of 0.03125 s and leaves 0.0075 s.
  int32_t steps = world.pendingSteps;
  world.pendingSteps = 0;
  world.accumulator += length;
  while (world.accumulator >= kFixedStep) {
    world.accumulator -= kFixedStep;
    steps += 1;
  }
  // The flag is tested before each step, so the remaining ones are dropped once the world has been
  // removed.
  for (int32_t i = 0; i < steps && world.installed; ++i) step(kFixedStep);
}

void SpaceflightWorld::step(float dt) {
  if (!world.installed) return;
  world.stepCounter += 1;
  Target::advanceAimError(dt);
  SpaceflightClock::advance(dt);
  Material::advanceClock(dt);
  MissionClock::advance(dt);
  world.aiq->think(dt);
  WatchPointer::resetChanged();
  world.aiq->process(dt, world.lists[kMissiles]);
  world.aiq->endStep();
  // All snapshots are taken before the first object is altered, so every pass below works from the
  // same picture of the lists, and an object inserted meanwhile is not in it.
  for (ObjectList* list : world.lists) list->snapshot();
  world.extra->snapshot();
  // Above 0 while steering, altering and collisions run. It is a counter, not a flag, so that
  // raiseStepDepth and lowerStepDepth can nest within a step.
  world.stepDepth += 1;
  world.aiq->applySteering();
  for (ObjectList* list : world.lists) list->alterSnapshot(dt);
  if (void (*fieldUpdate)(ObjectList&) = FlightHooks::services().fieldUpdate) {
    // Relies on the enum order: ships, bullets and missiles are 0, 1 and 2.
    for (int32_t i = kShips; i <= kMissiles; ++i) fieldUpdate(*world.lists[i]);
  }
  if (void (*collisions)(float) = FlightHooks::services().collisionProcess) collisions(dt);
  world.extra->alterSnapshot(dt);
  world.stepDepth -= 1;
}

// The answer holds for one object at the present counts; a caller that adds several must ask again
// before each.
bool SpaceflightWorld::hasRoom(int32_t list, bool withControl) {
  if (!world.installed || !validList(list)) return false;
  if (world.lists[list]->getCount() >= world.lists[list]->getCapacity()) return false;
  return !withControl || !world.aiq->isFull();
}

bool SpaceflightWorld::addObject(Object* object, int32_t list) {
  if (!world.installed || object == nullptr) return false;
  if (!validList(list)) {
    Warning("SpaceflightWorld::addObject - %s names world list %d, which does not exist\n", nameOf(object), list);
    return false;
  }
  ObjectList& target = *world.lists[list];
  // A repeated add succeeds before the capacity test, even on a full list, and makes no second
  // entry in the list or the collision pass.
  if (inList(target, object)) return true;
  // An object already in the AI queue needs no free place there and must not be counted twice, as
  // when it enters a second list. One without a control is inserted but neither queued nor
  // counted.
  const bool controlled = object->getControl() != nullptr && !world.aiq->contains(object);
  if (target.getCount() >= target.getCapacity()) {
    Warning("SpaceflightWorld::addObject - %s is full (%d objects); %s is not added\n", target.getName(),
            target.getCount(), nameOf(object));
    return false;
  }
  if (controlled && world.aiq->isFull()) {
    Warning("SpaceflightWorld::addObject - the AI queue is full (%d objects); %s is not added\n", AIQ::kCapacity,
            nameOf(object));
    return false;
  }
  target.insert(object);
  collisionAdd(object, list);
  if (controlled) {
    world.aiq->add(object);
    ObjectRegistry::addToWorldCounts(object);
  }
  return true;
}

bool SpaceflightWorld::addObjectToOwnList(Object* object) {
  return object != nullptr && addObject(object, object->getListIndex());
}

// The AI queue, the counts and the collision pass let go of the object whichever list was named;
// the answer and the delete depend on its being found in that list. The delete comes last, when
// these records no longer refer to it.
bool SpaceflightWorld::removeObject(Object* object, int32_t list, bool destroy) {
  if (!world.installed || object == nullptr) return false;
  if (object->getControl() != nullptr) uncount(object);
  const bool found =
      validList(list) && inList(*world.lists[list], object) && world.lists[list]->remove(object, false, true);
  collisionForget(object);
  if (found && destroy) delete object;
  return found;
}

bool SpaceflightWorld::removeObjectById(uint32_t id, int32_t list, bool destroy) {
  Object* object = ObjectRegistry::findById(id);
  return object != nullptr && removeObject(object, list, destroy);
}

bool SpaceflightWorld::removeObjectFromOwnList(Object* object, bool destroy) {
  return object != nullptr && removeObject(object, object->getListIndex(), destroy);
}

// A null from the registry becomes false in removeObjectFromOwnList, so no test is needed here.
bool SpaceflightWorld::removeObjectByNumber(int32_t number, bool destroy) {
  return removeObjectFromOwnList(ObjectRegistry::findByNumber(number), destroy);
}

bool SpaceflightWorld::moveObject(Object* object, int32_t from, int32_t to) {
  if (!world.installed || object == nullptr || !validList(from) || !validList(to)) return false;
  // Answers true without checking that the object stands in that list.
  if (from == to) return true;
  ObjectList& target = *world.lists[to];
  // The target is checked before the source lets go, so a refused move never leaves the object in
  // neither list. An object already in the target needs no new place.
  if (!inList(target, object) && target.getCount() >= target.getCapacity()) {
    Warning("SpaceflightWorld::moveObject - %s is full (%d objects); %s stays in %s\n", target.getName(),
            target.getCount(), nameOf(object), world.lists[from]->getName());
    return false;
  }
  if (inList(*world.lists[from], object)) world.lists[from]->remove(object, false, true);
  // The collision pass was told the old list index, so the object is withdrawn there and entered
  // again under the new one.
  collisionForget(object);
  if (!inList(target, object)) target.insert(object);
  collisionAdd(object, to);
  return true;
}

bool SpaceflightWorld::storeInSphere(Object* object, int32_t list, CActionSphere* sphere, bool wasActive) {
  if (!world.installed || object == nullptr || sphere == nullptr) return false;
  ObjectList& held = sphere->getObjects();
  // Tested before anything is undone, so a refused object stays queued, counted and listed.
  if (held.getCount() >= held.getCapacity()) {
    Warning("SpaceflightWorld::storeInSphere - the sphere %s is full (%d objects); %s stays in the world\n",
            nameOf(sphere), held.getCount(), nameOf(object));
    return false;
  }
  uncount(object);
  if (validList(list) && inList(*world.lists[list], object)) world.lists[list]->remove(object, false, true);
  collisionForget(object);
  // activateSphere reads this later: true sends the object back to its own list, false to the
  // dormant list.
  if (SpaceObject* space = SpaceObject::from(object)) space->wasActive = wasActive;
  sphere->addObject(object);
  object->deactivate();
  return true;
}

void SpaceflightWorld::objectDestroyed(Object* object) {
  if (world.installed && object != nullptr) uncount(object);
}

bool SpaceflightWorld::isCounted(const Object* object) {
  return world.installed && world.aiq != nullptr && world.aiq->contains(object);
}

Object* SpaceflightWorld::nextObject(int32_t list, Object* object, bool wrap) {
  // With a negative list and no object the index stays negative, getList answers null, and so does
  // this call.
  if (list < 0 && object != nullptr) list = object->getListIndex();
  ObjectList* objects = getList(list);
  return objects != nullptr ? objects->next(object, wrap) : nullptr;
}

Object* SpaceflightWorld::prevObject(int32_t list, Object* object, bool wrap) {
  if (list < 0 && object != nullptr) list = object->getListIndex();
  ObjectList* objects = getList(list);
  return objects != nullptr ? objects->prev(object, wrap) : nullptr;
}

Object* SpaceflightWorld::findObject(uint32_t id, int32_t list) {
  if (!world.installed) return nullptr;
  world.lookups += 1;
  if (list >= 0) return validList(list) ? world.lists[list]->find(id) : nullptr;
  // When several lists hold the id, the lowest list index wins.
  for (ObjectList* objects : world.lists) {
    if (Object* object = objects->find(id)) return object;
  }
  return nullptr;
}

// Makes the list entry only: extra objects are not passed to the collision service, the AI queue
// or the registry counts.
bool SpaceflightWorld::addExtraObject(Object* object) {
  if (!world.installed || object == nullptr) return false;
  if (inList(*world.extra, object)) return true;
  if (world.extra->getCount() >= world.extra->getCapacity()) {
    Warning("SpaceflightWorld::addExtraObject - the extra list is full (%d objects); %s is not added\n",
            world.extra->getCount(), nameOf(object));
    return false;
  }
  world.extra->insert(object);
  return true;
}

void SpaceflightWorld::removeExtraObject(Object* object) {
  if (world.installed && object != nullptr && inList(*world.extra, object)) world.extra->remove(object, false, true);
}

void SpaceflightWorld::render() {
  if (!world.installed) return;
  if (world.renderSkips > 0) {
    world.renderSkips -= 1;
    return;
  }
  ObjectList& views = *world.extra;
  for (int32_t i = 0; i < views.getCount(); ++i) {
    Object* object = views.get(i);
    if (!object->isActive()) continue;
    auto* camera = static_cast<Camera*>(object->asType(OBJECT_CAMERA));
    // Must precede the drawing, because the field manager's visible list is among the lists
    // attachCamera hands to a camera.
    if (camera != nullptr) CFieldManager::render(camera);
    // The isActive test above then skips this object in later frames too, until something
    // activates it again.
    if (!object->render(true)) {
      object->deactivate();
      continue;
    }
    if (camera != nullptr) DebugPrimManager::render(camera);
  }
}

// The lists passed on here are deleted by remove, so a camera must not draw from them after that.
void SpaceflightWorld::attachCamera(Camera* camera) {
  if (camera == nullptr || !world.installed) return;
  for (int32_t list = kShips; list <= kLights; ++list) camera->addObjectList(world.lists[list]);
  if (CFieldManager::isInstalled()) camera->addObjectList(CFieldManager::getVisibleList());
}

void SpaceflightWorld::attachCockpit(Cockpit* cockpit) {
  if (cockpit == nullptr || !world.installed) return;
  cockpit->addObjectList(world.lists[kShips]);
  cockpit->addCameraObjectList(world.lists[kLights]);
}

void SpaceflightWorld::activateSphere(int32_t index) {
  CActionSphere* sphere = getSphere(index);
  if (sphere == nullptr) return;
  ObjectList& held = sphere->getObjects();
  const int32_t count = held.getCount();
  // The objects are copied out and the sphere is emptied before the first add, so one that does
  // not fit can go back into the same sphere without disturbing the loop. The array relies on a
  // sphere holding at most kObjectCapacity objects.
  Object* objects[CActionSphere::kObjectCapacity];
  for (int32_t i = 0; i < count; ++i) objects[i] = held.get(i);
  sphere->clearObjects();
  for (int32_t i = 0; i < count; ++i) {
    Object* object = objects[i];
    SpaceObject* space = SpaceObject::from(object);
    // Only space objects carry wasActive; others count as active and go to their own list.
    const bool active = space == nullptr || space->wasActive;
    // Enabled first, so that an active ship joins its type's list.
    if (active) {
      object->activate();
    } else {
      object->deactivate();
    }
    if (!addObject(object, active ? object->getListIndex() : int32_t(kDormant))) {
      // It does not fit: it stays held back.
      object->deactivate();
      // Its wasActive stays as it was, so the next activation makes the same choice of list again.
      sphere->addObject(object);
    }
  }
  sphere->activate();
}

void SpaceflightWorld::deactivateSphere(int32_t index) {
  // Once buildSpheres has run, slot 0 is null and a call for the main sphere ends below without
  // storing its objects.
  CActionSphere* sphere = getSphere(index);
  if (sphere == nullptr) return;
  for (const int32_t list : {int32_t(kShips), int32_t(kDormant)}) {
    ObjectList& objects = *world.lists[list];
    // Runs backwards because storeInSphere takes the entry out of the list being walked, and those
    // that close the gap have been seen already. The bound test inside covers a list that shrank
    // by more than one entry.
    for (int32_t i = objects.getCount() - 1; i >= 0; --i) {
      if (i >= objects.getCount()) continue;
      SpaceObject* space = SpaceObject::from(objects.get(i));
      // sphereIndex starts at -1, so an object given to no sphere stays in the world.
      if (space == nullptr || space->sphereIndex != index) continue;
      // The list it came from decides how it returns: ships are stored as active, dormant objects
      // as inactive.
      storeInSphere(space, list, sphere, list == kShips);
    }
  }
  sphere->deactivate();
}

void SpaceflightWorld::buildSpheres() {
  if (!world.installed) return;
  // Counts the main sphere and the unbroken run of installed spheres after it, so slots must be
  // filled without gaps. With slots 1, 2 and 4 installed the count is 3, and slot 4 is deleted
  // below with its objects.
  world.sphereCount = 1;
  for (int32_t slot = 1; slot < kSphereSlots; ++slot) {
    if (world.spheres[slot] == nullptr || !world.spheres[slot]->installed) break;
    world.sphereCount += 1;
  }
  for (int32_t slot = 1; slot < world.sphereCount; ++slot) addObject(world.spheres[slot], kSpheres);
  if (CActionSphere* main = world.spheres[0]) {
    activateSphere(0);
    // What did not fit stays out of the flight with the main sphere.
    deleteHeldObjects(main);
    main->activate();
    // The main sphere never enters list 6, so it is deleted here; its objects now live in the
    // world lists, outside any sphere's store.
    delete main;
    world.spheres[0] = nullptr;
  }
  for (int32_t slot = world.sphereCount; slot < kSphereSlots; ++slot) {
    if (world.spheres[slot] == nullptr) continue;
    deleteHeldObjects(world.spheres[slot]);
    delete world.spheres[slot];
    world.spheres[slot] = nullptr;
  }
}

void SpaceflightWorld::setCurrentSphere(int32_t index) { world.currentSphere = index; }

// Cycles through slots 1 to sphereCount - 1, leaving out the main sphere: with a count of 4 it
// goes 1, 2, 3, 1.
void SpaceflightWorld::nextSphere() {
  world.currentSphere += 1;
  if (world.currentSphere >= world.sphereCount) world.currentSphere = 1;
}

// The same cycle backwards: with a count of 4, slot 1 is followed by 3.
void SpaceflightWorld::prevSphere() {
  world.currentSphere -= 1;
  if (world.currentSphere < 1) world.currentSphere = world.sphereCount - 1;
}

void SpaceflightWorld::clearForJump() {
  if (!world.installed) return;
  ObjectList& ships = *world.lists[kShips];
  // Backwards, because a removal shifts the entries behind it; the index is tested again in case
  // more than one entry went.
  for (int32_t i = ships.getCount() - 1; i >= 0; --i) {
    if (i < ships.getCount() && ships.get(i)->getObjectType() == OBJECT_MISSILE)
      removeObject(ships.get(i), kShips, true);
  }
  // Rocks that a ship had knocked loose go back to their field first, so a
  // jump loses none of them.
  if (bool (*fieldReturn)(Object*) = FlightHooks::services().fieldReturn) {
    ObjectList& effects = *world.lists[kEffects];
    for (int32_t i = 0; i < effects.getCount(); ++i) fieldReturn(effects.get(i));
  }
  // Emptied through removeObject rather than a plain clear, so that the collision pass, and for a
  // controlled object the AI queue and the counts, release each object before its delete.
  for (const int32_t list : {int32_t(kBullets), int32_t(kEffects)}) {
    ObjectList& objects = *world.lists[list];
    while (objects.getCount() > 0) removeObject(objects.get(objects.getCount() - 1), list, true);
  }
  // The next three calls of render return without drawing.
  world.renderSkips = kJumpRenderSkips;
}

// In frame-time mode the first step of a flight still lasts 1/32 s, whatever this answers.
float SpaceflightWorld::stepLength() { return gameOptions.constantModelUpdate ? kFixedStep : Clock::frameTime(); }

// Replaces the count rather than adding to it; update uses it up only under constantModelUpdate.
void SpaceflightWorld::setPendingSteps(int32_t count) { world.pendingSteps = count; }

ObjectList* SpaceflightWorld::getList(int32_t index) {
  return world.installed && validList(index) ? world.lists[index] : nullptr;
}

// Null before the first install and after remove, so callers must test it; the same holds for
// getAIQ.
ObjectList* SpaceflightWorld::getExtraList() { return world.extra; }

AIQ* SpaceflightWorld::getAIQ() { return world.aiq; }

CActionSphere* SpaceflightWorld::getSphere(int32_t slot) {
  return world.installed && slot >= 0 && slot < kSphereSlots ? world.spheres[slot] : nullptr;
}

int32_t SpaceflightWorld::getSphereCount() { return world.sphereCount; }

int32_t SpaceflightWorld::getCurrentSphere() { return world.currentSphere; }

uint32_t SpaceflightWorld::getStepCounter() { return world.stepCounter; }

int32_t SpaceflightWorld::getStepDepth() { return world.stepDepth; }

// Each raise needs a matching lowerStepDepth, since install is the only place that sets the depth
// back to 0.
void SpaceflightWorld::raiseStepDepth() { world.stepDepth += 1; }

void SpaceflightWorld::lowerStepDepth() { world.stepDepth -= 1; }

// After an update in fixed-step mode this is below 1/32 s, since whole steps have been taken out.
float SpaceflightWorld::getAccumulator() { return world.accumulator; }

int32_t SpaceflightWorld::getPendingSteps() { return world.pendingSteps; }

int32_t SpaceflightWorld::getRenderSkipCount() { return world.renderSkips; }

int32_t SpaceflightWorld::getLookupCount() { return world.lookups; }
