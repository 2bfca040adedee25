// CActionSphere: a nav point of the flight, a space object of kind 28 with
// a radius and the list of mission objects that belong to it (not owned).
// The flight world makes ten at install; the mission loader installs those
// the mission uses; at any time one sphere is active: its objects are in
// the world lists, the others' objects are held back in their spheres.
//
// This is the part the flight world and the autopilot read and write: the
// installed (used) flag, the object list (200), the radius, the arrival
// distance, the hidden and intercept-player flags and the name string. The
// sphere number is the SpaceObject's sphere index.
//
// The mission's set-up of a sphere gives it its control (getSphereControl,
// a CActionSphereControl) and starts its program.
// A sphere with a control reads its control's messages in its update: an
// active sphere builds the ships of the creation records (76) in the order
// posted and its 50 deactivates it and its objects; an inactive sphere's
// 49 activates them and a 76 without a record is fatal there; an ended
// program (57) is fatal, and a sphere with a control that was never
// installed must not be updated (fatal). A created ship belongs to the
// main sphere and waits, deactivated, in the dormant list until its script
// wakes it. Main thread only.
#pragma once

#include <cstdint>

#include "game/flight/SpaceObject.h"

class ObjectList;
class SpaceControl;
struct ShipCreationRecord;

class CActionSphere : public SpaceObject {
 public:
  static constexpr int32_t kObjectCapacity = 200;
  static constexpr int32_t kDefaultNameString = 182;

  CActionSphere();
  // Clears the list (without deleting its objects) and frees it.
  ~CActionSphere() override;

  // This sphere for code 28, else SpaceObject's answer.
  Object* asType(int32_t code) override;
  bool alter(float dt) override;
  bool inactiveAlter(float dt) override;

  // The sphere's control, made at the first call (the mission's set-up).
  SpaceControl* getSphereControl();

  // False (with a warning, nothing stored) when the list is full.
  bool addObject(Object* object);
  // Empties the list without deleting.
  void clearObjects();
  // Strictly inside: a point exactly on the surface is outside.
  bool contains(const Vector& point) const;
  ObjectList& getObjects() { return *objects; }

  uint8_t installed = 0;
  float radius = 0.0f;
  uint8_t hidden = 0;
  // The autopilot stops this far from the centre (the mission loader's
  // fourth nav value).
  float arrivalDistance = 0.0f;
  int32_t nameString = kDefaultNameString;
  uint8_t interceptPlayer = 0;

 private:
  const char* nameOf() const;
  // Message 76: the record's ship joins wing 0, the registry and the
  // dormant list under a fighter control (the record stays the control's).
  void createShip(ShipCreationRecord* record);

  ObjectList* objects;
};
