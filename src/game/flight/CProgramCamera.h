// CProgramCamera: a camera that a mission script moves. Its control is a
// CCameraControl (made by the constructor, deleted with the camera), whose
// camera words post messages 96 (look at a point), 97 (move to a point)
// and 98 (look at an object from a point) with a placement record; each
// world step the camera reads its control's first queue and sets the goal
// of its glide from the last such message, then glides (TransitionCamera)
// over the time the command set. It moves while hidden too, so switching
// to it shows it where its script put it.
//
// Placement: P is the record's object's position plus the offset, along
// world axes or (relative flag set) along the object's own. The up axis is
// always the object's.
//
// Rules callers rely on:
// - A message whose data is not one of its own control's records is
//   ignored; a record naming an object that does not exist (never there,
//   or dead) leaves the goal as it was, with a warning once per command
//   and object number.
// - In a flight it lives in world list 7 (which runs its control and
//   owns it) and in the extra list (enterFlight); it is altered once per
//   world step although both lists alter it, so a glide lasts the time the
//   command gave.
// Main thread only.
#pragma once

#include <cstdint>

#include "game/flight/TransitionCamera.h"

class CCameraControl;
struct PlacementRecord;

class CProgramCamera : public TransitionCamera {
 public:
  explicit CProgramCamera(int32_t listCapacity);

  // Object::setName, then the name's CRC.
  void setName(const char* text) override;
  // Hidden, it follows its script all the same.
  bool inactiveAlter(float dt) override;
  bool alter(float dt) override;

  uint32_t getNameCrc() const { return nameCrc; }
  // The number the mission's loader gives it (SF_SetActiveCamera).
  int32_t getCameraId() const { return cameraId; }
  void setCameraId(int32_t id) { cameraId = id; }
  CCameraControl* getCameraControl() const;

  // Into the flight: the extra list (drawn and moved after the objects) and
  // world list 7 (its control runs, SF_SetActiveCamera finds it, the world
  // owns it). When either has no room nothing changes and the answer is
  // false after a warning: the camera stays the caller's.
  static bool enterFlight(CProgramCamera* camera);
  // Out of both lists; deleted when asked.
  static void leaveFlight(CProgramCamera* camera, bool destroy);

 private:
  // Sets the goal from one record; false (goal kept) when its object is
  // missing.
  bool placeBy(int32_t command, const PlacementRecord& record);

  uint32_t nameCrc = 0;
  int32_t cameraId = 0;
  // The world step of the last alter (both lists alter the camera).
  uint32_t alteredInStep = 0;
  bool alteredOnce = false;
  // Per command: the object number last warned about, so a dead object
  // is reported once rather than every step.
  int32_t warnedNumber[3] = {0, 0, 0};
  bool warned[3] = {false, false, false};
};
