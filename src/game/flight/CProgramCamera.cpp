/*
 * Drives a flight camera by messages that name a world object and an offset. On each alter the
 * camera reads its control's queue, placeBy turns a placement record into a goal pose, and the
 * base class then moves the camera. enterFlight puts the camera in two world lists and leaveFlight
 * takes it out of both, so alter has to cope with being called twice in one step.
 */
#include "game/flight/CProgramCamera.h"

#include "engine/engine/ControlMessageQueue.h"
#include "engine/engine/Crc.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/ObjectList.h"
#include "game/flight/CCameraControl.h"
#include "game/flight/ObjectRegistry.h"
#include "game/flight/SpaceflightWorld.h"

namespace {

// The command a message id stands for, or -1.
int32_t commandOf(int32_t id) {
  switch (id) {
    case CCameraControl::kMessageViewTarget:
      return CCameraControl::kViewTarget;
    case CCameraControl::kMessageMoveTarget:
      return CCameraControl::kMoveTarget;
    case CCameraControl::kMessageFollowObject:
      return CCameraControl::kFollowObject;
    default:
      return -1;
  }
}

// Indexed by the command number, so the order must match the values of the commands in
// CCameraControl.
constexpr const char* kCommandNames[CCameraControl::kCommandCount] = {"viewTargetSeconds", "moveTargetSeconds",
                                                                      "followObjectSeconds"};

// The unit direction from a to b; the fallback when they coincide.
Vector directionOr(const Vector& from, const Vector& to, const Vector& fallback) {
  Vector d = to - from;
  return d.normalize() ? d : fallback;
}

}  // namespace

CProgramCamera::CProgramCamera(int32_t listCapacity) : TransitionCamera(listCapacity) {
  auto* control = new (MM_HERE) CCameraControl;
  control->setCamera(this);
  setControl(control);
}

void CProgramCamera::setName(const char* text) {
  TransitionCamera::setName(text);
  nameCrc = crcString(text != nullptr ? text : "");
}

CCameraControl* CProgramCamera::getCameraControl() const {
  // The constructor binds a CCameraControl; nothing replaces it.
  return static_cast<CCameraControl*>(getControl());
}

bool CProgramCamera::inactiveAlter(float dt) { return alter(dt); }

bool CProgramCamera::placeBy(int32_t command, const PlacementRecord& record) {
  Object* object = ObjectRegistry::findByNumber(record.objectNumber);
  if (object == nullptr) {
    // A missing object is reported once per command and number: object 7 missing for many steps
    // gives one warning, and a change to a missing object 9 gives another. Finding an object
    // re-arms the warning.
    if (!warned[command] || warnedNumber[command] != record.objectNumber) {
      Warning("CProgramCamera::alter (%s) - object does not exist for %s!\n",
              getName() != nullptr ? getName() : "(unnamed)", kCommandNames[command]);
      warned[command] = true;
      warnedNumber[command] = record.objectNumber;
    }
    return false;
  }
  warned[command] = false;
  const Xform& pose = object->getWorld();
  Vector centre;
  pose.getPosition(centre);
  const Vector offset(float(record.x), float(record.y), float(record.z));
  Vector point;
  // A relative record turns the offset with the object; otherwise it runs along the world's axes,
  // so an object at (100, 0, 0) with offset (0, 0, 50) gives (100, 0, 50).
  if (record.relative != 0)
    pose.transformPoint(offset, point);
  else
    point = centre + offset;
  const Vector up(pose.m[1], pose.m[5], pose.m[9]);
  Vector here;
  getLocal().getPosition(here);
  Vector facing;
  getLocal().getForward(facing);
  // Viewing keeps the camera's place and turns it to the point. Moving goes to the point but faces
  // the object's centre as seen from the present place, whereas following faces it as seen from
  // the goal. A follow with offset zero has no direction to take, so the present facing stays.
  switch (command) {
    case CCameraControl::kViewTarget:
      setGoal(here, up, directionOr(here, point, facing));
      break;
    case CCameraControl::kMoveTarget:
      setGoal(point, up, directionOr(here, centre, facing));
      break;
    default:
      setGoal(point, up, directionOr(point, centre, facing));
      break;
  }
  return true;
}

bool CProgramCamera::alter(float dt) {
  // World list 7 and the extra list both alter the camera: only the first
  // of a step moves it, or every glide would take half its time.
  if (SpaceflightWorld::getStepDepth() > 0) {
    const uint32_t step = SpaceflightWorld::getStepCounter();
    // alteredOnce is needed because the first step's number could equal the initial value of
    // alteredInStep. Outside a world step there is no number to compare, and every call moves the
    // camera.
    if (alteredOnce && alteredInStep == step) return true;
    alteredOnce = true;
    alteredInStep = step;
  }
  CCameraControl* control = getCameraControl();
  if (control != nullptr) {
    ControlMessageQueue& queue = control->getFirstQueue();
    for (queue.rewind(); !queue.atEnd(); queue.next()) {
      int32_t id = 0;
      intptr_t data = 0;
      queue.get(&id, static_cast<float*>(nullptr), &data);
      const int32_t command = commandOf(id);
      if (command < 0) continue;
      // Only a record of its own control is ever read through the pointer.
      const PlacementRecord* record = control->recordAt(data);
      if (record != nullptr) placeBy(command, *record);
    }
  }
  // This comes after the queue, so a goal set above already counts in this step.
  return TransitionCamera::alter(dt);
}

bool CProgramCamera::enterFlight(CProgramCamera* camera) {
  if (camera == nullptr || !SpaceflightWorld::isInstalled()) return false;
  const char* name = camera->getName() != nullptr ? camera->getName() : "(unnamed)";
  ObjectList* extra = SpaceflightWorld::getExtraList();
  if (extra->getCount() >= extra->getCapacity()) {
    Warning("CProgramCamera::enterFlight - the extra list is full (%d objects); script camera %s is refused\n",
            extra->getCount(), name);
    return false;
  }
  if (!SpaceflightWorld::hasRoom(SpaceflightWorld::kCameras, true)) {
    Warning("CProgramCamera::enterFlight - world list 7 or the AI queue is full; script camera %s is refused\n", name);
    return false;
  }
  // The camera ends up in both lists or in neither: if the second insertion fails, the first is
  // undone. After a refusal the camera is not deleted here.
  if (!SpaceflightWorld::addExtraObject(camera)) return false;
  if (!SpaceflightWorld::addObject(camera, SpaceflightWorld::kCameras)) {
    SpaceflightWorld::removeExtraObject(camera);
    return false;
  }
  return true;
}

void CProgramCamera::leaveFlight(CProgramCamera* camera, bool destroy) {
  if (camera == nullptr) return;
  // Both lists must drop the camera before the delete, or they would keep a dangling pointer.
  SpaceflightWorld::removeExtraObject(camera);
  SpaceflightWorld::removeObject(camera, SpaceflightWorld::kCameras, false);
  if (destroy) delete camera;
}
