// CActionSphere: a nav point of the flight, a space object of kind 28 with
// a radius and the list of mission objects that belong to it (not owned).
// The flight world makes ten at install; the mission loader installs those
// the mission uses; at any time one sphere is active: its objects are in
// the world lists, the others' objects are held back in their spheres.
//
// This is the part the flight world and the autopilot read and write: the
// installed (used) flag, the object list (200), the radius, the arrival
// distance, the hidden and intercept-player flags and the name string. The
// sphere number is the SpaceObject's sphere index. The sphere's control, its
// program and its message handling come with the comms and nav work; until
// then a sphere's update runs only the scene object's. Main thread only.
#pragma once

#include <cstdint>

#include "game/flight/SpaceObject.h"

class ObjectList;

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
  ObjectList* objects;
};
